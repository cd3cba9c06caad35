/*
 * Checks how ParameterBufferList hands out per-block private copies of a parameter's ramp buffer,
 * and how applyModulation writes into those copies. An entry holds a source pointer set by
 * setSource and per-channel copies made by createCopies. getBuffer copies the source into a
 * channel's copy on the first request of a block and flags it. readBuffer only looks.
 * clearAllCopied or clearCopied start the next block. The ApplyModulation fixture binds one
 * parameter's entry to position 1 of a ModulationDestinations list and feeds routings with
 * constant source and amount buffers, so each expected value can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "dsp/parameters/ModulationRouting.h"
#include "dsp/maths/NoteScale.h"
#include "dsp/parameters/ParameterBufferList.h"
#include "dsp/parameters/ParameterText.h"

#include <algorithm>
#include <vector>

TEST (ParameterBufferList, CopiesOncePerBlockIntoThePrivateBuffer)
{
    ParameterBufferList list;
    // ensureEntry (3) makes indices 0 to 3 exist, as the size check of 4 at the end shows; only
    // index 2 gets a private copy, so index 3 stays copy-free.
    list.ensureEntry (3);
    list.createCopies (2, 1);
    std::vector<float> ramp (64, 0.5f);
    list.sampleCount = 64;
    list.setSource (2, ramp.data(), true);
    list.setSource (3, ramp.data(), true);

    float* first = list.getBuffer (0, 2);
    ASSERT_NE (first, ramp.data());
    EXPECT_EQ (first[63], 0.5f);
    // The copy is written and then the ramp changes, so a second request that copied the ramp
    // again would lose the 9.
    first[0] = 9.0f; // modulation of this block
    ramp[0] = -1.0f;
    EXPECT_EQ (list.getBuffer (0, 2), first);
    EXPECT_EQ (first[0], 9.0f) << "a second request keeps the modulated copy";
    EXPECT_EQ (list.getBuffer (5, 2), first) << "an unknown channel reads channel 0";

    // Clears the copied flags of every entry, so the next getBuffer copies from the ramp, which
    // now starts at -1.
    list.clearAllCopied();
    EXPECT_EQ (list.getBuffer (0, 2)[0], -1.0f) << "the next block copies afresh";

    EXPECT_EQ (list.getBuffer (0, 3), ramp.data()) << "no copies: the source itself";
    EXPECT_EQ (list.getBuffer (0, 1), nullptr) << "no source yet";
    EXPECT_EQ (list.getBuffer (0, 99), nullptr) << "unknown index";
    EXPECT_EQ (list.entries.size(), 4u) << "a request never grows the list";
}

// What the ramp knows to stand still needs no scan, until a modulation writes
// the channel's copy; a source not known to stand still is never taken for one.
TEST (ParameterBufferList, KnowsAConstantSourceUntilAModulationCopiesIt)
{
    ParameterBufferList list;
    list.ensureEntry (3);
    list.createCopies (2, 2);
    std::vector<float> ramp (64, 0.5f);
    list.sampleCount = 64;
    // Both sources point at the same constant ramp and differ only in the fourth argument, so any
    // difference in the answers comes from that mark alone.
    list.setSource (2, ramp.data(), true, true);
    list.setSource (3, ramp.data(), true, false);

    EXPECT_TRUE (list.isKnownConstant (0, 2));
    EXPECT_FALSE (list.isKnownConstant (0, 3)) << "equal values, but not known to stand";
    EXPECT_FALSE (list.isKnownConstant (0, 1)) << "no source";
    EXPECT_FALSE (list.isKnownConstant (0, 99)) << "unknown index";

    // Requesting channel 1's copy and writing sample 5 ends that channel's constant status;
    // channel 0 has made no copy this block.
    list.getBuffer (1, 2)[5] = 2.0f; // channel 1 modulated
    EXPECT_FALSE (list.isKnownConstant (1, 2));
    EXPECT_TRUE (list.isKnownConstant (0, 2)) << "channel 0 still reads the ramp";

    list.clearAllCopied();
    EXPECT_TRUE (list.isKnownConstant (1, 2)) << "the next block reads the ramp again";
    // Re-marking the source without the constant flag drops the status even though the values are
    // still all 0.5.
    list.setSource (2, ramp.data(), true, false);
    EXPECT_FALSE (list.isKnownConstant (0, 2)) << "a ramp that moves";
}

TEST (ParameterBufferList, ReadingShowsTheModulatedCopyOnlyWhileThisBlockHasOne)
{
    ParameterBufferList list;
    list.createCopies (2, 2);
    std::vector<float> ramp (64, 0.5f);
    list.sampleCount = 64;
    list.setSource (2, ramp.data(), true);

    EXPECT_EQ (list.readBuffer (0, 2), ramp.data()) << "unmodulated: the ramp, uncopied";
    EXPECT_EQ (list.entries[2]->copied[0], 0) << "reading makes no copy";

    // getBuffer, unlike readBuffer, makes channel 1's copy and flags it, after which readBuffer
    // for that channel returns the copy.
    float* copy = list.getBuffer (1, 2);
    copy[5] = 9.0f; // modulation of channel 1 in this block
    EXPECT_EQ (list.readBuffer (1, 2), copy);
    EXPECT_EQ (list.readBuffer (7, 2), ramp.data()) << "an unknown channel reads channel 0, still unmodulated";

    // clearCopied resets only entry 2's flags while the copy memory still holds the 9, so the next
    // check shows readBuffer goes by the flag, not by what the copy holds.
    list.clearCopied (2);
    EXPECT_EQ (list.readBuffer (1, 2), ramp.data()) << "the next block never reads last block's modulation";
    EXPECT_EQ (list.readBuffer (0, 1), nullptr) << "no source yet";
    EXPECT_EQ (list.readBuffer (0, 99), nullptr) << "unknown index";
}

namespace
{
// One destination list with a bound entry at position 1, whose parameter's
// private copy starts every test at `start`.
struct ApplyModulation : ::testing::Test
{
    static constexpr std::uint64_t n = 32;

    // Gives the target's index one channel of private copy over an n-sample ramp held at start,
    // then points destination position 1 at that parameter and buffer list.
    void bind (Parameter& target, float start)
    {
        buffers.ensureEntry ((std::uint64_t) target.index);
        buffers.createCopies ((std::uint64_t) target.index, 1);
        rampValues.assign (n, start);
        buffers.sampleCount = n;
        buffers.setSource ((std::uint64_t) target.index, rampValues.data(), true);

        auto& entry = destinations.entries[1];
        entry.target = &target;
        entry.bufferList = &buffers;
        entry.internalTarget = false;
    }

    // Goes through getBuffer, so reading it makes channel 0's copy from the ramp if no modulation
    // has made one yet.
    float* destination() { return buffers.getBuffer (0, (std::uint64_t) destinations.entries[1].target->index); }

    // Each call builds a fresh routing over the whole block, but the copy is not cleared between
    // calls, so calls within one block add onto each other.
    void modulate (float sourceValue, float amountValue, std::int32_t position = 1)
    {
        source.assign (n, sourceValue);
        amount.assign (n, amountValue);
        ModulationRouting routing;
        routing.destination = position;
        routing.amount = amount.data();
        applyModulation (routing, n, source.data(), scratch.data(), &destinations, 1.0f);
    }

    ParameterBufferList buffers;
    ModulationDestinations destinations { 0 };
    // scratch is sized to n once; the other buffers are filled to n by bind and modulate.
    std::vector<float> rampValues, source, amount, scratch = std::vector<float> (n);
};
} // namespace

TEST_F (ApplyModulation, AddsSourceTimesAmountAndClampsToTheRange)
{
    Parameter amountParameter (2, "Amount", ParameterSpec (0, 100, ParameterKind::percentage, {}, 0.01f), 0, 1);
    bind (amountParameter, 0.3f);
    destinations.entries[1].depth = 0.01f; // span 1 in kernel units

    // 0.25 × 100 × 0.01 depth = 0.25, added to the 0.3 ramp, gives 0.55 at every sample.
    modulate (0.25f, 100.0f);
    EXPECT_FLOAT_EQ (destination()[0], 0.55f);
    EXPECT_FLOAT_EQ (destination()[n - 1], 0.55f);
    EXPECT_EQ (rampValues[0], 0.3f) << "the ramp's own buffer is untouched";

    // With no clear, 1 × 100 × 0.01 = 1 more lands on the 0.55 copy; 1.55 is past the top of the
    // range, which is 1 here.
    modulate (1.0f, 100.0f);
    EXPECT_FLOAT_EQ (destination()[0], 1.0f) << "clamped to the range";
}

TEST_F (ApplyModulation, AStretchShorterThanTheBlockLeavesTheRampInTheRestOfTheCopy)
{
    Parameter amountParameter (2, "Amount", ParameterSpec (0, 100, ParameterKind::percentage, {}, 0.01f), 0, 1);
    bind (amountParameter, 0.0f);
    // The ramp rises by 0.01 a sample, so every sample of the copy can be told apart from the
    // others.
    for (std::uint64_t i = 0; i < n; ++i)
        rampValues[i] = 0.01f * (float) i;
    destinations.entries[1].depth = 0.01f;

    source.assign (n, 0.5f);
    amount.assign (n, 100.0f);
    ModulationRouting routing;
    routing.destination = 1;
    routing.amount = amount.data();

    // The first routing of the block makes the copy; the second adds onto it.
    applyModulation (routing, n / 2, source.data(), scratch.data(), &destinations, 1.0f);
    // The copy covers all n samples from the ramp even though only the first n/2 were modulated.
    const float* copy = buffers.readBuffer (0, 2);
    ASSERT_NE (copy, rampValues.data());
    for (std::uint64_t i = 0; i < n; ++i)
        ASSERT_FLOAT_EQ (copy[i], rampValues[i] + (i < n / 2 ? 0.5f : 0.0f)) << i;

    applyModulation (routing, n, source.data(), scratch.data(), &destinations, 1.0f);
    for (std::uint64_t i = 0; i < n; ++i)
        ASSERT_FLOAT_EQ (copy[i], std::min (rampValues[i] + (i < n / 2 ? 1.0f : 0.5f), 1.0f)) << i;
    EXPECT_EQ (rampValues[n - 1], 0.01f * (float) (n - 1)) << "the ramp's own buffer is untouched";
}

TEST_F (ApplyModulation, ZeroAmountZeroSourceOrNoDestinationChangeNothing)
{
    Parameter amountParameter (2, "Amount", ParameterSpec (0, 100, ParameterKind::percentage, {}, 0.01f), 0, 1);
    bind (amountParameter, 0.3f);

    // A zero product, position 0 and positions outside the list must each leave the copy alone;
    // any call that wrote would show in the loop below.
    modulate (0.5f, 0.0f);
    modulate (0.0f, 50.0f);
    modulate (1.0f, 100.0f, 0);  // "None"
    modulate (1.0f, 100.0f, 11); // past the end of the list
    modulate (1.0f, 100.0f, -1);
    for (std::uint64_t i = 0; i < n; ++i)
        ASSERT_EQ (destination()[i], 0.3f);
}

TEST_F (ApplyModulation, ListedDestinationsMoveByWholePositions)
{
    ParameterSpec spec (0, 4, ParameterKind::integer, {});
    spec.values = { 0.0625f, 0.125f, 0.25f, 0.5f, 1.0f };
    Parameter rate (15, "Lfo1SyncRate", spec, 2, 1);
    bind (rate, 0.25f);
    auto& entry = destinations.entries[1];
    entry.integer = true;
    entry.rangeMin = 0.0625f;
    entry.rangeMax = 1.0f;
    // A depth of 0.04 times 100 is 4 positions per unit of source, so 0.25 × 100 × 0.04 = 1
    // position, from 0.25 at position 2 up to 0.5 at position 3.
    entry.depth = 4 * 0.01f; // span of 4 positions

    modulate (0.25f, 100.0f);
    EXPECT_EQ (destination()[0], 0.5f) << "one position up";
    // nearestIndexHint reads 2, the starting position, not the 3 the move reached.
    EXPECT_EQ (rate.nearestIndexHint, 2.0f);

    buffers.clearAllCopied();
    // -1 × 100 × 0.04 = -4 positions from position 2 would be -2, which is held at 0.
    modulate (-1.0f, 100.0f);
    EXPECT_EQ (destination()[n - 1], 0.0625f) << "held at the first position";
}

TEST_F (ApplyModulation, LogFrequencyDestinationsMoveInTheirNormalisedRange)
{
    ParameterSpec spec (20, 20000, ParameterKind::logFrequency, {});
    spec.normalisedToValue = logFrequencyFromNormalised;
    spec.valueToNormalised = logFrequencyToNormalised;
    Parameter cutoff (11, "Cutoff", spec, 6000, 1);
    // The ramp holds a note, not hertz; 632.456 Hz sits at 0.5 of the normalised log range of 20
    // to 20000.
    bind (cutoff, frequencyToNote (632.456f));
    auto& entry = destinations.entries[1];
    entry.logarithmic = true;
    entry.rangeMin = 20.0f;
    entry.rangeMax = 20000.0f;
    entry.normalisedToValue = spec.normalisedToValue;
    entry.valueToNormalised = spec.valueToNormalised;

    modulate (0.25f, 100.0f); // a quarter of the normalised range up
    // 0.5 + 0.25 = 0.75, and 20 × 1000^0.75 ≈ 3556.6 Hz, checked to within 1 Hz after the note is
    // turned back into hertz.
    EXPECT_NEAR (noteToFrequency (destination()[0]), 3556.6f, 1.0f);
}
