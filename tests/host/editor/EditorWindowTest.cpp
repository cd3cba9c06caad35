// The editor opened by the test host the way a DAW opens it: through the
// VST3 bundle, in a window on a real X display (test.sh runs these under
// xvfb-run on a 1280x1024 and an 800x600 screen). Each test starts the host
// with its steps and reads back the sizes it reports and the screenshots it
// writes; the plug-in prints every failing assertion of its own code, which
// fails the test.

#include "EditorWindowRun.h"

#include <iostream>

using namespace editorwindow;

namespace
{
// "720x330" as a point.
juce::Point<int> sizeOf (const juce::String& text)
{
    return { text.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
             text.fromFirstOccurrenceOf ("x", false, false).getIntValue() };
}

constexpr int designWidth = 720, designHeight = 330;

// What the editor keeps its size to: the design's ratio, between 0.8 and 1.5 times its size.
void expectWithinLimits (juce::Point<int> size)
{
    EXPECT_GE (size.x, 576);
    EXPECT_GE (size.y, 264);
    EXPECT_LE (size.x, 1080);
    EXPECT_LE (size.y, 495);
    // Within a pixel of the ratio, either way round.
    EXPECT_LE (std::abs (size.x * designHeight - size.y * designWidth), designWidth) << size.x << "x" << size.y;
}

// A user preset file with one category and every value at its default.
const char* const leadPresetText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                   "<key>Categories</key><array><string>for leads</string></array></dict></plist>\n";
} // namespace

// The editor opens at the design size, or at 0.8 of the screen's width when that is less.
TEST (EditorInHost, OpensAtTheDesignSizeForTheScreen)
{
    RUN_EDITOR_OR_SKIP (run, {});
    const auto screen = sizeOf (run.values ("screen")[0]);
    const auto opened = sizeOf (run.values ("open")[0]);

    const auto w0 = std::min ((float) designWidth, 0.8f * (float) screen.x);
    const juce::Point<int> expected { (int) w0, (int) ((float) designHeight * w0 / (float) designWidth) };
    EXPECT_EQ (opened, expected) << run.output;
    if (screen.x == 1280)
        EXPECT_EQ (opened, juce::Point<int> (720, 330));
    if (screen.x == 800)
        EXPECT_EQ (opened, juce::Point<int> (640, 293));
}

// A DAW's resize and a drag on the editor's own corner both keep the ratio and the limits.
TEST (EditorInHost, ResizingKeepsTheRatioWithinTheLimits)
{
    RUN_EDITOR_OR_SKIP (run, { "--size", "2000x2000", "--size", "100x100", "--size", "900x600", "--size", "700x200",
                               "--size", "700x321", "--drag", "0.995,0.99,0.6,0.6", "--drag", "0.995,0.99,2.5,2.5" });
    const auto screen = sizeOf (run.values ("screen")[0]);
    const auto sizes = run.values ("size");
    ASSERT_EQ (sizes.size(), 7) << run.output;
    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size);
        expectWithinLimits (sizeOf (size));
    }
    EXPECT_EQ (sizeOf (sizes[0]), juce::Point<int> (1080, 495));
    // The ratio of a window opened below the design size may round the smallest height up.
    EXPECT_EQ (sizeOf (sizes[1]).x, 576);
    EXPECT_NEAR (sizeOf (sizes[1]).y, 264, 1);
    // The corner drags shrink the editor, then grow it: up to its limit where the screen lets the pointer go that far.
    EXPECT_LT (sizeOf (sizes[5]).x, sizeOf (sizes[4]).x) << run.output;
    EXPECT_GT (sizeOf (sizes[6]).x, sizeOf (sizes[5]).x) << run.output;
    if (screen.x >= 1280)
        EXPECT_EQ (sizeOf (sizes[6]), juce::Point<int> (1080, 495)) << run.output;
}

