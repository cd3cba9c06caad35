#pragma once

#include "ui/lookandfeel/PresetButtonLookAndFeel.h"
#include "ui/containers/ControlEditorEntry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <utility>

class ControlEditorParameter;

// A row's way of closing the control editor and of showing why it refused a value.
class ControlEditorParameterDelegate
{
public:
    virtual ~ControlEditorParameterDelegate() = default;

    virtual void editFinished() = 0;
    // The row did not take what was typed and says what it expected ("a time, e.g. 5ms"); an
    // empty reason: the row shows nothing rejected any more.
    virtual void rejectionChanged (ControlEditorParameter& /*row*/, const juce::String& /*reason*/) {}
};

// One row of the control editor: the parameter's name, its value in display units as text,
// the unit, "OK" and "Set to default value". Message thread.
class ControlEditorParameter : public juce::Component
{
public:
    ControlEditorParameter();
    ~ControlEditorParameter() override;

    // Binds the row to a host parameter and the container's request, and shows the value.
    void setEntry (std::pair<juce::RangedAudioParameter*, ControlEditorEntry> entry);
    // Writes the typed value, read by the parameter's own text rule (Parameter::valueFromText:
    // units optional, numbers out of range clamped); a choice also takes the control's words.
    // Text that names no value writes nothing, leaves the editor open, shows the field as
    // rejected and tells the delegate what was expected (returns false).
    bool commitValue();
    // Writes the default value, then closes the editor.
    void resetToDefault();

    // The unit shown for a parameter kind (and flags) when no custom unit is given.
    static juce::String unitFor (int kind, int flags);
    // A number as its shortest decimal text that reads back as the same float ("500", "0.1").
    static juce::String shortestText (float value);
    // A whole text read as a finite number, or nothing.
    static std::optional<float> parseFinite (const juce::String& text);
    // The row shows a choice's text rather than a number (a choice list or on/off without a
    // custom range).
    bool showsChoices() const;
    // The field shows the last text it was given as not accepted; cleared by the next edit.
    bool isShowingRejected() const noexcept { return rejectedShown; }
    // What the row takes, in a few words: "Expected a time, e.g. 5ms".
    juce::String rejectionReason() const;

    void resized() override;

    ControlEditorParameterDelegate* delegate = nullptr; // the overlay; not owned
    juce::RangedAudioParameter* hostParameter = nullptr;
    Parameter* parameter = nullptr;
    bool customRange = false;
    float defaultValue = 0.0f;
    juce::String unitText;
    float minimum = 0.0f, maximum = 0.0f;
    ConversionFunction toNormalised = nullptr;
    ConversionFunction fromNormalised = nullptr;
    // The control's own words for the values 0, 1, 2, ...; empty: the parameter's names, if any.
    std::vector<juce::String> choiceTexts;

    PresetButtonLookAndFeel buttonLookAndFeel; // declared before the widgets that use it
    juce::Label nameLabel;
    juce::TextEditor valueEditor;
    juce::Label unitLabel;
    juce::TextButton okButton;
    juce::TextButton defaultButton;

private:
    bool showsPeriod() const;
    bool write (float value);
    // Marks the typed text as not accepted; returns false.
    bool reject();
    // The position in choiceTexts a typed word or whole number names.
    std::optional<int> choiceFromList (const juce::String& text) const;
    // A number typed in the custom range's units (the unit may be left out).
    std::optional<float> customRangeNumber (const juce::String& text) const;
    void showRejected (bool shouldShow);
    // Name, unit and value fonts for the row's size and texts.
    void fitFonts();

    bool rejectedShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlEditorParameter)
};
