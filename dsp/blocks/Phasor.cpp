#include "Phasor.h"

#include "dsp/maths/CycleWrap.h"
#include "dsp/maths/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace TorvinDSP
{
namespace
{
float wrapPosition (float x) noexcept
{
    float wrapped;
    vec::wrapUnit (&x, &wrapped, 1);
    return wrapped;
}

int signOf (float v) noexcept { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }

// The running sum of frequencies (Hz x samples) is a chain of double additions,
// acc[i + 1] = acc[i] + f[i], whose every rounding the positions must keep. It
// is not computed one addition after the other here: each group of four takes
// the group's own running sums added to the last sum, and every guess is then
// checked against the addition it stands for, acc[i] + f[i] == acc[i + 1]
// (exactly, in double). Guesses that all pass are, by induction from the
// start, the very chain; the sum of whole Hz values is exact within a binade
// and rounds alike across one, so they nearly always pass. Writes
// out[i] = the fraction of acc[i] / rate and the final sum into end; returns
// false (out partly written) when a guess fails or a position is too large for
// the conversion used, and the caller then takes the chain itself.
bool rampFromFrequencies (const float* f, int n, double start, double invRate, float* out, double& end) noexcept
{
    double acc = start;
    int i = 0;
#if COBALT_SSE2
    __m128d r = _mm_set1_pd (start);
    __m128d valid = _mm_castsi128_pd (_mm_set1_epi32 (-1));
    const __m128d rate = _mm_set1_pd (invRate);
    const __m128d signBit = _mm_set1_pd (-0.0);
    const __m128d limit = _mm_set1_pd (1073741824.0); // the int32 conversion below stays exact
    const auto fraction = [&] (__m128d sums) {
        const __m128d position = _mm_mul_pd (sums, rate);
        valid = _mm_and_pd (valid, _mm_cmplt_pd (_mm_andnot_pd (signBit, position), limit));
        return _mm_cvtpd_ps (_mm_sub_pd (position, _mm_cvtepi32_pd (_mm_cvttpd_epi32 (position))));
    };
    for (; i + 4 <= n; i += 4)
    {
        const __m128 fv = _mm_loadu_ps (f + i);
        const __m128d f01 = _mm_cvtps_pd (fv);
        const __m128d f23 = _mm_cvtps_pd (_mm_movehl_ps (fv, fv));
        const __m128d s01 = _mm_add_pd (f01, _mm_unpacklo_pd (_mm_setzero_pd(), f01));
        const __m128d s23 = _mm_add_pd (_mm_add_pd (f23, _mm_unpacklo_pd (_mm_setzero_pd(), f23)), _mm_unpackhi_pd (s01, s01));
        const __m128d next01 = _mm_add_pd (r, s01);
        const __m128d next23 = _mm_add_pd (r, s23);
        const __m128d now01 = _mm_shuffle_pd (r, next01, 0);
        const __m128d now23 = _mm_shuffle_pd (next01, next23, 1);
        valid = _mm_and_pd (valid, _mm_and_pd (_mm_cmpeq_pd (_mm_add_pd (now01, f01), next01),
                                               _mm_cmpeq_pd (_mm_add_pd (now23, f23), next23)));
        _mm_storeu_ps (out + i, _mm_movelh_ps (fraction (now01), fraction (now23)));
        r = _mm_unpackhi_pd (next23, next23);
    }
    if (_mm_movemask_pd (valid) != 3)
        return false;
    acc = _mm_cvtsd_f64 (r);
#endif
    for (; i < n; ++i)
    {
        const double position = acc * invRate;
        out[i] = (float) (position - (double) (std::int64_t) position);
        acc += (double) f[i];
    }
    end = acc;
    return true;
}

// x = wrap ((x + cycleOffset) + channelOffset) in one pass; either buffer may be null.
void offsetAndWrap (float* x, const float* cycleOffset, const float* channelOffset, int n) noexcept
{
    const auto offsets = [&] (int i) {
        float v = x[i];
        if (cycleOffset != nullptr)
            v += cycleOffset[i];
        if (channelOffset != nullptr)
            v += channelOffset[i];
        return v;
    };
    int i = 0;
#if COBALT_SSE2
    if (cycleOffset != nullptr && channelOffset != nullptr)
        for (; i + 4 <= n; i += 4)
            _mm_storeu_ps (x + i, cycle::wrap (_mm_add_ps (_mm_add_ps (_mm_loadu_ps (x + i), _mm_loadu_ps (cycleOffset + i)), _mm_loadu_ps (channelOffset + i))));
    else if (cycleOffset != nullptr || channelOffset != nullptr)
        for (const float* offset = cycleOffset != nullptr ? cycleOffset : channelOffset; i + 4 <= n; i += 4)
            _mm_storeu_ps (x + i, cycle::wrap (_mm_add_ps (_mm_loadu_ps (x + i), _mm_loadu_ps (offset + i))));
    else
        for (; i + 4 <= n; i += 4)
            _mm_storeu_ps (x + i, cycle::wrap (_mm_loadu_ps (x + i)));
#endif
    for (; i < n; ++i)
        x[i] = cycle::wrap (offsets (i));
}
} // namespace

//==============================================================================
PhasorSync::PhasorSync() = default;

void PhasorSync::findTriggers (const float* trigger, int n) noexcept
{
    numTriggers = 0;
    if (n <= 0)
        return;

    if (mode != 1)
    {
        // Taking the largest remaining value again and again (first on ties)
        // and continuing after it picks exactly the positive samples that no
        // later sample exceeds; one backward pass finds them.
        float largestLater = -std::numeric_limits<float>::infinity();
        for (int i = n - 1; i >= 0; --i)
        {
            if (trigger[i] > 0.0f && trigger[i] >= largestLater)
                triggerPositions[(size_t) numTriggers++] = i;
            largestLater = std::max (largestLater, trigger[i]);
        }
        std::reverse (triggerPositions.begin(), triggerPositions.begin() + numTriggers);
        return;
    }

    const float* searched = trigger;
    if (centreTrigger)
    {
        vec::addScalar (trigger, -0.5f, work.data(), n);
        searched = work.data();
    }

    if (lastSample < 0.0f && searched[0] >= 0.0f)
        triggerPositions[(size_t) numTriggers++] = 0;
    for (int i = 1; i < n; ++i)
        if (signOf (searched[i]) != signOf (searched[i - 1]) && searched[i] >= 0.0f)
            triggerPositions[(size_t) numTriggers++] = i;
    lastSample = searched[n - 1];
}

//==============================================================================
PhasorBase::PhasorBase() : sync (std::make_unique<PhasorSync>())
{
    curveShaper.curveKind = curveRational;
    curveShaper.positive = true;
}

void PhasorBase::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    curveShaper.prepare (numChannels, sampleRate);
    positions.resize ((size_t) numChannels, 0.0);
    sums.resize ((size_t) numChannels);
    lastRamp.valid = false;
    lastRamp.frequencies.resize (shareRamps ? (size_t) maxBlockSize : 0);
    lastRamp.fractions.resize (shareRamps ? (size_t) maxBlockSize : 0);
}

