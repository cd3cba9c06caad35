#include "PitchTracking.h"

#include "dsp/maths/NoteScale.h"
#include "dsp/maths/Sse2.h"
#include "dsp/maths/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TorvinDSP
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double halfPi = 1.5707963267948966;
// Peaks are searched below this frequency (in practice always up to N - 4).
constexpr double highestPeakFrequency = 1000000.0;
// A bin is a candidate when its power exceeds this share of the sum of its
// neighbours two bins away.
constexpr float neighbourThreshold = 0.6f;
// Peaks weaker than this share of the frame's power end the search.
constexpr double weakestPeakShare = 1e-10;

// v / theta, with the limit 1 near theta = 0 (callers pass v ~ sin-like in theta).
float sx (double theta, float v) noexcept
{
    return std::abs (theta) < 0.003 ? 1.0f : (float) (v / theta);
}

bool isValidFrameLength (int n) noexcept
{
    return n >= PitchTracking::minFrameLength && n <= PitchTracking::maxFrameLength && (n & (n - 1)) == 0;
}

struct Complex3
{
    float re[3];
    float im[3];
};

// The leakage of a sinusoid of the unwindowed frame into the three bins two
// bins apart around cbin. The sines of all three come before their use, so
// the calls and divisions overlap.
Complex3 leakageOf (int cbin, const SpectralPeak& neighbour, int frameLength, float hzPerBin) noexcept
{
    const float n = (float) frameLength;
    const float nr = n * neighbour.ampReal;
    const float ni = n * neighbour.ampImag;
    const float neighbourBin = neighbour.freq / hzPerBin;

    double theta[3];
    float sine[3], c[3], s[3];
    for (int j = 0; j < 3; ++j)
        theta[j] = halfPi * (double) ((float) (cbin + 2 * j - 2) - neighbourBin);
    for (int j = 0; j < 3; ++j)
        sine[j] = std::sin ((float) theta[j]);
    for (int j = 0; j < 3; ++j)
    {
        // frameLength is a power of two: multiplying by its reciprocal is the division.
        const auto psi = (float) (theta[j] * (frameLength - 0.5) * (1.0 / frameLength));
        c[j] = std::cos (psi);
        s[j] = std::sin (psi);
    }

    Complex3 leak;
    for (int j = 0; j < 3; ++j)
    {
        const float gain = sx (theta[j], sine[j]);
        leak.re[j] = gain * (c[j] * nr - s[j] * ni);
        leak.im[j] = gain * (s[j] * nr + c[j] * ni);
    }
    return leak;
}

void subtract (Complex3& a, const Complex3& leak) noexcept
{
    for (int j = 0; j < 3; ++j)
    {
        a.re[j] -= leak.re[j];
        a.im[j] -= leak.im[j];
    }
}

enum class Window
{
    sine,
    hann
};

// Sets freq and the amplitudes of a peak that lies detune (clamped to +-0.5,
// in bins of the frame's own spectrum) from bin of the padded spectrum, whose
// windowed complex value there is (wr, wi). False, and the peak untouched,
// when the detune is not finite or the frequency not positive.
bool measurePeak (SpectralPeak& peak, int bin, float detune, float wr, float wi, Window window, int frameLength, float hzPerBin) noexcept
{
    if (! std::isfinite (detune))
        return false;
    detune = std::clamp (detune, -0.5f, 0.5f);

    const double phi = pi * detune;
    const float s = std::sin ((float) phi), c = std::cos ((float) phi);
    // The window's magnitude response at the detune undoes its scalloping.
    const float gain = window == Window::sine ? sx (phi + halfPi, c) + sx (phi - halfPi, -c)
                                              : 0.5f * sx (phi, s) - 0.25f * (sx (phi + pi, s) + sx (phi - pi, s));
    // frameLength is a power of two: multiplying by its reciprocal is the division.
    const float scale = (1.0f / gain) * (1.0f / (float) frameLength);
    const float freq = ((float) bin + 2.0f * detune) * hzPerBin;
    if (! (freq > 0.0f && std::isfinite (scale)))
        return false;

    peak.freq = freq;
    peak.amp = std::sqrt (wr * wr + wi * wi) * scale;
    peak.ampReal = (c * wr - s * wi) * scale;
    peak.ampImag = (c * wi + s * wr) * scale;
    return true;
}

