#include "BiquadFilter.h"

#include "dsp/maths/Sse2.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

#if COBALT_SSE2 && defined(__x86_64__)
    #define COBALT_BIQUAD_FMA 1
    #include <immintrin.h>
#else
    #define COBALT_BIQUAD_FMA 0
#endif

namespace TorvinDSP
{
#if COBALT_BIQUAD_FMA
namespace
{
// Found when the library loads, so no call on the audio thread waits on a first-use guard.
const bool fmaSupported = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}();

// The recursion with fused multiply-adds, one channel per lane:
// y[i] = u[i] - b1 y[i-1] - b2 y[i-2] with u[i] = a0 x[i] + a1 x[i-1] + a2 x[i-2],
// the feedback as fma (-b1, y[i-1], fma (-b2, y[i-2], u[i])). Only one fused
// multiply-add stands between two outputs (a multiply and a subtraction in
// the plain form) and y[i-2] enters a step ahead. The memory z1, z2 enters
// the first two outputs (with x and y before the chunk taken as 0) and is
// formed again from the last two inputs and outputs. Every sample goes
// through the same operations wherever it sits in a call.
struct FusedSection
{
    __m128d a0, a1, a2, minusB1, minusB2;
    __m128d in1, in2, out1, out2; // x[i-1], x[i-2], y[i-1], y[i-2]

    __attribute__ ((target ("avx2,fma"))) FusedSection (double ca0, double ca1, double ca2, double cb1, double cb2) noexcept
        : a0 (_mm_set1_pd (ca0)), a1 (_mm_set1_pd (ca1)), a2 (_mm_set1_pd (ca2)),
          minusB1 (_mm_set1_pd (-cb1)), minusB2 (_mm_set1_pd (-cb2)),
          in1 (_mm_setzero_pd()), in2 (_mm_setzero_pd()), out1 (_mm_setzero_pd()), out2 (_mm_setzero_pd())
    {
    }

    template <bool withMemory>
    __attribute__ ((target ("avx2,fma"), always_inline)) inline __m128d step (__m128d in, __m128d memory = _mm_setzero_pd()) noexcept
    {
        __m128d u = _mm_fmadd_pd (a2, in2, _mm_fmadd_pd (a1, in1, _mm_mul_pd (a0, in)));
        if constexpr (withMemory)
            u = _mm_add_pd (u, memory);
        const __m128d out = _mm_fmadd_pd (minusB1, out1, _mm_fmadd_pd (minusB2, out2, u));
        in2 = in1;
        in1 = in;
        out2 = out1;
        out1 = out;
        return out;
    }

    // The memory after length samples from z1, z2 (oldZ2 is the z2 the chunk began with).
    __attribute__ ((target ("avx2,fma"))) void memoryAfter (int length, __m128d oldZ2, __m128d& z1, __m128d& z2) const noexcept
    {
        z2 = _mm_fmadd_pd (minusB2, out1, _mm_mul_pd (a2, in1));
        const __m128d before = length > 1 ? _mm_fmadd_pd (minusB2, out2, _mm_mul_pd (a2, in2)) : oldZ2;
        z1 = _mm_add_pd (_mm_fmadd_pd (minusB1, out1, _mm_mul_pd (a1, in1)), before);
    }
};

// The DC stage after a fused section, one channel per lane: y[i] = fma (R, y[i-1], x[i] - x[i-1]).
struct FusedDcStage
{
    __m128d pole, in1, out1;

    __attribute__ ((target ("avx2,fma"), always_inline)) inline __m128d step (__m128d in) noexcept
    {
        out1 = _mm_fmadd_pd (pole, out1, _mm_sub_pd (in, in1));
        in1 = in;
        return out1;
    }
};

// The memory of a fused run, one channel per lane (the second lane unused for
// one channel): the section's z1, z2 and, with blockDc, the DC stage's last
// input and output, carried in registers from one call of runFused to the next.
template <bool blockDc>
struct FusedMemory
{
    __m128d z1, z2, dcIn = _mm_setzero_pd(), dcOut = _mm_setzero_pd();

