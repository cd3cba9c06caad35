#pragma once

#include "dsp/parameters/ModulationRouting.h"
#include "dsp/parameters/ParameterBufferList.h"
#include "dsp/parameters/ParameterList.h"

#include <array>
#include <cstdint>
#include <memory>

// Index of every record of the product's parameter table (ids as in the table).
namespace CobaltDriftIndex
{
enum : std::int32_t
{
    Algorithm = 0,
    SourceChannel = 1,
    Amount = 2,
    Ratio = 3,
    Fine = 4,
    Attack = 5,
    Release = 6,
    EffectSmooth = 7,
    Waveform = 8,
    Stereo = 9,
    Intensity = 10,
    Cutoff = 11,
    OutputGain = 12,
    EffectDryWet = 13,
    Lfo1SyncMode = 14,
    Lfo1SyncRate = 15,
    Lfo1SyncOffset = 16,
    Lfo1FreeRate = 17,
    Lfo1Waveform = 18,
    Lfo1Meter = 19,
    Lfo1Destination1 = 20,
    Lfo1Amount1 = 21,
    Lfo1Destination2 = 22,
    Lfo1Amount2 = 23,
    Lfo2SyncMode = 24,
    Lfo2SyncRate = 25,
    Lfo2SyncOffset = 26,
    Lfo2FreeRate = 27,
    Lfo2Waveform = 28,
    Lfo2Meter = 29,
    Lfo2Destination1 = 30,
    Lfo2Amount1 = 31,
    Lfo2Destination2 = 32,
    Lfo2Amount2 = 33,
    EnvelopeMeter = 34,
    EnvelopeGain = 35,
    EnvelopeAttack = 36,
    EnvelopeRelease = 37,
    EnvelopeDestination1 = 38,
    EnvelopeAmount1 = 39,
    EnvelopeDestination2 = 40,
    EnvelopeAmount2 = 41,
    SequencerStepsPerBeat = 42,
    SequencerLength = 43,
    Step01Curve = 44, // step k (0..15): curve at 44 + 2k, value at 45 + 2k
    Step01Value = 45,
    SequencerSnap = 76,
    SequencerRandomness = 77,
    SequencerSmooth = 78,
    SequencerMeter = 79,
    SequencerReset = 80,
    SequencerDestination1 = 81,
    SequencerAmount1 = 82,
    SequencerDestination2 = 83,
    SequencerAmount2 = 84,

    // Records in the table, and how many of them are host parameters.
    recordCount = 85,
    hostParameterCount = 80,
    stepCount = 16
};

// The curve and value records of sequencer step k (0..15).
constexpr std::int32_t stepCurve (std::int32_t k) noexcept { return Step01Curve + 2 * k; }
constexpr std::int32_t stepValue (std::int32_t k) noexcept { return Step01Value + 2 * k; }
} // namespace CobaltDriftIndex

// The 22 parameters the modulation sources can reach: they own private
// buffer copies and their output slots show the modulated value.
inline constexpr std::array<ModulatableParameter, 22> modulatableParameters { {
    { 5, true }, { 6, true }, { 2, true }, { 3, true }, { 4, true }, { 8, true }, { 9, true }, { 11, true },
    { 12, true }, { 13, true }, { 17, true }, { 15, true }, { 21, true }, { 23, true }, { 27, true }, { 25, true },
    { 31, true }, { 33, true }, { 36, true }, { 37, true }, { 39, true }, { 41, true },
} };

// An LFO waveform choice as the LFO takes it: 1..5 give themselves, anything else 0.
std::int32_t waveformFromChoice (std::int32_t choice) noexcept;

// The product's table: 80 host parameters in host order plus 5 output-only
// records, 85 by index. The eight destination choices label themselves with
// the names of their source's destination list and point at this list's own
// copy of it, which the kernel binds to this list's parameters.
class CobaltDriftParameterList : public ParameterList
{
public:
    CobaltDriftParameterList();
    ~CobaltDriftParameterList() override;

    // None in this product.
    std::vector<std::int64_t> auxiliaryIndices() const override;

    // This list's destination list of level 0 (LFO 1) .. 3 (sequencer), clamped.
    ModulationDestinations& destinationList (int level) noexcept;

private:
    std::array<std::unique_ptr<ModulationDestinations>, 4> destinationLists;
};
