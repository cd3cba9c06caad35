// A step's result in the next screenshot, through the bundle in a window, however long the
// window's message loop is held while the step waits (as a busy machine holds it): the host's
// --hold makes the first message the step's wait takes last half a second. The step still waits
// until what it caused is drawn: the screenshot after it matches the window opened again
// afterwards, which draws the same state afresh.

#include "EditorWindowRun.h"

using namespace editorwindow;

TEST (HeldHostInWindow, AStepWhoseWaitIsHeldUpIsDrawnBeforeTheNextShot)
{
    SHOTS_OR_SKIP (shots, "held-host");
    struct Row
    {
        const char* name;
        juce::StringArray step;
        juce::StringArray afresh;     // makes the window show the same state anew
        juce::Rectangle<float> area;  // where the step changes the picture
    };
    const Row rows[] = {
        // Handled and drawn by the plug-in's window: the LFO / ENV page.
        { "a click on a page tab", { "--page", "1" }, { "--reopen" }, { 0.0f, 0.2f, 1.0f, 0.8f } },
        // Agreed between the host's window and the plug-in's view, then drawn whole.
        { "a content scale the host sets", { "--scale", "1.25" }, { "--reopen", "--scale", "1.25" }, { 0.0f, 0.0f, 1.0f, 1.0f } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto stem = juce::String (row.name).replace (" ", "-");
        juce::StringArray steps { "--size", "576x264", "--shot", shots (stem + "-before"), "--hold", "500" };
        steps.addArray (row.step);
        steps.addArray ({ "--shot", shots (stem + "-after") });
        steps.addArray (row.afresh);
        steps.addArray ({ "--shot", shots (stem + "-afresh") });
        RUN_EDITOR_OR_SKIP (run, steps);

        const auto written = run.values ("shot");
        ASSERT_EQ (written.size(), 3) << run.output;
        EXPECT_EQ (written[1].fromLastOccurrenceOf (" ", false, false), written[2].fromLastOccurrenceOf (" ", false, false))
            << "the shot after the step has another size than the window shows afresh";
        EXPECT_LT (differingShare (shots.file (stem + "-after"), shots.file (stem + "-afresh"), row.area), 0.01)
            << "the shot after the step does not show what it did";
        // The step changed what the window shows there (the row shows something).
        EXPECT_GT (differingShare (shots.file (stem + "-before"), shots.file (stem + "-afresh"), row.area), 0.02);
    }
}