    __attribute__ ((target ("avx2,fma"))) FusedMemory (const BiquadState& first, const BiquadState* second) noexcept
        : z1 (_mm_set_pd (second != nullptr ? second->z1 : 0.0, first.z1)), z2 (_mm_set_pd (second != nullptr ? second->z2 : 0.0, first.z2))
    {
        if constexpr (blockDc)
        {
            dcIn = _mm_set_pd (second != nullptr ? second->dcIn : 0.0, first.dcIn);
            dcOut = _mm_set_pd (second != nullptr ? second->dcOut : 0.0, first.dcOut);
        }
    }

    __attribute__ ((target ("avx2,fma"))) void storeTo (BiquadState& first, BiquadState* second) const noexcept
    {
        alignas (16) double lanes[2];
        const auto keep = [&] (__m128d v, double BiquadState::*field) {
            _mm_store_pd (lanes, v);
            first.*field = lanes[0];
            if (second != nullptr)
                second->*field = lanes[1];
        };
        keep (z1, &BiquadState::z1);
        keep (z2, &BiquadState::z2);
        if constexpr (blockDc)
        {
            keep (dcIn, &BiquadState::dcIn);
            keep (dcOut, &BiquadState::dcOut);
        }
    }
};

// Four samples of each channel of a pair through the section (and with
// blockDc the DC stage), read and written whole; withMemory: the first turn,
// whose first two outputs take the memory in.
template <bool blockDc, bool withMemory>
__attribute__ ((target ("avx2,fma"), always_inline)) inline void runFourOfPair (FusedSection& s, FusedDcStage& dc, const FusedMemory<blockDc>& memory,
                                                                               float* first, float* second) noexcept
{
    const __m128 f = _mm_loadu_ps (first), g = _mm_loadu_ps (second);
    const __m128 low = _mm_unpacklo_ps (f, g), high = _mm_unpackhi_ps (f, g);
    __m128d y0, y1;
    if constexpr (withMemory)
    {
        y0 = s.step<true> (_mm_cvtps_pd (low), memory.z1);
        y1 = s.step<true> (_mm_cvtps_pd (_mm_movehl_ps (low, low)), memory.z2);
    }
    else
    {
        y0 = s.step<false> (_mm_cvtps_pd (low));
        y1 = s.step<false> (_mm_cvtps_pd (_mm_movehl_ps (low, low)));
    }
    __m128d y2 = s.step<false> (_mm_cvtps_pd (high));
    __m128d y3 = s.step<false> (_mm_cvtps_pd (_mm_movehl_ps (high, high)));
    if constexpr (blockDc)
    {
        y0 = dc.step (y0);
        y1 = dc.step (y1);
        y2 = dc.step (y2);
        y3 = dc.step (y3);
    }
    const __m128 r01 = _mm_movelh_ps (_mm_cvtpd_ps (y0), _mm_cvtpd_ps (y1));
    const __m128 r23 = _mm_movelh_ps (_mm_cvtpd_ps (y2), _mm_cvtpd_ps (y3));
    _mm_storeu_ps (first, _mm_shuffle_ps (r01, r23, _MM_SHUFFLE (2, 0, 2, 0)));
    _mm_storeu_ps (second, _mm_shuffle_ps (r01, r23, _MM_SHUFFLE (3, 1, 3, 1)));
}

// runFused over a pair for a length of whole fours (at least one): the same
// operations, without the tail and the checks.
template <bool blockDc>
__attribute__ ((target ("avx2,fma"), always_inline)) inline void runFusedFoursOfPair (double a0, double a1, double a2, double b1, double b2,
                                                                                     FusedMemory<blockDc>& memory, __m128d dcPole,
                                                                                     float* first, float* second, int length) noexcept
{
    FusedSection s (a0, a1, a2, b1, b2);
    FusedDcStage dc { dcPole, memory.dcIn, memory.dcOut };
    runFourOfPair<blockDc, true> (s, dc, memory, first, second);
    for (int i = 4; i < length; i += 4)
        runFourOfPair<blockDc, false> (s, dc, memory, first + i, second + i);
    // memoryAfter for a length above one.
    memory.z2 = _mm_fmadd_pd (s.minusB2, s.out1, _mm_mul_pd (s.a2, s.in1));
    memory.z1 = _mm_add_pd (_mm_fmadd_pd (s.minusB1, s.out1, _mm_mul_pd (s.a1, s.in1)), _mm_fmadd_pd (s.minusB2, s.out2, _mm_mul_pd (s.a2, s.in2)));
    memory.dcIn = dc.in1;
    memory.dcOut = dc.out1;
}

// Runs the section (and with blockDc the DC stage after it) over two
// channels, or one, in lane 0, with second null, from and into memory.
template <bool blockDc>
__attribute__ ((target ("avx2,fma"), always_inline)) inline void runFused (double a0, double a1, double a2, double b1, double b2,
                                                                          double dcPole, FusedMemory<blockDc>& memory, float* first,
                                                                          float* second, int length) noexcept
{
    FusedSection s (a0, a1, a2, b1, b2);
    FusedDcStage dc { _mm_set1_pd (dcPole), memory.dcIn, memory.dcOut };

    const auto load = [first, second] (int i) {
        return second != nullptr ? _mm_set_pd ((double) second[i], (double) first[i]) : _mm_set_sd ((double) first[i]);
    };
    const auto store = [first, second] (int i, __m128d v) {
        const __m128 f = _mm_cvtpd_ps (v);
        first[i] = _mm_cvtss_f32 (f);
        if (second != nullptr)
            second[i] = _mm_cvtss_f32 (_mm_shuffle_ps (f, f, 1));
    };

    // Four samples of each channel per turn, read and written whole; the
    // memory enters the first two outputs, in the first turn.
    const auto fourOfPair = [&] (int i, auto withMemory) __attribute__ ((target ("avx2,fma"), always_inline)) {
        runFourOfPair<blockDc, decltype (withMemory)::value> (s, dc, memory, first + i, second + i);
    };

    // Four samples of one channel per turn (it rides in lane 0; lane 1 runs on what
    // the loads leave there, read by nothing), read and written whole.
    const auto fourOfOne = [&] (int i) __attribute__ ((target ("avx2,fma"), always_inline)) {
        const __m128 f = _mm_loadu_ps (first + i);
        const __m128d low = _mm_cvtps_pd (f), high = _mm_cvtps_pd (_mm_movehl_ps (f, f));
        __m128d y0 = s.step<false> (low);
        __m128d y1 = s.step<false> (_mm_unpackhi_pd (low, low));
        __m128d y2 = s.step<false> (high);
        __m128d y3 = s.step<false> (_mm_unpackhi_pd (high, high));
        if constexpr (blockDc)
        {
            y0 = dc.step (y0);
            y1 = dc.step (y1);
            y2 = dc.step (y2);
            y3 = dc.step (y3);
        }
        _mm_storeu_ps (first + i, _mm_movelh_ps (_mm_cvtpd_ps (_mm_unpacklo_pd (y0, y1)), _mm_cvtpd_ps (_mm_unpacklo_pd (y2, y3))));
    };

    int i = 0;
    if (second != nullptr && length >= 4)
    {
        fourOfPair (0, std::true_type {});
        for (i = 4; i + 4 <= length; i += 4)
            fourOfPair (i, std::false_type {});
    }
    else
    {
        __m128d y = s.step<true> (load (0), memory.z1);
        if constexpr (blockDc)
            y = dc.step (y);
        store (0, y);
        if (length > 1)
        {
            y = s.step<true> (load (1), memory.z2);
            if constexpr (blockDc)
                y = dc.step (y);
            store (1, y);
        }
        i = 2;
        if (second == nullptr)
            for (; i + 4 <= length; i += 4)
                fourOfOne (i);
    }
    for (; i < length; ++i)
    {
        __m128d y = s.step<false> (load (i));
        if constexpr (blockDc)
            y = dc.step (y);
        store (i, y);
    }

    s.memoryAfter (length, memory.z2, memory.z1, memory.z2);
    memory.dcIn = dc.in1;
    memory.dcOut = dc.out1;
}

// One section over a channel or a pair (second null: one) in place, in one call.
template <bool blockDc>
__attribute__ ((target ("avx2,fma"))) void runFusedOnce (const double (&c)[5], double dcPole, BiquadState& firstState,
                                                         BiquadState* secondState, float* first, float* second, int length) noexcept
{
    FusedMemory<blockDc> memory (firstState, secondState);
    if (second != nullptr && length >= 4 && length % 4 == 0)
        runFusedFoursOfPair<blockDc> (c[0], c[1], c[2], c[3], c[4], memory, _mm_set1_pd (dcPole), first, second, length);
    else
        runFused<blockDc> (c[0], c[1], c[2], c[3], c[4], dcPole, memory, first, second, length);
    memory.storeTo (firstState, secondState);
}

// One section through count steps (step k over [from or starts[k], starts[k + 1]
// or to) of the channel or pair, at section k), as one runFusedOnce per step,
// with the memory kept in registers from one step to the next.
template <bool blockDc>
__attribute__ ((target ("avx2,fma"))) void runFusedSteps (const BiquadSections& sections, const int* starts, int count, int from, int to,
                                                          double dcPole, BiquadState& firstState, BiquadState* secondState,
                                                          float* first, float* second) noexcept
{
    FusedMemory<blockDc> memory (firstState, secondState);
    const double *a0 = sections.a0, *a1 = sections.a1, *a2 = sections.a2, *b1 = sections.b1, *b2 = sections.b2;
    int start = from;
    if (second != nullptr)
    {
        const __m128d pole = _mm_set1_pd (dcPole);
        for (int k = 0; k < count; ++k)
        {
            const int end = k + 1 < count ? starts[k + 1] : to;
            const int length = end - start;
            if (length >= 4 && length % 4 == 0)
                runFusedFoursOfPair<blockDc> (a0[k], a1[k], a2[k], b1[k], b2[k], memory, pole, first + start, second + start, length);
            else
                runFused<blockDc> (a0[k], a1[k], a2[k], b1[k], b2[k], dcPole, memory, first + start, second + start, length);
            start = end;
        }
    }
    else
    {
        for (int k = 0; k < count; ++k)
        {
            const int end = k + 1 < count ? starts[k + 1] : to;
            runFused<blockDc> (a0[k], a1[k], a2[k], b1[k], b2[k], dcPole, memory, first + start, nullptr, end - start);
            start = end;
        }
    }
    memory.storeTo (firstState, secondState);
}
} // namespace
#endif

