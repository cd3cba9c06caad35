// Instructions per second of mono audio, ours beside the x42 autotune LV2
// (fat1), counted by callgrind in one run: the count that a shared machine's
// load does not move, where the real-time factors of cobalt_peer_bench do.
// Both plug-ins are hosted through JUCE at 48 kHz, mono in and out, on the
// same input, at blocks of 64 and 512 samples: ours at its start-up preset
// and at every Algorithm and Intensity, the peer at its defaults.
//
// Only the plug-ins' own work is counted: every instruction run inside a
// plug-in's module, and below it, from the host's calls into it while the
// host processes (the host's buffers and wrappers are left out). The program
// runs itself under valgrind (callgrind) and reads the counts back:
//
//     cobalt_peer_bench --instructions [VST3 bundle] [--seconds S]
//
// Running it takes some minutes; valgrind must be installed.

#include "PeerInstructions.h"
#include "PeerHosting.h"

#include <valgrind/callgrind.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <map>
#include <vector>

namespace
{
using peer::sampleRate;

constexpr int blocks[] = { 64, 512 };
constexpr double warmUpSeconds = 0.5;
const char* const ourModule = "TORVIN Cobalt Drift.so";
const char* const peerModule = "/fat1.so";

juce::String label (const juce::String& plugin, int block, const juce::String& setting)
{
    return plugin + " " + juce::String (block) + " " + setting;
}

// Processes the input in blocks; only the stretch after the warm-up is counted.
void run (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input, int block, const juce::String& name)
{
    juce::AudioBuffer<float> buffer (1, block);
    juce::MidiBuffer midi;
    const int warmUp = (int) (warmUpSeconds * sampleRate) / block * block;
    const int length = input.getNumSamples() / block * block;
    for (int start = 0; start < length; start += block)
    {
        if (start == warmUp)
            CALLGRIND_TOGGLE_COLLECT;
        buffer.copyFrom (0, 0, input, 0, start, block);
        midi.clear();
        instance.processBlock (buffer, midi);
    }
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT (name.toRawUTF8());
}

bool setOurs (juce::AudioPluginInstance& instance, int algorithm, int intensity, int block)
{
    for (const auto& [id, value] : { std::pair { "Algorithm", algorithm }, std::pair { "Intensity", intensity } })
    {
        auto* p = peer::findParameter (instance, id);
        if (p == nullptr)
            return false;
        p->setValueNotifyingHost (p->getValueForText (juce::String (value)));
    }
    // The wrapper hands the changes over with the next block.
    juce::AudioBuffer<float> silence (1, block);
    silence.clear();
    juce::MidiBuffer midi;
    instance.processBlock (silence, midi);
    return true;
}

std::unique_ptr<juce::PluginDescription> describe (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, identifier);
    return types.isEmpty() ? nullptr : std::make_unique<juce::PluginDescription> (*types[0]);
}

// Under valgrind: every measurement, each dumped under its label.
int measure (const juce::String& bundle, double seconds)
{
    const auto input = peer::makeInput (1, (int) ((warmUpSeconds + seconds) * sampleRate));
    juce::VST3PluginFormat vst3;
    const auto ours = describe (vst3, juce::File (bundle).getFullPathName());
    if (ours == nullptr)
    {
        std::printf ("our plug-in did not load from %s\n", bundle.toRawUTF8());
        return 1;
    }
    juce::LV2PluginFormat lv2;
    const auto theirs = describe (lv2, peer::peerUri);

    for (int block : blocks)
    {
        if (auto instance = peer::createAndPrepare (vst3, *ours, 1, block))
            run (*instance, input, block, label ("ours", block, "start-up"));
        for (int algorithm = 0; algorithm < 3; ++algorithm)
            for (int intensity = 0; intensity < 3; ++intensity)
                if (auto instance = peer::createAndPrepare (vst3, *ours, 1, block); instance != nullptr
                    && setOurs (*instance, algorithm, intensity, block))
                    run (*instance, input, block, label ("ours", block, juce::String (algorithm) + "/" + juce::String (intensity)));
        if (theirs != nullptr)
            if (auto instance = peer::createAndPrepare (lv2, *theirs, 1, block))
                run (*instance, input, block, label ("peer", block, "defaults"));
    }
    return 0;
}

