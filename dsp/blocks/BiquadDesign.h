#pragma once

#include <limits>

namespace TorvinDSP
{
// One second-order section H(z) = (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2).
struct BiquadCoefficients
{
    // Hz; set by the caller before designing.
    float sampleRate = 44100.0f;
    // Feedback coefficients, formed in double from the design's inputs (a
    // float rounding on the way would move a low cutoff's response at a high
    // rate by tenths of a dB).
    double b1 = 0.0, b2 = 0.0;
    // Feed-forward coefficients.
    double a0 = 0.0, a1 = 0.0, a2 = 0.0;
    // designBiquad's Q and the Q in dB it was worked out from: a moving
    // frequency at a fixed Q does not work it out again.
    float qDb = std::numeric_limits<float>::quiet_NaN();
    double q = 1.0;
};

// The filter types of designBiquad.
enum BiquadType
{
    biquadLowPass = 0,
    biquadHighPass = 1,
    biquadBandPass = 2,
    biquadNotch = 3,
    biquadPeak = 4,
    biquadLowShelf = 5,
    biquadHighShelf = 6,
    biquadAllPass = 7
};

// Designs one section by the bilinear transform for coefficients.sampleRate.
// frequency in Hz (limited to 1 Hz .. 0.97 x Nyquist so every design is stable);
// second in dB: Q = 10^(second / 20) for most types, the gain for the shelves;
// third: the gain in dB of the peak type. Types outside 0..7, a non-finite
// input or a non-positive sample rate leave coefficients unchanged. Any thread.
void designBiquad (BiquadCoefficients& coefficients, float frequency, float second, float third, int type) noexcept;

// Sections designed together, coefficient by coefficient, as a filter runs
// them (in double): section k is a0[k], a1[k], a2[k], b1[k], b2[k] (as in
// BiquadCoefficients).
struct BiquadSections
{
    double* a0;
    double* a1;
    double* a2;
    double* b1;
    double* b2;
};

// Designs count low-pass sections (biquadLowPass) at the frequencies given, at
// one Q of second dB, into out's arrays (count long at least): exactly the
// coefficients that designBiquad gives each frequency, worked out together.
// Returns false where designBiquad would leave the coefficients unchanged (a
// non-finite input, a non-positive sample rate); out is scratch then.
// coefficients gives the sample rate and keeps the Q worked out. Any thread.
bool designLowPasses (BiquadCoefficients& coefficients, const float* frequencies, int count, float second,
                      const BiquadSections& out) noexcept;

// tan (x) for the bilinear transform's x = pi f / fs, 0 < x <= 0.97 pi / 2 (up to
// 0.97 x Nyquist): a rational approximation worked out in double and rounded,
// within half a float unit in the last place (and 1e-15 relative) of tan (x).
// It costs a fraction of the C library's tan and vectorises.
float bilinearTangent (float x) noexcept;
} // namespace TorvinDSP
