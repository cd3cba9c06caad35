// A name pasted with its accents as separate marks, through the bundle in a window (the text on
// the clipboard as another application holds it, pasted with Ctrl+V): the save-as field shows it
// exactly as it shows the same name pasted with its accents composed. (The search field is the
// same kind of field; the unit tests put text into both.)

#include "EditorWindowRun.h"

using namespace editorwindow;

namespace
{
// The browser's SAVE AS... and the save-as dialog's name field, in fractions of the editor.
const juce::String saveAs = "0.38,0.94";
const juce::Rectangle<float> nameFieldArea { 0.25f, 0.445f, 0.5f, 0.075f };

// "Café Noir" with the accent as one letter and as a mark after the "e".
const juce::String composed = juce::String::fromUTF8 ("Caf\xc3\xa9 Noir"), decomposed = juce::String::fromUTF8 ("Cafe\xcc\x81 Noir");
} // namespace

TEST (PasteInHost, AccentsPastedAsMarksShowComposedInTheSaveAsField)
{
    SHOTS_OR_SKIP (shots, "pasted-accents");
    // The composed name pasted, then everything selected and the decomposed one pasted over it.
    RUN_EDITOR_OR_SKIP (run, { "--browser", "--click", saveAs, "--clipboard", composed, "--key", "ctrl+v", "--shot", shots ("composed"),
                               "--key", "ctrl+a", "--clipboard", decomposed, "--key", "ctrl+v", "--shot", shots ("decomposed") });

    const auto same = juce::ImageFileFormat::loadFrom (shots.file ("composed")), marks = juce::ImageFileFormat::loadFrom (shots.file ("decomposed"));
    ASSERT_TRUE (same.isValid() && same.getBounds() == marks.getBounds()) << run.output;
    const auto field = nameFieldArea.transformedBy (juce::AffineTransform::scale ((float) same.getWidth(), (float) same.getHeight())).toNearestInt();
    // Only the caret, which blinks, may differ: an upright line. An accent drawn beside its letter
    // differs in a few pixels beside the "e" (a patch wider than it is high).
    const auto differing = differingArea (same.getClippedImage (field), marks.getClippedImage (field));
    EXPECT_TRUE (differing.isEmpty() || (differing.getWidth() <= 2 && differing.getHeight() >= field.getHeight() / 2))
        << "the accent drawn apart from its letter: " << differing.toString();
}
