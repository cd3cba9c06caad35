// Clicks and keys land where the musician aimed them, through the bundle in a window: a preset
// step closes the control editor, a click that closes an overlay ends there, rows and header
// buttons answer only what they are for, a right-click moves the control editor to another
// control, and our own resize grip leaves the keys in the field being typed into.

#include "EditorWindowRun.h"

using namespace editorwindow;

namespace
{
// Places on the effect page and in the header, in fractions of the editor (the same at every
// size the editor takes).
const juce::String attackKnob = "0.2,0.45", cutoffKnob = "0.833,0.455", nextArrow = "0.613,0.056",
                   previousArrow = "0.382,0.056", dice = "0.662,0.05", undoButton = "0.718,0.05";
// The control editor's OK with one row shown.
const juce::String controlEditorOk = "0.565,0.524";
// The browser's SAVE AS... and DONE along its bottom row (DONE lies over the GAIN knob), the
// save-as dialog's SAVE, the bottom row's DELETE and the delete question's DELETE.
const juce::String saveAs = "0.38,0.94", done = "0.833,0.909", dialogSave = "0.372,0.658", deleteButton = "0.63,0.94",
                   questionDelete = "0.4,0.6";

// The favourites this run's settings file keeps; empty when it keeps none.
juce::String storedFavourites()
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                          .getChildFile (".config/TORVIN/TORVIN Cobalt Drift.settings");
    if (const auto xml = juce::XmlDocument::parse (file))
        for (const auto* value : xml->getChildIterator())
            if (value->getStringAttribute ("name") == "favourites")
                return value->getStringAttribute ("val");
    return {};
}

// "--get" for each id, in order.
juce::StringArray gets (const juce::StringArray& ids)
{
    juce::StringArray steps;
    for (const auto& id : ids)
        steps.addArray ({ "--get", id });
    return steps;
}

// The values printed from the index-th run of `count` gets on, joined.
juce::String valuesAt (const HostRun& run, int index, int count)
{
    const auto values = run.values ("value");
    juce::StringArray part;
    for (int i = index * count; i < (index + 1) * count && i < values.size(); ++i)
        part.add (values[i]);
    return part.joinIntoString (" ");
}
} // namespace

// A preset load closes the control editor: OK, Return or typing after a step of the header's
// arrow, or after the dice, writes nothing onto the new values.
TEST (AimedClicksInHost, APresetLoadClosesTheControlEditor)
{
    SHOTS_OR_SKIP (shots, "load-closes-control-editor");
    const juce::StringArray ids { "Cutoff", "Attack" };
    juce::StringArray steps { "--click", nextArrow };
    steps.addArray (gets (ids));                                  // 0: the next preset's values
    steps.addArray ({ "--click", previousArrow, "--shot", shots ("first"), "--right-click", cutoffKnob, "--click", nextArrow,
                      "--shot", shots ("stepped"), "--click", controlEditorOk });
    steps.addArray (gets (ids));                                  // 1: OK where the editor was
    steps.addArray ({ "--right-click", attackKnob, "--click", nextArrow });
    steps.addArray (gets (ids));                                  // 2: one more step
    steps.addArray ({ "--key", "2", "--key", "0", "--key", "Return" });
    steps.addArray (gets (ids));                                  // 3: typed and Return
    steps.addArray ({ "--right-click", attackKnob, "--click", dice });
    steps.addArray (gets (ids));                                  // 4: randomised
    steps.addArray ({ "--click", controlEditorOk });
    steps.addArray (gets (ids));                                  // 5: OK where the editor was
    RUN_EDITOR_OR_SKIP (run, steps);

    ASSERT_EQ (run.values ("value").size(), 12) << run.output;
    EXPECT_EQ (valuesAt (run, 1, 2), valuesAt (run, 0, 2)) << "OK wrote the old preset's value over the new one";
    EXPECT_EQ (valuesAt (run, 3, 2), valuesAt (run, 2, 2)) << "the typed value landed on the new preset, or Return stepped again";
    EXPECT_EQ (valuesAt (run, 5, 2), valuesAt (run, 4, 2)) << "OK wrote the old value over the randomised one";
    // With the editor closed the page shows whole again: only the preset's own values differ.
    EXPECT_LT (differingShare (shots.file ("stepped"), shots.file ("first"), { 0.3f, 0.4f, 0.3f, 0.3f }), 0.5)
        << "the control editor stayed open over the new preset";
}

