#pragma once

#include "dsp/parameters/ParameterList.h"

#include <juce_data_structures/juce_data_structures.h>

// The parameter tree as the processor's parameter state holds it, every value
// at its default: "Parameters" with one "PARAM" child (id, value) per
// parameter of the list, sorted by id. Tests, benchmarks and the fuzzing
// harnesses build their trees with it.
juce::ValueTree makeDefaultStateTree (const ParameterList& parameters);
