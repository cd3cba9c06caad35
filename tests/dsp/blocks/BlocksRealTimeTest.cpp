/*
 * Runs every DSP block through two real-time checks, using a table of named cases. Each case's
 * make builds and prepares a fresh block and sets any mode it needs. It returns a Runner closure
 * that processes a buffer with per-sample parameter inputs taken from one shared Inputs. One test
 * compares a block that got an empty call against an untouched twin. The other counts heap
 * allocations across a 4096-sample call and a 64-sample call. The closures hold Inputs by
 * reference, so it must outlive every Runner.
 */
#include <gtest/gtest.h>

#include "dsp/blocks/BiquadFilter.h"
#include "dsp/blocks/DelayLine.h"
#include "dsp/blocks/DryWet.h"
#include "dsp/blocks/EnvelopeFollower.h"
#include "dsp/blocks/MultitimbralOscillator.h"
#include "dsp/blocks/Gain.h"
#include "dsp/blocks/PeakMeter.h"
#include "dsp/blocks/PhaseCurver.h"
#include "dsp/blocks/Phasor.h"
#include "dsp/blocks/Waveshaper.h"
#include "support/AllocationCounter.h"

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace TorvinDSP;

// Every block: an empty call changes nothing (neither the buffer nor the
// state), and a full 4096-sample call with per-sample inputs allocates nothing.
namespace
{
using Runner = std::function<void (float*, int)>;

// Per-sample input buffers shared by the rows, long enough for any call.
struct Inputs
{
    // Each vector holds 4096 samples, the longest call either test makes, so a Runner can read
    // per-sample values for any call length without running past the end.
    std::vector<float> ms = std::vector<float> (4096, 3.0f);
    std::vector<float> dB = std::vector<float> (4096, -3.0f);
    std::vector<float> unit = std::vector<float> (4096, 0.5f);
    std::vector<float> percent = std::vector<float> (4096, 40.0f);
    std::vector<float> other = std::vector<float> (4096, 0.25f);
    // Rises linearly from 0 at index 0 to exactly 1 at index 4095, so the moving waveform row gets
    // an input that changes on every sample.
    std::vector<float> ramp = [] {
        std::vector<float> v (4096);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = (float) i / 4095.0f;
        return v;
    }();
};

// Builds a ParameterInput whose fixed value is 0, pointing at the vector's samples with the flag
// set. The vector must stay alive while a block reads through that pointer.
ParameterInput perSample (const std::vector<float>& v) { return { 0.0f, v.data(), true }; }

struct BlockCase
{
    std::string name;
    // Builds and prepares a fresh block and returns a call that processes a buffer.
    std::function<Runner (const Inputs&)> make;
};

// The shared_ptr lets a Runner lambda that captures the block be copied into a std::function, and
// keeps the block alive as long as any copy of that Runner exists.
template <typename Block>
std::shared_ptr<Block> prepared (int channels = 2, double sampleRate = 48000.0)
{
    auto block = std::make_shared<Block>();
    block->prepare (channels, sampleRate);
    return block;
}

std::vector<BlockCase> blockCases()
{
    // Parameter structs and offset arrays are built inside each Runner call, so anything they cost
    // falls within what the allocation test measures.
    return {
        { "Gain", [] (const Inputs& in) -> Runner {
             auto b = prepared<Gain>();
             return [b, &in] (float* x, int n) { b->process (x, n, { perSample (in.dB) }); };
         } },
        { "DryWet", [] (const Inputs& in) -> Runner {
             auto b = prepared<DryWet>();
             return [b, &in] (float* x, int n) { b->mix (x, in.other.data(), x, n, in.percent.data()); };
         } },
        { "EnvelopeFollower", [] (const Inputs& in) -> Runner {
             auto b = prepared<EnvelopeFollower>();
             return [b, &in] (float* x, int n) {
                 b->process (x, n, 1, { perSample (in.ms), perSample (in.ms), perSample (in.unit), perSample (in.dB) });
             };
         } },
        { "DelayLine", [] (const Inputs& in) -> Runner {
             auto b = prepared<DelayLine>();
             return [b, &in] (float* x, int n) {
                 DelayLineParameters p;
                 p.delayTime = perSample (in.ms);
                 p.feedback = perSample (in.other);
                 b->process (x, n, 1, p);
             };
         } },
        { "BiquadFilter", [] (const Inputs& in) -> Runner {
             auto b = prepared<BiquadFilter>();
             b->type = biquadPeak;
             return [b, &in] (float* x, int n) {
                 b->process (x, n, 1, { perSample (in.percent), perSample (in.dB), perSample (in.dB) });
             };
         } },
        { "Phasor with sync and curve", [] (const Inputs& in) -> Runner {
             auto b = prepared<Phasor>();
             b->setSyncEnabled (true);
             return [b, &in] (float* x, int n) {
                 PhasorParameters p;
                 p.frequency = perSample (in.percent);
                 p.curve = in.unit.data();
                 p.trigger = in.other.data();
                 b->process (x, n, 1, p);
             };
         } },
        { "PhaseCurver", [] (const Inputs& in) -> Runner {
             auto b = prepared<PhaseCurver>();
             return [b, &in] (float* x, int n) { b->process (x, n, { perSample (in.other) }); };
         } },
        { "Waveshaper with modulation and DC block", [] (const Inputs& in) -> Runner {
             auto b = prepared<Waveshaper>();
             b->curveKind = curveArctanFold;
             b->sineModulation = true;
             b->dcBlock = true;
             return [b, &in] (float* x, int n) {
                 b->process (x, n, 1, { perSample (in.unit), perSample (in.unit), perSample (in.other), perSample (in.percent) });
             };
         } },
        { "Oscillator, band-limited square through the waveshaper", [] (const Inputs& in) -> Runner {
             auto b = std::make_shared<Oscillator> (waveformSquare, warpWaveshaper);
             b->prepare (2, 48000.0);
             b->setBandLimited (true);
             return [b, &in] (float* x, int n) {
                 // One pointer per channel: channel 0 gets nullptr and channel 1 reads the shared
                 // other buffer.
                 const float* offsets[] = { nullptr, in.other.data() };
                 OscillatorParameters p { perSample (in.percent), perSample (in.unit), offsets, false };
                 b->process (x, n, 1, p);
             };
         } },
        { "MultitimbralOscillator, moving waveform", [] (const Inputs& in) -> Runner {
             // The waveform input is fed by the ramp, so its value differs on every sample across
             // these three specs.
             auto b = std::make_shared<MultitimbralOscillator> (std::vector<OscillatorSpec> { { waveformCosine, warpPhaseCurver }, { waveformNoise, warpNone }, { waveformSaw, warpNone } });
             b->prepare (2, 48000.0);
             b->shapeFromWaveform = true;
             return [b, &in] (float* x, int n) {
                 const float* offsets[] = { nullptr, in.other.data() };
                 MultitimbralOscillatorParameters p;
                 p.frequency = perSample (in.percent);
                 p.shape = perSample (in.unit);
                 p.channelOffsets = offsets;
                 p.waveform = perSample (in.ramp);
                 b->process (x, n, 1, p);
             };
         } },
        { "PeakMeter", [] (const Inputs&) -> Runner {
             auto b = prepared<PeakMeter>();
             // the meter's output is its level: copy it into the buffer so the comparison sees it
             return [b] (float* x, int n) {
                 b->process (x, n, 1, {});
                 // The n > 0 guard keeps an empty call from writing into the buffer, which the
                 // empty-call test would see as a change to its sentinel.
                 if (n > 0)
                     x[0] = b->getLevel (1);
             };
         } },
    };
}

// Reseeding with 1234 on every call makes each noise(n) of the same length return the same
// samples.
std::vector<float> noise (int n)
{
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}
} // namespace

