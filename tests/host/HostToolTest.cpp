/*
 * Checks the bundle two ways: loaded in-process through the test host, where the description and
 * buses a host scans are read directly, and through the command-line host tool started as a child
 * process. runHostTool runs each tool command inside a shell, so a command ended by a signal
 * yields the shell's exit code. The tool's tone command first writes an input file that the render
 * and argument cases read, and the temporary folders are deleted at the end of each test that
 * makes one.
 */
#include "HostFixture.h"

// The identity a host sees when it scans the bundle.
TEST (HostedPlugin, PublishesItsIdentityAndStereoBuses)
{
    // Loads with the fixture's defaults: 48 kHz, blocks of 512, two channels.
    auto plugin = hosttest::load();
    ASSERT_NE (plugin, nullptr);
    const auto description = plugin->instance->getPluginDescription();
    EXPECT_EQ (description.name, "TORVIN Cobalt Drift");
    EXPECT_EQ (description.manufacturerName, "TORVIN");
    EXPECT_EQ (description.version, "1.3.0");
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_FALSE (description.isInstrument);

    auto& instance = *plugin->instance;
    ASSERT_EQ (instance.getBusCount (true), 1);
    ASSERT_EQ (instance.getBusCount (false), 1);
    EXPECT_EQ (instance.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance.getBus (false, 0)->getName(), "Output");
    // With exactly one bus on each side, two channels in total means each bus is stereo.
    EXPECT_EQ (instance.getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance.getTotalNumOutputChannels(), 2);
}

TEST (HostTool, InfoAndRenderRunOnTheBundle)
{
    // createTempFile only picks an unused name; createDirectory turns it into a folder for this
    // test's input, output and state files.
    const auto dir = juce::File::createTempFile ("hosttool");
    ASSERT_TRUE (dir.createDirectory());
    const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav"), state = dir.getChildFile ("state.bin");

    juce::String output;
    ASSERT_EQ (hosttest::runHostTool ({ "info", hosttest::bundle().getFullPathName() }, output), 0) << output;
    EXPECT_TRUE (output.contains ("name: TORVIN Cobalt Drift")) << output;
    EXPECT_TRUE (output.contains ("vendor: TORVIN")) << output;
    EXPECT_TRUE (output.contains ("version: 1.3.0")) << output;

    // Half a second at 44100 Hz is 22050 samples, the length the rendered file must keep.
    ASSERT_EQ (hosttest::runHostTool ({ "tone", in.getFullPathName(), "--seconds", "0.5", "--rate", "44100" }, output), 0) << output;
    // A block of 441 samples divides the 22050-sample input into exactly 50 blocks.
    ASSERT_EQ (hosttest::runHostTool ({ "render", hosttest::bundle().getFullPathName(), in.getFullPathName(),
                                        out.getFullPathName(), "--block", "441", "--ppq-grid", "1920", "--start", "0.25",
                                        "--save-state", state.getFullPathName() },
                                      output),
               0)
        << output;
    EXPECT_TRUE (output.contains ("latency: ")) << output;
    EXPECT_TRUE (output.contains ("realtime factor: ")) << output;

    juce::AudioBuffer<float> rendered;
    double rate = 0.0;
    juce::String error;
    ASSERT_TRUE (cdhost::readAudioFile (out, rendered, rate, error)) << error;
    EXPECT_EQ (rate, 44100.0);
    EXPECT_EQ (rendered.getNumChannels(), 2);
    // The output has the input's length, 0.5 × 44100 = 22050 samples, so the render neither trims
    // nor pads.
    EXPECT_EQ (rendered.getNumSamples(), 22050);
    // The state the render saved is more than 8 bytes long.
    EXPECT_GT (state.getSize(), 8);

    dir.deleteRecursively();
}

