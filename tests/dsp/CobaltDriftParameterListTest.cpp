/*
 * Checks CobaltDriftParameterList against a table of its 85 records written out by hand. The table
 * covers index, id, class, range, default, scale, flags, slot count and conversions. It also
 * checks the order in which the 80 host-visible parameters appear. Other tests cover the
 * modulation destination lists each source may pick from, and a sample of display texts and
 * normalised-value conversions. expectedTable and expectedHostOrder build the expected data, and
 * each TEST constructs its own list.
 */
#include <gtest/gtest.h>

#include "dsp/CobaltDriftParameterList.h"
#include "dsp/maths/NoteScale.h"
#include "dsp/parameters/SyncRateParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace I = CobaltDriftIndex;
using namespace ParameterKind;

// Which record class a row must be: a plain Parameter, a SyncRateParameter, or an output-only
// ParameterUI.
enum class Shape { parameter, syncRate, output };

// One record as the product's table gives it, written out independently of
// the list's constructor so a transcription slip in either shows up.
struct Row
{
    std::int32_t index;
    std::string id;
    Shape shape;
    // Compared with Parameter::kind, which takes ParameterKind values such as integer or
    // percentage.
    std::int32_t kind;
    // scale is 0.01 for some percentages and 1 for others. The table fixes which one each record
    // uses.
    float min, max, defaultValue, scale;
    std::int32_t flags;
    // Compared with outputSlotCount on every record, output records included.
    std::int32_t slots;
    // True means both normalisedToValue and valueToNormalised are set. False means both are null.
    bool conversion;
};

