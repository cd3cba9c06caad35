#pragma once

#include "dsp/kernel/FilterDSPKernel.h"
#include "dsp/parameters/ParameterList.h"
#include "processor/EffectProcessor.h"

#include <cstdint>

// Index of every record of the test processor's parameter table. The
// product's own table has none of the kinds most containers take (filters,
// XY pads, bit flags, steps, envelopes, sample cursors, multi-value output
// slots); this one has a few of each. To add one: an index before
// recordCount here, a row in TestContainerParameterList's constructor.
namespace TestIndex
{
enum : std::int32_t
{
    // Plain numbers; the first three publish a live value.
    Level = 0,       // 0..1, default 0.5, slot
    Depth = 1,       // 0..1, default 0.25, slot
    Spread = 2,      // -1..1, default 0, slot
    Freeze = 3,      // 0..1 momentary, default 0, no slot
    Hold = 4,        // on/off, default on
    // Two filters: cutoff (Hz, logarithmic), resonance and gain (dB), switch.
    Filter1Cutoff = 5,  // 20..20000 Hz, default 1000, slot
    Filter1Res = 6,     // -24..24 dB, default 3, slot
    Filter1Gain = 7,    // -24..24 dB, default 0, slot
    Filter1Enable = 8,  // on/off, default on
    Filter2Cutoff = 9,  // 20..20000 Hz, default 200, slot
    Filter2Res = 10,    // -24..24 dB, default 0, slot
    Filter2Gain = 11,   // -24..24 dB, default 0, slot
    Filter2Enable = 12, // on/off, default off
    PhaserFrequency = 13, // 20..20000 Hz, default 440, slot
    LowCut = 14,          // 20..20000 Hz, default 100, slot
    HighCut = 15,         // 20..20000 Hz, default 8000, slot
    // Choices and switches.
    Mode = 16,    // integer 0..2 ("A", "B", "C"), default 0
    Choice = 17,  // integer 0..4 ("One" .. "Five"), default 1
    Switch1 = 18, // on/off, default on
    Switch2 = 19, // on/off, default off
    Switch3 = 20, // on/off, default on
    Switch4 = 21, // on/off, default off
    Flags = 22,       // integer 0..255 (8 bits), default 5
    SmallFlags = 23,  // integer 0..15 (4 bits), default 0
    // Dynamics and envelope.
    Threshold = 24, // -60..0 dB, default -20, slot
    Ratio = 25,     // 1..20, default 4
    Attack = 26,    // 1..5000 ms, default 10, slot
    Decay = 27,     // 1..5000 ms, default 200
    Sustain = 28,   // 0..1, default 0.7
    Release = 29,   // 1..5000 ms, default 300
    AmpVelocity = 30, // 0..1, default 0.5 (an id holding "Velocity")
    Curve = 31,       // -1..1, default 0, slot
    NoSlot = 32,      // 0..1, default 0.5, no slot
    // Sample player.
    Reverse = 33,      // on/off, default off
    DisplayGain = 34,  // -24..24 dB, default 0
    Cursor1 = 35,      // 0..100 %, default 10
    Cursor2 = 36,      // 0..100 %, default 50
    Cursor3 = 37,      // 0..100 %, default 90
    SampleMode = 38,   // integer 0..2, default 0
    ThirdCursor = 39,  // on/off, default on
    SampleAmount = 40, // 0..100 %, default 50
    // Three bands of two parameters each.
    LowThreshold = 41,  // -60..0 dB, default -20
    LowRatio = 42,      // 1..20, default 2
    MidThreshold = 43,
    MidRatio = 44,
    HighThreshold = 45,
    HighRatio = 46,
    Step1 = 47, // steps 1..17 (0..1, default 0.5) at 47..63; see step()
    // Output-only records.
    Meter = 64,          // one slot
    CompressorLive = 65, // five slots
    BandsLive = 66,      // six slots, two per band
    WingsLive = 67,      // four slots
    SilentOutput = 68,   // output-only, no slot at all
    recordCount = 69
};

constexpr std::int32_t stepCount = 17;
// Step k (1..17).
constexpr std::int32_t step (std::int32_t k) noexcept { return Step1 + k - 1; }
} // namespace TestIndex

// The parameter table of the test processor (see TestIndex).
class TestContainerParameterList : public ParameterList
{
public:
    TestContainerParameterList();
    std::vector<std::int64_t> auxiliaryIndices() const override { return {}; }
};

// A kernel that passes audio through and keeps the last jump it was told of.
class TestContainerKernel : public FilterDSPKernel
{
public:
    TestContainerKernel();
    void refresh() override {}
    void parameterChanged (std::int32_t index, float value) override;
    void process (std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex) noexcept override;

    std::atomic<std::int32_t> lastJumpIndex { -1 };
};

// A processor over the test table: the real host-parameter bridge, parameter
// state and undo manager, with an empty preset library (no factory archive,
// no default preset). Stereo in and out.
class TestContainerProcessor : public EffectProcessor
{
public:
    TestContainerProcessor();
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
};
