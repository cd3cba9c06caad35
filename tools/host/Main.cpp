// cdhost: a small command-line VST3 host for testing the plug-in the way a
// DAW loads it.
//
//   cdhost info BUNDLE
//   cdhost render BUNDLE IN.wav OUT.wav [--rate R] [--block N] [--tempo BPM]
//          [--tempo-change BPM@SECONDS]... [--tempo-ramp BPM@SECONDS]...
//          [--ppq-grid N] [--no-beats] [--start SECONDS] [--locate TO@AT]...
//          [--set Id=value]... [--automate Id=value@seconds]...
//          [--state FILE] [--component-state FILE] [--save-state FILE]
//   cdhost tone OUT.wav [--seconds S] [--rate R]
//   cdhost editor BUNDLE [--plain-parent] [STEP]...
//   cdhost lifecycle BUNDLE [--loops N] [--hold MS] [--leave STAGE] [--exit-pause MS]
//
// A value is the parameter's own text ("50", "1:1"); "@0.25" sets the
// normalised value. --ppq-grid N rounds the beat position the host reports to
// 1/N beat, as some hosts do (Ardour: 1920), while the sample position stays
// exact; --no-beats leaves the beat position out (the tempo and the sample
// position stay). --tempo-change and --tempo-ramp make a tempo map: the tempo
// jumps to BPM at SECONDS after bar 1, or moves evenly to it from the point
// before; the host reports the tempo at each block's first sample. --start
// plays the transport from that many seconds on (negative: a count-in before
// bar 1); --locate moves it to TO seconds at AT seconds into the render. An
// automation point or a locate splits the block it falls in, so it takes
// effect at its own sample. --state restores a state saved with --save-state;
// --component-state hands the plug-in module a file's bytes as its own state
// (what it wrote itself, or a damaged copy). Errors go to stderr with exit
// code 1 (2 for bad usage).
//
// editor opens the plug-in's editor in a window on the X display and runs the
// steps in the order given (see usage); it exits with code 3 when the plug-in
// has no editor and 4 without a display. With --plain-parent (anywhere among
// the steps) the view goes into a plain window of the host's that speaks no
// XEmbed and keeps the keyboard focus, with a strip below the view that takes
// the host's keys; after each step the host prints the keys it took.
//
// lifecycle loads the module through its own VST3 entry points, makes an
// instance (component and controller, initialised and connected), keeps it
// for --hold milliseconds (0), terminates it, releases it and leaves the
// module, N times (1). --leave terminated exits the host with the last
// instance terminated but not released and the module not left, as hosts that
// quit without releasing every plug-in do; --leave created exits with it not
// even terminated, as plug-in scanners that make an instance and exit do;
// --leave module leaves the module (ModuleExit) with it neither terminated nor
// released, as a host that unloads the module does, and then exits.
// --exit-pause gives the host a clean-up of its own at exit that takes MS
// milliseconds. Linux only.

#include "DemoPhrase.h"
#if COBALT_HOST_EDITOR
#include "AudioThreadCalls.h"
#include "EditorSession.h"
#include "Soak.h"
#include "XClipboard.h"
#endif
#include "PluginHost.h"