void PhasorBase::reset() noexcept
{
    curveShaper.reset();
    lastRamp.valid = false;
    std::fill (positions.begin(), positions.end(), 0.0);
    std::fill (sums.begin(), sums.end(), RunningSum {});
}

void PhasorBase::resetChannel (int channel) noexcept
{
    jassert (channel >= 0 && channel < (int) positions.size());
    if (channel >= 0 && channel < (int) positions.size())
    {
        positions[(size_t) channel] = 0.0;
        sums[(size_t) channel] = {};
    }
}

float PhasorBase::getPosition (int channel) const noexcept
{
    jassert (channel >= 0 && channel < (int) positions.size());
    return (float) positions[(size_t) std::clamp (channel, 0, (int) positions.size() - 1)];
}

void PhasorBase::finishPositions (float* out, int n, int channel, const PhasorParameters& p) noexcept
{
    const float* channelOffset = p.channelOffsets != nullptr ? p.channelOffsets[channel] : nullptr;
    offsetAndWrap (out, p.cycleOffset, channelOffset, n);

    if (p.curve != nullptr)
    {
        WaveshaperParameters bend;
        bend.drive = { 0.0f, p.curve, true };
        curveShaper.process (out, n, channel, bend);
        vec::wrapUnit (out, out, n);
    }
}

