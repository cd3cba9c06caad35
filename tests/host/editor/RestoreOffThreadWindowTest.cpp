// A host that restores a project or a preset on a thread of its own while the editor is open,
// holding its message thread across each restore (the framework's own hosting does): through
// the bundle in a window, every restore returns and brings every value back.

#include "EditorWindowRun.h"

using namespace editorwindow;

TEST (RestoreInWindow, FiveRestoresFromAHostThreadReturnAndBringTheValuesBack)
{
    RUN_EDITOR_OR_SKIP (run, { "--restore-off-thread", "5", "--page", "1", "--get", "Amount" });

    ASSERT_EQ (run.values ("restored"), juce::StringArray ({ "5 of 5" })) << run.output;
    const auto moved = run.values ("values moved"), back = run.values ("values back");
    ASSERT_EQ (moved.size(), 1) << run.output;
    ASSERT_EQ (back.size(), 1) << run.output;
    const auto all = back[0].fromFirstOccurrenceOf (" of ", false, false);
    EXPECT_GE (moved[0].getIntValue(), all.getIntValue() - 2) << "the parameters did not move before the restores";
    EXPECT_EQ (back[0], all + " of " + all);
}
