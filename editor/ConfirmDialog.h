#pragma once

#include "editor/Dialog.h"

// Receives the answer of a ConfirmDialog.
class ConfirmDialogDelegate
{
public:
    virtual ~ConfirmDialogDelegate() = default;

    // The user pressed the confirm button; mode is the dialog's mode. Returns whether the action
    // worked: the dialog then hides, otherwise it stays open and says the action failed.
    virtual bool confirmed (int mode) = 0;
};

// Asks whether to delete the selected preset or to overwrite a preset. Message thread.
class ConfirmDialog : public Dialog
{
public:
    enum Mode
    {
        deletePreset = 0,
        overwritePreset = 1
    };

    explicit ConfirmDialog (ConfirmDialogDelegate* delegate);
    ~ConfirmDialog() override;

    // Sets the wording, the confirm button's text and its frame colour for the mode.
    void setMode (int newMode);

    // The confirm button's action: asks the delegate, then hides on success or shows the
    // failure. Does nothing without a delegate.
    void confirm();

    void visibilityChanged() override;
    void resized() override;

    static juce::String questionFor (int mode);
    static juce::String failureFor (int mode);

    ConfirmDialogDelegate* delegate;   // not owned
    juce::Label messageLabel;
    juce::TextButton confirmButton;
    juce::TextButton cancelButton;
    int mode = deletePreset;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmDialog)
};
