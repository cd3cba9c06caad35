#include "AudioMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace audiomeasure;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Two channels of seconds at rate, sample i of channel c = f (c, i / rate), called in time order.
juce::AudioBuffer<float> makeAudio (double seconds, double rate, const std::function<double (int, double)>& f)
{
    juce::AudioBuffer<float> audio (2, (int) std::lround (seconds * rate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i, (float) f (c, i / rate));
    return audio;
}

std::vector<float> monoOf (const juce::AudioBuffer<float>& audio)
{
    return monoSegment (audio, 0, audio.getNumSamples());
}
} // namespace

// A full-scale 1 kHz sine in one channel reads -3.01 LUFS at any rate; the
// gate ignores a much quieter stretch and silence; the high shelf makes 10 kHz louder.
TEST (AudioMeasures, IntegratedLoudnessOfSines)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const auto oneChannel = makeAudio (3.0, rate, [] (int c, double t) { return c == 0 ? std::sin (2 * pi * 1000 * t) : 0.0; });
        EXPECT_NEAR (integratedLoudness (oneChannel, rate), -3.01, 0.05);
        const auto both = makeAudio (3.0, rate, [] (int, double t) { return 0.1 * std::sin (2 * pi * 1000 * t); });
        EXPECT_NEAR (integratedLoudness (both, rate), -20.0, 0.05);
    }

    const auto loudThenQuiet = makeAudio (4.0, 48000.0, [] (int, double t) {
        return (t < 2.0 ? 0.1 : 0.003) * std::sin (2 * pi * 1000 * t);
    });
    // The blocks across the step (three quarters, half and a quarter loud) pass the gate too.
    const double withEdge = -20.0 + decibels ((17.0 + 0.75 + 0.5 + 0.25) / 20.0);
    EXPECT_NEAR (integratedLoudness (loudThenQuiet, 48000.0), withEdge, 0.02);

    const auto soundThenSilence = makeAudio (6.0, 48000.0, [] (int, double t) { return t < 2.0 ? 0.1 * std::sin (2 * pi * 1000 * t) : 0.0; });
    EXPECT_NEAR (integratedLoudness (soundThenSilence, 48000.0), withEdge, 0.02);
    EXPECT_EQ (integratedLoudness (makeAudio (1.0, 48000.0, [] (int, double) { return 0.0; }), 48000.0), -200.0);
    EXPECT_EQ (integratedLoudness (makeAudio (0.3, 48000.0, [] (int, double) { return 0.5; }), 48000.0), -200.0);

    const auto high = makeAudio (3.0, 48000.0, [] (int, double t) { return 0.1 * std::sin (2 * pi * 10000 * t); });
    EXPECT_NEAR (integratedLoudness (high, 48000.0), -20.0 + 3.3, 0.5);
}

// A sine at a quarter of the rate sampled 45 degrees off its peaks: the samples
// reach 0.707, the wave itself 1.0. A slow sine's true peak is its sample peak.
TEST (AudioMeasures, TruePeakFindsPeaksBetweenSamples)
{
    const auto between = makeAudio (0.1, 48000.0, [] (int, double t) { return std::sin (2 * pi * 12000 * t + pi / 4); });
    EXPECT_NEAR (decibels (between.getMagnitude (0, between.getNumSamples()) * between.getMagnitude (0, between.getNumSamples())), -3.01, 0.01);
    EXPECT_NEAR (truePeakDb (between), 0.0, 0.2);

    const auto slow = makeAudio (0.1, 48000.0, [] (int, double t) { return 0.5 * std::sin (2 * pi * 100 * t); });
    EXPECT_NEAR (truePeakDb (slow), -6.02, 0.02);
}

TEST (AudioMeasures, SpectrumSharesAndPeaks)
{
    const auto audio = makeAudio (1.0, 44100.0, [] (int, double t) {
        return std::sin (2 * pi * 440 * t) + 0.5 * std::sin (2 * pi * 3520 * t);
    });
    const PowerSpectrum spectrum (monoOf (audio), 44100.0, 4096);
    EXPECT_NEAR (spectrum.shareDb (3000.0, 22050.0), decibels (0.25 / 1.25), 0.05);
    EXPECT_NEAR (spectrum.shareNearDb (440.0, 0.5), decibels (1.0 / 1.25), 0.05);
    EXPECT_LT (spectrum.shareNearDb (220.0, 0.5), -60.0);
    EXPECT_NEAR (spectrum.peakFrequency (100.0, 1000.0), 440.0, 44100.0 / 4096);

    // A signal shorter than one frame is zero-padded, not dropped.
    const auto shortTone = makeAudio (0.05, 44100.0, [] (int, double t) { return std::sin (2 * pi * 1000 * t); });
    EXPECT_NEAR (PowerSpectrum (monoOf (shortTone), 44100.0, 4096).shareNearDb (1000.0, 1.0), 0.0, 0.3);
}

TEST (AudioMeasures, StereoWidthAndCorrelation)
{
    const auto audio = makeAudio (0.5, 44100.0, [] (int c, double t) { return (c == 0 ? 1.0 : 0.5) * std::sin (2 * pi * 300 * t); });
    EXPECT_NEAR (sideToMidDb (audio), decibels ((0.5 * 0.5) / (1.5 * 1.5)), 0.01);
    EXPECT_EQ (sideToMidDb (makeAudio (0.5, 44100.0, [] (int, double t) { return std::sin (2 * pi * 300 * t); })), -200.0);

    const std::vector<float> a { 1, 2, 3, 4 }, b { -2, -4, -6, -8 }, flat { 1, 1, 1, 1 };
    EXPECT_NEAR (correlation (a, b), -1.0, 1e-12);
    EXPECT_EQ (correlation (a, flat), 0.0);
}

// Movement is found at its rate and of its size: a level wobble, pitch steps on a grid, a glide.
TEST (AudioMeasures, TracksMeasureMovement)
{
    constexpr double rate = 44100.0;
    const auto wobble = makeAudio (2.0, rate, [] (int, double t) {
        return std::pow (10.0, (-20.0 + 3.0 * std::sin (2 * pi * 4 * t)) / 20.0) * std::sin (2 * pi * 1000 * t);
    });
    const auto level = featureTrack (monoOf (wobble), rate, Feature::level);
    EXPECT_NEAR (modulationAmplitude (level, 4.0), 3.0, 0.3);
    EXPECT_LT (modulationAmplitude (level, 6.0), 0.3);

    // An octave up every other 1/8 s, then the same steps off the grid.
    double phase = 0.0;
    const auto steps = makeAudio (2.0, rate, [&phase] (int c, double t) {
        if (c == 0)
            phase += 2 * pi * ((int) (t / 0.125) % 2 == 0 ? 500.0 : 1000.0) / rate;
        return std::sin (phase);
    });
    const auto centroid = featureTrack (monoOf (steps), rate, Feature::centroid);
    const auto onGrid = stepMovement (centroid, 0.125);
    EXPECT_NEAR (onGrid.between, 6.2, 0.5);
    EXPECT_GT (onGrid.contrast, 5.0);
    EXPECT_LT (stepMovement (centroid, 0.1).contrast, onGrid.contrast / 2.0);

    phase = 0.0;
    const auto glide = makeAudio (2.0, rate, [&phase] (int c, double t) {
        if (c == 0)
            phase += 2 * pi * 200.0 * std::exp2 (t) / rate;
        return std::sin (phase);
    });
    const auto rise = trend (featureTrack (monoOf (glide), rate, Feature::centroid));
    EXPECT_NEAR (rise.slope, 12.0, 1.0);
    EXPECT_GT (rise.correlation, 0.99);
}