//==============================================================================
void BiquadFilter::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    if ((float) sampleRate != coefficients.sampleRate)
        dirty = true;
    coefficients.sampleRate = (float) sampleRate;

    jassert (allocatedStages >= 1 && allocatedStages <= 16);
    allocatedStages = std::clamp (allocatedStages, 1, 16);
    states.assign ((size_t) (numChannels * allocatedStages), BiquadState {});
    jassert (std::isfinite (dcBlockHz) && dcBlockHz >= 0.0f);
    const double corner = std::isfinite (dcBlockHz) ? std::clamp ((double) dcBlockHz, 0.0, 0.25 * sampleRate) : 0.0;
    dcPole = corner > 0.0 ? std::exp (-2.0 * juce::MathConstants<double>::pi * corner / sampleRate) : 0.0;
}

void BiquadFilter::reset() noexcept
{
    for (auto& state : states)
        state.reset();
}

void BiquadFilter::process (float* buffer, int numSamples, int channel, const BiquadFilterParameters& parameters) noexcept
{
    const int n = limitBlockLength (numSamples);
    jassert (channel >= 0 && channel < numChannels);
    if (n == 0 || channel < 0 || channel >= numChannels || states.empty())
        return;

    forEachChunk (n, parameters, [&] (int offset, int length, const SectionCoefficients& c, int stage, double pole) {
        runSection (c, states[(size_t) (stage * numChannels + channel)], buffer + offset, length, pole);
    });
}