TEST (HostTool, RefusesBadArgumentsWithAMessage)
{
    const auto bundle = hosttest::bundle().getFullPathName();
    const auto dir = juce::File::createTempFile ("hosttool");
    ASSERT_TRUE (dir.createDirectory());
    const auto in = dir.getChildFile ("in.wav").getFullPathName();
    const auto out = dir.getChildFile ("out.wav").getFullPathName();
    juce::String output;
    // The tone file is a readable input for the cases below; the "not a bundle" case hands this
    // existing non-plug-in path to info.
    ASSERT_EQ (hosttest::runHostTool ({ "tone", in, "--seconds", "0.2" }, output), 0) << output;

    struct Case
    {
        const char* name;
        juce::StringArray args;
        const char* message;
    };
    // Each message is a fragment that the output must contain, not the whole line, so the wording
    // around it may change.
    const std::vector<Case> cases {
        { "no command", {}, "no command" },
        { "unknown command", { "bogus" }, "unknown command" },
        { "missing bundle", { "info", "/nonexistent/Missing.vst3" }, "no plug-in" },
        { "not a bundle", { "info", in }, "not a loadable" },
        { "missing input", { "render", bundle, "/nonexistent/in.wav", out }, "cannot read audio" },
        { "bad block", { "render", bundle, in, out, "--block", "abc" }, "bad number" },
        { "zero block", { "render", bundle, in, out, "--block", "0" }, "--block must be" },
        { "bad rate", { "render", bundle, in, out, "--rate", "-5" }, "--rate must be" },
        { "bad tempo", { "render", bundle, in, out, "--tempo", "nan" }, "bad number" },
        { "zero ppq grid", { "render", bundle, in, out, "--ppq-grid", "0" }, "--ppq-grid must be" },
        { "start out of range", { "render", bundle, in, out, "--start", "-2e6" }, "--start must be" },
        { "tempo change without time", { "render", bundle, in, out, "--tempo-change", "90" }, "takes A@B" },
        { "tempo change at bar 1", { "render", bundle, in, out, "--tempo-ramp", "90@0" }, "--tempo-ramp must be" },
        { "two tempo changes at once", { "render", bundle, in, out, "--tempo-change", "90@1", "--tempo-ramp", "80@1" }, "rising times" },
        { "bad locate", { "render", bundle, in, out, "--locate", "x@1" }, "bad number" },
        { "unknown option", { "render", bundle, in, out, "--frobnicate", "1" }, "unknown option" },
        { "missing value", { "render", bundle, in, out, "--tempo" }, "missing value" },
        { "unknown parameter", { "render", bundle, in, out, "--set", "NoSuchId=1" }, "unknown parameter" },
        { "set without value", { "render", bundle, in, out, "--set", "NoEquals" }, "expected Id=value" },
        { "bad normalised value", { "render", bundle, in, out, "--set", "Bypass=@7" }, "out of 0..1" },
        { "bad automation", { "render", bundle, in, out, "--automate", "Bypass=1" }, "expected Id=value@seconds" },
        { "missing state file", { "render", bundle, in, out, "--state", "/nonexistent/state.bin" }, "cannot read state" },
        { "too many paths", { "render", bundle, in, out, "extra" }, "render takes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int code = hosttest::runHostTool (c.args, output);
        EXPECT_NE (code, 0) << output;
        EXPECT_TRUE (output.contains ("error: ")) << output;
        EXPECT_TRUE (output.contains (c.message)) << output;
    }
    // Checked once, after every case has run: if any refused render had written the output file,
    // this fails.
    EXPECT_FALSE (juce::File (out).exists()) << "a refused render writes nothing";
    dir.deleteRecursively();
}

// Choices and switches reach hosts as steps, one per value; everything else
// is continuous (the host's largest step count).
TEST (HostTool, InfoShowsTheStepsOfEveryChoiceAndSwitch)
{
    juce::String output;
    ASSERT_EQ (hosttest::runHostTool ({ "info", hosttest::bundle().getFullPathName() }, output), 0) << output;

    // Step counts by id; any parameter that is not listed must report the continuous value
    // instead.
    std::map<juce::String, int> expected {
        { "SourceChannel", 3 }, { "Algorithm", 3 }, { "Ratio", 15 }, { "Intensity", 3 },
        { "Lfo1SyncMode", 2 }, { "Lfo1SyncRate", 21 }, { "Lfo1Waveform", 6 }, { "Lfo1Destination1", 11 },
        { "Lfo1Destination2", 11 }, { "Lfo2SyncMode", 2 }, { "Lfo2SyncRate", 21 }, { "Lfo2Waveform", 6 },
        { "Lfo2Destination1", 15 }, { "Lfo2Destination2", 15 },
        { "EnvelopeDestination1", 19 }, { "EnvelopeDestination2", 19 },
        { "SequencerLength", 15 }, { "SequencerStepsPerBeat", 11 }, { "SequencerSnap", 2 },
        { "SequencerDestination1", 23 }, { "SequencerDestination2", 23 }, { "Bypass", 2 },
    };
    // Produces Step01Curve through Step16Curve, each with 5 steps.
    for (int step = 1; step <= 16; ++step)
        expected[juce::String::formatted ("Step%02dCurve", step)] = 5;

    int lines = 0;
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        // Only a parameter line has a field after "  id="; the id runs up to the next double
        // space, and any other line yields an empty id and is skipped.
        const auto id = line.fromFirstOccurrenceOf ("  id=", false, false).upToFirstOccurrenceOf ("  ", false, false);
        if (id.isEmpty())
            continue;
        ++lines;
        SCOPED_TRACE (id);
        // The last "  steps=" field on the line is used; a missing field reads as 0 through
        // getIntValue and so fails against any expected count.
        const auto steps = line.fromLastOccurrenceOf ("  steps=", false, false).upToFirstOccurrenceOf ("  ", false, false);
        const auto found = expected.find (id);
        // 0x7fffffff is the largest int, the value expected for every id that is not in the map.
        EXPECT_EQ (steps.getIntValue(), found != expected.end() ? found->second : 0x7fffffff);
    }
    // Ties the test to the number of parameter lines the tool prints: adding or removing a
    // parameter changes this count.
    EXPECT_EQ (lines, 81);
}

