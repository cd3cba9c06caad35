#pragma once

#include "dsp/maths/AudioMemory.h"
#include "dsp/blocks/ProcessBlock.h"

#include <memory>
#include <vector>

namespace TorvinDSP
{
struct DelayLineParameters
{
    // Delay time in ms beyond the line's fixed minimum, per sample or constant.
    ParameterInput delayTime;
    // Amount of the delayed signal added to the input before writing; 0 for none.
    ParameterInput feedback;
    // Writes the signal into the line and outputs the delayed signal; when
    // clear, nothing is written and the output is the signal itself.
    bool writeInput = true;
    // Without feedback, writes the delayed signal instead of the input.
    bool recirculate = false;
};

// How a DelayReader interpolates between ring slots; any mode but cubic reads linearly.
enum DelayInterpolation
{
    interpolationLinear = 1,
    interpolationCubic = 2
};

// One channel's ring of past samples. Slots 4 .. capacity + 3 hold the ring;
// slots 0 .. 3 repeat its last four slots so interpolation reads across the wrap.
class DelayWriter : public AudioMemory::Object
{
public:
    // Sizes the ring for maxDelayMs at sampleRate (both already validated). Allocates.
    DelayWriter (float sampleRate, float maxDelayMs);

    // Appends n samples, wrapping at the end of the ring.
    void write (const float* x, int n) noexcept;
    // Zeroes the ring; the write position stays.
    void clear() noexcept;
    // The history starts again from silence, as after clear(), at a cost that does not grow with
    // the ring: only the restartGuard slots behind the write position are zeroed, and readers
    // reach no further back than what was written since plus that guard (see reach).
    void restart() noexcept;

    // Slots zeroed behind the write position by restart: the oldest tap of a read at the
    // shortest delay, on the first sample after the restart, lies this far back at most.
    static constexpr int restartGuard = 132;
    // The longest delay a reader may ask for before n more samples are written, in samples
    // beyond the fixed offset: no tap of it lies before the restart's guard, and every tap of
    // a longer one would have read silence. No limit once the ring has been written round.
    float reach (float longest) const noexcept;

    // Number of ring slots (samples of history).
    int getCapacity() const noexcept { return capacity; }
    // The whole ring including the four leading repeat slots (capacity + 4 floats).
    const float* getRing() const noexcept { return ring.data(); }
    int getWriteIndex() const noexcept { return writeIndex; }

private:
    int capacity;
    SampleBuffer ring;
    int writeIndex = 4;
    // Samples written since the last restart, counted up to the capacity.
    int writtenSinceRestart;
};

// One channel's interpolating reader of a DelayWriter's ring.
class DelayReader : public AudioMemory::Object
{
public:
    // The shortest delay in samples beyond the fixed offset, and the longest
    // stretch read in one step (reads never overtake what has been written).
    static constexpr int minimumDelay = 64;

    explicit DelayReader (float rate) noexcept : sampleRate (rate) {}

    // Reads n delayed samples into out; delaySeconds gives the delay per sample.
    // The delay is limited to what the ring holds, so reads never leave it.
    void read (const float* delaySeconds, float* out, const DelayWriter& writer, int n) noexcept;

    // A DelayInterpolation: four-point cubic (output delayed by 65 + d samples),
    // or linear for any other value (64 + d samples).
    int mode = interpolationCubic;

private:
    void readChunk (const float* delaySeconds, float* out, const DelayWriter& writer, int n) noexcept;

    int readIndex = 4;
    float sampleRate;
};

// A fractional delay per channel with optional feedback.
class DelayLine : public MultiChannelProcessBlock<DelayLineParameters>
{
public:
    // Rebuilds one writer and one reader per channel; the history restarts silent. Message thread.
    void prepare (int numChannels, double sampleRate) override;
    // Every ring starts again from silence (see DelayWriter::restart); read and write positions
    // stay. Costs the same whatever the longest delay.
    void reset() noexcept override;
    // Delays one channel of buffer in place.
    void process (float* buffer, int numSamples, int channel, const DelayLineParameters& parameters) noexcept override;

    // Sets the interpolation of every reader (interpolationCubic, else linear).
    void setInterpolationMode (int mode) noexcept;

    // The longest delay the rings are sized for, in ms; takes effect at the next prepare.
    float maxDelayMs = 120.0f;

private:
    std::vector<std::unique_ptr<DelayWriter>> writers;
    std::vector<std::unique_ptr<DelayReader>> readers;
    SampleBuffer delayed, delaySeconds;
};
} // namespace TorvinDSP
