#pragma once

#include "editor/browser/Dialog.h"
#include "editor/browser/MessageLabel.h"

// Receives the answer of a ConfirmDialog.
class ConfirmDialogDelegate
{
public:
    virtual ~ConfirmDialogDelegate() = default;

    // The user pressed the confirm button; mode is the dialog's mode. Returns whether the action
    // worked: the dialog then hides, otherwise it stays open and says the action failed.
    virtual bool confirmed (int mode) = 0;
    // Why the action of the last confirmed call failed, as words a user reads; empty when unknown.
    virtual juce::String whyFailed (int mode) { juce::ignoreUnused (mode); return {}; }
};

// Asks whether to delete the selected preset or to overwrite a preset, or tells of a failure
// (a notice with one button that closes it): a preset that could not be loaded, favourite marks
// that could not be saved. Escape works as CANCEL. Message thread.
class ConfirmDialog : public Dialog
{
public:
    enum Mode
    {
        deletePreset = 0,
        overwritePreset = 1,
        loadFailed = 2
    };

    explicit ConfirmDialog (ConfirmDialogDelegate* delegate);
    ~ConfirmDialog() override;

    // Sets the wording, the confirm button's text and its frame colour for the mode.
    void setMode (int newMode);
    // Shows the load-failure notice for the preset of that name.
    void showLoadFailure (const juce::String& presetName);
    // Shows a notice with that text.
    void showNotice (const juce::String& message);

    // The confirm button's action: asks the delegate, then hides on success or shows the
    // failure. Does nothing without a delegate or for the notice.
    void confirm();

    void visibilityChanged() override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    static juce::String questionFor (int mode);
    static juce::String failureFor (int mode);
    // failureFor with the reason, when there is one.
    static juce::String failureFor (int mode, const juce::String& reason);

    ConfirmDialogDelegate* delegate;   // not owned
    MessageLabel messageLabel;
    juce::TextButton confirmButton;
    juce::TextButton cancelButton;
    int mode = deletePreset;
    juce::String noticeName;   // the preset the load-failure notice names
    juce::String noticeMessage; // the text of another notice; empty for the load failure

private:
    juce::String noticeText() const;
    // Shows a text; of a notice, the preset's name (or all before the reason) may be shortened.
    void showMessage (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmDialog)
};