// A double-click on a button that closes an overlay: the second click reaches nothing below it.
TEST (AimedClicksInHost, TheSecondClickOfAClosingDoubleClickReachesNothingBelow)
{
    SHOTS_OR_SKIP (shots, "closing-double-click");
    const juce::StringArray ids { "OutputGain", "Cutoff", "Attack", "Ratio", "Amount" };
    const auto folder = userPresetFolder();

    {
        SCOPED_TRACE ("browser DONE over the GAIN knob");
        juce::StringArray steps { "--set", "OutputGain=3", "--browser" };
        steps.addArray (gets (ids));
        steps.addArray ({ "--double-click", done, "--shot", shots ("done") });
        steps.addArray (gets (ids));
        RUN_EDITOR_OR_SKIP (run, steps);
        EXPECT_EQ (valuesAt (run, 1, 5), valuesAt (run, 0, 5)) << "the knob below DONE took the second click";
    }
    {
        SCOPED_TRACE ("save-as SAVE over a row's star");
        folder.deleteRecursively();
        RUN_EDITOR_OR_SKIP (run, { "--browser", "--click", saveAs, "--double-click", dialogSave, "--shot", shots ("saved") });
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.cdprs").size(), 1) << "SAVE did not save";
        EXPECT_EQ (storedFavourites(), juce::String()) << "the row below SAVE was starred";
    }
    {
        SCOPED_TRACE ("the delete question's DELETE over a row");
        folder.deleteRecursively();
        juce::StringArray steps { "--browser", "--click", saveAs, "--key", "Return", "--click", deleteButton, "--shot", shots ("question") };
        steps.addArray (gets (ids));
        steps.addArray ({ "--double-click", questionDelete, "--shot", shots ("deleted") });
        steps.addArray (gets (ids));
        RUN_EDITOR_OR_SKIP (run, steps);
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.cdprs").size(), 0) << "DELETE did not delete";
        EXPECT_EQ (valuesAt (run, 1, 5), valuesAt (run, 0, 5)) << "the row below DELETE was loaded";
    }
    folder.deleteRecursively();
}

// A right-click on a browser row loads nothing (and so keeps the undo history); a left click
// on the same row does load it.
TEST (AimedClicksInHost, ARightClickOnABrowserRowLoadsNothing)
{
    SHOTS_OR_SKIP (shots, "browser-row-right-click");
    const juce::String row = "0.5,0.376";
    RUN_EDITOR_OR_SKIP (run, { "--set", "Attack=30", "--browser", "--right-click", row, "--shot", shots ("right-clicked"),
                               "--get", "Attack", "--click", row, "--get", "Attack" });

    const auto values = run.values ("value");
    ASSERT_EQ (values.size(), 2) << run.output;
    EXPECT_EQ (values[0], juce::String ("Attack=30ms")) << "the right-click loaded the row";
    EXPECT_NE (values[1], juce::String ("Attack=30ms")) << "the left click did not load the row";
}

// A click on a header button leaves the keys with the editor: Return afterwards presses nothing.
// Tab reaches no button (none draws a focus ring): Tab and Return neither open the maker's web
// page nor change what the window shows.
TEST (AimedClicksInHost, HeaderButtonsLeaveTheKeysWithTheEditor)
{
    SHOTS_OR_SKIP (shots, "header-keys");
    const juce::StringArray ids { "Cutoff", "Attack", "Ratio", "Amount", "Stereo" };
    struct Case
    {
        const char* name;
        juce::StringArray clicks; // the last one is followed by Return
    };
    const Case cases[] = {
        { "dice", { "--click", dice } },
        { "undo", { "--click", dice, "--click", dice, "--click", undoButton } },
        { "next-arrow", { "--click", nextArrow } },
    };

    juce::StringArray steps;
    for (const auto& c : cases)
    {
        steps.addArray (c.clicks);
        steps.addArray (gets (ids));
        steps.addArray ({ "--key", "Return" });
        steps.addArray (gets (ids));
    }
    RUN_EDITOR_OR_SKIP (run, steps);
    ASSERT_EQ (run.values ("value").size(), 30) << run.output;
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (cases[i].name);
        EXPECT_EQ (valuesAt (run, 2 * i + 1, 5), valuesAt (run, 2 * i, 5)) << "Return pressed the button again";
    }

    // A stand-in for the desktop's web-page opener, which leaves a mark instead.
    const auto bin = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("fake-bin");
    const auto opened = bin.getChildFile ("opened");
    ASSERT_TRUE (bin.createDirectory());
    const auto opener = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\necho \"$@\" >> '" + opened.getFullPathName() + "'\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    // After a click on a header button (the dice), as a musician would first have done.
    juce::StringArray tabs { "--click", dice, "--shot", shots ("before-tabs") };
    for (int i = 0; i < 6; ++i)
        tabs.addArray ({ "--key", "Tab", "--key", "Return" });
    tabs.addArray ({ "--shot", shots ("after-tabs") });
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
    const auto run2 = runEditor (tabs, { "PATH=" + bin.getFullPathName() + ":" + path });
    ASSERT_EQ (run2.exitCode, 0) << run2.output;
    EXPECT_FALSE (opened.exists()) << "Tab and Return opened " << opened.loadFileAsString();
    EXPECT_LT (differingShare (shots.file ("after-tabs"), shots.file ("before-tabs")), 0.01) << "Tab and Return pressed something";
    bin.deleteRecursively();
}

