/*
 * Each test loads the plug-in from its VST3 bundle through hosttest::load, sets parameters by
 * their display texts with set, and renders with renderWith, then checks parameter texts, the
 * reported latency or the rendered buffers. Instances are made fresh per test, or per row or block
 * size inside a test, so no test depends on another's settings. The parameter table and
 * maxDifference are the only things the tests share.
 */
#include "HostFixture.h"

// The plug-in as a DAW sees it: its published parameters, latency reports,
// automation and project state, all through the VST3 bundle.

namespace
{
// The 80 IDs in the order the host must list them; the first test compares them by index, so an
// insertion or reordering here or in the plug-in fails at that position.
const char* const hostParameterIds[] = {
    "SourceChannel", "Algorithm", "Amount", "Ratio", "Fine", "Attack", "Release", "EffectSmooth", "Waveform",
    "Stereo", "Intensity", "Cutoff", "OutputGain", "EffectDryWet", "Lfo1SyncMode", "Lfo1SyncRate", "Lfo1SyncOffset",
    "Lfo1FreeRate", "Lfo1Waveform", "Lfo1Amount1", "Lfo1Destination1", "Lfo1Amount2", "Lfo1Destination2",
    "Lfo2SyncMode", "Lfo2SyncRate", "Lfo2SyncOffset", "Lfo2FreeRate", "Lfo2Waveform", "Lfo2Amount1",
    "Lfo2Destination1", "Lfo2Amount2", "Lfo2Destination2", "EnvelopeGain", "EnvelopeAttack", "EnvelopeRelease",
    "EnvelopeAmount1", "EnvelopeDestination1", "EnvelopeAmount2", "EnvelopeDestination2", "SequencerLength",
    "SequencerStepsPerBeat", "SequencerSnap", "SequencerRandomness", "Step01Value", "Step01Curve", "Step02Value",
    "Step02Curve", "Step03Value", "Step03Curve", "Step04Value", "Step04Curve", "Step05Value", "Step05Curve",
    "Step06Value", "Step06Curve", "Step07Value", "Step07Curve", "Step08Value", "Step08Curve", "Step09Value",
    "Step09Curve", "Step10Value", "Step10Curve", "Step11Value", "Step11Curve", "Step12Value", "Step12Curve",
    "Step13Value", "Step13Curve", "Step14Value", "Step14Curve", "Step15Value", "Step15Curve", "Step16Value",
    "Step16Curve", "SequencerSmooth", "SequencerAmount1", "SequencerDestination1", "SequencerAmount2",
    "SequencerDestination2",
};

using hosttest::renderWith;
using hosttest::set;

// Peak absolute sample difference over samples [start, end) of every channel of a; b must have at
// least as many channels and end samples. An empty range returns 0, e.g. a sample of 0.5 against
// 0.4999 gives 1e-4.
double maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int end)
{
    double worst = 0.0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = start; i < end; ++i)
            worst = std::max (worst, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}
} // namespace

TEST (ProcessorEndToEnd, PublishesTheEightyParametersInTableOrderThenItsBypass)
{
    auto plugin = hosttest::load();
    ASSERT_NE (plugin, nullptr);

    // Every hosted parameter is one of ours: the framework adds no bypass of its own.
    ASSERT_EQ (plugin->ids.size(), 81) << plugin->ids.joinIntoString (" ");
    // Position matters, not just membership: index 80 must be the plug-in's own bypass, after all
    // of the table.
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ (plugin->ids[i], hostParameterIds[i]) << "position " << i;
    EXPECT_EQ (plugin->ids[80], "Bypass");
    // Checks the name the host displays, not only the ID; 32 is the maximum length asked for.
    EXPECT_EQ (plugin->instance->getParameters()[80]->getName (32), "Bypass");
}