// Literal rows cover the 27 one-off records. The loops add 18 LFO rows, 8 envelope and sequencer
// slot rows and 32 step rows, making 85.
std::vector<Row> expectedTable()
{
    const auto p = Shape::parameter;
    const float c = 0.01f;
    std::vector<Row> rows {
        { 0, "Algorithm", p, integer, 0, 2, 0, 1, 0x2, 0, false },
        { 1, "SourceChannel", p, integer, 0, 2, 0, 1, 0x2, 0, false },
        { 2, "Amount", p, percentage, 0, 100, 0, c, 0, 1, false },
        { 3, "Ratio", p, integer, 0, 14, 7, 1, 0x20, 1, false },
        { 4, "Fine", p, percentage, -50, 50, 0, c, 0, 1, false },
        { 5, "Attack", p, milliseconds, 1, 1000, 5, 1, 0, 1, false },
        { 6, "Release", p, milliseconds, 10, 1000, 50, 1, 0, 1, false },
        { 7, "EffectSmooth", p, milliseconds, 1, 1000, 10, 1, 0x2, 0, true },
        { 8, "Waveform", p, plain, 0, 1, 0, 1, 0, 1, false },
        { 9, "Stereo", p, angle, -180, 180, 0, 1.0f / 360.0f, 0, 1, false },
        { 10, "Intensity", p, integer, 0, 2, 0, 1, 0x2, 0, false },
        { 11, "Cutoff", p, logFrequency, 20, 20000, 6000, 1, 0, 1, true },
        { 12, "OutputGain", p, decibels, -12, 6, 0, 1, 0, 1, false },
        { 13, "EffectDryWet", p, percentage, 0, 100, 50, 1, 0, 1, false },
        { 35, "EnvelopeGain", p, decibels, -24, 24, 0, 1, 0, 0, false },
        { 36, "EnvelopeAttack", p, milliseconds, 1, 1000, 20, 1, 0, 1, false },
        { 37, "EnvelopeRelease", p, milliseconds, 50, 1000, 200, 1, 0, 1, false },
        { 42, "SequencerStepsPerBeat", p, integer, 0, 10, 4, 1, 0x20, 0, false },
        { 43, "SequencerLength", p, integer, 2, 16, 8, 1, 0x2, 0, false },
        { 76, "SequencerSnap", p, onOff, 0, 1, 0, 1, 0x2, 0, false },
        { 77, "SequencerRandomness", p, percentage, 0, 100, 0, c, 0, 0, false },
        { 78, "SequencerSmooth", p, milliseconds, 1, 1000, 10, 1, 0x2, 0, true },
        { 19, "Lfo1Meter", Shape::output, 0, 0, 0, 0, 1, 0, 1, false },
        { 29, "Lfo2Meter", Shape::output, 0, 0, 0, 0, 1, 0, 1, false },
        { 34, "EnvelopeMeter", Shape::output, 0, 0, 0, 0, 1, 0, 1, false },
        { 79, "SequencerMeter", Shape::output, 0, 0, 0, 0, 1, 0, 1, false },
        { 80, "SequencerReset", Shape::output, 0, 0, 0, 0, 1, 0, 1, false },
    };

    // Each LFO takes ten indices from base, 14 or 24. base + 5 is left to the meter outputs 19 and
    // 29, so the generated rows skip it.
    for (int lfo = 0; lfo < 2; ++lfo)
    {
        const int base = 14 + 10 * lfo;
        const std::string name = "Lfo" + std::to_string (lfo + 1);
        // Lfo1 can pick from choices 0–10 and Lfo2 from 0–14. The destination test expects lists
        // of 11 and 15 entries.
        const float lastDestination = lfo == 0 ? 10.0f : 14.0f;
        rows.push_back ({ base, name + "SyncMode", p, integer, 0, 1, 0, 1, 0x2, 0, false });
        rows.push_back ({ base + 1, name + "SyncRate", Shape::syncRate, integer, 0, 20, 8, 1, 0x20, 1, false });
        rows.push_back ({ base + 2, name + "SyncOffset", p, percentage, 0, 100, 0, 1, 0, 0, false });
        rows.push_back ({ base + 3, name + "FreeRate", p, rate, 0.015625f, 40, 1, 1, 0, 1, true });
        rows.push_back ({ base + 4, name + "Waveform", p, integer, 0, 5, 0, 1, 0x2, 0, false });
        for (int slot = 0; slot < 2; ++slot)
        {
            // Slot 1 sits at base + 6/7 and slot 2 at base + 8/9. A slot's second destination is
            // therefore always two indices after its first, which the destination test relies on.
            rows.push_back ({ base + 6 + 2 * slot, name + "Destination" + std::to_string (slot + 1), p, integer, 0, lastDestination, 0, 1, 0xA, 0, false });
            rows.push_back ({ base + 7 + 2 * slot, name + "Amount" + std::to_string (slot + 1), p, percentage, -100, 100, 0, 1, 0, 1, false });
        }
    }
    // Envelope slots use 38–41 and sequencer slots 81–84, interleaved as destination then amount.
    for (int slot = 0; slot < 2; ++slot)
    {
        const auto n = std::to_string (slot + 1);
        rows.push_back ({ 38 + 2 * slot, "EnvelopeDestination" + n, p, integer, 0, 18, 0, 1, 0xA, 0, false });
        rows.push_back ({ 39 + 2 * slot, "EnvelopeAmount" + n, p, percentage, -100, 100, 0, 1, 0, 1, false });
        rows.push_back ({ 81 + 2 * slot, "SequencerDestination" + n, p, integer, 0, 22, 0, 1, 0xA, 0, false });
        rows.push_back ({ 82 + 2 * slot, "SequencerAmount" + n, p, percentage, -100, 100, 0, 1, 0, 0, false });
    }
    // Steps fill 44–75 as Curve then Value pairs, so StepNN Curve is at 42 + 2·NN.
    for (int k = 0; k < 16; ++k)
    {
        char step[8];
        // "Step%02d" gives Step01 to Step16: seven characters plus the terminator fit the 8-byte
        // buffer.
        std::snprintf (step, sizeof step, "Step%02d", k + 1);
        rows.push_back ({ 44 + 2 * k, std::string (step) + "Curve", p, integer, 0, 4, 1, 1, 0x2, 0, false });
        rows.push_back ({ 45 + 2 * k, std::string (step) + "Value", p, plain, 0, 1, 0.5f, 1, 0x2, 0, false });
    }
    return rows;
}

// The host order differs from index order. SourceChannel precedes Algorithm, each slot lists
// Amount before Destination, and each step lists Value before Curve. SequencerSmooth follows the
// steps. Output records are absent, leaving 80 ids.
std::vector<std::string> expectedHostOrder()
{
    std::vector<std::string> ids { "SourceChannel", "Algorithm", "Amount", "Ratio", "Fine", "Attack", "Release", "EffectSmooth",
                                   "Waveform", "Stereo", "Intensity", "Cutoff", "OutputGain", "EffectDryWet",
                                   "Lfo1SyncMode", "Lfo1SyncRate", "Lfo1SyncOffset", "Lfo1FreeRate", "Lfo1Waveform",
                                   "Lfo1Amount1", "Lfo1Destination1", "Lfo1Amount2", "Lfo1Destination2",
                                   "Lfo2SyncMode", "Lfo2SyncRate", "Lfo2SyncOffset", "Lfo2FreeRate", "Lfo2Waveform",
                                   "Lfo2Amount1", "Lfo2Destination1", "Lfo2Amount2", "Lfo2Destination2",
                                   "EnvelopeGain", "EnvelopeAttack", "EnvelopeRelease", "EnvelopeAmount1", "EnvelopeDestination1",
                                   "EnvelopeAmount2", "EnvelopeDestination2",
                                   "SequencerLength", "SequencerStepsPerBeat", "SequencerSnap", "SequencerRandomness" };
    for (int k = 1; k <= 16; ++k)
    {
        char step[8];
        std::snprintf (step, sizeof step, "Step%02d", k);
        ids.push_back (std::string (step) + "Value");
        ids.push_back (std::string (step) + "Curve");
    }
    ids.insert (ids.end(), { "SequencerSmooth", "SequencerAmount1", "SequencerDestination1", "SequencerAmount2", "SequencerDestination2" });
    return ids;
}
} // namespace