// Over count bins: raises each limit to its spread (shape times peakPower)
// when shape is given, then finds the largest excess of power over limit and
// the least limit. No value is -0 and a NaN excess (an infinite limit) is
// passed over, so the lanes may take the bins in any grouping and the result
// is the same.
void raiseAndMeasure (const float* pw, float* limit, const float* shape, float peakPower, int count,
                      float& largestExcess, float& leastLimit) noexcept
{
    int b = 0;
    float most = -std::numeric_limits<float>::infinity();
    float least = std::numeric_limits<float>::infinity();
#if COBALT_SSE2
    __m128 mostLanes = _mm_set1_ps (most), leastLanes = _mm_set1_ps (least);
    const __m128 power4 = _mm_set1_ps (peakPower);
    for (; b + 4 <= count; b += 4)
    {
        __m128 l = _mm_loadu_ps (limit + b);
        if (shape != nullptr)
        {
            l = _mm_max_ps (_mm_mul_ps (_mm_loadu_ps (shape + b), power4), l);
            _mm_storeu_ps (limit + b, l);
        }
        const __m128 e = _mm_sub_ps (_mm_max_ps (l, _mm_loadu_ps (pw + b)), l);
        mostLanes = _mm_max_ps (e, mostLanes);
        leastLanes = _mm_min_ps (l, leastLanes);
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, mostLanes);
    most = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
    _mm_store_ps (lanes, leastLanes);
    least = std::min (std::min (lanes[0], lanes[1]), std::min (lanes[2], lanes[3]));
#endif
    for (; b < count; ++b)
    {
        if (shape != nullptr)
        {
            const float spread = shape[b] * peakPower;
            limit[b] = spread > limit[b] ? spread : limit[b];
        }
        const float e = (limit[b] > pw[b] ? limit[b] : pw[b]) - limit[b];
        most = e > most ? e : most;
        least = limit[b] < least ? limit[b] : least;
    }
    largestExcess = most;
    leastLimit = least;
}
} // namespace

PitchTracking::PitchTracking()
{
    const int centre = maxFrameLength - 1;
    for (int i = 0; i < maskShape.length(); ++i)
    {
        const double d = i - centre;
        maskShape[i] = (float) (1.0 / (1.0 + d * d * d * d));
    }
}

void PitchTracking::process (float* buffer, int numSamples, const ProcessBlockParameters&) noexcept
{
    jassert (buffer != nullptr && isValidFrameLength (numSamples));
    numPeaks = 0;
    const float f0 = buffer != nullptr && isValidFrameLength (numSamples) ? analyse (buffer, numSamples) : 0.0f;
    trackedNote = f0 > 0.0f ? frequencyToNote (f0) : noFrequencyNote;
}

float PitchTracking::analyse (const float* samples, int frameLength) noexcept
{
    const auto rate = (float) sampleRate;
    const float hzPerBin = 0.5f * rate / (float) frameLength;
    if (! (hzPerBin > 0.0f && std::isfinite (hzPerBin)))
        return 0.0f;

    maxBin = std::min (frameLength - 4, (int) std::min (highestPeakFrequency / hzPerBin, (double) frameLength));

    // A frame the transform refused, or one holding non-finite values, is not measured.
    if (! computeSpectrum (samples, frameLength))
        return 0.0f;

    findPeaks (frameLength, hzPerBin);
    if (numPeaks > 0)
    {
        refinePeaks (frameLength, hzPerBin);
        refinePeaks (frameLength, hzPerBin);
    }
    for (int i = 0; i < numPeaks; ++i)
        describePeak (peaks[i]);

    return estimatePitch (peaks, numPeaks, frameLength, rate, voteBins.data());
}

