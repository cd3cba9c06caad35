/*
 * Tests the processor's audio path by feeding PluginProcessor instances noise or a periodic
 * signal, block by block, and checking both what reaches the kernel and what comes out. Most cases
 * use RecordingProcessor, whose RecordingKernel records its process calls, the largest call
 * length, the transport, the values prepare handed it and a latency the test can set. The product
 * processor is used only to compare one long block with the same audio split into 512-sample
 * blocks. Every processor goes through prepare before its blocks, and automation points are sent
 * between beginAutomationPoints and the next processBlock.
 */
#include "ProcessorTestSupport.h"
#include "support/AllocationCounter.h"
#include "dsp/maths/NoteScale.h"
#include "processor/HostParameters.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace
{
// A signal that repeats every 100 samples with a peak in every half period,
// so block-peak followers see the same peaks whatever the block length.
juce::AudioBuffer<float> makePeriodicSignal (int samples)
{
    // Channel 1 has the same shape shifted by one radian, and the two sine amplitudes add to 0.55,
    // so no sample leaves ±0.55.
    juce::AudioBuffer<float> buffer (2, samples);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < samples; ++i)
        {
            // x advances 2π every 100 samples, and the third harmonic completes three cycles in
            // that span, so the sum repeats exactly every 100 samples.
            const auto x = juce::MathConstants<double>::twoPi * i / 100.0;
            buffer.setSample (channel, i, (float) (0.4 * std::sin (x + channel) + 0.15 * std::sin (3.0 * x)));
        }
    return buffer;
}

// A factory, so each comparison gets two fresh instances, the input both receive, and the largest
// per-sample difference allowed between the whole-block and split outputs.
struct ProcessorRow
{
    std::string name;
    std::function<std::unique_ptr<PluginProcessor>()> create;
    juce::AudioBuffer<float> input;
    float tolerance;
};

// The recording kernel must match exactly on noise, with tolerance 0; the product is allowed 1e-3
// on the periodic signal.
std::vector<ProcessorRow> processorRows()
{
    return {
        { "recording kernel", [] { return std::make_unique<RecordingProcessor>(); }, makeNoise (2, 10000), 0.0f },
        { "product", [] { return std::make_unique<CobaltDriftProcessor>(); }, makePeriodicSignal (10000), 1.0e-3f },
    };
}

// Sets the rate and block size, then prepares with the same values; the defaults are 44.1 kHz and
// 512.
void prepare (juce::AudioProcessor& processor, double sampleRate = 44100.0, int blockSize = 512)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    // Randomness in the kernel must not make two runs (two instances) differ.
    if (auto* plugin = dynamic_cast<PluginProcessor*> (&processor))
        plugin->kernel->randomSeed.store (1234);
}

// Counts only changes whose details carry latencyChanged and ignores parameter callbacks, so the
// count is the number of latency reports.
struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++latencyReports;
    }
    int latencyReports = 0;
};

// A play head that reports a fixed position.
struct FixedPlayHead : juce::AudioPlayHead
{
    // Returns a copy of position; once position is reset to empty, the processor gets no position
    // info for its block.
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    juce::Optional<PositionInfo> position;
};

// A prepared processor over a recording kernel, and a MIDI buffer for its blocks.
class PreparedProcessor : public ::testing::Test
{
protected:
    void SetUp() override { prepare (processor); }

    RecordingProcessor processor;
    // Members initialise in declaration order, so processor already exists when kernel binds to
    // its recording kernel; swapping the two declarations would bind to an object not yet built.
    RecordingKernel& kernel = processor.recordingKernel();
    juce::MidiBuffer midi;
};
} // namespace

TEST (ProcessorAudio, LongBlockEqualsTheSameAudioInBlocksOf512)
{
    for (const auto& row : processorRows())
    {
        SCOPED_TRACE (row.name);
        auto whole = row.create();
        auto split = row.create();
        // Both instances are prepared identically, seed included, so any difference comes only
        // from how the audio is split.
        prepare (*whole);
        prepare (*split);

        const auto wholeOutput = processInBlocks (*whole, row.input, row.input.getNumSamples());
        const auto splitOutput = processInBlocks (*split, row.input, 512);
        EXPECT_LE (largestDifference (wholeOutput, splitOutput), row.tolerance);
        // The output must also reach above 0.05 somewhere, so two silent outputs cannot pass the
        // comparison.
        EXPECT_GT (wholeOutput.getMagnitude (0, row.input.getNumSamples()), 0.05f);
    }
}