// The instructions a dump counts inside the module whose path holds `module`:
// the inclusive cost of every call into it from outside it.
long long callsInto (const juce::StringArray& lines, const char* module)
{
    std::map<juce::String, juce::String> objects;
    const auto object = [&objects] (const juce::String& spec) {
        const auto id = spec.upToFirstOccurrenceOf (")", true, false);
        const auto name = spec.fromFirstOccurrenceOf (")", false, false).trim();
        if (name.isNotEmpty())
            objects[id] = name;
        return objects[id];
    };

    juce::String current, nextCallee, callee;
    bool costFollows = false;
    long long total = 0;
    for (const auto& line : lines)
    {
        if (line.startsWith ("ob="))
            current = object (line.substring (3));
        else if (line.startsWith ("cob="))
            nextCallee = object (line.substring (4));
        else if (line.startsWith ("calls="))
        {
            callee = nextCallee.isNotEmpty() ? nextCallee : current;
            nextCallee.clear();
            costFollows = true;
        }
        else if (costFollows && line.isNotEmpty())
        {
            costFollows = false;
            if (callee.contains (module) && ! current.contains (module))
                total += juce::StringArray::fromTokens (line, " ", "").strings.getLast().getLargeIntValue();
        }
    }
    return total;
}

// Runs this program under callgrind and prints what it counted.
int report (const juce::String& bundle, double seconds)
{
    const auto folder = juce::File::createTempFile ("cobalt-peer-instructions");
    folder.createDirectory();
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::ChildProcess valgrind;
    const juce::StringArray command { "valgrind", "--tool=callgrind", "--collect-atstart=no", "--separate-threads=yes",
                                      "--callgrind-out-file=" + folder.getChildFile ("counts").getFullPathName(),
                                      self, bundle, "--seconds", juce::String (seconds), "--instructions", "--measure" };
    std::printf ("counting under callgrind (some minutes)...\n");
    std::fflush (stdout);
    if (! valgrind.start (command, juce::ChildProcess::wantStdOut))
    {
        std::printf ("valgrind did not start\n");
        return 1;
    }
    const auto output = valgrind.readAllProcessOutput();
    valgrind.waitForProcessToFinish (-1);

    // One dump per measurement and thread; the host's calls come from its main thread (1).
    std::map<juce::String, double> perSecond;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "counts*"))
    {
        juce::StringArray lines;
        file.readLines (lines);
        juce::String name, thread = "1";
        for (const auto& line : lines)
        {
            if (line.startsWith ("desc: Trigger: Client Request: "))
                name = line.fromFirstOccurrenceOf ("Client Request: ", false, false).trim();
            else if (line.startsWith ("thread:"))
                thread = line.fromFirstOccurrenceOf (":", false, false).trim();
            else if (line.startsWith ("positions:"))
                break;
        }
        if (name.isEmpty() || thread != "1")
            continue;
        perSecond[name] = (double) callsInto (lines, name.startsWith ("ours") ? ourModule : peerModule) / seconds;
    }
    folder.deleteRecursively();
    if (perSecond.empty())
    {
        std::printf ("nothing was counted:\n%s\n", output.trim().toRawUTF8());
        return 1;
    }

    std::printf ("\nmillions of instructions per second of mono audio at 48 kHz (the plug-ins' process calls)\n");
    std::printf ("%-32s", "");
    for (int block : blocks)
        std::printf ("  %10s %5s", ("block " + juce::String (block)).toRawUTF8(), "ratio");
    std::printf ("\n");
    const auto row = [&perSecond] (const juce::String& title, const juce::String& plugin, const juce::String& setting) {
        std::printf ("%-32s", title.toRawUTF8());
        for (int block : blocks)
        {
            const auto found = perSecond.find (label (plugin, block, setting));
            const auto peerFound = perSecond.find (label ("peer", block, "defaults"));
            if (found == perSecond.end())
            {
                std::printf ("  %10s %5s", "-", "");
                continue;
            }
            const double ratio = peerFound != perSecond.end() && peerFound->second > 0.0 ? found->second / peerFound->second : 0.0;
            std::printf ("  %10.2f %5s", found->second / 1.0e6, ratio > 0.0 ? juce::String (ratio, 2).toRawUTF8() : "");
        }
        std::printf ("\n");
    };
    row (peer::peerName, "peer", "defaults");
    row ("ours, start-up preset", "ours", "start-up");
    for (int algorithm = 0; algorithm < 3; ++algorithm)
        for (int intensity = 0; intensity < 3; ++intensity)
            row ("ours, Algorithm " + juce::String (algorithm) + ", Intensity " + juce::String (intensity), "ours",
                 juce::String (algorithm) + "/" + juce::String (intensity));
    std::printf ("(ratio: ours / %s)\n", perSecond.count (label ("peer", 64, "defaults")) != 0 ? "peer" : "peer, not installed");
    return 0;
}
} // namespace

int peer::countInstructions (const juce::String& bundle, double seconds, bool underCallgrind)
{
    return underCallgrind ? measure (bundle, seconds) : report (bundle, seconds);
}
