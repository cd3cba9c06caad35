// A preset name too long for the header, through the bundle in a window: the pointer held over it
// brings up the whole name, inside the editor, at the editor's scale and legible. The test waits
// for the tip to be drawn, not for a time.

#include "EditorWindowRun.h"

#include "ui/lookandfeel/Contrast.h"

using namespace editorwindow;

namespace
{
const juce::String longName = "Slow Evolving Pad With Shimmering Tails And A Long Name Too";
// The browser's USER folder and first row, the preset name in the header (beside where the
// browser's toggle click left the pointer), and a spot on the page away from it.
const juce::String userFolder = "0.15,0.32", firstRow = "0.5,0.23", presetName = "0.45,0.05", awayFromTheName = "0.2,0.6";
// Where the tip may appear: everything under the header.
const juce::String belowTheHeader = "0.005,0.12,0.995,0.995";
} // namespace

TEST (NameInHost, HoveringACutNameShowsItWholeAtTheEditorsScale)
{
    SHOTS_OR_SKIP (shots, "name-tooltip");
    ASSERT_TRUE (userPresetFolder().createDirectory());
    const auto file = userPresetFolder().getChildFile (longName + ".cdprs");
    ASSERT_TRUE (file.replaceWithText ("<plist version=\"1.0\"><dict></dict></plist>"));

    // Scale 2 needs a screen of at least 1152 x 528; 1.25 fits the smallest one.
    const auto screen = juce::StringArray::fromTokens (probe.values ("screen")[0], "x", "");
    const bool roomForTwo = screen[0].getIntValue() >= 1152 && screen[1].getIntValue() >= 528;
    const std::vector<float> scales { 1.0f, roomForTwo ? 2.0f : 1.25f };

    juce::StringArray steps { "--size", "576x264", "--browser", "--click", userFolder, "--click", firstRow, "--browser" };
    for (const auto scale : scales)
    {
        const auto name = juce::String (scale);
        if (scale != 1.0f)
            steps.addArray ({ "--reopen", "--scale", name });
        steps.addArray ({ "--hover", awayFromTheName, "--shot", shots ("before-" + name), "--hover", presetName + "," + belowTheHeader,
                          "--shot", shots ("tip-" + name) });
    }
    RUN_EDITOR_OR_SKIP (run, steps);
    file.deleteFile();

    const auto waits = run.values ("hover");
    ASSERT_EQ (waits.size(), (int) scales.size()) << run.output;
    juce::Rectangle<int> tipAt1x;
    for (size_t i = 0; i < scales.size(); ++i)
    {
        const auto name = juce::String (scales[i]);
        SCOPED_TRACE ("scale " + name);
        ASSERT_GE (waits[(int) i].getIntValue(), 0) << "the tip never appeared";

        const auto before = juce::ImageFileFormat::loadFrom (shots.file ("before-" + name));
        const auto after = juce::ImageFileFormat::loadFrom (shots.file ("tip-" + name));
        ASSERT_TRUE (before.isValid() && after.isValid() && before.getBounds() == after.getBounds()) << run.output;
        ASSERT_EQ (after.getWidth(), juce::roundToInt (576 * scales[i]));

        // Only below the header: the name's own hover light is no tip.
        const auto header = juce::roundToInt (0.12f * (float) after.getHeight());
        auto tip = differingArea (before.getClippedImage ({ 0, header, before.getWidth(), before.getHeight() - header }),
                                  after.getClippedImage ({ 0, header, after.getWidth(), after.getHeight() - header }));
        tip.translate (0, header);
        ASSERT_FALSE (tip.isEmpty());
        EXPECT_GT (tip.getX(), 0) << tip.toString();
        EXPECT_LT (tip.getRight(), after.getWidth()) << tip.toString();
        EXPECT_LT (tip.getBottom(), after.getHeight()) << tip.toString();
        // Wider than the name's button, whose text it completes: a quarter of the editor.
        EXPECT_GT (tip.getWidth(), after.getWidth() / 3) << tip.toString();

        if (i == 0)
            tipAt1x = tip;
        // The same tip, scale times as large (the scaled editor's pixels round each edge).
        EXPECT_NEAR (tip.getWidth(), tipAt1x.getWidth() * scales[i], 2 + scales[i]) << tip.toString();
        EXPECT_NEAR (tip.getHeight(), tipAt1x.getHeight() * scales[i], 2 + scales[i]) << tip.toString();

        // Its lightest and darkest pixels, the text and the fill, stand out from each other.
        juce::Colour lightest = juce::Colours::black, darkest = juce::Colours::white;
        for (int y = tip.getY(); y < tip.getBottom(); ++y)
            for (int x = tip.getX(); x < tip.getRight(); ++x)
            {
                const auto c = after.getPixelAt (x, y);
                lightest = Contrast::luminance (c) > Contrast::luminance (lightest) ? c : lightest;
                darkest = Contrast::luminance (c) < Contrast::luminance (darkest) ? c : darkest;
            }
        EXPECT_GE (Contrast::ratio (lightest, darkest), 4.5f);
    }
}