bool PitchTracking::computeSpectrum (const float* samples, int frameLength) noexcept
{
    const int n = frameLength;
    float* re = realPart.data() + 4;
    float* im = imagPart.data() + 4;
    // The frame zero-padded to twice its length: bins 0 .. n.
    if (! fft.transformPadded (2 * n, samples, re, im))
        return false;

    im[0] = 0.0f;
    im[n - 1] = 0.0f;
    for (int j = 1; j <= 4; ++j)
    {
        re[-j] = re[j];
        im[-j] = -im[j];
    }

    // Differencing the two neighbours of the twice-padded spectrum gives the
    // spectrum of the frame under a sine window. The powers of bins 2 on are
    // also summed in double, and a value that is not finite is looked for on the way.
    float* pw = power.data();
    for (int k = 0; k < std::min (2, maxBin); ++k)
    {
        const float dr = re[k + 1] - re[k - 1];
        const float di = im[k + 1] - im[k - 1];
        pw[k] = dr * dr + di * di;
    }
    int k = 2;
    double sum = 0.0;
    bool finite = true;
#if COBALT_SSE2
    // Eight bins a round into four separate sums, so the additions overlap.
    __m128d sums[4] = { _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd() };
    __m128 nonFinite = _mm_setzero_ps();
    for (; k + 8 <= maxBin; k += 8)
    {
        for (int half = 0; half < 2; ++half)
        {
            const int b = k + 4 * half;
            const __m128 dr = _mm_sub_ps (_mm_loadu_ps (re + b + 1), _mm_loadu_ps (re + b - 1));
            const __m128 di = _mm_sub_ps (_mm_loadu_ps (im + b + 1), _mm_loadu_ps (im + b - 1));
            const __m128 p = _mm_add_ps (_mm_mul_ps (dr, dr), _mm_mul_ps (di, di));
            _mm_storeu_ps (pw + b, p);
            // p - p is NaN exactly when p is not finite.
            const __m128 zero = _mm_sub_ps (p, p);
            nonFinite = _mm_or_ps (nonFinite, _mm_cmpunord_ps (zero, zero));
            sums[2 * half] = _mm_add_pd (sums[2 * half], _mm_cvtps_pd (p));
            sums[2 * half + 1] = _mm_add_pd (sums[2 * half + 1], _mm_cvtps_pd (_mm_movehl_ps (p, p)));
        }
    }
    finite = _mm_movemask_ps (nonFinite) == 0;
    double lanes[2];
    _mm_storeu_pd (lanes, _mm_add_pd (_mm_add_pd (sums[0], sums[1]), _mm_add_pd (sums[2], sums[3])));
    sum = lanes[0] + lanes[1];
#endif
    for (; k < maxBin; ++k)
    {
        const float dr = re[k + 1] - re[k - 1];
        const float di = im[k + 1] - im[k - 1];
        pw[k] = dr * dr + di * di;
        sum += (double) pw[k];
    }
    pw[maxBin] = pw[maxBin + 1] = 0.0f;

    if (! finite || ! vec::allFinite (pw, std::min (2, maxBin)) || ! vec::allFinite (pw + k, maxBin - k))
        return false;

    powerSum = sum;
    totalPowerFound = false;
    return true;
}

bool PitchTracking::isBelowWeakestShare (float peakPower) noexcept
{
    // The threshold has always been a share of the powers summed one by one in
    // float, whose rounding drifts from the exact sum by far less than the
    // margin here; the double sum settles every comparison but the close ones.
    const double share = weakestPeakShare * powerSum;
    if (powerSum < 1e38)
    {
        if ((double) peakPower < share * (1.0 - 1e-3))
            return true;
        if ((double) peakPower > share * (1.0 + 1e-3))
            return false;
    }

    if (! totalPowerFound)
    {
        const float* pw = power.data();
        totalPower = 0.0f;
        for (int b = 2; b < maxBin; ++b)
            totalPower += pw[b];
        totalPowerFound = true;
    }
    return (double) peakPower < weakestPeakShare * (double) totalPower;
}

