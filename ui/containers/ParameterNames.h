#pragma once

#include "dsp/Parameter.h"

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

// The number of choices of a parameter that is a list of named choices (a choice list or
// on/off), else 0.
int choiceCount (const Parameter& parameter);

// The text of choice index (clamped into the list) as the editor shows it: a destination's
// readable name, any other choice's own text in capitals ("BEAT", "1/2", "LFO 1 RATE").
juce::String choiceText (const Parameter& parameter, int index);

// The choice a typed text names, ignoring case and surrounding blanks: its shown text, its
// stored text ("Lfo1FreeRate") or its index as a whole number. Nothing for any other text.
std::optional<int> choiceFromText (const Parameter& parameter, const juce::String& text);
} // namespace ParameterNames
