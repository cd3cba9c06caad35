// The effect as a host runs it, beside a peer pitch tracker, in one process on
// the same input: our VST3 bundle and the x42 autotune LV2 (fat1), both hosted
// through JUCE, at 48 kHz. One run prints every figure we hold ourselves to:
//   - real time per channel and stereo at 512-sample blocks, at the defaults
//     and on the most expensive path;
//   - the 99th-percentile and the worst 64-sample block (tracker frames
//     included) as a share of the block's duration;
//   - create + prepare of an instance: the first in the process (module load
//     and scan shown apart) and the median of the later ones;
//   - the peer's real time per channel and the ratio of ours to it.
// Real-time factors are audio seconds times channels over processing seconds;
// each figure is the median of several passes (the best is shown beside it).
// Run it pinned to one core: taskset -c 3 cobalt_peer_bench
//
//     cobalt_peer_bench [VST3 bundle] [--seconds S] [--passes N] [--instances N]
//
// With --instructions it counts instructions instead, over 4 s of audio
// unless --seconds says otherwise (PeerInstructions.cpp).

#include "PeerHosting.h"
#include "PeerInstructions.h"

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

using peer::createAndPrepare;
using peer::findParameter;
using peer::makeInput;
using peer::peerName;
using peer::peerUri;
using peer::sampleRate;

constexpr int hostBlock = 512;
constexpr int smallBlock = 64;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The host's view of one plug-in: its description once scanned, and how long
// the first scan and instance took.
struct Module
{
    explicit Module (juce::AudioPluginFormat& f) : format (f) {}

    juce::AudioPluginFormat& format;
    std::unique_ptr<juce::PluginDescription> description;
    std::unique_ptr<juce::AudioPluginInstance> first;
    double scanMs = 0.0;       // module load and scan, as a host's plug-in scan does
    double firstCreateMs = 0.0; // create + prepare of the first instance, module loaded
};

bool open (Module& module, const juce::String& identifier, int channels, int block)
{
    juce::OwnedArray<juce::PluginDescription> types;
    const auto scanStart = Clock::now();
    module.format.findAllTypesForFile (types, identifier);
    module.scanMs = 1000.0 * secondsSince (scanStart);
    if (types.isEmpty())
        return false;

    module.description = std::make_unique<juce::PluginDescription> (*types[0]);
    const auto start = Clock::now();
    module.first = createAndPrepare (module.format, *module.description, channels, block);
    module.firstCreateMs = 1000.0 * secondsSince (start);
    return module.first != nullptr;
}

// Median and fastest create + prepare of later instances (each destroyed before the next).
std::pair<double, double> laterCreations (Module& module, int channels, int count)
{
    std::vector<double> ms;
    for (int i = 0; i < count; ++i)
    {
        const auto start = Clock::now();
        auto instance = createAndPrepare (module.format, *module.description, channels, hostBlock);
        ms.push_back (1000.0 * secondsSince (start));
        if (instance == nullptr)
            break;
    }
    return { median (ms), ms.empty() ? 0.0 : *std::min_element (ms.begin(), ms.end()) };
}

struct Timing
{
    double perChannel = 0.0; // real time per channel, median of the passes
    double bestPerChannel = 0.0;
    double p99Percent = 0.0;   // 99th-percentile block as a share of its duration, median of the passes
    double worstPercent = 0.0; // slowest block as a share of its duration, median of the passes
    double worstOfAll = 0.0;   // slowest block of all passes
};

Timing measure (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input, int block, int passes)
{
    const int channels = std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    const int length = input.getNumSamples() / block * block;
    const double duration = block / sampleRate;
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    std::vector<double> blockSeconds;
    blockSeconds.reserve ((size_t) (length / block));

    std::vector<double> perChannel, p99, worst;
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
        perChannel.push_back ((double) length * channels / sampleRate / busy);
        p99.push_back (100.0 * blockSeconds[blockSeconds.size() * 99 / 100] / duration);
        worst.push_back (100.0 * blockSeconds.back() / duration);
    }

    Timing timing;
    timing.perChannel = median (perChannel);
    timing.bestPerChannel = *std::max_element (perChannel.begin(), perChannel.end());
    timing.p99Percent = median (p99);
    timing.worstPercent = median (worst);
    timing.worstOfAll = *std::max_element (worst.begin(), worst.end());
    return timing;
}

// The most expensive path: algorithm 0 with the waveform swept by LFO 1, the
// cutoff by LFO 2, every routing slot busy, the sequencer smoothing and
// randomising (the kernel benchmark's settings). Texts are what the plug-in
// itself reads; a destination is its position in the list.
struct Setting
{
    const char* id;
    const char* text;   // read through the parameter, or null
    int destination;    // list position, when text is null
};

const Setting expensivePath[] = {
    { "Algorithm", "0", 0 },         { "Intensity", "1", 0 },          { "Amount", "60", 0 },
    { "Stereo", "60", 0 },           { "Lfo1Destination1", nullptr, 4 }, { "Lfo1Amount1", "80", 0 },
    { "Lfo1FreeRate", "2", 0 },      { "Lfo1Destination2", nullptr, 3 }, { "Lfo1Amount2", "20", 0 },
    { "Lfo2Destination1", nullptr, 6 }, { "Lfo2Amount1", "-60", 0 },   { "Lfo2SyncMode", "1", 0 },
    { "Lfo2Destination2", nullptr, 11 }, { "Lfo2Amount2", "30", 0 },
    { "EnvelopeDestination1", nullptr, 5 }, { "EnvelopeAmount1", "40", 0 },
    { "EnvelopeDestination2", nullptr, 13 }, { "EnvelopeAmount2", "-30", 0 },
    { "SequencerDestination1", nullptr, 1 }, { "SequencerAmount1", "50", 0 },
    { "SequencerDestination2", nullptr, 17 }, { "SequencerAmount2", "40", 0 },
    { "SequencerRandomness", "60", 0 }, { "SequencerSmooth", "40", 0 }, { "SequencerLength", "16", 0 },
};

