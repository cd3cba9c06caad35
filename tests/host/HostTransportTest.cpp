#include "HostFixture.h"

// The sound must not depend on how the host cuts the stream into blocks,
// also where a real host differs from exact positions: Ardour rounds the beat
// position it reports to 1/1920 beat (about 12 samples at 120 BPM and 48 kHz)
// while its sample position is exact. The plug-in's sequencer, its synced
// LFOs and an automated change of a synced rate are rendered here through the
// VST3 bundle at blocks of 64, 100, 441, 1024 and 8192 samples, from the same
// start, with exact positions and with positions rounded as Ardour does.
namespace
{
constexpr double rate = 48000.0;

struct Scenario
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
    std::vector<cdhost::AutomationPoint> automation;
};

// Sixteenth steps whose values differ, so every step moves what they drive.
std::vector<std::pair<const char*, const char*>> withSteps (std::vector<std::pair<const char*, const char*>> settings)
{
    const std::vector<std::pair<const char*, const char*>> steps {
        { "SequencerStepsPerBeat", "@0.7" }, // 4 steps per beat
        { "SequencerLength", "@0.357142857" }, // 7 steps
        { "Step01Value", "0.9" }, { "Step02Value", "0.1" }, { "Step03Value", "0.7" }, { "Step04Value", "0.3" },
        { "Step05Value", "1" },   { "Step06Value", "0" },   { "Step07Value", "0.6" }, { "Step03Curve", "@0" },
    };
    settings.insert (settings.begin(), steps.begin(), steps.end());
    return settings;
}

const std::vector<Scenario>& scenarios()
{
    static const std::vector<Scenario> all {
        { "sequencer to Ratio, algorithm 0",
          withSteps ({ { "Algorithm", "0" }, { "Amount", "80" }, { "SequencerDestination1", "Ratio" }, { "SequencerAmount1", "60" } }),
          {} },
        { "sequencer to Fine, algorithm 0",
          withSteps ({ { "Algorithm", "0" }, { "Amount", "80" }, { "SequencerDestination1", "Fine" }, { "SequencerAmount1", "70" } }),
          {} },
        { "synced LFOs and the sequencer",
          withSteps ({ { "Algorithm", "0" }, { "Amount", "60" }, { "Lfo1SyncMode", "@1" }, { "Lfo1SyncRate", "1/16" },
                       { "Lfo1Waveform", "@0.8" }, { "Lfo1Destination1", "Cutoff" }, { "Lfo1Amount1", "-50" },
                       { "Lfo2SyncMode", "@1" }, { "Lfo2SyncRate", "3/16" }, { "Lfo2Destination1", "Ratio" },
                       { "Lfo2Amount1", "40" }, { "SequencerDestination1", "EffectDryWet" }, { "SequencerAmount1", "60" },
                       { "SequencerDestination2", "Fine" }, { "SequencerAmount2", "30" } }),
          {} },
        { "synced rates automated mid-render",
          withSteps ({ { "Algorithm", "0" }, { "Amount", "60" }, { "Lfo1SyncMode", "@1" }, { "Lfo1SyncRate", "1/16" },
                       { "Lfo1Waveform", "@0.8" }, { "Lfo1Destination1", "Cutoff" }, { "Lfo1Amount1", "-50" },
                       { "Lfo2SyncMode", "@1" }, { "Lfo2SyncRate", "1/4" }, { "Lfo2Destination1", "Fine" },
                       { "Lfo2Amount1", "40" }, { "SequencerDestination1", "Cutoff" }, { "SequencerAmount1", "40" } }),
          { { 1.2345, "Lfo1SyncRate", "1/8" }, { 2.5, "Lfo2SyncRate", "1/12" }, { 3.3, "Lfo1SyncRate", "3/16" } } },
    };
    return all;
}

double maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double worst = 0.0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}

juce::AudioBuffer<float> renderAt (const Scenario& scenario, const juce::AudioBuffer<float>& input, int block,
                                   cdhost::RenderOptions options)
{
    auto plugin = hosttest::load (rate, block);
    if (plugin == nullptr)
        return {};
    for (const auto& [id, text] : scenario.settings)
        hosttest::set (*plugin, id, text);
    options.blockSize = block;
    options.automation = scenario.automation;
    return hosttest::renderWith (*plugin, input, rate, options).output;
}

