// Accents typed as a musician with a US-international keyboard types them, through the bundle in
// a window: dead keys (an accent key, then the letter) and the compose key (compose, apostrophe,
// letter) give the composed letters in the preset search and the save-as name. The display's
// keyboard is set to that layout for the test and set back after it.

#include "EditorWindowRun.h"
#include "KeyboardLayout.h"

using namespace editorwindow;

namespace
{
// The browser's search field and SAVE AS... along its bottom row, in fractions of the editor.
const juce::String searchField = "0.3,0.15", saveAs = "0.38,0.94";

// US international with dead keys, the Menu key as the compose key.
const std::string usInternational = "-layout us -variant intl -option compose:menu";
} // namespace

// Each way to type "été" into the save-as name saves "été.cdprs", the name's letters composed.
TEST (AccentsTypedInHost, DeadKeysAndComposeSaveTheComposedName)
{
    SHOTS_OR_SKIP (shots, "typed-accents");
    const KeyboardLayout layout (usInternational);
    ASSERT_TRUE (layout.isSet()) << "setxkbmap could not set the US-international layout";
    const auto folder = userPresetFolder();
    const auto expected = juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9.cdprs");

    struct Case
    {
        const char* how;
        bool plainParent;
        juce::StringArray keys;
    };
    const Case cases[] {
        { "dead keys", false, keys ({ "dead_acute", "e", "t", "dead_acute", "e" }) },
        // The apostrophe lies on AltGr in this layout.
        { "compose key", false, keys ({ "Multi_key", "apostrophe", "e", "t", "Multi_key", "apostrophe", "e" }) },
        // Under a parent that keeps the keyboard focus, the keys reach the window through the
        // pointer alone, with no focus change of its own.
        { "dead keys under a plain parent", true, keys ({ "dead_acute", "e", "t", "dead_acute", "e" }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        folder.deleteRecursively();
        juce::StringArray steps;
        if (c.plainParent)
            steps.add ("--plain-parent");
        steps.addArray ({ "--browser", "--click", saveAs });
        steps.addArray (c.keys);
        steps.addArray ({ "--key", "Return" });
        RUN_EDITOR_OR_SKIP (run, steps);

        juce::StringArray saved;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.cdprs"))
            saved.add (file.getFileName());
        EXPECT_EQ (saved.joinIntoString (" | "), expected);
    }
    folder.deleteRecursively();
}

// Accents typed with dead keys into the search show exactly as the same letters pasted.
TEST (AccentsTypedInHost, DeadKeysInTheSearchShowTheComposedLetters)
{
    SHOTS_OR_SKIP (shots, "typed-accents");
    const KeyboardLayout layout (usInternational);
    ASSERT_TRUE (layout.isSet()) << "setxkbmap could not set the US-international layout";

    // é à ü: the diaeresis is the accent key with Shift.
    juce::StringArray steps { "--browser", "--click", searchField };
    steps.addArray (keys ({ "dead_acute", "e", "dead_grave", "a", "dead_diaeresis", "u" }));
    steps.addArray ({ "--shot", shots ("search-typed"), "--key", "ctrl+a", "--clipboard", juce::String::fromUTF8 ("\xc3\xa9\xc3\xa0\xc3\xbc"),
                      "--key", "ctrl+v", "--shot", shots ("search-pasted") });
    RUN_EDITOR_OR_SKIP (run, steps);

    const auto typed = juce::ImageFileFormat::loadFrom (shots.file ("search-typed")),
               pasted = juce::ImageFileFormat::loadFrom (shots.file ("search-pasted"));
    ASSERT_TRUE (typed.isValid() && typed.getBounds() == pasted.getBounds()) << run.output;
    // Only the caret, which blinks, may differ: an upright line.
    const auto differing = differingArea (typed, pasted);
    EXPECT_TRUE (differing.isEmpty() || (differing.getWidth() <= 2 && differing.getHeight() < typed.getHeight() / 10))
        << "the typed search differs from the pasted one: " << differing.toString();
}