TEST (ProcessorAudio, LongBlockReachesTheKernelInStretchesOfAtMost4096)
{
    RecordingProcessor processor;
    prepare (processor);
    const auto input = makeNoise (2, 10000);
    const auto output = processInBlocks (processor, input, input.getNumSamples());

    // 10000 samples in one block reach the kernel as 4096 + 4096 + 1808, three calls, the largest
    // being 4096.
    EXPECT_EQ (processor.recordingKernel().processCalls.load(), 3);
    EXPECT_EQ (processor.recordingKernel().largestCall.load(), 4096u);

    // Every sample went through the kernel: the output is the input, delayed.
    const auto delay = RecordingKernel::delaySamples;
    float largest = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (output.getSample (channel, i) - (i < delay ? 0.0f : input.getSample (channel, i - delay))));
    EXPECT_EQ (largest, 0.0f);
}

TEST (ProcessorAudio, PointsOfSmoothedParametersActInsideOneKernelCall)
{
    // A point every 32 samples of the Cutoff and the Amount runs no extra kernel call; a choice
    // that jumps, and the sequencer's steps per beat, which the kernel reads once per call, cut
    // the block at their points.
    RecordingProcessor processor;
    prepare (processor);
    // Maps a host parameter id to the index that receiveAutomationPoint takes.
    const auto indexOf = [&processor] (const char* id) { return processor.parameterState.getParameter (id)->getParameterIndex(); };
    auto block = makeNoise (2, 512);
    juce::MidiBuffer midi;
    // A plain block runs first and its calls are then cleared, so processCalls counts only the
    // automated blocks.
    processor.processBlock (block, midi);
    auto& kernel = processor.recordingKernel();
    kernel.processCalls = 0;

    processor.beginAutomationPoints (512);
    // Offsets 31, 63, ..., 511 give sixteen points per parameter: Cutoff rises from about 0.03 to
    // 0.5 and Amount falls from about 0.97 to 0.5.
    for (int offset = 31; offset < 512; offset += 32)
    {
        processor.receiveAutomationPoint (indexOf ("Cutoff"), offset, offset / 1024.0);
        processor.receiveAutomationPoint (indexOf ("Amount"), offset, 1.0 - offset / 1024.0);
    }
    processor.processBlock (block, midi);
    EXPECT_EQ (kernel.processCalls.load(), 1);

    processor.beginAutomationPoints (512);
    processor.receiveAutomationPoint (indexOf ("Cutoff"), 100, 0.25);
    processor.receiveAutomationPoint (indexOf ("Algorithm"), 200, 1.0);
    processor.receiveAutomationPoint (indexOf ("SequencerStepsPerBeat"), 300, 1.0);
    processor.processBlock (block, midi);
    // The counter is not reset, so the expected total is the earlier single call plus two for this
    // block.
    EXPECT_EQ (kernel.processCalls.load(), 1 + 2);
}

TEST (ProcessorAudio, ACutoffPointReachesTheKernelAsTheNoteOfItsFrequency)
{
    // The point goes to the kernel as a note, not through Hz: the note of the
    // frequency the point stands for, across the whole range and at its ends.
    RecordingProcessor processor;
    prepare (processor);
    // host is the Cutoff host parameter; cutoff is the kernel's record at
    // CobaltDriftIndex::Cutoff, whose ramp the point feeds.
    auto& host = *dynamic_cast<juce::RangedAudioParameter*> (processor.parameterState.getParameter ("Cutoff"));
    auto& kernel = processor.recordingKernel();
    const auto& cutoff = *kernel.parameters->getParameter (CobaltDriftIndex::Cutoff);
    auto block = makeNoise (2, 512);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    // Both ends of the range plus three inner points, two of them uneven.
    for (float x : { 0.0f, 0.12345f, 0.5f, 0.87654f, 1.0f })
    {
        SCOPED_TRACE (x);
        processor.beginAutomationPoints (512);
        processor.receiveAutomationPoint (host.getParameterIndex(), 100, x);
        processor.processBlock (block, midi);
        // Called before endValue is read, so the ramp's end value reflects the point sent in this
        // block.
        kernel.applyPointsNow();
        // The expected note comes from turning x into a plain frequency with
        // HostParameters::plainValueOfPoint, then into a note, within 1e-4.
        EXPECT_NEAR (cutoff.holder.ramp->endValue, frequencyToNote (HostParameters::plainValueOfPoint (host, cutoff, x)), 1.0e-4f);
    }
}