TEST (CobaltDriftParameterList, MatchesTheProductTable)
{
    const CobaltDriftParameterList list;
    const auto rows = expectedTable();
    // Both counts are asserted first, so a missing or extra row stops the test before the per-row
    // checks.
    ASSERT_EQ (rows.size(), 85u);
    ASSERT_EQ (list.byIndex.size(), 85u);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        auto* record = list.get (row.index);
        ASSERT_NE (record, nullptr);
        EXPECT_EQ (record->index, row.index);
        EXPECT_EQ (record->id, row.id);
        EXPECT_EQ (record->outputSlotCount, row.slots);

        // For output rows only the class is checked. They carry no range, flags or labels to
        // compare.
        if (row.shape == Shape::output)
        {
            EXPECT_NE (dynamic_cast<ParameterUI*> (record), nullptr);
            continue;
        }

        auto* p = dynamic_cast<Parameter*> (record);
        ASSERT_NE (p, nullptr);
        // A SyncRateParameter must appear exactly for the sync-rate rows, and nowhere else.
        EXPECT_EQ (dynamic_cast<SyncRateParameter*> (p) != nullptr, row.shape == Shape::syncRate);
        EXPECT_EQ (p->kind, row.kind);
        // Exact float equality holds because both sides come from the same literals.
        EXPECT_EQ (p->minValue, row.min);
        EXPECT_EQ (p->maxValue, row.max);
        EXPECT_EQ (p->defaultValue, row.defaultValue);
        EXPECT_EQ (p->scale, row.scale);
        EXPECT_EQ (p->flags, row.flags);
        EXPECT_EQ (p->normalisedToValue != nullptr, row.conversion);
        EXPECT_EQ (p->valueToNormalised != nullptr, row.conversion);

        // Holders: a ramp exactly without the jump flag; ramps round for kind 1 without values.
        EXPECT_EQ (p->holder.ramp != nullptr, (row.flags & ParameterFlag::jump) == 0);
        EXPECT_EQ (p->holder.roundToInt, row.kind == integer && p->values.empty());

        // Destination parameters need a list of max + 1 entries, because choice 0 is "None". Their
        // labels are the list's names. Every other parameter must have no labels.
        const bool isDestination = (row.flags & ParameterFlag::destinationChoice) != 0;
        EXPECT_EQ (p->destinations != nullptr, isDestination);
        if (isDestination)
        {
            EXPECT_EQ (p->destinations->size(), (std::size_t) row.max + 1);
            EXPECT_EQ (p->labels, p->destinations->names());
            EXPECT_EQ (p->labels.front(), "None");
        }
        else
        {
            EXPECT_TRUE (p->labels.empty());
        }
    }

    // Only the first 80 entries are compared, one by one, with the host position reported on
    // failure.
    ASSERT_EQ (list.inOrder.size(), 80u);
    const auto order = expectedHostOrder();
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ (list.inOrder[i]->id, order[i]) << "host position " << i;

    // A set of all 85 ids, which catches any duplicate that the per-row lookups would not detect.
    std::set<std::string> ids;
    for (auto* record : list.byIndex)
        ids.insert (record->id);
    EXPECT_EQ (ids.size(), 85u) << "ids are unique";
}

