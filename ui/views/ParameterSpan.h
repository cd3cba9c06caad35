#pragma once

#include "dsp/parameters/Parameter.h"

#include <juce_core/juce_core.h>

#include <string>
#include <utility>

// The range and id of one kernel parameter, as a view keeps it: start is
// the parameter's minimum, end its maximum (host units).
struct ParameterSpan
{
    ParameterSpan (float startValue, float endValue, std::string parameterId)
        : start (startValue),
          end (endValue),
          id (std::move (parameterId)),
          hostId (juce::String::fromUTF8 (id.c_str(), (int) id.size()))
    {
    }

    explicit ParameterSpan (const Parameter& parameter)
        : ParameterSpan (parameter.minValue, parameter.maxValue, parameter.id)
    {
    }

    // value's place in the span, 0 at start and 1 at end; 0 for an empty span.
    float toProportion (float value) const noexcept
    {
        return end != start ? (value - start) / (end - start) : 0.0f;
    }

    // The value at proportion p of the span.
    float fromProportion (float p) const noexcept { return start + (end - start) * p; }

    float start;
    float end;
    std::string id;
    // The same id as the parameter state names it, made once: listener callbacks (any thread,
    // the audio thread included) compare against it without allocating.
    juce::String hostId;
};
