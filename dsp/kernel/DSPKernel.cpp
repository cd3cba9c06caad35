/*
 * Moves host parameter values into a bound parameter list: setParameter and timed points turn host
 * units into kernel units (scaled values, notes for log frequencies, entries of a value list) and
 * hand them to each parameter's ramp or atomic value. Points must be sorted by offset; pointCursor
 * and pointPosition carry how far they have been consumed between calls. bindParameters must run
 * once before the per-index tables are used; writeOutputValues then converts kernel values back
 * into normalised display values for an open editor.
 */
#include "DSPKernel.h"

#include "dsp/maths/AudioMemory.h"
#include "dsp/parameters/ModulationRouting.h"
#include "dsp/maths/NoteScale.h"
#include "dsp/maths/Random.h"
#include "dsp/parameters/SyncRateParameter.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// x clamped into the range between a and b, whichever order they come in.
float clampBetween (float x, float a, float b) noexcept
{
    // A negative scale flips the bounds: min 0, max 1 and scale -2 give 0 and -2, and the value is
    // clamped into -2..0.
    return std::clamp (x, std::min (a, b), std::max (a, b));
}

bool isChoiceKind (const Parameter& p) noexcept
{
    return p.kind == ParameterKind::integer || p.kind == ParameterKind::onOff;
}

bool isNoteScaled (const Parameter& p) noexcept
{
    // Such parameters are held in notes in the kernel and converted back to Hz for the host.
    return p.kind == ParameterKind::logFrequency && ! p.hasFlag (ParameterFlag::linear);
}
} // namespace

void* DSPKernel::operator new (std::size_t bytes)
{
    // Kernel memory comes from AudioMemory; the sized delete below hands the same byte count back.
    return AudioMemory::allocateBytes (bytes);
}

void DSPKernel::operator delete (void* kernel, std::size_t bytes) noexcept
{
    AudioMemory::releaseBytes (kernel, bytes);
}

DSPKernel::DSPKernel()
{
    points.reserve ((std::size_t) pointCapacity);
}

DSPKernel::~DSPKernel() = default;

// Passes the drawn value through; randomizeParameters calls it with the values chosen so far,
// keyed by index.
float DSPKernel::filterRandomValue (std::map<std::int32_t, float>, std::int32_t, float value)
{
    return value;
}

std::string DSPKernel::mapParameterName (std::string name)
{
    // Identity: destination names resolve to the parameter id of the same text in bindParameters.
    return name;
}

void DSPKernel::prepare() {}

void DSPKernel::reset() {}

void DSPKernel::handleMidiEvent (const std::uint8_t*, std::int64_t, std::int32_t) {}

std::int32_t DSPKernel::getLatencySamples()
{
    return 0;
}

std::int32_t DSPKernel::getMaximumLatencySamples()
{
    return getLatencySamples();
}

void DSPKernel::process (std::uint64_t numSamples, std::uint64_t, std::int32_t busIndex) noexcept
{
    // An empty call returns before the refresh, so a pending dirty flag waits for a call with
    // samples.
    if (numSamples == 0)
        return;

    // Cleared before the refresh so a replacement during it schedules another.
    if (dirty.exchange (false, std::memory_order_acq_rel))
        refresh();

    // Only bus 0 latches, so a block processed over several buses latches each ramp once, with the
    // list's own ramp length.
    if (busIndex == 0 && parameters != nullptr)
    {
        const auto length = parameters->rampSamples.load (std::memory_order_relaxed);
        for (auto* p : parameters->inOrder)
            if (p->holder.ramp != nullptr)
                p->holder.ramp->latch (length);
    }
}

void DSPKernel::setParameter (std::int32_t index, float value, std::uint64_t length)
{
    auto* p = parameters != nullptr ? parameters->getParameter (index) : nullptr;
    jassert (p != nullptr);
    // NaN is dropped here, so the stored value keeps its last setting.
    if (p == nullptr || std::isnan (value))
        return;

    auto& holder = p->holder;
    const float s = p->scale;

    if (p->hasFlag (ParameterFlag::jump))
    {
        // Clamped (and whole for choices) before anything sees it, so no
        // kernel can index past a table or divide by an out-of-range value.
        float c = clampBetween (value, s * p->minValue, s * p->maxValue);
        if (isChoiceKind (*p))
            c = (float) roundToInt32 (c);

        // A jump reaches the ramp with a length of 0.
        if (holder.ramp != nullptr)
            holder.ramp->setTarget (c, 0, holder.roundToInt);
        else
            holder.value.store (c, std::memory_order_relaxed);

        if (auto* sync = dynamic_cast<SyncRateParameter*> (p))
        {
            const auto ratio = sync->ratioAt (holder.currentValue());
            // Sync rates report their ratio as numerator / denominator, and 0 when the denominator
            // is 0.
            parameterChanged (index, ratio.denominator != 0 ? (float) ratio.numerator / (float) ratio.denominator : 0.0f);
        }
        else
        {
            parameterChanged (index, c);
        }
        return;
    }

    // The host's length can lengthen the kernel's ramp but never shorten it; no change is reported
    // on this path.
    const auto rampLength = std::max (length, rampSamples.load (std::memory_order_relaxed));
    const float target = rampTarget (*p, value);

    if (holder.ramp != nullptr)
        holder.ramp->setTarget (target, rampLength, holder.roundToInt);
    else
        holder.value.store (target, std::memory_order_relaxed);
}

