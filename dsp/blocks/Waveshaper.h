#pragma once

#include "dsp/blocks/BiquadFilter.h"

namespace TorvinDSP
{
struct WaveshaperParameters
{
    // Drive 0..1 (clamped), constant or per sample.
    ParameterInput drive;
    // Depth of the sine modulation; only its buffer is read.
    ParameterInput modulationDepth;
    // Rate of the sine modulation; only its buffer is read.
    ParameterInput modulationRate;
    // Percent of full scale added before the curve.
    ParameterInput bias;
};

// The transfer curves of the Waveshaper.
enum WaveshaperCurve
{
    curveClip = 0,
    curveCubicSoftClip = 1,
    curveTanh = 2,
    curveExponential = 3,
    curveSine = 4,
    curveChebyshev2 = 5,
    curveChebyshev3 = 6,
    curveChebyshev4 = 7,
    curveChebyshev5 = 8,
    curveRational = 9,
    curvePower = 10,
    curveArctanFold = 11
};

// Bends a signal through one of twelve transfer curves, with an optional
// sine modulation term and an optional 20 Hz DC-blocking high-pass.
class Waveshaper : public MultiChannelProcessBlock<WaveshaperParameters>
{
public:
    Waveshaper();

    // Stores both and prepares the DC blocker. Message thread.
    void prepare (int numChannels, double sampleRate) override;
    // Clears the DC blocker's memory.
    void reset() noexcept override;
    // Shapes one channel in place.
    void process (float* buffer, int numSamples, int channel, const WaveshaperParameters& parameters) noexcept override;

    // The transfer curve, 0..11 (WaveshaperCurve); any other value leaves the signal unchanged.
    int curveKind = curveClip;
    // Adds 0.3 x depth x sin (5 pi y (5 x rate + 0.1)) after the curve (not with curve 0).
    bool sineModulation = false;
    // Runs the 20 Hz high-pass after the curve.
    bool dcBlock = false;
    // Sign of the rational curve 9: set bends towards the top, clear towards the bottom.
    bool positive = false;

private:
    void applyCurve (float* x, const float* drive, int n) noexcept;

    SampleBuffer driveScratch;
    BiquadFilter highPass;
};
} // namespace TorvinDSP