#if JUCE_LINUX
#include "CrashBacktraces.h"
#include "Vst3EditController.h"
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace
{
constexpr const char* usage =
    "usage:\n"
    "  cdhost info BUNDLE\n"
    "  cdhost render BUNDLE IN.wav OUT.wav [--rate R] [--block N] [--tempo BPM]\n"
    "         [--tempo-change BPM@SECONDS]... [--tempo-ramp BPM@SECONDS]...\n"
    "         [--ppq-grid N] [--no-beats] [--start SECONDS] [--locate TO@AT]...\n"
    "         [--set Id=value]... [--automate Id=value@seconds]... [--state FILE]\n"
    "         [--component-state FILE] [--save-state FILE]\n"
    "  cdhost tone OUT.wav [--seconds S] [--rate R]\n"
    "  cdhost editor BUNDLE [--plain-parent] [STEP]...   steps, run in order; each lets the\n"
    "         window run until what it caused has been handled and drawn and the editor's\n"
    "         picture holds still; a click at the spot of the last press comes once the\n"
    "         double-click time has passed (a click of its own):\n"
    "         --set Id=value       sets a parameter as host automation does\n"
    "         --get Id             prints the parameter's value text (\"value: Id=TEXT\")\n"
    "         --size WxH           resizes the window as a DAW does\n"
    "         --page I[/N]         clicks the I-th (from 0) of N page tabs (N = 3)\n"
    "         --browser            clicks the preset name (shows or hides the browser)\n"
    "         --about              clicks the name and version (shows or hides the about panel)\n"
    "         --click X,Y          left click at fractions of the editor's width and height;\n"
    "                              prints the longest the window was held (\"stall: MS\")\n"
    "         --right-click X,Y    right click there\n"
    "         --double-click X,Y   left double-click there\n"
    "         --drag X0,Y0,X1,Y1   left-button drag (fractions of the editor; may leave it)\n"
    "         --drag-grip DX,DY    drags the editor's resize grip (its bottom-right corner)\n"
    "                              by DX, DY pixels; prints the new size\n"
    "         --key NAME           presses a key by its X name (Return, Escape, x, dead_acute,\n"
    "                              Multi_key) with Shift or AltGr held where the layout puts it;\n"
    "                              ctrl+NAME holds Control down around it (ctrl+v pastes)\n"
    "         --wheel X,Y,N        turns the mouse wheel N notches (negative: down) with the\n"
    "                              pointer at fractions of the editor's width and height\n"
    "         --hover X,Y[,X0,Y0,X1,Y1]\n"
    "                              moves the pointer there and holds it; with an area (fractions\n"
    "                              of the editor) lets the window run until what it shows there\n"
    "                              changes, at most a minute (\"hover: MS\", -1 when it did not)\n"
    "         --clipboard TEXT     puts the text (UTF-8) on the clipboard, as another\n"
    "                              application that copied it holds it\n"
    "         --point-host         moves the pointer onto a plain parent's own strip\n"
    "         --scale F            sets the view's content scale (1 to 4) as a HiDPI host\n"
    "                              does; prints the new size\n"
    "         --wait MS            lets the window run for MS milliseconds (where time must\n"
    "                              pass: a retry's pause, a pause between clicks)\n"
    "         --hold MS            holds the message loop for MS milliseconds as soon as the\n"
    "                              next step waits, as a busy machine may hold it\n"
    "         --wait-for FILE      lets the window run until FILE exists (at most a minute)\n"
    "         --shot FILE.png      writes what the screen shows over the editor\n"
    "         --close              closes the window as a DAW does (--reopen opens it again)\n"
    "         --reopen             closes the window and opens it again\n"
    "         --audio-calls N      calls the plug-in's process N times (256 samples) from a\n"
    "                              thread of the host's, a parameter point every 2 ms, the\n"
    "                              window running meanwhile; prints what those calls did on\n"
    "                              that thread (\"audio calls: blocks B points P allocations\n"
    "                              A locks L\"; \"audio calls: not counted\" in a sanitizer build)\n"
    "         --cycles N           closes and opens it N times while two threads render\n"
    "                              audio and move parameters; reports heap growth\n"
    "         --restore-off-thread N  saves the state, moves every parameter, then restores\n"
    "                              the state N times on a host thread (holding the message\n"
    "                              thread meanwhile); reports the restores and values back\n"
    "  cdhost lifecycle BUNDLE [--loops N] [--hold MS] [--leave STAGE] [--exit-pause MS]\n";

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
    juce::StringArray sets, automations, tempoChanges, tempoRamps, locates;
    juce::StringArray flags;
};

// Options that take no value.
const juce::StringArray flagOptions { "--no-beats" };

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
        if (flagOptions.contains (a) && singleOptions.contains (a))
        {
            result.flags.add (a);
            continue;
        }
        if (i + 1 >= args.size())
            throw UsageError { "missing value after " + a };
        const auto value = args[++i];
        if (a == "--set")
            result.sets.add (value);
        else if (a == "--automate")
            result.automations.add (value);
        else if (a == "--tempo-change" && singleOptions.contains (a))
            result.tempoChanges.add (value);
        else if (a == "--tempo-ramp" && singleOptions.contains (a))
            result.tempoRamps.add (value);
        else if (a == "--locate" && singleOptions.contains (a))
            result.locates.add (value);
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
              << "latency: " << cdhost::reportedLatency (*plugin) << "\n"
              << "programs: " << plugin->instance->getNumPrograms() << "\n"
              << "parameters: " << instance.getParameters().size() << "\n";
    for (int i = 0; i < instance.getParameters().size(); ++i)
        printParameterLine (*plugin, i);
    return 0;
}

