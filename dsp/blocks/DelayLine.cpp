#include "DelayLine.h"

#include "dsp/maths/NoteScale.h"
#include "dsp/maths/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace TorvinDSP
{
namespace
{
int ringCapacity (float sampleRate, float maxDelayMs)
{
    const int samples = std::max (1, (int) (sampleRate * maxDelayMs * 0.001f));
    const int pad = (4 - samples % 4) % 4;
    return samples + pad + DelayReader::minimumDelay;
}
} // namespace

//==============================================================================
DelayWriter::DelayWriter (float sampleRate, float maxDelayMs)
    : capacity (ringCapacity (sampleRate, maxDelayMs)), ring (capacity + 4, 0.0f), writtenSinceRestart (capacity)
{
}

void DelayWriter::write (const float* x, int n) noexcept
{
    writtenSinceRestart = std::min (writtenSinceRestart, capacity - n) + n;
    while (n > 0)
    {
        const int length = std::min (n, capacity);
        const int end = writeIndex + length;
        if (end > capacity + 4)
        {
            const int first = capacity + 4 - writeIndex;
            vec::copy (x, ring.data() + writeIndex, first);
            vec::copy (x + first, ring.data() + 4, length - first);
            vec::copy (ring.data() + capacity, ring.data(), 4);
            writeIndex = end - capacity;
        }
        else
        {
            vec::copy (x, ring.data() + writeIndex, length);
            writeIndex = end;
        }
        x += length;
        n -= length;
    }
}

void DelayWriter::clear() noexcept
{
    ring.fill (0.0f);
    writtenSinceRestart = capacity;
}

void DelayWriter::restart() noexcept
{
    if (capacity <= 2 * restartGuard)
    {
        clear();
        return;
    }

    // The guard's slots end at the write position and may run back across the wrap.
    const int first = writeIndex - restartGuard;
    if (first >= 4)
    {
        std::fill (ring.data() + first, ring.data() + writeIndex, 0.0f);
    }
    else
    {
        std::fill (ring.data() + 4, ring.data() + writeIndex, 0.0f);
        std::fill (ring.data() + first + capacity, ring.data() + capacity + 4, 0.0f);
    }
    std::copy (ring.data() + capacity, ring.data() + capacity + 4, ring.data());
    writtenSinceRestart = 0;
}

float DelayWriter::reach (float longest) const noexcept
{
    // A read of delay k reads its oldest tap k + minimumDelay + 3 samples before the
    // chunk's first sample, which stays inside the guard for k up to this.
    const int inGuard = writtenSinceRestart + restartGuard - DelayReader::minimumDelay - 3;
    return std::min (longest, (float) std::max (inGuard, DelayReader::minimumDelay));
}

//==============================================================================
void DelayReader::read (const float* delaySecondsIn, float* out, const DelayWriter& writer, int n) noexcept
{
    // Positions are only valid for stretches no longer than the minimum delay;
    // longer reads go in steps so they can never leave the ring.
    for (int offset = 0; offset < n; offset += minimumDelay)
        readChunk (delaySecondsIn + offset, out + offset, writer, std::min (minimumDelay, n - offset));
}

void DelayReader::readChunk (const float* delaySecondsIn, float* out, const DelayWriter& writer, int n) noexcept
{
    const int capacity = writer.getCapacity();
    const float* ring = writer.getRing();
    // The longest delay whose four oldest taps still lie inside the ring, and inside what the
    // ring held since its restart: a longer one reads the silence of the guard, as it would
    // have read the silence of a cleared ring.
    const float longest = writer.reach ((float) (capacity - minimumDelay - 4));

    std::array<float, minimumDelay> positions;
    for (int i = 0; i < n; ++i)
    {
        float d = delaySecondsIn[i] * sampleRate;
        d = d >= (float) minimumDelay ? std::min (d, longest) : (float) minimumDelay; // NaN becomes the minimum

        if (mode == interpolationCubic)
        {
            const int k = (int) d;
            const float f = d - (float) k;
            const float c = (1.0f - f) / 6.0f;
            int position = readIndex - k - (minimumDelay - i);
            if (position < 4)
                position += capacity;

            const float yMinus1 = ring[position];
            const float y0 = ring[position - 1];
            const float y1 = ring[position - 2];
            const float y2 = ring[position - 3];
            const float d1 = y1 - y0;
            const float t = ((y2 - yMinus1) - 3.0f * d1) * f + (2.0f * yMinus1 - 3.0f * y0 + y2);
            out[i] = y0 + f * (d1 - c * t);
        }
        else
        {
            float position = (float) (readIndex - minimumDelay + i) - d;
            // Slot 3 repeats the ring's last slot, so a position in [3, 4)
            // interpolates across the wrap without moving.
            if (position < 3.0f)
                position += (float) capacity;
            positions[(size_t) i] = position;
        }
    }

    if (mode != interpolationCubic)
        readInterpolated (positions.data(), ring, capacity + 4, out, n);

    readIndex = (readIndex + n) % capacity;
}

//==============================================================================
void DelayLine::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);

    jassert (std::isfinite (maxDelayMs) && maxDelayMs >= 0.0f && maxDelayMs <= 10000.0f);
    const float ms = std::isfinite (maxDelayMs) ? std::clamp (maxDelayMs, 0.0f, 10000.0f) : 120.0f;
    const int mode = readers.empty() ? interpolationCubic : readers.front()->mode;

    writers.clear();
    readers.clear();
    for (int c = 0; c < numChannels; ++c)
    {
        writers.push_back (std::make_unique<DelayWriter> ((float) sampleRate, ms));
        readers.push_back (std::make_unique<DelayReader> ((float) sampleRate));
        readers.back()->mode = mode;
    }
}

void DelayLine::reset() noexcept
{
    for (auto& writer : writers)
        writer->restart();
}

void DelayLine::setInterpolationMode (int mode) noexcept
{
    for (auto& reader : readers)
        reader->mode = mode;
}

void DelayLine::process (float* buffer, int numSamples, int channel, const DelayLineParameters& parameters) noexcept
{
    const int n = limitBlockLength (numSamples);
    jassert (channel >= 0 && channel < (int) writers.size());
    if (n == 0 || channel < 0 || channel >= (int) writers.size())
        return;

    auto& writer = *writers[(size_t) channel];
    auto& reader = *readers[(size_t) channel];
    auto* seconds = delaySeconds.data();
    auto* wet = delayed.data();

    if (parameters.delayTime.isPerSample())
        vec::multiplyScalar (parameters.delayTime.buffer, 0.001f, seconds, n);
    else
        vec::fill (seconds, parameters.delayTime.value * 0.001f, n);

    const auto& feedback = parameters.feedback;
    const bool useFeedback = feedback.isPerSample() || feedback.value != 0.0f;

    // Each stretch is read before it is written, and no stretch is longer than
    // the shortest delay, so every sample read has already been written.
    for (int offset = 0; offset < n; offset += DelayReader::minimumDelay)
    {
        const int length = std::min (DelayReader::minimumDelay, n - offset);
        float* signal = buffer + offset;
        float* out = wet + offset;

        reader.read (seconds + offset, out, writer, length);

        if (useFeedback)
        {
            if (feedback.isPerSample())
                multiplyAdd (out, feedback.buffer + offset, signal, signal, length);
            else
                multiplyScalarAdd (out, feedback.value, signal, signal, length);
        }
        else if (parameters.recirculate)
        {
            vec::copy (out, signal, length);
        }

        if (parameters.writeInput)
        {
            writer.write (signal, length);
            vec::copy (out, signal, length);
        }
    }
}
} // namespace TorvinDSP