void BiquadFilter::processPair (float* first, float* second, int numSamples, int firstChannel, int secondChannel,
                                const BiquadFilterParameters& parameters) noexcept
{
    const int n = limitBlockLength (numSamples);
    jassert (firstChannel >= 0 && firstChannel < numChannels && secondChannel >= 0 && secondChannel < numChannels);
    jassert (firstChannel != secondChannel && first != second);
    if (n == 0 || firstChannel < 0 || firstChannel >= numChannels || secondChannel < 0 || secondChannel >= numChannels
        || firstChannel == secondChannel || states.empty())
        return;

    forEachChunk (n, parameters, [&] (int offset, int length, const SectionCoefficients& c, int stage, double pole) {
        runSectionPair (c, states[(size_t) (stage * numChannels + firstChannel)], states[(size_t) (stage * numChannels + secondChannel)],
                        first + offset, second + offset, length, pole);
    });
}

template <typename Run>
void BiquadFilter::forEachChunk (int n, const BiquadFilterParameters& parameters, Run&& run) noexcept
{
    jassert (stages >= 1 && stages <= allocatedStages);
    const int stageCount = std::clamp (stages, 1, allocatedStages);
    const bool chunked = parameters.frequency.isPerSample() && parameters.second.isPerSample();
    const int chunkLength = chunked ? std::min (blockSize, n) : n;

    for (int offset = 0; offset < n; offset += chunkLength)
    {
        const int length = std::min (chunkLength, n - offset);
        const float frequency = parameters.frequency.at (offset);
        const float second = parameters.second.at (offset);
        const float third = parameters.third.at (offset);
        designFor (frequency, second, third);

        const SectionCoefficients c { coefficients.a0, coefficients.a1, coefficients.a2, coefficients.b1, coefficients.b2 };
        for (int stage = 0; stage < stageCount; ++stage)
            run (offset, length, c, stage, poleAfter (stage, stageCount));
    }
}

