// cdhost: a small command-line VST3 host for testing the plug-in the way a
// DAW loads it.
//
//   cdhost info BUNDLE
//   cdhost render BUNDLE IN.wav OUT.wav [--rate R] [--block N] [--tempo BPM]
//          [--set Id=value]... [--automate Id=value@seconds]...
//          [--state FILE] [--component-state FILE] [--save-state FILE]
//   cdhost tone OUT.wav [--seconds S] [--rate R]
//
// A value is the parameter's own text ("50", "1:1"); "@0.25" sets the
// normalised value. --state restores a state saved with --save-state;
// --component-state hands the plug-in module a file's bytes as its own state
// (what it wrote itself, or a damaged copy). Errors go to stderr with exit
// code 1 (2 for bad usage).

#include "PluginHost.h"

#include <iostream>

namespace
{
constexpr const char* usage =
    "usage:\n"
    "  cdhost info BUNDLE\n"
    "  cdhost render BUNDLE IN.wav OUT.wav [--rate R] [--block N] [--tempo BPM]\n"
    "         [--set Id=value]... [--automate Id=value@seconds]... [--state FILE]\n"
    "         [--component-state FILE] [--save-state FILE]\n"
    "  cdhost tone OUT.wav [--seconds S] [--rate R]\n";

struct UsageError
{
    juce::String message;
};

double parseNumber (const juce::String& text, double lo, double hi, const juce::String& what)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789.-+eE")
        || juce::String (t.getDoubleValue()).isEmpty())
        throw UsageError { "bad number for " + what + ": '" + text + "'" };
    const double v = t.getDoubleValue();
    if (! std::isfinite (v) || v < lo || v > hi)
        throw UsageError { what + " must be between " + juce::String (lo) + " and " + juce::String (hi) + ": '" + text + "'" };
    return v;
}

// Splits "Id=value" at its first '='.
std::pair<juce::String, juce::String> splitAssignment (const juce::String& text)
{
    const int eq = text.indexOfChar ('=');
    if (eq <= 0)
        throw UsageError { "expected Id=value, got '" + text + "'" };
    return { text.substring (0, eq), text.substring (eq + 1) };
}

struct Arguments
{
    juce::StringArray positional;
    juce::StringPairArray single;
    juce::StringArray sets, automations;
};

Arguments parseArguments (const juce::StringArray& args, int first, const juce::StringArray& singleOptions)
{
    Arguments result;
    for (int i = first; i < args.size(); ++i)
    {
        const auto& a = args[i];
        if (! a.startsWith ("--"))
        {
            result.positional.add (a);
            continue;
        }
        if (i + 1 >= args.size())
            throw UsageError { "missing value after " + a };
        const auto value = args[++i];
        if (a == "--set")
            result.sets.add (value);
        else if (a == "--automate")
            result.automations.add (value);
        else if (singleOptions.contains (a))
            result.single.set (a, value);
        else
            throw UsageError { "unknown option " + a };
    }
    return result;
}

void printParameterLine (const cdhost::HostedPlugin& plugin, int index)
{
    auto* p = plugin.instance->getParameters()[index];
    std::cout << "  " << index << "  id=" << plugin.ids[index] << "  name=\"" << p->getName (64) << "\""
              << "  default=\"" << p->getText (p->getDefaultValue(), 64) << "\""
              << "  range=\"" << p->getText (0.0f, 64) << "\"..\"" << p->getText (1.0f, 64) << "\""
              << "  steps=" << p->getNumSteps()
              << "  value=\"" << p->getCurrentValueAsText() << "\"\n";
}

int runInfo (const juce::StringArray& args)
{
    const auto parsed = parseArguments (args, 2, {});
    if (parsed.positional.size() != 1)
        throw UsageError { "info takes one bundle path" };

    juce::String error;
    auto plugin = cdhost::loadPlugin (juce::File::getCurrentWorkingDirectory().getChildFile (parsed.positional[0]),
                                      44100.0, 512, 2, error);
    if (plugin == nullptr)
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    const auto& instance = *plugin->instance;
    const auto description = instance.getPluginDescription();
    std::cout << "name: " << description.name << "\n"
              << "vendor: " << description.manufacturerName << "\n"
              << "version: " << description.version << "\n"
              << "category: " << description.category << "\n"
              << "inputs: " << instance.getTotalNumInputChannels() << " ("
              << (instance.getBusCount (true) > 0 ? instance.getBus (true, 0)->getName() : juce::String()) << ")\n"
              << "outputs: " << instance.getTotalNumOutputChannels() << " ("
              << (instance.getBusCount (false) > 0 ? instance.getBus (false, 0)->getName() : juce::String()) << ")\n"
              << "latency: " << instance.getLatencySamples() << "\n"
              << "programs: " << plugin->instance->getNumPrograms() << "\n"
              << "parameters: " << instance.getParameters().size() << "\n";
    for (int i = 0; i < instance.getParameters().size(); ++i)
        printParameterLine (*plugin, i);
    return 0;
}

