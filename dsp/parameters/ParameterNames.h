#pragma once

#include "dsp/parameters/Parameter.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// What a musician reads for a parameter or a choice, in capitals like every title of the editor.
namespace ParameterNames
{
// A parameter id as a short readable name: words and numbers apart, leading zeros dropped,
// "Envelope" shortened to "ENV", an effect's dry/wet as "DRY/WET", a free-running rate as plain
// "RATE" and a step's value as the step alone. "EnvelopeAmount2" gives "ENV AMOUNT 2",
// "Lfo1FreeRate" "LFO 1 RATE", "Step05Value" "STEP 5", "Step01Curve" "STEP 1 CURVE", "None" "NONE".
std::string readableName (const std::string& id);

// A parameter whose whole values each have a name of their own: a list of labels, a text
// function, a tempo-synced rate ("1/2") or on/off. Its choices are the whole values from its
// minimum to its maximum.
bool hasNamedChoices (const Parameter& parameter);

// The name of the choice at value (rounded, clamped into the range) as the editor shows it: a
// destination's readable name, any other choice's own text in capitals ("BEAT", "1/2").
juce::String choiceText (const Parameter& parameter, float value);

// The value of the choice a typed text names, ignoring case and surrounding blanks: its shown
// text, its own text ("Lfo1FreeRate") or its value as a whole number (not in a list of ratios,
// where a number is a ratio). Nothing for any other text.
std::optional<int> choiceFromText (const Parameter& parameter, const juce::String& text);
} // namespace ParameterNames
