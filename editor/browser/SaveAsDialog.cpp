#include "editor/browser/SaveAsDialog.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include "presets/PresetFiles.h"
#include "presets/TextComposition.h"

const juce::String SaveAsDialog::title = "Save preset as...";
const juce::String SaveAsDialog::failureText = "The preset could not be saved.";

juce::String SaveAsDialog::failureTextFor (const juce::String& reason)
{
    return reason.isEmpty() ? failureText : failureText.dropLastCharacters (1) + ": " + reason + ".";
}

SaveAsDialog::SaveAsDialog (SaveAsDialogDelegate* saveDelegate)
    : delegate (saveDelegate)
{
    categoriesSelector.singleRow = true;

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (nameEditor);
    addAndMakeVisible (categoriesSelector);

    titleLabel.setLookAndFeel (&lookAndFeel);
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    cancelButton.setButtonText ("CANCEL");
    saveButton.setButtonText ("SAVE");

    addAndMakeVisible (cancelButton);
    addAndMakeVisible (saveButton);
    styleButton (cancelButton, juce::Colour (cancelColour));
    styleButton (saveButton, juce::Colour (accentColour));

    nameEditor.setColour (juce::TextEditor::backgroundColourId, Palette::dark.brighter (0.04f));
    nameEditor.setColour (juce::TextEditor::outlineColourId, Palette::white);
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (accentColour));
    nameEditor.setTextToShowWhenEmpty ("ENTER PRESET NAME...", juce::Colour (cancelColour));
    nameEditor.setSelectAllWhenFocused (true);

    cancelButton.onClick = [this] { setVisible (false); };
    saveButton.onClick = [this] { save(); };
    nameEditor.onReturnKey = [this] { save(); };
    nameEditor.onEscapeKey = [this] { setVisible (false); };
    nameEditor.onTextChange = [this] { nameChanged(); };

    nameChanged();
}

SaveAsDialog::~SaveAsDialog()
{
    titleLabel.setLookAndFeel (nullptr);
    saveButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

juce::String SaveAsDialog::getTrimmedName() const
{
    // A pasted name may carry its accents as separate marks; the lists compare composed names.
    return composedText (nameEditor.getText().trim());
}

bool SaveAsDialog::isValidName (const juce::String& typed) const
{
    return isSafePresetName (typed.trim(), fileExtension);
}

void SaveAsDialog::nameChanged()
{
    saveButton.setEnabled (isValidName (nameEditor.getText()));

    // A name that cannot be saved says why in place of the title.
    const auto problem = presetNameProblem (getTrimmedName(), fileExtension);
    titleLabel.setText (problem.isNotEmpty() ? problem : title, juce::dontSendNotification);
    if (problem.isNotEmpty())
        titleLabel.setColour (juce::Label::textColourId, juce::Colour (problemColour));
    else
        titleLabel.removeColour (juce::Label::textColourId);
}

void SaveAsDialog::setName (const juce::String& name)
{
    nameEditor.setText (name, true);
    nameChanged();
    showNameStart();
}

void SaveAsDialog::showNameStart()
{
    // Selected whole, so that typing replaces it, with the caret at its start: a name longer than
    // the field shows its first letters rather than its end.
    nameEditor.moveCaretToEnd (false);
    nameEditor.moveCaretToTop (true);
}

void SaveAsDialog::save()
{
    if (delegate == nullptr || ! isValidName (nameEditor.getText()))
        return;

    switch (delegate->savePresetAs (getTrimmedName(), categoriesSelector.selectedCategories))
    {
        case SaveAsResult::saved:
            setVisible (false);
            break;

        case SaveAsResult::failed:
            titleLabel.setText (failureTextFor (delegate->whySaveFailed()), juce::dontSendNotification);
            titleLabel.setColour (juce::Label::textColourId, juce::Colour (problemColour));
            break;

        case SaveAsResult::awaitingConfirmation:
            break;
    }
}

void SaveAsDialog::visibilityChanged()
{
    if (! isVisible())
        return;

    // The title again, or why the name shown cannot be saved.
    nameChanged();
    toFront (true);
    nameEditor.toFront (true);
    showNameStart();
}

bool SaveAsDialog::keyPressed (const juce::KeyPress& key)
{
    // The name editor answers these keys itself; these are for focus anywhere else in the dialog.
    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        save();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        setVisible (false);
        return true;
    }

    return false;
}

void SaveAsDialog::resized()
{
    placeDialogBox (0.25f, 0.3f);
    const auto row = dialogBox.getHeight() * 0.25f;
    const auto gap = row * 0.1f;
    const auto halfGap = gap * 0.5f;
    const auto bx = dialogBox.getX();
    const auto by = dialogBox.getY();
    const auto bw = dialogBox.getWidth();

    titleLabel.setBounds ((int) bx, (int) (halfGap + by), (int) bw, (int) (row - gap));
    nameEditor.setBounds ((int) bx, (int) (row + by + halfGap), (int) bw, (int) (row - gap));
    // The toggles take their row less a gap above and below: at the smallest sizes that still
    // leaves their text the UI font's height.
    categoriesSelector.setBounds ((int) bx, (int) (row + row + by + gap), (int) bw, (int) (row - gap * 2.0f));
    placeButtons (saveButton, cancelButton, row * 3.0f + by + halfGap, row - gap, gap);

    // The name already shown takes the new size too (the window may be resized
    // after the browser filled it in), as does text typed or set later.
    nameEditor.applyFontToAllText (getLightFont().withHeight (row * 0.75f));
}