int runRender (const juce::StringArray& args)
{
    const auto parsed = parseArguments (args, 2, { "--rate", "--block", "--tempo", "--state", "--component-state", "--save-state" });
    if (parsed.positional.size() != 3)
        throw UsageError { "render takes BUNDLE IN.wav OUT.wav" };

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto bundle = cwd.getChildFile (parsed.positional[0]);
    const auto inFile = cwd.getChildFile (parsed.positional[1]);
    const auto outFile = cwd.getChildFile (parsed.positional[2]);

    cdhost::RenderOptions options;
    if (parsed.single.containsKey ("--block"))
        options.blockSize = (int) parseNumber (parsed.single["--block"], 1, 65536, "--block");
    if (parsed.single.containsKey ("--tempo"))
        options.tempo = parseNumber (parsed.single["--tempo"], 1, 999, "--tempo");
    for (const auto& a : parsed.automations)
    {
        const auto [id, rest] = splitAssignment (a);
        const int at = rest.lastIndexOfChar ('@');
        if (at <= 0)
            throw UsageError { "expected Id=value@seconds, got '" + a + "'" };
        options.automation.push_back ({ parseNumber (rest.substring (at + 1), 0, 1e6, "automation time"), id, rest.substring (0, at) });
    }

    juce::String error;
    juce::AudioBuffer<float> input;
    double fileRate = 0.0;
    if (! cdhost::readAudioFile (inFile, input, fileRate, error))
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    const double rate = parsed.single.containsKey ("--rate") ? parseNumber (parsed.single["--rate"], 8000, 384000, "--rate")
                                                             : fileRate;

    auto plugin = cdhost::loadPlugin (bundle, rate, options.blockSize, 2, error);
    if (plugin == nullptr)
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    for (const auto* option : { "--state", "--component-state" })
    {
        if (! parsed.single.containsKey (option))
            continue;

        juce::MemoryBlock state;
        const auto stateFile = cwd.getChildFile (parsed.single[option]);
        if (! stateFile.loadFileAsData (state))
        {
            std::cerr << "error: cannot read state file " << stateFile.getFullPathName() << "\n";
            return 1;
        }
        if (juce::String (option) == "--state")
            cdhost::restoreState (*plugin, state);
        else
            cdhost::restoreComponentState (*plugin, state);
    }

    for (const auto& s : parsed.sets)
    {
        const auto [id, value] = splitAssignment (s);
        if (! cdhost::setParameterFromText (*plugin, id, value, error))
        {
            std::cerr << "error: " << error << "\n";
            return 1;
        }
    }

    cdhost::RenderResult result;
    if (! cdhost::render (*plugin, input, rate, options, result, error)
        || ! cdhost::writeAudioFile (outFile, result.output, rate, error))
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    if (parsed.single.containsKey ("--save-state"))
    {
        const auto stateFile = cwd.getChildFile (parsed.single["--save-state"]);
        const auto state = cdhost::saveState (*plugin);
        if (! stateFile.replaceWithData (state.getData(), state.getSize()))
        {
            std::cerr << "error: cannot write state file " << stateFile.getFullPathName() << "\n";
            return 1;
        }
    }

    std::cout << "latency: " << result.latencySamples << "\n"
              << "realtime factor: " << juce::String (result.realTimeFactor, 1) << "\n"
              << "wrote: " << outFile.getFullPathName() << "\n";
    return 0;
}

// A short phrase of our own for demos and smoke tests: a bright, slightly
// breathy sawtooth voice singing a few notes.
int runTone (const juce::StringArray& args)
{
    const auto parsed = parseArguments (args, 2, { "--seconds", "--rate" });
    if (parsed.positional.size() != 1)
        throw UsageError { "tone takes one output path" };
    const double seconds = parsed.single.containsKey ("--seconds") ? parseNumber (parsed.single["--seconds"], 0.1, 600, "--seconds") : 4.0;
    const double rate = parsed.single.containsKey ("--rate") ? parseNumber (parsed.single["--rate"], 8000, 384000, "--rate") : 48000.0;

    const int total = (int) (seconds * rate);
    juce::AudioBuffer<float> audio (2, total);
    const double notes[] = { 57, 60, 64, 62, 57, 55 };
    juce::Random noise (1234);
    double phase = 0.0;
    for (int i = 0; i < total; ++i)
    {
        const double t = i / rate;
        const double note = notes[(int) (t / 0.5) % 6];
        const double vibrato = 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 5.5 * t);
        const double freq = 440.0 * std::pow (2.0, (note + vibrato - 69.0) / 12.0);
        phase += freq / rate;
        phase -= std::floor (phase);
        const double saw = 2.0 * phase - 1.0;
        const double env = juce::jmin (1.0, std::fmod (t, 0.5) * 40.0) * 0.35;
        const float sample = (float) (env * saw + 0.01 * (noise.nextFloat() * 2.0f - 1.0f));
        audio.setSample (0, i, sample);
        audio.setSample (1, i, sample);
    }

    juce::String error;
    if (! cdhost::writeAudioFile (juce::File::getCurrentWorkingDirectory().getChildFile (parsed.positional[0]), audio, rate, error))
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::StringArray args;
    for (int i = 0; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        if (args.size() < 2)
            throw UsageError { "no command given" };
        const auto command = args[1];
        if (command == "info")
            return runInfo (args);
        if (command == "render")
            return runRender (args);
        if (command == "tone")
            return runTone (args);
        throw UsageError { "unknown command '" + command + "'" };
    }
    catch (const UsageError& e)
    {
        std::cerr << "error: " << e.message << "\n" << usage;
        return 2;
    }
}
