#pragma once

#include <memory>

// Forward real discrete Fourier transform, in place, single precision.
//
// For n input samples x[j] the result is, with no scaling and no window,
//     R[k] = sum_j x[j] cos (2 pi j k / n),   I[k] = sum_j x[j] sin (2 pi j k / n)
// laid out as data[0] = R[0], data[n/2] = R[n/2], and for 0 < k < n/2
// data[k] = R[k] and data[n - k] = I[k]: real parts upwards from the start,
// imaginary parts downwards from the end. I is the positive sine sum, the
// conjugate of the usual engineering convention.
//
// All tables and the work area are sized for the largest length at
// construction, so transform() never allocates and may run on the audio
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

private:
    void permute (float* z, int complexCount) const noexcept;
    void butterflies (float* z, int complexCount) const noexcept;
    void splitAndPack (const float* z, int n) noexcept;

    int maxSize;
    int maxSizeLog2;
    std::unique_ptr<float[]> cosTable;  // cos (2 pi k / maxSize), k < maxSize / 2
    std::unique_ptr<float[]> sinTable;  // sin (2 pi k / maxSize), k < maxSize / 2
    std::unique_ptr<int[]> bitReversed; // bit-reversed index over maxSize / 2 complex points
    std::unique_ptr<float[]> work;      // maxSize floats: the packed result before it is copied back
};