float DSPKernel::rampTarget (Parameter& p, float value) noexcept
{
    const float s = p.scale;
    if (! p.values.empty())
    {
        // The index is clamped and rounded: with 4 values, maxValue 5 and value 2.6, last is 3 and
        // values[3] is returned.
        p.choiceValue.store (std::clamp (value, 0.0f, std::max (p.maxValue, 0.0f)), std::memory_order_relaxed);
        const auto last = std::min ((std::int32_t) p.maxValue, (std::int32_t) p.values.size() - 1);
        const auto i = std::clamp (roundToInt32 (value), 0, std::max (last, 0));
        return p.values[(std::size_t) i];
    }
    if (! isNoteScaled (p))
        return clampBetween (value * s, p.minValue * s, p.maxValue * s);
    // The note rises with the frequency: the note of the frequency within
    // limits is the note within the limits' notes, for one logarithm, not three.
    return frequencyToNote (std::isnan (value) ? std::min (p.minValue, p.maxValue) : clampBetween (value, p.minValue, p.maxValue));
}

bool DSPKernel::followsPointsWithinCall (std::int32_t) const noexcept
{
    return true;
}

bool DSPKernel::addPoint (std::int32_t index, float value, std::uint32_t offset, std::uint32_t lineSamples, bool inKernelUnits) noexcept
{
    auto* p = parameters != nullptr && index >= 0 ? parameterAt ((std::uint64_t) index) : nullptr;
    // A negative index or an unbound kernel refuses the point with false.
    return p != nullptr && addPoint (*p, value, offset, lineSamples, inKernelUnits);
}

void DSPKernel::applyPointsNow() noexcept
{
    applyPointsUntil (std::numeric_limits<std::uint64_t>::max());
}

// Inline: every point of the block comes this way.
inline void DSPKernel::applyPoint (const ParameterPoint& point) noexcept
{
    auto& p = *point.parameter;
    auto& ramp = *p.holder.ramp;
    // A point must belong to a parameter with a ramp; it is dereferenced unchecked. Kernel-unit
    // values skip the conversion.
    const auto value = point.inKernelUnits ? point.value : rampTarget (p, point.value);
    if (point.lineSamples > 0)
        ramp.lineTo (value, point.lineSamples, p.holder.roundToInt);
    else
        ramp.jumpTo (value, rampSamples.load (std::memory_order_relaxed), p.holder.roundToInt);
}

void DSPKernel::applyPointsOfStretch (std::uint64_t n) noexcept
{
    if (n == 0)
        return;
    // Example: pointPosition 100 and n 32 take every pending point up to offset 131.
    const auto last = pointPosition + n - 1;
    const auto* const first = points.data() + pointCursor;
    const auto* const end = points.data() + points.size();
    const auto* reached = first;
    // First pass: every ramp that a point of this stretch touches begins the stretch once, however
    // many points it has.
    for (; reached != end && reached->offset <= last; ++reached)
    {
        auto& ramp = *reached->parameter->holder.ramp;
        if (! ramp.inStretch())
            ramp.beginStretch (n);
    }
    for (const auto* point = first; point != reached; ++point)
    {
        // A point on the stretch's first sample (a line from the block before, mostly) acts before it.
        if (point->offset > pointPosition)
            point->parameter->holder.ramp->renderUntil (point->offset - pointPosition);
        applyPoint (*point);
    }
    // The cursor moves past the consumed points and the position past the stretch, so the next
    // call starts where this one ended.
    pointCursor += (std::size_t) (reached - first);
    pointPosition += n;
}

void DSPKernel::applyPointsUntil (std::uint64_t last) noexcept
{
    // Points are applied in order without rendering between them.
    for (; pointCursor < points.size() && points[pointCursor].offset <= last; ++pointCursor)
        applyPoint (points[pointCursor]);
}

void DSPKernel::settleParameters() noexcept
{
    if (parameters == nullptr)
        return;
    // A point at exactly pointPosition is applied before the ramps settle onto their targets.
    applyPointsUntil (pointPosition);
    for (auto* p : parameters->inOrder)
        if (p->holder.ramp != nullptr)
            p->holder.ramp->settle();
}

