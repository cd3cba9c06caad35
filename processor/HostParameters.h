#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class Parameter;
class ParameterList;

// How the kernel's parameters are published to the host, and the one way
// our code writes a host parameter.
namespace HostParameters
{
// The normalised grid of continuous parameters that convert through the
// kernel's own functions: x rounded to a multiple of 0.001 (halves away from zero).
float roundToGrid (float normalised) noexcept;

// The host parameter for one kernel parameter: integer for kind 1, on/off
// for kind 2, continuous otherwise; id (version hint 1) and name are the
// parameter id. The kernel parameter must outlive the host parameter.
// getValueForText reads text by the kernel parameter's own rule
// (Parameter::valueFromText) and gives NaN for text that names no value,
// which the VST3 wrapper reports to the host as refused.
std::unique_ptr<juce::RangedAudioParameter> createHostParameter (const Parameter& parameter);

// One host parameter per kernel parameter, in the list's insertion order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (const ParameterList& parameters);

// Id and name of the processor's own bypass, the last host parameter.
inline const char* const bypassId = "Bypass";
// The bypass switch: off by default; saved with the host state, never with presets.
std::unique_ptr<juce::AudioParameterBool> createBypassParameter();

// Sets a host parameter to a plain value (snapped to its legal values) and
// notifies the host, unless it already holds that value or the value is not
// a finite number. The change is the user's own (ScopedUserEdit).
// Returns whether the parameter was changed. Message thread
// (or whichever thread the host lets change parameters).
bool setPlainValueNotifyingHost (juce::RangedAudioParameter& parameter, float plainValue);

// A continuous parameter whose values lie on its grid: whether a host's point would change
// what it holds is told without the framework's conversions.
class PointTarget
{
public:
    virtual ~PointTarget() = default;
    // Whether setting the parameter to the normalised value would store the value it holds,
    // bit for bit. Cheapest asked about the value it is then set to, as a host's points come.
    // Any thread.
    virtual bool holds (float normalised) const noexcept = 0;
    // The plain value setting the parameter to the normalised value stores: the parameter's
    // convertFrom0to1, bit for bit. Any thread.
    virtual float plainOf (float normalised) const noexcept = 0;
};

// The parameter as a PointTarget; null for any other kind, and for a continuous one that
// converts by the framework's own rule.
const PointTarget* pointTargetOf (const juce::RangedAudioParameter& parameter) noexcept;

// The parameter's current plain value.
float getPlainValue (const juce::RangedAudioParameter& parameter);

// Marks the changes the calling thread makes while it lives as the user's
// own (see UserEditHistory); setPlainValueNotifyingHost makes one itself.
class ScopedUserEdit
{
public:
    ScopedUserEdit() noexcept;
    ~ScopedUserEdit();
    ScopedUserEdit (const ScopedUserEdit&) = delete;
    ScopedUserEdit& operator= (const ScopedUserEdit&) = delete;
};

// Whether the calling thread is inside a ScopedUserEdit.
bool isInUserEdit() noexcept;

// The plain value of a host's automation point (normalised, clamped to 0..1) for
// the host parameter of kernel parameter `kernelParameter`: off the 0.001 grid
// the parameter itself keeps, so the points of one curve stay on it however a
// host cuts its blocks. Audio thread.
float plainValueOfPoint (const juce::RangedAudioParameter& parameter, const Parameter& kernelParameter, float normalised) noexcept;
// Whether the kernel holds the parameter as a note (a logarithmic frequency on
// the note scale) whose proportion of the range is the normalised value, so a
// point can reach it as a note (logFrequencyNoteFromNormalised) rather than in Hz.
bool pointsGoAsNotes (const Parameter& kernelParameter) noexcept;
} // namespace HostParameters