TEST (ProcessorEndToEnd, DefaultsAndValueTextsReadAsAMusicianExpects)
{
    auto plugin = hosttest::load();
    ASSERT_NE (plugin, nullptr);

    struct Row
    {
        const char* id;
        const char* defaultText;
    };
    // Each default is read as text, so the check covers both the default value and the formatting,
    // such as the ratio shown as "1:1" and the gain with its "dB" unit.
    const Row rows[] = {
        { "Ratio", "1:1" }, { "Lfo1SyncRate", "1/2" }, { "EffectDryWet", "50%" }, { "OutputGain", "0dB" },
        { "Algorithm", "0" }, { "Fine", "0%" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        auto* p = plugin->parameter (row.id);
        ASSERT_NE (p, nullptr);
        // getText takes the normalized default, so this runs the same conversion the host uses for
        // display.
        EXPECT_EQ (p->getText (p->getDefaultValue(), 32), row.defaultText);
    }

    // Texts read back: the host can type a value the plug-in showed it.
    for (const auto* text : { "1:8", "1:1", "3:1", "8:1" })
    {
        SCOPED_TRACE (text);
        // set goes through the text parser, so each text must read back unchanged.
        set (*plugin, "Ratio", text);
        EXPECT_EQ (plugin->parameter ("Ratio")->getCurrentValueAsText(), text);
    }
    // A bare number without the percent sign is accepted and then shown with it.
    set (*plugin, "EffectDryWet", "25");
    EXPECT_EQ (plugin->parameter ("EffectDryWet")->getCurrentValueAsText(), "25%");
}

TEST (ProcessorEndToEnd, ReportsTheLatencyOfEachAlgorithmAndIntensity)
{
    struct Row
    {
        const char* algorithm;
        const char* intensity;
        int latency48k;
    };
    // Latency in samples at 48 kHz: with algorithm 0 it grows with Intensity (2400 is 50 ms),
    // algorithm 1 at intensity 2 reports none, and the last row repeats the first so the report
    // must also shrink back after a change.
    const Row rows[] = {
        { "0", "0", 48 }, { "0", "1", 479 }, { "0", "2", 2400 }, { "2", "1", 479 }, { "1", "2", 0 }, { "0", "0", 48 },
    };

    auto plugin = hosttest::load (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    const auto input = hosttest::sawtooth (48000.0, 0.05);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String ("algorithm ") + row.algorithm + ", intensity " + row.intensity);
        set (*plugin, "Algorithm", row.algorithm);
        set (*plugin, "Intensity", row.intensity);
        // The latency is read after the render, so a change of algorithm or intensity must be
        // reported by the end of that render.
        EXPECT_EQ (renderWith (*plugin, input, 48000.0).latencySamples, row.latency48k);
    }
}

TEST (ProcessorEndToEnd, DryOutputIsTheInputDelayedAndAutomationTakesOverMidRender)
{
    const double rate = 48000.0;
    auto plugin = hosttest::load (rate, 480);
    ASSERT_NE (plugin, nullptr);
    set (*plugin, "Algorithm", "0");
    set (*plugin, "Intensity", "1");
    set (*plugin, "EffectDryWet", "0");
    set (*plugin, "Amount", "100");

    const auto input = hosttest::sawtooth (rate, 1.0, 220.0);
    cdhost::RenderOptions options;
    options.blockSize = 480;
    // At 0.5 s, sample 24000 at 48 kHz, the mix jumps from fully dry to fully wet.
    options.automation.push_back ({ 0.5, "EffectDryWet", "100" });
    const auto result = renderWith (*plugin, input, rate, options);
    const int latency = result.latencySamples;
    // The same 479 samples as algorithm 0 at intensity 1 in the latency table.
    ASSERT_EQ (latency, 479);

    // Until the automation point the output is the input, latency samples late.
    double worstDry = 0.0, wetDifference = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = latency + 2000; i < 24000; ++i) // after the 20 ms ramp to fully dry
            worstDry = std::max (worstDry, (double) std::abs (result.output.getSample (ch, i) - input.getSample (ch, i - latency)));
        // Starts 2000 samples after the automation point, past the ramp toward wet.
        for (int i = 24000 + 2000; i < input.getNumSamples(); ++i)
            wetDifference = std::max (wetDifference, (double) std::abs (result.output.getSample (ch, i) - input.getSample (ch, i - latency)));
    }
    // Dry output must match the delayed input almost exactly, so the dry path neither filters nor
    // rescales.
    EXPECT_LT (worstDry, 1e-6);
    EXPECT_GT (wetDifference, 0.01) << "the wet signal took over after the automation point";
    EXPECT_EQ (plugin->parameter ("EffectDryWet")->getCurrentValueAsText(), "100%");
}

