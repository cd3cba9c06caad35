/*
 * Tests the two preset dialogs through their public members: a confirmation box whose message and
 * confirm button follow a mode, and a save-as box whose name field decides whether SAVE is enabled
 * and what the title says. Two recording delegates stand in for the browser. Each logs the calls
 * it gets and returns a result the test sets beforehand, so a test can make a save or confirm
 * succeed, fail or wait. Each dialog is sized before its layout or fonts are checked. It is shown
 * with setVisible before Return or a click, because a successful action is seen as the dialog
 * hiding.
 */
#include "tests/editor/EditorTestSupport.h"

#include "editor/browser/ConfirmDialog.h"
#include "editor/browser/SaveAsDialog.h"

using editortest::click;

namespace
{
// Logs every mode the dialog confirms and returns result, which starts true so a confirm succeeds
// until a test sets it false.
struct RecordingConfirm : ConfirmDialogDelegate
{
    bool confirmed (int mode) override
    {
        modes.push_back (mode);
        // The test points dialog at the dialog after constructing both; while it is null this
        // records false. Recording visibility inside the call is what lets a test tell whether the
        // dialog hid before or after the delegate heard of it.
        visibleWhenCalled = dialog != nullptr && dialog->isVisible();
        return result;
    }
    ConfirmDialog* dialog = nullptr;
    std::vector<int> modes;
    bool visibleWhenCalled = false;
    bool result = true;
};

// Logs each name passed to a save, keeps only the latest categories, and answers with result;
// reason is what whySaveFailed reports, empty unless a test sets it.
struct RecordingSaveAs : SaveAsDialogDelegate
{
    SaveAsResult savePresetAs (juce::String name, std::vector<juce::String> categories) override
    {
        names.push_back (name);
        lastCategories = categories;
        return result;
    }
    juce::String whySaveFailed() override { return reason; }
    std::vector<juce::String> names;
    std::vector<juce::String> lastCategories;
    SaveAsResult result = SaveAsResult::saved;
    juce::String reason;
};
} // namespace

TEST (PresetDialogs, GeometryOfA1000By500Dialog)
{
    ConfirmDialog confirm (nullptr);
    confirm.setSize (1000, 500);
    // Both boxes are centred: 400 by 100 in 1000 by 500 leaves 300 on each side and 200 above and
    // below, and 500 by 200 leaves 250 and 150.
    EXPECT_EQ (confirm.dialogBox, juce::Rectangle<float> (300.0f, 200.0f, 400.0f, 100.0f));
    EXPECT_EQ (confirm.messageLabel.getBounds(), juce::Rectangle<int> (300, 200, 400, 47));
    // The message takes the top 47 px and the two buttons share the bottom 45 px, ending at 300 =
    // 200 + 100, with a 5 px gap between them (497 to 502).
    EXPECT_EQ (confirm.confirmButton.getBounds(), juce::Rectangle<int> (300, 255, 197, 45));
    EXPECT_EQ (confirm.cancelButton.getBounds(), juce::Rectangle<int> (502, 255, 197, 45));

    SaveAsDialog saveAs (nullptr);
    saveAs.setSize (1000, 500);
    EXPECT_EQ (saveAs.dialogBox, juce::Rectangle<float> (250.0f, 150.0f, 500.0f, 200.0f));
    // In the 200 px save-as box the rows start at 150, 200, 250 and 300, 50 px apart; title, name
    // and buttons sit 2 px into their rows at 45 px high.
    EXPECT_EQ (saveAs.titleLabel.getBounds(), juce::Rectangle<int> (250, 152, 500, 45));
    EXPECT_EQ (saveAs.nameEditor.getBounds(), juce::Rectangle<int> (250, 202, 500, 45));
    // The toggles take their row less a gap above and below (at the smallest editor sizes their
    // text needs that height).
    EXPECT_EQ (saveAs.categoriesSelector.getBounds(), juce::Rectangle<int> (250, 255, 500, 40));
    EXPECT_EQ (saveAs.saveButton.getBounds(), juce::Rectangle<int> (250, 302, 247, 45));
    EXPECT_EQ (saveAs.cancelButton.getBounds(), juce::Rectangle<int> (502, 302, 247, 45));
    // The font height is checked exactly here; TheNameShownFollowsAResize checks that text set
    // before a resize grows with it.
    EXPECT_FLOAT_EQ (saveAs.nameEditor.getFont().getHeight(), 37.5f);
}

