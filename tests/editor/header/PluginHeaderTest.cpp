/*
 * Tests the plugin header against a real preset manager. It covers overlay toggling from the name,
 * logo and version buttons, previous and next with wrap-around, the name text with its modified
 * mark and tooltip, clicks passed to the delegate, and margins that scale with the layout metrics.
 * HeaderFixture creates the manager through a fake processor, then a header that uses it and
 * reports to a recording delegate; tear-down reverses that order. The table-driven tests reset the
 * state they read before each row, so one row's result does not carry into the next.
 */
#include "tests/editor/EditorTestSupport.h"

#include "presets/PresetTestSupport.h"
#include "ui/lookandfeel/LayoutMetrics.h"

using editortest::click;

namespace
{
using editortest::designCategories;

struct HeaderFixture : presettest::PresetFolderTest
{
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        manager = &fake.createManager();
        // The recording delegate is attached before any click, so every delegate call the tests
        // make is captured in recorder.
        header = std::make_unique<PluginHeader> (nullptr, juce::Image(), juce::Image(), designCategories, false);
        header->setPresetManager (manager);
        header->delegate = &recorder;
        header->setSize (720, 32);
    }

    void TearDown() override
    {
        // The header goes first because it holds the manager's address through setPresetManager;
        // the manager must still exist while the header is destroyed.
        header.reset();
        fake.destroyManager();
        PresetFolderTest::TearDown();
    }

    void listFirst (size_t count)
    {
        auto list = manager->getPresets();
        // Clamped, so asking for more presets than exist lists all of them instead of padding the
        // list with default keys.
        list.resize (std::min (count, list.size()));
        header->setPresetList (list);
    }

    // Selects a listed preset without loading it; any other (unlisted, or none) selects none.
    void selectInLibrary (const PresetKey& preset)
    {
        // Only the key's name is passed, so its kind plays no part in what gets selected.
        manager->loadPresetByName (preset.name, false);
    }

    // Marks the loaded preset modified, or, its values being unchanged, unmodified again.
    void setModified (bool modified)
    {
        if (modified)
            manager->markModified();
        else
            manager->clearModifiedIfUnchanged();
        // A fatal assertion inside a helper returns only from this helper; the calling test keeps
        // running after it fails.
        ASSERT_EQ (manager->isModified(), modified);
    }

    presettest::FavouritesStore store;
    presettest::FakeProcessor fake { store };
    PresetManager* manager = nullptr;
    editortest::RecordingHeaderDelegate recorder;
    std::unique_ptr<PluginHeader> header;
};
} // namespace