TEST (ProcessorEndToEnd, StateSavedByOneInstanceRestoresInAnother)
{
    const double rate = 44100.0;
    const auto input = hosttest::sawtooth (rate, 0.5, 146.8);
    const std::pair<const char*, const char*> settings[] = {
        { "Algorithm", "2" }, { "Ratio", "3:1" }, { "Amount", "62" }, { "Cutoff", "2500" },
        { "EffectDryWet", "80" }, { "Lfo1Destination1", "Amount" }, { "Lfo1Amount1", "40" }, { "Step05Value", "0.25" },
    };

    juce::MemoryBlock state;
    juce::StringArray texts;
    cdhost::RenderResult first;
    {
        auto plugin = hosttest::load (rate, 512);
        ASSERT_NE (plugin, nullptr);
        for (const auto& [id, text] : settings)
            set (*plugin, id, text);
        // Saved before the render, so only the parameter settings, not the render's effects, go
        // into the state.
        state = cdhost::saveState (*plugin);
        // The texts as displayed are kept (for instance "62" may show with a unit), so the
        // restored instance is compared with what the first showed, not with the typed texts.
        for (const auto& [id, text] : settings)
            texts.add (plugin->parameter (id)->getCurrentValueAsText());
        first = renderWith (*plugin, input, rate);
    }

    auto restored = hosttest::load (rate, 512);
    ASSERT_NE (restored, nullptr);
    cdhost::restoreState (*restored, state);
    int i = 0;
    for (const auto& [id, text] : settings)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (restored->parameter (id)->getCurrentValueAsText(), texts[i++]);
    }
    EXPECT_EQ (restored->parameter ("Algorithm")->getCurrentValueAsText(), "2");

    const auto second = renderWith (*restored, input, rate);
    // Both instances render the same input from a fresh start, so equal settings must give equal
    // samples over the whole length.
    EXPECT_LT (maxDifference (first.output, second.output, 0, input.getNumSamples()), 1e-6)
        << "the restored instance sounds the same";
}

TEST (ProcessorEndToEnd, GarbageStateLeavesTheInstanceWorking)
{
    auto plugin = hosttest::load (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    set (*plugin, "Ratio", "2:1");

    // Fixed seed, so the same garbage bytes are tried every run.
    juce::Random rng (1234);
    juce::MemoryBlock garbage (4096);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) rng.nextInt (256);
    // Random bytes and then an empty block are both offered as state; neither may change the
    // parameters or the sound.
    cdhost::restoreState (*plugin, garbage);
    cdhost::restoreState (*plugin, juce::MemoryBlock());

    EXPECT_EQ (plugin->parameter ("Ratio")->getCurrentValueAsText(), "2:1");
    const auto result = renderWith (*plugin, hosttest::sawtooth (44100.0, 0.2), 44100.0);
    // Every sample must be finite: a restore that left NaN or infinite values inside would show
    // here.
    for (int ch = 0; ch < 2; ++ch)
        for (int s = 0; s < result.output.getNumSamples(); ++s)
            ASSERT_TRUE (std::isfinite (result.output.getSample (ch, s)));
}