int runRender (const juce::StringArray& args)
{
    const auto parsed = parseArguments (args, 2, { "--rate", "--block", "--tempo", "--tempo-change", "--tempo-ramp",
                                                   "--ppq-grid", "--no-beats", "--start", "--locate", "--state",
                                                   "--component-state", "--save-state" });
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
    if (parsed.single.containsKey ("--ppq-grid"))
        options.ppqGrid = (int) parseNumber (parsed.single["--ppq-grid"], 1, 1000000, "--ppq-grid");
    if (parsed.single.containsKey ("--start"))
        options.startSeconds = parseNumber (parsed.single["--start"], -1e6, 1e6, "--start");
    options.reportBeats = ! parsed.flags.contains ("--no-beats");

    // "A@B" as two numbers.
    const auto splitAt = [] (const juce::String& text, const juce::String& what) {
        const int at = text.indexOfChar ('@');
        if (at <= 0)
            throw UsageError { what + " takes A@B, got '" + text + "'" };
        return std::pair<juce::String, juce::String> { text.substring (0, at), text.substring (at + 1) };
    };
    for (const auto* option : { "--tempo-change", "--tempo-ramp" })
        for (const auto& a : juce::String (option) == "--tempo-change" ? parsed.tempoChanges : parsed.tempoRamps)
        {
            const auto [bpm, seconds] = splitAt (a, option);
            options.tempoChanges.push_back ({ parseNumber (seconds, 1e-6, 1e6, option), parseNumber (bpm, 1, 999, option),
                                              juce::String (option) == "--tempo-ramp" });
        }
    std::sort (options.tempoChanges.begin(), options.tempoChanges.end(),
               [] (const cdhost::TempoPoint& a, const cdhost::TempoPoint& b) { return a.seconds < b.seconds; });
    for (const auto& a : parsed.locates)
    {
        const auto [to, at] = splitAt (a, "--locate");
        options.locates.push_back ({ parseNumber (at, 0, 1e6, "--locate"), parseNumber (to, -1e6, 1e6, "--locate") });
    }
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
    cdhost::renderDemoPhrase (audio.getWritePointer (0), total, rate);
    audio.copyFrom (1, 0, audio, 0, 0, total);

    juce::String error;
    if (! cdhost::writeAudioFile (juce::File::getCurrentWorkingDirectory().getChildFile (parsed.positional[0]), audio, rate, error))
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    return 0;
}

// "A,B,..." as count numbers between lo and hi.
std::vector<float> parseFractions (const juce::String& text, int count, double lo, double hi, const juce::String& what)
{
    juce::StringArray parts;
    parts.addTokens (text, ",", {});
    if (parts.size() != count)
        throw UsageError { what + " takes " + juce::String (count) + " numbers separated by commas: '" + text + "'" };
    std::vector<float> values;
    for (const auto& part : parts)
        values.push_back ((float) parseNumber (part, lo, hi, what));
    return values;
}

#if COBALT_HOST_EDITOR
juce::String sizeText (juce::Rectangle<int> r)
{
    return juce::String (r.getWidth()) + "x" + juce::String (r.getHeight());
}

// Where the editor's header and page tabs lie, in fractions of its height:
// the header takes 35 and the tabs the next 25 of every 360 units.
constexpr float headerMiddle = 17.5f / 360.0f;
constexpr float tabsMiddle = 47.5f / 360.0f;

