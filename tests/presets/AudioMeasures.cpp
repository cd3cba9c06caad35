/*
 * Computes the audio measures declared for the preset tests, all as free functions over a buffer
 * or a mono vector with no state shared between calls except the interpolator taps, which are
 * built once. Loudness runs each channel through two K-weighting biquads and gates block mean
 * squares twice. True peak uses a 4-phase windowed-sinc interpolator over stretches of each
 * channel. PowerSpectrum and featureTrack both window frames and pass them to addPowers, which
 * reads RealFFT output as bin powers. The statistics helpers (median, standardDeviation,
 * correlation) feed the track measures stepMovement and trend.
 */
#include "AudioMeasures.h"

#include "dsp/pitch/RealFFT.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace audiomeasure
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// A biquad whose denominator is taken as normalised to a0 = 1; z1 and z2 carry state between
// samples, so one instance must see one channel's samples in order.
struct Biquad
{
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;

    // Transposed direct form II: y comes from the input and z1, then both state values are updated
    // for the next sample.
    double process (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K-weighting filter for any sample rate: a high shelf
// of about +4 dB above 1.5 kHz and a high-pass near 38 Hz.
std::array<Biquad, 2> kWeighting (double sampleRate)
{
    // Prewarped design: k = tan (pi f0 / rate), e.g. about 0.1105 for the shelf at 48 kHz; every
    // coefficient except the high-pass numerator is divided by a0, so Biquad never sees a0.
    double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    double k = std::tan (pi * f0 / sampleRate);
    const double vh = std::pow (10.0, gainDb / 20.0);
    const double vb = std::pow (vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    const Biquad shelf { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                         2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };

    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan (pi * f0 / sampleRate);
    a0 = 1.0 + k / q + k * k;
    const Biquad highPass { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    return { shelf, highPass };
}

// Windowed-sinc interpolator for 4x oversampling: phase p of output m is
// sum_k x[m - k] h[4k + p], with the main tap of phase 0 on the sample itself.
constexpr int oversampling = 4, tapsPerPhase = 32;
// A function-local static, so the taps are built on first use and shared by every later call.
const std::vector<double>& interpolatorTaps()
{
    static const std::vector<double> taps = [] {
        const int length = oversampling * tapsPerPhase;
        const double centre = oversampling * (tapsPerPhase / 2);
        std::vector<double> h ((size_t) length);
        for (int n = 0; n < length; ++n)
        {
            // With centre 64 and four taps per input sample, t is an integer at every fourth tap;
            // sinc is 1 at the centre and 0 at the other integers, so phase 0 reproduces the input
            // samples.
            const double t = ((double) n - centre) / oversampling;
            const double sinc = t == 0.0 ? 1.0 : std::sin (pi * t) / (pi * t);
            // w runs over [0, 1) across the 128 taps, so the window peaks at n = 64, the sinc's
            // centre.
            const double w = (double) n / (double) length; // Blackman-Harris over the whole length
            const double window = 0.35875 - 0.48829 * std::cos (2 * pi * w) + 0.14128 * std::cos (4 * pi * w)
                                  - 0.01168 * std::cos (6 * pi * w);
            h[(size_t) n] = sinc * window;
        }
        return h;
    }();
    return taps;
}

// Takes a copy because nth_element reorders it; with an even count it returns the upper middle,
// e.g. {1, 2, 3, 4} gives 3; empty gives 0.
double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}

// Sample standard deviation, dividing by n - 1; fewer than two values give 0.
double standardDeviation (const std::vector<double>& values)
{
    if (values.size() < 2)
        return 0.0;
    const double mean = std::accumulate (values.begin(), values.end(), 0.0) / (double) values.size();
    double sum = 0.0;
    for (const auto v : values)
        sum += (v - mean) * (v - mean);
    return std::sqrt (sum / (double) (values.size() - 1));
}

// Divides by length, not length - 1, so w[0] is 0 and the window is periodic; its squares average
// 0.375.
std::vector<double> hann (int length)
{
    std::vector<double> w ((size_t) length);
    for (int i = 0; i < length; ++i)
        w[(size_t) i] = 0.5 - 0.5 * std::cos (2.0 * pi * i / length);
    return w;
}

// |X_k|^2 for k = 0 .. n/2 of one windowed frame (already in data, n floats).
void addPowers (RealFFT& fft, std::vector<float>& data, std::vector<double>& powers)
{
    // Treats data[0] and data[n/2] as single real values and data[k], data[n - k] as the two parts
    // of bin k; powers are added, not assigned, so callers either sum over frames or clear first.
    const int n = (int) data.size();
    fft.transform (n, data.data());
    powers[0] += (double) data[0] * data[0];
    powers[(size_t) n / 2] += (double) data[(size_t) n / 2] * data[(size_t) n / 2];
    for (int k = 1; k < n / 2; ++k)
        powers[(size_t) k] += (double) data[(size_t) k] * data[(size_t) k] + (double) data[(size_t) (n - k)] * data[(size_t) (n - k)];
}
} // namespace

double decibels (double powerRatio)
{
    // The floor turns zero or negative ratios into -200 instead of minus infinity or NaN.
    return powerRatio > 1.0e-20 ? 10.0 * std::log10 (powerRatio) : -200.0;
}

double integratedLoudness (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const int samples = audio.getNumSamples();
    // At 48 kHz, block is 19200 samples and step 4800; shorter audio has no complete block.
    const int block = (int) std::lround (0.4 * sampleRate), step = (int) std::lround (0.1 * sampleRate);
    if (samples < block)
        return -200.0;

    // The running sum of the squares of the weighted signal (over the
    // channels) where each block starts and where it ends: a block's mean
    // square is the difference over its length.
    const int blockCount = (samples - block) / step + 1;
    // E.g. 48000 samples at 48 kHz give (48000 - 19200) / 4800 + 1 = 7 blocks.
    std::vector<double> atStart ((size_t) blockCount, 0.0), atEnd ((size_t) blockCount, 0.0);
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        // New filters for each channel so one channel's filter state never carries into the next.
        auto filters = kWeighting (sampleRate);
        const float* x = audio.getReadPointer (c);
        double sum = 0.0; // of samples [0, i)
        // The loop runs to samples inclusive so the sum after the final sample can close the last
        // block; each sum is recorded before sample i is added.
        for (int i = 0; i <= samples; ++i)
        {
            // Block k starts at k * step; the bound skips starts whose block would run past the
            // end.
            if (i % step == 0 && i / step < blockCount)
                atStart[(size_t) (i / step)] += sum;
            if (i >= block && (i - block) % step == 0)
                atEnd[(size_t) ((i - block) / step)] += sum;
            if (i < samples)
            {
                const double y = filters[1].process (filters[0].process ((double) x[i]));
                sum += y * y;
            }
        }
    }

    std::vector<double> blocks ((size_t) blockCount);
    for (int k = 0; k < blockCount; ++k)
        blocks[(size_t) k] = (atEnd[(size_t) k] - atStart[(size_t) k]) / block;

    const auto loudness = [] (double meanSquare) { return -0.691 + decibels (meanSquare); };
    // Blocks are selected by loudness but averaged as mean squares, not as dB values.
    const auto gatedMean = [&] (double gate) {
        double sum = 0.0;
        int count = 0;
        for (const auto z : blocks)
            if (loudness (z) > gate)
            {
                sum += z;
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };

    const double absolute = gatedMean (-70.0);
    if (absolute <= 0.0)
        return -200.0;
    // The relative gate sits 10 LU under the loudness of the blocks that passed -70.
    const double relative = gatedMean (loudness (absolute) - 10.0);
    return relative > 0.0 ? loudness (relative) : -200.0;
}

double truePeakDb (const juce::AudioBuffer<float>& audio)
{
    const auto& h = interpolatorTaps();
    const int samples = audio.getNumSamples();
    // Stretches of the interpolated signal, each phase summed a tap at a time
    // over the stretch from the samples before it (zeros beyond either end).
    constexpr int stretch = 4096;
    // x holds tapsPerPhase samples of history before the stretch, so the first outputs have their
    // full tap span.
    std::vector<double> x ((size_t) (stretch + tapsPerPhase)), y ((size_t) stretch);
    double peak = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const float* channel = audio.getReadPointer (c);
        // Runs tapsPerPhase samples past the end so the interpolator's tail after the last sample
        // is measured too.
        for (int start = 0; start < samples + tapsPerPhase; start += stretch)
        {
            const int length = std::min (stretch, samples + tapsPerPhase - start);
            for (int j = 0; j < length + tapsPerPhase; ++j)
            {
                // x[j] is sample start - 32 + j, so x + tapsPerPhase - k at index m is sample
                // start + m - k, the term x[m - k] of the sum.
                const int i = start - tapsPerPhase + j;
                x[(size_t) j] = i >= 0 && i < samples ? channel[i] : 0.0;
            }
            for (int p = 0; p < oversampling; ++p)
            {
                std::fill (y.begin(), y.begin() + length, 0.0);
                for (int k = 0; k < tapsPerPhase; ++k)
                    juce::FloatVectorOperations::addWithMultiply (y.data(), x.data() + tapsPerPhase - k, h[(size_t) (oversampling * k + p)], length);
                const auto range = juce::FloatVectorOperations::findMinAndMax (y.data(), length);
                // Takes the larger of the negative minimum and the maximum over every phase and
                // channel; squaring before decibels gives 20 log10 of the peak.
                peak = std::max ({ peak, -range.getStart(), range.getEnd() });
            }
        }
    }
    return decibels (peak * peak);
}

std::vector<float> monoSegment (const juce::AudioBuffer<float>& audio, int start, int length)
{
    // Start is clamped first and length to what remains, e.g. a 100-sample buffer with start 90
    // and length 50 gives 10 samples.
    start = std::clamp (start, 0, audio.getNumSamples());
    length = std::clamp (length, 0, audio.getNumSamples() - start);
    std::vector<float> mono ((size_t) length, 0.0f);
    // The max keeps the scale finite for a buffer with no channels, which yields zeros.
    const float scale = 1.0f / (float) std::max (1, audio.getNumChannels());
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < length; ++i)
            mono[(size_t) i] += audio.getSample (c, start + i) * scale;
    return mono;
}