//==============================================================================
void Phasor::process (float* out, int numSamples, int channel, const PhasorParameters& p) noexcept
{
    const int n = limitBlockLength (numSamples);
    jassert (channel >= 0 && channel < (int) positions.size());
    if (n == 0 || channel < 0 || channel >= (int) positions.size())
        return;

    const double rate = sampleRate;
    double& stored = positions[(size_t) channel];

    auto& running = sums[(size_t) channel];
    if (! p.frequency.isPerSample())
    {
        const float increment = (float) (p.frequency.value / rate);
        vec::ramp (out, (float) stored, increment, n);
        stored = wrapPosition (increment + out[n - 1]);
        running.valid = false;
    }
    else
    {
        const float* f = p.frequency.buffer;
        const bool synced = syncEnabled && p.trigger != nullptr;
        if (synced)
            sync->findTriggers (p.trigger, n);

        // The running sum of frequencies in Hz x samples, in double so long
        // stretches at high frequencies keep their phase.
        const double invRate = 1.0 / rate;
        if (! running.valid)
            running = { true, 0, stored * rate };
        double accumulator = running.sum;
        int count = running.sinceReduction;
        const double start = accumulator;
        const int startCount = count;
        const bool shared = ! synced && shareRamps && lastRamp.valid && lastRamp.length == n && lastRamp.startCount == count
                         && std::memcmp (&start, &lastRamp.start, sizeof (start)) == 0
                         && std::memcmp (f, lastRamp.frequencies.data(), (size_t) n * sizeof (float)) == 0;
        if (shared)
        {
            std::copy_n (lastRamp.fractions.data(), n, out);
            accumulator = lastRamp.end;
            count = lastRamp.endCount;
        }
        else
        {
            int nextTrigger = 0;
            for (int from = 0; from < n;)
            {
                const int to = std::min (n, from + sumPeriod - count);
                if (synced || ! rampFromFrequencies (f + from, to - from, accumulator, invRate, out + from, accumulator))
                {
                    for (int i = from; i < to; ++i)
                    {
                        if (synced && nextTrigger < sync->numTriggers && sync->triggerPositions[(size_t) nextTrigger] == i)
                        {
                            accumulator = 0.0;
                            ++nextTrigger;
                        }
                        // Whole cycles dropped in double: a long call keeps the precision of a short one.
                        const double position = accumulator * invRate;
                        out[i] = (float) (position - (double) (std::int64_t) position);
                        accumulator += (double) f[i];
                    }
                }
                count += to - from;
                from = to;
                if (count == sumPeriod)
                {
                    accumulator -= std::floor (accumulator * invRate) * rate;
                    count = 0;
                }
            }
        }
        if (! synced && shareRamps && ! shared && n <= (int) lastRamp.fractions.size())
        {
            lastRamp.valid = true;
            lastRamp.length = n;
            lastRamp.start = start;
            lastRamp.startCount = startCount;
            lastRamp.end = accumulator;
            lastRamp.endCount = count;
            std::copy_n (f, n, lastRamp.frequencies.data());
            std::copy_n (out, n, lastRamp.fractions.data());
        }
        const double position = accumulator * invRate;
        stored = position - std::floor (position);
        if (! (stored >= 0.0 && stored < 1.0))
            stored = 0.0;
        // A sum beyond any real stretch's (a non-finite or absurd frequency)
        // starts again from its position.
        running.sum = std::abs (position) < largestCarriedCycles ? accumulator : stored * rate;
        running.sinceReduction = count;
    }

    finishPositions (out, n, channel, p);
}
} // namespace TorvinDSP
