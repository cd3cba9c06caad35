#pragma once

#include "dsp/blocks/PhaseCurver.h"
#include "dsp/blocks/Phasor.h"
#include "dsp/blocks/Waveshaper.h"

#include <cstdint>
#include <memory>

namespace TorvinDSP
{
class BandLimitedTables;

struct OscillatorParameters
{
    // Frequency in Hz.
    ParameterInput frequency;
    // Warp amount 0..1 of the phase curver or waveshaper (0.5 leaves the curver neutral).
    ParameterInput shape;
    // Per-channel buffers of cycle offsets; the array and any entry may be null.
    const float* const* channelOffsets = nullptr;
    // The buffer given to process already holds cycle positions; the oscillator's own generator is skipped.
    bool positionIsInput = false;
};

// The state of the white-noise waveform: a 32-bit linear congruential
// sequence that continues across resets and is the same after every construction.
class Noise : public ProcessBlock
{
public:
    // Writes n values in [-1, 1) and advances the state.
    void generate (float* out, int n) noexcept;

    std::uint32_t state = 404933;
};

// The waveforms of an Oscillator.
enum OscillatorWaveform
{
    waveformCosine = 0,
    waveformSine = 1,
    waveformTriangle = 2,
    waveformSaw = 3,
    waveformSquare = 4,
    waveformNoise = 5,
    waveformFallingSaw = 6
};

// The position warps of an Oscillator.
enum OscillatorWarp
{
    warpNone = 0,
    warpPhaseCurver = 1,
    warpWaveshaper = 2
};

// Turns cycle positions into one of seven waveforms, optionally warping the
// position first and optionally reading band-limited tables.
class Oscillator : public MultiChannelProcessBlock<OscillatorParameters>
{
public:
    // waveform 0..6 (OscillatorWaveform; other values output the positions), type 0..2 (OscillatorWarp).
    Oscillator (int waveform, int type);

    // Stores both and prepares the generator, the warp and the noise. Message thread.
    void prepare (int numChannels, double sampleRate) override;
    // Restarts the generator and clears the warp; the noise sequence continues.
    void reset() noexcept override;
    // Writes n samples of the waveform into buffer.
    void process (float* buffer, int numSamples, int channel, const OscillatorParameters& parameters) noexcept override;

    // Writes the waveform of n positions already wrapped into [0, 1) into out
    // (out may be positions), as process does with positionIsInput; returns
    // false, writing nothing, where a warp or band-limited tables need process.
    bool renderFromPositions (const float* positions, float* out, int numSamples) noexcept;

    // Switches band-limited tables for the triangle, saw and square on or off.
    // Switching on builds the shared tables when needed: message thread only.
    void setBandLimited (bool shouldBeBandLimited);

    int getWaveform() const noexcept { return waveform; }

private:
    void renderBandLimited (float* x, int n, const ParameterInput& frequency) noexcept;
    // y = the waveform at the wrapped, warped positions x (y may be x).
    void shapeWaveform (const float* x, float* y, int n) noexcept;

    int waveform;
    int type;
    // Added to the positions before the waveform, per waveform (the square reads a quarter cycle ahead).
    static constexpr float cycleOffsets[7] = { 0.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f };
    Phasor generator;
    std::unique_ptr<PhaseCurver> curver;
    std::unique_ptr<Waveshaper> shaper;
    Noise noise;
    SampleBuffer scratch;
    const BandLimitedTables* tables = nullptr;
};
} // namespace TorvinDSP
