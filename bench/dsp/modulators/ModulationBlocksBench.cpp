#include <benchmark/benchmark.h>

#include "dsp/blocks/BiquadFilter.h"
#include "dsp/blocks/EnvelopeFollower.h"
#include "dsp/modulators/Lfo.h"

#include <random>
#include <vector>

using namespace TorvinDSP;

// The filter, LFO and envelope follower as the effect drives them at 48 kHz
// in stretches of 512 samples; items are samples (per channel), so the
// reported rate converts directly to ns per sample.
namespace
{
constexpr int stretch = 512;

std::vector<float> noiseBlock()
{
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v ((size_t) stretch);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// Two channels side by side in calls of range(0) samples (64: the output
// filter's chunks; 512: the oscillator filter and the LFO smoothers).
void BM_BiquadPair (benchmark::State& state)
{
    BiquadFilter filter;
    filter.prepare (2, 48000.0);
    const int call = (int) state.range (0);
    const BiquadFilterParameters p { { 100.0f }, { -3.0f }, { 0.0f } };
    auto first = noiseBlock(), second = noiseBlock();

    for (auto _ : state)
    {
        for (int offset = 0; offset < stretch; offset += call)
            filter.processPair (first.data() + offset, second.data() + offset, call, 0, 1, p);
        benchmark::DoNotOptimize (first.data());
        benchmark::DoNotOptimize (second.data());
    }
    state.SetItemsProcessed (state.iterations() * stretch);
}
BENCHMARK (BM_BiquadPair)->Arg (64)->Arg (512);

// One LFO at the defaults' 1 Hz; range(0): 0 free sine, 1 synced sine with
// the transport playing, 2 free sine with a rate that moves every sample.
void BM_Lfo (benchmark::State& state)
{
    Lfo lfo;
    lfo.prepare (1, 48000.0);
    const int mode = (int) state.range (0);
    lfo.setSyncMode (mode == 1 ? 1 : 0);
    lfo.setSyncRate (0.25f);
    std::vector<float> rate ((size_t) stretch, 1.0f), offset ((size_t) stretch, 0.0f), out ((size_t) stretch);
    if (mode == 2)
        for (int i = 0; i < stretch; ++i)
            rate[(size_t) i] = 1.0f + 0.001f * (float) i;
    LfoInputs inputs;
    inputs.freeRate = rate.data();
    inputs.syncOffset = offset.data();

    double beats = 0.0;
    for (auto _ : state)
    {
        lfo.setTransport (beats, 0, 120.0, true);
        lfo.process (out.data(), stretch, inputs);
        beats += stretch * 2.0 / 48000.0;
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations() * stretch);
}
BENCHMARK (BM_Lfo)->Arg (0)->Arg (1)->Arg (2);

// The follower on a noise signal with per-sample times and scale, as the effect feeds it.
void BM_EnvelopeFollower (benchmark::State& state)
{
    EnvelopeFollower follower;
    follower.setBlockSize (64);
    follower.prepare (1, 48000.0);
    const std::vector<float> attack ((size_t) stretch, 10.0f), release ((size_t) stretch, 100.0f), scale ((size_t) stretch, 0.9f);
    EnvelopeFollowerParameters p;
    p.attack = { 0.0f, attack.data(), true };
    p.release = { 0.0f, release.data(), true };
    p.scale = { 0.0f, scale.data(), true };
    const auto in = noiseBlock();
    std::vector<float> out ((size_t) stretch);

    for (auto _ : state)
    {
        follower.processBlock (in.data(), out.data(), stretch, p);
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations() * stretch);
}
BENCHMARK (BM_EnvelopeFollower);
} // namespace
