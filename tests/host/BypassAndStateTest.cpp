#include "HostFixture.h"

// The plug-in's own bypass as a DAW drives it, and damaged project states
// handed to the VST3 module.

namespace
{
using hosttest::renderWith;
using hosttest::set;

juce::AudioBuffer<float> sine (double rate, double seconds, double freq, float amplitude)
{
    const int n = (int) (rate * seconds);
    juce::AudioBuffer<float> audio (2, n);
    for (int i = 0; i < n; ++i)
    {
        const auto s = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * freq * i / rate);
        audio.setSample (0, i, s);
        audio.setSample (1, i, s);
    }
    return audio;
}

// The largest difference between neighbouring samples in [start, end).
float largestStep (const juce::AudioBuffer<float>& audio, int start, int end)
{
    float largest = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = std::max (start, 1); i < end; ++i)
            largest = std::max (largest, std::abs (audio.getSample (ch, i) - audio.getSample (ch, i - 1)));
    return largest;
}

// The module's own state block (framework binary XML) at the start of its component state.
juce::MemoryBlock ownBlockOf (const juce::MemoryBlock& componentState)
{
    if (componentState.getSize() < 9)
        return {};
    const auto length = juce::ByteOrder::littleEndianInt (componentState.getData()) == 0x21324356
                            ? (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (componentState.getData()) + 4)
                            : componentState.getSize();
    return { componentState.getData(), std::min (componentState.getSize(), length + 9) };
}

// The framework's tail: a size word, then its identifier.
void appendTail (juce::MemoryOutputStream& out, juce::uint64 declaredSize)
{
    out.writeInt64 ((juce::int64) declaredSize);
    out << "JUCEPrivateData";
}
} // namespace

TEST (Bypass, OutputIsTheInputDelayedByTheReportedLatencyInEverySetting)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        auto plugin = hosttest::load (rate, 512);
        ASSERT_NE (plugin, nullptr);
        set (*plugin, "Bypass", "On");
        const auto input = hosttest::sawtooth (rate, 0.25);

        for (int algorithm = 0; algorithm < 3; ++algorithm)
            for (int intensity = 0; intensity < 3; ++intensity)
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, algorithm " + juce::String (algorithm) + ", intensity "
                              + juce::String (intensity));
                set (*plugin, "Algorithm", juce::String (algorithm));
                set (*plugin, "Intensity", juce::String (intensity));
                const auto result = renderWith (*plugin, input, rate);
                const int latency = result.latencySamples;
                EXPECT_EQ (latency > 0, algorithm != 1);

                int mismatches = 0;
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = latency; i < input.getNumSamples(); ++i)
                        mismatches += result.output.getSample (ch, i) != input.getSample (ch, i - latency) ? 1 : 0;
                EXPECT_EQ (mismatches, 0) << "latency " << latency;
            }
    }
}

// The effect's own output may step further than the sine (its oscillator);
// a switch adds no step beyond the larger of the two signals' own (and the
// fade's slope), where a hard switch would jump by their difference.
TEST (Bypass, SwitchingMidSineStepsNoMoreThanTheSignalsThemselves)
{
    const double rate = 48000.0;
    const float amplitude = 0.5f;
    const double freq = 440.0;
    const auto input = sine (rate, 1.0, freq, amplitude);
    const auto sineStep = largestStep (input, 0, input.getNumSamples());

    // The longest latency, where the effect and the delayed input differ the most.
    struct Row
    {
        const char* name;
        const char* dryWet;
    };
    for (const Row row : { Row { "default mix", "50" }, Row { "fully wet", "100" } })
    {
        SCOPED_TRACE (row.name);
        cdhost::RenderOptions options;
        options.blockSize = 480;
        auto renderSwitching = [&] (std::vector<cdhost::AutomationPoint> automation) {
            auto plugin = hosttest::load (rate, 480);
            EXPECT_NE (plugin, nullptr);
            set (*plugin, "Algorithm", "0");
            set (*plugin, "Intensity", "2");
            set (*plugin, "EffectDryWet", row.dryWet);
            options.automation = std::move (automation);
            return renderWith (*plugin, input, rate, options);
        };
        const auto effect = renderSwitching ({});
        const auto effectStep = largestStep (effect.output, 0, input.getNumSamples());
        const auto result = renderSwitching ({ { 0.4, "Bypass", "On" }, { 0.7, "Bypass", "Off" } });
        ASSERT_EQ (result.latencySamples, 2400);

        const int window = (int) (0.03 * rate);
        for (const double at : { 0.4, 0.7 })
        {
            SCOPED_TRACE (at);
            const int switchSample = (int) (at * rate);
            EXPECT_LE (largestStep (result.output, switchSample - window, switchSample + window),
                       std::max (sineStep, effectStep) + 0.005f);
        }
        // Fully switched over in between: the input, 2400 samples late.
        EXPECT_FLOAT_EQ (result.output.getSample (0, (int) (0.55 * rate)), input.getSample (0, (int) (0.55 * rate) - 2400));
    }
}

