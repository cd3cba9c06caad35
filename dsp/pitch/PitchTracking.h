#pragma once

#include "dsp/pitch/PitchVote.h"
#include "dsp/blocks/ProcessBlock.h"
#include "dsp/pitch/RealFFT.h"
#include "dsp/maths/SampleBuffer.h"

namespace TorvinDSP
{
// Estimates the fundamental of one analysis frame of a mono signal and
// publishes it as a note number. Each frame is analysed on its own: the
// spectrum of the frame zero-padded to twice its length, up to 20 sinusoidal
// peaks picked under a spreading mask, two passes that re-estimate each peak
// after removing its neighbours' leakage, then the subharmonic vote.
//
// Every table and work area is sized for the longest frame at construction, so
// process() allocates nothing. Audio thread only.
class PitchTracking : public MonoProcessBlock<ProcessBlockParameters>
{
public:
    // Frame lengths: powers of two in this range.
    static constexpr int minFrameLength = RealFFT::minSize / 2;
    static constexpr int maxFrameLength = 8192;
    // The most peaks one frame yields.
    static constexpr int maxPeaks = 20;

    PitchTracking();

    // Analyses buffer[0 .. numSamples - 1] (left unchanged) and sets
    // trackedNote; the parameters are ignored. A frame length that is not a
    // power of two from minFrameLength to maxFrameLength gives no pitch.
    void process (float* buffer, int numSamples, const ProcessBlockParameters& parameters) noexcept override;

    // Note number of the last analysed frame (69 = 440 Hz), or noFrequencyNote
    // when that frame gave no pitch; 0 before the first frame. Audio thread.
    float trackedNote = 0.0f;

    // The peaks of the last analysed frame, for inspection (index below getNumPeaks()).
    int getNumPeaks() const noexcept { return numPeaks; }
    const SpectralPeak& getPeak (int index) const noexcept { return peaks[index]; }

private:
    bool computeSpectrum (const float* samples, int frameLength) noexcept;
    void findPeaks (int frameLength, float hzPerBin) noexcept;
    void startSearch() noexcept;
    void spreadMask (int best, float peakPower, int from) noexcept;
    void updateBlock (int block, int start, int end) noexcept;
    int largestExcess() noexcept;
    bool isBelowWeakestShare (float peakPower) noexcept;
    void refinePeaks (int frameLength, float hzPerBin) noexcept;
    float analyse (const float* samples, int frameLength) noexcept;

    // Bins 0 .. maxBin - 1 of the power spectrum are searched for peaks.
    int maxBin = 0;
    // The power of bins 2 .. maxBin - 1 summed in double; the float sum is
    // formed only when a threshold comparison needs it.
    double powerSum = 0.0;
    float totalPower = 0.0f;
    bool totalPowerFound = false;

    RealFFT fft { 2 * maxFrameLength };
    // Real and imaginary parts of bins 0 .. N; four mirrored negative bins sit before bin 0.
    SampleBuffer realPart { maxFrameLength + 5 }, imagPart { maxFrameLength + 5 };
    SampleBuffer power { maxFrameLength + 4 };
    // Per searched bin: the larger of its threshold and the mask, and its power above that.
    SampleBuffer searchLimit { maxFrameLength };
    SampleBuffer excess { maxFrameLength };
    // Per block of excessBlock bins from bin 2: the largest excess and the
    // least limit, so a round of the search touches only the blocks whose limit rises.
    static constexpr int excessBlock = 64;
    float blockExcess[maxFrameLength / excessBlock] {};
    float leastLimit[maxFrameLength / excessBlock] {};
    // 1 / (1 + d^4) for d = -(maxFrameLength - 1) .. maxFrameLength - 1: the mask's spread.
    SampleBuffer maskShape { 2 * maxFrameLength - 1 };
    SampleBuffer voteBins { maxVoteBins };

    SpectralPeak peaks[maxPeaks];
    SpectralPeak* byFrequency[maxPeaks] {};
    int numPeaks = 0;
};
} // namespace TorvinDSP
