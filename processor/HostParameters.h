#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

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
// what it holds is told without the framework's conversions, inline, as every point asks.
class PointTarget
{
public:
    // parameter: the continuous parameter (which owns this); plains: the plain value its
    // setValue stores for each grid step, gridSteps + 1 of them.
    PointTarget (const juce::AudioParameterFloat& parameter, std::vector<float> plains) noexcept
        : heldBy (parameter), plainsOfSteps (std::move (plains))
    {
        jassert (plainsOfSteps.size() == (size_t) gridSteps + 1);
    }

    // Whether setting the parameter to the normalised value would store the value it holds,
    // bit for bit. Cheapest asked about the value it is then set to, as a host's points come.
    // Any thread.
    bool holds (float normalised) const noexcept
    {
        const auto k = stepOf (normalised);
        if (k < 0)
            return false;

        const auto kept = likely.load (std::memory_order_relaxed);
        if ((std::uint32_t) (kept >> 32) == (std::uint32_t) k)
            return (std::uint32_t) kept == bitsOf (heldBy.get());

        // A step other than the last one asked about: the parameter is set to it next.
        likely.store ((std::uint64_t) (std::uint32_t) k << 32 | bitsOf (plainsOfSteps[(size_t) k]), std::memory_order_relaxed);
        return false;
    }

    // The plain value setting the parameter to the normalised value stores: the parameter's
    // convertFrom0to1, bit for bit. Any thread.
    float plainOf (float normalised) const noexcept
    {
        const auto k = stepOf (normalised);
        return k >= 0 ? plainsOfSteps[(size_t) k] : heldBy.convertFrom0to1 (normalised);
    }

    // The grid's last step: 0.001 apart over 0..1.
    static constexpr int gridSteps = 1000;

private:
    static std::uint32_t bitsOf (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return bits;
    }

    // The grid step setValue takes for a normalised value, as convertFrom0to1 and the range's
    // function find it (for a value of 0..1 only); -1 for a NaN.
    static int stepOf (float normalised) noexcept
    {
        const auto x = juce::jlimit (0.0f, 1.0f, normalised) / 0.001f;
        if (! (x >= 0.0f && x <= (float) gridSteps + 0.25f))
            return -1;
        const auto whole = (int) x;
        return whole + (x - (float) whole >= 0.5f ? 1 : 0);
    }

    const juce::AudioParameterFloat& heldBy;
    const std::vector<float> plainsOfSteps;
    // The grid step the parameter was last asked about (high word), which it then likely
    // holds, and the bits of that step's plain value (low word); none at first.
    mutable std::atomic<std::uint64_t> likely { ~std::uint64_t { 0 } };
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
