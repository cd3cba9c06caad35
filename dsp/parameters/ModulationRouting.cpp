/*
 * Builds the per-level destination lists and adds one modulation source onto one destination's
 * per-sample buffer. applyModulation finds the entry by the routing's position. It then writes
 * either into the entry's direct buffer or into a writeable copy from its ParameterBufferList. A
 * plain destination gets one add-and-clamp pass. Other destinations are first converted into the
 * modulation domain (note or Hz, normalised, list position), get source * gain * amount added, are
 * converted back, are rounded where integer, and are finally clamped. Entries are plain data
 * filled in by whoever binds them; the shared lists supply only names.
 */
#include "ModulationRouting.h"

#include "dsp/maths/NoteScale.h"
#include "dsp/parameters/ParameterBufferList.h"
#include "dsp/parameters/ParameterText.h"
#include "dsp/maths/Sse2.h"
#include "dsp/maths/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <limits>

ModulationDestinations::ModulationDestinations (int level)
{
    // Only the name is set here; the buffers, ranges and conversions stay at their defaults until
    // bound.
    for (auto& name : namesForLevel (level))
    {
        ModulationDestination entry;
        entry.name = std::move (name);
        entries.push_back (std::move (entry));
    }
}

std::vector<std::string> ModulationDestinations::namesForLevel (int level)
{
    // Each level appends four names to the eleven of level 0, so levels 0..3 have 11, 15, 19 and
    // 23 entries.
    level = std::clamp (level, firstLevel, lastLevel);
    std::vector<std::string> names { "None", "Amount", "Ratio", "Fine", "Waveform", "Stereo",
                                     "Cutoff", "Attack", "Release", "OutputGain", "EffectDryWet" };
    if (level >= 1)
        names.insert (names.end(), { "Lfo1FreeRate", "Lfo1SyncRate", "Lfo1Amount1", "Lfo1Amount2" });
    if (level >= 2)
        names.insert (names.end(), { "Lfo2FreeRate", "Lfo2SyncRate", "Lfo2Amount1", "Lfo2Amount2" });
    if (level >= 3)
        names.insert (names.end(), { "EnvelopeAttack", "EnvelopeRelease", "EnvelopeAmount1", "EnvelopeAmount2" });
    return names;
}

ModulationDestination* ModulationDestinations::entryAt (std::int64_t position) noexcept
{
    // The negative check comes before the unsigned cast, so a negative position never wraps into a
    // large index.
    if (position < 0 || (std::uint64_t) position >= entries.size())
        return nullptr;
    return &entries[(std::size_t) position];
}

const ModulationDestination* ModulationDestinations::entryAt (std::int64_t position) const noexcept
{
    // Reuses the non-const lookup, which only reads the list.
    return const_cast<ModulationDestinations*> (this)->entryAt (position);
}

std::vector<std::string> ModulationDestinations::names() const
{
    std::vector<std::string> result;
    for (auto& entry : entries)
        result.push_back (entry.name);
    return result;
}

namespace
{
// d += source * gain * amount, sample by sample: the same products, in the
// same order, as scaling the source, multiplying by the amount and adding,
// in one pass instead of three.
void addModulation (const float* source, float gain, const float* amount, float* d, int n) noexcept
{
    // i is shared, so the scalar loop finishes what the vector loop left: n = 10 gives two groups
    // of 4, then 2 single samples.
    int i = 0;
#if COBALT_SSE2
    const __m128 g = _mm_set1_ps (gain);
    for (; i + 4 <= n; i += 4)
    {
        // The source is multiplied by the gain first and by the amount second, as in the scalar
        // loop, so both paths round alike.
        const __m128 scaled = _mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (source + i), g), _mm_loadu_ps (amount + i));
        _mm_storeu_ps (d + i, _mm_add_ps (_mm_loadu_ps (d + i), scaled));
    }
#endif
    for (; i < n; ++i)
    {
        const float scaled = source[i] * gain * amount[i];
        d[i] = d[i] + scaled;
    }
}

// d = clamp (values + source * gain * amount, low, high) sample by sample,
// with the operations of addModulation and of vec::clamp (NaN included).
// values may be d itself.
void addModulationClamped (const float* values, const float* source, float gain, const float* amount,
                           float low, float high, float* d, int n) noexcept
{
    int i = 0;
#if COBALT_SSE2
    const __m128 g = _mm_set1_ps (gain), l = _mm_set1_ps (low), h = _mm_set1_ps (high);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 scaled = _mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (source + i), g), _mm_loadu_ps (amount + i));
        const __m128 sum = _mm_add_ps (_mm_loadu_ps (values + i), scaled);
        // With max(l, sum) and then min(h, ...), a NaN sum passes through unchanged, just as the
        // scalar comparisons below let it through.
        _mm_storeu_ps (d + i, _mm_min_ps (h, _mm_max_ps (l, sum)));
    }
#endif
    for (; i < n; ++i)
    {
        const float scaled = source[i] * gain * amount[i];
        const float sum = values[i] + scaled;
        d[i] = sum < low ? low : (sum > high ? high : sum);
    }
}
} // namespace

const ModulationDestinations& sharedModulationDestinations (int level)
{
    // Built once on first use; later calls return the same lists.
    static const std::array<ModulationDestinations, 4> lists { ModulationDestinations (0), ModulationDestinations (1),
                                                               ModulationDestinations (2), ModulationDestinations (3) };
    return lists[(std::size_t) std::clamp (level, ModulationDestinations::firstLevel, ModulationDestinations::lastLevel)];
}