void DSPKernel::fillStandingRamps() noexcept
{
    // The list is filled in bindParameters; before binding this does nothing.
    for (auto* p : rampedParameters)
        p->holder.ramp->fillWhileStanding();
}

void DSPKernel::applyDefaults()
{
    // Runs once; without a bound list the flag stays clear, so a later call still applies them.
    if (defaultsApplied || parameters == nullptr)
        return;

    for (auto* p : parameters->inOrder)
    {
        setParameter (p->index, p->defaultValue, rampSamples.load (std::memory_order_relaxed));
        if (p->holder.ramp != nullptr)
            p->holder.ramp->settle();
    }
    defaultsApplied = true;
}

float DSPKernel::valueOf (Parameter& p) const noexcept
{
    if (p.hasFlag (ParameterFlag::jump) || ! p.values.empty())
        return p.values.empty() ? p.holder.currentValue() : p.choiceValue.load (std::memory_order_relaxed);

    const float t = p.holder.currentValue();
    if (isNoteScaled (p))
        return noteToFrequency (t);
    // A scale of 0 returns the kernel value unchanged.
    return p.scale != 0.0f ? t / p.scale : t;
}

float DSPKernel::getParameterValue (std::int32_t index) const
{
    auto* p = parameters != nullptr ? parameters->getParameter (index) : nullptr;
    jassert (p != nullptr);
    return p != nullptr ? valueOf (*p) : 0.0f;
}

void DSPKernel::bindParameters (std::unique_ptr<ParameterList> list)
{
    jassert (! bound);
    // A null list is ignored without setting bound, so a later call may still bind.
    if (bound || list == nullptr)
        return;

    parameters = std::move (list);
    const auto size = parameters->byIndex.size();

    outputSlots.clear();
    outputSlots.resize (size);
    boundParameters.assign (size, nullptr);
    routingParameters.clear();
    shownValues.assign (size, ShownValue {});
    // Every per-index table is sized to byIndex, whose entries may be null or may not be a
    // Parameter.
    modulatedFlags = AudioMemory::Vector<std::atomic<bool>> (size);

    for (std::size_t i = 0; i < size; ++i)
    {
        auto* record = parameters->byIndex[i];
        if (record == nullptr)
            continue;

        auto* p = dynamic_cast<Parameter*> (record);
        boundParameters[i] = p;
        if (p != nullptr && p->destinations != nullptr && p->destinations->size() > 0)
            routingParameters.push_back (p);

        if (record->outputSlotCount > 0)
        {
            // Value-initialised: every slot holds 0.
            outputSlots[i] = AudioMemory::Vector<std::atomic<float>> ((std::size_t) record->outputSlotCount);
        }

        // The lists a parameter points at belong to this list, so binding
        // them never leaves a pointer into another instance.
        if (p == nullptr || p->destinations == nullptr)
            continue;

        for (auto& entry : p->destinations->entries)
        {
            const auto wanted = mapParameterName (entry.name);
            for (auto* candidate : parameters->inOrder)
            {
                if (candidate->id == wanted)
                {
                    // The first parameter in order with the mapped id wins; an unmatched entry
                    // keeps its former target.
                    entry.target = candidate;
                    break;
                }
            }
        }
    }

    rampedParameters.clear();
    for (auto* p : parameters->inOrder)
        if (p->holder.ramp != nullptr)
            rampedParameters.push_back (p);
    bound = true;
}

std::atomic<float>* DSPKernel::getOutputSlot (std::int64_t index) const noexcept
{
    if (index < 0 || (std::uint64_t) index >= outputSlots.size())
        return nullptr;
    auto& slot = outputSlots[(std::size_t) index];
    // Slots are written through this const getter by writeOutputValues, hence the cast; a
    // parameter with no slots gives null.
    return slot.empty() ? nullptr : const_cast<std::atomic<float>*> (slot.data());
}

std::atomic<bool>* DSPKernel::getModulatedFlag (std::int64_t index) const noexcept
{
    if (index < 0 || (std::uint64_t) index >= modulatedFlags.size())
        return nullptr;
    return const_cast<std::atomic<bool>*> (&modulatedFlags[(std::size_t) index]);
}

Parameter* DSPKernel::parameterAt (std::uint64_t index) const noexcept
{
    if (index < boundParameters.size())
        return boundParameters[(std::size_t) index];
    // Indices past the bound table fall back to the list's lookup, which needs a bound list.
    return parameters->getParameter ((std::int64_t) index);
}

