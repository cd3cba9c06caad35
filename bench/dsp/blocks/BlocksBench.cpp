#include <benchmark/benchmark.h>

#include "dsp/blocks/BiquadFilter.h"
#include "dsp/blocks/DelayLine.h"
#include "dsp/blocks/MultitimbralOscillator.h"

#include <random>
#include <vector>

using namespace TorvinDSP;

// The processing blocks at full 4096-sample blocks; items are samples, so the
// reported rate converts directly to ns per sample.
namespace
{
constexpr int blockLength = 4096;

std::vector<float> randomBlock (float lo, float hi)
{
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> dist (lo, hi);
    std::vector<float> v ((size_t) blockLength);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// A delay modulated per sample, as the effect drives it; range(0) picks cubic (2) or linear (1).
void BM_DelayLineModulatedRead (benchmark::State& state)
{
    DelayLine line;
    line.prepare (1, 48000.0);
    line.setInterpolationMode ((int) state.range (0));
    const auto ms = randomBlock (1.0f, 20.0f);
    const auto input = randomBlock (-1.0f, 1.0f);
    auto work = input;
    DelayLineParameters p;
    p.delayTime = { 0.0f, ms.data(), true };

    for (auto _ : state)
    {
        line.process (work.data(), blockLength, 0, p);
        benchmark::DoNotOptimize (work.data());
    }
    state.SetItemsProcessed (state.iterations() * blockLength);
}
BENCHMARK (BM_DelayLineModulatedRead)->Arg (2)->Arg (1);

// A low-pass with constant inputs (one design per call) and with a swept
// cutoff (a design every 64 samples).
void BM_BiquadLowPass (benchmark::State& state)
{
    BiquadFilter filter;
    filter.prepare (1, 48000.0);
    const bool swept = state.range (0) != 0;
    std::vector<float> cutoff ((size_t) blockLength), q ((size_t) blockLength, -3.0f);
    for (int i = 0; i < blockLength; ++i)
        cutoff[(size_t) i] = 500.0f + (float) i;
    BiquadFilterParameters p;
    p.frequency = { 5000.0f, cutoff.data(), swept };
    p.second = { -3.0f, q.data(), swept };
    auto work = randomBlock (-1.0f, 1.0f);

    for (auto _ : state)
    {
        filter.process (work.data(), blockLength, 0, p);
        benchmark::DoNotOptimize (work.data());
    }
    state.SetItemsProcessed (state.iterations() * blockLength);
}
BENCHMARK (BM_BiquadLowPass)->Arg (0)->Arg (1);

// The effect's oscillator: four waveforms, per-sample frequency and a
// waveform position sweeping across the whole list (every oscillator runs;
// range(0) = 0), or held at the first (the cosine alone, as at the defaults;
// range(0) = 1). range(1) is the block length. Both channels run, the second
// one offset, as in the effect; items are samples per channel.
void BM_MultitimbralOscillator (benchmark::State& state)
{
    const bool held = state.range (0) != 0;
    const int length = (int) state.range (1);
    MultitimbralOscillator oscillator ({ { waveformCosine, warpNone }, { waveformTriangle, warpNone }, { waveformSaw, warpNone }, { waveformSquare, warpNone } });
    oscillator.prepare (2, 48000.0);
    const auto frequency = randomBlock (200.0f, 210.0f);
    std::vector<float> waveform ((size_t) blockLength);
    for (int i = 0; i < blockLength; ++i)
        waveform[(size_t) i] = held ? 0.0f : (float) i / (float) (blockLength - 1);
    const auto offsets = randomBlock (-0.5f, 0.5f);
    const float* channelOffsets[] = { nullptr, offsets.data() };

    MultitimbralOscillatorParameters p;
    p.frequency = { 0.0f, frequency.data(), true };
    p.shape.value = 0.5f;
    p.channelOffsets = channelOffsets;
    p.waveform = { 0.0f, waveform.data(), true };
    std::vector<float> out ((size_t) blockLength);

    for (auto _ : state)
    {
        for (int channel : { 0, 1 })
        {
            oscillator.process (out.data(), length, channel, p);
            benchmark::DoNotOptimize (out.data());
        }
    }
    state.SetItemsProcessed (state.iterations() * length);
}
BENCHMARK (BM_MultitimbralOscillator)->Args ({ 0, blockLength })->Args ({ 1, blockLength })->Args ({ 0, 512 })->Args ({ 1, 512 });

// One plain oscillator with its own generator.
void BM_OscillatorSine (benchmark::State& state)
{
    Oscillator oscillator (waveformSine, warpNone);
    oscillator.prepare (1, 48000.0);
    OscillatorParameters p;
    p.frequency.value = 440.0f;
    std::vector<float> out ((size_t) blockLength);

    for (auto _ : state)
    {
        oscillator.process (out.data(), blockLength, 0, p);
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations() * blockLength);
}
BENCHMARK (BM_OscillatorSine);
} // namespace