// Closing the window and opening it again brings back the page and the size.
TEST (EditorInHost, ReopeningKeepsThePageAndTheSize)
{
    const auto dir = juce::File::createTempFile ("editor-reopen");
    ASSERT_TRUE (dir.createDirectory());
    const auto first = dir.getChildFile ("first.png"), page = dir.getChildFile ("page.png"),
               reopened = dir.getChildFile ("reopened.png");

    // A size inside the smallest screen too: a larger one opens made smaller to fit the screen.
    RUN_EDITOR_OR_SKIP (run, { "--size", "780x600", "--shot", first.getFullPathName(), "--page", "2", "--shot",
                               page.getFullPathName(), "--reopen", "--shot", reopened.getFullPathName() });
    const auto opened = run.values ("open");
    ASSERT_EQ (opened.size(), 2) << run.output;
    EXPECT_EQ (opened[1], run.values ("size")[0]) << run.output;
    EXPECT_GT (differingShare (first, page), 0.05) << "the page tab did not switch the page";
    EXPECT_LT (differingShare (page, reopened), 0.01) << "the reopened editor shows another page";
    dir.deleteRecursively();
}

// Fifty openings and closings while audio renders and parameters move on
// other threads: no crash, no assertion, and the heap does not grow with them.
TEST (EditorInHost, SurvivesOpeningAndClosingUnderLoad)
{
    RUN_EDITOR_OR_SKIP (run, { "--cycles", "50" });
    const auto growth = run.values ("heap growth per cycle");
    ASSERT_EQ (growth.size(), 1) << run.output;
    // A leaked component or image would add kilobytes per cycle; the framework's
    // own pools may grow by a few bytes now and then.
    EXPECT_LT (growth[0].getLargeIntValue(), 1024) << run.output;
    std::cout << run.output;
}

// Screenshots of every page, the preset browser with its save-as dialog, the
// about panel and the control editor, at the size the editor opens at and at
// its largest where the screen holds it. Each overlay must change the picture
// (the click reached it).
TEST (EditorInHost, ScreenshotsOfPagesOverlaysAndDialogs)
{
    struct Shot
    {
        const char* name;
        const char* under; // the shot it must differ from, or null
    };
    const Shot shots[] = { { "effect", nullptr },         { "lfo-env", "effect" },      { "sequencer", "lfo-env" },
                           { "browser", "effect" },       { "save-as-dialog", "browser" }, { "about", "effect" },
                           { "control-editor", "effect" } };

    for (const auto* size : { "default", "largest" })
    {
        SCOPED_TRACE (size);
        const auto probe = runEditor ({});
        if (probe.exitCode == 3 || probe.exitCode == 4)
            GTEST_SKIP() << "no display or no editor";
        const auto screenText = probe.values ("screen")[0];
        if (juce::String (size) == "largest" && sizeOf (screenText).x < 1080)
            continue; // the largest window does not fit on this screen

        const auto folder = shotFolder (screenText).getChildFile (size);
        auto file = [&] (const char* name) { return folder.getChildFile (juce::String (name) + ".png").getFullPathName(); };
        juce::StringArray steps;
        if (juce::String (size) == "largest")
            steps.addArray ({ "--size", "1080x495" });
        steps.addArray ({ "--shot", file ("effect"), "--page", "1", "--shot", file ("lfo-env"), "--page", "2",
                          "--shot", file ("sequencer"), "--page", "0", "--browser", "--shot", file ("browser"),
                          // SAVE AS... along the browser's bottom row
                          "--click", "0.38,0.91", "--shot", file ("save-as-dialog"), "--reopen", "--about",
                          "--shot", file ("about"), "--reopen",
                          // a right click on the ATTACK knob
                          "--right-click", "0.2,0.45", "--shot", file ("control-editor") });
        RUN_EDITOR_OR_SKIP (run, steps);

        const auto expected = juce::String (size) == "largest" ? juce::String ("1080x495") : run.values ("open")[0];
        const auto written = run.values ("shot");
        ASSERT_EQ (written.size(), (int) std::size (shots)) << run.output;
        for (const auto& line : written)
            EXPECT_TRUE (line.endsWith (" " + expected)) << line;
        for (const auto& shot : shots)
            if (shot.under != nullptr)
                EXPECT_GT (differingShare (juce::File (file (shot.name)), juce::File (file (shot.under))), 0.02)
                    << shot.name << " looks like " << shot.under;
    }
}

