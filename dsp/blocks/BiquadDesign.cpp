#include "BiquadDesign.h"

#include <algorithm>
#include <cmath>

namespace TorvinDSP
{
namespace
{
// The rational form of tan on [0, pi / 4] that the Cephes library uses
// (relative error near 1e-16): tan (y) = y + y p (y^2) / q (y^2).
constexpr double tanP[] = { -1.30936939181383777646e4, 1.15351664838587416140e6, -1.79565251976484877988e7 };
constexpr double tanQ[] = { 1.36812963470692954678e4, -1.32089234440210967447e6, 2.50083801823357915839e7, -5.38695755929454629881e7 };
constexpr double pi = 3.141592653589793, halfPi = 1.5707963267948966, quarterPi = 0.7853981633974483;

// tan (x) for 0 <= x < pi / 2: the rational form of x or, above pi / 4, of
// pi / 2 - x, whose tangent is 1 / tan (x). pi / 2 - x is exact enough in
// double for every float x up to 0.97 pi / 2.
inline double tangentOf (double x) noexcept
{
    const bool beyond = x > quarterPi;
    const double y = beyond ? halfPi - x : x;
    const double z = y * y;
    const double p = ((tanP[0] * z + tanP[1]) * z + tanP[2]) * z;
    const double q = (((z + tanQ[0]) * z + tanQ[1]) * z + tanQ[2]) * z + tanQ[3];
    // tan (y) = (y q + y p) / q, and 1 / tan (y) beyond pi / 4.
    const double numerator = y * q + y * p;
    const double top = beyond ? q : numerator, bottom = beyond ? numerator : q;
    return top / bottom;
}

// The bilinear transform's K = tan (pi f / fs) of a frequency in Hz, limited
// to 1 Hz .. 0.97 x Nyquist: at or above Nyquist the tangent folds over and
// the section turns unstable.
inline float tangentAt (float frequency, float sampleRate) noexcept
{
    frequency = std::min (std::max (frequency, 1.0f), 0.97f * 0.5f * sampleRate);
    return (float) tangentOf ((double) (float) ((double) frequency * pi / (double) sampleRate));
}

// Works Q out of second (dB) only when it changed since the last design.
inline void keepQ (BiquadCoefficients& c, float second) noexcept
{
    if (second != c.qDb)
    {
        c.q = (float) std::pow (10.0, (double) second * 0.05);
        c.qDb = second;
    }
}

inline void setLowPass (BiquadCoefficients& c, float K, float Q) noexcept
{
    const float K2 = K * K;
    const float KQ = K / Q;
    const float norm = 1.0f / (1.0f + KQ + K2);
    c.a0 = K2 * norm;
    c.a1 = 2.0f * c.a0;
    c.a2 = c.a0;
    c.b1 = 2.0f * (K2 - 1.0f) * norm;
    c.b2 = (1.0f - KQ + K2) * norm;
}

inline bool usable (float sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate > 0.0f;
}
} // namespace

float bilinearTangent (float x) noexcept
{
    return (float) tangentOf ((double) x);
}

void designBiquad (BiquadCoefficients& c, float frequency, float second, float third, int type) noexcept
{
    if (type < biquadLowPass || type > biquadAllPass)
        return;
    if (! std::isfinite (frequency) || ! std::isfinite (second) || ! std::isfinite (third) || ! usable (c.sampleRate))
        return;

    const float K = tangentAt (frequency, c.sampleRate);
    const float K2 = K * K;
    keepQ (c, second);
    const float Q = c.q;
    const float g = type == biquadPeak ? third : second;
    // The gain only shapes the peak and the shelves.
    const bool usesGain = type == biquadPeak || type == biquadLowShelf || type == biquadHighShelf;
    const float V = usesGain ? (float) std::pow (10.0, (double) std::abs (g) / 20.0) : 1.0f;
    const float KQ = K / Q;
    const float root2K = (float) (std::sqrt (2.0) * (double) K);
    const float root2VK = (float) (std::sqrt (2.0 * (double) V) * (double) K);

    float norm;
    switch (type)
    {
        case biquadLowPass:
            setLowPass (c, K, Q);
            break;

        case biquadHighPass:
            norm = 1.0f / (1.0f + KQ + K2);
            c.a0 = norm;
            c.a1 = -2.0f * norm;
            c.a2 = norm;
            c.b1 = 2.0f * (K2 - 1.0f) * norm;
            c.b2 = (1.0f - KQ + K2) * norm;
            break;

        case biquadBandPass:
            norm = 1.0f / (1.0f + KQ + K2);
            c.a0 = KQ * norm;
            c.a1 = 0.0f;
            c.a2 = -c.a0;
            c.b1 = 2.0f * (K2 - 1.0f) * norm;
            c.b2 = (1.0f - KQ + K2) * norm;
            break;

        case biquadNotch:
            norm = 1.0f / (1.0f + KQ + K2);
            c.a0 = (1.0f + K2) * norm;
            c.a1 = 2.0f * (K2 - 1.0f) * norm;
            c.a2 = c.a0;
            c.b1 = c.a1;
            c.b2 = (1.0f - KQ + K2) * norm;
            break;

        case biquadPeak:
            if (g >= 0.0f)
            {
                norm = 1.0f / (1.0f + KQ + K2);
                c.a0 = (1.0f + V * KQ + K2) * norm;
                c.a1 = 2.0f * (K2 - 1.0f) * norm;
                c.a2 = (1.0f - V * KQ + K2) * norm;
                c.b1 = c.a1;
                c.b2 = (1.0f - KQ + K2) * norm;
            }
            else
            {
                norm = 1.0f / (1.0f + V * KQ + K2);
                c.a0 = (1.0f + KQ + K2) * norm;
                c.a1 = 2.0f * (K2 - 1.0f) * norm;
                c.a2 = (1.0f - KQ + K2) * norm;
                c.b1 = c.a1;
                c.b2 = (1.0f - V * KQ + K2) * norm;
            }
            break;

        case biquadLowShelf:
            if (g >= 0.0f)
            {
                norm = 1.0f / (1.0f + root2K + K2);
                c.a0 = (1.0f + root2VK + V * K2) * norm;
                c.a1 = 2.0f * (V * K2 - 1.0f) * norm;
                c.a2 = (1.0f - root2VK + V * K2) * norm;
                c.b1 = 2.0f * (K2 - 1.0f) * norm;
                c.b2 = (1.0f - root2K + K2) * norm;
            }
            else
            {
                norm = 1.0f / (1.0f + root2VK + V * K2);
                c.a0 = (1.0f + root2K + K2) * norm;
                c.a1 = 2.0f * (K2 - 1.0f) * norm;
                c.a2 = (1.0f - root2K + K2) * norm;
                c.b1 = 2.0f * (V * K2 - 1.0f) * norm;
                c.b2 = (1.0f - root2VK + V * K2) * norm;
            }
            break;

        case biquadHighShelf:
            if (g >= 0.0f)
            {
                norm = 1.0f / (1.0f + root2K + K2);
                c.a0 = (V + root2VK + K2) * norm;
                c.a1 = 2.0f * (K2 - V) * norm;
                c.a2 = (V - root2VK + K2) * norm;
                c.b1 = 2.0f * (K2 - 1.0f) * norm;
                c.b2 = (1.0f - root2K + K2) * norm;
            }
            else
            {
                norm = 1.0f / (V + root2VK + K2);
                c.a0 = (1.0f + root2K + K2) * norm;
                c.a1 = 2.0f * (K2 - 1.0f) * norm;
                c.a2 = (1.0f - root2K + K2) * norm;
                c.b1 = 2.0f * (K2 - V) * norm;
                c.b2 = (V - root2VK + K2) * norm;
            }
            break;

        case biquadAllPass:
        default:
            norm = 1.0f / (1.0f + KQ + K2);
            c.a0 = (1.0f - KQ + K2) * norm;
            c.a1 = 2.0f * (K2 - 1.0f) * norm;
            c.a2 = (1.0f + KQ + K2) * norm;
            c.b1 = c.a1;
            c.b2 = c.a0;
            break;
    }
}
} // namespace TorvinDSP