// The browser fills the name in when a preset is selected, possibly long before
// the window is resized: the name shown must follow the new size.
TEST (PresetDialogs, TheNameShownFollowsAResize)
{
    SaveAsDialog dialog (nullptr);
    dialog.setSize (500, 250);
    dialog.setName ("SUBTLE LOWER VOICE");
    // Text height at 500 by 250; after both sides double it must exceed 1.5 times this, which text
    // left at its first font would not.
    const auto smallHeight = dialog.nameEditor.getTextHeight();
    dialog.setSize (1000, 500);
    EXPECT_GT (dialog.nameEditor.getTextHeight(), smallHeight * 3 / 2);
}

TEST (PresetDialogs, SaveIsEnabledExactlyForLegalNames)
{
    struct Row
    {
        const char* name;
        juce::String typed;
        bool enabled;
    };

    // Surrounding spaces are accepted, and the name goes out trimmed, while all-blank text is
    // refused; 100 a's pass and 101 fail, putting the length limit between them.
    const std::vector<Row> rows {
        { "plain", "My Bass", true },
        { "padded", "  My Bass  ", true },
        { "empty", "", false },
        { "blanks", "   ", false },
        { "dot", ".", false },
        { "dot dot", "..", false },
        { "parent path", "../x", false },
        { "sub folder", "a/b", false },
        { "backslash", "a\\b", false },
        { "reserved character", "what?", false },
        { "control character", "a\tb", false },
        { "100 characters", juce::String::repeatedString ("a", 100), true },
        { "101 characters", juce::String::repeatedString ("a", 101), false },
    };

    RecordingSaveAs recorder;
    // One dialog serves every row, so visibility and the recorded names are reset inside the loop
    // for each row.
    SaveAsDialog dialog (&recorder);
    dialog.setSize (1000, 500);
    EXPECT_FALSE (dialog.saveButton.isEnabled()) << "an empty dialog starts with SAVE disabled";

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A row that saved successfully hid the dialog, so it is shown again before typing.
        dialog.setVisible (true);
        editortest::setText (dialog.nameEditor, row.typed);
        EXPECT_EQ (dialog.saveButton.isEnabled(), row.enabled);

        // Cleared so the size check counts only the call made by this row's Return.
        recorder.names.clear();
        // onReturnKey is the editor's callback, so calling it directly stands for pressing Return.
        dialog.nameEditor.onReturnKey();
        EXPECT_EQ (recorder.names.size(), row.enabled ? 1u : 0u) << "Return does what SAVE does";
        EXPECT_EQ (dialog.isVisible(), ! row.enabled) << "a successful save hides the dialog";

        if (row.enabled)
        {
            EXPECT_EQ (recorder.names.front(), row.typed.trim()) << "the name goes out trimmed";
        }
    }
}

