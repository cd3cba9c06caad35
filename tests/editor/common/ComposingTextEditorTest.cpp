#include "tests/editor/EditorTestSupport.h"

#include "editor/browser/PresetBrowser.h"
#include "editor/browser/SaveAsDialog.h"

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

// The save-as and search fields show what is typed or pasted with its accents composed, the
// caret after what went in; a mark put in alone joins the letter before the caret.
TEST (ComposedFields, AccentsTypedOrPastedAsMarksShowComposed)
{
    struct Row
    {
        const char* name;
        const char* before;
        juce::Range<int> selection; // where the text goes in
        std::vector<const char*> inserted;
        const char* shown;
        int caret;
    };
    const Row rows[] = {
        { "a pasted name", "", { 0, 0 }, { "Cafe\xcc\x81 Noir" }, "Caf\xc3\xa9 Noir", 9 },
        { "a mark alone after its letter", "Cafe", { 4, 4 }, { "\xcc\x81" }, "Caf\xc3\xa9", 4 },
        { "a mark into the middle", "Cafe Noir", { 4, 4 }, { "\xcc\x81" }, "Caf\xc3\xa9 Noir", 4 },
        { "two marks, one after the other", "Pe", { 2, 2 }, { "\xcc\x82", "\xcc\x81" }, "P\xe1\xba\xbf", 2 },
        { "over a selection", "Cafe XYZ", { 5, 8 }, { "Noe\xcc\x88l" }, "Cafe No\xc3\xabl", 9 },
        { "a mark with no composed form stays", "Q", { 1, 1 }, { "\xcc\x81" }, "Q\xcc\x81", 2 },
        { "a mark before any letter stays", "", { 0, 0 }, { "\xcc\x81x" }, "\xcc\x81x", 2 },
        { "plain text as it is", "Caf", { 3, 3 }, { "e" }, "Cafe", 4 },
    };

    SaveAsDialog dialog (nullptr);
    PresetBrowser browser ({ "For Basses" }, false);
    for (auto* field : { static_cast<juce::TextEditor*> (&dialog.nameEditor), static_cast<juce::TextEditor*> (&browser.searchEditor) })
        for (const auto& row : rows)
        {
            SCOPED_TRACE (juce::String (field == &dialog.nameEditor ? "save-as: " : "search: ") + row.name);
            field->setText (utf8 (row.before), false);
            field->setHighlightedRegion (row.selection);
            if (row.selection.isEmpty())
                field->setCaretPosition (row.selection.getStart());
            for (const auto* text : row.inserted)
                field->insertTextAtCaret (utf8 (text));
            EXPECT_EQ (field->getText(), utf8 (row.shown));
            EXPECT_EQ (field->getCaretPosition(), row.caret);
        }

    // One undo takes the mark out again, and the letter stands as it was.
    SaveAsDialog fresh (nullptr);
    fresh.nameEditor.setText ("Cafe", false);
    fresh.nameEditor.setCaretPosition (4);
    fresh.nameEditor.insertTextAtCaret (utf8 ("\xcc\x81"));
    ASSERT_EQ (fresh.nameEditor.getText(), utf8 ("Caf\xc3\xa9"));
    fresh.nameEditor.undo();
    EXPECT_EQ (fresh.nameEditor.getText(), "Cafe");
}
