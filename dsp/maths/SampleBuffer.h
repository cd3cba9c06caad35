#pragma once

#include "dsp/maths/AudioMemory.h"

#include <algorithm>
#include <cstddef>
#include <memory>

// An owned float array of fixed length, filled at construction with zeros or
// a given constant. Every per-sample working buffer of the kernel and the
// processing blocks is one; its length bounds what one process call handles.
// Its pages are written at construction and left writable by a fork (see
// AudioMemory): the audio thread takes no page fault on them.
class SampleBuffer
{
public:
    // The usual length of a working buffer: the most samples one call processes.
    static constexpr int defaultLength = 4096;

    explicit SampleBuffer (int length = defaultLength, float initialValue = 0.0f)
        : size (std::max (length, 0)), samples (AudioMemory::allocate ((size_t) size, initialValue), Release { (size_t) size })
    {
    }

    SampleBuffer (SampleBuffer&&) noexcept = default;
    SampleBuffer& operator= (SampleBuffer&&) noexcept = default;

    // Number of floats held.
    int length() const noexcept { return size; }

    float* data() noexcept { return samples.get(); }
    const float* data() const noexcept { return samples.get(); }

    float& operator[] (int i) noexcept { return samples[(size_t) i]; }
    float operator[] (int i) const noexcept { return samples[(size_t) i]; }

    // Sets every sample to value.
    void fill (float value) noexcept { std::fill (samples.get(), samples.get() + size, value); }

private:
    struct Release
    {
        size_t count = 0;
        void operator() (float* p) const noexcept { AudioMemory::release (p, count); }
    };

    int size;
    std::unique_ptr<float[], Release> samples;
};