juce::AudioBuffer<float> renderAt (const Scenario& scenario, const juce::AudioBuffer<float>& input, int block, int grid,
                                   double startSeconds)
{
    cdhost::RenderOptions options;
    options.ppqGrid = grid;
    options.startSeconds = startSeconds;
    return renderAt (scenario, input, block, options);
}
} // namespace

TEST (HostTransport, SequencerAndSyncedLfosSoundTheSameAtEveryBlockSizeWithExactAndRoundedPositions)
{
    // 4.6 s: at 120 BPM the sequencer crosses step 34 (8.5 beats, sample
    // 204000), which the host's blocks used to move by a sample.
    const auto input = hosttest::sawtooth (rate, 4.6, 110.0);
    struct Transport
    {
        const char* name;
        int grid;
        double startSeconds;
    };
    // The rounded transport starts off its grid, so its first report is rounded too.
    const Transport transports[] = { { "exact positions from 0", 0, 0.0 }, { "positions rounded to 1/1920 beat", 1920, 0.3071 } };

    for (const auto& scenario : scenarios())
        for (const auto& transport : transports)
        {
            SCOPED_TRACE (std::string (scenario.name) + ", " + transport.name);
            const auto reference = renderAt (scenario, input, 1024, transport.grid, transport.startSeconds);
            ASSERT_EQ (reference.getNumSamples(), input.getNumSamples());
            for (int block : { 64, 100, 441, 8192 })
            {
                SCOPED_TRACE ("block " + std::to_string (block));
                const auto output = renderAt (scenario, input, block, transport.grid, transport.startSeconds);
                ASSERT_EQ (output.getNumSamples(), reference.getNumSamples());
                EXPECT_LT (maxDifference (output, reference), 1.0e-4);
            }
        }
}

// The rounded positions and an automated change reach the plug-in as the
// command-line host's options say.
TEST (HostTransport, TheCommandLineHostRoundsPositionsAndSplitsBlocksAtAutomation)
{
    const auto dir = juce::File::createTempFile ("hosttransport");
    ASSERT_TRUE (dir.createDirectory());
    const auto in = dir.getChildFile ("in.wav"), exact = dir.getChildFile ("exact.wav");
    juce::String output;
    ASSERT_EQ (hosttest::runHostTool ({ "tone", in.getFullPathName(), "--seconds", "2", "--rate", "48000" }, output), 0) << output;

    const auto& scenario = scenarios().back();
    const auto renderWithTool = [&] (const juce::File& out, const juce::StringArray& extra) {
        juce::StringArray args { "render", hosttest::bundle().getFullPathName(), in.getFullPathName(), out.getFullPathName() };
        for (const auto& [id, text] : scenario.settings)
            args.addArray ({ "--set", juce::String (id) + "=" + text });
        args.addArray ({ "--automate", "Lfo1SyncRate=1/8@0.7777" });
        args.addArray (extra);
        return hosttest::runHostTool (args, output);
    };

    ASSERT_EQ (renderWithTool (exact, { "--block", "1024" }), 0) << output;
    juce::AudioBuffer<float> reference, rendered;
    double fileRate = 0.0;
    juce::String error;
    ASSERT_TRUE (cdhost::readAudioFile (exact, reference, fileRate, error)) << error;
    for (int block : { 100, 8192 })
    {
        SCOPED_TRACE ("block " + std::to_string (block));
        const auto rounded = dir.getChildFile ("rounded" + juce::String (block) + ".wav");
        ASSERT_EQ (renderWithTool (rounded, { "--block", juce::String (block), "--ppq-grid", "1920" }), 0) << output;
        ASSERT_TRUE (cdhost::readAudioFile (rounded, rendered, fileRate, error)) << error;
        ASSERT_EQ (rendered.getNumSamples(), reference.getNumSamples());
        EXPECT_LT (maxDifference (rendered, reference), 1.0e-4);
    }
    dir.deleteRecursively();
}

