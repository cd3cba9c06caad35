#pragma once

#include "dsp/maths/AudioMemory.h"
#include "dsp/maths/SampleBuffer.h"

// The base of every processing block and the record through which blocks
// receive their inputs. Blocks are prepared (and may be prepared again) on the
// message thread; reset and process run on the audio thread, process in place
// on at most maxBlockSize samples per call, never allocating.
namespace TorvinDSP
{
// One input of a block: a constant, or a per-sample buffer selected by useBuffer.
// A set useBuffer with a null buffer falls back to the constant.
struct ParameterInput
{
    // Used when no buffer is selected.
    float value = 0.0f;
    // Per-sample values, at least as long as the block being processed; never written by a block.
    const float* buffer = nullptr;
    // Selects buffer over value.
    bool useBuffer = false;

    // True when the input is read per sample.
    bool isPerSample() const noexcept { return useBuffer && buffer != nullptr; }
    // The input at sample i of the block.
    float at (int i) const noexcept { return isPerSample() ? buffer[i] : value; }
    // The input at the block start: buffer[0] or the value.
    float atStart() const noexcept { return at (0); }
    // Writes n samples of the input (the buffer or the constant) into dst.
    void render (float* dst, int n) const noexcept;
};

// The record of blocks that read no input from it; their process ignores it.
struct ProcessBlockParameters
{
};

class ProcessBlock : public AudioMemory::Object
{
public:
    // The most samples one process call handles (the length of every scratch buffer).
    static constexpr int maxBlockSize = SampleBuffer::defaultLength;

    ProcessBlock() = default;
    virtual ~ProcessBlock() = default;

    ProcessBlock (const ProcessBlock&) = delete;
    ProcessBlock& operator= (const ProcessBlock&) = delete;

    // Stores the channel count (at least 1) and the sample rate in Hz (a
    // non-finite or non-positive rate falls back to 44100). Message thread; may allocate in subclasses.
    virtual void prepare (int numChannels, double sampleRate);
    // Clears the block's running state. Audio thread; never allocates.
    virtual void reset() noexcept {}

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    // The chunk length (samples) of blocks that update coefficients per chunk.
    int getBlockSize() const noexcept { return blockSize; }
    // Sets the chunk length, 1 to maxBlockSize.
    void setBlockSize (int newBlockSize) noexcept;

    // A sample count limited to 0..maxBlockSize (asserts in debug when outside).
    static int limitBlockLength (int numSamples) noexcept;

protected:
    double sampleRate = 44100.0;
    int numChannels = 2;
    int blockSize = 64;
};

// A block that keeps separate state per channel.
template <typename Parameters>
class MultiChannelProcessBlock : public ProcessBlock
{
public:
    using ParametersType = Parameters;

    // Processes buffer[0 .. numSamples - 1] of one channel (0 .. numChannels - 1)
    // in place. numSamples 0 to maxBlockSize; 0 does nothing. Audio thread.
    virtual void process (float* buffer, int numSamples, int channel, const Parameters& parameters) noexcept = 0;
};

// A block with a single state.
template <typename Parameters>
class MonoProcessBlock : public ProcessBlock
{
public:
    using ParametersType = Parameters;

    // Processes buffer[0 .. numSamples - 1] in place. numSamples 0 to
    // maxBlockSize; 0 does nothing. Audio thread.
    virtual void process (float* buffer, int numSamples, const Parameters& parameters) noexcept = 0;
};
} // namespace TorvinDSP
