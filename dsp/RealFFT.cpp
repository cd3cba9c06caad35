#include "RealFFT.h"

#include <cmath>
#include <utility>

// The n real samples are read as n/2 complex points z[m] = x[2m] + i x[2m+1],
// transformed by an iterative radix-2 complex FFT with the positive exponent,
// and split into the spectrum of the real signal:
//     E[k] = (Z[k] + conj Z[n/2-k]) / 2,  O[k] = (Z[k] - conj Z[n/2-k]) / 2i,
//     X[k] = E[k] + w^k O[k],  X[n/2-k] = conj (E[k] - w^k O[k]),  w = e^(2 pi i / n).
// Every length shares the tables of the largest one by striding through them.

namespace
{
int log2Of (int powerOfTwo) noexcept
{
    int bits = 0;
    while ((1 << bits) < powerOfTwo)
        ++bits;
    return bits;
}

bool isPowerOfTwo (int n) noexcept
{
    return n > 0 && (n & (n - 1)) == 0;
}
} // namespace

RealFFT::RealFFT (int requestedMaxSize)
{
    maxSize = minSize;
    while (maxSize <= requestedMaxSize / 2)
        maxSize *= 2;
    maxSizeLog2 = log2Of (maxSize);

    const int half = maxSize / 2;
    cosTable.reset (new float[(size_t) half]);
    sinTable.reset (new float[(size_t) half]);
    bitReversed.reset (new int[(size_t) half]);
    work.reset (new float[(size_t) maxSize]());

    // Computed in double so the twiddles are correctly rounded floats.
    const double step = 2.0 * 3.141592653589793238 / maxSize;
    for (int k = 0; k < half; ++k)
    {
        cosTable[(size_t) k] = (float) std::cos (step * k);
        sinTable[(size_t) k] = (float) std::sin (step * k);
    }

    const int bits = maxSizeLog2 - 1;
    for (int i = 0; i < half; ++i)
    {
        int reversed = 0;
        for (int b = 0; b < bits; ++b)
            reversed |= ((i >> b) & 1) << (bits - 1 - b);
        bitReversed[(size_t) i] = reversed;
    }
}

RealFFT::~RealFFT() = default;

bool RealFFT::canTransform (int n) const noexcept
{
    return n >= minSize && n <= maxSize && isPowerOfTwo (n);
}

bool RealFFT::transform (int n, float* data) noexcept
{
    if (data == nullptr || ! canTransform (n))
        return false;

    const int complexCount = n / 2;
    permute (data, complexCount);
    butterflies (data, complexCount);
    splitAndPack (data, n);

    for (int i = 0; i < n; ++i)
        data[i] = work[(size_t) i];
    return true;
}

void RealFFT::permute (float* z, int complexCount) const noexcept
{
    const int shift = maxSizeLog2 - 1 - log2Of (complexCount);
    for (int i = 0; i < complexCount; ++i)
    {
        const int j = bitReversed[(size_t) i] >> shift;
        if (i < j)
        {
            std::swap (z[2 * i], z[2 * j]);
            std::swap (z[2 * i + 1], z[2 * j + 1]);
        }
    }
}

void RealFFT::butterflies (float* z, int complexCount) const noexcept
{
    // Lengths 2 and 4 need no multiplications (twiddles 1 and i).
    for (int s = 0; s < complexCount; s += 4)
    {
        float* p = z + 2 * s;
        const float ar = p[0] + p[2], ai = p[1] + p[3];
        const float br = p[0] - p[2], bi = p[1] - p[3];
        const float cr = p[4] + p[6], ci = p[5] + p[7];
        const float dr = p[4] - p[6], di = p[5] - p[7];
        p[0] = ar + cr;
        p[1] = ai + ci;
        p[4] = ar - cr;
        p[5] = ai - ci;
        // (dr + i di) * i = -di + i dr
        p[2] = br - di;
        p[3] = bi + dr;
        p[6] = br + di;
        p[7] = bi - dr;
    }

    for (int length = 8; length <= complexCount; length *= 2)
    {
        const int half = length / 2;
        const int stride = maxSize / length;
        for (int start = 0; start < complexCount; start += length)
        {
            float* a = z + 2 * start;
            float* b = a + 2 * half;
            for (int j = 0; j < half; ++j)
            {
                const float wr = cosTable[(size_t) (j * stride)];
                const float wi = sinTable[(size_t) (j * stride)];
                const float tr = b[2 * j] * wr - b[2 * j + 1] * wi;
                const float ti = b[2 * j] * wi + b[2 * j + 1] * wr;
                b[2 * j] = a[2 * j] - tr;
                b[2 * j + 1] = a[2 * j + 1] - ti;
                a[2 * j] += tr;
                a[2 * j + 1] += ti;
            }
        }
    }
}

void RealFFT::splitAndPack (const float* z, int n) noexcept
{
    const int m = n / 2;
    float* out = work.get();

    out[0] = z[0] + z[1];
    out[m] = z[0] - z[1];

    const int stride = maxSize / n;
    for (int k = 1; k <= m / 2; ++k)
    {
        const float zr = z[2 * k], zi = z[2 * k + 1];
        const float cr = z[2 * (m - k)], ci = -z[2 * (m - k) + 1];

        const float er = 0.5f * (zr + cr), ei = 0.5f * (zi + ci);
        // (Z - conj Z') / 2i
        const float odr = 0.5f * (zi - ci), odi = -0.5f * (zr - cr);

        const float wr = cosTable[(size_t) (k * stride)];
        const float wi = sinTable[(size_t) (k * stride)];
        const float tr = wr * odr - wi * odi;
        const float ti = wr * odi + wi * odr;

        out[k] = er + tr;
        out[n - k] = ei + ti;
        if (k != m - k)
        {
            out[m - k] = er - tr;
            out[m + k] = -(ei - ti);
        }
    }
}
