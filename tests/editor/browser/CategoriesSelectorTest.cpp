/*
 * Checks CategoriesSelector in three areas: where its toggles land in wrapped and single-row
 * layouts, how layoutRows handles an oversized toggle, an empty list and toggles added after a
 * layout, and how the selection is matched and reported. A recording delegate keeps every
 * selection the selector reports, in order. Toggles are clicked through the same command message
 * the shared click helper sends.
 */
#include "tests/editor/EditorTestSupport.h"
#include "editor/browser/CategoriesSelector.h"

#include <gtest/gtest.h>

namespace
{
using editortest::designCategories;

struct RecordingSelectorDelegate : CategoriesSelectorDelegate
{
    // Stores a copy of each reported selection, so later reports leave earlier ones untouched.
    void categoriesChanged (std::vector<juce::String> selection) override { selections.push_back (selection); }
    std::vector<std::vector<juce::String>> selections;
};

void clickToggle (juce::ToggleButton& toggle)
{
    static_cast<juce::Component&> (toggle).handleCommandMessage (0x2f3f4f99);
}
} // namespace

TEST (CategoriesSelector, LaysOutWrappedAndSingleRows)
{
    struct Row
    {
        const char* name;
        bool singleRow;
        int width, height;
        std::vector<juce::Rectangle<int>> expected;
    };

    // In the wrapped case, each 30-pixel row is centred in 570. The first row spans 75 to 495,
    // leaving 75 on each side. The third row spans 65 to 505.
    const std::vector<Row> rows {
        { "wrapped 570x90", false, 570, 90,
          { { 75, 0, 220, 30 }, { 295, 0, 200, 30 }, { 75, 30, 220, 30 }, { 295, 30, 200, 30 }, { 65, 60, 180, 30 }, { 245, 60, 260, 30 } } },
        { "single row 500x35", true, 500, 35,
          { { 0, 0, 85, 35 }, { 85, 0, 78, 35 }, { 164, 0, 85, 35 }, { 250, 0, 78, 35 }, { 328, 0, 70, 35 }, { 398, 0, 101, 35 } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        CategoriesSelector selector;
        selector.singleRow = row.singleRow;
        selector.addCategoryToggles (designCategories);
        selector.setSize (row.width, row.height);

        ASSERT_EQ (selector.toggles.size(), row.expected.size());

        for (size_t i = 0; i < row.expected.size(); ++i)
            EXPECT_EQ (selector.toggles[i]->getBounds(), row.expected[i]) << selector.toggles[i]->getButtonText();
    }
}

TEST (CategoriesSelector, AnOversizedFirstToggleLeavesAnEmptyRow)
{
    // 28 characters weigh 29, so the toggle alone takes 29 / 28.5 of the width.
    CategoriesSelector selector;
    selector.addCategoryToggles ({ juce::String::repeatedString ("x", 28), "ab" });
    selector.setSize (570, 90);

    // The first toggle does not fit the first row, so it drops to y 30 and leaves that row empty.
    EXPECT_EQ (selector.toggles[0]->getY(), 30) << "the empty first row keeps its third of the height";
    EXPECT_EQ (selector.toggles[1]->getY(), 60);

    std::vector<juce::ToggleButton*> none;
    // An empty toggle list still yields one row.
    EXPECT_EQ (CategoriesSelector::layoutRows (none, 100.0f, false).size(), 1u) << "no toggles still make one row";

    // Toggles added after a layout have no bounds until the next one.
    selector.addCategoryToggles ({ "late" });
    EXPECT_TRUE (selector.toggles.back()->getBounds().isEmpty());
}

TEST (CategoriesSelector, SelectionFollowsLowerCaseNamesAndClicksReportTheWholeSelection)
{
    CategoriesSelector selector;
    RecordingSelectorDelegate recorder;
    selector.delegate = &recorder;
    selector.addCategoryToggles (designCategories);

    // Only lower-case names match toggles, so "For Basses" and "unknown" check nothing but stay in
    // the selection as given.
    selector.setSelectedCategories ({ "For Basses", "for leads", "unknown" });
    EXPECT_FALSE (selector.toggles[0]->getToggleState()) << "the design's own spelling is not a stored category";
    EXPECT_TRUE (selector.toggles[1]->getToggleState());
    EXPECT_EQ (selector.selectedCategories, (std::vector<juce::String> { "For Basses", "for leads", "unknown" }));
    EXPECT_TRUE (recorder.selections.empty()) << "setting the selection notifies nobody";

    // The click on toggle 5 appends "experimental" in lower case. The click on toggle 1 then
    // removes "for leads" and leaves the other entries in their order.
    clickToggle (*selector.toggles[5]);
    clickToggle (*selector.toggles[1]);
    ASSERT_EQ (recorder.selections.size(), 2u);
    EXPECT_EQ (recorder.selections[0], (std::vector<juce::String> { "For Basses", "for leads", "unknown", "experimental" }));
    EXPECT_EQ (recorder.selections[1], (std::vector<juce::String> { "For Basses", "unknown", "experimental" }));
    EXPECT_TRUE (selector.toggles[5]->getToggleState());
    EXPECT_FALSE (selector.toggles[1]->getToggleState());
    EXPECT_FALSE (selector.toggles[2]->getToggleState()) << "a click changes only its own toggle";

    // Toggle labels show the category in upper case.
    EXPECT_EQ (selector.toggles[0]->getButtonText(), "FOR BASSES");
}
