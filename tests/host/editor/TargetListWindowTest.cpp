// A target list's pop-up through the bundle in a window, as a musician opens it: at the smallest
// editor size the whole list shows inside the editor, none of it past the window's edges.

#include "EditorWindowRun.h"

using namespace editorwindow;

namespace
{
// The sequencer's first TARGET, at the smallest size.
const juce::String sequencerTarget = "0.868,0.625";

// The rows and columns where two screenshots differ, in pixels.
juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> area;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! colourNear (a.getPixelAt (x, y), b.getPixelAt (x, y)))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}
} // namespace

TEST (EditorInHost, TargetListPopUpStaysInsideTheEditor)
{
    const auto probe = runEditor ({});
    if (probe.exitCode == 3 || probe.exitCode == 4)
        GTEST_SKIP() << "no display or no editor";
    const auto folder = shotFolder (probe.values ("screen")[0]).getChildFile ("target-list");
    const auto closed = folder.getChildFile ("closed.png"), open = folder.getChildFile ("open.png");

    RUN_EDITOR_OR_SKIP (run, { "--size", "576x264", "--set", "SequencerDestination1=Lfo2SyncRate", "--page", "2", "--wait", "200",
                               "--shot", closed.getFullPathName(), "--click", sequencerTarget, "--wait", "400",
                               "--shot", open.getFullPathName() });
    const auto before = juce::ImageFileFormat::loadFrom (closed), after = juce::ImageFileFormat::loadFrom (open);
    ASSERT_TRUE (before.isValid() && after.isValid()) << run.output;
    // A window manager may round the height by a pixel to keep the editor's proportions.
    ASSERT_EQ (before.getWidth(), 576);
    ASSERT_NEAR (before.getHeight(), 264, 1);
    ASSERT_EQ (after.getBounds(), before.getBounds());

    // The pop-up is what changed; a list cut by the window's edge reaches it.
    const auto popUp = differingArea (before, after);
    ASSERT_GT (popUp.getHeight(), 100) << "the list opened: " << popUp.toString();
    EXPECT_GT (popUp.getY(), 0) << popUp.toString();
    EXPECT_LT (popUp.getBottom(), after.getHeight() - 1) << popUp.toString();
    EXPECT_GT (popUp.getX(), 0) << popUp.toString();
    EXPECT_LT (popUp.getRight(), after.getWidth() - 1) << popUp.toString();
}

// At a host's content scale of 2 the list is drawn at the editor's scale: twice as wide and high
// as at 1x (the same columns and rows), inside the editor, where the editor at 1x puts it.
TEST (EditorInHost, TargetListPopUpTakesTheHostsContentScale)
{
    const auto probe = runEditor ({});
    if (probe.exitCode == 3 || probe.exitCode == 4)
        GTEST_SKIP() << "no display or no editor";
    // The editor at scale 2 needs a screen of at least 1152 x 528.
    const auto screen = juce::StringArray::fromTokens (probe.values ("screen")[0], "x", "");
    if (screen.size() != 2 || screen[0].getIntValue() < 1152 || screen[1].getIntValue() < 528)
        GTEST_SKIP() << "the screen is too small for the editor at scale 2";
    const auto folder = shotFolder (probe.values ("screen")[0]).getChildFile ("target-list-scaled");
    const auto closed1 = folder.getChildFile ("closed-1x.png"), open1 = folder.getChildFile ("open-1x.png");
    const auto closed2 = folder.getChildFile ("closed-2x.png"), open2 = folder.getChildFile ("open-2x.png");

    // At the smallest size, so that the editor at scale 2 (1152 x 528) fits a 1280-pixel screen.
    RUN_EDITOR_OR_SKIP (run, { "--size", "576x264", "--set", "SequencerDestination1=Lfo2SyncRate", "--page", "2", "--wait", "200",
                               "--shot", closed1.getFullPathName(), "--click", sequencerTarget, "--wait", "400",
                               "--shot", open1.getFullPathName(), "--reopen", "--scale", "2", "--wait", "300",
                               "--shot", closed2.getFullPathName(), "--click", sequencerTarget, "--wait", "400",
                               "--shot", open2.getFullPathName() });
    const auto c1 = juce::ImageFileFormat::loadFrom (closed1), o1 = juce::ImageFileFormat::loadFrom (open1);
    const auto c2 = juce::ImageFileFormat::loadFrom (closed2), o2 = juce::ImageFileFormat::loadFrom (open2);
    ASSERT_TRUE (c1.isValid() && o1.isValid() && c2.isValid() && o2.isValid()) << run.output;
    ASSERT_EQ (c2.getWidth(), 2 * c1.getWidth()) << run.output;
    ASSERT_NEAR (c2.getHeight(), 2 * c1.getHeight(), 2);

    const auto popUp1 = differingArea (c1, o1), popUp2 = differingArea (c2, o2);
    ASSERT_GT (popUp1.getHeight(), 100) << popUp1.toString();
    EXPECT_NEAR (popUp2.getWidth(), 2 * popUp1.getWidth(), 6) << popUp1.toString() << " / " << popUp2.toString();
    EXPECT_NEAR (popUp2.getHeight(), 2 * popUp1.getHeight(), 6) << popUp1.toString() << " / " << popUp2.toString();
    EXPECT_NEAR (popUp2.getX(), 2 * popUp1.getX(), 6);
    EXPECT_NEAR (popUp2.getY(), 2 * popUp1.getY(), 6);
    EXPECT_GT (popUp2.getY(), 0);
    EXPECT_LT (popUp2.getBottom(), o2.getHeight() - 1);
    EXPECT_GT (popUp2.getX(), 0);
    EXPECT_LT (popUp2.getRight(), o2.getWidth() - 1);
}
