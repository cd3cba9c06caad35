#pragma once

// The pitch vote of the tracker: a subharmonic-summation vote over the
// strongest spectral peaks of one frame, then a harmonic-weighted refinement of
// the winner. Kept apart from the spectrum analysis so it can be driven with
// hand-made peak lists. Audio thread; nothing here allocates.

namespace TorvinDSP
{
// One sinusoidal peak of a frame's spectrum.
struct SpectralPeak
{
    float freq = 0.0f;     // Hz
    float amp = 0.0f;      // linear amplitude estimate
    float ampReal = 0.0f;  // complex amplitude, real part
    float ampImag = 0.0f;  // complex amplitude, imaginary part
    float pitch = 0.0f;    // freq as a note number (69 = 440 Hz)
    float db = 0.0f;       // strength in dB: 100 for amplitude 1, never below 0
    float salience = 0.0f; // ranking key of the vote (set from db by the vote)
    float picked = 0.0f;   // 1 when the vote chose the peak, else 0
};

// Vote constants.
constexpr int maxVotingPeaks = 12;      // the most salient peaks that vote
constexpr int votedSubharmonics = 16;   // each peak votes for its first 16 subharmonics
constexpr int voteBinsPerOctave = 48;
// Vote bins for frames of up to 2^13 samples.
constexpr int maxVoteBins = voteBinsPerOctave * 13;

// Sets pitch and db from freq and amp.
void describePeak (SpectralPeak& peak) noexcept;

// The fundamental (Hz) that the peaks vote for, or 0 when there is no clear
// winner. frameLength (a power of two, 2 to 8192) and sampleRate (Hz) fix the
// vote grid: its bin 0 stands at sampleRate / frameLength. Writes salience and
// picked of every peak. voteBins holds at least maxVoteBins floats of scratch.
// Peaks with a non-finite or non-positive frequency, or a non-finite or
// negative amplitude, take no part.
float estimatePitch (SpectralPeak* peaks, int numPeaks, int frameLength, float sampleRate, float* voteBins) noexcept;
} // namespace TorvinDSP
