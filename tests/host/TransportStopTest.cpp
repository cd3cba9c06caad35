#include "HostFixture.h"

// A live input runs on through the plug-in while the host's transport stops
// under it: what follows the song (the sequencer, the synced LFOs) leaves the
// sound without a click, for every factory preset, through the VST3 bundle.
namespace
{
constexpr double rate = 48000.0;

// A 220 Hz sine on both channels.
juce::AudioBuffer<float> sine (int total, double level)
{
    juce::AudioBuffer<float> audio (2, total);
    for (int i = 0; i < total; ++i)
    {
        const auto v = (float) (level * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate));
        audio.setSample (0, i, v);
        audio.setSample (1, i, v);
    }
    return audio;
}

// Gives the plug-in's random modulation the seed, as a saved state would.
void seedWith (cdhost::HostedPlugin& plugin, int seed)
{
    const auto state = cdhost::saveComponentState (plugin);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("RandomSeed", seed);
    juce::MemoryBlock seeded;
    juce::AudioProcessor::copyXmlToBinary (*xml, seeded);
    cdhost::restoreComponentState (plugin, seeded);
}

// The largest step between neighbouring samples of any channel in [from, to).
double largestStep (const juce::AudioBuffer<float>& audio, int from, int to)
{
    double worst = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const float* y = audio.getReadPointer (ch);
        for (int i = std::max (from, 1); i < to; ++i)
            worst = std::max (worst, (double) std::abs (y[i] - y[i - 1]));
    }
    return worst;
}
} // namespace

TEST (TransportStop, ALiveInputRunsOnThroughAStopWithoutAClick)
{
    const auto names = hosttest::factoryPresetNames();
    ASSERT_EQ (names.size(), 24);
    const int stop = (int) (1.1 * rate), total = (int) (1.35 * rate);
    const auto input = sine (total, 0.25);
    std::map<juce::String, juce::AudioBuffer<float>> firstBlockSize;
    for (int block : { 128, 1024 })
        for (const auto& name : names)
        {
            SCOPED_TRACE (name + ", block " + juce::String (block));
            auto plugin = hosttest::load (rate, block);
            ASSERT_NE (plugin, nullptr);
            for (const auto& [id, text] : hosttest::factoryPreset (name))
                hosttest::set (*plugin, id, text);
            seedWith (*plugin, 1234);
            cdhost::RenderOptions o;
            o.blockSize = block;
            o.stopAtSample = stop;
            const auto output = hosttest::renderWith (*plugin, input, rate, o).output;
            ASSERT_EQ (output.getNumSamples(), total);

            // The steady sound over the half second before the stop (long
            // enough to hold the steps of the slowest sequencer and random
            // LFO), against the steps from two blocks before it to 0.2 s after it.
            const double steady = largestStep (output, stop - (int) (0.5 * rate), stop);
            ASSERT_GT (steady, 1.0e-3);
            EXPECT_LE (largestStep (output, stop - 2 * block, stop + (int) (0.2 * rate)), 1.5 * steady);

            // The way out of the song does not depend on how the host cuts its blocks.
            if (const auto first = firstBlockSize.find (name); first != firstBlockSize.end())
            {
                double apart = 0.0;
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < total; ++i)
                        apart = std::max (apart, (double) std::abs (output.getSample (ch, i) - first->second.getSample (ch, i)));
                EXPECT_LT (apart, 1.0e-5);
            }
            else
            {
                firstBlockSize.emplace (name, output);
            }
        }
}
