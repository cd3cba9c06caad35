// A name pasted with its accents as separate marks, through the bundle in a window (the text on
// the clipboard as another application holds it, pasted with Ctrl+V): the save-as and search
// fields show it exactly as they show the same name pasted with its accents composed.

#include "EditorWindowRun.h"

using namespace editorwindow;

namespace
{
// The browser's SAVE AS... and its search field; the save-as dialog's name field and the search
// field in fractions of the editor.
const juce::String saveAs = "0.38,0.94", searchField = "0.3,0.155";
const juce::Rectangle<float> nameFieldArea { 0.25f, 0.445f, 0.5f, 0.075f }, searchFieldArea { 0.005f, 0.115f, 0.99f, 0.065f };

// "Café Noir" with the accent as one letter and as a mark after the "e".
const juce::String composed = juce::String::fromUTF8 ("Caf\xc3\xa9 Noir"), decomposed = juce::String::fromUTF8 ("Cafe\xcc\x81 Noir");
} // namespace

TEST (PasteInHost, AccentsPastedAsMarksShowComposedInTheSaveAsAndSearchFields)
{
    SHOTS_OR_SKIP (shots, "pasted-accents");
    // Each field: the composed name pasted, then everything selected and the decomposed one pasted.
    auto pasteBoth = [&shots] (const juce::String& field) {
        return juce::StringArray { "--clipboard", composed, "--key", "ctrl+v", "--shot", shots (field + "-composed"), "--key", "ctrl+a",
                                   "--clipboard", decomposed, "--key", "ctrl+v", "--shot", shots (field + "-decomposed") };
    };
    juce::StringArray steps { "--browser", "--click", saveAs };
    steps.addArray (pasteBoth ("save-as"));
    steps.addArray ({ "--key", "Escape", "--click", searchField });
    steps.addArray (pasteBoth ("search"));
    RUN_EDITOR_OR_SKIP (run, steps);

    struct Row
    {
        const char* field;
        juce::Rectangle<float> area;
    };
    for (const auto& row : { Row { "save-as", nameFieldArea }, Row { "search", searchFieldArea } })
    {
        SCOPED_TRACE (row.field);
        const auto same = juce::ImageFileFormat::loadFrom (shots.file (juce::String (row.field) + "-composed"));
        const auto marks = juce::ImageFileFormat::loadFrom (shots.file (juce::String (row.field) + "-decomposed"));
        ASSERT_TRUE (same.isValid() && same.getBounds() == marks.getBounds()) << run.output;
        const auto field = row.area.transformedBy (juce::AffineTransform::scale ((float) same.getWidth(), (float) same.getHeight())).toNearestInt();
        // Only the caret, which blinks, may differ: an upright line. An accent drawn beside its
        // letter differs in a few pixels beside the "e" (a patch wider than it is high).
        const auto differing = differingArea (same.getClippedImage (field), marks.getClippedImage (field));
        EXPECT_TRUE (differing.isEmpty() || (differing.getWidth() <= 2 && differing.getHeight() >= field.getHeight() / 2))
            << "the accent drawn apart from its letter: " << differing.toString();
    }
}
