#pragma once

#include "editor/browser/CategoriesSelector.h"
#include "editor/browser/Dialog.h"
#include "editor/common/ComposingTextEditor.h"

#include <vector>

// What became of a save-as request.
enum class SaveAsResult
{
    saved,               // the preset was written: the dialog closes
    failed,              // nothing was written: the dialog stays open and says so
    awaitingConfirmation // the receiver asks first (overwriting): the dialog stays open as it is
};

// Receives the name and categories of a new preset from a SaveAsDialog.
class SaveAsDialogDelegate
{
public:
    virtual ~SaveAsDialogDelegate() = default;

    // name: trimmed, a legal preset name; categories: lower-case names. Message thread.
    virtual SaveAsResult savePresetAs (juce::String name, std::vector<juce::String> categories) = 0;
    // Why the last save failed, as words a user reads ("the disk is full"); empty when unknown.
    virtual juce::String whySaveFailed() { return {}; }
};

// Asks for the name and the categories of a new preset. SAVE (and Return, wherever the focus
// is in the dialog) work only while the trimmed name is a legal preset name; Escape works as
// CANCEL. Message thread.
class SaveAsDialog : public Dialog
{
public:
    explicit SaveAsDialog (SaveAsDialogDelegate* delegate);
    ~SaveAsDialog() override;

    // The name that would be saved: the editor's text without surrounding white space, its
    // accents composed with their letters.
    juce::String getTrimmedName() const;
    // Whether a name may be saved: a legal file name of the preset library once trimmed, with
    // fileExtension, that the file systems' length limit takes.
    bool isValidName (const juce::String& typed) const;

    // Puts a name into the editor and updates SAVE at once (typing updates it on the next
    // message, when the editor reports its change).
    void setName (const juce::String& name);
    // Selects the whole name with the caret at its start, so the field shows the name's start.
    void showNameStart();

    // SAVE's action; does nothing without a delegate or with an invalid name.
    void save();

    void visibilityChanged() override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    static const juce::String title;
    static const juce::String failureText;
    // failureText with the reason, when there is one.
    static juce::String failureTextFor (const juce::String& reason);

    CategoriesSelector categoriesSelector;   // single row, no delegate
    SaveAsDialogDelegate* delegate;          // not owned
    juce::String fileExtension;              // of the preset files, without the dot; set by the browser
    juce::Label titleLabel;                  // the title, or the failure of the last save
    ComposingTextEditor nameEditor;
    juce::TextButton saveButton;
    juce::TextButton cancelButton;

private:
    void nameChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveAsDialog)
};
