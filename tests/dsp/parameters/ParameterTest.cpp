/*
 * Checks how Parameter turns values into text, finds list positions and picks its holder, and how
 * SyncRateParameter sets itself up from a ratio mode. It also checks how ParameterList files
 * records by index and how the ParameterText conversions and text tables behave. Most checks build
 * a Parameter from a ParameterSpec of range, kind and flags; makeParameter and the TextRow table
 * let one loop cover many kinds. The conversion checks pin anchor values, clamping outside the
 * range, and round trips between normalised and real values.
 */
#include <gtest/gtest.h>

#include "dsp/parameters/ParameterList.h"
#include "dsp/parameters/ParameterText.h"
#include "dsp/parameters/SyncRateParameter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>

namespace
{
// The default value is the range minimum and the index is 0, so only kind, range and flags vary
// between rows.
Parameter makeParameter (std::int32_t kind, float min, float max, std::int32_t flags = 0)
{
    ParameterSpec spec (min, max, kind, { flags });
    return Parameter (0, "Test", spec, min, 0);
}

// One getText case: the parameter to build, the value to show and the text expected.
struct TextRow
{
    const char* name;
    std::int32_t kind;
    float min, max;
    std::int32_t flags;
    float value;
    const char* expected;
};
} // namespace

TEST (Parameter, ValueTextsFollowTheKind)
{
    // Rate kinds show the period 1 / Hz unless rateInHz is set, so 40 Hz gives 25 ms and 0.015625
    // Hz gives 64 s. Ranges inside (-1, 1) drop the leading zero and keep two decimals. Negatives
    // that round to zero print with no minus sign.
    const std::vector<TextRow> rows {
        { "integer has no decimals", ParameterKind::integer, 0, 10, 0, 2.0f, "2" },
        { "on rounds 0.6 up", ParameterKind::onOff, 0, 1, 0, 0.6f, "On" },
        { "off below half", ParameterKind::onOff, 0, 1, 0, 0.4f, "Off" },
        { "off for 2", ParameterKind::onOff, 0, 2, 0, 2.0f, "Off" },
        { "percent", ParameterKind::percentage, 0, 100, 0, 50.0f, "50%" },
        { "seconds", ParameterKind::seconds, 0, 10, 0, 1.24f, "1.2s" },
        { "milliseconds below 1000", ParameterKind::milliseconds, 1, 2000, 0, 999.0f, "999ms" },
        { "milliseconds from 1000 as seconds", ParameterKind::milliseconds, 1, 2000, 0, 1500.0f, "1.5s" },
        { "angle", ParameterKind::angle, -180, 180, 0, 90.0f, "90\xc2\xb0" },
        { "rate 1 Hz is a 1 s period", ParameterKind::rate, 0.015625f, 40, 0, 1.0f, "1.0s" },
        { "rate 40 Hz is 25 ms", ParameterKind::rate, 0.015625f, 40, 0, 40.0f, "25ms" },
        { "slowest rate is 64 s", ParameterKind::rate, 0.015625f, 40, 0, 0.015625f, "64.0s" },
        { "rate in Hz", ParameterKind::rate, 0.015625f, 40, ParameterFlag::rateInHz, 2.5f, "2.50Hz" },
        { "frequency above 10 Hz", ParameterKind::logFrequency, 20, 20000, 0, 6000.0f, "6000Hz" },
        { "frequency below 10 Hz", ParameterKind::logFrequency, 1, 20000, 0, 9.5f, "9.5Hz" },
        { "decibels", ParameterKind::decibels, -12, 6, 0, -6.0f, "-6dB" },
        { "plain", ParameterKind::plain, 0, 10, 0, 0.26f, "0.3" },
        { "unknown kind is plain", 9, 0, 10, 0, 1.0f, "1.0" },
        { "range inside (-1, 1) shows .50", ParameterKind::percentage, -0.5f, 0.5f, 0, 0.5f, ".50%" },
        { "negative inside (-1, 1)", ParameterKind::plain, -0.5f, 0.5f, 0, -0.25f, "-.25" },
        { "small negative amount is a plain zero", ParameterKind::percentage, -100, 100, 0, -0.3f, "0%" },
        { "negative rounding to 0.0", ParameterKind::plain, -10, 10, 0, -0.04f, "0.0" },
        { "negative rounding to .00", ParameterKind::plain, -0.5f, 0.5f, 0, -0.001f, ".00" },
        { "negative decibels below a half", ParameterKind::decibels, -12, 6, 0, -0.4f, "0dB" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Each row builds a fresh parameter, so no state carries from one row to the next.
        EXPECT_EQ (makeParameter (row.kind, row.min, row.max, row.flags).getText (row.value), row.expected);
    }
}

TEST (Parameter, ListsLabelsAndTextFunctionsComeFirstAndStayInside)
{
    ParameterSpec listSpec (0, 4, ParameterKind::integer, {});
    listSpec.values = { 0.375f, 128.0f, 0.33333334f, 0.5f, 2.0f };
    Parameter list (0, "List", listSpec, 0, 0);
    // List values print with up to six significant digits and no trailing zeros, so 0.33333334
    // shows 0.333333 and 128.0 shows 128; positions outside the list clamp to its ends.
    EXPECT_EQ (list.getText (0), "0.375");
    EXPECT_EQ (list.getText (1), "128");
    EXPECT_EQ (list.getText (2), "0.333333");
    EXPECT_EQ (list.getText (99), "2") << "beyond the list shows the last entry";
    EXPECT_EQ (list.getText (-3), "0.375");

    ParameterSpec labelled (0, 2, ParameterKind::integer, {});
    labelled.labels = { "None", "Amount", "Ratio" };
    labelled.valueToText = ratioText; // labels win over the function
    Parameter choice (0, "Choice", labelled, 0, 0);
    // 1.4 rounds to position 1, 7 clamps to the last label, and NaN gives the first.
    EXPECT_EQ (choice.getText (1.4f), "Amount");
    EXPECT_EQ (choice.getText (7), "Ratio");
    EXPECT_EQ (choice.getText (std::nanf ("")), "None");

    ParameterSpec withText (0, 14, ParameterKind::integer, {});
    withText.valueToText = ratioText;
    // Without labels, valueToText decides the text, and ratioText maps position 7 to 1:1.
    EXPECT_EQ (Parameter (0, "Ratio", withText, 7, 0).getText (7), "1:1");
}

TEST (Parameter, NearestValueIndexScansFromTheHint)
{
    ParameterSpec spec (0, 4, ParameterKind::integer, {});
    spec.values = { 0.0625f, 0.125f, 0.25f, 0.5f, 1.0f };
    const Parameter p (0, "Rates", spec, 0, 0);

    // 0.3 lies 0.05 from 0.25 and 0.2 from 0.5, so the answer is position 2.
    EXPECT_EQ (p.nearestValueIndex (0.3f, 0), 2.0f);
    EXPECT_EQ (p.nearestValueIndex (0.5f, 3), 3.0f) << "an exact hint is returned at once";
    EXPECT_EQ (p.nearestValueIndex (1.0f, 0), 4.0f);
    EXPECT_EQ (p.nearestValueIndex (100.0f, 0), 4.0f);
    EXPECT_EQ (p.nearestValueIndex (-5.0f, 2), 0.0f);
    EXPECT_EQ (p.nearestValueIndex (0.1875f, 0), 1.0f) << "equal distances keep the earlier position";
    EXPECT_EQ (p.nearestValueIndex (0.25f, 99.0f), 2.0f) << "a hint outside the list is harmless";
    // With no values list the answer is 0, even where rounding 0.7 would give 1.
    EXPECT_EQ (makeParameter (ParameterKind::integer, 0, 1).nearestValueIndex (0.7f, 0), 0.0f);
}

TEST (Parameter, HoldersRampUnlessTheyJump)
{
    // An integer kind gets a ramp that rounds; with the jump flag a percentage gets no ramp and no
    // rounding.
    const auto ramped = makeParameter (ParameterKind::integer, 0, 10);
    EXPECT_NE (ramped.holder.ramp, nullptr);
    EXPECT_TRUE (ramped.holder.roundToInt);

    const auto jumping = makeParameter (ParameterKind::percentage, 0, 100, ParameterFlag::jump);
    EXPECT_EQ (jumping.holder.ramp, nullptr);
    EXPECT_FALSE (jumping.holder.roundToInt);

    // This constructor takes range, default and flags with no spec; with storedAsText over 0 to 14
    // it yields an integer kind, no output slots and a rounding holder.
    const Parameter integer (3, "Ratio", 0, 14, 7, { ParameterFlag::storedAsText }, 1.0f);
    EXPECT_EQ (integer.kind, ParameterKind::integer);
    EXPECT_EQ (integer.flags, ParameterFlag::storedAsText);
    EXPECT_EQ (integer.outputSlotCount, 0);
    EXPECT_TRUE (integer.holder.roundToInt);
}

TEST (SyncRateParameter, ModesSetFlagsValuesAndRounding)
{
    SyncRateSpec spec;
    spec.spec = ParameterSpec (0, 3, ParameterKind::plain, { ParameterFlag::storedAsText });
    // ratios and values list the same four rates by position: {0, 1} shows as Off, and {3, 8} has
    // the value 0.375.
    spec.ratios = { { 0, 1 }, { 4, 1 }, { 1, 1 }, { 3, 8 } };
    spec.spec.values = { 0.0f, 4.0f, 1.0f, 0.375f };

    spec.ratioMode = 1;
    // In ratio mode 1 the default ratio {3, 8} becomes its position, 3, and the values list is
    // kept, with a ramp that does not round.
    const SyncRateParameter listed (0, "Rate", spec, { 3, 8 }, 1);
    EXPECT_EQ (listed.defaultValue, 3.0f);
    EXPECT_EQ (listed.kind, ParameterKind::integer);
    EXPECT_EQ (listed.values.size(), 4u);
    EXPECT_NE (listed.holder.ramp, nullptr);
    EXPECT_FALSE (listed.holder.roundToInt);
    EXPECT_EQ (listed.getText (0), "Off");
    EXPECT_EQ (listed.getText (1), "4bars");
    EXPECT_EQ (listed.getText (2), "1bar");
    EXPECT_EQ (listed.getText (3), "3/8");
    EXPECT_EQ (listed.getText (40), "3/8");

    spec.ratioMode = 0;
    // In ratio mode 0 the default {1, 1} becomes position 2; the parameter jumps, drops the values
    // list and its holder rounds.
    const SyncRateParameter jumping (0, "Rate", spec, { 1, 1 }, 0);
    EXPECT_EQ (jumping.defaultValue, 2.0f);
    EXPECT_TRUE (jumping.hasFlag (ParameterFlag::jump));
    EXPECT_TRUE (jumping.values.empty());
    EXPECT_EQ (jumping.holder.ramp, nullptr);
    EXPECT_TRUE (jumping.holder.roundToInt);
}

namespace
{
struct SmallList : ParameterList
{
    // Three index slots, 0 to 2, are enough for two parameters and one output, and there are no
    // auxiliary indices.
    SmallList() { byIndex.resize (3, nullptr); }
    std::vector<std::int64_t> auxiliaryIndices() const override { return {}; }
};
} // namespace

TEST (ParameterList, AddsByIndexAndInOrderAndRefusesBadRecords)
{
    SmallList list;
    // byIndex files each record at its own index, while inOrder keeps the order of addition; the
    // output at index 1 takes a slot without joining inOrder.
    list.addParameter (new Parameter (2, "Second", 0, 1, 0, {}));
    list.addOutput (1, "Meter");
    list.addParameter (new Parameter (0, "First", 0, 1, 0, {}));

    ASSERT_EQ (list.inOrder.size(), 2u);
    EXPECT_EQ (list.inOrder[0]->id, "Second");
    EXPECT_EQ (list.inOrder[1]->id, "First");
    EXPECT_EQ (list.getParameter (1), nullptr) << "an output record is no Parameter";
    EXPECT_EQ (dynamic_cast<ParameterUI*> (list.get (1))->outputSlotCount, 1);
    EXPECT_EQ (list.get (3), nullptr);
    EXPECT_EQ (list.get (-1), nullptr);
    EXPECT_EQ (list.findParameter ("First"), list.byIndex[0]);
    // findParameter searches Parameters only, so the output's id is not found.
    EXPECT_EQ (list.findParameter ("Meter"), nullptr);

    // Index 3 is past the three slots and index 0 is taken; other is empty, so its refusal comes
    // from the colon in the id alone.
    EXPECT_THROW (list.addParameter (new Parameter (3, "Beyond", 0, 1, 0, {})), std::out_of_range);
    EXPECT_THROW (list.addParameter (new Parameter (0, "Taken", 0, 1, 0, {})), std::invalid_argument);
    SmallList other;
    EXPECT_THROW (other.addParameter (new Parameter (0, "Has:Colon", 0, 1, 0, {})), std::invalid_argument);
    // Refused records leave inOrder as it was.
    EXPECT_EQ (list.inOrder.size(), 2u);
    EXPECT_TRUE (other.inOrder.empty());
}

TEST (ParameterText, ConversionsRoundTripAndMatchTheirAnchors)
{
    float smooth[] = { 0.5f, 1.0f, 0.0f, 1.7f };
    // The conversions work in place over count values; 0.5 maps to 1 + 999 × 0.5³ = 125.875, and
    // 1.7 is clamped to 1 before mapping, giving the maximum.
    cubicFromNormalised (1.0f, 1000.0f, smooth, 4);
    EXPECT_FLOAT_EQ (smooth[0], 125.875f);
    EXPECT_FLOAT_EQ (smooth[1], 1000.0f);
    EXPECT_FLOAT_EQ (smooth[2], 1.0f);
    EXPECT_FLOAT_EQ (smooth[3], 1000.0f) << "normalised input is clamped";
    cubicToNormalised (1.0f, 1000.0f, smooth, 4);
    EXPECT_NEAR (smooth[0], 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ (smooth[1], 1.0f);
    EXPECT_FLOAT_EQ (smooth[2], 0.0f);

    float cutoff[] = { 0.5f, 0.0f, 1.0f };
    // The middle of the log range maps to 20 × 1000^0.5 ≈ 632.46 Hz.
    logFrequencyFromNormalised (20.0f, 20000.0f, cutoff, 3);
    EXPECT_NEAR (cutoff[0], 632.46f, 0.05f);
    EXPECT_NEAR (cutoff[1], 20.0f, 1e-3f);
    EXPECT_NEAR (cutoff[2], 20000.0f, 0.5f);

    float hz[] = { 6000.0f, 632.456f, 5.0f, 1.0e6f };
    // 6000 Hz gives log(300) / log(1000) ≈ 0.826; 5 Hz and 1 MHz lie outside the range and clamp
    // to 0 and 1.
    logFrequencyToNormalised (20.0f, 20000.0f, hz, 4);
    EXPECT_NEAR (hz[0], 0.826f, 1e-3f);
    EXPECT_NEAR (hz[1], 0.5f, 1e-5f);
    EXPECT_NEAR (hz[2], 0.0f, 1e-5f);
    EXPECT_NEAR (hz[3], 1.0f, 1e-5f);

    // A fixed seed makes any failure repeat; each draw goes out and back through both mappings,
    // the cubic one over the rate range.
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int i = 0; i < 200; ++i)
    {
        const float x = unit (rng);
        float a = x, b = x;
        cubicFromNormalised (0.015625f, 40.0f, &a, 1);
        cubicToNormalised (0.015625f, 40.0f, &a, 1);
        logFrequencyFromNormalised (20.0f, 20000.0f, &b, 1);
        logFrequencyToNormalised (20.0f, 20000.0f, &b, 1);
        EXPECT_NEAR (a, x, 2e-5f);
        EXPECT_NEAR (b, x, 2e-5f);
    }
}

TEST (ParameterText, NotesOfARangeWorkedOutOnceAreTheBufferConversions)
{
    // A host's point becomes a note through LogFrequencyNotes: bit for bit the
    // note the buffer conversion gives, clamped the same way, for any range.
    const auto bits = [] (float x) { std::uint32_t b; std::memcpy (&b, &x, sizeof b); return b; };
    // Values are compared as raw bits, so even a last-bit difference or a different sign of zero
    // fails.
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> unit (-0.1f, 1.1f);
    for (const auto& [min, max] : { std::pair { 20.0f, 20000.0f }, std::pair { 30.0f, 18000.0f }, std::pair { 440.0f, 880.0f } })
    {
        // Each range's notes are worked out once and reused for all 2000 points.
        const LogFrequencyNotes notes (min, max);
        for (int i = 0; i < 2000; ++i)
        {
            // The first 1001 points step from 0 to 1 by 0.001; the rest are random in [-0.1, 1.1]
            // so that the clamped ends are reached.
            const float x = i < 1001 ? (float) i * 0.001f : unit (rng);
            float expected = x;
            logFrequencyNoteFromNormalised (min, max, &expected, 1);
            ASSERT_EQ (bits (notes.noteAt (x)), bits (expected)) << min << ".." << max << " at " << x;
        }
    }
}

TEST (ParameterText, TextTablesAreTotalAndDistinct)
{
    // ratioText covers positions 0 to 14 and gives an empty string outside them.
    EXPECT_EQ (ratioText (0), "1:8");
    EXPECT_EQ (ratioText (7), "1:1");
    EXPECT_EQ (ratioText (14), "8:1");
    EXPECT_EQ (ratioText (15), "");
    EXPECT_EQ (ratioText (-1), "");

    // A set collapses duplicates, so 11 entries mean the 11 texts are all different.
    std::set<std::string> steps;
    for (int i = 0; i < 11; ++i)
        steps.insert (stepsPerBeatText (i));
    EXPECT_EQ (steps.size(), 11u) << "every position reads back from its text";
    EXPECT_EQ (stepsPerBeatText (4), "1/4");
    EXPECT_EQ (stepsPerBeatText (9), "1/32");
    EXPECT_EQ (stepsPerBeatText (10), "1/64");
    EXPECT_EQ (stepsPerBeatText (11), "");
}
