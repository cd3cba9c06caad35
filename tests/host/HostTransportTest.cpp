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

juce::AudioBuffer<float> renderAt (const Scenario& scenario, const juce::AudioBuffer<float>& input, int block, int grid,
                                   double startSeconds)
{
    auto plugin = hosttest::load (rate, block);
    if (plugin == nullptr)
        return {};
    for (const auto& [id, text] : scenario.settings)
        hosttest::set (*plugin, id, text);
    cdhost::RenderOptions options;
    options.blockSize = block;
    options.ppqGrid = grid;
    options.startSeconds = startSeconds;
    options.automation = scenario.automation;
    return hosttest::renderWith (*plugin, input, rate, options).output;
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