bool setExpensivePath (juce::AudioPluginInstance& instance, int block)
{
    for (const auto& setting : expensivePath)
    {
        auto* p = findParameter (instance, setting.id);
        if (p == nullptr)
        {
            std::printf ("no parameter %s\n", setting.id);
            return false;
        }
        const auto steps = p->getNumSteps();
        const float value = setting.text != nullptr ? p->getValueForText (setting.text)
                                                    : (float) setting.destination / (float) std::max (1, steps - 1);
        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
    }
    // The wrapper hands parameter changes to the processor with the next block
    // (never longer than the one it was prepared for).
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    buffer.clear();
    instance.processBlock (buffer, midi);
    return true;
}

void printRate (const char* what, const Timing& t, int channels)
{
    std::printf ("  %-34s %8.1fx per channel  %8.1fx %s  (best %.1fx per channel)\n", what, t.perChannel,
                 t.perChannel / channels, channels == 2 ? "stereo" : "mono  ", t.bestPerChannel);
}

void printBlocks (const char* what, const Timing& t)
{
    std::printf ("  %-34s p99 %5.2f %%  worst %5.2f %% (median of passes; worst of all %.2f %%)\n", what, t.p99Percent,
                 t.worstPercent, t.worstOfAll);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::String bundle = COBALT_BUNDLE_PATH;
    double seconds = 10.0;
    int passes = 5;
    int instances = 20;
    bool instructions = false, underCallgrind = false, secondsGiven = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--seconds" && i + 1 < argc)
        {
            seconds = juce::jlimit (1.0, 600.0, juce::String (argv[++i]).getDoubleValue());
            secondsGiven = true;
        }
        else if (arg == "--passes" && i + 1 < argc)
            passes = juce::jlimit (1, 100, juce::String (argv[++i]).getIntValue());
        else if (arg == "--instances" && i + 1 < argc)
            instances = juce::jlimit (1, 1000, juce::String (argv[++i]).getIntValue());
        else if (arg == "--instructions")
            instructions = true;
        else if (arg == "--measure")
            underCallgrind = true;
        else
            bundle = juce::File::getCurrentWorkingDirectory().getChildFile (arg).getFullPathName();
    }
    if (instructions)
        return peer::countInstructions (bundle, secondsGiven ? seconds : 4.0, underCallgrind);

    const auto input = makeInput (2, (int) (seconds * sampleRate));
    std::printf ("48 kHz, %.0f s of audio, median of %d passes, %d later instances\n", seconds, passes, instances);

    // Creation first, while the module is not yet loaded.
    juce::VST3PluginFormat vst3;
    Module ours (vst3);
    if (! open (ours, juce::File (bundle).getFullPathName(), 2, hostBlock))
    {
        std::printf ("our plug-in did not load from %s\n", bundle.toRawUTF8());
        return 1;
    }
    const auto [oursLaterMs, oursFastestMs] = laterCreations (ours, 2, instances);

    std::printf ("TORVIN Cobalt Drift (VST3)\n");
    std::printf ("  create + prepare, first instance   %7.2f ms (module load and scan before it %.2f ms)\n",
                 ours.firstCreateMs, ours.scanMs);
    std::printf ("  create + prepare, later instances  %7.2f ms median, %.2f ms fastest\n", oursLaterMs, oursFastestMs);

    const auto defaults = measure (*ours.first, input, hostBlock, passes);
    printRate ("defaults, 512-sample blocks", defaults, 2);

    auto small = createAndPrepare (vst3, *ours.description, 2, smallBlock);
    if (small != nullptr)
        printBlocks ("defaults, 64-sample blocks", measure (*small, input, smallBlock, passes));

    auto expensive = createAndPrepare (vst3, *ours.description, 2, hostBlock);
    if (expensive != nullptr && setExpensivePath (*expensive, hostBlock))
    {
        printRate ("most expensive path, 512 blocks", measure (*expensive, input, hostBlock, passes), 2);
        auto expensiveSmall = createAndPrepare (vst3, *ours.description, 2, smallBlock);
        if (expensiveSmall != nullptr && setExpensivePath (*expensiveSmall, smallBlock))
            printBlocks ("most expensive path, 64 blocks", measure (*expensiveSmall, input, smallBlock, passes));
    }

    juce::LV2PluginFormat lv2;
    Module peer (lv2);
    if (! open (peer, peerUri, 1, hostBlock))
    {
        std::printf ("%s: not installed (Debian package x42-plugins); no ratio\n", peerName);
        return 0;
    }
    const auto [peerLaterMs, peerFastestMs] = laterCreations (peer, 1, instances);
    const auto peerTiming = measure (*peer.first, input, hostBlock, passes);
    std::printf ("%s\n", peerName);
    std::printf ("  create + prepare, first instance   %7.2f ms (module load and scan before it %.2f ms)\n",
                 peer.firstCreateMs, peer.scanMs);
    std::printf ("  create + prepare, later instances  %7.2f ms median, %.2f ms fastest\n", peerLaterMs, peerFastestMs);
    printRate ("512-sample blocks", peerTiming, 1);
    std::printf ("ratio, ours / peer, real time per channel at 512-sample blocks: %.2f\n",
                 defaults.perChannel / peerTiming.perChannel);
    return 0;
}