// A project bounced offline in long blocks sounds as it played in short ones:
// at the defaults, and with every source routed and settings changed after
// loading, so that ramps (a free LFO's rate among them) run in the first blocks.
// The sequencer drives the Cutoff, not the pitch: its position comes from the
// host's beat position at each block start, whose last bits differ with the
// block length, and algorithm 0 would magnify those into the history read.
TEST (ProcessorEndToEnd, SoundsTheSameAtEveryHostBlockSize)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
    };
    const std::vector<Row> rows {
        { "defaults", {} },
        { "modulated",
          { { "Algorithm", "0" }, { "Amount", "60" }, { "Fine", "12" }, { "Stereo", "40" }, { "Lfo1Destination1", "Waveform" },
            { "Lfo1Amount1", "35" }, { "Lfo2FreeRate", "3" }, { "Lfo2Destination1", "Lfo1FreeRate" }, { "Lfo2Amount1", "-25" },
            { "EnvelopeDestination1", "Amount" }, { "EnvelopeAmount1", "50" }, { "SequencerDestination1", "Cutoff" },
            { "SequencerAmount1", "30" }, { "Step02Value", "0.9" } } },
    };

    constexpr double rate = 48000.0;
    const auto input = hosttest::sawtooth (rate, 2.0);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        juce::AudioBuffer<float> reference;
        // The first block size, 512, renders the reference; every later size is compared with it.
        for (int block : { 512, 1024, 64, 4096 })
        {
            SCOPED_TRACE ("block " + std::to_string (block));
            auto plugin = hosttest::load (rate, block);
            ASSERT_NE (plugin, nullptr);
            for (const auto& [id, text] : row.settings)
                hosttest::set (*plugin, id, text);
            cdhost::RenderOptions options;
            options.blockSize = block;
            const auto result = renderWith (*plugin, input, rate, options);
            if (reference.getNumSamples() == 0)
                reference = result.output;
            else
                EXPECT_LT (maxDifference (result.output, reference, 0, reference.getNumSamples()), 1.0e-4);
        }
    }
}

// At every rate from 44.1 to 192 kHz the oscillator of algorithm 1 at 1:1
// follows a bass's lowest octave: each of eight sines from 25 to 60 Hz, held
// 0.8 s, comes out within 10 cents of its own frequency once the tracker has
// had a few frames of it.
TEST (ProcessorEndToEnd, TracksTheLowestOctaveAtEveryRate)
{
    const double notes[] = { 25.0, 30.0, 35.0, 40.0, 45.0, 50.0, 55.0, 60.0 };
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz rate");
        auto plugin = hosttest::load (rate, 512);
        ASSERT_NE (plugin, nullptr);
        set (*plugin, "Algorithm", "1");
        set (*plugin, "Ratio", "1:1");
        set (*plugin, "Amount", "0");
        set (*plugin, "EffectDryWet", "100");

        // 0.8 s per note, e.g. 35280 samples at 44.1 kHz; the input is eight notes back to back.
        const int noteLength = (int) (0.8 * rate);
        juce::AudioBuffer<float> input (2, noteLength * (int) std::size (notes));
        double phase = 0.0;
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            // The phase carries across note changes, so the sine switches frequency without a jump
            // in value.
            phase += notes[i / noteLength] / rate;
            phase -= std::floor (phase);
            for (int ch = 0; ch < 2; ++ch)
                input.setSample (ch, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * phase)));
        }
        const auto output = renderWith (*plugin, input, rate).output;

        for (size_t k = 0; k < std::size (notes); ++k)
        {
            SCOPED_TRACE (juce::String (notes[k]) + " Hz");
            // Upward zero crossings over the note's last 0.5 s, between the first and the last.
            const int from = (int) k * noteLength + (int) (0.3 * rate), to = (int) (k + 1) * noteLength;
            double first = -1.0, last = -1.0;
            int crossings = 0;
            for (int i = from; i < to; ++i)
            {
                const float before = output.getSample (0, i - 1), now = output.getSample (0, i);
                if (before < 0.0f && now >= 0.0f)
                {
                    // Linear interpolation between the two samples: before = -0.1 and now = 0.3
                    // put the crossing a quarter of the way past sample i - 1.
                    last = (i - 1) + before / (double) (before - now);
                    first = crossings++ == 0 ? last : first;
                }
            }
            // Counts whole periods between the first and last crossing: 13 crossings spanning
            // 21168 samples at 44.1 kHz give 12 × 44100 / 21168 = 25 Hz. Fewer than two crossings
            // give 0.
            const double measured = crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
            // About half a second of crossings is expected, so at least 0.4 × the note's frequency
            // must appear, e.g. 10 for 25 Hz.
            EXPECT_GT (crossings, (int) (0.4 * notes[k]));
            // Error in cents; 10 cents is about 0.58% in frequency. A measured 0 gives minus
            // infinity and fails.
            EXPECT_NEAR (1200.0 * std::log2 (measured / notes[k]), 0.0, 10.0) << measured << " Hz";
        }
    }
}