TEST (BlocksRealTime, EmptyCallIsANoOp)
{
    const Inputs inputs;
    for (const auto& row : blockCases())
    {
        SCOPED_TRACE (row.name);
        // touched gets the empty call and fresh does not. If the empty call changed any state,
        // their outputs on the same 300 noise samples would differ.
        auto touched = row.make (inputs);
        auto fresh = row.make (inputs);

        std::vector<float> sentinel { 0.5f, -0.5f, 0.25f };
        touched (sentinel.data(), 0);
        EXPECT_EQ (sentinel, (std::vector<float> { 0.5f, -0.5f, 0.25f }));

        auto a = noise (300), b = a;
        touched (a.data(), 300);
        fresh (b.data(), 300);
        EXPECT_EQ (a, b);
    }
}

TEST (BlocksRealTime, ProcessAllocatesNothing)
{
    const Inputs inputs;
    for (const auto& row : blockCases())
    {
        SCOPED_TRACE (row.name);
        auto run = row.make (inputs);
        auto block = noise (4096);

        // The counter starts only after the block, the Runner and the buffer exist, so it counts
        // just the allocations made during the two processing calls.
        AllocationCounter allocations;
        run (block.data(), 4096);
        // A shorter call after a full one checks that a change of length also stays
        // allocation-free.
        run (block.data(), 64);
        EXPECT_EQ (allocations.count(), 0);
    }
}
