// The effect beside a peer pitch tracker, measured in one process on the same
// input: our VST3 bundle and the x42 autotune LV2 (fat1), both hosted through
// JUCE, at 48 kHz in 512-sample blocks. Prints the real-time factor per channel
// of each (audio seconds times channels over processing seconds; the best of
// several passes, so a preemption by the system does not count), the worst and
// 99th-percentile 64-sample block of ours, and the time to create and prepare
// an instance of each. Run it pinned to one core: taskset -c 3 cobalt_peer_bench
//
//     cobalt_peer_bench [VST3 bundle] [--seconds S] [--passes N]

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;
constexpr int hostBlock = 512;
const char* const peerUri = "http://gareus.org/oss/lv2/fat1";

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// A harmonic-rich tone at 110 Hz with a little noise, as the kernel benchmark uses.
juce::AudioBuffer<float> makeInput (int channels, int length)
{
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> noise { -0.05f, 0.05f };
    juce::AudioBuffer<float> input (channels, length);
    for (int i = 0; i < length; ++i)
    {
        double x = 0.0;
        for (int k = 1; k <= 24; ++k)
            x += std::sin (juce::MathConstants<double>::twoPi * 110.0 * k * i / sampleRate) / k;
        for (int c = 0; c < channels; ++c)
            input.setSample (c, i, (float) ((0.25 - 0.05 * c) * x) + noise (rng));
    }
    return input;
}

struct Loaded
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    double createAndPrepareMs = 0.0;
};

Loaded load (juce::AudioPluginFormat& format, const juce::String& identifier, int channels, int block)
{
    Loaded loaded;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, identifier);
    if (types.isEmpty())
        return loaded;

    juce::String error;
    const auto start = Clock::now();
    loaded.instance = format.createInstanceFromDescription (*types[0], sampleRate, block, error);
    if (loaded.instance == nullptr)
        return loaded;

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    loaded.instance->setBusesLayout (layout);
    loaded.instance->setRateAndBufferSizeDetails (sampleRate, block);
    loaded.instance->prepareToPlay (sampleRate, block);
    loaded.createAndPrepareMs = 1000.0 * secondsSince (start);
    return loaded;
}

struct Timing
{
    double perChannel = 0.0;   // real-time factor per channel, best pass
    double worstPercent = 0.0; // slowest block as a share of its duration, best pass
    double p99Percent = 0.0;
};

Timing measure (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input, int block, int passes)
{
    const int channels = std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    const int length = input.getNumSamples() / block * block;
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    std::vector<double> blockSeconds;
    blockSeconds.reserve ((size_t) (length / block));

    Timing best;
    for (int pass = 0; pass < passes; ++pass)
    {
        double busy = 0.0;
        blockSeconds.clear();
        for (int start = 0; start < length; start += block)
        {
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, input, std::min (c, input.getNumChannels() - 1), start, block);
            midi.clear();
            const auto t = Clock::now();
            instance.processBlock (buffer, midi);
            const double s = secondsSince (t);
            busy += s;
            blockSeconds.push_back (s);
        }
        std::sort (blockSeconds.begin(), blockSeconds.end());
        const double duration = block / sampleRate;
        Timing timing;
        timing.perChannel = (double) length * channels / sampleRate / busy;
        timing.worstPercent = 100.0 * blockSeconds.back() / duration;
        timing.p99Percent = 100.0 * blockSeconds[blockSeconds.size() * 99 / 100] / duration;
        if (timing.perChannel > best.perChannel)
            best = timing;
    }
    return best;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::String bundle = COBALT_BUNDLE_PATH;
    double seconds = 10.0;
    int passes = 5;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--seconds" && i + 1 < argc)
            seconds = juce::jlimit (1.0, 600.0, juce::String (argv[++i]).getDoubleValue());
        else if (arg == "--passes" && i + 1 < argc)
            passes = juce::jlimit (1, 100, juce::String (argv[++i]).getIntValue());
        else
            bundle = arg;
    }

    const auto input = makeInput (2, (int) (seconds * sampleRate));
    std::printf ("48 kHz, %d-sample blocks, %.0f s of audio, best of %d passes\n", hostBlock, seconds, passes);

    juce::VST3PluginFormat vst3;
    auto ours = load (vst3, juce::File (bundle).getFullPathName(), 2, hostBlock);
    if (ours.instance == nullptr)
    {
        std::printf ("our plug-in did not load from %s\n", bundle.toRawUTF8());
        return 1;
    }
    const auto oursTiming = measure (*ours.instance, input, hostBlock, passes);
    std::printf ("%-28s %9.1fx real time per channel (stereo %.1fx)   create+prepare %.2f ms\n", "TORVIN Cobalt Drift",
                 oursTiming.perChannel, oursTiming.perChannel / 2.0, ours.createAndPrepareMs);

    // The worst host block the tracker frames fall into, at 64 samples.
    auto small = load (vst3, juce::File (bundle).getFullPathName(), 2, 64);
    if (small.instance != nullptr)
    {
        const auto t = measure (*small.instance, input, 64, passes);
        std::printf ("%-28s 64-sample blocks: p99 %.2f %%, worst %.2f %% of the block's duration\n", "",
                     t.p99Percent, t.worstPercent);
    }

    juce::LV2PluginFormat lv2;
    auto peer = load (lv2, peerUri, 1, hostBlock);
    if (peer.instance == nullptr)
    {
        std::printf ("%-28s not installed (Debian package x42-plugins)\n", "x42 autotune (fat1.lv2)");
        return 0;
    }
    const auto peerTiming = measure (*peer.instance, input, hostBlock, passes);
    std::printf ("%-28s %9.1fx real time per channel               create+prepare %.2f ms\n", "x42 autotune (fat1.lv2)",
                 peerTiming.perChannel, peer.createAndPrepareMs);
    std::printf ("ratio, ours / peer, per channel: %.2f\n", oursTiming.perChannel / peerTiming.perChannel);
    return 0;
}