// Where the host's count moves on its own: a tempo change inside a host
// block, a tempo ramp (one tempo per block), a count-in before bar 1, an
// uneven start and a locate without beat positions. Each transport is played
// at blocks of 64, 100, 441, 1024 and 8192 samples twice: through a step
// marker whose output level changes only where a sequencer step begins, to
// find the sample each step lands on, and with synced LFOs and the sequencer
// on a sawtooth, whose renders must agree.
namespace
{
constexpr int blockSizes[] = { 64, 100, 441, 1024, 8192 };

// The values of the marker's seven flat steps; no two are alike.
constexpr float markerValues[] = { 0.9f, 0.1f, 0.7f, 0.3f, 1.0f, 0.0f, 0.6f };
// Samples after the constant input begins from which the marker's level
// holds still between its steps: the parameters' first ramps are over, and
// the DC the wet path lets through at the input's onset has faded (well
// below a part in 10^5 of the level from one sample to the next).
constexpr int markerSettled = 12000;

// A constant input, its level set by flat sequencer steps at 4 per beat
// on the mix: the dry share 0.5 - 0.8 x (value - 0.5). The wet signal, a
// plain delay of the input (algorithm 0, no modulated read), carries no DC:
// it has faded from the sound by markerSettled.
const Scenario& stepMarker()
{
    static const Scenario marker { "step marker", [] {
        std::vector<std::pair<const char*, const char*>> settings {
            { "Algorithm", "0" }, { "Intensity", "0" }, { "Amount", "0" }, { "EffectDryWet", "50" },
            { "Cutoff", "20000" }, { "SequencerDestination1", "EffectDryWet" },
            { "SequencerAmount1", "80" }, { "SequencerStepsPerBeat", "@0.7" }, { "SequencerLength", "@0.357142857" },
            { "SequencerSmooth", "1" },
            { "Step01Value", "0.9" }, { "Step02Value", "0.1" }, { "Step03Value", "0.7" }, { "Step04Value", "0.3" },
            { "Step05Value", "1" },   { "Step06Value", "0" },   { "Step07Value", "0.6" },
        };
        for (const auto* curve : { "Step01Curve", "Step02Curve", "Step03Curve", "Step04Curve", "Step05Curve", "Step06Curve", "Step07Curve" })
            settings.push_back ({ curve, "@0" });
        return settings;
    }(), {} };
    return marker;
}

// Synced LFOs and the sequencer on the filter, the level and the mix: what
// they drive forgets a past difference within milliseconds, so renders that
// counted a stretch differently agree again once their counts do.
const Scenario& modulatedSawtooth()
{
    static const Scenario scenario { "synced LFOs and the sequencer on the filter, level and mix",
        withSteps ({ { "Algorithm", "0" }, { "Amount", "60" }, { "Lfo1SyncMode", "@1" }, { "Lfo1SyncRate", "1/16" },
                     { "Lfo1Waveform", "@0.8" }, { "Lfo1Destination1", "Cutoff" }, { "Lfo1Amount1", "-50" },
                     { "Lfo2SyncMode", "@1" }, { "Lfo2SyncRate", "3/16" }, { "Lfo2Destination1", "EffectDryWet" },
                     { "Lfo2Amount1", "40" }, { "SequencerDestination1", "OutputGain" }, { "SequencerAmount1", "60" },
                     { "SequencerDestination2", "Cutoff" }, { "SequencerAmount2", "30" } }),
        {} };
    return scenario;
}

struct StepStart
{
    int sample;    // of the render
    long long step; // counted from bar 1 (the marker plays step % 7)
};

// Where the host's own map puts each step start: sample r starts a step when
// the position just after it (the grid is read one sample ahead; after a
// locate, the sample the locate moved) lies in another step than the sample
// before it; positions before bar 1 wait at 0.
std::vector<StepStart> expectedStarts (const cdhost::RenderOptions& options, int total)
{
    std::vector<StepStart> starts;
    // The transport's sample minus the render's, from the sample after r on.
    auto transportOffset = (long long) std::llround (options.startSeconds * rate);
    size_t nextLocate = 0;
    long long previous = -1;
    for (int r = 0; r < total; ++r)
    {
        while (nextLocate < options.locates.size() && std::ceil (options.locates[nextLocate].atSeconds * rate) <= r + 1)
        {
            const auto& locate = options.locates[nextLocate++];
            transportOffset = std::llround (locate.toSeconds * rate) - (long long) std::ceil (locate.atSeconds * rate);
        }
        const double beats = cdhost::beatsAt (options, (double) (transportOffset + r + 1) / rate);
        const auto step = (long long) std::floor (std::max (beats, 0.0) * 4.0 + 1.0e-9);
        if (step != previous)
            starts.push_back ({ r, step });
        previous = step;
    }
    return starts;
}

// The step starts the marker's output shows from sample from on: the level
// holds still through a step and starts to blend into the next one on the
// sample after the step begins. The step is told by its level.
std::vector<StepStart> markedStarts (const juce::AudioBuffer<float>& output, int from)
{
    std::vector<StepStart> starts;
    const float* x = output.getReadPointer (0);
    const int n = output.getNumSamples();
    int steady = 0;
    for (int i = from + 1; i < n; ++i)
    {
        const bool moved = std::abs (x[i] - x[i - 1]) > 1.0e-5f * std::abs (x[i - 1]);
        if (moved && steady >= 64)
        {
            // The level once the blend has passed: 0.5 x the dry share.
            const float level = x[std::min (i + 100, n - 1)];
            const double value = 0.5 + (0.5 - 2.0 * (double) level) / 0.8;
            const auto nearest = std::min_element (std::begin (markerValues), std::end (markerValues),
                                                   [value] (float a, float b) { return std::abs (a - value) < std::abs (b - value); });
            starts.push_back ({ i - 1, std::abs (*nearest - value) < 0.02 ? (long long) (nearest - std::begin (markerValues)) : -1 });
        }
        steady = moved ? 0 : steady + 1;
    }
    return starts;
}

struct TransportCase
{
    const char* name;
    cdhost::RenderOptions options;
    double seconds;
    // The host's report reaches the plug-in only on the first block at or
    // after unsettledTo: steps from unsettledFrom up to there are counted
    // at the tempo the last report gave (in render samples; none when equal).
    int unsettledFrom = 0, unsettledTo = 0;
    // The host rounds its positions: every step may be off by the rounding
    // of the report the count started from, the same at every block size.
    bool rounded = false;
};

cdhost::RenderOptions transport (std::vector<cdhost::TempoPoint> tempoChanges, double startSeconds = 0.0, int grid = 0,
                                 bool reportBeats = true, std::vector<cdhost::Locate> locates = {})
{
    cdhost::RenderOptions options;
    options.tempoChanges = std::move (tempoChanges);
    options.startSeconds = startSeconds;
    options.ppqGrid = grid;
    options.reportBeats = reportBeats;
    options.locates = std::move (locates);
    return options;
}

const std::vector<TransportCase>& transportCases()
{
    static const std::vector<TransportCase> all {
        { "120 to 90 BPM at sample 51001", transport ({ { 51001.0 / rate, 90.0 } }), 3.0, 51001, 51001 },
        { "60 to 45 BPM at sample 50801", [] { auto o = transport ({ { 50801.0 / rate, 45.0 } }); o.tempo = 60.0; return o; }(),
          4.0, 50801, 50801 },
        { "a ramp from 120 to 90 BPM between 1 and 3 s", transport ({ { 1.0, 120.0 }, { 3.0, 90.0, true } }), 4.5, 48000, 144000 },
        // Bar 1 at sample 95381: the count runs on the count-in's rounded
        // report until the first block with a sample position after bar 1.
        { "a count-in, positions rounded to 1/1920 beat", transport ({}, -1.9871, 1920), 4.5, 95381, 95381, true },
        // Starts a whole number of samples off the step grid, so every step
        // falls on a sample, where the position of the start plus the count
        // rounds to just below many of the steps.
        { "a count-in, exact positions", transport ({}, -51239.0 / rate), 4.0 },
        { "an uneven start, exact positions", transport ({}, 11904.0 / rate), 4.0 },
        // A range from past bar 3, where the rounded report is 4.5 samples
        // off: the host's sample position puts every step on its exact sample.
        { "a start mid-song, positions rounded to 1/1920 beat", transport ({}, 4.0 + 1117.0 / rate, 1920), 3.0 },
        { "a locate to sample 144000 without beat positions", transport ({}, 1.5, 0, false, { { 0.55, 3.0 } }), 2.0 },
        // Into the middle of a step, and a loop's return into the middle of another.
        { "a locate and a loop's return, exact positions",
          transport ({}, 0.0, 0, true, { { 0.4, 3.0 + 7000.0 / rate }, { 1.2, 0.3 } }), 2.0 },
    };
    return all;
}

// The first block start at or after sample at.
int blockStartFrom (int at, int block)
{
    return (at + block - 1) / block * block;
}
} // namespace