TEST (ProcessorAudio, SilenceBeforePrepareAndNothingForAnEmptyBlock)
{
    RecordingProcessor processor;
    auto buffer = makeNoise (2, 256);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // Unprepared, the noise block comes back silent and the kernel is never called.
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (processor.recordingKernel().processCalls.load(), 0);

    prepare (processor);
    juce::AudioBuffer<float> empty (2, 0);
    // After prepare, a block of zero samples still makes no kernel call.
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.recordingKernel().processCalls.load(), 0);
}

TEST (ProcessorAudio, PrepareHandsRateChannelsAndRampLengthToTheKernel)
{
    struct Row
    {
        double sampleRate;
        std::uint64_t rampSamples;
    };
    // Each rate is paired with the ramp length that both the kernel and its parameter list must
    // hold after prepare.
    for (const auto& row : { Row { 44100.0, 881 }, Row { 48000.0, 959 }, Row { 96000.0, 1919 } })
    {
        SCOPED_TRACE (row.sampleRate);
        RecordingProcessor processor;
        prepare (processor, row.sampleRate);
        auto& kernel = processor.recordingKernel();
        EXPECT_EQ (kernel.sampleRate, row.sampleRate);
        // For example, 48000 Hz gives nyquist 24000 and inverseNyquist 1/24000.
        EXPECT_EQ (kernel.nyquist, (float) (row.sampleRate / 2));
        EXPECT_FLOAT_EQ (kernel.inverseNyquist, (float) (2 / row.sampleRate));
        EXPECT_EQ (kernel.numChannels, 2);
        EXPECT_EQ (kernel.rampSamples.load(), row.rampSamples);
        EXPECT_EQ (kernel.parameters->rampSamples.load(), row.rampSamples);
    }

    RecordingProcessor mono;
    const juce::AudioProcessor::BusesLayout monoLayout { { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } };
    // The mono layout is set before prepare, so prepare hands the kernel one channel.
    ASSERT_TRUE (mono.setBusesLayout (monoLayout));
    prepare (mono);
    EXPECT_EQ (mono.recordingKernel().numChannels, 1);
}

TEST (ProcessorAudio, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Row
    {
        std::string name;
        Set input, output;
        bool accepted;
    };
    // Only rows whose input and output are the same set, and that set is mono or stereo, are
    // accepted; disabled buses and 5.1 are rejected.
    const std::vector<Row> rows {
        { "mono in, mono out", Set::mono(), Set::mono(), true },
        { "stereo in, stereo out", Set::stereo(), Set::stereo(), true },
        { "stereo in, mono out", Set::stereo(), Set::mono(), false },
        { "mono in, stereo out", Set::mono(), Set::stereo(), false },
        { "surround", Set::create5point1(), Set::create5point1(), false },
        { "input disabled", Set::disabled(), Set::stereo(), false },
        { "output disabled", Set::stereo(), Set::disabled(), false },
    };

    // One processor serves every row, since checkBusesLayoutSupported is a const query and rows
    // cannot affect each other.
    RecordingProcessor processor;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.input);
        layout.outputBuses.add (row.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), row.accepted);
    }
}

// A latency the kernel takes while it renders is never reported from the audio thread: the
// timer reports it, once.
TEST_F (PreparedProcessor, LatencyChangeSeenByABlockIsReportedOnceByTheTimer)
{
    LatencyListener listener;
    processor.addListener (&listener);

    auto buffer = makeNoise (2, 128);
    processor.processBlock (buffer, midi);
    // A tick with the latency unchanged reports nothing.
    processor.timerCallback();
    EXPECT_EQ (listener.latencyReports, 0);

    // The kernel takes a new latency; the two blocks that follow see it on the audio thread but
    // must not report it.
    kernel.latency = 440;
    processor.processBlock (buffer, midi);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (listener.latencyReports, 0);
    processor.timerCallback();
    // Two ticks give one report: the second tick finds nothing new.
    processor.timerCallback();
    EXPECT_EQ (listener.latencyReports, 1);
    EXPECT_EQ (processor.getLatencySamples(), 440);

    processor.removeListener (&listener);
}