void PitchTracking::findPeaks (int frameLength, float hzPerBin) noexcept
{
    const int n = frameLength;
    if (! (powerSum > 0.0) || maxBin <= 2)
        return;

    const float* pw = power.data();
    const float* re = realPart.data() + 4;
    const float* im = imagPart.data() + 4;
    startSearch();

    // Each round stores a peak; the bound also ends the search should peaks keep being rejected.
    for (int round = 0; round < 2 * maxPeaks && numPeaks < maxPeaks; ++round)
    {
        const int best = largestExcess();
        if (! (excess[best] > 0.0f))
            break;

        const float peakPower = pw[best];
        if (isBelowWeakestShare (peakPower))
            break;

        // The mask reaches from 50 bins below the peak to the end of the searched bins.
        spreadMask (best, peakPower, best > 52 ? best - 50 : 2);

        // Interpolate the centre from the sine-window shape of the two neighbours.
        const float wr = re[best + 1] - re[best - 1];
        const float wi = im[best + 1] - im[best - 1];
        const float wp = wr * wr + wi * wi;
        const float detune = ((re[best + 1] * re[best + 1] - re[best - 1] * re[best - 1])
                              + (im[best + 1] * im[best + 1] - im[best - 1] * im[best - 1]))
                             / (2.0f * wp);
        SpectralPeak measured;
        if (measurePeak (measured, best, detune, wr, wi, Window::sine, n, hzPerBin))
            peaks[numPeaks++] = measured;
    }
}

// The search keeps, per bin, the larger of its threshold (a share of its
// neighbours' power two bins away) and a mask that rises under every peak
// found; a bin's excess is its power above that limit. Limits only rise, so
// excesses only fall, and a block whose least limit already reaches the
// highest the new peak's spread gets there is left as it is.

void PitchTracking::startSearch() noexcept
{
    const float* pw = power.data();
    float* limit = searchLimit.data();
    int b = 2;
#if COBALT_SSE2
    const __m128 threshold = _mm_set1_ps (neighbourThreshold);
    for (; b + 4 <= maxBin; b += 4)
        _mm_storeu_ps (limit + b, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (pw + b - 2), _mm_loadu_ps (pw + b + 2)), threshold));
#endif
    for (; b < maxBin; ++b)
        limit[b] = (pw[b - 2] + pw[b + 2]) * neighbourThreshold;

    for (int start = 2, k = 0; start < maxBin; start += excessBlock, ++k)
        updateBlock (k, start, std::min (start + excessBlock, maxBin));
}

void PitchTracking::spreadMask (int best, float peakPower, int from) noexcept
{
    float* const limit = searchLimit.data();
    // 1 / (1 + d^4) at bin b, d = b - best.
    const float* const shape = maskShape.data() + (maxFrameLength - 1) - best;

    for (int k = (from - 2) / excessBlock, blockStart = k * excessBlock + 2; blockStart < maxBin; ++k, blockStart += excessBlock)
    {
        const int start = std::max (blockStart, from);
        const int end = std::min (blockStart + excessBlock, maxBin);
        const bool holdsCentre = best + 1 >= start && best - 1 < end;
        // The spread falls away from the peak, so its highest in the block is at the bin nearest it.
        if (! holdsCentre && shape[std::clamp (best, start, end - 1)] * peakPower <= leastLimit[k])
            continue;

        // The mask rises to the peak's power falling as 1 / d^4 beside it ...
        if (start == blockStart && ! holdsCentre)
        {
            raiseAndMeasure (power.data() + start, limit + start, shape + start, peakPower, end - start, blockExcess[k], leastLimit[k]);
            continue;
        }
        for (int b = start; b < end; ++b)
        {
            const float spread = shape[b] * peakPower;
            limit[b] = spread > limit[b] ? spread : limit[b];
        }
        // ... and to twice that power at the peak and its two neighbours.
        if (holdsCentre)
            for (int b = std::max (best - 1, start); b <= std::min (best + 1, end - 1); ++b)
                limit[b] = 2.0f * peakPower > limit[b] ? 2.0f * peakPower : limit[b];

        updateBlock (k, blockStart, end);
    }
}

