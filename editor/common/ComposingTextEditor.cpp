#include "editor/common/ComposingTextEditor.h"

#include "presets/TextComposition.h"

void ComposingTextEditor::insertTextAtCaret (const juce::String& textToInsert)
{
    if (! mayNeedComposing (textToInsert.toRawUTF8()))
    {
        juce::TextEditor::insertTextAtCaret (textToInsert);
        return;
    }

    // What the new text replaces: the selection, or nothing at the caret.
    const auto highlighted = getHighlightedRegion();
    const auto start = highlighted.isEmpty() ? getCaretPosition() : highlighted.getStart();
    const auto end = highlighted.isEmpty() ? getCaretPosition() : highlighted.getEnd();

    // A mark at the new text's start belongs to the letter before it: that letter and the marks
    // already after it go in again with the new text, to be composed with it.
    auto from = start;
    if (isCombiningMark (textToInsert[0]))
    {
        const auto before = getTextInRange ({ 0, start });
        while (from > 0 && isCombiningMark (before[from - 1]))
            --from;
        if (from > 0)
            --from;
    }

    const auto letter = getTextInRange ({ from, start });
    setHighlightedRegion ({ from, end });
    juce::TextEditor::insertTextAtCaret (composedText (letter + textToInsert));
}