TEST_F (PreparedProcessor, BlocksWithNotesAllocateNothingAndPassNoMidiOn)
{
    auto buffer = makeNoise (2, 10000);
    // A block without MIDI runs first; only the later block with notes is counted for allocations.
    processor.processBlock (buffer, midi);

    midi.ensureSize (256);
    // Calls are counted from here: the block below should add one call for samples 0-100 and three
    // for the remaining 9900, split as 4096 + 4096 + 1708.
    const auto callsBefore = kernel.processCalls.load();
    {
        // Notes at 0 and 100 and a controller at 50 share one buffer, with two notes at the same
        // position 100.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 50);
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 100);
        midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 100);

        AllocationCounter allocations;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (allocations.count(), 0);
    }

    // Segments 0-100 and 100-10000, the second split into 4096-sample stretches.
    EXPECT_EQ (kernel.processCalls.load() - callsBefore, 1 + 3);
    // The processor leaves the MIDI buffer empty after the block, so no note is passed on.
    EXPECT_TRUE (midi.isEmpty());
}

TEST_F (PreparedProcessor, TransportTakesOnlyWhatTheHostSupplies)
{
    FixedPlayHead playHead;
    processor.setPlayHead (&playHead);
    auto buffer = makeNoise (2, 64);
    const auto& transport = kernel.transport;

    juce::AudioPlayHead::PositionInfo playingOnly;
    playingOnly.setIsPlaying (true);
    // Only isPlaying is supplied, so bpm and ppq keep 120 and 0.
    playHead.position = playingOnly;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (transport.isPlaying);
    EXPECT_EQ (transport.bpm, 120.0);
    EXPECT_EQ (transport.ppqPosition, 0.0);

    juce::AudioPlayHead::PositionInfo full;
    full.setBpm (96.0);
    full.setTimeSignature (juce::AudioPlayHead::TimeSignature { 7, 8 });
    full.setPpqPosition (12.5);
    full.setTimeInSamples (44100);
    full.setLoopPoints (juce::AudioPlayHead::LoopPoints { 4.0, 8.0 });
    // full never sets isPlaying, so the transport reads as stopped.
    playHead.position = full;
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (transport.isPlaying);
    EXPECT_EQ (transport.bpm, 96.0);
    EXPECT_EQ (transport.timeSigNumerator, 7.0);
    EXPECT_EQ (transport.timeSigDenominator, 8);
    EXPECT_EQ (transport.ppqPosition, 12.5);
    EXPECT_EQ (transport.timeInSamples, 44100.0);
    EXPECT_EQ (transport.loopStartPpq, 4.0);
    EXPECT_EQ (transport.loopEndPpq, 8.0);

    // Values a kernel cannot use keep the previous ones.
    juce::AudioPlayHead::PositionInfo broken;
    // A NaN tempo and a numerator of 0 are rejected field by field, so the earlier 96 and 7 stay.
    broken.setBpm (std::numeric_limits<double>::quiet_NaN());
    broken.setTimeSignature (juce::AudioPlayHead::TimeSignature { 0, 4 });
    playHead.position = broken;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (transport.bpm, 96.0);
    EXPECT_EQ (transport.timeSigNumerator, 7.0);

    // An empty Optional supplies no position at all, and the tempo still stays at 96.
    playHead.position = {};
    processor.processBlock (buffer, midi);
    EXPECT_EQ (transport.bpm, 96.0);

    // The host's positions pass as they are, a sample position of 0 before
    // bar 1 too (the kernel's song position tells a held 0 from a real one).
    struct Report
    {
        std::optional<double> ppq;
        juce::int64 samples;
        bool hasTime;
    };
    // The rows cover a negative ppq with sample position 0 and with a negative one, ppq 0, no ppq,
    // and a position past zero; every row sets a time in samples, so hasTimeInSamples is always
    // expected true, while hasPpqPosition follows whether ppq was set.
    for (const auto& report : { Report { -2.5, 0, true }, Report { -2.5, -48000, true }, Report { 0.0, 0, true },
                                Report { std::nullopt, 0, true }, Report { 3.0, 72000, true } })
    {
        // A missing ppq prints as NaN in the trace.
        SCOPED_TRACE (testing::Message() << "ppq " << report.ppq.value_or (NAN) << ", samples " << report.samples);
        juce::AudioPlayHead::PositionInfo position;
        position.setIsPlaying (true);
        if (report.ppq.has_value())
            position.setPpqPosition (*report.ppq);
        position.setTimeInSamples (report.samples);
        playHead.position = position;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (transport.hasTimeInSamples, report.hasTime);
        EXPECT_EQ (transport.hasPpqPosition, report.ppq.has_value());
    }
    // playHead is a local that is destroyed before the fixture's processor, so the processor must
    // not keep pointing at it.
    processor.setPlayHead (nullptr);
}