// Opens and closes the editor cycles times while two threads render audio and
// move parameters, then measures the heap over more such cycles, after a few
// that fill the caches (and the plug-in's undo history up to its limit).
void runCycles (cdhost::HostedPlugin& plugin, cdhost::EditorSession& session, int cycles)
{
    juce::String error;
    auto reopen = [&] {
        session.close();
        // Painted once: with parameters moving on another thread, the editor's picture moves on.
        if (! session.open (error, false))
            throw std::runtime_error (error.toStdString());
    };

    long blocks = 0, changes = 0;
    {
        cdhost::BackgroundLoad load (plugin, true);
        for (int i = 0; i < cycles; ++i)
            reopen();
        blocks = load.blocks();
        changes = load.changes();
    }

    constexpr int measured = 20;
    long growth = 0;
    {
        cdhost::BackgroundLoad measuredLoad (plugin, true);
        for (int i = 0; i < 3; ++i)
            reopen();
        session.close();
        session.pump (100);
        const auto before = cdhost::heapInUse();
        for (int i = 0; i < measured; ++i)
            reopen();
        session.close();
        session.pump (100);
        growth = (cdhost::heapInUse() - before) / measured;
    }
    session.pump (100);
    const auto closed = cdhost::heapInUse();
    if (! session.open (error))
        throw std::runtime_error (error.toStdString());
    const auto open = cdhost::heapInUse();

    std::cout << "cycles: " << cycles << "  blocks: " << blocks << "  parameter changes: " << changes << "\n"
              << "heap growth per cycle: " << growth << " bytes\n"
              << "open editor heap: " << (open - closed) << " bytes\n";
}

// Saves the state, moves every parameter elsewhere, then restores the state `count` times on a
// thread of the host's own while the window stays open, as hosts that load a project or a preset
// off their UI thread do (the framework's hosting holds its message thread across each restore).
// Prints how many restores returned and how many values came back; ends the host when the
// restores have not all returned within a minute (a frozen restore cannot be ended otherwise).
void restoreOffThread (cdhost::HostedPlugin& plugin, cdhost::EditorSession& session, int count)
{
    juce::MemoryBlock saved;
    plugin.instance->getStateInformation (saved);
    const auto parameters = plugin.instance->getParameters();
    std::vector<float> expected;
    for (auto* parameter : parameters)
        expected.push_back (parameter->getValue());
    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 0.9f : 0.1f);
    session.settle();
    int moved = 0;
    for (int i = 0; i < parameters.size(); ++i)
        moved += std::abs (parameters[i]->getValue() - expected[(size_t) i]) > 1.0e-4f ? 1 : 0;

    std::atomic<int> restored { 0 };
    juce::WaitableEvent allRestored;
    std::thread host ([&] {
        for (int i = 0; i < count; ++i)
        {
            plugin.instance->setStateInformation (saved.getData(), (int) saved.getSize());
            ++restored;
        }
        allRestored.signal();
    });
    // A frozen restore holds the message thread too: a thread of its own ends the host then.
    std::thread watchdog ([&] {
        if (allRestored.wait (60000))
            return;
        std::cout << "restored: " << restored.load() << " of " << count << std::endl;
        std::cerr << "error: a restore from a host thread never returned" << std::endl;
        std::_Exit (1);
    });
    while (restored.load() < count)
        session.pump (10);
    host.join();
    watchdog.join();
    std::cout << "restored: " << restored.load() << " of " << count << std::endl;
    session.settle();

    int back = 0;
    for (int i = 0; i < parameters.size(); ++i)
        back += std::abs (parameters[i]->getValue() - expected[(size_t) i]) <= 1.0e-4f ? 1 : 0;
    std::cout << "values moved: " << moved << " of " << parameters.size() << "\n"
              << "values back: " << back << " of " << parameters.size() << "\n";
}

