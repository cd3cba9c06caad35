#include "HostParameters.h"

#include "dsp/maths/AudioMemory.h"
#include "dsp/parameters/ParameterList.h"
#include "dsp/parameters/ParameterText.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <cmath>
#include <limits>
#include <vector>

namespace HostParameters
{
namespace
{
constexpr int parameterVersionHint = 1;

juce::String textOf (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str(), (int) text.size());
}

// Text that names no value: the VST3 wrapper reports it to the host as refused, so the
// parameter keeps its value.
constexpr float refusedText = std::numeric_limits<float>::quiet_NaN();

std::uint32_t bitsOf (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// The last conversion of plain values to normalised ones of one range: its
// input's bits in the high word, its result's in the low one. A parameter's
// value is read back far more often than it changes, and a logarithmic
// conversion costs hundreds of instructions, a look here a few. The same input
// gives the same result bit for bit. Any thread: the pair is one atomic word,
// so a reader sees either the last pair or an older one.
class LastConversion
{
    static float floatOf (std::uint32_t bits) noexcept
    {
        float x;
        std::memcpy (&x, &bits, sizeof x);
        return x;
    }

public:
    template <typename Convert>
    float operator() (float input, Convert&& convert) noexcept
    {
        // A NaN is never kept, so the empty word (a NaN's bits) matches nothing.
        if (std::isnan (input))
            return convert (input);
        const auto key = (std::uint64_t) bitsOf (input) << 32;
        const auto kept = last.load (std::memory_order_relaxed);
        if ((kept & ~std::uint64_t { 0xffffffffu }) == key)
            return floatOf ((std::uint32_t) kept);
        const float result = convert (input);
        keep (input, result);
        return result;
    }

    // Keeps a pair worked out elsewhere: result must be what convert gives input.
    void keep (float input, float result) noexcept
    {
        last.store (((std::uint64_t) bitsOf (input) << 32) | bitsOf (result), std::memory_order_relaxed);
    }

private:
    std::atomic<std::uint64_t> last { ~std::uint64_t { 0 } };
};

// A choice as the host sees it: the same integer parameter, reported as
// discrete so hosts step through its values (one step per value from the
// minimum to the maximum, as the integer parameter counts them). On/off
// switches are discrete already.
class ChoiceParameter : public juce::AudioParameterInt, public AudioMemory::Object
{
public:
    ChoiceParameter (const Parameter& p, const juce::ParameterID& parameterId, const juce::String& parameterName, int minimum, int maximum,
                     int defaultChoice, const juce::AudioParameterIntAttributes& attributes)
        : juce::AudioParameterInt (parameterId, parameterName, minimum, maximum, defaultChoice, attributes), parameter (p)
    {
    }

    bool isDiscrete() const override { return true; }

    // An item's own text ("1:3", "1/8T") or a position, by the kernel parameter's rule.
    float getValueForText (const juce::String& text) const override
    {
        const auto typed = parameter.valueFromText (text.toStdString());
        return typed ? convertTo0to1 ((float) std::round (*typed)) : refusedText;
    }

private:
    const Parameter& parameter;
};

struct GridTable;

// A continuous parameter reads typed text by its kernel parameter's rule, units and all.
class ContinuousParameter : public juce::AudioParameterFloat,
                            public AudioMemory::Object
{
public:
    // grid: the plain values of the range's grid steps, when it converts through functions of its own.
    // readBacks: the range's own last conversion to normalised values (see continuousRange).
    ContinuousParameter (const Parameter& p, const juce::ParameterID& parameterId, const juce::String& parameterName,
                         juce::NormalisableRange<float> plainRange, std::shared_ptr<const GridTable> grid,
                         std::shared_ptr<LastConversion> readBacks, float defaultPlain, const juce::AudioParameterFloatAttributes& attributes)
        : juce::AudioParameterFloat (parameterId, parameterName, plainRange, defaultPlain, attributes),
          parameter (p),
          readBack (std::move (readBacks)),
          table (std::move (grid))
    {
        if (table != nullptr)
            target.emplace (*this, plainsOfSteps());
    }

    float getValueForText (const juce::String& text) const override
    {
        const auto typed = parameter.valueFromText (text.toStdString());
        return typed ? convertTo0to1 (*typed) : refusedText;
    }

    // The host and every listener read the value back after each change: it is
    // converted once per value it holds, and not at all after a change to a grid step.
    float getValue() const override
    {
        return (*readBack) (get(), [this] (float plain) { return convertTo0to1 (plain); });
    }

    // Itself as a point target, when its values lie on a grid; null otherwise.
    const PointTarget* pointTarget() const noexcept { return target ? &*target : nullptr; }

private:
    // The plain value setValue stores for each grid step.
    std::vector<float> plainsOfSteps() const;

    const Parameter& parameter;
    const std::shared_ptr<LastConversion> readBack;
    const std::shared_ptr<const GridTable> table;
    std::optional<PointTarget> target;
};

// A switch reads "On", "Off", "yes", "no", "true", "false" or a number; anything else is refused.
class OnOffParameter : public juce::AudioParameterBool, public AudioMemory::Object
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

    float getValueForText (const juce::String& text) const override
    {
        const auto on = onOffFromText (text.toStdString());
        return on ? (*on ? 1.0f : 0.0f) : refusedText;
    }
};

// Integer and on/off values truncate toward zero, as the kernel's table gives them in float.
int truncated (float value) noexcept
{
    return (int) value;
}

std::unique_ptr<juce::RangedAudioParameter> createIntegerParameter (const Parameter& parameter)
{
    const auto minimum = truncated (parameter.minValue);
    const auto maximum = truncated (parameter.maxValue);
    jassert (minimum < maximum);

    auto toText = [&parameter] (int value, int) {
        if (parameter.valueToText != nullptr)
            return textOf (parameter.valueToText (value));
        return textOf (parameter.getText ((float) value));
    };

    const auto id = textOf (parameter.id);
    return std::make_unique<ChoiceParameter> (parameter,
                                              juce::ParameterID { id, parameterVersionHint },
                                              id,
                                              minimum,
                                              maximum,
                                              juce::jlimit (minimum, maximum, truncated (parameter.defaultValue)),
                                              juce::AudioParameterIntAttributes().withStringFromValueFunction (toText));
}

// The grid step of a normalised value (roundToGrid's value is the step times 0.001):
// std::round's result, halves away from zero and zero's sign kept, without its library
// call where the step fits an int (every parameter change converts through here).
float gridStepOf (float normalised) noexcept
{
    const auto x = normalised / 0.001f;
    if (! (std::abs (x) < 8388608.0f))
        return std::round (x);

    // Both exact below 2^23: the whole steps toward zero, and what is left of x.
    const auto whole = std::copysign ((float) (int) x, x);
    const auto rest = x - whole;
    return rest >= 0.5f ? whole + 1.0f : rest <= -0.5f ? whole - 1.0f : whole;
}

// Every value of a range's grid converted once, when the range is made: the
// plain value of each grid step, and the grid value that plain value reads back
// as, each as the range's own functions give it. A host's points land on the
// grid, so setting a parameter to one and reading it back converts nothing.
struct GridTable
{
    static constexpr int lastStep = 1000;

