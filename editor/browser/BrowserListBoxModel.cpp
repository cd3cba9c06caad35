#include "editor/browser/BrowserListBoxModel.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>

BrowserListBoxModel::BrowserListBoxModel() = default;
BrowserListBoxModel::~BrowserListBoxModel() = default;

void BrowserListBoxModel::setItems (std::vector<PresetObject*> newItems)
{
    items = std::move (newItems);
}

int BrowserListBoxModel::indexOf (const PresetObject* item) const
{
    const auto it = std::find (items.begin(), items.end(), item);
    return it == items.end() ? -1 : (int) std::distance (items.begin(), it);
}

PresetObject* BrowserListBoxModel::getItem (int row) const
{
    return row >= 0 && row < (int) items.size() ? items[(size_t) row] : nullptr;
}

juce::Colour BrowserListBoxModel::rowColour (int row, bool selected)
{
    if (selected)
        return Palette::accent;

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
    g.fillRect (1, 1, width - 2, height - 2);
}

juce::Component* BrowserListBoxModel::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    auto* rowComponent = dynamic_cast<BrowserListBoxItem*> (existing);

    if (rowComponent == nullptr)
    {
        // The list box deletes a component it is handed back that is not ours.
        delete existing;
        rowComponent = new BrowserListBoxItem (this, library);
    }

    rowComponent->setItem (getItem (row));
    rowComponent->setRowColour (rowColour (row, selected));
    return rowComponent;
}

void BrowserListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    if (delegate == nullptr || lastRowSelected < 0)
        return;

    if (auto* item = getItem (lastRowSelected))
        delegate->rowClicked (this, item, lastRowSelected);
}

void BrowserListBoxModel::favouriteToggled (Preset* preset)
{
    if (delegate != nullptr)
        delegate->favouriteToggled (preset);
}