TEST (HostTransport, StepsLandOnTheHostsSamplesAfterTempoChangesCountInsAndLocates)
{
    for (const auto& transportCase : transportCases())
    {
        SCOPED_TRACE (transportCase.name);
        const int total = (int) (transportCase.seconds * rate);
        const juce::AudioBuffer<float> constant = [total] {
            juce::AudioBuffer<float> b (2, total);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (b.getWritePointer (ch), 0.5f, total);
            return b;
        }();
        const auto expected = expectedStarts (transportCase.options, total);
        const int settled = markerSettled;

        std::vector<int> firstOffsets;
        for (int block : blockSizes)
        {
            SCOPED_TRACE ("block " + std::to_string (block));
            const auto output = renderAt (stepMarker(), constant, block, transportCase.options);
            ASSERT_EQ (output.getNumSamples(), total);
            const auto marked = markedStarts (output, settled);
            const int unsettledEnd = blockStartFrom (transportCase.unsettledTo, block);

            std::vector<int> offsets;
            size_t next = 0;
            for (const auto& start : expected)
            {
                if (start.sample <= settled + 200 || start.sample >= total - 200)
                    continue;
                const bool unsettled = start.sample >= transportCase.unsettledFrom - 1 && start.sample < unsettledEnd;
                // The marked start nearest to this one (steps are 6000 samples or more apart).
                while (next + 1 < marked.size() && std::abs (marked[next + 1].sample - start.sample) <= std::abs (marked[next].sample - start.sample))
                    ++next;
                if (unsettled)
                    continue;
                ASSERT_LT (next, marked.size());
                const int offset = marked[next].sample - start.sample;
                ASSERT_LT (std::abs (offset), 200) << "no step marked near sample " << start.sample;
                EXPECT_EQ (marked[next].step, start.step % 7) << "step " << start.step << " at sample " << start.sample;
                offsets.push_back (offset);
            }
            ASSERT_GE (offsets.size(), 10u);

            if (transportCase.rounded)
            {
                // 1/3840 beat is 6.25 samples at 120 BPM and 48 kHz.
                for (int offset : offsets)
                    EXPECT_LE (std::abs (offset), 7);
                if (firstOffsets.empty())
                    firstOffsets = offsets;
                EXPECT_EQ (offsets, firstOffsets);
            }
            else
            {
                EXPECT_EQ (offsets, std::vector<int> (offsets.size(), 0));
            }
        }
    }
}