float DSPKernel::shownValue (Parameter& p, float kernelValue) const noexcept
{
    float x;
    if (! p.values.empty())
    {
        // Choice lists show the index of the nearest listed value.
        x = p.nearestValueIndex (kernelValue, 0.0f);
    }
    else
    {
        // Kernel units back to host units: a log frequency is held in notes.
        x = isNoteScaled (p) ? noteToFrequency (kernelValue) : (p.scale != 0.0f ? kernelValue / p.scale : kernelValue);
        x = clampBetween (x, p.minValue, p.maxValue);
    }

    if (! p.hasFlag (ParameterFlag::rawOutput))
    {
        if (p.valueToNormalised != nullptr)
            p.valueToNormalised (p.minValue, p.maxValue, &x, 1);
        else
            x = p.maxValue != p.minValue ? (x - p.minValue) / (p.maxValue - p.minValue) : 0.0f;
    }
    return x;
}

void DSPKernel::writeOutputValues (ParameterBufferList& buffers, const ModulatableParameter* entries, std::size_t count) noexcept
{
    if (! editorOpen.load (std::memory_order_relaxed) || parameters == nullptr)
        return;

    for (std::size_t k = 0; k < count; ++k)
    {
        const auto index = entries[k].index;
        auto* slot = getOutputSlot ((std::int64_t) index);
        auto* p = parameterAt (index);
        if (slot == nullptr || p == nullptr)
            continue;

        // Each flag is reset to its always-modulated setting first; the routing pass runs after
        // the whole loop, so a flag raised there is not undone by a later entry.
        modulatedFlags[index].store (p->hasFlag (ParameterFlag::alwaysModulated), std::memory_order_relaxed);

        const float* b = buffers.readBuffer (entries[k].useCurrentChannel ? buffers.currentChannel : 0, index);
        if (b == nullptr)
            continue;

        // The shown value follows from the kernel value alone: a value that
        // stands still (most of them, most of the time) is converted once.
        std::uint32_t bits;
        // The first sample's bits key the cache: an unchanged value, NaN included, matches itself,
        // which a float comparison would not.
        std::memcpy (&bits, b, sizeof bits);
        float x;
        if (index < shownValues.size())
        {
            auto& shown = shownValues[(std::size_t) index];
            if (! shown.valid || shown.inputBits != bits)
                shown = { bits, shownValue (*p, b[0]), true };
            x = shown.output;
        }
        else
        {
            x = shownValue (*p, b[0]);
        }

        slot[0].store (x, std::memory_order_relaxed);
    }

    const auto raiseChosenFlag = [this] (Parameter& p) {
        const auto last = (std::int32_t) p.destinations->size() - 1;
        // The routing value, rounded and clamped to the destination count, picks the entry whose
        // target's flag is raised.
        const auto chosen = std::clamp (roundToInt32 (valueOf (p)), 0, last);
        const auto* entry = p.destinations->entryAt (chosen);
        if (entry != nullptr && entry->target != nullptr)
            if (auto* flag = getModulatedFlag (entry->target->index))
                flag->store (true, std::memory_order_relaxed);
    };

    if (bound)
    {
        for (auto* p : routingParameters)
            raiseChosenFlag (*p);
        return;
    }

    // Before binding finishes the whole list is scanned for routing parameters.
    for (auto* p : parameters->inOrder)
        if (p->destinations != nullptr && p->destinations->size() > 0)
            raiseChosenFlag (*p);
}

std::vector<RandomParameterValue> DSPKernel::randomizeParameters()
{
    // Marked dirty even with no list, so the next process with samples refreshes.
    dirty.store (true, std::memory_order_relaxed);
    std::vector<RandomParameterValue> result;
    if (parameters == nullptr)
        return result;

    std::map<std::int32_t, float> chosen;
    const auto excluded = parameters->excludedFromRandom();

    for (auto* p : parameters->inOrder)
    {
        if (std::find (excluded.begin(), excluded.end(), (std::int64_t) p->index) != excluded.end())
            continue;

        float value;
        if (p->kind == ParameterKind::onOff)
        {
            // Only residues 501..999 turn it on, 499 of 1000.
            value = TorvinDSP::nextRandom() % 1000 > 500 ? 1.0f : 0.0f;
        }
        else
        {
            float x = TorvinDSP::nextRandomUnit();
            if (p->normalisedToValue != nullptr)
            {
                p->normalisedToValue (p->minValue, p->maxValue, &x, 1);
                // The conversion may overshoot the range end by a rounding step.
                value = clampBetween (x, p->minValue, p->maxValue);
            }
            else
            {
                value = p->minValue + (p->maxValue - p->minValue) * x;
            }

            if (p->kind == ParameterKind::integer)
                value = (float) roundToInt32 (value);
        }

        value = filterRandomValue (chosen, p->index, value);
        chosen[p->index] = value;
        // The values are only returned; nothing here sets the parameters.
        result.push_back ({ p, value });
    }

    return result;
}