// E.g. 48 kHz with fftSize 4096 gives 2049 bins of about 11.72 Hz each.
PowerSpectrum::PowerSpectrum (const std::vector<float>& signal, double sampleRate, int fftSize)
    : bins ((size_t) fftSize / 2 + 1, 0.0), binHz (sampleRate / fftSize)
{
    RealFFT fft (fftSize);
    jassert (fft.canTransform (fftSize));
    const auto window = hann (fftSize);
    std::vector<float> frame ((size_t) fftSize);
    const int length = (int) signal.size();

    // The first frame is always taken, zero-padded if the signal is short; later ones only when
    // whole. Length 10000 with 4096 gives starts 0, 2048 and 4096, and samples past 8192 are left
    // out. Powers are summed, not averaged.
    for (int start = 0; start == 0 || start + fftSize <= length; start += fftSize / 2)
    {
        for (int i = 0; i < fftSize; ++i)
            frame[(size_t) i] = start + i < length ? (float) (signal[(size_t) (start + i)] * window[(size_t) i]) : 0.0f;
        addPowers (fft, frame, bins);
    }
}

double PowerSpectrum::energy (double lowHz, double highHz) const
{
    // first rounds up and last rounds down, clamped to the last bin; a range between two bins
    // makes first exceed last, and the sum is 0.
    const auto first = (size_t) std::max (0.0, std::ceil (lowHz / binHz));
    const auto last = std::min (bins.size() - 1, (size_t) std::max (0.0, std::floor (highHz / binHz)));
    double sum = 0.0;
    for (auto k = first; k <= last && first <= last; ++k)
        sum += bins[k];
    return sum;
}

