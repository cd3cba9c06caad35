#pragma once

#include "dsp/maths/AudioMemory.h"
#include "dsp/blocks/BiquadDesign.h"
#include "dsp/blocks/ProcessBlock.h"

#include <vector>

namespace TorvinDSP
{
struct BiquadFilterParameters
{
    // Frequency in Hz.
    ParameterInput frequency;
    // dB: Q for most types, the gain for the shelves.
    ParameterInput second;
    // Gain in dB of the peak type.
    ParameterInput third;
};

// One section's memory for one channel (transposed direct form II), and
// that of the DC-blocking stage after the last section.
struct BiquadState
{
    double z1 = 0.0, z2 = 0.0;
    // The DC stage's last input (the section's output) and output.
    double dcIn = 0.0, dcOut = 0.0;

    void reset() noexcept { z1 = z2 = dcIn = dcOut = 0.0; }
};

// The steps of a stepped run (BiquadFilter::processSteps), count of them: step
// k takes frequencies[k] (Hz) from sample starts[k] of the block on, up to the
// next step's start or the block's end. Steps start at 0 and rise.
struct BiquadSteps
{
    const int* starts;
    const float* frequencies;
    int count;
};

// One or more identical sections per channel. Coefficients are redesigned
// only when an input or the type changes at a chunk start; the filter memory
// carries over a redesign, so sweeping a parameter does not click.
// Optionally a first-order DC-blocking high-pass follows the last section in
// the same pass: its recursion runs beside the section's, so it costs a few
// operations per sample and no time on the loop's critical path.
class BiquadFilter : public MultiChannelProcessBlock<BiquadFilterParameters>
{
public:
    // Recreates allocatedStages states per channel (silent). Message thread.
    void prepare (int numChannels, double sampleRate) override;
    // Silences the filter memory of every channel.
    void reset() noexcept override;
    // Filters one channel in place. With per-sample frequency and second
    // inputs the coefficients follow them every getBlockSize() samples.
    void process (float* buffer, int numSamples, int channel, const BiquadFilterParameters& parameters) noexcept override;
    // Filters two different channels in place with the same parameters, with
    // exactly the results of two process calls, in about the time of one.
    void processPair (float* first, float* second, int numSamples, int firstChannel, int secondChannel,
                      const BiquadFilterParameters& parameters) noexcept;

    // Filters one channel (second null) or two different channels in place
    // through the steps of a moving frequency, at fixed second and third
    // inputs: the results of one process or processPair call per step, in one
    // call. The steps' sections are designed together (a low-pass by
    // designLowPasses), and each section runs through all the steps with its
    // memory held in registers; a non-finite input clears the memory at the
    // end of the call rather than of its step. The first step runs from sample
    // 0 whatever its start; the steps from the first that does not start after
    // the one before it, or that starts at numSamples or later, are left out.
    void processSteps (float* first, float* second, int numSamples, int firstChannel, int secondChannel, const BiquadSteps& steps,
                       float secondInput, float thirdInput) noexcept;

    // The coefficients process or processPair last designed (sampleRate is that
    // of prepare); a stepped run leaves them as they are.
    const BiquadCoefficients& getCoefficients() const noexcept { return coefficients; }

    // Filter type, 0..7 (BiquadType).
    int type = biquadLowPass;
    // Sections run in cascade per channel, 1..allocatedStages.
    int stages = 1;
    // Sections per channel made by prepare.
    int allocatedStages = 1;
    // Above 0: the corner in Hz of a DC-blocking high-pass after the last
    // section, y[i] = x[i] - x[i-1] + R y[i-1] with R = exp (-2 pi corner /
    // sampleRate). Set before prepare; reset clears its memory with the sections'.
    float dcBlockHz = 0.0f;

private:
    struct SectionCoefficients
    {
        double a0, a1, a2, b1, b2;
    };

    template <typename Run>
    void forEachChunk (int n, const BiquadFilterParameters& parameters, Run&& run) noexcept;
    // Designs the coefficients again when an input or the type changed since the last design.
    void designFor (float frequency, float second, float third) noexcept;
    // The sections of count steps of processSteps, as designFor gives them one by one.
    void designSteps (const float* frequencies, int count, float second, float third, const BiquadSections& out) noexcept;
    // One stage (its states, its DC pole) through count steps: step k runs section k
    // from `from` (k = 0) or starts[k] up to starts[k + 1] or `to` (the last).
    static void runSteps (const BiquadSections& sections, const int* starts, int count, int from, int to, double dcPole,
                          BiquadState& firstState, BiquadState* secondState, float* first, float* second) noexcept;
    // The DC stage's pole after section `stage` of stageCount: dcPole after the last, else 0.
    double poleAfter (int stage, int stageCount) const noexcept { return stage == stageCount - 1 ? dcPole : 0.0; }
    // Sections with the DC stage after them take a pole R (below 1); 0 runs without it.
    static void runSection (const SectionCoefficients& c, BiquadState& state, float* x, int length, double dcPole) noexcept;
    static void runSectionPair (const SectionCoefficients& c, BiquadState& firstState, BiquadState& secondState,
                                float* first, float* second, int length, double dcPole) noexcept;
    template <bool blockDc>
    static void runPlain (const SectionCoefficients& c, BiquadState& state, float* x, int length, double dcPole) noexcept;
    template <bool blockDc>
    static void runPlainPair (const SectionCoefficients& c, BiquadState& firstState, BiquadState& secondState,
                              float* first, float* second, int length, double dcPole) noexcept;
    static void settle (BiquadState& state) noexcept;

    AudioMemory::Vector<BiquadState> states; // stage s, channel c at s * numChannels + c
    // The DC stage's R, 0 without it.
    double dcPole = 0.0;
    float lastFrequency = 0.0f, lastSecond = 0.0f, lastThird = 0.0f;
    // Forces a design at the first chunk and after a sample-rate change.
    bool dirty = true;
    int lastType = biquadLowPass;
    BiquadCoefficients coefficients;
};
} // namespace TorvinDSP