// A question is about the preset it was asked for. With two user presets, the first loaded from
// the USER folder: DELETE, then the header's next arrow, then a click where the question's
// DELETE was. The step closed the question, so the click deletes nothing: both files stay.
TEST (EditorInHost, ADeleteQuestionFollowedByAHeaderStepAndAConfirmLeavesBothFiles)
{
    const auto probe = runEditor ({});
    if (probe.exitCode == 3 || probe.exitCode == 4)
        GTEST_SKIP() << "no display or no editor";

    const auto folder = userPresetFolder();
    ASSERT_TRUE (folder.createDirectory());
    const auto a = folder.getChildFile ("Probe A.cdprs"), b = folder.getChildFile ("Probe B.cdprs");
    ASSERT_TRUE (a.replaceWithText (leadPresetText));
    ASSERT_TRUE (b.replaceWithText (leadPresetText));

    const auto shots = shotFolder (probe.values ("screen")[0]).getChildFile ("question-then-step");
    auto shot = [&] (const char* name) { return shots.getChildFile (juce::String (name) + ".png").getFullPathName(); };
    RUN_EDITOR_OR_SKIP (run, { "--browser",
                               "--click", "0.15,0.32",   // the USER folder: PROBE A, PROBE B
                               "--click", "0.5,0.24",    // PROBE A
                               "--shot", shot ("loaded"),
                               "--click", "0.63,0.94",   // DELETE along the bottom row
                               "--shot", shot ("question"),
                               "--click", "0.613,0.056", // the header's next arrow: PROBE B
                               "--shot", shot ("stepped"),
                               "--click", "0.4,0.6",     // where the question's DELETE was
                               "--shot", shot ("answered") });

    EXPECT_TRUE (a.existsAsFile()) << "the preset asked about was deleted after the step";
    EXPECT_TRUE (b.existsAsFile()) << "the preset stepped to was deleted";
    EXPECT_GT (differingShare (juce::File (shot ("question")), juce::File (shot ("loaded"))), 0.02) << "no question opened";
    EXPECT_GT (differingShare (juce::File (shot ("stepped")), juce::File (shot ("question"))), 0.02) << "the step changed nothing";
    folder.deleteRecursively();
}

// After a delete nothing in the list is highlighted, the header says NO PRESET, and a click on a
// row loads that preset: the list, rebuilt with new preset objects, never takes one of them for
// the deleted preset. With three user presets, each deleted in turn from a fresh start.
TEST (EditorInHost, AfterADeleteNoRowIsHighlightedAndAClickLoadsTheRow)
{
    const auto probe = runEditor ({});
    if (probe.exitCode == 3 || probe.exitCode == 4)
        GTEST_SKIP() << "no display or no editor";

    const auto folder = userPresetFolder();
    const char* const names[] = { "Delete Me", "Old", "Star Me" };
    // The preset rows (DELETE ME, OLD, STAR ME in the USER folder), probed at a spot no text covers.
    const float rowX = 0.8f, rowY[] = { 0.233f, 0.309f, 0.385f };
    const auto shots = shotFolder (probe.values ("screen")[0]).getChildFile ("delete-then-click");
    const auto at = [] (float x, float y) { return juce::String (x) + "," + juce::String (y); };
    const auto pixel = [] (const juce::Image& image, float x, float y)
    { return image.getPixelAt ((int) (x * (float) image.getWidth()), (int) (y * (float) image.getHeight())); };
    const juce::Colour accent (0xff00b8f8);

    for (int deleted = 0; deleted < 3; ++deleted)
    {
        SCOPED_TRACE (names[deleted]);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        for (const auto* name : names)
            ASSERT_TRUE (folder.getChildFile (juce::String (name) + ".cdprs").replaceWithText (leadPresetText));

        const auto stem = juce::String (names[deleted]).toLowerCase().replace (" ", "-");
        const auto loaded = shots.getChildFile (stem + "-loaded.png"), gone = shots.getChildFile (stem + "-deleted.png"),
                   clicked = shots.getChildFile (stem + "-clicked.png");
        RUN_EDITOR_OR_SKIP (run, { "--browser",
                                   "--click", "0.15,0.32",                 // the USER folder
                                   "--click", at (0.5f, rowY[deleted]),     // the preset
                                   "--shot", loaded.getFullPathName(),
                                   "--click", "0.63,0.94",                  // DELETE along the bottom row
                                   "--click", "0.4,0.6",                    // the question's DELETE
                                   "--shot", gone.getFullPathName(),
                                   "--click", at (0.5f, rowY[0]),           // the first row left
                                   "--shot", clicked.getFullPathName() });
        ASSERT_FALSE (folder.getChildFile (juce::String (names[deleted]) + ".cdprs").exists()) << "nothing was deleted";

        const auto before = juce::ImageFileFormat::loadFrom (loaded), after = juce::ImageFileFormat::loadFrom (gone),
                   afterClick = juce::ImageFileFormat::loadFrom (clicked);
        ASSERT_TRUE (before.isValid() && after.isValid() && afterClick.isValid());
        ASSERT_TRUE (colourNear (pixel (before, rowX, rowY[deleted]), accent)) << "the loaded preset's row was not highlighted";

        for (int row = 0; row < 2; ++row)
            EXPECT_FALSE (colourNear (pixel (after, rowX, rowY[row]), accent)) << "row " << row << " is highlighted after the delete";

        // The click loads the row: it is highlighted, and the header names it instead of NO PRESET.
        EXPECT_TRUE (colourNear (pixel (afterClick, rowX, rowY[0]), accent)) << "the clicked row is not highlighted";
        EXPECT_GT (differingShare (gone, clicked, { 0.38f, 0.0f, 0.24f, 0.12f }), 0.02) << "the click loaded nothing: the header did not change";
    }

    folder.deleteRecursively();
}

