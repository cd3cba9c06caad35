#pragma once

#include "dsp/maths/AudioMemory.h"
#include "dsp/parameters/ParameterRamp.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class ModulationDestinations;

// What a parameter's value means (Parameter::kind).
namespace ParameterKind
{
constexpr std::int32_t plain = 0;        // number, 1 decimal
constexpr std::int32_t integer = 1;      // integer, choice or list index
constexpr std::int32_t onOff = 2;        // "On" / "Off"
constexpr std::int32_t percentage = 3;   // 0 decimals + "%"
constexpr std::int32_t seconds = 4;      // 1 decimal + "s"
constexpr std::int32_t milliseconds = 5; // "ms", or "s" from 1000 ms on
constexpr std::int32_t angle = 6;        // degrees
constexpr std::int32_t rate = 7;         // shown as a period, or in Hz with ParameterFlag::rateInHz
constexpr std::int32_t logFrequency = 8; // Hz on a logarithmic scale; note units in the kernel
constexpr std::int32_t semitones = 9;    // number, 1 decimal; "st" in the control editor
constexpr std::int32_t decibels = 10;    // 0 decimals + "dB"
constexpr std::int32_t degrees = 11;     // number, 1 decimal; the degree sign in the control editor
} // namespace ParameterKind

// Bits of Parameter::flags.
namespace ParameterFlag
{
constexpr std::int32_t jump = 0x2;              // no ramp: stored at once and passed to parameterChanged
constexpr std::int32_t linear = 0x4;            // a logFrequency parameter kept in Hz, not note units
constexpr std::int32_t destinationChoice = 0x8; // chooses a modulation destination (informative)
constexpr std::int32_t rateInHz = 0x10;         // a rate shown in Hz instead of as a period
constexpr std::int32_t storedAsText = 0x20;     // preset files keep the value text
constexpr std::int32_t rawOutput = 0x80;        // the output slot gets the raw, not normalised, value
constexpr std::int32_t alwaysModulated = 0x100; // the modulated flag is raised whatever the routing
} // namespace ParameterFlag

// Converts n values in place between normalised 0..1 and host units over
// the range rangeStart..rangeEnd (a parameter's minValue..maxValue).
using ConversionFunction = void (*) (float rangeStart, float rangeEnd, float* buffer, std::uint64_t n);
// The value text of a whole-number host value.
using TextFunction = std::string (*) (std::int32_t value);

// Root of every record of a ParameterList. The audio thread writes a parameter's value fields:
// records live in AudioMemory.
class ParameterBase : public AudioMemory::Object
{
public:
    ParameterBase (std::int32_t index, std::string id, std::int32_t outputSlotCount);
    virtual ~ParameterBase();

    ParameterBase (const ParameterBase&) = delete;
    ParameterBase& operator= (const ParameterBase&) = delete;

    // Position in the list's byIndex.
    std::int32_t index;
    // The parameter id: host parameter id and name, preset and state key. Never contains ':'.
    std::string id;
    // Floats of this index's output slot in the kernel; 0 means none.
    std::int32_t outputSlotCount;
};

// The description of a Parameter, copied into it at construction.
struct ParameterSpec
{
    ParameterSpec() = default;
    // A plain spec: flags is the OR of flagBits; no lists, destinations or functions.
    ParameterSpec (float minValue, float maxValue, std::int32_t kind, std::initializer_list<std::int32_t> flagBits, float scale = 1.0f);

    float minValue = 0.0f, maxValue = 1.0f;
    std::int32_t kind = ParameterKind::plain;
    std::int32_t flags = 0;
    float scale = 1.0f;
    std::vector<float> values;
    std::vector<std::string> labels;
    ModulationDestinations* destinations = nullptr;
    ConversionFunction normalisedToValue = nullptr;
    ConversionFunction valueToNormalised = nullptr;
    TextFunction valueToText = nullptr;
};

// One host parameter of the kernel: range, default, kind, flags, value
// texts, host/kernel unit mapping and the holder of its current value.
// The description never changes after construction and may be read from
// any thread; the value fields are atomics or belong to the audio thread.
class Parameter : public ParameterBase
{
public:
    // From a ParameterSpec record; the holder gets a ramp unless the record has the jump flag.
    Parameter (std::int32_t index, std::string id, const ParameterSpec& spec, float defaultValue, std::int32_t outputSlotCount);
    // An integer parameter (kind 1) with no slot, lists or functions; its ramp rounds.
    Parameter (std::int32_t index, std::string id, float minValue, float maxValue, float defaultValue,
               std::initializer_list<std::int32_t> flagBits, float scale = 1.0f);
    ~Parameter() override;