void BiquadFilter::designFor (float frequency, float second, float third) noexcept
{
    if (dirty || frequency != lastFrequency || second != lastSecond || third != lastThird || type != lastType)
    {
        designBiquad (coefficients, frequency, second, third, type);
        lastFrequency = frequency;
        lastSecond = second;
        lastThird = third;
        lastType = type;
        dirty = false;
    }
}

inline void BiquadFilter::runSteps (const BiquadSections& sections, const int* starts, int count, int from, int to, double pole,
                             BiquadState& firstState, BiquadState* secondState, float* first, float* second) noexcept
{
#if COBALT_BIQUAD_FMA
    if (fmaSupported)
    {
        if (pole > 0.0)
            runFusedSteps<true> (sections, starts, count, from, to, pole, firstState, secondState, first, second);
        else
            runFusedSteps<false> (sections, starts, count, from, to, pole, firstState, secondState, first, second);
        settle (firstState);
        if (secondState != nullptr)
            settle (*secondState);
        return;
    }
#endif
    for (int k = 0, start = from; k < count; ++k)
    {
        const int end = k + 1 < count ? starts[k + 1] : to;
        const SectionCoefficients c { sections.a0[k], sections.a1[k], sections.a2[k], sections.b1[k], sections.b2[k] };
        if (second != nullptr)
            runSectionPair (c, firstState, *secondState, first + start, second + start, end - start, pole);
        else
            runSection (c, firstState, first + start, end - start, pole);
        start = end;
    }
}

inline void BiquadFilter::designSteps (const float* frequencies, int count, float second, float third, const BiquadSections& out) noexcept
{
    // The low-pass sections leave coefficients and what they were designed for as they were.
    if (type == biquadLowPass && std::isfinite (third) && designLowPasses (coefficients, frequencies, count, second, out))
        return;
    for (int k = 0; k < count; ++k)
    {
        designFor (frequencies[k], second, third);
        out.a0[k] = coefficients.a0;
        out.a1[k] = coefficients.a1;
        out.a2[k] = coefficients.a2;
        out.b1[k] = coefficients.b1;
        out.b2[k] = coefficients.b2;
    }
}