TEST (HostTransport, RendersAgreeAtEveryBlockSizeAfterTempoChangesCountInsAndLocates)
{
    for (const auto& transportCase : transportCases())
    {
        SCOPED_TRACE (transportCase.name);
        const auto input = hosttest::sawtooth (rate, transportCase.seconds, 110.0);
        // From the end of the stretch that some block sizes count at an old
        // tempo, plus 150 ms to forget it: what the modulation drives does
        // within milliseconds, the wet path's DC stage (whose memory fades
        // with a time constant of 32 ms) within 150.
        const int from = transportCase.unsettledTo > 0
                             ? blockStartFrom (transportCase.unsettledTo, blockSizes[std::size (blockSizes) - 1]) + 7200
                             : 0;
        const auto reference = renderAt (modulatedSawtooth(), input, blockSizes[0], transportCase.options);
        ASSERT_EQ (reference.getNumSamples(), input.getNumSamples());
        for (int block : blockSizes)
        {
            SCOPED_TRACE ("block " + std::to_string (block));
            const auto output = renderAt (modulatedSawtooth(), input, block, transportCase.options);
            ASSERT_EQ (output.getNumSamples(), reference.getNumSamples());
            double worst = 0.0;
            for (int ch = 0; ch < output.getNumChannels(); ++ch)
                for (int i = from; i < output.getNumSamples(); ++i)
                    worst = std::max (worst, (double) std::abs (output.getSample (ch, i) - reference.getSample (ch, i)));
            EXPECT_LT (worst, 1.0e-4);
        }
    }
}

