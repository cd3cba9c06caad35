// Keys as a musician presses them on the overlays, through the bundle in a window: the control
// editor's field takes the typing as soon as a right-click opens it, Escape closes it from
// there, a closed overlay leaves no header button for Return to press, and opening another
// overlay closes the control editor first.

#include "EditorWindowRun.h"

using namespace editorwindow;

namespace
{
// The middle of the ATTACK knob on the first page, of LFO 1's RATE knob on the second, and of
// the control editor's value field (one row).
const juce::String attackKnob = "0.2,0.45", lfo1RateKnob = "0.29,0.39", controlEditorField = "0.45,0.53";

} // namespace

// A right-click opens the control editor with its field holding the keys and the value
// selected: the digits typed replace it and Return writes it (a rate is typed as its period).
TEST (OverlayKeysInHost, RightClickTypeAndReturnSetTheValue)
{
    SHOTS_OR_SKIP (shots, "control-editor-typing");
    RUN_EDITOR_OR_SKIP (run, { "--right-click", attackKnob, "--shot", shots ("attack-open"), "--key", "2", "--key", "0",
                               "--key", "Return", "--shot", shots ("attack-typed"), "--get", "Attack", "--reopen",
                               "--page", "1", "--right-click", lfo1RateKnob, "--key", "2", "--key", "5", "--key", "0",
                               "--key", "Return", "--get", "Lfo1FreeRate" });

    const auto values = run.values ("value");
    ASSERT_EQ (values.size(), 2) << run.output;
    EXPECT_EQ (values[0], "Attack=20ms");
    // 250 ms is 4 Hz, which the host parameter's grid of normalised steps holds to within a percent.
    EXPECT_TRUE (values[1].startsWith ("Lfo1FreeRate=") && values[1].endsWith ("ms")) << values[1];
    EXPECT_NEAR (values[1].fromFirstOccurrenceOf ("=", false, false).getFloatValue(), 250.0f, 2.5f) << values[1];
    EXPECT_GT (differingShare (shots.file ("attack-open"), shots.file ("attack-typed")), 0.02) << "Return left the editor open";
}

// Escape closes the control editor from its field (clicked into, with a digit typed) and writes
// nothing.
TEST (OverlayKeysInHost, EscapeInTheFieldClosesTheControlEditorWithoutWriting)
{
    SHOTS_OR_SKIP (shots, "control-editor-escape");
    RUN_EDITOR_OR_SKIP (run, { "--shot", shots ("effect"), "--right-click", attackKnob, "--click", controlEditorField,
                               "--key", "9", "--key", "Escape", "--shot", shots ("escaped"), "--get", "Attack" });

    EXPECT_EQ (run.values ("value").joinIntoString (" "), "Attack=5ms") << run.output;
    EXPECT_LT (differingShare (shots.file ("escaped"), shots.file ("effect")), 0.01) << "the control editor is still open";
}

// However an overlay closes, the next Return presses nothing: no header button (the about
// panel's name, the preset name) holds the keys afterwards, so the window looks the same before
// and after the Return.
TEST (OverlayKeysInHost, ReturnAfterAnOverlayClosesPressesNothing)
{
    SHOTS_OR_SKIP (shots, "return-after-closing");
    struct Case
    {
        const char* name;
        const char* page;          // the screenshot of the page under the overlay
        juce::StringArray closing; // opens an overlay and closes it again
    };
    const Case cases[] = {
        { "browser-escape", "effect", { "--browser", "--key", "Escape" } },
        { "browser-name-button", "effect", { "--browser", "--browser" } },
        { "about-escape", "effect", { "--about", "--key", "Escape" } },
        { "control-editor-escape", "effect", { "--right-click", attackKnob, "--key", "Escape" } },
        { "control-editor-return", "effect", { "--right-click", attackKnob, "--key", "Return" } },
        { "control-editor-click-beside", "effect", { "--right-click", attackKnob, "--click", "0.9,0.9" } },
        // On the LFO page, whose control editor shows a rate as its period.
        { "lfo-control-editor-escape", "lfo-env",
          { "--page", "1", "--reopen", "--shot", shots ("lfo-env"), "--right-click", lfo1RateKnob, "--key", "Escape" } },
    };

    juce::StringArray steps { "--shot", shots ("effect") };
    for (const auto& c : cases)
    {
        steps.addArray (c.closing);
        steps.addArray ({ "--shot", shots (juce::String (c.name) + "-closed"), "--key", "Return", "--shot",
                          shots (juce::String (c.name) + "-return"), "--reopen" });
    }
    RUN_EDITOR_OR_SKIP (run, steps);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto closed = shots.file (juce::String (c.name) + "-closed");
        // The pointer may rest on a header button, which it lights.
        EXPECT_LT (differingShare (closed, shots.file (c.page)), 0.02) << "the overlay did not close";
        EXPECT_LT (differingShare (shots.file (juce::String (c.name) + "-return"), closed), 0.01) << "Return opened something";
    }
}

// The browser and the about panel, opened over the control editor, close it: the list is not
// covered, and the next click (SAVE AS...) reaches the browser.
TEST (OverlayKeysInHost, OpeningAnotherOverlayClosesTheControlEditor)
{
    SHOTS_OR_SKIP (shots, "overlay-over-control-editor");
    // SAVE AS... along the browser's bottom row.
    const juce::String saveAs = "0.38,0.94";
    RUN_EDITOR_OR_SKIP (run, { "--browser", "--shot", shots ("browser"), "--click", saveAs, "--shot", shots ("save-as"),
                               "--reopen", "--about", "--shot", shots ("about"), "--reopen",
                               "--right-click", attackKnob, "--browser", "--shot", shots ("control-editor-then-browser"),
                               "--click", saveAs, "--shot", shots ("control-editor-then-save-as"), "--reopen",
                               "--right-click", attackKnob, "--about", "--shot", shots ("control-editor-then-about") });

    EXPECT_LT (differingShare (shots.file ("control-editor-then-browser"), shots.file ("browser")), 0.01)
        << "the control editor is drawn over the browser";
    EXPECT_LT (differingShare (shots.file ("control-editor-then-save-as"), shots.file ("save-as")), 0.01)
        << "the click on SAVE AS... did not reach the browser";
    EXPECT_LT (differingShare (shots.file ("control-editor-then-about"), shots.file ("about")), 0.01)
        << "the control editor is drawn over the about panel";
}