// Keys as a musician presses them: in the save-as dialog, after a click on a category (FOR BASSES,
// which the loaded factory preset has, goes off), Return saves and leaves the category as
// clicked; Escape then closes the browser.
TEST (EditorInHost, ReturnInSaveAsSavesAndEscapeClosesTheBrowser)
{
    const auto probe = runEditor ({});
    if (probe.exitCode == 3 || probe.exitCode == 4)
        GTEST_SKIP() << "no display or no editor";

    const auto folder = userPresetFolder();
    folder.deleteRecursively();
    const auto shots = shotFolder (probe.values ("screen")[0]).getChildFile ("keys");
    auto shot = [&] (const char* name) { return shots.getChildFile (juce::String (name) + ".png").getFullPathName(); };
    RUN_EDITOR_OR_SKIP (run, { "--shot", shot ("effect"), "--browser",
                               "--click", "0.38,0.94",   // SAVE AS...: the loaded preset's name is filled in
                               "--click", "0.293,0.594", // the dialog's first category
                               "--shot", shot ("category"),
                               "--key", "Return",
                               "--shot", shot ("saved"),
                               "--key", "Escape",
                               "--shot", shot ("closed") });

    const auto saved = folder.findChildFiles (juce::File::findFiles, false, "*.cdprs");
    ASSERT_EQ (saved.size(), 1) << "Return did not save";
    // The loaded factory preset carries FOR BASSES, which the click switched off.
    const auto text = saved[0].loadFileAsString();
    EXPECT_TRUE (text.contains ("<string>for vocals</string>")) << text;
    EXPECT_FALSE (text.contains ("<string>for basses</string>")) << text;
    EXPECT_LT (differingShare (juce::File (shot ("closed")), juce::File (shot ("effect"))), 0.01) << "Escape left the browser open";
    folder.deleteRecursively();
}

// A right-click on the sequencer's Reset button leaves the sixteen steps as they are; a left
// click on it resets them (so the clicks land on the button). The window is closed and opened
// again before each screenshot, which drops whatever a right-click opens over the pages.
TEST (EditorInHost, ARightClickOnResetLeavesTheSteps)
{
    const auto probe = runEditor ({});
    if (probe.exitCode == 3 || probe.exitCode == 4)
        GTEST_SKIP() << "no display or no editor";
    const auto folder = shotFolder (probe.values ("screen")[0]).getChildFile ("reset-right-click");
    folder.createDirectory();
    const auto before = folder.getChildFile ("before.png"), right = folder.getChildFile ("after-right-click.png"),
               left = folder.getChildFile ("after-left-click.png");

    juce::StringArray steps;
    for (int k = 0; k < 16; ++k)
        steps.addArray ({ "--set", "Step" + juce::String (k + 1).paddedLeft ('0', 2) + "Value=@" + (k % 2 == 0 ? "0.1" : "0.9") });
    // The middle of Reset, at the bottom of the sequencer page's first column.
    const juce::String reset = "0.047,0.945";
    steps.addArray ({ "--page", "2", "--reopen", "--shot", before.getFullPathName(), "--right-click", reset, "--reopen", "--shot",
                      right.getFullPathName(), "--click", reset, "--reopen", "--shot", left.getFullPathName() });
    RUN_EDITOR_OR_SKIP (run, steps);

    EXPECT_LT (differingShare (before, right), 0.01) << "the right-click changed the steps";
    EXPECT_GT (differingShare (right, left), 0.03) << "the left click did not reset the steps";
}
