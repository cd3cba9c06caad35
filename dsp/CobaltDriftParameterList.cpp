/*
 * Builds the effect's parameter table: the constructor first makes four modulation destination
 * lists, sizes the index table to CobaltDriftIndex::recordCount, then registers each parameter at
 * a fixed CobaltDriftIndex slot through small lambdas wrapping addParameter. The
 * anonymous-namespace helpers shape ParameterSpec ranges, conversions and value tables, and
 * destinationList hands a clamped list to the destination-choice parameters.
 */
#include "CobaltDriftParameterList.h"

#include "dsp/parameters/ParameterText.h"
#include "dsp/parameters/SyncRateParameter.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
using namespace ParameterKind;
using ParameterFlag::jump;
using ParameterFlag::storedAsText;

// Factor handed to some percentage specs, e.g. 50 % times 0.01 is 0.5.
constexpr float percentScale = 0.01f;
// Factor for the stereo angle, e.g. 90 degrees times 1/360 is 0.25 of a turn.
constexpr float turnsPerDegree = 1.0f / 360.0f;

// Takes the spec by value and sets both directions together so the forward and inverse mappings
// stay paired.
ParameterSpec withConversion (ParameterSpec spec, ConversionFunction fromNormalised, ConversionFunction toNormalised)
{
    spec.normalisedToValue = fromNormalised;
    spec.valueToNormalised = toNormalised;
    return spec;
}

// Shortcut that gives a spec the cubic mapping in both directions; used below for smoothing times
// and the free LFO rate.
ParameterSpec cubic (ParameterSpec spec)
{
    return withConversion (std::move (spec), cubicFromNormalised, cubicToNormalised);
}

// A tempo-synced LFO rate: cycle lengths from 128 bars down to 1/64 note.
SyncRateSpec lfoSyncRates()
{
    SyncRateSpec rates;
    rates.ratios = { { 128, 1 }, { 64, 1 }, { 32, 1 }, { 16, 1 }, { 8, 1 }, { 4, 1 }, { 2, 1 },
                     { 1, 1 }, { 1, 2 }, { 3, 8 }, { 1, 3 }, { 5, 16 }, { 1, 4 }, { 3, 16 },
                     { 1, 6 }, { 1, 8 }, { 1, 12 }, { 1, 16 }, { 1, 24 }, { 1, 32 }, { 1, 64 } };
    // The range is 0..20 over the 21 ratios, so each integer step picks one entry of the list.
    rates.spec = ParameterSpec (0, (float) rates.ratios.size() - 1, integer, { storedAsText });
    for (const auto& ratio : rates.ratios)
        rates.spec.values.push_back ((float) ratio.numerator / (float) ratio.denominator);
    rates.ratioMode = SyncRateParameter::ratioFromList;
    return rates;
}

// Zero-pads to two digits so step 1 becomes "Step01" and the step names share one width.
std::string twoDigits (int number)
{
    char text[8];
    std::snprintf (text, sizeof text, "%02d", number);
    return text;
}
} // namespace

// Choices 1 to 5 pass through unchanged; every other value, such as 0, 6 or -1, maps to 0.
std::int32_t waveformFromChoice (std::int32_t choice) noexcept
{
    return choice >= 1 && choice <= 5 ? choice : 0;
}

