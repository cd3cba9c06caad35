// Values typed with their units into the control editor, through the bundle in a window: a
// right-click, the keys a musician presses and Return (a decimal comma reads as a point; a ratio
// may be typed as the number it is); text that names no value leaves the editor open and says
// under the field what it expected.

#include "EditorWindowRun.h"

using namespace editorwindow;

namespace
{
// The middle of the ATTACK, RATIO, CUTOFF and GAIN knobs on the first page.
const juce::String attackKnob = "0.2,0.45", ratioKnob = "0.344,0.45", cutoffKnob = "0.84,0.45", gainKnob = "0.84,0.8";

} // namespace

TEST (TypedValuesInHost, UnitsTypedBesideTheNumberAreReadAndGarbageShowsTheReason)
{
    const auto probe = runEditor ({});
    if (probe.exitCode == 3 || probe.exitCode == 4)
        GTEST_SKIP() << "no display or no editor";
    const auto folder = shotFolder (probe.values ("screen")[0]).getChildFile ("control-editor-units");
    const auto shot = [&folder] (const juce::String& name) { return folder.getChildFile (name + ".png"); };

    juce::StringArray steps { "--right-click", attackKnob };
    steps.addArray (keys ({ "2", "0", "m", "s", "Return" }));
    steps.addArray ({ "--get", "Attack", "--right-click", cutoffKnob });
    steps.addArray (keys ({ "1", "period", "5", "k", "Return" }));
    steps.addArray ({ "--get", "Cutoff", "--right-click", gainKnob });
    steps.addArray (keys ({ "minus", "3", "space", "d", "B", "Return" }));
    steps.addArray ({ "--get", "OutputGain", "--right-click", attackKnob });
    // A decimal comma, as many musicians type it.
    steps.addArray (keys ({ "0", "comma", "0", "3", "s", "Return" }));
    steps.addArray ({ "--get", "Attack", "--right-click", attackKnob, "--shot", shot ("attack-open").getFullPathName() });
    steps.addArray (keys ({ "a", "b", "c", "Return" }));
    steps.addArray ({ "--shot", shot ("attack-garbage").getFullPathName(), "--get", "Attack", "--key", "Escape" });
    // A ratio typed as the number it is, with a decimal comma.
    steps.addArray ({ "--right-click", ratioKnob });
    steps.addArray (keys ({ "0", "comma", "5", "Return" }));
    steps.addArray ({ "--get", "Ratio" });
    RUN_EDITOR_OR_SKIP (run, steps);

    const auto values = run.values ("value");
    ASSERT_EQ (values.size(), 6) << run.output;
    EXPECT_EQ (values[0], "Attack=20ms");
    // 1.5 kHz on the host parameter's grid of normalised steps: within a percent.
    ASSERT_TRUE (values[1].startsWith ("Cutoff=") && values[1].endsWith ("Hz")) << values[1];
    EXPECT_NEAR (values[1].fromFirstOccurrenceOf ("=", false, false).getFloatValue(), 1500.0f, 15.0f) << values[1];
    EXPECT_EQ (values[2], "OutputGain=-3dB");
    EXPECT_EQ (values[3], "Attack=30ms") << "0,03s was not read as 0.03 s";
    EXPECT_EQ (values[4], "Attack=30ms") << "garbage wrote something";
    EXPECT_EQ (values[5], "Ratio=1:2") << "0,5 is the ratio 1:2, not a place in the list";

    // The editor stays open with the text in its red frame, and the reason appears under the field.
    const auto open = shot ("attack-open"), garbage = shot ("attack-garbage");
    EXPECT_GT (differingShare (open, garbage, { 0.38f, 0.66f, 0.24f, 0.1f }), 0.02) << "no reason under the field";
    const auto image = juce::ImageFileFormat::loadFrom (garbage);
    ASSERT_TRUE (image.isValid());
    int reddish = 0;
    for (int y = (int) (0.66f * (float) image.getHeight()); y < (int) (0.76f * (float) image.getHeight()); ++y)
        for (int x = (int) (0.38f * (float) image.getWidth()); x < (int) (0.62f * (float) image.getWidth()); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            reddish += c.getRed() > 0xc0 && c.getRed() - c.getGreen() > 0x40 && c.getRed() - c.getBlue() > 0x40 ? 1 : 0;
        }
    EXPECT_GT (reddish, 20) << "the reason is drawn in a tint of the frame's red";
}
