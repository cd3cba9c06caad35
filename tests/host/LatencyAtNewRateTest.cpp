#include "HostFixture.h"
#include "Vst3PointHost.h"

// A host built on the framework's VST3 hosting reads the latency while it prepares the plug-in
// for a new rate, and an offline host runs no message loop that could bring it a later word:
// what it reads then must already be the new rate's, and the first render at that rate must
// come out aligned with it. Nothing here lets the message loop run after loading.

namespace
{
// Where the impulse of a fully dry render comes out, with the latency reported before it.
struct Alignment
{
    int reported = -1;
    int impulseAt = -1;
};

Alignment firstRenderAt (juce::AudioPluginInstance& instance, double rate)
{
    constexpr int block = 512, impulse = 64;
    instance.releaseResources();
    instance.setRateAndBufferSizeDetails (rate, block);
    instance.prepareToPlay (rate, block);

    Alignment found;
    found.reported = instance.getLatencySamples();

    const int total = (int) (rate * 0.1) + 4 * block;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    float loudest = 0.0f;
    for (int start = 0; start < total; start += block)
    {
        buffer.clear();
        if (impulse >= start && impulse < start + block)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, impulse - start, 1.0f);
        instance.processBlock (buffer, midi);
        midi.clear();
        for (int i = 0; i < block; ++i)
            if (std::abs (buffer.getSample (0, i)) > loudest)
            {
                loudest = std::abs (buffer.getSample (0, i));
                found.impulseAt = start + i - impulse;
            }
    }
    return found;
}
} // namespace

TEST (LatencyAtNewRate, IsReportedAtSetUpAndTheFirstRenderIsAligned)
{
    auto plugin = hosttest::load (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    hosttest::set (*plugin, "Algorithm", "0");
    hosttest::set (*plugin, "EffectDryWet", "0");

    for (const auto* intensity : { "1", "2" })
    {
        hosttest::set (*plugin, "Intensity", intensity);
        // Each rate differs from the one before, the first from the one loaded.
        for (const double rate : { 48000.0, 96000.0, 22050.0, 16000.0, 44100.0 })
        {
            SCOPED_TRACE (juce::String ("intensity ") + intensity + ", " + juce::String (rate) + " Hz");
            const auto alignment = firstRenderAt (*plugin->instance, rate);
            EXPECT_GT (alignment.reported, 0);
            EXPECT_EQ (alignment.impulseAt, alignment.reported);
        }
    }
}

// Some hosts set up a new rate while the component stays active, between two blocks (streaming
// on at another rate without a reset): the latency read after that set-up is already the new
// rate's, and so is the delay of the first block at it.
TEST (LatencyAtNewRate, SetUpWhileActiveBringsTheNewRatesLatency)
{
    constexpr int block = 512, at = 64;
    hosttest::Vst3PointHost host (hosttest::bundle(), 44100.0, block);
    ASSERT_TRUE (host.isReady());
    // Algorithm 0, Intensity 1 and fully dry from the first sample on.
    const std::vector<hosttest::AutomationLane> lanes {
        { "Algorithm", { { 0, 0.0 } } }, { "Intensity", { { 0, 0.5 } } }, { "EffectDryWet", { { 0, 0.0 } } } };

    struct Row
    {
        double rate;
        int latency;
    };
    for (const auto row : { Row { 44100.0, 440 }, Row { 22050.0, 220 }, Row { 48000.0, 479 }, Row { 96000.0, 959 } })
    {
        SCOPED_TRACE (juce::String (row.rate) + " Hz");
        ASSERT_TRUE (host.setUpAt (row.rate, block));
        // The settings come with the first block at the rate the host started at.
        if (row.rate != 44100.0)
            EXPECT_EQ (host.latency(), row.latency) << "after the set-up";

        juce::AudioBuffer<float> output;
        ASSERT_TRUE (host.render (hosttest::impulse ((int) (row.rate * 0.1), at), block, lanes, output));
        EXPECT_EQ (host.latency(), row.latency);
        EXPECT_EQ (hosttest::loudestSample (output) - at, row.latency);
    }
}