CobaltDriftParameterList::CobaltDriftParameterList()
{
    // The lists must exist before any addDestination call, which reads their size, names and
    // address.
    for (int level = 0; level < 4; ++level)
        destinationLists[(size_t) level] = std::make_unique<ModulationDestinations> (level);

    // Every record index starts as nullptr.
    byIndex.resize (CobaltDriftIndex::recordCount, nullptr);
    namespace I = CobaltDriftIndex;

    auto add = [this] (std::int32_t index, const std::string& id, const ParameterSpec& spec, float defaultValue, std::int32_t slots)
    {
        addParameter (new Parameter (index, id, spec, defaultValue, slots));
    };
    auto addChoice = [this] (std::int32_t index, const std::string& id, float min, float max, float defaultValue)
    {
        addParameter (new Parameter (index, id, min, max, defaultValue, { jump }));
    };
    auto addDestination = [this] (std::int32_t index, const std::string& id, int level)
    {
        auto& list = destinationList (level);
        // The choice runs 0..size-1 so each destination is one integer step, with labels taken
        // from the list's names in the same order.
        ParameterSpec spec (0, (float) list.size() - 1, integer, { jump, ParameterFlag::destinationChoice });
        spec.labels = list.names();
        spec.destinations = &list;
        addParameter (new Parameter (index, id, spec, 0, 0));
    };
    auto addSyncRate = [this] (std::int32_t index, const std::string& id)
    {
        // Each call builds a fresh rate table from lfoSyncRates.
        addParameter (new SyncRateParameter (index, id, lfoSyncRates(), { 1, 2 }, 1));
    };

    // Fifteen integer ratio choices, 0..14, shown as text by ratioText and starting at
    // ratioOneToOne.
    ParameterSpec ratio (0, 14, integer, { storedAsText });
    ratio.valueToText = ratioText;

    // Eleven entries in values match the 0..10 integer range one for one.
    ParameterSpec stepsPerBeat (0, 10, integer, { storedAsText });
    stepsPerBeat.values = { 0.0625f, 0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 16.0f };
    stepsPerBeat.valueToText = stepsPerBeatText;

    // Shared by every modulation amount slot; unlike Amount it carries no percentScale factor.
    const ParameterSpec amount (-100, 100, percentage, {});

    addChoice (I::SourceChannel, "SourceChannel", 0, 2, 0);
    addChoice (I::Algorithm, "Algorithm", 0, 2, 0);
    add (I::Amount, "Amount", ParameterSpec (0, 100, percentage, {}, percentScale), 0, 1);
    add (I::Ratio, "Ratio", ratio, ratioOneToOne, 1);
    add (I::Fine, "Fine", ParameterSpec (-50, 50, percentage, {}, percentScale), 0, 1);
    add (I::Attack, "Attack", ParameterSpec (1, 1000, milliseconds, {}), 5, 1);
    add (I::Release, "Release", ParameterSpec (10, 1000, milliseconds, {}), 50, 1);
    add (I::EffectSmooth, "EffectSmooth", cubic (ParameterSpec (1, 1000, milliseconds, { jump })), 10, 0);
    add (I::Waveform, "Waveform", ParameterSpec (0, 1, plain, {}), 0, 1);
    add (I::Stereo, "Stereo", ParameterSpec (-180, 180, angle, {}, turnsPerDegree), 0, 1);
    addChoice (I::Intensity, "Intensity", 0, 2, 0);
    // Logarithmic mapping over 20 Hz to 20 kHz, starting at 6000.
    add (I::Cutoff, "Cutoff", withConversion (ParameterSpec (20, 20000, logFrequency, {}), logFrequencyFromNormalised, logFrequencyToNormalised), 6000, 1);
    add (I::OutputGain, "OutputGain", ParameterSpec (-12, 6, decibels, {}), 0, 1);
    add (I::EffectDryWet, "EffectDryWet", ParameterSpec (0, 100, percentage, {}), 50, 1);

    // The two LFOs: LFO 2's records follow LFO 1's ten places later and reach one more source's list.
    for (int lfo = 0; lfo < 2; ++lfo)
    {
        // The offset is 0 for LFO 1, so adding it to each Lfo1 index gives the matching LFO 2
        // index.
        const std::int32_t offset = (I::Lfo2SyncMode - I::Lfo1SyncMode) * lfo;
        const auto name = "Lfo" + std::to_string (lfo + 1);
        addChoice (I::Lfo1SyncMode + offset, name + "SyncMode", 0, 1, 0);
        addSyncRate (I::Lfo1SyncRate + offset, name + "SyncRate");
        add (I::Lfo1SyncOffset + offset, name + "SyncOffset", ParameterSpec (0, 100, percentage, {}), 0, 0);
        add (I::Lfo1FreeRate + offset, name + "FreeRate", cubic (ParameterSpec (0.015625f, 40, rate, {})), 1, 1);
        addChoice (I::Lfo1Waveform + offset, name + "Waveform", 0, 5, 0);
        addOutput (I::Lfo1Meter + offset, name + "Meter");
        add (I::Lfo1Amount1 + offset, name + "Amount1", amount, 0, 1);
        // The destination level equals the LFO number, so LFO 1 reads list 0 and LFO 2 list 1; the
        // envelope uses 2 and the sequencer 3.
        addDestination (I::Lfo1Destination1 + offset, name + "Destination1", lfo);
        add (I::Lfo1Amount2 + offset, name + "Amount2", amount, 0, 1);
        addDestination (I::Lfo1Destination2 + offset, name + "Destination2", lfo);
    }

    addOutput (I::EnvelopeMeter, "EnvelopeMeter");
    add (I::EnvelopeGain, "EnvelopeGain", ParameterSpec (-24, 24, decibels, {}), 0, 0);
    add (I::EnvelopeAttack, "EnvelopeAttack", ParameterSpec (1, 1000, milliseconds, {}), 20, 1);
    add (I::EnvelopeRelease, "EnvelopeRelease", ParameterSpec (50, 1000, milliseconds, {}), 200, 1);
    add (I::EnvelopeAmount1, "EnvelopeAmount1", amount, 0, 1);
    addDestination (I::EnvelopeDestination1, "EnvelopeDestination1", 2);
    add (I::EnvelopeAmount2, "EnvelopeAmount2", amount, 0, 1);
    addDestination (I::EnvelopeDestination2, "EnvelopeDestination2", 2);

    // Sequencer length runs from 2 to 16 steps and starts at 8.
    addChoice (I::SequencerLength, "SequencerLength", 2, 16, 8);
    add (I::SequencerStepsPerBeat, "SequencerStepsPerBeat", stepsPerBeat, 4, 0);
    add (I::SequencerSnap, "SequencerSnap", ParameterSpec (0, 1, onOff, { jump }), 0, 0);
    add (I::SequencerRandomness, "SequencerRandomness", ParameterSpec (0, 100, percentage, {}, percentScale), 0, 0);
    for (int k = 0; k < I::stepCount; ++k)
    {
        // Names run Step01, Step02 and so on, one value and one curve per step.
        const auto step = "Step" + twoDigits (k + 1);
        add (I::stepValue (k), step + "Value", ParameterSpec (0, 1, plain, { jump }), 0.5f, 0);
        // Curve choices 0..4, starting at 1.
        addChoice (I::stepCurve (k), step + "Curve", 0, 4, 1);
    }
    add (I::SequencerSmooth, "SequencerSmooth", cubic (ParameterSpec (1, 1000, milliseconds, { jump })), 10, 0);
    addOutput (I::SequencerMeter, "SequencerMeter");
    addOutput (I::SequencerReset, "SequencerReset");
    add (I::SequencerAmount1, "SequencerAmount1", amount, 0, 0);
    addDestination (I::SequencerDestination1, "SequencerDestination1", 3);
    add (I::SequencerAmount2, "SequencerAmount2", amount, 0, 0);
    addDestination (I::SequencerDestination2, "SequencerDestination2", 3);
}

CobaltDriftParameterList::~CobaltDriftParameterList() = default;

std::vector<std::int64_t> CobaltDriftParameterList::auxiliaryIndices() const
{
    // No auxiliary indices; the list is always empty.
    return {};
}

ModulationDestinations& CobaltDriftParameterList::destinationList (int level) noexcept
{
    // A level outside firstLevel..lastLevel is clamped to the nearest end before it indexes
    // destinationLists.
    return *destinationLists[(size_t) std::clamp (level, ModulationDestinations::firstLevel, ModulationDestinations::lastLevel)];
}
