// The size the musician gives the editor, through the bundle in a window: kept across closing and
// opening it (also while audio renders and parameters move, and with the message loop held as a
// busy machine holds it), and kept inside the screen at every content scale, from where it can
// always be made smaller again.

#include "EditorWindowRun.h"

using namespace editorwindow;

namespace
{
juce::Point<int> sizeOf (const juce::String& text)
{
    return { text.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
             text.fromFirstOccurrenceOf ("x", false, false).getIntValue() };
}
} // namespace

// A drag of the grip to 1000x458 (or as far as the screen lets it), then 20 reopens, every other
// one with the loop held while the window attaches, then 30 more with audio and parameter threads
// running: every opening is the dragged size.
TEST (EditorSizeInHost, TheUsersSizeIsKeptAcrossReopens)
{
    juce::StringArray steps { "--drag-grip", "280,128" };
    for (int i = 0; i < 20; ++i)
    {
        if (i % 2 == 1)
            steps.addArray ({ "--hold", "300" });
        steps.add ("--reopen");
    }
    steps.addArray ({ "--cycles", "30" });
    RUN_EDITOR_OR_SKIP (run, steps);

    const auto screen = sizeOf (run.values ("screen")[0]);
    const auto dragged = run.values ("size");
    ASSERT_EQ (dragged.size(), 1) << run.output;
    if (screen.x >= 1280)
        EXPECT_EQ (dragged[0], "1000x458");

    const auto opened = run.values ("open");
    ASSERT_EQ (opened.size(), 22) << run.output;
    for (int i = 1; i < opened.size(); ++i)
        EXPECT_EQ (opened[i], dragged[0]) << "opening " << i;
}

// At each content scale: the editor opens inside the screen, the grip dragged far out grows it
// only to the screen's edge, and dragged far back it is the smallest size again. Where even the
// smallest size at that scale is larger than the screen, it stays the smallest.
TEST (EditorSizeInHost, TheGripAndTheScaleKeepTheEditorInsideTheScreen)
{
    juce::StringArray steps;
    const std::vector<float> scales { 1.0f, 1.25f, 2.0f };
    for (const auto scale : scales)
        steps.addArray ({ "--reopen", "--scale", juce::String (scale), "--drag-grip", "3000,3000", "--drag-grip", "-3000,-3000" });
    RUN_EDITOR_OR_SKIP (run, steps);

    const auto screen = sizeOf (run.values ("screen")[0]);
    const auto sizes = run.values ("size");
    ASSERT_EQ (sizes.size(), 3 * (int) scales.size()) << run.output;

    for (size_t i = 0; i < scales.size(); ++i)
    {
        const auto scale = scales[i];
        SCOPED_TRACE ("scale " + juce::String (scale));
        const juce::Point<int> smallest { juce::roundToInt (576 * scale), juce::roundToInt (264 * scale) };
        const auto fits = [&] (juce::Point<int> size) {
            return (size.x <= screen.x && size.y <= screen.y) || size == smallest;
        };

        const auto opened = sizeOf (sizes[(int) (3 * i)]);
        const auto grown = sizeOf (sizes[(int) (3 * i + 1)]);
        const auto shrunk = sizeOf (sizes[(int) (3 * i + 2)]);
        EXPECT_TRUE (fits (opened)) << sizes[(int) (3 * i)];
        EXPECT_TRUE (fits (grown)) << sizes[(int) (3 * i + 1)];
        EXPECT_GE (grown.x, opened.x);
        EXPECT_NEAR (shrunk.x, smallest.x, 2) << sizes[(int) (3 * i + 2)];
        EXPECT_NEAR (shrunk.y, smallest.y, 2) << sizes[(int) (3 * i + 2)];
    }
}