// File names hold at most 255 bytes of UTF-8, the extension included, and a save first writes a
// temporary file whose name is 14 bytes longer: a name that would not leave room for it is
// refused in the dialog, which says why in place of its title, as does any other name it refuses.
TEST (PresetDialogs, NamesAreMeasuredInFileNameBytesAndARefusalSaysWhy)
{
    // Builds a string of times copies of one UTF-8 sequence; the row names give each sequence's
    // byte length.
    const auto repeated = [] (const char* utf8, int times) { return juce::String::repeatedString (juce::CharPointer_UTF8 (utf8), times); };
    struct Row
    {
        const char* name;
        juce::String typed;
        bool enabled;
        juce::String title;
    };
    const juce::String tooLong = "The name is too long.";
    // Worked bytes: 78 three-byte characters are 234, plus 6 for the extension is 240, and the
    // temporary name's 14 more make 254, within 255; 79 give 237 + 6 + 14 = 257, refused. Emoji:
    // 58 x 4 + 6 + 14 = 252 passes, 59 x 4 + 6 + 14 = 256 fails. An empty name is refused without
    // a reason, so the title stays.
    const std::vector<Row> rows {
        { "78 three-byte characters: 234 + 6 bytes", repeated ("\xe6\x97\xa5", 78), true, SaveAsDialog::title },
        { "79 three-byte characters: 237 + 6 bytes", repeated ("\xe6\x97\xa5", 79), false, tooLong },
        { "83 three-byte characters: 249 + 6 bytes", repeated ("\xe6\x97\xa5", 83), false, tooLong },
        { "90 three-byte characters", repeated ("\xe6\x97\xa5", 90), false, tooLong },
        { "58 emoji: 232 + 6 bytes", repeated ("\xf0\x9f\x98\x80", 58), true, SaveAsDialog::title },
        { "59 emoji: 236 + 6 bytes", repeated ("\xf0\x9f\x98\x80", 59), false, tooLong },
        { "101 characters", juce::String::repeatedString ("a", 101), false, tooLong },
        { "separator", "a/b", false, "A name cannot contain / \\ < > : \" | ? *" },
        { "dot dot", "..", false, "This name cannot be a file name." },
        { "empty", "", false, SaveAsDialog::title },
    };

    RecordingSaveAs recorder;
    SaveAsDialog dialog (&recorder);
    // Set without its dot; the 6 bytes in the row names count the dot as well, so this extension
    // enters the byte limit.
    dialog.fileExtension = "cdprs";
    dialog.setSize (1000, 500);
    dialog.setVisible (true);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        editortest::setText (dialog.nameEditor, row.typed);
        EXPECT_EQ (dialog.saveButton.isEnabled(), row.enabled);
        EXPECT_EQ (dialog.titleLabel.getText(), row.title);
        // Snapshots are taken only for refusals that replace the title; the empty row is refused
        // without a reason.
        if (row.title != SaveAsDialog::title && ! row.enabled)
            editortest::snapshot (dialog, juce::String ("save-as-refused-") + juce::String (row.name).replace (" ", "-").replace (":", ""));
        recorder.names.clear();
        dialog.nameEditor.onReturnKey();
        EXPECT_EQ (recorder.names.size(), row.enabled ? 1u : 0u);
        // An accepted row's Return hid the dialog, so it is shown again for the next row.
        dialog.setVisible (true);
    }

    // Shown again with a name it cannot save, the dialog still says why.
    editortest::setText (dialog.nameEditor, repeated ("\xe6\x97\xa5", 90));
    // Hiding and showing again must give the reason for the text still in the field, not put back
    // the plain title.
    dialog.setVisible (false);
    dialog.setVisible (true);
    EXPECT_EQ (dialog.titleLabel.getText(), tooLong);
}

