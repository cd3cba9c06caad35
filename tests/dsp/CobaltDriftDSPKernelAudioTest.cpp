#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "dsp/parameters/ParameterText.h"
#include "tests/dsp/CobaltDriftDSPKernelTestRig.h"

#include <limits>
#include <random>
#include <string>

namespace
{
namespace I = CobaltDriftIndex;

// ---------------------------------------------------------------------------
// Fully dry, the output is the input delayed by exactly the reported latency,
// whatever the wet path does and however the host cuts the blocks.
struct DryRow
{
    double sampleRate;
    int algorithm, intensity, blockSize;
};

class KernelFullyDry : public testing::TestWithParam<DryRow>
{
};

TEST_P (KernelFullyDry, OutputIsTheInputDelayedByTheLatency)
{
    const auto row = GetParam();
    KernelRig rig (row.sampleRate, 2,
                   { { I::Algorithm, (float) row.algorithm }, { I::Intensity, (float) row.intensity },
                     { I::EffectDryWet, 0.0f }, { I::Amount, 80.0f }, { I::Stereo, 90.0f } });
    const int latency = rig.kernel->getLatencySamples();
    ASSERT_GT (latency, 0);

    const auto input = makeNoise (2, 3 * 4096 + 17);
    const auto output = rig.render (input, row.blockSize);

    for (int c = 0; c < 2; ++c)
    {
        const auto& in = input[(size_t) c];
        const auto& out = output[(size_t) c];
        int mismatches = 0;
        for (size_t i = 0; i < out.size(); ++i)
            mismatches += out[i] != ((int) i < latency ? 0.0f : in[i - (size_t) latency]);
        EXPECT_EQ (mismatches, 0) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P (AlgorithmsAndBlocks, KernelFullyDry,
                          testing::Values (DryRow { 44100.0, 0, 1, 64 }, DryRow { 44100.0, 0, 1, 441 },
                                           DryRow { 44100.0, 0, 1, 4096 }, DryRow { 44100.0, 2, 1, 64 },
                                           DryRow { 44100.0, 2, 1, 441 }, DryRow { 44100.0, 2, 1, 4096 },
                                           DryRow { 48000.0, 0, 2, 441 }, DryRow { 48000.0, 2, 0, 4096 },
                                           DryRow { 96000.0, 2, 2, 64 }),
                          [] (const testing::TestParamInfo<DryRow>& testInfo)
                          {
                              const auto& r = testInfo.param;
                              return std::to_string ((int) r.sampleRate) + "Hz_algorithm" + std::to_string (r.algorithm)
                                     + "_intensity" + std::to_string (r.intensity) + "_block" + std::to_string (r.blockSize);
                          });

// An Intensity change from another thread takes effect at the next block:
// the history restarts from silence with the new latency, wherever the last
// one stood in its buffer (also after it has moved back to its start).
TEST (CobaltDriftDSPKernelAudio, IntensityChangeRestartsWithTheNewLatency)
{
    struct Row
    {
        float from, to;
        int latencyAfter;
        int playedBefore;
    };
    const std::vector<Row> rows {
        { 0.0f, 1.0f, 479, 1000 },
        { 2.0f, 1.0f, 479, 50000 },
        { 1.0f, 2.0f, 2400, 23456 },
        { 2.0f, 0.0f, 48, 37000 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.from) + " to " + std::to_string (row.to) + " after " + std::to_string (row.playedBefore));
        KernelRig rig (48000.0, 2, { { I::EffectDryWet, 0.0f }, { I::Intensity, row.from } });
        rig.render (makeNoise (2, row.playedBefore), 500);

        rig.kernel->setParameter (I::Intensity, row.to, 0);
        ASSERT_EQ (rig.kernel->getLatencySamples(), row.latencyAfter);

        const auto input = makeNoise (2, 3000);
        const auto output = rig.render (input, 512);
        for (size_t c = 0; c < output.size(); ++c)
            for (size_t i = 0; i < output[c].size(); ++i)
            {
                const float expected = i < (size_t) row.latencyAfter ? 0.0f : input[c][i - (size_t) row.latencyAfter];
                ASSERT_EQ (output[c][i], expected) << "channel " << c << " sample " << i;
            }
    }
}

// ---------------------------------------------------------------------------
// Algorithm 1 without input modulation outputs the oscillator at the tracked
// pitch times the ratio, shifted by Fine (+-12 semitones over +-50 %).
TEST (CobaltDriftDSPKernelAudio, AlgorithmOneSoundsAtTheRatioOfTheTrackedPitch)
{
    struct Row
    {
        const char* name;
        float ratio, fine;
        double factor;
    };
    const std::vector<Row> rows {
        { "1:1", 7.0f, 0.0f, 1.0 },     { "4:1", 10.0f, 0.0f, 4.0 },   { "1:4", 4.0f, 0.0f, 0.25 },
        { "8:1", 14.0f, 0.0f, 8.0 },    { "1:8", 0.0f, 0.0f, 0.125 },  { "fine +12", 7.0f, 50.0f, 2.0 },
        { "fine -6", 7.0f, -25.0f, 0.70710678 }, { "3:1 fine +6", 9.0f, 25.0f, 3.0 * 1.41421356 },
    };

    constexpr double rate = 44100.0;
    const auto input = makeSine (2, 66150, 220.0, rate);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        KernelRig rig (rate, 2,
                       { { I::Algorithm, 1.0f }, { I::Amount, 0.0f }, { I::EffectDryWet, 100.0f }, { I::Cutoff, 20000.0f },
                         { I::Ratio, row.ratio }, { I::Fine, row.fine } });
        const auto output = rig.render (input, 512);

        const double expected = 220.0 * row.factor;
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (measureFrequency (output[(size_t) c], 22050, 66150, rate), expected, expected * 0.003) << "channel " << c;
    }
}

// ---------------------------------------------------------------------------
// The same input in host blocks of 64, 441, 4096 and 10000 samples gives the
// same output: tracker frames, the tracked pitch, the envelope followers, the
// modulators and the chunked filters follow the stream, not the blocks. The
// input's level swells and falls and has bursts, so both followers move all
// the time; every source modulates something, the envelope among them the
// Amount and the oscillator follower's Attack.
TEST (CobaltDriftDSPKernelAudio, OutputDoesNotDependOnTheBlockLength)
{
    constexpr double rate = 44100.0;
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> noise { -1.0f, 1.0f };
    const auto input = makeSignal (2, 44100, [&] (int c, int i) {
        const double x = twoPi * i / 100.0;
        const double swell = 0.5 + 0.45 * std::sin (twoPi * i / 7919.0);
        const float burst = (i / 1500) % 3 == 1 ? 0.3f * noise (rng) : 0.0f;
        return (float) (swell * (0.4 * std::sin (x + c) + 0.15 * std::sin (3.0 * x))) + burst;
    });

    for (int algorithm = 0; algorithm < 3; ++algorithm)
    {
        SCOPED_TRACE ("algorithm " + std::to_string (algorithm));
        const KernelRig::Settings settings {
            { I::Algorithm, (float) algorithm }, { I::Intensity, 1.0f }, { I::Amount, 70.0f }, { I::Stereo, -60.0f },
            { I::Attack, 1.0f }, { I::Release, 20.0f }, { I::EnvelopeAttack, 1.0f }, { I::EnvelopeRelease, 60.0f },
            { I::EffectDryWet, 80.0f }, { I::Ratio, 9.0f },
            { I::Lfo1Destination1, 4.0f /* Waveform */ }, { I::Lfo1Amount1, 60.0f }, { I::Lfo1FreeRate, 3.0f },
            { I::Lfo2Destination1, 6.0f /* Cutoff */ }, { I::Lfo2Amount1, -40.0f }, { I::Lfo2SyncMode, 1.0f },
            { I::Lfo2Destination2, 11.0f /* Lfo1FreeRate */ }, { I::Lfo2Amount2, 30.0f },
            { I::EnvelopeDestination1, 1.0f /* Amount */ }, { I::EnvelopeAmount1, 50.0f },
            { I::EnvelopeDestination2, 5.0f /* Stereo */ }, { I::EnvelopeAmount2, 50.0f },
            { I::SequencerDestination1, 3.0f /* Fine */ }, { I::SequencerAmount1, 30.0f },
            { I::SequencerDestination2, 7.0f /* Attack */ }, { I::SequencerAmount2, 20.0f },
            { I::stepValue (1), 0.9f }, { I::stepValue (2), 0.1f }, { I::stepCurve (2), 0.0f },
        };

        KernelRig::Signal reference;
        for (int blockSize : { 64, 441, 4096, 10000 })
        {
            SCOPED_TRACE ("block " + std::to_string (blockSize));
            KernelRig rig (rate, 2, settings);
            const auto output = rig.render (input, blockSize, true, 132.0);
            if (reference.empty())
            {
                reference = output;
                continue;
            }

            EXPECT_LT (largestDifference (output, reference), 1.0e-4f);
        }
    }
}

TEST (CobaltDriftDSPKernelAudio, HostBufferLayoutDoesNotChangeTheOutput)
{
    // In place, out of place, and an output in the other channel's input
    // buffer (the kernel then renders one channel after the other instead of
    // both side by side): the same output, bit for bit.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512, length = 24 * blockSize;
    const auto input = makeSignal (2, length, [] (int c, int i) {
        const double x = twoPi * i / 109.0;
        return (float) (0.3 * std::sin (x + c) + 0.1 * std::sin (5.0 * x));
    });
    enum Layout
    {
        inPlace,
        separate,
        crossed
    };

    for (int algorithm = 0; algorithm < 3; ++algorithm)
    {
        SCOPED_TRACE ("algorithm " + std::to_string (algorithm));
        const KernelRig::Settings settings { { I::Algorithm, (float) algorithm }, { I::Amount, 70.0f }, { I::Stereo, 40.0f },
                                             { I::EffectDryWet, 80.0f }, { I::Lfo2Destination1, 6.0f /* Cutoff */ },
                                             { I::Lfo2Amount1, -40.0f }, { I::Lfo2FreeRate, 5.0f } };
        KernelRig::Signal reference;
        for (const Layout layout : { inPlace, separate, crossed })
        {
            SCOPED_TRACE ("layout " + std::to_string ((int) layout));
            KernelRig rig (rate, 2, settings);
            KernelRig::Signal output (2, std::vector<float> ((size_t) length));
            std::vector<float> a (blockSize), b (blockSize), c (blockSize), d (blockSize);
            for (int start = 0; start < length; start += blockSize)
            {
                std::copy_n (input[0].data() + start, blockSize, a.data());
                std::copy_n (input[1].data() + start, blockSize, c.data());
                float* ins[] = { a.data(), c.data() };
                float* outs[] = { layout == inPlace ? a.data() : b.data(),
                                  layout == inPlace ? c.data() : (layout == separate ? d.data() : a.data()) };
                rig.kernel->transport.ppqPosition = start / rate * 2.0;
                rig.kernel->inputs.assign (1, ins);
                rig.kernel->outputs.assign (1, outs);
                rig.kernel->process ((std::uint64_t) blockSize, 0, 0);
                std::copy_n (outs[0], blockSize, output[0].data() + start);
                std::copy_n (outs[1], blockSize, output[1].data() + start);
            }
            if (reference.empty())
                reference = output;
            else
                EXPECT_TRUE (output == reference);
        }
    }
}

// ---------------------------------------------------------------------------
// Nothing the host can hand over makes the output non-finite or reads outside a buffer.
TEST (CobaltDriftDSPKernelAudio, SurvivesHostileInput)
{
    struct Row
    {
        const char* name;
        double sampleRate;
        int channels;
        KernelRig::Settings settings;
        int blockSize;
        float poison; // 0: none, else the value of 300 samples near the start
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Row> rows {
        { "8 kHz", 8000.0, 2, { { I::Intensity, 2.0f }, { I::Cutoff, 20000.0f }, { I::Ratio, 14.0f }, { I::Fine, 50.0f } }, 256, 0.0f },
        { "192 kHz, intensity 2", 192000.0, 2, { { I::Intensity, 2.0f }, { I::Amount, 100.0f } }, 4096, 0.0f },
        { "block above 4096", 48000.0, 2, { { I::Algorithm, 2.0f }, { I::Amount, 100.0f } }, 10000, 0.0f },
        { "mono, mean source", 44100.0, 1, { { I::SourceChannel, 2.0f }, { I::Amount, 100.0f } }, 441, 0.0f },
        { "mono, right source, algorithm 1", 44100.0, 1, { { I::SourceChannel, 1.0f }, { I::Algorithm, 1.0f } }, 441, 0.0f },
        { "NaN input", 44100.0, 2, { { I::Amount, 100.0f } }, 512, nan },
        { "infinite input, algorithm 1", 44100.0, 2, { { I::Algorithm, 1.0f }, { I::Amount, 100.0f } }, 512, inf },
        { "hot input, full gain", 44100.0, 2, { { I::OutputGain, 6.0f }, { I::EffectDryWet, 100.0f } }, 512, 3.0e38f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        KernelRig rig (row.sampleRate, row.channels, row.settings);
        auto input = makeSine (row.channels, (int) row.sampleRate * 2, 330.0, row.sampleRate);
        if (row.poison != 0.0f)
            for (auto& channel : input)
                std::fill_n (channel.begin() + 100, 300, row.poison);

        const auto output = rig.render (input, row.blockSize);
        EXPECT_TRUE (allFinite (output));
        // Not silenced for good: the last half second still carries signal.
        float level = 0.0f;
        for (size_t i = output[0].size() / 2; i < output[0].size(); ++i)
            level = std::max (level, std::abs (output[0][i]));
        EXPECT_GT (level, 0.01f);
    }
}

TEST (CobaltDriftDSPKernelAudio, EmptyBlockLeavesTheBuffersAlone)
{
    KernelRig rig (44100.0, 2);
    float left[4] = { 1.0f, 2.0f, 3.0f, 4.0f }, right[4] = { 5.0f, 6.0f, 7.0f, 8.0f };
    float* channels[] = { left, right };
    rig.processBlock (channels, 0);
    EXPECT_EQ (left[3], 4.0f);
    EXPECT_EQ (right[0], 5.0f);

    // No host buses at all: renders nothing, reads nothing.
    rig.kernel->inputs.clear();
    rig.kernel->outputs.clear();
    rig.kernel->process (256, 0, 0);
    EXPECT_EQ (left[0], 1.0f);
}

// ---------------------------------------------------------------------------
// The audio path allocates nothing: every source and routing busy, the
// transport playing, the editor reading meters, and an Algorithm change.
TEST (CobaltDriftDSPKernelAudio, ProcessAllocatesNothing)
{
    KernelRig rig (48000.0, 2,
                   { { I::Amount, 100.0f }, { I::Stereo, 45.0f }, { I::Lfo1Destination1, 4.0f }, { I::Lfo1Amount1, 50.0f },
                     { I::Lfo2Destination2, 12.0f }, { I::Lfo2Amount2, 50.0f }, { I::EnvelopeDestination1, 6.0f },
                     { I::EnvelopeAmount1, 30.0f }, { I::SequencerDestination2, 22.0f }, { I::SequencerAmount2, 70.0f },
                     { I::SequencerRandomness, 50.0f } });
    rig.kernel->editorOpen = true;
    auto input = makeNoise (2, 9000);
    std::vector<float*> channels { input[0].data(), input[1].data() };

    AllocationCounter allocations;
    for (int algorithm : { 0, 1, 2 })
    {
        rig.kernel->parameterChanged (I::Algorithm, (float) algorithm);
        for (int start = 0; start + 3000 <= 9000; start += 3000)
        {
            float* block[] = { channels[0] + start, channels[1] + start };
            rig.processBlock (block, 3000, true);
        }
    }
    EXPECT_EQ (allocations.count(), 0);
}

// While the editor is open the meters show the sources; closed, nothing is written.
TEST (CobaltDriftDSPKernelAudio, MetersAreWrittenOnlyWhileTheEditorIsOpen)
{
    KernelRig rig (44100.0, 2, { { I::Lfo1FreeRate, 7.0f } });
    auto input = makeSine (2, 4410, 220.0, 44100.0);

    rig.kernel->editorOpen = false;
    rig.render (input, 441);
    EXPECT_EQ (rig.kernel->getOutputSlot (I::Lfo1Meter)[0].load(), 0.0f);
    EXPECT_EQ (rig.kernel->getOutputSlot (I::EnvelopeMeter)[0].load(), 0.0f);

    rig.kernel->editorOpen = true;
    float lowest = 1.0f, highest = -1.0f;
    for (int k = 0; k < 10; ++k)
    {
        rig.render (input, 441);
        const float lfo = rig.kernel->getOutputSlot (I::Lfo1Meter)[0].load();
        lowest = std::min (lowest, lfo);
        highest = std::max (highest, lfo);
    }
    EXPECT_GE (lowest, -1.0f);
    EXPECT_LE (highest, 1.0f);
    EXPECT_GT (highest - lowest, 0.5f);
    // The envelope meter is 1 - the envelope, which a 0.5 sine pulls below 1.
    EXPECT_LT (rig.kernel->getOutputSlot (I::EnvelopeMeter)[0].load(), 0.95f);
}

// An LFO that modulates nothing while no editor shows it is only moved on, not
// rendered. Once it modulates something, the sound is the one it makes where
// the editor was open all along (and the LFO rendered throughout): its cycle,
// its random steps and its smoothing stand where they would, also where its
// settings change as it starts (a preset that routes it), which the open
// editor's meter saw at the old ones.
TEST (CobaltDriftDSPKernelAudio, AnLfoThatStartsToModulateSoundsAsIfItHadRunThroughout)
{
    struct Row
    {
        const char* name;
        KernelRig::Settings settings;
        bool playing;
        int lfo;         // 0 or 1: the LFO whose routing starts
        float rampRate;  // above 0: its free rate moves there, ending 2000 samples before the routing starts
        float tolerance;
        KernelRig::Settings withRouting {}; // set with the routing, over 20 ms where they glide (a preset's click)
    };
    const Row rows[] = {
        { "free sine", { { I::Lfo1FreeRate, 3.3f } }, false, 0, 0.0f, 1.0e-6f },
        { "free random", { { I::Lfo1Waveform, 5.0f }, { I::Lfo1FreeRate, 7.0f } }, true, 0, 0.0f, 1.0e-6f },
        { "synced square, playing", { { I::Lfo2Waveform, 4.0f }, { I::Lfo2SyncMode, 1.0f } }, true, 1, 0.0f, 1.0e-6f },
        { "synced random, stopped", { { I::Lfo2Waveform, 5.0f }, { I::Lfo2SyncMode, 1.0f } }, false, 1, 0.0f, 1.0e-6f },
        { "free triangle, rate moved before", { { I::Lfo2Waveform, 1.0f }, { I::Lfo2FreeRate, 0.5f } }, false, 1, 9.0f, 1.0e-6f },
        { "free sine, rate moved with it", { { I::Lfo1FreeRate, 0.3f } }, false, 0, 0.0f, 1.0e-6f, { { I::Lfo1FreeRate, 12.0f } } },
        { "sine to square with it", { { I::Lfo1FreeRate, 2.0f } }, false, 0, 0.0f, 1.0e-6f, { { I::Lfo1Waveform, 4.0f } } },
        { "free random to synced triangle with it", { { I::Lfo2Waveform, 5.0f }, { I::Lfo2FreeRate, 9.0f } }, true, 1, 0.0f, 1.0e-6f,
          { { I::Lfo2Waveform, 1.0f }, { I::Lfo2SyncMode, 1.0f } } },
        // LFO 1's rate moves under LFO 2 over the moments its smoothing is
        // brought up to date over (at the rate in force): a trace of that stays.
        { "rate moved by LFO 2", { { I::Lfo2Destination1, 11.0f /* Lfo1FreeRate */ }, { I::Lfo2Amount1, 30.0f },
                                   { I::Lfo2FreeRate, 0.7f }, { I::Lfo1FreeRate, 4.0f } }, false, 0, 0.0f, 1.0e-4f },
    };
    constexpr double rate = 48000.0;
    constexpr int rampStart = 20000, routingStart = 24000;
    const auto input = makeSine (2, 48000, 180.0, rate);
    const auto part = [&input] (int from, int to) {
        KernelRig::Signal samples (2);
        for (int c = 0; c < 2; ++c)
            samples[(size_t) c].assign (input[(size_t) c].begin() + from, input[(size_t) c].begin() + to);
        return samples;
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto at = [&row] (std::int32_t lfo1, std::int32_t lfo2) { return row.lfo == 0 ? lfo1 : lfo2; };
        struct Run
        {
            bool shown, routed;
        };
        std::vector<KernelRig::Signal> before, after;
        for (const auto run : { Run { true, true }, Run { false, true }, Run { false, false } })
        {
            auto settings = row.settings;
            settings.push_back ({ I::Intensity, 1.0f });
            settings.push_back ({ I::Amount, 50.0f });
            KernelRig rig (rate, 2, settings);
            rig.kernel->editorOpen = run.shown;
            before.push_back (rig.render (part (0, rampStart), 64, row.playing));
            if (row.rampRate > 0.0f)
                rig.kernel->setParameter (at (I::Lfo1FreeRate, I::Lfo2FreeRate), row.rampRate, routingStart - rampStart - 2000);
            rig.render (part (rampStart, routingStart), 64, row.playing);
            if (run.routed)
            {
                rig.kernel->setParameter (at (I::Lfo1Destination1, I::Lfo2Destination1), 6.0f /* Cutoff */, 0);
                rig.kernel->setParameter (at (I::Lfo1Amount1, I::Lfo2Amount1), 80.0f, 0);
                for (const auto& [index, value] : row.withRouting)
                    rig.kernel->setParameter (index, value, 960);
            }
            after.push_back (rig.render (part (routingStart, 48000), 64, row.playing));
        }
        EXPECT_EQ (largestDifference (before[0], before[1]), 0.0f);
        EXPECT_LT (largestDifference (after[0], after[1]), row.tolerance);
        // The routing is heard: the LFO moves the cutoff.
        EXPECT_GT (largestDifference (after[0], after[2]), 1.0e-3f);
    }
}
} // namespace

namespace
{
// The editor reads the playing step after every block: it follows the transport step by step,
// wraps at the length and stays inside the sequence.
TEST (CobaltDriftDSPKernelAudio, PlayingStepFollowsTheTransport)
{
    KernelRig rig (44100.0, 2, { { I::SequencerLength, 4.0f }, { I::SequencerStepsPerBeat, 7.0f } });
    EXPECT_EQ (rig.kernel->playingStep.load(), -1);

    // Four steps per beat at 120 BPM: a step every 5512.5 samples; blocks of 441.
    auto input = makeSine (2, 441, 220.0, 44100.0);
    std::vector<int> seen;
    for (int block = 0; block < 140; ++block)
    {
        rig.render (input, 441, true);
        const auto step = rig.kernel->playingStep.load();
        ASSERT_GE (step, 0) << "block " << block;
        ASSERT_LT (step, 4);
        if (seen.empty() || seen.back() != step)
            seen.push_back (step);
    }
    // 140 x 441 samples is 11.2 steps.
    EXPECT_EQ (seen, (std::vector<int> { 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3 }));
}
} // namespace

// ---------------------------------------------------------------------------
// The sequencer (driving the pitch, where a step one sample early or late
// moves the oscillator's phase for good) and the synced LFOs give the same
// output at every host block length, whether the host reports exact beat
// positions or rounds them to 1/1920 beat as Ardour does: the kernel runs on
// its own count of samples from the transport's start, and follows the host
// only where its report breaks from that count.
TEST (CobaltDriftDSPKernelAudio, SequencerAndSyncedLfosDoNotDependOnTheBlockLengthOrTheHostsRounding)
{
    constexpr double rate = 48000.0;
    const auto input = makeSignal (2, 4 * 48000 + 12000, [] (int c, int i) {
        const double phase = std::fmod (110.0 * i / rate, 1.0);
        return (float) (0.3 * (2.0 * phase - 1.0) * (c == 0 ? 1.0 : 0.9));
    });
    const KernelRig::Settings steps {
        { I::SequencerStepsPerBeat, 7.0f /* 4 per beat */ }, { I::SequencerLength, 7.0f },
        { I::stepValue (0), 0.9f }, { I::stepValue (1), 0.1f }, { I::stepValue (2), 0.7f }, { I::stepValue (3), 0.3f },
        { I::stepValue (4), 1.0f }, { I::stepValue (5), 0.0f }, { I::stepValue (6), 0.6f }, { I::stepCurve (2), 0.0f },
    };
    struct Row
    {
        const char* name;
        KernelRig::Settings settings;
    };
    const std::vector<Row> rows {
        { "sequencer to Ratio", { { I::Algorithm, 0.0f }, { I::Amount, 80.0f }, { I::SequencerDestination1, 2.0f /* Ratio */ },
                                  { I::SequencerAmount1, 60.0f } } },
        { "sequencer to Fine", { { I::Algorithm, 0.0f }, { I::Amount, 80.0f }, { I::SequencerDestination1, 3.0f /* Fine */ },
                                 { I::SequencerAmount1, 70.0f } } },
        { "synced LFOs", { { I::Algorithm, 0.0f }, { I::Amount, 60.0f }, { I::Lfo1SyncMode, 1.0f }, { I::Lfo1SyncRate, 17.0f /* 1/16 */ },
                           { I::Lfo1Waveform, 4.0f }, { I::Lfo1Destination1, 6.0f /* Cutoff */ }, { I::Lfo1Amount1, -50.0f },
                           { I::Lfo2SyncMode, 1.0f }, { I::Lfo2SyncRate, 13.0f /* 3/16 */ }, { I::Lfo2Destination1, 2.0f /* Ratio */ },
                           { I::Lfo2Amount1, 40.0f }, { I::SequencerDestination1, 10.0f /* EffectDryWet */ },
                           { I::SequencerAmount1, 60.0f } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto settings = steps;
        settings.insert (settings.end(), row.settings.begin(), row.settings.end());

        KernelRig::Signal reference;
        for (int grid : { 0, 1920 })
            for (int blockSize : { 1024, 64, 100, 441, 8192 })
            {
                SCOPED_TRACE (testing::Message() << "block " << blockSize << ", grid " << grid);
                KernelRig rig (rate, 2, settings);
                rig.ppqGrid = grid;
                const auto output = rig.render (input, blockSize, true, 120.0);
                if (reference.empty())
                {
                    reference = output;
                    continue;
                }
                EXPECT_LT (largestDifference (output, reference), 1.0e-4f);
            }
    }
}

// ---------------------------------------------------------------------------
// Random modulation gives the same output at every host block length, with
// the transport playing and stopped: each source draws from its own stream at
// its own steps and cycles, and an LFO that is not on its random waveform
// draws nothing.
namespace
{
const KernelRig::Settings& randomSequencer()
{
    static const KernelRig::Settings settings {
        { I::Algorithm, 0.0f }, { I::Amount, 80.0f }, { I::SequencerStepsPerBeat, 7.0f /* 4 per beat */ },
        { I::SequencerRandomness, 60.0f }, { I::SequencerDestination1, 3.0f /* Fine */ }, { I::SequencerAmount1, 70.0f },
    };
    return settings;
}

KernelRig::Settings withRandomSequencer (KernelRig::Settings settings)
{
    settings.insert (settings.begin(), randomSequencer().begin(), randomSequencer().end());
    return settings;
}

const KernelRig::Settings& randomLfos()
{
    static const KernelRig::Settings settings = withRandomSequencer ({
        { I::Lfo1Waveform, 5.0f }, { I::Lfo1FreeRate, 7.0f }, { I::Lfo1Destination1, 6.0f /* Cutoff */ }, { I::Lfo1Amount1, -50.0f },
        { I::Lfo2Waveform, 5.0f }, { I::Lfo2SyncMode, 1.0f }, { I::Lfo2SyncRate, 17.0f /* 1/16 */ },
        { I::Lfo2Destination1, 2.0f /* Ratio */ }, { I::Lfo2Amount1, 40.0f },
    });
    return settings;
}

KernelRig::Signal sawInput (double rate, int length)
{
    return makeSignal (2, length, [rate] (int c, int i) {
        const double phase = std::fmod (110.0 * i / rate, 1.0);
        return (float) (0.3 * (2.0 * phase - 1.0) * (c == 0 ? 1.0 : 0.9));
    });
}
} // namespace

TEST (CobaltDriftDSPKernelAudio, RandomModulationDoesNotDependOnTheBlockLength)
{
    constexpr double rate = 48000.0;
    const auto input = sawInput (rate, 2 * 48000 + 1000);
    struct Row
    {
        const char* name;
        KernelRig::Settings settings;
    };
    const std::vector<Row> rows {
        { "random LFOs and sequencer randomness", randomLfos() },
        // Fast LFOs on other waveforms beside the sequencer's random values.
        { "sequencer randomness beside a free sine and a synced square",
          withRandomSequencer ({ { I::Lfo1FreeRate, 9.0f }, { I::Lfo1Destination1, 6.0f /* Cutoff */ }, { I::Lfo1Amount1, -30.0f },
                                 { I::Lfo2Waveform, 4.0f }, { I::Lfo2SyncMode, 1.0f }, { I::Lfo2SyncRate, 17.0f /* 1/16 */ },
                                 { I::Lfo2Destination1, 10.0f /* EffectDryWet */ }, { I::Lfo2Amount1, 30.0f } }) },
    };

    for (const auto& row : rows)
        for (bool playing : { true, false })
        {
            SCOPED_TRACE (std::string (row.name) + (playing ? ", playing" : ", stopped"));
            KernelRig::Signal reference;
            for (int blockSize : { 1024, 64, 100, 441, 8192 })
            {
                SCOPED_TRACE (testing::Message() << "block " << blockSize);
                KernelRig rig (rate, 2, row.settings);
                const auto output = rig.render (input, blockSize, playing, 120.0);
                if (reference.empty())
                    reference = output;
                else
                    EXPECT_EQ (largestDifference (output, reference), 0.0f);
            }
        }
}

// A seed handed over after prepare (a restored state) takes effect at the next
// block even where no start of playback comes, and another seed sounds different.
TEST (CobaltDriftDSPKernelAudio, RandomModulationStartsFromTheSeedItIsGiven)
{
    constexpr double rate = 48000.0;
    const auto input = sawInput (rate, 48000);
    const auto renderWithSeed = [&] (std::uint32_t seed, bool beforePrepare) {
        KernelRig rig (rate, 2, randomLfos());
        rig.kernel->randomSeed = seed;
        if (beforePrepare)
            rig.kernel->prepare();
        return rig.render (input, 512, false);
    };
    const auto reference = renderWithSeed (77, true);
    EXPECT_EQ (largestDifference (renderWithSeed (77, false), reference), 0.0f);
    EXPECT_GT (largestDifference (renderWithSeed (78, false), reference), 1.0e-2f);
}

// ---------------------------------------------------------------------------
// The wet signal can sit to one side of zero: a read that the signal itself
// moves (algorithm 2) lingers on one side of its waveform, and so does a
// read moved by an oscillator at the input's own pitch (algorithm 0 at 1:1).
// The output keeps the input's mean all the same, after the first second.
namespace
{
constexpr double dcRate = 48000.0;
constexpr int dcLength = (int) (3.0 * dcRate), dcSettledFrom = (int) (1.0 * dcRate);

// The mean of every channel from sample `from` on.
double meanOf (const KernelRig::Signal& signal, int from)
{
    double sum = 0.0;
    for (const auto& channel : signal)
        for (size_t i = (size_t) from; i < channel.size(); ++i)
            sum += channel[i];
    return sum / ((double) signal.size() * (double) (signal[0].size() - (size_t) from));
}

KernelRig::Signal dcTestSine (double level)
{
    return makeSignal (2, dcLength, [level] (int, int i) { return (float) (level * std::sin (twoPi * 220.0 * i / dcRate)); });
}

KernelRig::Signal dcTestSquare()
{
    return makeSignal (2, dcLength, [] (int, int i) { return std::fmod (i * 110.0 / dcRate, 1.0) < 0.5 ? 1.0f : -1.0f; });
}

KernelRig::Settings algorithmTwoAt (float wet)
{
    return { { I::Algorithm, 2.0f }, { I::Intensity, 1.0f }, { I::Amount, 60.0f }, { I::EffectDryWet, wet } };
}
} // namespace

TEST (CobaltDriftDSPKernelAudio, EveryAlgorithmKeepsTheOutputCentredWhereTheInputIs)
{
    struct Row
    {
        const char* name;
        KernelRig::Settings settings;
        KernelRig::Signal input;
    };
    const KernelRig::Settings oneToOne { { I::Ratio, (float) ratioOneToOne }, { I::Intensity, 1.0f }, { I::Amount, 50.0f },
                                         { I::EffectDryWet, 100.0f } };
    auto algorithmOne = oneToOne;
    algorithmOne.push_back ({ I::Algorithm, 1.0f });
    const std::vector<Row> rows {
        { "algorithm 2, Amount 60 %, 70 % wet, a sine at 0.3", algorithmTwoAt (70.0f), dcTestSine (0.3) },
        { "algorithm 2, Amount 60 %, all wet, a sine at 0.3", algorithmTwoAt (100.0f), dcTestSine (0.3) },
        { "algorithm 2, Amount 60 %, all wet, a full-scale square", algorithmTwoAt (100.0f), dcTestSquare() },
        { "algorithm 0 at 1:1, Amount 50 %, all wet, a sine at 0.5", oneToOne, dcTestSine (0.5) },
        { "algorithm 1 at 1:1, Amount 50 %, all wet, a sine at 0.5", algorithmOne, dcTestSine (0.5) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        KernelRig rig (dcRate, 2, row.settings);
        const auto output = rig.render (row.input, 512);
        EXPECT_NEAR (meanOf (output, dcSettledFrom), meanOf (row.input, dcSettledFrom), 0.005);
    }
}

// The DC stage starts again with the rest of the signal path: after the
// path restarts (here at an Intensity change) nothing of the DC it took out
// before is left in the sound, which is then the sound of a fresh instance.
TEST (CobaltDriftDSPKernelAudio, TheDcStageStartsAgainWithTheSignalPath)
{
    const auto input = dcTestSquare();
    KernelRig used (dcRate, 2, algorithmTwoAt (100.0f));
    used.render (input, 512);
    used.kernel->setParameter (I::Intensity, 2.0f, 0);

    auto fresh = algorithmTwoAt (100.0f);
    fresh.push_back ({ I::Intensity, 2.0f });
    KernelRig reference (dcRate, 2, fresh);
    EXPECT_LT (largestDifference (used.render (input, 512), reference.render (input, 512)), 1.0e-6f);
}
