/*
 * Backs one browser list box with rows held by value. The list box asks for the count, paints each
 * row's fill with rowColour and gets a BrowserListBoxItem for each visible row, filled from
 * getItem. Selection changes go to the delegate as rowClicked, but empty rows are not reported.
 * Star clicks from the row items update the stored rows before they are passed on.
 */
#include "editor/browser/BrowserListBoxModel.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>

BrowserListBoxModel::BrowserListBoxModel() = default;
BrowserListBoxModel::~BrowserListBoxModel() = default;

void BrowserListBoxModel::setItems (std::vector<BrowserRow> newItems)
{
    items = std::move (newItems);
}

namespace
{
template <typename Matches>
int firstRow (const std::vector<BrowserRow>& items, Matches matches)
{
    const auto it = std::find_if (items.begin(), items.end(), matches);
    // Returns -1 when nothing matches, and getItem turns -1 into an empty row.
    return it == items.end() ? -1 : (int) std::distance (items.begin(), it);
}
} // namespace

int BrowserListBoxModel::indexOf (const PresetDirectory* folder) const
{
    return folder == nullptr ? -1 : firstRow (items, [folder] (const BrowserRow& row) { return row.folder == folder; });
}

int BrowserListBoxModel::indexOf (const PresetKey& preset) const
{
    // Folder rows fail isPreset, so only preset rows are compared with the key.
    return preset.isEmpty() ? -1 : firstRow (items, [&preset] (const BrowserRow& row) { return row.isPreset() && row.preset == preset; });
}

BrowserRow BrowserListBoxModel::getItem (int row) const
{
    return row >= 0 && row < (int) items.size() ? items[(size_t) row] : BrowserRow();
}

juce::Colour BrowserListBoxModel::rowColour (int row, bool selected)
{
    if (selected)
        return Palette::accent;

    // Rows alternate: row 0 is brightened by 0.04, row 1 by 0.08, and row 2 by 0.04 again.
    return Palette::dark.brighter (row % 2 == 0 ? 0.04f : 0.08f);
}

int BrowserListBoxModel::getNumRows()
{
    return (int) items.size();
}

void BrowserListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumRows())
        return;

    g.setColour (rowColour (row, selected));
    // The fill is inset by one pixel on every side of the row.
    g.fillRect (1, 1, width - 2, height - 2);
}

juce::Component* BrowserListBoxModel::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    // This is null when the list box passes no component or one of another type.
    auto* rowComponent = dynamic_cast<BrowserListBoxItem*> (existing);

    if (rowComponent == nullptr)
    {
        // The list box deletes a component it is handed back that is not ours.
        delete existing;
        rowComponent = new BrowserListBoxItem (this, library);
    }

    // A row made before the list was given its library asks it from now on.
    rowComponent->library = library;
    rowComponent->setItem (getItem (row));
    rowComponent->setRowColour (rowColour (row, selected));
    return rowComponent;
}

void BrowserListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    if (delegate == nullptr || lastRowSelected < 0)
        return;

    // A row past the end reads as empty and is not reported.
    if (const auto item = getItem (lastRowSelected); ! item.isEmpty())
        delegate->rowClicked (this, item, lastRowSelected);
}

void BrowserListBoxModel::favouriteToggled (const PresetSnapshot& preset)
{
    // The row keeps the mark it shows now, for a list without a library to read it from.
    for (auto& row : items)
        if (row.isPreset() && row.preset == preset)
            row.preset.favourite = preset.favourite;

    if (delegate != nullptr)
        delegate->favouriteToggled (preset);
}