double PowerSpectrum::total() const
{
    return std::accumulate (bins.begin(), bins.end(), 0.0);
}

double PowerSpectrum::shareDb (double lowHz, double highHz) const
{
    const double all = total();
    return all > 0.0 ? decibels (energy (lowHz, highHz) / all) : -200.0;
}

double PowerSpectrum::shareNearDb (double frequency, double semitones) const
{
    // E.g. one semitone around 440 Hz spans about 415.3 to 466.2 Hz.
    const double factor = std::exp2 (semitones / 12.0);
    return shareDb (frequency / factor, frequency * factor);
}

double PowerSpectrum::peakFrequency (double lowHz, double highHz) const
{
    size_t best = 0;
    // best == 0 doubles as nothing found, so an empty range returns 0 Hz; the strict comparison
    // keeps the lowest of equal maxima.
    for (size_t k = (size_t) std::ceil (lowHz / binHz); k < bins.size() && (double) k * binHz <= highHz; ++k)
        if (best == 0 || bins[k] > bins[best])
            best = k;
    return (double) best * binHz;
}

double sideToMidDb (const juce::AudioBuffer<float>& audio)
{
    // Only channels 0 and 1 are read; a second channel is required.
    if (audio.getNumChannels() < 2)
        return -200.0;
    double mid = 0.0, side = 0.0;
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const double l = audio.getSample (0, i), r = audio.getSample (1, i);
        // Both sums skip the 1/2 of mid and side, which cancels in the ratio.
        mid += (l + r) * (l + r);
        side += (l - r) * (l - r);
    }
    return mid > 0.0 ? decibels (side / mid) : -200.0;
}

double correlation (const std::vector<float>& a, const std::vector<float>& b)
{
    // Only the first n samples of the longer vector are used; zero variance in either gives 0.
    const size_t n = std::min (a.size(), b.size());
    double ab = 0.0, aa = 0.0, bb = 0.0, sa = 0.0, sb = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        sa += a[i];
        sb += b[i];
    }
    const double ma = n > 0 ? sa / (double) n : 0.0, mb = n > 0 ? sb / (double) n : 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double x = a[i] - ma, y = b[i] - mb;
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
}