void BiquadFilter::processSteps (float* first, float* second, int numSamples, int firstChannel, int secondChannel,
                                 const BiquadSteps& steps, float secondInput, float thirdInput) noexcept
{
    const int n = limitBlockLength (numSamples);
    const bool pair = second != nullptr;
    const int* starts = steps.starts;
    const float* frequencies = steps.frequencies;
    jassert (firstChannel >= 0 && firstChannel < numChannels);
    jassert (! pair || (secondChannel >= 0 && secondChannel < numChannels && secondChannel != firstChannel && first != second));
    jassert (steps.count >= 1 && frequencies != nullptr && (steps.count == 1 || (starts != nullptr && starts[0] == 0)));
    if (n == 0 || steps.count < 1 || frequencies == nullptr || first == nullptr || firstChannel < 0 || firstChannel >= numChannels
        || (pair && (secondChannel < 0 || secondChannel >= numChannels || secondChannel == firstChannel)) || states.empty())
        return;

    // The steps that start after the one before, within the block.
    int count = 1;
    if (steps.count > 1 && starts != nullptr)
        for (int before = 0; count < steps.count && starts[count] > before && starts[count] < n; ++count)
            before = starts[count];

    if (count == 1)
    {
        // A held frequency: one call as process makes it.
        const BiquadFilterParameters held { { frequencies[0] }, { secondInput }, { thirdInput } };
        if (pair)
            processPair (first, second, n, firstChannel, secondChannel, held);
        else
            process (first, n, firstChannel, held);
        return;
    }

    // A batch of steps at a time: their sections designed together, then each
    // stage run through all of them in one pass.
    const int stageCount = std::clamp (stages, 1, allocatedStages);
    constexpr int batch = 64;
    double a0[batch], a1[batch], a2[batch], b1[batch], b2[batch];
    const BiquadSections sections { a0, a1, a2, b1, b2 };
    for (int k = 0; k < count; k += batch)
    {
        const int length = std::min (batch, count - k);
        const int from = k == 0 ? 0 : starts[k];
        const int to = k + length < count ? starts[k + length] : n;
        designSteps (frequencies + k, length, secondInput, thirdInput, sections);
        for (int stage = 0; stage < stageCount; ++stage)
        {
            auto& firstState = states[(size_t) (stage * numChannels + firstChannel)];
            auto* secondState = pair ? &states[(size_t) (stage * numChannels + secondChannel)] : nullptr;
            runSteps (sections, starts + k, length, from, to, poleAfter (stage, stageCount), firstState, secondState, first, second);
        }
    }
}

// y[i] = a0 x[i] + z1, z1 = a1 x[i] - b1 y[i] + z2, z2 = a2 x[i] - b2 y[i],
// with z1 folded into the next output: y[i] = (a0 x[i] + a1 x[i-1] + z2) - b1 y[i-1].
// Then only one multiply and one subtraction stand between two outputs (the
// recursion's latency bounds these loops); z2 follows off that path, and so
// does the DC stage's own recursion.
void BiquadFilter::runSection (const SectionCoefficients& c, BiquadState& state, float* x, int length, double pole) noexcept
{
#if COBALT_BIQUAD_FMA
    if (fmaSupported)
    {
        // The same filter as the loops below up to double rounding (the float
        // outputs differ from them by a unit in the last place now and then).
        const double fused[5] { c.a0, c.a1, c.a2, c.b1, c.b2 };
        if (pole > 0.0)
            runFusedOnce<true> (fused, pole, state, nullptr, x, nullptr, length);
        else
            runFusedOnce<false> (fused, pole, state, nullptr, x, nullptr, length);
        settle (state);
        return;
    }
#endif
    if (pole > 0.0)
        runPlain<true> (c, state, x, length, pole);
    else
        runPlain<false> (c, state, x, length, pole);
}

template <bool blockDc>
void BiquadFilter::runPlain (const SectionCoefficients& c, BiquadState& state, float* x, int length, double pole) noexcept
{
    double z1 = state.z1, z2 = state.z2, dcIn = state.dcIn, dcOut = state.dcOut;
    // The section's output through the DC stage, where there is one.
    const auto output = [&] (double y) {
        if constexpr (! blockDc)
            return y;
        dcOut = (y - dcIn) + pole * dcOut;
        dcIn = y;
        return dcOut;
    };
    double previousIn = x[0];
    double out = c.a0 * previousIn + z1;
    x[0] = (float) output (out);
    for (int i = 1; i < length; ++i)
    {
        const double in = x[i];
        const double partial = (c.a0 * in + c.a1 * previousIn) + z2;
        z2 = c.a2 * previousIn - c.b2 * out;
        out = partial - c.b1 * out;
        x[i] = (float) output (out);
        previousIn = in;
    }
    state.z1 = (c.a1 * previousIn - c.b1 * out) + z2;
    state.z2 = c.a2 * previousIn - c.b2 * out;
    state.dcIn = dcIn;
    state.dcOut = dcOut;
    settle (state);
}

void BiquadFilter::runSectionPair (const SectionCoefficients& c, BiquadState& firstState, BiquadState& secondState,
                                   float* first, float* second, int length, double pole) noexcept
{
#if COBALT_BIQUAD_FMA
    if (fmaSupported)
    {
        // Lane by lane the operations of runSection, so the same results.
        const double fused[5] { c.a0, c.a1, c.a2, c.b1, c.b2 };
        if (pole > 0.0)
            runFusedOnce<true> (fused, pole, firstState, &secondState, first, second, length);
        else
            runFusedOnce<false> (fused, pole, firstState, &secondState, first, second, length);
        settle (firstState);
        settle (secondState);
        return;
    }
#endif
    if (pole > 0.0)
        runPlainPair<true> (c, firstState, secondState, first, second, length, pole);
    else
        runPlainPair<false> (c, firstState, secondState, first, second, length, pole);
}