void PitchTracking::updateBlock (int k, int start, int end) noexcept
{
    raiseAndMeasure (power.data() + start, searchLimit.data() + start, nullptr, 0.0f, end - start, blockExcess[k], leastLimit[k]);
}

int PitchTracking::largestExcess() noexcept
{
    // The block holding the largest excess (the first of equal ones), then its first bin with it.
    const int blocks = (maxBin - 2 + excessBlock - 1) / excessBlock;
    int block = 0;
    for (int k = 1; k < blocks; ++k)
        if (blockExcess[k] > blockExcess[block])
            block = k;

    // Only that block's excesses are needed, so only they are formed.
    const int start = block * excessBlock + 2;
    const int end = std::min (start + excessBlock, maxBin);
    const float* const pw = power.data();
    const float* const limit = searchLimit.data();
    float* const over = excess.data();
    for (int b = start; b < end; ++b)
        over[b] = (limit[b] > pw[b] ? limit[b] : pw[b]) - limit[b];

    int index = 0;
    vec::maxWithIndex (over + start, end - start, index);
    return start + index;
}

void PitchTracking::refinePeaks (int frameLength, float hzPerBin) noexcept
{
    const int n = frameLength;
    const float* re = realPart.data() + 4;
    const float* im = imagPart.data() + 4;

    for (int i = 0; i < numPeaks; ++i)
        byFrequency[i] = &peaks[i];
    std::sort (byFrequency, byFrequency + numPeaks,
               [] (const SpectralPeak* a, const SpectralPeak* b) { return a->freq < b->freq; });

    // The lowest peak's negative-frequency image stands below it.
    SpectralPeak mirror;
    mirror.freq = -byFrequency[0]->freq;
    mirror.ampReal = byFrequency[0]->ampReal;
    mirror.ampImag = -byFrequency[0]->ampImag;

    // Each peak's bins lose the leakage of its lower neighbour as re-estimated
    // just before, then that of its upper one as it stands, so the upper
    // leakage of every peak is known before the pass.
    int centreBin[maxPeaks];
    Complex3 upperLeakage[maxPeaks];
    for (int i = 0; i < numPeaks; ++i)
    {
        const float position = byFrequency[i]->freq / hzPerBin + 0.5f;
        // The three bins read lie two apart around cbin, which must stay in 0 .. N - 3.
        centreBin[i] = position >= 0.0f && position < (float) (n - 2) ? (int) position : -1;
        if (centreBin[i] >= 0 && i + 1 < numPeaks)
            upperLeakage[i] = leakageOf (centreBin[i], *byFrequency[i + 1], n, hzPerBin);
    }

    for (int i = 0; i < numPeaks; ++i)
    {
        auto& peak = *byFrequency[i];
        const int cbin = centreBin[i];
        if (cbin < 0)
            continue;

        Complex3 a;
        for (int j = 0; j < 3; ++j)
        {
            a.re[j] = re[cbin + 2 * j - 2];
            a.im[j] = im[cbin + 2 * j - 2];
        }
        subtract (a, leakageOf (cbin, i == 0 ? mirror : *byFrequency[i - 1], n, hzPerBin));
        if (i + 1 < numPeaks)
            subtract (a, upperLeakage[i]);

        // Hann window in the frequency domain.
        const float wr = 0.5f * a.re[1] - 0.25f * (a.re[0] + a.re[2]);
        const float wi = 0.5f * a.im[1] - 0.25f * (a.im[0] + a.im[2]);
        const float wp = wr * wr + wi * wi;
        const float detune = ((a.re[1] - 0.5f * (a.re[0] + a.re[2])) * 0.5f * (a.re[0] - a.re[2])
                              + (a.im[1] - 0.5f * (a.im[0] + a.im[2])) * 0.5f * (a.im[0] - a.im[2]))
                             / (4.0f * wp);
        // A peak whose new estimate is not finite keeps its previous one.
        SpectralPeak measured;
        if (measurePeak (measured, cbin, detune, wr, wi, Window::hann, n, hzPerBin))
            peak = measured;
    }
}
} // namespace TorvinDSP