    GridTable (ConversionFunction fromNormalised, ConversionFunction toNormalised, float start, float end)
        : plains ((size_t) lastStep + 1), readBacks ((size_t) lastStep + 1)
    {
        for (int k = 0; k <= lastStep; ++k)
            plains[(size_t) k] = (float) k * 0.001f;
        fromNormalised (start, end, plains.data(), plains.size());
        readBacks = plains;
        toNormalised (start, end, readBacks.data(), readBacks.size());
        for (auto& x : readBacks)
            x = roundToGrid (x);
    }

    std::vector<float> plains, readBacks;
};

// Null for a range that converts by the framework's own rule.
std::shared_ptr<const GridTable> gridTableOf (const Parameter& parameter)
{
    if (parameter.normalisedToValue == nullptr || parameter.valueToNormalised == nullptr)
        return nullptr;
    return std::make_shared<const GridTable> (parameter.normalisedToValue, parameter.valueToNormalised, parameter.minValue, parameter.maxValue);
}

// Written by any thread, the audio thread too.
std::shared_ptr<LastConversion> newLastConversion()
{
    return std::allocate_shared<LastConversion> (AudioMemory::Allocator<LastConversion>());
}

// toKept: the range's last conversion to normalised values. The range's ends are fixed, so
// the input alone decides each result. A plain value the parameter holds is within the
// range, where the parameter's convertTo0to1 is this conversion's result as it is (it lies
// on the grid's 0..1): the parameter reads its value back through toKept too.
juce::NormalisableRange<float> continuousRange (const Parameter& parameter, const std::shared_ptr<const GridTable>& table,
                                                const std::shared_ptr<LastConversion>& toKept)
{
    const auto fromNormalised = parameter.normalisedToValue;
    const auto toNormalised = parameter.valueToNormalised;
    if (table == nullptr)
        return { parameter.minValue, parameter.maxValue };

    return { parameter.minValue,
             parameter.maxValue,
             [fromNormalised, table, toKept] (float start, float end, float normalised) {
                 // By the grid's value, which the value read back rounds to as well.
                 const auto step = gridStepOf (normalised);
                 if (step >= 0.0f && step <= (float) GridTable::lastStep)
                 {
                     const auto k = (size_t) step;
                     // The parameter reads this value back next: its conversion is known.
                     toKept->keep (table->plains[k], table->readBacks[k]);
                     return table->plains[k];
                 }
                 auto x = step * 0.001f;
                 fromNormalised (start, end, &x, 1);
                 return x;
             },
             [toNormalised, toKept] (float start, float end, float value) {
                 return (*toKept) (value, [&] (float x) {
                     auto normalised = x;
                     toNormalised (start, end, &normalised, 1);
                     return roundToGrid (normalised);
                 });
             } };
}

std::vector<float> ContinuousParameter::plainsOfSteps() const
{
    static_assert (PointTarget::gridSteps == GridTable::lastStep);
    std::vector<float> plains (table->plains.size());
    for (size_t k = 0; k < plains.size(); ++k)
        plains[k] = range.snapToLegalValue (table->plains[k]);
    return plains;
}
} // namespace