template <bool blockDc>
void BiquadFilter::runPlainPair (const SectionCoefficients& c, BiquadState& firstState, BiquadState& secondState,
                                 float* first, float* second, int length, double pole) noexcept
{
#if COBALT_SSE2
    // runPlain on two channels at once, one per lane: the same operations, so the same results.
    const __m128d a0 = _mm_set1_pd (c.a0), a1 = _mm_set1_pd (c.a1), a2 = _mm_set1_pd (c.a2);
    const __m128d b1 = _mm_set1_pd (c.b1), b2 = _mm_set1_pd (c.b2), r = _mm_set1_pd (pole);
    __m128d dcIn = _mm_set_pd (secondState.dcIn, firstState.dcIn), dcOut = _mm_set_pd (secondState.dcOut, firstState.dcOut);
    const auto load = [first, second] (int i) { return _mm_set_pd ((double) second[i], (double) first[i]); };
    const auto store = [&] (int i, __m128d v) {
        if constexpr (blockDc)
        {
            dcOut = _mm_add_pd (_mm_sub_pd (v, dcIn), _mm_mul_pd (r, dcOut));
            dcIn = v;
            v = dcOut;
        }
        const __m128 f = _mm_cvtpd_ps (v);
        first[i] = _mm_cvtss_f32 (f);
        second[i] = _mm_cvtss_f32 (_mm_shuffle_ps (f, f, 1));
    };

    __m128d z2 = _mm_set_pd (secondState.z2, firstState.z2);
    __m128d previousIn = load (0);
    __m128d out = _mm_add_pd (_mm_mul_pd (a0, previousIn), _mm_set_pd (secondState.z1, firstState.z1));
    store (0, out);
    for (int i = 1; i < length; ++i)
    {
        const __m128d in = load (i);
        const __m128d partial = _mm_add_pd (_mm_add_pd (_mm_mul_pd (a0, in), _mm_mul_pd (a1, previousIn)), z2);
        z2 = _mm_sub_pd (_mm_mul_pd (a2, previousIn), _mm_mul_pd (b2, out));
        out = _mm_sub_pd (partial, _mm_mul_pd (b1, out));
        store (i, out);
        previousIn = in;
    }
    const __m128d z1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (a1, previousIn), _mm_mul_pd (b1, out)), z2);
    z2 = _mm_sub_pd (_mm_mul_pd (a2, previousIn), _mm_mul_pd (b2, out));

    alignas (16) double lanes[2];
    const auto keep = [&lanes, &firstState, &secondState] (__m128d v, double BiquadState::*field) {
        _mm_store_pd (lanes, v);
        firstState.*field = lanes[0];
        secondState.*field = lanes[1];
    };
    keep (z1, &BiquadState::z1);
    keep (z2, &BiquadState::z2);
    keep (dcIn, &BiquadState::dcIn);
    keep (dcOut, &BiquadState::dcOut);
    settle (firstState);
    settle (secondState);
#else
    runPlain<blockDc> (c, firstState, first, length, pole);
    runPlain<blockDc> (c, secondState, second, length, pole);
#endif
}

void BiquadFilter::settle (BiquadState& state) noexcept
{
    // A NaN or infinity in the input would otherwise stay in the memory
    // for good; a decayed tail is flushed rather than left to go denormal.
    // The DC stage's memory comes from the section's output, so it is finite
    // wherever the section's is, and its slower tail is flushed once the
    // section's has been.
    if (! std::isfinite (state.z1) || ! std::isfinite (state.z2))
        state.reset();
    if (std::abs (state.z1) < 1.0e-30 && std::abs (state.z2) < 1.0e-30)
    {
        state.z1 = state.z2 = 0.0;
        if (std::abs (state.dcOut) < 1.0e-30)
            state.dcIn = state.dcOut = 0.0;
    }
}
} // namespace TorvinDSP