// A crash of the host in a test run says where it happened: the backtrace of every thread, the
// module's among them, and the exit code of the signal (a shell here plays the crash).
TEST (HostTool, ACrashPrintsTheBacktraceOfEveryThread)
{
    const auto log = juce::File::createTempFile ("crash.log");
    // sh -c passes the tool, bundle and log paths as $0, $1 and $2. The host runs in the
    // background while the shell polls every 0.05 s until the log shows "created" or the host has
    // exited. It then sends SIGSEGV, waits, and appends the host's exit status.
    const juce::String script = "\"$0\" lifecycle \"$1\" --hold 600000 >\"$2\" 2>&1 & host=$!; "
                                "until grep -q created \"$2\" || ! kill -0 $host 2>/dev/null; do sleep 0.05; done; "
                                "kill -SEGV $host; wait $host; echo \"status: $?\" >>\"$2\"";
    juce::ChildProcess shell;
    ASSERT_TRUE (shell.start (juce::StringArray { "/bin/sh", "-c", script, hosttest::hostTool().getFullPathName(),
                                                  hosttest::bundle().getFullPathName(), log.getFullPathName() }));
    // Bounds the whole script at 120 seconds; the hold is far longer, so the signal is what ends
    // the host.
    ASSERT_TRUE (shell.waitForProcessToFinish (120000));
    const auto output = log.loadFileAsString();
    log.deleteFile();

    // Proves the instance was created before the signal arrived, so the crash happened with the
    // module loaded.
    ASSERT_TRUE (output.contains ("created: 1")) << output;
    EXPECT_TRUE (output.contains ("cdhost: crashed with signal 11")) << output;
    // 139 is 128 + 11, the shell's status for a command ended by SIGSEGV.
    EXPECT_TRUE (output.trim().endsWith ("status: 139")) << output;
    // The signal and exit-code checks above still run before the skip; only the all-threads
    // backtrace depends on gdb.
    if (output.contains ("no gdb on PATH"))
        GTEST_SKIP() << "gdb is not installed: only the crashing thread's backtrace is printed";

    juce::StringArray threads;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("Thread "))
            threads.add (line);
    EXPECT_GE (threads.size(), 3) << output; // the host's, the module's message thread and its timer
    EXPECT_TRUE (output.contains ("TORVIN Cobalt Drift.so")) << output;
    EXPECT_TRUE (output.contains (" in main ")) << output;
}