// With the control editor open, a right-click on another control opens that control's editor
// at once; a plain click beside it only closes it, and the page beside it is dimmed meanwhile.
TEST (AimedClicksInHost, ARightClickOnAnotherControlMovesTheControlEditor)
{
    SHOTS_OR_SKIP (shots, "right-click-moves-control-editor");
    RUN_EDITOR_OR_SKIP (run, { "--shot", shots ("effect"), "--right-click", attackKnob, "--shot", shots ("attack-open"),
                               "--right-click", cutoffKnob, "--key", "1", "--key", "0", "--key", "0", "--key", "0",
                               "--key", "Return", "--get", "Cutoff", "--get", "Attack", "--shot", shots ("cutoff-set"),
                               "--right-click", attackKnob, "--page", "1", "--shot", shots ("tab-clicked") });

    const auto values = run.values ("value");
    ASSERT_EQ (values.size(), 2) << run.output;
    // 1000 Hz within the host parameter's grid of normalised steps; ATTACK as it was.
    EXPECT_TRUE (values[0].startsWith ("Cutoff=") && values[0].endsWith ("Hz")) << values[0];
    EXPECT_NEAR (values[0].fromFirstOccurrenceOf ("=", false, false).getFloatValue(), 1000.0f, 10.0f) << values[0];
    EXPECT_EQ (values[1], juce::String ("Attack=5ms"));
    // The LFO / ENV tab, clicked with the editor open, closed it and showed no other page.
    EXPECT_LT (differingShare (shots.file ("tab-clicked"), shots.file ("cutoff-set")), 0.01) << "the click beside the editor acted";
    // The knobs at the left, beside the editor, are dimmed while it is open.
    const auto open = juce::ImageFileFormat::loadFrom (shots.file ("attack-open")),
               page = juce::ImageFileFormat::loadFrom (shots.file ("effect"));
    ASSERT_TRUE (open.isValid() && page.isValid());
    const auto brightPixels = [] (const juce::Image& image)
    {
        // In the left third of the page, below the tabs: the knobs' rings and texts.
        int count = 0;
        for (int y = image.getHeight() / 5; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth() / 3; ++x)
                count += image.getPixelAt (x, y).getPerceivedBrightness() > 0.6f ? 1 : 0;
        return count;
    };
    ASSERT_GT (brightPixels (page), 500);
    EXPECT_LT (brightPixels (open), brightPixels (page) / 4) << "the page beside the editor is not dimmed";
}

// A drag of our own resize grip leaves the keys where they were: in the control editor's field
// (the digits typed before the drag are written by Return after it) and in the save-as name
// (Return after the drag saves).
TEST (AimedClicksInHost, DraggingTheGripKeepsTheKeysInAnOpenField)
{
    SHOTS_OR_SKIP (shots, "grip-keeps-keys");
    const auto folder = userPresetFolder();
    folder.deleteRecursively();
    RUN_EDITOR_OR_SKIP (run, { "--right-click", attackKnob, "--key", "4", "--key", "4", "--drag-grip", "40,18", "--key", "Return",
                               "--get", "Attack", "--shot", shots ("attack"), "--browser", "--click", saveAs,
                               "--drag-grip", "-40,-18", "--key", "Return", "--shot", shots ("saved") });

    const auto sizes = run.values ("size");
    ASSERT_EQ (sizes.size(), 2) << run.output;
    EXPECT_NE (sizes[0], run.values ("open")[0]) << "the grip did not resize the window";
    EXPECT_EQ (run.values ("value").joinIntoString (" "), juce::String ("Attack=44ms"));
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.cdprs").size(), 1) << "Return after the drag did not save";
    folder.deleteRecursively();
}

// A click beside the control editor closes it; a drag that starts at once where that click
// landed turns the knob there (the closing click's shield takes only presses that stay put).
TEST (AimedClicksInHost, ADragRightAfterAClosingClickTurnsTheKnob)
{
    RUN_EDITOR_OR_SKIP (run, { "--get", "Cutoff", "--right-click", attackKnob, "--click", cutoffKnob, "--drag", cutoffKnob + ",0.833,0.25",
                               "--get", "Cutoff" });

    const auto values = run.values ("value");
    ASSERT_EQ (values.size(), 2) << run.output;
    EXPECT_NE (values[1], values[0]) << "the drag was swallowed";
    EXPECT_GT (values[1].fromFirstOccurrenceOf ("=", false, false).getFloatValue(), values[0].fromFirstOccurrenceOf ("=", false, false).getFloatValue())
        << values[0] << " -> " << values[1];
}
