#pragma once

#include "dsp/maths/AudioMemory.h"
#include <memory>

// Forward real discrete Fourier transform, single precision.
//
// For n input samples x[j] the result is, with no scaling and no window,
//     R[k] = sum_j x[j] cos (2 pi j k / n),   I[k] = sum_j x[j] sin (2 pi j k / n)
// for 0 <= k <= n/2. transform() packs it in place as data[0] = R[0],
// data[n/2] = R[n/2], and for 0 < k < n/2 data[k] = R[k] and data[n - k] = I[k]:
// real parts upwards from the start, imaginary parts downwards from the end.
// transformPadded() gives R and I in two arrays. I is the positive sine sum,
// the conjugate of the usual engineering convention.
//
// All tables and the work area are sized for the largest length at
// construction, so neither form ever allocates and both may run on the audio
// thread. One instance is used by one thread at a time.
class RealFFT
{
public:
    // Smallest length transformed.
    static constexpr int minSize = 64;
    // Largest length the tracker needs: twice its longest frame.
    static constexpr int defaultMaxSize = 8192;

    // Builds the tables for lengths up to maxSize (rounded down to a power of
    // two, at least minSize). Message thread: allocates.
    explicit RealFFT (int maxSize = defaultMaxSize);
    ~RealFFT();

    RealFFT (const RealFFT&) = delete;
    RealFFT& operator= (const RealFFT&) = delete;

    // Largest length transform() accepts.
    int getMaxSize() const noexcept { return maxSize; }

    // True when n is a power of two from minSize to getMaxSize().
    bool canTransform (int n) const noexcept;

    // Transforms the n floats at data in place into the layout above. Any n
    // that canTransform() refuses leaves data unchanged and returns false.
    bool transform (int n, float* data) noexcept;

    // Transforms n samples, the n/2 at input followed by n/2 zeros, into
    // re[k] = R[k] and im[k] = I[k] for 0 <= k <= n/2 (im[0] = im[n/2] = 0);
    // re and im hold n/2 + 1 floats each and must not overlap input. Gives the
    // very floats transform() gives for the zero-padded samples. Any n that
    // canTransform() refuses writes nothing and returns false.
    bool transformPadded (int n, const float* input, float* re, float* im) noexcept;

private:
    void gather (const float* input, bool padded, float* re, float* im, int complexCount) const noexcept;
    void butterflies (float* re, float* im, int complexCount) const noexcept;
    void split (float* re, float* im, int n) const noexcept;

    int maxSize;
    int maxSizeLog2;
    std::unique_ptr<int[]> bitReversed; // bit-reversed index over maxSize / 2 complex points
    // The twiddles of each butterfly length L >= 8 side by side, cos (2 pi j / L)
    // and sin (2 pi j / L) for j < L / 2, from index L / 2 - 4.
    std::unique_ptr<float[]> stageCos, stageSin;
    // The twiddles that split each length n, cos (2 pi k / n) and sin (2 pi k / n)
    // for k <= n / 4, from index (n - minSize) / 2.
    std::unique_ptr<float[]> splitCos, splitSin;
    // The complex work area of transform(): maxSize / 2 + 1 real and imaginary parts.
    AudioMemory::Vector<float> workRe, workIm;
};