int runEditor (const juce::StringArray& args)
{
    if (args.size() < 3 || args[2].startsWith ("--"))
        throw UsageError { "editor takes a bundle path, then its steps" };

    // Steps keep their order, so they are read here rather than by parseArguments.
    const juce::StringArray flags { "--browser", "--about", "--close", "--reopen", "--point-host" };
    const juce::StringArray valued { "--set", "--get", "--size", "--page", "--click", "--right-click", "--double-click", "--drag", "--drag-grip", "--key",
                                     "--wheel", "--hover", "--clipboard", "--scale", "--wait", "--hold", "--wait-for", "--shot", "--cycles",
                                     "--restore-off-thread", "--audio-calls", "--soak", "--soak-log" };
    std::vector<std::pair<juce::String, juce::String>> steps;
    bool plainParent = false;
    for (int i = 3; i < args.size(); ++i)
    {
        if (args[i] == "--plain-parent")
            plainParent = true;
        else if (flags.contains (args[i]))
            steps.emplace_back (args[i], juce::String());
        else if (valued.contains (args[i]))
        {
            if (i + 1 >= args.size())
                throw UsageError { "missing value after " + args[i] };
            steps.emplace_back (args[i], args[i + 1]);
            ++i;
        }
        else
            throw UsageError { "unknown editor step " + args[i] };
    }

    if (! plainParent && std::any_of (steps.begin(), steps.end(), [] (const auto& s) { return s.first == "--point-host"; }))
        throw UsageError { "--point-host needs --plain-parent" };

    cdhost::XDisplay display;
    if (! display.isOpen())
    {
        std::cerr << "error: " << display.error() << "\n";
        return 4;
    }

    juce::String error;
    auto plugin = cdhost::loadPlugin (juce::File::getCurrentWorkingDirectory().getChildFile (args[2]), 48000.0, 512, 2, error);
    if (plugin == nullptr)
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    std::cout << "screen: " << display.screenWidth() << "x" << display.screenHeight() << "\n";
    cdhost::XClipboard clipboard;
    cdhost::EditorSession session (*plugin, display, plainParent);
    if (! session.open (error))
    {
        std::cerr << "error: " << error << "\n";
        return plugin->instance->hasEditor() ? 1 : 3;
    }
    // Flushed: a test that reads along may act once the instance and its window exist.
    std::cout << "open: " << sizeText (session.editorBounds()) << std::endl;

    juce::File soakLog;
    for (const auto& [step, value] : steps)
    {
        bool clicked = true;
        if (step == "--set")
        {
            const auto [id, text] = splitAssignment (value);
            if (! cdhost::setParameterFromText (*plugin, id, text, error))
            {
                std::cerr << "error: " << error << "\n";
                return 1;
            }
            session.settle();
        }
        else if (step == "--get")
        {
            auto* parameter = plugin->parameter (value);
            if (parameter == nullptr)
            {
                std::cerr << "error: unknown parameter id: " << value << "\n";
                return 1;
            }
            std::cout << "value: " << value << "=" << parameter->getCurrentValueAsText() << "\n";
        }
        else if (step == "--size")
        {
            juce::StringArray parts;
            parts.addTokens (value, "x", {});
            if (parts.size() != 2)
                throw UsageError { "--size takes WxH: '" + value + "'" };
            session.resize ((int) parseNumber (parts[0], 1, 10000, "--size"), (int) parseNumber (parts[1], 1, 10000, "--size"));
            std::cout << "size: " << sizeText (session.editorBounds()) << "\n";
        }
        else if (step == "--page")
        {
            juce::StringArray parts;
            parts.addTokens (value, "/", {});
            const int count = parts.size() == 2 ? (int) parseNumber (parts[1], 1, 64, "--page") : 3;
            const int page = (int) parseNumber (parts[0], 0, count - 1, "--page");
            clicked = session.click (((float) page + 0.5f) / (float) count, tabsMiddle, false);
        }
        else if (step == "--browser")
            clicked = session.click (0.5f, headerMiddle, false);
        else if (step == "--about")
            clicked = session.click (0.2f, headerMiddle, false);
        else if (step == "--click" || step == "--right-click")
        {
            const auto at = parseFractions (value, 2, 0.0, 1.0, step);
            session.takeLongestStall();
            clicked = session.click (at[0], at[1], step == "--right-click");
            std::cout << "stall: " << juce::String (session.takeLongestStall(), 1) << "\n";
        }
        else if (step == "--double-click")
        {
            const auto at = parseFractions (value, 2, 0.0, 1.0, step);
            clicked = session.doubleClick (at[0], at[1]);
        }
        else if (step == "--drag-grip")
        {
            const auto by = parseFractions (value, 2, -10000.0, 10000.0, step);
            clicked = session.dragGrip (juce::roundToInt (by[0]), juce::roundToInt (by[1]));
            std::cout << "size: " << sizeText (session.editorBounds()) << "\n";
        }
        else if (step == "--drag")
        {
            const auto at = parseFractions (value, 4, -1.0, 4.0, step);
            clicked = session.drag (at[0], at[1], at[2], at[3]);
            std::cout << "size: " << sizeText (session.editorBounds()) << "\n";
        }
        else if (step == "--key")
        {
            if (! session.key (value))
            {
                std::cerr << "error: cannot press the key '" << value << "'\n";
                return 1;
            }
        }
        else if (step == "--wheel")
        {
            const auto at = parseFractions (value, 3, -100.0, 100.0, step);
            if (at[0] < 0.0f || at[0] > 1.0f || at[1] < 0.0f || at[1] > 1.0f || at[2] != std::round (at[2]) || at[2] == 0.0f)
                throw UsageError { "--wheel takes X,Y in 0..1 and a whole number of notches other than 0: '" + value + "'" };
            clicked = session.wheel (at[0], at[1], (int) at[2]);
        }
        else if (step == "--hover")
        {
            juce::StringArray parts;
            parts.addTokens (value, ",", {});
            const auto at = parseFractions (value, parts.size() == 6 ? 6 : 2, 0.0, 1.0, step);
            const auto watched = at.size() == 6 ? juce::Rectangle<float>::leftTopRightBottom (at[2], at[3], at[4], at[5])
                                                : juce::Rectangle<float>();
            int waited = -1;
            clicked = session.hover (at[0], at[1], watched, 60000, waited);
            if (! watched.isEmpty())
                std::cout << "hover: " << waited << std::endl;
        }
        else if (step == "--clipboard")
        {
            if (! clipboard.offer (value.toStdString()))
            {
                std::cerr << "error: cannot own the clipboard\n";
                return 1;
            }
        }
        else if (step == "--point-host")
            clicked = session.pointAtHost();
        else if (step == "--scale")
        {
            session.setContentScale ((float) parseNumber (value, 1, 4, "--scale"));
            std::cout << "size: " << sizeText (session.editorBounds()) << "\n";
        }
        else if (step == "--wait")
            session.pump ((int) parseNumber (value, 0, 600000, "--wait"));
        else if (step == "--hold")
        {
            // What is pending runs first: the held message is the first the next step's wait takes.
            const auto held = (int) parseNumber (value, 0, 60000, "--hold");
            session.drain();
            juce::MessageManager::callAsync ([held] { juce::Thread::sleep (held); });
        }
        else if (step == "--wait-for")
        {
            // Until a test that reads along has done its part (made the file), up to a minute.
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            for (int waited = 0; ! file.exists(); waited += 50)
            {
                if (waited >= 60000)
                {
                    std::cerr << "error: " << file.getFullPathName() << " did not appear\n";
                    return 1;
                }
                session.pump (50);
            }
        }
        else if (step == "--shot")
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            if (! session.screenshot (file, error))
            {
                std::cerr << "error: " << error << "\n";
                return 1;
            }
            // Flushed: a test reading along acts once the picture is on disk.
            std::cout << "shot: " << file.getFullPathName() << " " << sizeText (session.editorBounds()) << std::endl;
        }
        else if (step == "--close")
            session.close();
        else if (step == "--audio-calls")
        {
            if (! cdhost::canCountAudioThreadCalls())
            {
                std::cout << "audio calls: not counted\n";
                continue;
            }
            cdhost::AudioThreadCalls calls;
            if (! cdhost::countAudioThreadCalls (*plugin, (int) parseNumber (value, 1, 1000000, "--audio-calls"),
                                                 [&session] { session.pump (5); }, calls, error))
            {
                std::cerr << "error: " << error << "\n";
                return 1;
            }
            std::cout << "audio calls: blocks " << calls.blocks << " points " << calls.points << " allocations "
                      << calls.allocations << " locks " << calls.locks << "\n";
        }
        else if (step == "--reopen")
        {
            session.close();
            if (! session.open (error))
            {
                std::cerr << "error: " << error << "\n";
                return 1;
            }
            std::cout << "open: " << sizeText (session.editorBounds()) << "\n";
        }
        else if (step == "--cycles")
        {
            try
            {
                runCycles (*plugin, session, (int) parseNumber (value, 1, 100000, "--cycles"));
            }
            catch (const std::runtime_error& e)
            {
                std::cerr << "error: " << e.what() << "\n";
                return 1;
            }
            std::cout << "open: " << sizeText (session.editorBounds()) << "\n";
        }
        else if (step == "--soak-log")
            soakLog = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (step == "--soak")
        {
            juce::StringArray parts;
            parts.addTokens (value, ",", {});
            if (parts.size() != 1 && parts.size() != 5 && parts.size() != 6)
                throw UsageError { "--soak takes S, S,C,R,V,O or S,C,R,V,O,F: '" + value + "'" };
            const auto numbers = parseFractions (value, parts.size(), 0.01, 1.0e6, step);
            cdhost::SoakOptions options;
            options.seconds = numbers[0];
            if (numbers.size() == 6)
                options.childEvery = numbers[5];
            if (numbers.size() >= 5)
            {
                options.clickEvery = numbers[1];
                options.restoreEvery = numbers[2];
                options.saveEvery = numbers[3];
                options.reopenEvery = numbers[4];
            }
            options.blockLog = soakLog;
            if (! cdhost::runSoak (*plugin, session, options, error))
                return 1;
        }
        else if (step == "--restore-off-thread")
            restoreOffThread (*plugin, session, (int) parseNumber (value, 1, 1000, "--restore-off-thread"));

        if (! clicked)
        {
            std::cerr << "error: cannot move the pointer (no XTest extension?)\n";
            return 1;
        }
        if (session.failure().isNotEmpty())
        {
            std::cerr << "error: " << session.failure() << " (after " << step << ")\n";
            return 1;
        }
        for (const auto& key : session.takeHostKeys())
            std::cout << "host key: " << key << "\n";
    }
    session.close();
    return 0;
}
#endif