float roundToGrid (float normalised) noexcept
{
    return gridStepOf (normalised) * 0.001f;
}

std::unique_ptr<juce::RangedAudioParameter> createHostParameter (const Parameter& parameter)
{
    const auto id = textOf (parameter.id);

    if (parameter.kind == ParameterKind::integer)
        return createIntegerParameter (parameter);

    if (parameter.kind == ParameterKind::onOff)
        return std::make_unique<OnOffParameter> (juce::ParameterID { id, parameterVersionHint },
                                                 id,
                                                 parameter.defaultValue != 0.0f);

    const auto table = gridTableOf (parameter);
    const auto conversions = newLastConversion();
    return std::make_unique<ContinuousParameter> (parameter,
                                                        juce::ParameterID { id, parameterVersionHint },
                                                        id,
                                                        continuousRange (parameter, table, conversions),
                                                        table,
                                                        conversions,
                                                        parameter.defaultValue,
                                                        juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                                            [&parameter] (float value, int) { return textOf (parameter.getText (value)); }));
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (const ParameterList& parameters)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto* parameter : parameters.inOrder)
        if (parameter != nullptr)
            layout.add (createHostParameter (*parameter));
    return layout;
}

std::unique_ptr<juce::AudioParameterBool> createBypassParameter()
{
    return std::make_unique<OnOffParameter> (juce::ParameterID { bypassId, parameterVersionHint }, bypassId, false);
}

const PointTarget* pointTargetOf (const juce::RangedAudioParameter& parameter) noexcept
{
    const auto* continuous = dynamic_cast<const ContinuousParameter*> (&parameter);
    return continuous != nullptr ? continuous->pointTarget() : nullptr;
}

float getPlainValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

float plainValueOfPoint (const juce::RangedAudioParameter& parameter, const Parameter& kernelParameter, float normalised) noexcept
{
    auto x = std::clamp (normalised, 0.0f, 1.0f);
    if (kernelParameter.kind == ParameterKind::integer || kernelParameter.kind == ParameterKind::onOff
        || kernelParameter.normalisedToValue == nullptr || kernelParameter.valueToNormalised == nullptr)
        return parameter.convertFrom0to1 (x);

    kernelParameter.normalisedToValue (kernelParameter.minValue, kernelParameter.maxValue, &x, 1);
    return x;
}

bool pointsGoAsNotes (const Parameter& kernelParameter) noexcept
{
    return kernelParameter.kind == ParameterKind::logFrequency && ! kernelParameter.hasFlag (ParameterFlag::linear)
           && kernelParameter.values.empty() && kernelParameter.normalisedToValue == logFrequencyFromNormalised
           && kernelParameter.valueToNormalised != nullptr;
}

bool setPlainValueNotifyingHost (juce::RangedAudioParameter& parameter, float plainValue)
{
    if (! std::isfinite (plainValue))
        return false;

    // Compare with the value the parameter can actually hold, so a value
    // between two grid steps is not sent again and again.
    const auto normalised = parameter.convertTo0to1 (parameter.getNormalisableRange().snapToLegalValue (plainValue));
    if (juce::approximatelyEqual (getPlainValue (parameter), parameter.convertFrom0to1 (normalised)))
        return false;

    const ScopedUserEdit edit;
    parameter.setValueNotifyingHost (normalised);
    return true;
}

namespace
{
thread_local int userEditDepth = 0;
// User edits open on any thread: while there are none, no thread asks for its own depth (a
// thread's own count reaches it in order). Every change of a parameter asks, the host's too.
std::atomic<int> openUserEdits { 0 };
}

ScopedUserEdit::ScopedUserEdit() noexcept
{
    ++userEditDepth;
    openUserEdits.fetch_add (1, std::memory_order_relaxed);
}

ScopedUserEdit::~ScopedUserEdit()
{
    openUserEdits.fetch_sub (1, std::memory_order_relaxed);
    --userEditDepth;
}

bool isInUserEdit() noexcept
{
    return openUserEdits.load (std::memory_order_relaxed) > 0 && userEditDepth > 0;
}
} // namespace HostParameters
