#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text field that shows accented letters composed. Text typed or pasted with its accents as
// separate marks (a letter followed by U+0301, as some file systems and applications hand names
// on) goes in with each mark joined to its letter wherever one character stands for both: "Cafe"
// and U+0301 show as "Café", not as "e" with the accent drawn beside it. A mark put in alone
// joins the letter before the caret. The caret ends after what went in, as after any typing, and
// one undo takes it out again. Message thread.
class ComposingTextEditor : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;

    // Every key typed and every paste comes through here.
    void insertTextAtCaret (const juce::String& textToInsert) override;
};