// Each source's list holds max + 1 entries. Lfo2 may target Lfo1's parameters but none of its own,
// so a source never modulates itself or later sources.
TEST (CobaltDriftParameterList, DestinationListsReachOnlyEarlierSources)
{
    CobaltDriftParameterList list;
    const std::vector<std::pair<std::int32_t, std::size_t>> sizes { { I::Lfo1Destination1, 11 }, { I::Lfo2Destination1, 15 },
                                                                    { I::EnvelopeDestination1, 19 }, { I::SequencerDestination1, 23 } };
    for (const auto& [index, size] : sizes)
    {
        SCOPED_TRACE (index);
        auto* p = list.getParameter (index);
        EXPECT_EQ (p->destinations->size(), size);
        EXPECT_EQ (list.getParameter (index + 2)->destinations, p->destinations) << "both slots share their source's list";
        EXPECT_NE (p->destinations, &sharedModulationDestinations (0)) << "each list keeps its own copy";
    }

    const auto lfo2 = list.getParameter (I::Lfo2Destination1)->labels;
    EXPECT_NE (std::find (lfo2.begin(), lfo2.end(), "Lfo1Amount1"), lfo2.end());
    // rfind with position 0 is a prefix test: no label may begin with "Lfo2".
    for (const auto& name : lfo2)
        EXPECT_EQ (name.rfind ("Lfo2", 0), std::string::npos) << name;

    // The sequencer reaches every modulatable parameter.
    const auto sequencer = list.getParameter (I::SequencerDestination1)->labels;
    for (const auto& m : modulatableParameters)
    {
        const auto& id = list.get ((std::int64_t) m.index)->id;
        EXPECT_NE (std::find (sequencer.begin(), sequencer.end(), id), sequencer.end()) << id;
    }
    // The sequencer list is every modulatable parameter plus "None", with nothing else.
    EXPECT_EQ (sequencer.size(), modulatableParameters.size() + 1);
}

TEST (CobaltDriftParameterList, TextsAndConversionsOfTheTable)
{
    const CobaltDriftParameterList list;
    auto text = [&] (std::int32_t index, float value) { return list.getParameter (index)->getText (value); };

    auto* sync = list.getParameter (I::Lfo1SyncRate);
    // Default choice 8 shows "1/2" and maps to 0.5 in values, matching the ninth of the 21 texts
    // below.
    EXPECT_EQ (text (I::Lfo1SyncRate, sync->defaultValue), "1/2");
    EXPECT_EQ (sync->values[(std::size_t) sync->defaultValue], 0.5f);
    const std::vector<std::string> syncTexts { "128bars", "64bars", "32bars", "16bars", "8bars", "4bars", "2bars", "1bar",
                                               "1/2", "3/8", "1/3", "5/16", "1/4", "3/16", "1/6", "1/8", "1/12", "1/16",
                                               "1/24", "1/32", "1/64" };
    for (std::size_t i = 0; i < syncTexts.size(); ++i)
        EXPECT_EQ (text (I::Lfo2SyncRate, (float) i), syncTexts[i]);
    // Choice 10, "1/3", stores the float nearest one third.
    EXPECT_FLOAT_EQ (sync->values[10], 0.33333334f);

    // Ratio is centred on 7: 0 gives 1:8, 7 gives 1:1 and 14 gives 8:1.
    EXPECT_EQ (text (I::Ratio, 7), "1:1");
    EXPECT_EQ (text (I::Ratio, 0), "1:8");
    EXPECT_EQ (text (I::Ratio, 14), "8:1");
    EXPECT_EQ (text (I::SequencerStepsPerBeat, 4), "1/4");
    EXPECT_EQ (list.getParameter (I::SequencerStepsPerBeat)->values[4], 1.0f);
    // Choice 6 of Lfo1's list names Cutoff.
    EXPECT_EQ (text (I::Lfo1Destination1, 6), "Cutoff");
    EXPECT_EQ (text (I::Stereo, -90), "-90\xc2\xb0");
    EXPECT_EQ (text (I::Lfo1FreeRate, 1), "1.0s");
    EXPECT_EQ (text (I::Step01Value, 0.5f), "0.5");

    auto* cutoff = list.getParameter (I::Cutoff);
    float x = 0.5f;
    cutoff->normalisedToValue (cutoff->minValue, cutoff->maxValue, &x, 1);
    // The log mapping puts normalised 0.5 at the geometric mean of 20 and 20000: √400000 ≈ 632.46.
    // In reverse, log(6000 / 20) / log(1000) ≈ 0.826.
    EXPECT_NEAR (x, 632.46f, 0.05f);
    x = 6000.0f;
    cutoff->valueToNormalised (cutoff->minValue, cutoff->maxValue, &x, 1);
    EXPECT_NEAR (x, 0.826f, 1e-3f);

    auto* smooth = list.getParameter (I::EffectSmooth);
    x = 0.5f;
    smooth->normalisedToValue (smooth->minValue, smooth->maxValue, &x, 1);
    // The result fits min + (max − min)·x³: 1 + 999 × 0.125 = 125.875. The maximum 1000 maps back
    // to exactly 1.
    EXPECT_FLOAT_EQ (x, 125.875f);
    x = 1000.0f;
    smooth->valueToNormalised (smooth->minValue, smooth->maxValue, &x, 1);
    EXPECT_FLOAT_EQ (x, 1.0f);

    // Choices in range pass through unchanged, and values outside it, above or below, give 0.
    EXPECT_EQ (waveformFromChoice (3), 3);
    EXPECT_EQ (waveformFromChoice (6), 0);
    EXPECT_EQ (waveformFromChoice (-1), 0);
}