// The command line's tempo map, count-in, locate and missing beat position
// reach the plug-in as the same options given to the library do.
TEST (HostTransport, TheCommandLineHostPlaysTempoMapsCountInsLocatesAndLeavesOutBeats)
{
    const auto dir = juce::File::createTempFile ("hosttempo");
    ASSERT_TRUE (dir.createDirectory());
    const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
    juce::String output;
    ASSERT_EQ (hosttest::runHostTool ({ "tone", in.getFullPathName(), "--seconds", "2", "--rate", "48000" }, output), 0) << output;
    juce::AudioBuffer<float> input, rendered;
    double fileRate = 0.0;
    juce::String error;
    ASSERT_TRUE (cdhost::readAudioFile (in, input, fileRate, error)) << error;

    const auto& scenario = modulatedSawtooth();
    juce::StringArray args { "render", hosttest::bundle().getFullPathName(), in.getFullPathName(), out.getFullPathName(),
                             "--block", "441", "--start", "-0.5", "--tempo-change", "90@0.3", "--tempo-ramp", "140@0.9",
                             "--locate", "0.2@1.25", "--no-beats" };
    for (const auto& [id, text] : scenario.settings)
        args.addArray ({ "--set", juce::String (id) + "=" + text });
    ASSERT_EQ (hosttest::runHostTool (args, output), 0) << output;
    ASSERT_TRUE (cdhost::readAudioFile (out, rendered, fileRate, error)) << error;

    const auto options = transport ({ { 0.3, 90.0 }, { 0.9, 140.0, true } }, -0.5, 0, false, { { 1.25, 0.2 } });
    const auto reference = renderAt (scenario, input, 441, options);
    ASSERT_EQ (rendered.getNumSamples(), reference.getNumSamples());
    EXPECT_LT (maxDifference (rendered, reference), 1.0e-6);
    EXPECT_GT (maxDifference (rendered, renderAt (scenario, input, 441, transport ({}, -0.5))), 1.0e-3);
    dir.deleteRecursively();
}

// A count-in through a host that rounds its beat positions and whose sample
// position the framework holds at 0 before bar 1: however long the count-in
// and the blocks, the steps land on the same samples (within one).
TEST (HostTransport, CountInsWithRoundedPositionsPutTheStepsOnTheSameSamplesAtEveryBlockSize)
{
    struct Run
    {
        int block, preRoll;
    };
    const Run runs[] = { { 64, 2944 }, { 128, 2944 }, { 1024, 3072 }, { 8192, 8192 } };
    const int song = (int) (3.0 * rate);

    std::vector<std::vector<int>> offsetsByRun;
    for (const auto& run : runs)
    {
        SCOPED_TRACE ("block " + std::to_string (run.block) + ", count-in " + std::to_string (run.preRoll));
        const int total = run.preRoll + song;
        juce::AudioBuffer<float> constant (2, total);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (constant.getWritePointer (ch), 0.5f, total);
        const auto options = transport ({}, -run.preRoll / rate, 1920);
        const auto output = renderAt (stepMarker(), constant, run.block, options);
        ASSERT_EQ (output.getNumSamples(), total);

        // Steps from bar 1 on, by the sample of the song they start at.
        const auto marked = markedStarts (output, run.preRoll + markerSettled);
        std::vector<int> offsets;
        for (const auto& start : expectedStarts (options, total))
        {
            if (start.sample <= run.preRoll + markerSettled + 200 || start.sample >= total - 200)
                continue;
            const auto nearest = std::min_element (marked.begin(), marked.end(), [&start] (const StepStart& a, const StepStart& b) {
                return std::abs (a.sample - start.sample) < std::abs (b.sample - start.sample);
            });
            ASSERT_NE (nearest, marked.end());
            ASSERT_LT (std::abs (nearest->sample - start.sample), 200) << "no step marked near sample " << start.sample;
            offsets.push_back (nearest->sample - start.sample);
        }
        ASSERT_GE (offsets.size(), 10u);
        offsetsByRun.push_back (offsets);
    }

    for (size_t r = 1; r < offsetsByRun.size(); ++r)
    {
        SCOPED_TRACE ("block " + std::to_string (runs[r].block));
        ASSERT_EQ (offsetsByRun[r].size(), offsetsByRun[0].size());
        for (size_t k = 0; k < offsetsByRun[r].size(); ++k)
            EXPECT_LE (std::abs (offsetsByRun[r][k] - offsetsByRun[0][k]), 1) << "step " << k;
    }
}
