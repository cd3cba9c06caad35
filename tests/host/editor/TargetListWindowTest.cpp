// Pop-ups through the bundle in a window, as a musician opens them: at the smallest editor size a
// target list shows whole inside the editor, none of it past the window's edges; at a host's
// content scale the lists and a text field's menu draw at the editor's scale.

#include "EditorWindowRun.h"

#include <vector>

using namespace editorwindow;

namespace
{
// The sequencer's first TARGET, at the smallest size.
const juce::String sequencerTarget = "0.868,0.625";

} // namespace

TEST (EditorInHost, TargetListPopUpStaysInsideTheEditor)
{
    const auto probe = runEditor ({});
    if (probe.exitCode == 3 || probe.exitCode == 4)
        GTEST_SKIP() << "no display or no editor";
    const auto folder = shotFolder (probe.values ("screen")[0]).getChildFile ("target-list");
    const auto closed = folder.getChildFile ("closed.png"), open = folder.getChildFile ("open.png");

    RUN_EDITOR_OR_SKIP (run, { "--size", "576x264", "--set", "SequencerDestination1=Lfo2SyncRate", "--page", "2",
                               "--shot", closed.getFullPathName(), "--click", sequencerTarget, "--shot", open.getFullPathName() });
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

// At a host's content scale of 1.25, 1.5 and 2 the pop-ups are drawn at the editor's scale: the
// sequencer's TARGET list (the same columns and rows as at 1x) and the browser's search field's
// own menu (cut, copy, paste) are F times as wide and high as at 1x, F times as far from the
// editor's corner, and inside the editor. All in one host run, each scale in a reopened window.
TEST (EditorInHost, PopUpsTakeTheHostsContentScale)
{
    const auto probe = runEditor ({});
    if (probe.exitCode == 3 || probe.exitCode == 4)
        GTEST_SKIP() << "no display or no editor";
    // The editor at scale 2 needs a screen of at least 1152 x 528.
    const auto screen = juce::StringArray::fromTokens (probe.values ("screen")[0], "x", "");
    if (screen.size() != 2 || screen[0].getIntValue() < 1152 || screen[1].getIntValue() < 528)
        GTEST_SKIP() << "the screen is too small for the editor at scale 2";
    const Shots shots { shotFolder (probe.values ("screen")[0]).getChildFile ("pop-ups-scaled") };

    struct Scale
    {
        juce::String name;
        double factor;
        bool withMenu; // also the search field's menu
    };
    const std::vector<Scale> scales { { "1", 1.0, true }, { "1.25", 1.25, false }, { "1.5", 1.5, false }, { "2", 2.0, true } };
    const juce::String searchField = "0.3,0.155";

    // At the smallest size, so that the editor at scale 2 (1152 x 528) fits a 1280-pixel screen; a
    // reopened window keeps the page.
    juce::StringArray steps { "--size", "576x264", "--set", "SequencerDestination1=Lfo2SyncRate", "--page", "2" };
    for (const auto& scale : scales)
    {
        if (scale.factor != 1.0)
            steps.addArray ({ "--reopen", "--scale", scale.name });
        steps.addArray ({ "--shot", shots ("list-closed-" + scale.name), "--click", sequencerTarget, "--shot",
                          shots ("list-open-" + scale.name) });
        // A left click first gives the field the focus the right click gives it: only the menu differs.
        if (scale.withMenu)
            steps.addArray ({ "--key", "Escape", "--browser", "--click", searchField, "--shot", shots ("menu-closed-" + scale.name),
                              "--right-click", searchField, "--shot", shots ("menu-open-" + scale.name) });
        // Closed before the window goes: a text field's menu follows no target that could close it.
        if (scale.withMenu && &scale != &scales.back())
            steps.addArray ({ "--key", "Escape" });
    }
    RUN_EDITOR_OR_SKIP (run, steps);

    auto load = [&] (const juce::String& name) { return juce::ImageFileFormat::loadFrom (shots.file (name)); };
    juce::Rectangle<int> list1, menu1;
    for (const auto& scale : scales)
    {
        SCOPED_TRACE ("scale " + scale.name.toStdString());
        const auto closed = load ("list-closed-" + scale.name), open = load ("list-open-" + scale.name);
        ASSERT_TRUE (closed.isValid() && open.isValid()) << run.output;
        const auto f = scale.factor;
        // A window manager may round the height by a pixel to keep the editor's proportions.
        ASSERT_EQ (closed.getWidth(), juce::roundToInt (576 * f)) << run.output;
        ASSERT_NEAR (closed.getHeight(), 264 * f, 2);
        ASSERT_EQ (open.getBounds(), closed.getBounds());

        // F times the area at 1x: the size within a pixel of rounding at each edge, the place within
        // one of the editor's pixels (the framework keeps its menus' margin from the window's edge
        // in the screen's pixels, F times narrower in the editor's) and a pixel of rounding.
        auto expectScaled = [&] (juce::Rectangle<int> at1x, juce::Rectangle<int> atF, const juce::Image& image) {
            const auto scaled = at1x.toDouble() * f;
            const auto trace = at1x.toString() + " at 1x, " + atF.toString() + " at " + scale.name;
            EXPECT_NEAR (atF.getWidth(), scaled.getWidth(), 2) << trace;
            EXPECT_NEAR (atF.getHeight(), scaled.getHeight(), 2) << trace;
            EXPECT_NEAR (atF.getX(), scaled.getX(), f + 1) << trace;
            EXPECT_NEAR (atF.getY(), scaled.getY(), f + 1) << trace;
            EXPECT_GT (atF.getX(), 0) << trace;
            EXPECT_GT (atF.getY(), 0) << trace;
            EXPECT_LT (atF.getRight(), image.getWidth() - 1) << trace;
            EXPECT_LT (atF.getBottom(), image.getHeight() - 1) << trace;
        };

        const auto list = differingArea (closed, open);
        if (f == 1.0)
            list1 = list;
        ASSERT_GT (list1.getHeight(), 100) << "the list opened: " << list1.toString();
        expectScaled (list1, list, open);

        if (! scale.withMenu)
            continue;
        const auto before = load ("menu-closed-" + scale.name), after = load ("menu-open-" + scale.name);
        ASSERT_TRUE (before.isValid() && after.isValid()) << run.output;
        ASSERT_EQ (after.getBounds(), before.getBounds());
        // Only the menu's own rows and columns: an eighth of the editor's height (more than the
        // caret's) differs there.
        const auto menu = differingArea (before, after, before.getHeight() / 8);
        if (f == 1.0)
            menu1 = menu;
        ASSERT_GT (menu1.getHeight(), 100) << "the menu opened: " << menu1.toString();
        expectScaled (menu1, menu, after);
    }
}
