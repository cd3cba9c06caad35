#pragma once

#include "PluginHost.h"

#include <gtest/gtest.h>

// Paths of the artefacts this build made, and small helpers for tests that
// load the bundle through the test host.
namespace hosttest
{
// The .vst3 bundle: two levels above the folder of its binary.
inline juce::File bundle() { return juce::File (COBALT_VST3_BINARY_DIR).getParentDirectory().getParentDirectory(); }
inline juce::File hostTool() { return juce::File (COBALT_HOST_PATH); }

// Loads the bundle at the given rate and block size; fails the test if it cannot.
inline std::unique_ptr<cdhost::HostedPlugin> load (double rate = 48000.0, int block = 512, int channels = 2)
{
    juce::String error;
    auto plugin = cdhost::loadPlugin (bundle(), rate, block, channels, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// A stereo test signal: a sawtooth at freq Hz with a little noise, at 0.3 peak.
inline juce::AudioBuffer<float> sawtooth (double rate, double seconds, double freq = 110.0)
{
    const int n = (int) (rate * seconds);
    juce::AudioBuffer<float> audio (2, n);
    juce::Random noise (1234);
    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        phase += freq / rate;
        phase -= std::floor (phase);
        const float s = (float) (0.3 * (2.0 * phase - 1.0)) + 0.003f * (noise.nextFloat() - 0.5f);
        audio.setSample (0, i, s);
        audio.setSample (1, i, s * 0.9f);
    }
    return audio;
}

// A stereo impulse of 1 at sample at, in silence of length samples.
inline juce::AudioBuffer<float> impulse (int length, int at)
{
    juce::AudioBuffer<float> audio (2, length);
    audio.clear();
    for (int ch = 0; ch < 2; ++ch)
        audio.setSample (ch, at, 1.0f);
    return audio;
}

// The sample of the largest magnitude on the first channel (the first of equals).
inline int loudestSample (const juce::AudioBuffer<float>& audio)
{
    int found = -1;
    float loudest = 0.0f;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (std::abs (audio.getSample (0, i)) > loudest)
        {
            loudest = std::abs (audio.getSample (0, i));
            found = i;
        }
    return found;
}

// The command, run through a shell after the shell's commands in prefix: the shell's exit code
// is 128 plus the signal's number when a signal ended the command (139: a segmentation fault),
// where juce::ChildProcess reads 0 for the command's own.
inline juce::StringArray throughShell (const juce::StringArray& command, const juce::String& prefix = {})
{
    juce::StringArray result { "/bin/sh", "-c", prefix + "\"$0\" \"$@\"" };
    result.addArray (command);
    return result;
}

// Runs the command-line host and returns its exit code (see throughShell); output collects
// stdout and stderr. With addressSpaceKilobytes above 0 the host runs under that address space
// limit, so an allocation that memory overcommit would let through fails.
inline int runHostTool (const juce::StringArray& args, juce::String& output, long addressSpaceKilobytes = 0)
{
    juce::StringArray command { hostTool().getFullPathName() };
    command.addArray (args);
    command = throughShell (command, addressSpaceKilobytes > 0 ? "ulimit -v " + juce::String (addressSpaceKilobytes) + " && " : juce::String());
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -1;
    output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return (int) process.getExitCode();
}

// Sets a parameter by its text as a host would; fails the test if the text is refused.
inline void set (cdhost::HostedPlugin& plugin, const juce::String& id, const juce::String& text)
{
    juce::String error;
    ASSERT_TRUE (cdhost::setParameterFromText (plugin, id, text, error)) << error;
}

using TextSettings = std::vector<std::pair<juce::String, juce::String>>;

// The factory presets' folder in the source tree.
inline juce::File factoryPresetFolder() { return juce::File (COBALT_SOURCE_DIR).getChildFile ("resources/presets"); }

// A factory preset's values as a host types them, by id, read from its file
// in the source tree; empty when unreadable.
inline TextSettings factoryPreset (const juce::String& name)
{
    TextSettings settings;
    const auto xml = juce::XmlDocument::parse (factoryPresetFolder().getChildFile (name + ".cdprs"));
    const auto* dict = xml != nullptr ? xml->getChildByName ("dict") : nullptr;
    for (auto* key = dict != nullptr ? dict->getFirstChildElement() : nullptr; key != nullptr; key = key->getNextElement())
    {
        auto* value = key->getNextElement();
        if (value == nullptr)
            break;
        if (key->hasTagName ("key") && (value->hasTagName ("real") || value->hasTagName ("string")))
            settings.emplace_back (key->getAllSubText(), value->getAllSubText());
        key = value;
    }
    return settings;
}

// The names of every factory preset, sorted.
inline juce::StringArray factoryPresetNames()
{
    juce::StringArray names;
    for (const auto& file : factoryPresetFolder().findChildFiles (juce::File::findFiles, false, "*.cdprs"))
        names.add (file.getFileNameWithoutExtension());
    names.sort (false);
    return names;
}

// Renders the input through the plug-in; fails the test if the render does not run.
inline cdhost::RenderResult renderWith (cdhost::HostedPlugin& plugin, const juce::AudioBuffer<float>& input, double rate,
                                        cdhost::RenderOptions options = {})
{
    cdhost::RenderResult result;
    juce::String error;
    EXPECT_TRUE (cdhost::render (plugin, input, rate, options, result, error)) << error;
    return result;
}
} // namespace hosttest
