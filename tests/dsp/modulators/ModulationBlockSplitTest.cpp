#include <gtest/gtest.h>

#include "dsp/modulators/Clock.h"
#include "dsp/modulators/CurveSequencer.h"
#include "dsp/modulators/Lfo.h"
#include "dsp/maths/Random.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// A host may hand over blocks of any size, and the processor splits a host
// block into several calls (MIDI segments), each starting at an offset inside
// it. The modulation must not depend on either: the same transport rendered in
// calls of 64, 441 or 4096 samples gives the same signal.
namespace
{
using namespace TorvinDSP;

constexpr double renderRate = 44100.0;
constexpr double bpm = 123.0;
constexpr double startBeats = -0.1; // crosses the end of a pre-roll
constexpr int total = 3 * 4096;

// One call: the host block it belongs to (its first sample and position) and its offset inside it.
struct Call
{
    int hostStart;
    int offset;
    int length;

    int first() const { return hostStart + offset; }
    double hostPosition() const { return startBeats + hostStart * bpm / 60.0 / renderRate; }
};

// Calls of callSize, either in host blocks of callSize or as segments of 4096-sample host blocks.
std::vector<Call> plan (int callSize, bool segmentsOfLargeHostBlocks)
{
    const int hostSize = segmentsOfLargeHostBlocks ? 4096 : callSize;
    std::vector<Call> calls;
    for (int host = 0; host < total; host += hostSize)
        for (int offset = 0; offset < std::min (hostSize, total - host); offset += callSize)
            calls.push_back ({ host, offset, std::min ({ callSize, hostSize - offset, total - host - offset }) });
    return calls;
}

// Builds fresh blocks and renders the whole signal following the plan.
using Scenario = std::function<std::vector<float> (const std::vector<Call>&)>;

Scenario lfoScenario (int waveform, int syncMode, bool playing)
{
    return [=] (const std::vector<Call>& calls)
    {
        seedRandom (1234);
        Lfo lfo;
        lfo.prepare (1, renderRate);
        lfo.setWaveform (waveform);
        lfo.setSyncMode (syncMode);
        lfo.setSyncRate (0.0625f);
        lfo.setSmoothOutput (true);

        std::vector<float> rate ((size_t) total, 7.0f), offset ((size_t) total), out ((size_t) total);
        for (int i = 0; i < total; ++i)
            offset[(size_t) i] = 40.0f * (float) i / (float) total;

        for (const auto& call : calls)
        {
            LfoInputs inputs;
            inputs.freeRate = rate.data() + call.first();
            inputs.syncOffset = offset.data() + call.first();
            lfo.setTransport (call.hostPosition(), call.offset, bpm, playing);
            lfo.process (out.data() + call.first(), call.length, inputs);
        }
        return out;
    };
}

// The clock's triggers (when triggersOnly) or the curve sequencer they drive.
Scenario sequencerScenario (bool triggersOnly)
{
    return [=] (const std::vector<Call>& calls)
    {
        seedRandom (1234);
        Clock clock;
        CurveSequencer sequencer;
        clock.prepare (1, renderRate);
        sequencer.prepare (1, renderRate);
        clock.setStepsPerBeat (16.0);
        sequencer.setStepsPerBeat (16.0);
        sequencer.setCentre (0.5f);
        sequencer.setLength (5);
        sequencer.setSmoothingSamples (441);
        for (int k = 0; k < 16; ++k)
        {
            sequencer.setStepValue (k, (float) ((k * 7) % 10) / 10.0f);
            sequencer.setStepCurve (k, k % 5);
        }

        std::vector<float> triggers ((size_t) total), out ((size_t) total);
        const std::vector<float> depth ((size_t) total, 0.8f), randomAmount ((size_t) total, 0.4f);
        for (const auto& call : calls)
        {
            const auto first = (size_t) call.first();
            clock.setTransport (call.hostPosition(), bpm, true);
            clock.render (triggers.data() + first, call.length, call.offset);
            sequencer.setTransport (call.hostPosition(), bpm);
            sequencer.renderCurve (triggers.data() + first, depth.data() + first, randomAmount.data() + first,
                                   out.data() + first, call.length, call.offset);
        }
        return triggersOnly ? triggers : out;
    };
}
} // namespace