TEST (Bypass, SurvivesAStateRoundTripAndStartsOffInANewInstance)
{
    juce::MemoryBlock state;
    {
        auto plugin = hosttest::load (44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->parameter ("Bypass")->getCurrentValueAsText(), "Off");
        set (*plugin, "Bypass", "On");
        set (*plugin, "Ratio", "2:1");
        state = cdhost::saveState (*plugin);
    }

    auto restored = hosttest::load (44100.0, 512);
    ASSERT_NE (restored, nullptr);
    cdhost::restoreState (*restored, state);
    EXPECT_EQ (restored->parameter ("Bypass")->getCurrentValueAsText(), "On");
    EXPECT_EQ (restored->parameter ("Ratio")->getCurrentValueAsText(), "2:1");

    // The host sees one parameter more than the kernel's 80, and it is the bypass.
    const auto& parameters = restored->instance->getParameters();
    ASSERT_EQ (parameters.size(), 81);
    EXPECT_EQ (restored->ids[80], "Bypass");
    EXPECT_EQ (parameters[80]->getName (32), "Bypass");
}

// Project states whose framework tail is damaged: a size far beyond the
// block, a size as large as the whole state, and a well-placed private tree
// that declares two billion children. Each is answered at once; the module's
// own block inside still restores, and the instance renders.
TEST (DamagedState, TailsThatDoNotFitAreIgnoredAndThePrivateTreeIsNeverParsed)
{
    const double rate = 44100.0;
    juce::MemoryBlock ownBlock;
    juce::StringArray texts;
    const char* const ids[] = { "Ratio", "Amount", "Cutoff", "Bypass" };
    {
        auto source = hosttest::load (rate, 512);
        ASSERT_NE (source, nullptr);
        set (*source, "Ratio", "3:1");
        set (*source, "Amount", "62");
        set (*source, "Cutoff", "2500");
        for (const auto* id : ids)
            texts.add (source->parameter (id)->getCurrentValueAsText());
        ownBlock = ownBlockOf (cdhost::saveComponentState (*source));
    }
    ASSERT_GT (ownBlock.getSize(), 100u);

    struct Row
    {
        const char* name;
        juce::MemoryBlock state;
    };
    std::vector<Row> rows;
    {
        juce::MemoryOutputStream out;
        out << ownBlock;
        appendTail (out, (1ull << 40) + 4096);
        rows.push_back ({ "size 2^40 + 4096", out.getMemoryBlock() });
    }
    {
        juce::MemoryOutputStream out;
        out << ownBlock;
        appendTail (out, ownBlock.getSize() + 8 + 15);
        rows.push_back ({ "size of the whole state", out.getMemoryBlock() });
    }
    {
        // Type "Bypass", no properties, 0x7fffffff children: 13 bytes.
        const juce::uint8 tree[] = { 'B', 'y', 'p', 'a', 's', 's', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f };
        juce::MemoryOutputStream out;
        out << ownBlock;
        out.writeInt64 (0);
        out.write (tree, sizeof (tree));
        appendTail (out, sizeof (tree));
        rows.push_back ({ "private tree of two billion children", out.getMemoryBlock() });
    }

    const auto dir = juce::File::createTempFile ("damaged");
    ASSERT_TRUE (dir.createDirectory());
    const auto in = dir.getChildFile ("in.wav");
    juce::String output, error;
    ASSERT_TRUE (cdhost::writeAudioFile (in, hosttest::sawtooth (rate, 0.2), rate, error)) << error;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto plugin = hosttest::load (rate, 512);
        ASSERT_NE (plugin, nullptr);
        cdhost::restoreComponentState (*plugin, row.state);
        for (int i = 0; i < texts.size(); ++i)
            EXPECT_EQ (plugin->parameter (ids[i])->getCurrentValueAsText(), texts[i]) << ids[i];

        const auto result = renderWith (*plugin, hosttest::sawtooth (rate, 0.2), rate);
        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < result.output.getNumSamples(); ++s)
            {
                ASSERT_TRUE (std::isfinite (result.output.getSample (ch, s)));
                peak = std::max (peak, std::abs (result.output.getSample (ch, s)));
            }
        EXPECT_GT (peak, 0.01f);

        // The same through the command-line host with its address space held
        // to 8 GB, where parsing the private tree would fail to allocate 16 GB.
        const auto stateFile = dir.getChildFile ("state.bin");
        ASSERT_TRUE (stateFile.replaceWithData (row.state.getData(), row.state.getSize()));
        const auto out = dir.getChildFile ("out.wav");
        out.deleteFile();
        const int code = hosttest::runHostTool (
            { "render", hosttest::bundle().getFullPathName(), in.getFullPathName(), out.getFullPathName(),
              "--component-state", stateFile.getFullPathName() },
            output, 8L * 1024 * 1024);
        EXPECT_EQ (code, 0) << output;
        EXPECT_TRUE (out.existsAsFile());
    }
    dir.deleteRecursively();
}