#if JUCE_LINUX
// The host's own clean-up at exit, in milliseconds.
int exitPauseMilliseconds = 0;

int runLifecycle (const juce::StringArray& args)
{
    const auto parsed = parseArguments (args, 2, { "--loops", "--hold", "--leave", "--exit-pause" });
    if (parsed.positional.size() != 1)
        throw UsageError { "lifecycle takes one bundle path" };
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (parsed.positional[0]);
    const int loops = parsed.single.containsKey ("--loops") ? (int) parseNumber (parsed.single["--loops"], 1, 100000, "--loops") : 1;
    const int hold = parsed.single.containsKey ("--hold") ? (int) parseNumber (parsed.single["--hold"], 0, 600000, "--hold") : 0;
    const auto leave = parsed.single["--leave"];
    if (leave.isNotEmpty() && leave != "terminated" && leave != "created" && leave != "module")
        throw UsageError { "--leave takes terminated, created or module, got '" + leave + "'" };
    if (parsed.single.containsKey ("--exit-pause"))
        exitPauseMilliseconds = (int) parseNumber (parsed.single["--exit-pause"], 0, 60000, "--exit-pause");

    for (int loop = 1; loop <= loops; ++loop)
    {
        auto plugin = std::make_unique<cdhost::Vst3EditController> (bundle);
        if (! plugin->isReady())
        {
            std::cerr << "error: cannot make an instance of " << bundle.getFullPathName() << "\n";
            return 1;
        }
        // Flushed, as everything below: the module writes to the same stream.
        std::cout << "created: " << loop << std::endl;
        std::this_thread::sleep_for (std::chrono::milliseconds (hold));

        if (leave.isNotEmpty() && loop == loops)
        {
            // Registered after the module's own exit handlers, so it runs before them.
            if (exitPauseMilliseconds > 0)
                std::atexit ([] { std::this_thread::sleep_for (std::chrono::milliseconds (exitPauseMilliseconds)); });
            if (leave == "terminated")
            {
                plugin->editController().terminate();
                plugin->audioComponent().terminate();
                std::cout << "terminated: " << loop << std::endl;
            }
            else if (leave == "module")
            {
                plugin->leaveModule();
                std::cout << "left the module: " << loop << std::endl;
            }
            std::cout << "left to the exit: " << loop << std::endl;
            plugin.release(); // never released, the module never left

            break;
        }

        plugin.reset();
        std::cout << "released: " << loop << std::endl;
    }
    return 0;
}
#endif
} // namespace

int main (int argc, char** argv)
{
#if JUCE_LINUX
    // A crash in a test run says where it happened, in every thread.
    cdhost::printBacktracesOnCrash();
#endif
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
        if (command == "editor")
#if COBALT_HOST_EDITOR
            return runEditor (args);
#else
            throw UsageError { "the editor command needs an X display; this build has none" };
#endif
        if (command == "lifecycle")
#if JUCE_LINUX
            return runLifecycle (args);
#else
            throw UsageError { "the lifecycle command loads Linux modules only" };
#endif
        throw UsageError { "unknown command '" + command + "'" };
    }
    catch (const UsageError& e)
    {
        std::cerr << "error: " << e.message << "\n" << usage;
        return 2;
    }
}