TEST_F (HeaderFixture, OverlayToggling)
{
    auto* about = header->overlaysManager->aboutOverlay.get();
    auto* browser = header->presetBrowser;

    // Each row sets the visibility of both overlays, clicks one button, then checks both overlays
    // and whether the delegate got exactly one presetBrowserClosed call.
    struct Row
    {
        const char* name;
        juce::Button* button;
        bool aboutBefore, browserBefore;
        bool aboutAfter, browserAfter;
        bool closedCall;
    };

    // Only closing the browser with the name button reports presetBrowserClosed. The logo over an
    // open browser shows about and hides the browser without any call.
    const std::vector<Row> rows {
        { "name opens the browser", &header->presetNameButton, true, false, false, true, false },
        { "name closes the browser", &header->presetNameButton, false, true, false, false, true },
        { "logo over the browser shows about", &header->logoImageButton, false, true, true, false, false },
        { "logo closes about", &header->logoImageButton, true, false, false, false, false },
        { "version shows about", &header->versionButton, false, false, true, false, false },
        { "version closes about", &header->versionButton, true, false, false, false, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        about->setVisible (row.aboutBefore);
        browser->setVisible (row.browserBefore);
        // Cleared on each row, so the size check counts only this row's click.
        recorder.calls.clear();

        click (*row.button);

        EXPECT_EQ (about->isVisible(), row.aboutAfter);
        EXPECT_EQ (browser->isVisible(), row.browserAfter);
        EXPECT_EQ (recorder.calls.size(), row.closedCall ? 1u : 0u);
        if (row.closedCall)
        {
            EXPECT_EQ (recorder.calls.front(), "presetBrowserClosed");
        }
    }
}

TEST_F (HeaderFixture, PreviousAndNextWrap)
{
    // The list holds just the first three presets, so wrap-around happens between index 2 and
    // index 0.
    ASSERT_GE (manager->getPresets().size(), 3u);
    listFirst (3);
    const auto first = manager->getPresets()[0];
    const auto last = manager->getPresets()[2];

    struct Row
    {
        const char* name;
        PresetKey selected;
        bool next;
        PresetKey expected;
    };

    // A user key whose name is not in the list, used to step from outside it.
    PresetKey outsider;
    outsider.kind = PresetKind::user;
    outsider.name = "OUTSIDER";

    const std::vector<Row> rows {
        { "next on the last row wraps to the first", last, true, first },
        { "previous on the first row wraps to the last", first, false, last },
        { "next from a preset not in the list takes the first", outsider, true, first },
        { "previous from a preset not in the list takes the last", outsider, false, last },
        { "next from nothing takes the first", {}, true, first },
        { "next steps forward", first, true, manager->getPresets()[1] },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Deselected first, so the step starts from the selection made by selectInLibrary alone
        // and not from the previous row's.
        header->presetBrowser->presetListBox.deselectAllRows();
        selectInLibrary (row.selected);
        recorder.loaded.clear();

        // The cast gives both arms of the conditional the same type, juce::Button&.
        click (row.next ? static_cast<juce::Button&> (header->nextButton) : header->previousButton);

        ASSERT_EQ (recorder.loaded.size(), 1u);
        EXPECT_EQ (recorder.loaded.front(), row.expected);
    }

    // With no selection and an empty list, neither button may report a load.
    selectInLibrary ({});
    header->setPresetList ({});
    recorder.loaded.clear();
    click (header->nextButton);
    click (header->previousButton);
    EXPECT_TRUE (recorder.loaded.empty()) << "an empty list selects nothing";
}

TEST_F (HeaderFixture, NameShowsTheModifiedMarkAndFollowsTheLibrary)
{
    // While the manager reports modified, setPresetName prefixes "*", turning "PAD" into "*PAD".
    setModified (true);
    header->setPresetName ("PAD");
    EXPECT_EQ (header->presetNameButton.getButtonText(), "*PAD");

    setModified (false);
    // Once the mark is cleared, refresh takes the name from the manager, not from the earlier
    // setPresetName call.
    header->refresh();
    EXPECT_EQ (header->presetNameButton.getButtonText(), manager->getLoadedPresetName());
    EXPECT_FALSE (manager->takeNameChanged()) << "refresh consumes the flag";

    // Loading by an empty name leaves no preset loaded, so refresh replaces "PAD" with
    // noPresetText.
    manager->loadPresetByName ({}, false);
    header->refresh();
    EXPECT_EQ (header->presetNameButton.getButtonText(), PluginHeader::noPresetText) << "no name stays on screen for a preset that is gone";

    EXPECT_EQ (PluginHeader::versionText(), "TORVIN Cobalt Drift  v1.3.0");
    EXPECT_FALSE (header->undoButton.isEnabled());
    EXPECT_FALSE (header->redoButton.isEnabled());
}

// The bar shows a long name cut; the name's button then offers the whole text as its tooltip,
// and nothing while the whole name fits.
TEST_F (HeaderFixture, ACutNameOffersItsWholeTextAsTooltip)
{
    // Long enough to overflow the name button at a width of 720 but not at 4000.
    const juce::String longName = "SLOW EVOLVING PAD WITH SHIMMERING TAILS AND A LONG NAME TOO";
    struct Row
    {
        const char* name;
        juce::String text;
        bool modified;
        int width;
        bool cut;
    };
    for (const auto& row : { Row { "short", "PAD", false, 720, false }, Row { "long", longName, false, 720, true },
                             Row { "long and modified", longName, true, 720, true },
                             Row { "long in a bar wide enough", longName, false, 4000, false } })
    {
        SCOPED_TRACE (row.name);
        setModified (row.modified);
        header->setSize (row.width, 32);
        header->setPresetName (row.text);
        const auto shown = header->presetNameButton.getButtonText();
        // oneLine gives the text the look-and-feel draws on one line; the name counts as cut when
        // that differs from the button's text. The tooltip then holds the whole shown text,
        // including "*" when modified.
        EXPECT_EQ (header->lookAndFeel.oneLine (header->presetNameButton).text != shown, row.cut);
        EXPECT_EQ (header->presetNameButton.getTooltip(), row.cut ? shown : juce::String());
    }
}

TEST_F (HeaderFixture, ButtonsReachTheDelegateAndTheMakerLinkOpensThroughTheLauncher)
{
    editortest::RecordingLauncher launcher;
    click (header->randomButton);
    // Undo and redo are enabled first because the header starts with both disabled.
    header->undoButton.setEnabled (true);
    click (header->undoButton);
    header->redoButton.setEnabled (true);
    click (header->redoButton);
    EXPECT_EQ (recorder.calls, (std::vector<juce::String> { "randomise", "undo", "redo" }));

    click (header->makerButton);
    ASSERT_EQ (launcher.opened.size(), 1u);
    EXPECT_EQ (launcher.opened.front(), "https://torvin.example/cobalt-drift");

    // With the delegate cleared, a click must still be handled, and savePresetAs then reports
    // false and leaves lastSaveAsName empty.
    header->delegate = nullptr;
    click (header->randomButton);
    EXPECT_FALSE (header->savePresetAs ("x", {}));
    EXPECT_TRUE (header->lastSaveAsName.isEmpty()) << "without a delegate the name is not remembered";
}

TEST_F (HeaderFixture, MarginsFollowTheLayoutUnit)
{
    struct Case
    {
        const char* name;
        float currentHeight;
        juce::Rectangle<int> logo, maker;
    };
    const Case cases[] = {
        { "unit of 1 as loaded", 1.0f, { 3, 2, 31, 31 }, { 686, 2, 31, 31 } },
        { "editor at twice the reference height", 2.0f, { 6, 4, 27, 27 }, { 687, 4, 27, 27 } },
    };

    // Resets the shared metrics when the test ends, even after a failed assertion, so later tests
    // see the default unit.
    struct MetricsReset
    {
        ~MetricsReset() { LayoutMetrics::reset(); }
    } metricsReset;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Reset on each case so values from the previous case do not carry over; currentHeight
        // then sets the unit that the margins scale by.
        LayoutMetrics::reset();
        LayoutMetrics::currentHeight = c.currentHeight;
        // The size is the same in both cases, so setSize alone would not trigger a new layout;
        // resized is called explicitly to recompute the bounds.
        header->setSize (720, 35);
        header->resized();
        // At unit 1 the logo sits at (3, 2) and is 31 square (35 - 2 × 2); at unit 2 the margins
        // double to (6, 4) and the square shrinks to 27 (35 - 2 × 4). The maker button's right
        // edge is 717 and then 714.
        EXPECT_EQ (header->logoImageButton.getBounds(), c.logo);
        EXPECT_EQ (header->makerButton.getBounds(), c.maker);
    }
}
