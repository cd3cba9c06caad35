// Keys in a host whose window speaks no XEmbed, through the bundle in a window: the host's
// window keeps the keyboard focus on itself (it takes it back after every click in the
// plug-in), and the keys reach the plug-in's window only because the pointer rests on it.
// Typing still reaches the field that has the focus: the control editor's value, the preset
// search and the save-as name; the host's own keys still reach the host.

#include "EditorWindowRun.h"

using namespace editorwindow;

namespace
{
// The ATTACK knob on the first page; the browser's search field, the list beside the
// categories, and SAVE AS... along its bottom row.
const juce::String attackKnob = "0.2,0.45", searchField = "0.3,0.15", saveAs = "0.38,0.94";
const juce::Rectangle<float> presetList { 0.36f, 0.3f, 0.6f, 0.52f };
} // namespace

TEST (PlainParentInHost, TypingReachesTheFocusedFieldAndTheHostKeepsItsKeys)
{
    SHOTS_OR_SKIP (shots, "plain-parent");
    const auto folder = userPresetFolder();
    folder.deleteRecursively();

    juce::StringArray steps { "--plain-parent", "--right-click", attackKnob };
    steps.addArray (keys ({ "2", "0", "m", "s", "Return" }));
    steps.addArray ({ "--get", "Attack", "--browser", "--shot", shots ("browser"), "--click", searchField });
    steps.addArray (keys ({ "t", "e", "k" }));
    steps.addArray ({ "--shot", shots ("searched"), "--click", saveAs });
    steps.addArray (keys ({ "m", "y", "Return" }));
    steps.addArray ({ "--point-host", "--key", "space" });
    RUN_EDITOR_OR_SKIP (run, steps);

    EXPECT_EQ (run.values ("value").joinIntoString (" "), "Attack=20ms");
    // "tek" leaves one row of the long list.
    EXPECT_GT (differingShare (shots.file ("browser"), shots.file ("searched"), presetList), 0.1) << "the search took no typing";
    EXPECT_TRUE (folder.getChildFile ("my.cdprs").existsAsFile()) << "the save-as name took no typing";
    // The keys typed into the fields went to the fields alone; the one pressed over the host's
    // own strip, with no field focused, went to the host.
    EXPECT_EQ (run.values ("host key").joinIntoString (" "), "spacebar");
    folder.deleteRecursively();
}
