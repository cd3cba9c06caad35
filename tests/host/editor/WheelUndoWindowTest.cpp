// The mouse wheel over a knob, through the bundle in a window: a turn of notches is one undo
// step, as a drag is, and notches after the pointer left the knob and came back are a step of
// their own.

#include "EditorWindowRun.h"

using namespace editorwindow;

namespace
{
// The AMOUNT knob on the effect page, the header's undo and redo, and the ATTACK knob.
const juce::String amountKnob = "0.66,0.74", undoButton = "0.718,0.05", redoButton = "0.75,0.05", attackKnob = "0.2,0.45";
} // namespace

TEST (WheelInHost, OneTurnIsOneUndoStep)
{
    juce::StringArray steps { "--get", "Amount", "--wheel", amountKnob + ",10", "--get", "Amount" };
    steps.addArray ({ "--click", undoButton, "--get", "Amount", "--click", redoButton, "--get", "Amount" });
    // Down three notches, away to ATTACK and back, down three more: two steps.
    steps.addArray ({ "--wheel", amountKnob + ",-3", "--get", "Amount", "--hover", attackKnob, "--wheel", amountKnob + ",-3",
                      "--get", "Amount", "--click", undoButton, "--get", "Amount" });
    RUN_EDITOR_OR_SKIP (run, steps);

    const auto values = run.values ("value");
    ASSERT_EQ (values.size(), 7) << run.output;
    EXPECT_EQ (values[0], "Amount=35%");
    EXPECT_EQ (values[1], "Amount=64%") << "ten notches of three percent";
    EXPECT_EQ (values[2], "Amount=35%") << "one undo takes the whole turn back";
    EXPECT_EQ (values[3], "Amount=64%") << "one redo brings it again";
    const auto percent = [&values] (int i) { return values[i].fromFirstOccurrenceOf ("=", false, false).getIntValue(); };
    EXPECT_LT (percent (4), percent (3));
    EXPECT_LT (percent (5), percent (4));
    EXPECT_EQ (values[6], values[4]) << "the turn after the pointer came back was its own step";
}