TEST (ModulationBlockSplit, SameSignalForAnyCallSize)
{
    struct Row
    {
        const char* name;
        Scenario render;
        float tolerance;
    };
    const std::vector<Row> rows {
        { "synced sine with a moving offset", lfoScenario (LfoWaveform::sine, 1, true), 1e-5f },
        { "synced square", lfoScenario (LfoWaveform::square, 1, true), 1e-5f },
        { "synced random", lfoScenario (LfoWaveform::random, 1, true), 1e-5f },
        { "free triangle", lfoScenario (LfoWaveform::triangle, 0, true), 1e-5f },
        { "free random", lfoScenario (LfoWaveform::random, 0, true), 1e-5f },
        { "synced saw, transport stopped", lfoScenario (LfoWaveform::sawUp, 1, false), 1e-5f },
        { "clock triggers", sequencerScenario (true), 0.0f },
        { "curve sequencer", sequencerScenario (false), 1e-5f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto reference = row.render (plan (4096, false));

        for (int callSize : { 64, 441, 4096 })
            for (bool segments : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "calls of " << callSize << (segments ? " inside host blocks" : " as host blocks"));
                const auto split = row.render (plan (callSize, segments));
                for (int i = 0; i < total; ++i)
                    ASSERT_NEAR (split[(size_t) i], reference[(size_t) i], row.tolerance) << "sample " << i;
            }
    }
}

// The kernel's running count gives every call the position of its first
// sample as a count from the anchor: then the triggers agree to the sample,
// also where a step boundary falls exactly on a sample (at 120 BPM and
// 48 kHz every sixteenth does), and a synced LFO follows a sync rate that
// ramps within the calls the same way however they are cut.
TEST (ModulationBlockSplit, FromARunningCountStepsLandOnTheSameSampleAndRateRampsAgree)
{
    constexpr double rate = 48000.0, tempo = 120.0, anchor = 0.25;
    constexpr int length = 5 * 48000;

    const auto renderAll = [&] (int callSize) {
        seedRandom (1234);
        Clock clock;
        CurveSequencer sequencer;
        Lfo lfo;
        clock.prepare (1, rate);
        sequencer.prepare (1, rate);
        lfo.prepare (1, rate);
        clock.setStepsPerBeat (4.0);
        sequencer.setStepsPerBeat (4.0);
        sequencer.setCentre (0.5f);
        sequencer.setLength (7);
        for (int k = 0; k < 16; ++k)
            sequencer.setStepValue (k, (float) ((k * 5) % 9) / 9.0f);
        lfo.setWaveform (LfoWaveform::square);
        lfo.setSyncMode (1);
        lfo.setSmoothOutput (true);

        // The sync rate steps from 1/16 to 1/8 over 20 ms at 1.3 s and back at 3.1 s.
        std::vector<float> syncRate ((size_t) length, 0.0625f);
        const auto ramp = [&] (int from, float a, float b) {
            for (int i = from; i < length; ++i)
                syncRate[(size_t) i] = i < from + 960 ? a + (b - a) * (float) (i - from) / 960.0f : b;
        };
        ramp (62400, 0.0625f, 0.125f);
        ramp (148800, 0.125f, 0.0625f);

        std::vector<float> triggers ((size_t) length), curve ((size_t) length), lfoOut ((size_t) length);
        for (int first = 0; first < length; first += callSize)
        {
            const int n = std::min (callSize, length - first);
            clock.setTimeline (anchor, first, tempo, true);
            clock.render (triggers.data() + first, n, 0);
            sequencer.setTimeline (anchor, first, tempo);
            sequencer.renderCurve (triggers.data() + first, nullptr, nullptr, curve.data() + first, n, 0);
            LfoInputs inputs;
            inputs.syncRate = syncRate.data() + first;
            lfo.setTimeline (anchor, first, tempo, true);
            lfo.process (lfoOut.data() + first, n, inputs);
        }
        return std::vector<std::vector<float>> { triggers, curve, lfoOut };
    };

    const auto reference = renderAll (1024);
    // Step 34 (8.5 beats) is read one sample ahead: it fires where the next sample reaches it.
    EXPECT_EQ (reference[0][(size_t) ((8.5 - anchor) * 24000.0) - 1], 1.0f);
    for (int callSize : { 64, 100, 441, 4096 })
    {
        SCOPED_TRACE (testing::Message() << "calls of " << callSize);
        const auto split = renderAll (callSize);
        EXPECT_EQ (split[0], reference[0]) << "triggers";
        EXPECT_EQ (split[1], reference[1]) << "sequencer";
        float worst = 0.0f;
        for (int i = 0; i < length; ++i)
            worst = std::max (worst, std::abs (split[2][(size_t) i] - reference[2][(size_t) i]));
        EXPECT_LT (worst, 1.0e-6f) << "LFO";
    }
}
