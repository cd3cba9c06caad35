/*
 * Checks the defaults and input checks of ProcessBlock::prepare through a do-nothing subclass, and
 * how ParameterInput picks between its constant and its buffer.
 */
#include <gtest/gtest.h>

#include "dsp/blocks/ProcessBlock.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace TorvinDSP;

namespace
{
// The smallest concrete block: its process does nothing, so only base-class state is observed.
class Recorder : public MonoProcessBlock<ProcessBlockParameters>
{
public:
    void process (float*, int, const ProcessBlockParameters&) noexcept override {}
};
} // namespace

TEST (ProcessBlock, PrepareStoresValuesAndRefusesNonsense)
{
    Recorder block;
    // Before any prepare, the block reports 44100 Hz, two channels and a block size of 64.
    EXPECT_EQ (block.getSampleRate(), 44100.0);
    EXPECT_EQ (block.getNumChannels(), 2);
    EXPECT_EQ (block.getBlockSize(), 64);

    block.prepare (1, 96000.0);
    EXPECT_EQ (block.getNumChannels(), 1);
    EXPECT_EQ (block.getSampleRate(), 96000.0);

    // A channel count of 0 is refused and the previous 1 is kept, while a NaN rate leaves 44100
    // rather than the earlier 96000.
    block.prepare (0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (block.getNumChannels(), 1);
    EXPECT_EQ (block.getSampleRate(), 44100.0);
    // limitBlockLength clamps lengths into [0, maxBlockSize].
    EXPECT_EQ (ProcessBlock::limitBlockLength (5000), ProcessBlock::maxBlockSize);
    EXPECT_EQ (ProcessBlock::limitBlockLength (-3), 0);
}

TEST (ParameterInput, ReadsBufferOnlyWhenSelectedAndPresent)
{
    const std::vector<float> ramp { 1.0f, 2.0f, 3.0f };
    std::vector<float> out (3, 0.0f);

    ParameterInput constant { 7.0f, ramp.data(), false };
    EXPECT_EQ (constant.atStart(), 7.0f);
    constant.render (out.data(), 3);
    EXPECT_EQ (out, std::vector<float> (3, 7.0f));

    ParameterInput perSample { 7.0f, ramp.data(), true };
    EXPECT_EQ (perSample.at (2), 3.0f);
    perSample.render (out.data(), 3);
    EXPECT_EQ (out, ramp);

    // With the buffer selected but null, reads fall back to the constant.
    ParameterInput missingBuffer { 7.0f, nullptr, true };
    EXPECT_EQ (missingBuffer.at (1), 7.0f);
}