    // The text shown for host value v. Total: a position outside the labels
    // or values shows the nearest valid entry.
    virtual std::string getText (float value) const;

    // The host value a typed text names, read the way getText writes it: every text getText
    // gives reads back as its value. Units are optional ("20", "20ms", "1.0 s"; "2k" and "1.5kHz"
    // for frequencies; a rate shown as a period takes a period or a frequency); a list takes an
    // item's own text or, as a bare number, a position in the list. A number outside the range
    // is clamped into it. A list of ratios takes a ratio equal to an item ("2:6" for "1:3") or a
    // bare number as that ratio to 1, to the digits typed ("2" is 2:1, "0,5" 1:2, "0.33" 1:3);
    // a ratio it does not list names no value. Nothing for text that names no value ("abc",
    // "", "1e999", "NaN").
    virtual std::optional<float> valueFromText (const std::string& text) const;

    // What valueFromText takes, in a few words with examples of its form: "a time, e.g. 5ms or
    // 2.5ms" (a number with decimals gets one written with a point).
    virtual std::string expectedText() const;

    // Whether every item of the list is a ratio ("1:3"): a bare number then reads as a ratio, not
    // as a position.
    bool listsRatios() const;

    // Position of the listed value nearest to value, starting from hint (values
    // assumed sorted; equal distances keep the earlier one); 0 for no values.
    float nearestValueIndex (float value, float hint) const noexcept;

    // Fixed-point text with decimals digits; a range inside (-1, 1) always
    // shows 2 decimals without the leading 0 (".50", "-.25").
    std::string formatNumber (float x, std::int32_t decimals) const;

    bool hasFlag (std::int32_t flag) const noexcept { return (flags & flag) != 0; }

    // Range and default in host units.
    float minValue, maxValue, defaultValue;
    std::int32_t kind;
    std::int32_t flags;
    // Host units to kernel units (not used for log frequencies, which the kernel keeps as notes).
    float scale;
    // When not empty, the host value is a position in this list and the kernel gets the listed value.
    std::vector<float> values;
    // When not empty, the value text of host value v is labels[round (v)].
    std::vector<std::string> labels;
    // For a list parameter, the last host value given to setParameter, clamped to [0, maxValue]. Any thread.
    std::atomic<float> choiceValue { 0.0f };
    // The destination list a destination-choice parameter chooses from; not owned.
    ModulationDestinations* destinations = nullptr;
    ConversionFunction normalisedToValue = nullptr;
    ConversionFunction valueToNormalised = nullptr;
    TextFunction valueToText = nullptr;
    // Current value store (and ramp); owned.
    RampHolder holder;
    // Audio thread: the list position the last modulation lookup found, the next one's hint.
    float nearestIndexHint = 0.0f;

protected:
    // A bare number (no unit) as a whole position, clamped into the range.
    std::optional<float> positionFromNumber (const std::string& text) const;

private:
    // A list item's own text, a ratio or note length of the same value, or a bare position
    // (a bare ratio to 1 in a list of ratios).
    std::optional<float> positionFromText (const std::string& text) const;
    // The position of the listed ratio a bare number names: the one nearest the number among
    // those that round to it at its last digit; nothing when none does.
    std::optional<float> ratioPositionFromNumber (const std::string& text) const;
    // What a list of ratios takes, in words: "a ratio N:1 or 1:N with N from 1 to 8" when it
    // lists exactly those, else the ratios one by one.
    std::string ratioListText() const;
    // A period (ms, s; a bare number is one unless the rate is shown in Hz) or a frequency (Hz, kHz).
    std::optional<float> rateFromText (const std::string& text) const;
    float clampedToRange (double value) const noexcept;
};

// An output-only value the kernel publishes to the user interface: one slot,
// no range or text, not a host parameter.
class ParameterUI : public ParameterBase
{
public:
    ParameterUI (std::int32_t index, std::string id);
};