TEST (PresetDialogs, SaveSendsTheSelectorsCategoriesAndAFailedSaveStaysOpen)
{
    RecordingSaveAs recorder;
    SaveAsDialog dialog (&recorder);
    dialog.categoriesSelector.addCategoryToggles ({ "For Basses", "For Leads" });
    dialog.setSize (1000, 500);
    dialog.setVisible (true);
    // Order matters: "for leads" is selected first and For Basses clicked next, and the list sent
    // keeps that order, in lower case.
    dialog.categoriesSelector.setSelectedCategories ({ "for leads" });
    click (*dialog.categoriesSelector.toggles[0]);
    editortest::type (dialog.nameEditor, "Deep");

    // A failure with no reason makes the title show failureText; the dialog stays open so the name
    // can be retried.
    recorder.result = SaveAsResult::failed;
    click (dialog.saveButton);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.titleLabel.getText(), SaveAsDialog::failureText);
    EXPECT_EQ (recorder.lastCategories, (std::vector<juce::String> { "for leads", "for basses" }));

    // A failure the user can act on says why.
    recorder.reason = "the disk is full";
    // With a non-empty reason the title becomes a fixed sentence with the reason appended and a
    // full stop added.
    click (dialog.saveButton);
    EXPECT_EQ (dialog.titleLabel.getText(), "The preset could not be saved: the disk is full.");
    editortest::snapshot (dialog, "save-as-disk-full");
    // Reset so the saves below don't report this reason.
    recorder.reason = {};

    recorder.result = SaveAsResult::awaitingConfirmation;
    // Typing restores the plain title; the name is now "Deeper".
    editortest::type (dialog.nameEditor, "er");
    EXPECT_EQ (dialog.titleLabel.getText(), SaveAsDialog::title) << "typing clears the failure";
    click (dialog.saveButton);
    EXPECT_TRUE (dialog.isVisible()) << "a pending confirmation keeps the dialog open";
    EXPECT_EQ (dialog.titleLabel.getText(), SaveAsDialog::title);

    click (dialog.cancelButton);
    EXPECT_FALSE (dialog.isVisible());
    // Three calls: two failed saves and one awaiting confirmation; CANCEL adds none.
    EXPECT_EQ (recorder.names.size(), 3u) << "CANCEL calls nothing";
    EXPECT_EQ (dialog.nameEditor.getText(), "Deeper") << "CANCEL keeps what was typed";
}

TEST (PresetDialogs, ConfirmCallsTheDelegateBeforeHidingAndStaysOpenOnFailure)
{
    RecordingConfirm recorder;
    ConfirmDialog dialog (&recorder);
    // Set after construction, since the dialog takes the recorder in its constructor and the
    // recorder needs the dialog.
    recorder.dialog = &dialog;
    dialog.setSize (1000, 500);

    // Before any setMode the dialog is in its delete mode, with DELETE in a red text colour;
    // overwrite switches the text, the message and the colour.
    EXPECT_EQ (dialog.confirmButton.getButtonText(), "DELETE");
    EXPECT_EQ (dialog.confirmButton.findColour (juce::TextButton::textColourOnId), juce::Colour (0xffff6759));

    dialog.setMode (ConfirmDialog::overwritePreset);
    EXPECT_EQ (dialog.messageLabel.getText(), "Are you sure you want to overwrite this preset?");
    EXPECT_EQ (dialog.confirmButton.getButtonText(), "SAVE");
    EXPECT_EQ (dialog.confirmButton.findColour (juce::TextButton::textColourOnId), juce::Colour (0xff00b8f8));

    dialog.setVisible (true);
    click (dialog.cancelButton);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (recorder.modes.empty()) << "CANCEL calls nothing";

    dialog.setVisible (true);
    click (dialog.confirmButton);
    EXPECT_EQ (recorder.modes, std::vector<int> { ConfirmDialog::overwritePreset });
    EXPECT_TRUE (recorder.visibleWhenCalled) << "the delegate hears of it before the dialog hides";
    EXPECT_FALSE (dialog.isVisible());

    // From here the delegate reports failure, so the dialog must stay open and show the mode's
    // failure text.
    recorder.result = false;
    dialog.setMode (ConfirmDialog::deletePreset);
    dialog.setVisible (true);
    click (dialog.confirmButton);
    EXPECT_TRUE (dialog.isVisible()) << "a failed delete is not shown as done";
    EXPECT_EQ (dialog.messageLabel.getText(), ConfirmDialog::failureFor (ConfirmDialog::deletePreset));

    // With a null delegate a confirm has nobody to ask, and the dialog stays shown.
    ConfirmDialog orphan (nullptr);
    orphan.setVisible (true);
    click (orphan.confirmButton);
    EXPECT_TRUE (orphan.isVisible()) << "without a delegate confirm does nothing";
}