Track featureTrack (const std::vector<float>& signal, double sampleRate, Feature feature, int hopSamples)
{
    constexpr int frameSize = 2048;
    RealFFT fft (frameSize);
    const auto window = hann (frameSize);
    std::vector<float> frame ((size_t) frameSize);
    std::vector<double> powers ((size_t) frameSize / 2 + 1);
    const double binHz = sampleRate / frameSize;
    const int length = (int) signal.size();

    Track track;
    // E.g. 48000 / 256 gives 187.5 values per second.
    track.framesPerSecond = sampleRate / hopSamples;
    for (int centre = 0; centre < length; centre += hopSamples)
    {
        for (int i = 0; i < frameSize; ++i)
        {
            const int at = centre - frameSize / 2 + i;
            frame[(size_t) i] = at >= 0 && at < length ? (float) (signal[(size_t) at] * window[(size_t) i]) : 0.0f;
        }

        if (feature == Feature::level)
        {
            double sum = 0.0;
            for (const auto x : frame)
                sum += (double) x * x;
            // Dividing by 0.375 times the frame size undoes the Hann window's mean square for a
            // steady signal; the 1.0e-12 floor puts silence at -120 dB.
            track.values.push_back (decibels (sum / (frameSize * 0.375) + 1.0e-12));
            continue;
        }

        std::fill (powers.begin(), powers.end(), 0.0);
        addPowers (fft, frame, powers);
        double weighted = 0.0, sum = 0.0;
        // At 48 kHz with 2048 points, bins are 23.4375 Hz wide, so the sum starts at bin 2.
        for (size_t k = (size_t) std::ceil (30.0 / binHz); k < powers.size() && (double) k * binHz <= 16000.0; ++k)
        {
            weighted += powers[k] * (double) k * binHz;
            sum += powers[k];
        }
        // A silent frame gets centroid 1 Hz, which is 0 semitones.
        const double centroid = sum > 0.0 ? weighted / sum : 1.0;
        track.values.push_back (12.0 * std::log2 (std::max (centroid, 1.0)));
    }
    return track;
}

double modulationAmplitude (const Track& track, double rateHz)
{
    const auto n = track.values.size();
    if (n == 0)
        return 0.0;
    const double mean = std::accumulate (track.values.begin(), track.values.end(), 0.0) / (double) n;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        // One DFT bin at rateHz over the mean-removed track; 2 |X| / n gives the amplitude of a
        // sinusoid that fits whole cycles in the track.
        const double phase = 2.0 * pi * rateHz * (double) i / track.framesPerSecond;
        re += (track.values[i] - mean) * std::cos (phase);
        im += (track.values[i] - mean) * std::sin (phase);
    }
    return 2.0 * std::sqrt (re * re + im * im) / (double) n;
}

StepMovement stepMovement (const Track& track, double stepSeconds)
{
    const double framesPerStep = stepSeconds * track.framesPerSecond;
    std::vector<double> medians, spreads;
    // Only whole steps are used; e.g. 0.5 s at 187.5 frames per second is 93.75 frames per step.
    for (int step = 0; (double) (step + 1) * framesPerStep <= (double) track.values.size(); ++step)
    {
        // Step 0 of 93.75 frames takes frames 24 to 69; the max with first + 1 keeps at least one
        // frame when the middle half is too narrow.
        const auto first = (size_t) std::ceil ((step + 0.25) * framesPerStep);
        const auto last = (size_t) std::floor ((step + 0.75) * framesPerStep);
        std::vector<double> inside (track.values.begin() + (std::ptrdiff_t) first,
                                    track.values.begin() + (std::ptrdiff_t) std::max (first + 1, last));
        medians.push_back (median (inside));
        spreads.push_back (standardDeviation (inside));
    }

    StepMovement movement;
    movement.between = standardDeviation (medians);
    // The 1.0e-3 floor keeps contrast finite when the steps are flat inside.
    movement.contrast = movement.between / std::max (median (spreads), 1.0e-3);
    return movement;
}

Trend trend (const Track& track)
{
    const auto n = track.values.size();
    if (n < 2)
        return {};
    // Times and values are held as float so correlation can take them; the slope is their
    // covariance over the variance of time.
    std::vector<float> times (n), values (n);
    double st = 0.0, sv = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        times[i] = (float) ((double) i / track.framesPerSecond);
        values[i] = (float) track.values[i];
        st += times[i];
        sv += values[i];
    }
    const double mt = st / (double) n, mv = sv / (double) n;
    double tv = 0.0, tt = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        tv += (times[i] - mt) * (values[i] - mv);
        tt += (times[i] - mt) * (times[i] - mt);
    }
    return { tv / tt, correlation (times, values) };
}
} // namespace audiomeasure
