/*
 * Builds a strip of category toggles and keeps the selected lower-case names in step with them.
 * Each toggle's click goes to toggleClicked, which edits selectedCategories and reports the whole
 * list to the delegate. setSelectedCategories sets the toggle states silently. resized gets a
 * layout from layoutRows, either one row shared by text length or wrapped, centred rows, and gives
 * each row an equal slice of the height.
 */
#include "editor/browser/CategoriesSelector.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>

namespace
{
const juce::Colour toggleOffColour = Palette::dark.brighter (0.04f);
const juce::Colour toggleOnColour = Palette::accent;

// The weight is the text length plus one, so an empty name still gets a share; "BASS" weighs 5.
float toggleWeight (const juce::ToggleButton& toggle)
{
    return (float) toggle.getButtonText().length() + 1.0f;
}

// Lays the items edge to edge from start; callers pass half the unused width, which centres the
// row.
void centreRow (std::vector<CategoriesSelector::LayoutItem>& row, float start)
{
    for (auto& item : row)
    {
        item.x = start;
        start += item.width;
    }
}
} // namespace

CategoriesSelector::CategoriesSelector() = default;

CategoriesSelector::~CategoriesSelector()
{
    for (auto& toggle : toggles)
        toggle->setLookAndFeel (nullptr);

    toggles.clear();
}

void CategoriesSelector::addCategoryToggles (std::vector<juce::String> names)
{
    for (const auto& name : names)
    {
        const auto text = name.toUpperCase();
        auto toggle = std::make_unique<juce::ToggleButton> (text);
        toggle->setName (text);
        toggle->setClickingTogglesState (true);
        toggle->setColour (juce::TextButton::buttonColourId, toggleOffColour);
        toggle->setColour (juce::TextButton::buttonOnColourId, toggleOnColour);
        toggle->setColour (juce::TextButton::textColourOffId, juce::Colours::transparentBlack);
        toggle->setLookAndFeel (&lookAndFeel);
        // A click leaves the keyboard focus where it was (the save-as name), so typing and
        // Return never reach a toggle.
        toggle->setWantsKeyboardFocus (false);
        toggle->setMouseClickGrabsKeyboardFocus (false);

        auto* raw = toggle.get();
        // The name is kept in its original case; toggleClicked lower-cases it to edit the
        // selection.
        toggle->onClick = [this, name, raw] { toggleClicked (name, *raw); };

        addAndMakeVisible (*toggle);
        toggles.push_back (std::move (toggle));
    }
}

void CategoriesSelector::setSelectedCategories (std::vector<juce::String> categories)
{
    for (auto& toggle : toggles)
    {
        const auto key = toggle->getButtonText().toLowerCase();
        // This is an exact match, so only lower-case entries can switch a toggle on.
        const bool on = std::find (categories.begin(), categories.end(), key) != categories.end();
        toggle->setToggleState (on, juce::dontSendNotification);
    }

    // The list is kept as given: entries with no toggle stay and go out with the next
    // categoriesChanged.
    selectedCategories = std::move (categories);
}

void CategoriesSelector::toggleClicked (const juce::String& name, juce::ToggleButton& toggle)
{
    const auto key = name.toLowerCase();

    // The toggle has already flipped, so this is its new state. Switching on appends without a
    // duplicate check, and switching off removes every copy.
    if (toggle.getToggleState())
        selectedCategories.push_back (key);
    else
        selectedCategories.erase (std::remove (selectedCategories.begin(), selectedCategories.end(), key),
                                  selectedCategories.end());

    if (delegate != nullptr)
        delegate->categoriesChanged (selectedCategories);
}

std::vector<std::vector<CategoriesSelector::LayoutItem>>
CategoriesSelector::layoutRows (const std::vector<juce::ToggleButton*>& buttons, float width, bool oneRow)
{
    // With no buttons, the result is one empty row.
    std::vector<std::vector<LayoutItem>> rows (1);

    if (oneRow)
    {
        float total = 0.0f;

        for (auto* toggle : buttons)
            total += toggleWeight (*toggle);

        float x = 0.0f;

        for (auto* toggle : buttons)
        {
            // Widths are shares of the total weight; at width 90, "BASS" (5) and "PAD" (4) get 50
            // and 40.
            const auto itemWidth = toggleWeight (*toggle) / total * width;
            rows[0].push_back ({ toggle, x, 0, itemWidth });
            x += itemWidth;
        }

        return rows;
    }

    float rowWidth = 0.0f;

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // A toggle takes its weight / 28.5 of the width, so about three short names share a row.
        const auto itemWidth = toggleWeight (*buttons[i]) / 9.5f * width / 3.0f;

        // At width 285, a weight-5 toggle is 50 wide. A toggle as wide as the width wraps even on
        // an empty row, which leaves that empty row before it.
        if (rowWidth + itemWidth >= width)
        {
            centreRow (rows.back(), (width - rowWidth) * 0.5f);
            rows.emplace_back();
            rowWidth = 0.0f;
        }

        // This x is provisional; centreRow rewrites it when the row is closed.
        rows.back().push_back ({ buttons[i], rowWidth, (int) rows.size() - 1, itemWidth });

        // No wrap follows the last toggle, so it closes its row here.
        if (i + 1 == buttons.size())
            centreRow (rows.back(), (width - (rowWidth + itemWidth)) * 0.5f);

        rowWidth += itemWidth;
    }

    return rows;
}

void CategoriesSelector::resized()
{
    layoutArea = getLocalBounds();

    if (toggles.empty())
        return;

    std::vector<juce::ToggleButton*> buttons;

    for (auto& toggle : toggles)
        buttons.push_back (toggle.get());

    const auto W = (float) layoutArea.getWidth();
    const auto H = (float) layoutArea.getHeight();
    const auto rows = layoutRows (buttons, W, singleRow);
    // Rows share the height equally: three rows in 90 pixels are 30 high, at y 0, 30 and 60.
    const auto n = (float) rows.size();

    for (const auto& row : rows)
        for (const auto& item : row)
            item.toggle->setBounds ((int) ((float) layoutArea.getX() + item.x),
                                    (int) ((float) item.row / n * H + (float) layoutArea.getY()),
                                    (int) item.width,
                                    (int) (H / n));
}
