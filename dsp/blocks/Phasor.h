#pragma once

#include "dsp/maths/AudioMemory.h"
#include "dsp/blocks/Waveshaper.h"

#include <array>
#include <memory>
#include <vector>

namespace TorvinDSP
{
struct PhasorParameters
{
    // Per-channel buffers of cycle offsets added to the positions; the array and any entry may be null.
    const float* const* channelOffsets = nullptr;
    // A buffer of cycle offsets added to every channel, or null.
    const float* cycleOffset = nullptr;
    // A buffer of curve amounts (0..1) that bend each cycle, or null for a plain ramp.
    const float* curve = nullptr;
    // A buffer of sync triggers (a positive value restarts the cycle), or null.
    const float* trigger = nullptr;
    // Frequency in Hz; negative runs the ramp backwards.
    ParameterInput frequency;
};

// The hard-sync state of a phasor: where the current block's triggers lie.
struct PhasorSync : AudioMemory::Object
{
    PhasorSync();

    // Finds the trigger indices of trigger[0 .. n - 1] into triggerPositions.
    void findTriggers (const float* trigger, int n) noexcept;

    // Searches trigger - 0.5 instead of the trigger itself (zero-crossing mode only).
    bool centreTrigger = false;
    // 0: every positive value not exceeded later in the block; 1: upward zero crossings.
    int mode = 0;
    // Sample indices of the current block's triggers, ascending; count in numTriggers.
    std::array<int, ProcessBlock::maxBlockSize> triggerPositions {};
    int numTriggers = 0;
    // The last searched sample of the previous block (zero-crossing mode).
    float lastSample = 0.0f;

private:
    SampleBuffer work;
};

// Generates cycle positions (a ramp from 0 to 1 per period) per channel, with
// optional offsets, a bending curve and hard sync. Positions are always
// wrapped into [0, 1), also for negative frequencies and offsets.
class PhasorBase : public MultiChannelProcessBlock<PhasorParameters>
{
public:
    PhasorBase();

    // Stores both, prepares the curve shaper, keeps the positions of channels that remain. Message thread.
    void prepare (int numChannels, double sampleRate) override;
    // Restarts every channel at position 0.
    void reset() noexcept override;
    // Does nothing; Phasor generates.
    void process (float*, int, int, const PhasorParameters&) noexcept override {}

    // Restarts one channel at position 0.
    virtual void resetChannel (int channel) noexcept;
    // Switches hard sync by the trigger buffer on or off (per-sample frequencies only). Any thread before processing.
    virtual void setSyncEnabled (bool shouldSync) noexcept { syncEnabled = shouldSync; }
    // Adds the offsets, bends by the curve and wraps into [0, 1).
    virtual void finishPositions (float* buffer, int n, int channel, const PhasorParameters& parameters) noexcept;

    // The stored position of a channel (cycles, 0..1).
    float getPosition (int channel) const noexcept;

    // Lets a call that starts from the position where the previous per-sample
    // call started, with the same frequencies bit for bit, take that call's
    // cycle positions instead of summing again (the channels of one
    // oscillator usually do). Message thread, before prepare.
    void setRampSharing (bool shouldShare) noexcept { shareRamps = shouldShare; }

protected:
    Waveshaper curveShaper;
    // Made with the phasor so that switching sync on never allocates on the audio thread.
    std::unique_ptr<PhasorSync> sync;
    bool syncEnabled = false;
    // Cycle positions in 0..1, kept in double between calls.
    AudioMemory::Vector<double> positions = AudioMemory::Vector<double> (2, 0.0);

    // Per channel, the running sum of per-sample frequencies (Hz x samples)
    // carried from call to call, and the samples summed since whole cycles were
    // last taken out of it. The sum drops its whole cycles every sumPeriod
    // samples of the channel's stream, not at the ends of calls: each addition
    // then rounds at the same magnitude however the host cuts the stream, so
    // the positions are the same bit for bit.
    struct RunningSum
    {
        bool valid = false;
        int sinceReduction = 0;
        double sum = 0.0;
    };
    static constexpr int sumPeriod = 4096;
    static constexpr double largestCarriedCycles = 1.0e9;
    AudioMemory::Vector<RunningSum> sums = AudioMemory::Vector<RunningSum> (2);

    // The last per-sample ramp before its offsets, kept where ramps are shared.
    struct SharedRamp
    {
        bool valid = false;
        int length = 0;
        double start = 0.0, end = 0.0;
        int startCount = 0, endCount = 0;
        AudioMemory::Vector<float> frequencies, fractions;
    };
    bool shareRamps = false;
    SharedRamp lastRamp;
};

class Phasor : public PhasorBase
{
public:
    // Writes n cycle positions of channel into buffer.
    void process (float* buffer, int numSamples, int channel, const PhasorParameters& parameters) noexcept override;
};
} // namespace TorvinDSP
