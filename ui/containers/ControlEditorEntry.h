#pragma once

#include "dsp/parameters/Parameter.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// A container's request to show one parameter in the control editor.
struct ControlEditorEntry
{
    // The parameter in its own range and units.
    ControlEditorEntry (juce::String labelText, Parameter* target)
        : label (std::move (labelText)), parameter (target)
    {
    }

    // The parameter shown over a custom range [minimumValue, maximumValue].
    ControlEditorEntry (juce::String labelText,
                        Parameter* target,
                        float defaultNumber,
                        juce::String unit,
                        float minimumValue,
                        float maximumValue,
                        ConversionFunction toNormalisedFunction,
                        ConversionFunction fromNormalisedFunction)
        : label (std::move (labelText)),
          parameter (target),
          customRange (true),
          defaultValue (defaultNumber),
          unitText (std::move (unit)),
          minimum (minimumValue),
          maximum (maximumValue),
          toNormalised (toNormalisedFunction),
          fromNormalised (fromNormalisedFunction)
    {
    }

    // The row's name.
    juce::String label;
    // Not owned; an entry without a parameter is ignored.
    Parameter* parameter = nullptr;
    // Edit over minimum..maximum with the fields below instead of the parameter's own range.
    bool customRange = false;
    // What "set to default" writes while customRange is set.
    float defaultValue = 0.0f;
    // Unit shown while customRange is set, when not empty.
    juce::String unitText;
    float minimum = 0.0f;
    float maximum = 0.0f;
    // Typed value to the 0..1 value written, in place (minimum, maximum, &value, 1); null: linear.
    ConversionFunction toNormalised = nullptr;
    // The parameter's 0..1 value to the value shown, in place; null: linear.
    ConversionFunction fromNormalised = nullptr;
    // The words the control shows for the values 0, 1, 2, ... (a radio's buttons); the row shows
    // and takes them instead of numbers. Empty: the parameter's own names, if it has any.
    std::vector<juce::String> choiceTexts;
};