bool isConstantBuffer (const float* buffer, std::uint64_t n) noexcept
{
    if (n == 0)
        return true;
    jassert (n <= (std::uint64_t) std::numeric_limits<int>::max());
    // Compares elements 1..n-1 with element 0, so n = 1 counts as constant without any comparison.
    return vec::allEqual (buffer + 1, buffer[0], (int) std::min (n - 1, (std::uint64_t) std::numeric_limits<int>::max()));
}

void applyModulation (ModulationRouting routing, std::uint64_t n, const float* source, float* scratch,
                      ModulationDestinations* list, float depthScale) noexcept
{
    jassert (n <= (std::uint64_t) SampleBuffer::defaultLength);
    // Counts above SampleBuffer::defaultLength are cut to it.
    const int count = (int) std::min (n, (std::uint64_t) SampleBuffer::defaultLength);
    if (count == 0 || list == nullptr || source == nullptr || scratch == nullptr || routing.amount == nullptr)
        return;

    auto* entry = list->entryAt (routing.destination);
    if (entry == nullptr)
        return;

    float* d = entry->directBuffer;
    // Without a direct buffer, both the list and the target are needed to fetch a copy.
    if (d == nullptr && (entry->bufferList == nullptr || entry->target == nullptr))
        return;

    // A silent routing leaves the destination as it is, and uncopied.
    const float* amount = routing.amount;
    // Testing the first value first skips the full scan whenever the amount starts nonzero.
    if (amount[0] == 0.0f && isConstantBuffer (amount, n))
        return;
    if (source[0] == 0.0f && isConstantBuffer (source, n))
        return;

    const float* unfilled = nullptr;
    if (d == nullptr)
    {
        // When the list hands out a fresh copy, unfilled points at the values it has not written
        // into d yet.
        d = entry->bufferList->getBufferToWrite (entry->channel, (std::uint64_t) entry->target->index, (std::uint64_t) count, unfilled);
        if (d == nullptr)
            return;
    }

    float gain = depthScale * entry->depth;
    // Works with the range given in either order.
    const float low = std::min (entry->rangeMin, entry->rangeMax), high = std::max (entry->rangeMin, entry->rangeMax);

    const bool converts = entry->logarithmic || entry->fromFrequency || entry->valueToNormalised != nullptr
                          || entry->normalisedToValue != nullptr;
    if (! converts && ! entry->integer)
    {
        // A plain destination: its values (the fresh copy's, where it has not
        // been filled yet) plus the modulation, clamped, in one pass.
        addModulationClamped (unfilled != nullptr ? unfilled : d, source, gain, amount, low, high, d, count);
        return;
    }
    // The conversions below work in place on d, so a fresh copy must hold its values first.
    if (unfilled != nullptr)
        vec::copy (unfilled, d, count);

    // The conversions work value by value, so a destination that stands still
    // (its ramp at rest) converts its first value and copies the result.
    if (entry->logarithmic || entry->fromFrequency || entry->valueToNormalised != nullptr)
    {
        // A constant buffer of 512 samples converts only d[0], and the fill below copies the
        // result into the other 511.
        const int converted = isConstantBuffer (d, (std::uint64_t) count) ? 1 : count;
        if (entry->logarithmic)
            noteToFrequencyBuffer (d, converted);
        else if (entry->fromFrequency)
            frequencyToNoteBuffer (d, converted);

        if (entry->valueToNormalised != nullptr)
        {
            entry->valueToNormalised (entry->rangeMin, entry->rangeMax, d, (std::uint64_t) converted);
            // Once d holds normalised values, the amount (-100..100) times 0.01 is a fraction of
            // the range: amount 50 with source 1 adds 0.5. This gain replaces depthScale * depth.
            gain = 0.01f;
        }
        if (converted < count)
            vec::fill (d + 1, d[0], count - 1);
    }

    auto* target = entry->target;
    // An integer destination whose target lists values is modulated as a position in that list,
    // not as a value.
    const bool listed = entry->integer && target != nullptr && ! target->values.empty();
    if (listed)
    {
        for (int i = 0; i < count; ++i)
        {
            // The hint carries the previous sample's index, so a run of equal values matches on
            // the first comparison.
            d[i] = target->nearestValueIndex (d[i], target->nearestIndexHint);
            target->nearestIndexHint = d[i];
        }
    }

    addModulation (source, gain, amount, d, count);

    // Compares function pointers: only the log-frequency conversion takes the shortcut.
    if (entry->logarithmic && entry->normalisedToValue == logFrequencyFromNormalised)
    {
        // Back to notes without the round trip through Hz: two exponential
        // passes per sample less, for a difference of rounding only.
        logFrequencyNoteFromNormalised (entry->rangeMin, entry->rangeMax, d, n);
    }
    else
    {
        if (entry->normalisedToValue != nullptr)
            entry->normalisedToValue (entry->rangeMin, entry->rangeMax, d, n);

        if (entry->logarithmic)
            frequencyToNoteBuffer (d, count);
        else if (entry->fromFrequency)
            noteToFrequencyBuffer (d, count);
    }

    if (entry->integer)
    {
        // Integer destinations take whole numbers after modulation.
        vec::round (d, d, count);
        if (listed)
        {
            const auto m = (int) target->values.size();
            // The positions are clamped to 0..m-1 and rounded again before they are read back into
            // the target's values.
            vec::clamp (d, 0.0f, (float) (m - 1), d, count);
            vec::round (d, d, count);
            readInterpolated (d, target->values.data(), m, d, count);
        }
    }

    // A last clamp into the destination's range, in kernel units, whatever path was taken.
    vec::clamp (d, low, high, d, count);
}
