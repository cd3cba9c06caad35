#include "editor/browser/ConfirmDialog.h"

ConfirmDialog::ConfirmDialog (ConfirmDialogDelegate* confirmDelegate)
    : delegate (confirmDelegate)
{
    addAndMakeVisible (messageLabel);
    messageLabel.setLookAndFeel (&lookAndFeel);
    messageLabel.setText (questionFor (deletePreset), juce::dontSendNotification);
    messageLabel.setJustificationType (juce::Justification::centred);

    cancelButton.setButtonText ("CANCEL");
    confirmButton.setButtonText ("DELETE");

    addAndMakeVisible (cancelButton);
    addAndMakeVisible (confirmButton);
    styleButton (cancelButton, juce::Colour (cancelColour));
    styleButton (confirmButton, juce::Colour (deleteColour));

    cancelButton.onClick = [this] { setVisible (false); };
    confirmButton.onClick = [this] { confirm(); };
}

ConfirmDialog::~ConfirmDialog()
{
    messageLabel.setLookAndFeel (nullptr);
    confirmButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

juce::String ConfirmDialog::questionFor (int dialogMode)
{
    if (dialogMode == loadFailed)
        return "The preset could not be loaded.";

    return dialogMode == overwritePreset ? "Are you sure you want to overwrite this preset?"
                                         : "Are you sure you want to delete this preset?";
}

juce::String ConfirmDialog::failureFor (int dialogMode)
{
    return dialogMode == overwritePreset ? "The preset could not be saved."
                                         : "The preset could not be deleted.";
}

juce::String ConfirmDialog::failureFor (int dialogMode, const juce::String& reason)
{
    const auto text = failureFor (dialogMode);
    return reason.isEmpty() ? text : text.dropLastCharacters (1) + ": " + reason + ".";
}

void ConfirmDialog::setMode (int newMode)
{
    mode = newMode;
    const bool overwrite = mode == overwritePreset;
    const bool notice = mode == loadFailed;
    confirmButton.setButtonText (overwrite ? "SAVE" : "DELETE");
    confirmButton.setVisible (! notice);
    cancelButton.setButtonText (notice ? "OK" : "CANCEL");
    showMessage (questionFor (mode));
    confirmButton.setColour (juce::TextButton::textColourOnId, juce::Colour (overwrite ? accentColour : deleteColour));
    resized();
}

void ConfirmDialog::showLoadFailure (const juce::String& presetName)
{
    noticeName = presetName;
    noticeMessage = {};
    setMode (loadFailed);
    setVisible (true);
    // Shown again when the dialog already stood open with another name.
    showMessage (noticeText());
}

void ConfirmDialog::showNotice (const juce::String& message)
{
    noticeName = {};
    noticeMessage = message;
    setMode (loadFailed);
    setVisible (true);
    showMessage (noticeText());
}

juce::String ConfirmDialog::noticeText() const
{
    if (noticeMessage.isNotEmpty())
        return noticeMessage;

    return noticeName.isEmpty() ? questionFor (loadFailed) : noticeName + " could not be loaded.";
}

void ConfirmDialog::showMessage (const juce::String& text)
{
    // A name is the one thing a notice can lose letters of; what went wrong, and why, stays whole.
    juce::Range<int> part;
    if (mode == loadFailed && noticeMessage.isEmpty() && noticeName.isNotEmpty() && text.startsWith (noticeName))
        part = { 0, noticeName.length() };
    else if (mode == loadFailed && text.contains (": "))
        part = { 0, text.lastIndexOf (": ") };
    messageLabel.setCutPart (part);
    messageLabel.setText (text, juce::dontSendNotification);
}

void ConfirmDialog::confirm()
{
    if (delegate == nullptr || mode == loadFailed)
        return;

    if (delegate->confirmed (mode))
        setVisible (false);
    else
        showMessage (failureFor (mode, delegate->whyFailed (mode)));
}

void ConfirmDialog::visibilityChanged()
{
    if (! isVisible())
        return;

    // A question left over from a failed attempt must not greet the next one.
    showMessage (mode == loadFailed ? noticeText() : questionFor (mode));
    toFront (true);
    (mode == loadFailed ? cancelButton : confirmButton).toFront (true);
}

bool ConfirmDialog::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        setVisible (false);
        return true;
    }

    // A question's Return goes to its focused confirm button; the notice has nothing to confirm.
    if (key.isKeyCode (juce::KeyPress::returnKey) && mode == loadFailed)
    {
        setVisible (false);
        return true;
    }

    return false;
}

void ConfirmDialog::resized()
{
    // A notice names a preset and says why: a box twice as tall and half as wide again as a
    // question's, with buttons of the same size, has room for a long name on several lines.
    const bool notice = mode == loadFailed;
    placeDialogBox (notice ? 0.2f : 0.3f, notice ? 0.3f : 0.4f);
    const auto half = (float) getHeight() * 0.1f;
    const auto gap = half * 0.1f;
    const auto by = dialogBox.getY();
    const auto messageHeight = dialogBox.getHeight() - half - gap * 0.5f;

    messageLabel.setBounds ((int) dialogBox.getX(), (int) by, (int) dialogBox.getWidth(), (int) messageHeight);
    // At most the size a question's one line has.
    messageLabel.setMaximumTextHeight (0.8f * (float) (int) (half - gap * 0.5f));
    // The notice's single button sits in the middle.
    placeButtons (confirmButton, cancelButton, dialogBox.getHeight() - half + by + gap, half - gap, gap, notice);
}
