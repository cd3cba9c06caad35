/*
 * Drives the kernel layer through small subclasses bound to one SmallTable of parameters.
 * RecordingKernel logs refreshes and jump-parameter changes and publishes output values,
 * StretchKernel keeps every rendered Amount and Cutoff value, and the MIDI kernels count note and
 * refresh callbacks. setParameter maps host values into ramp targets or, for jump records, into
 * parameterChanged calls. process runs a pending refresh, renders the ramps and writes output
 * slots. The cases check the mapping, ramp lengths, refresh and output rules, random draws, ramps
 * that must not depend on how a host block is cut, and note, pedal, controller and bend handling.
 */
#include <gtest/gtest.h>

#include "RandomDrawChecks.h"
#include "dsp/kernel/FilterDSPKernel.h"
#include "dsp/parameters/ModulationRouting.h"
#include "dsp/maths/NoteScale.h"
#include "dsp/parameters/ParameterText.h"
#include "dsp/maths/Random.h"
#include "dsp/parameters/SyncRateParameter.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
// The enumerators are SmallTable's record indices; recordCount is one past the last and sizes its
// index table.
enum : std::int32_t { modeIndex, amountIndex, cutoffIndex, rateIndex, targetIndex, snapIndex, meterIndex, syncIndex, recordCount };

// A small table with one record of each shape the kernel treats differently.
struct SmallTable : ParameterList
{
    SmallTable()
    {
        // Sized before any record is added, giving a slot for every index below recordCount.
        byIndex.resize (recordCount, nullptr);
        // Range 0 to 2 with a jump flag: values reach parameterChanged clamped and rounded, e.g. 7
        // becomes 2 and 1.4 becomes 1.
        addParameter (new Parameter (modeIndex, "Mode", 0, 2, 0, { ParameterFlag::jump }));
        // Host range 0 to 100 with a 0.01 scale, so a host 150 is clamped to 100 and reaches the
        // ramp as 1.0.
        addParameter (new Parameter (amountIndex, "Amount", ParameterSpec (0, 100, ParameterKind::percentage, {}, 0.01f), 0, 1));

        ParameterSpec cutoff (20, 20000, ParameterKind::logFrequency, {});
        cutoff.normalisedToValue = logFrequencyFromNormalised;
        cutoff.valueToNormalised = logFrequencyToNormalised;
        // Cutoff ramp targets are clamped at the ends of 20 to 20000 Hz. 50000 Hz gives the target
        // of 20000 Hz, and the tested 5, 0 and -100 Hz all give the target of 20 Hz.
        addParameter (new Parameter (cutoffIndex, "Cutoff", cutoff, 6000, 1));

        ParameterSpec rate (0, 4, ParameterKind::integer, {});
        // Positions 0 to 4 list these values, and the ramp gets the listed value at the nearest
        // position. So a host 3.4 targets 0.5, while getParameterValue keeps 3.4.
        rate.values = { 0.0625f, 0.125f, 0.25f, 0.5f, 1.0f };
        addParameter (new Parameter (rateIndex, "Rate", rate, 2, 1));

        // Positions index the entries of destinations. Binding points entry 1 at Amount and entry
        // 6 at Cutoff, and the chosen entry's parameter gets its modulated flag set in process.
        ParameterSpec target (0, 10, ParameterKind::integer, { ParameterFlag::jump, ParameterFlag::destinationChoice });
        target.labels = destinations.names();
        target.destinations = &destinations;
        addParameter (new Parameter (targetIndex, "Target", target, 0, 0));

        // An on/off jump record: a host 0.6 arrives as 1.
        addParameter (new Parameter (snapIndex, "Snap", ParameterSpec (0, 1, ParameterKind::onOff, { ParameterFlag::jump }), 0, 0));
        // An output-only record: it has an output slot, setParameter ignores it, and
        // randomizeParameters never draws it.
        addOutput (meterIndex, "Meter");

        SyncRateSpec sync;
        sync.spec = ParameterSpec (0, 2, ParameterKind::integer, {});
        // A host 2.2 rounds to position 2, and parameterChanged receives that ratio, 3/8 = 0.375,
        // while getParameterValue reports the position 2.
        sync.ratios = { { 0, 1 }, { 1, 4 }, { 3, 8 } };
        sync.ratioMode = 0;
        addParameter (new SyncRateParameter (syncIndex, "Sync", sync, { 1, 4 }, 0));
    }

    std::vector<std::int64_t> auxiliaryIndices() const override { return {}; }

    ModulationDestinations destinations { 0 };
};

struct RecordingKernel : FilterDSPKernel
{
    RecordingKernel()
    {
        // The kernel takes ownership of the table through the unique_ptr.
        bindParameters (std::make_unique<SmallTable>());
        // Makes the buffer list cover every index up to the last record.
        buffers.ensureEntry (recordCount - 1);
        // Makes one copy for each modulatable parameter.
        for (auto& m : modulatable)
            buffers.createCopies (m.index, 1);
        changes.reserve (64);
    }

    void refresh() override { ++refreshes; }
    void parameterChanged (std::int32_t index, float value) override { changes.emplace_back (index, value); }

    // What a concrete kernel does with its parameters each block: render the
    // ramps into the buffer list, then publish the output values.
    void process (std::uint64_t n, std::uint64_t start, std::int32_t bus) noexcept override
    {
        // The base call comes first: on bus 0 it runs a pending refresh, and on an empty block it
        // neither refreshes nor clears dirty.
        FilterDSPKernel::process (n, start, bus);
        buffers.sampleCount = n;
        for (auto* p : parameters->inOrder)
        {
            if (p->holder.ramp == nullptr)
                continue;
            bool changed = false;
            // render fills n values and sets changed. The pointer becomes that parameter's source
            // in the buffer list, and copies made from the previous source are cleared.
            float* values = p->holder.ramp->render (n, changed);
            buffers.setSource ((std::uint64_t) p->index, values, changed);
            buffers.clearCopied ((std::uint64_t) p->index);
        }
        // Output slots and modulated flags change only while editorOpen is set.
        writeOutputValues (buffers, modulatable);
    }

    // Loads the first value of the index's output slot; the slot must exist for that index.
    float slot (std::int32_t index) const { return getOutputSlot (index)[0].load(); }

    ParameterBufferList buffers;
    // Only these three records have copies and output values.
    std::vector<ModulatableParameter> modulatable { { amountIndex, true }, { cutoffIndex, true }, { rateIndex, true } };
    std::vector<std::pair<std::int32_t, float>> changes;
    int refreshes = 0;
};

// Reads the value a parameter's ramp is heading to, in kernel units after mapping; the parameter
// must have a ramp.
float rampTargetOf (DSPKernel& kernel, std::int32_t index)
{
    return kernel.parameters->getParameter (index)->holder.ramp->target.load();
}
} // namespace

TEST (DSPKernel, SetParameterMapsHostValuesIntoKernelUnits)
{
    RecordingKernel kernel;

    kernel.setParameter (amountIndex, 150.0f, 0);
    EXPECT_FLOAT_EQ (rampTargetOf (kernel, amountIndex), 1.0f) << "scaled and clamped";
    EXPECT_FLOAT_EQ (kernel.getParameterValue (amountIndex), 100.0f);

    kernel.setParameter (cutoffIndex, 20000.0f, 0);
    // The expected target is a fixed logarithmic formula of 20000 Hz; later checks compare only
    // with the targets of 20 and 20000 Hz.
    EXPECT_FLOAT_EQ (rampTargetOf (kernel, cutoffIndex), 17.31234f * std::log (0.1223122f * 20000.0f));
    const float highestNote = rampTargetOf (kernel, cutoffIndex);
    kernel.setParameter (cutoffIndex, 20.0f, 0);
    const float lowestNote = rampTargetOf (kernel, cutoffIndex);
    kernel.setParameter (cutoffIndex, 50000.0f, 0);
    EXPECT_EQ (rampTargetOf (kernel, cutoffIndex), highestNote) << "the note of the highest frequency";
    for (float below : { 5.0f, 0.0f, -100.0f })
    {
        kernel.setParameter (cutoffIndex, below, 0);
        EXPECT_EQ (rampTargetOf (kernel, cutoffIndex), lowestNote) << below << " Hz: the note of the lowest frequency";
    }
    kernel.setParameter (cutoffIndex, 20000.0f, 0);
    EXPECT_NEAR (kernel.getParameterValue (cutoffIndex), 20000.0f, 1.0f);

    kernel.setParameter (rateIndex, 3.4f, 0);
    EXPECT_FLOAT_EQ (rampTargetOf (kernel, rateIndex), 0.5f) << "the listed value of the nearest position";
    EXPECT_FLOAT_EQ (kernel.getParameterValue (rateIndex), 3.4f) << "the host value, not the listed one";
    kernel.setParameter (rateIndex, 9.0f, 0);
    EXPECT_FLOAT_EQ (rampTargetOf (kernel, rateIndex), 1.0f);
    EXPECT_FLOAT_EQ (kernel.getParameterValue (rateIndex), 4.0f);

    kernel.setParameter (amountIndex, std::nanf (""), 0);
    kernel.setParameter (99, 1.0f, 0);
    kernel.setParameter (meterIndex, 1.0f, 0);
    EXPECT_FLOAT_EQ (kernel.getParameterValue (amountIndex), 100.0f) << "NaN and unknown indices are ignored";
}

TEST (DSPKernel, JumpParametersArriveClampedAndWhole)
{
    RecordingKernel kernel;
    // Jump values reach parameterChanged at once, in call order, and the change list is compared
    // as a whole.
    kernel.setParameter (modeIndex, 7.0f, 0);
    kernel.setParameter (modeIndex, 1.4f, 0);
    kernel.setParameter (snapIndex, 0.6f, 0);
    kernel.setParameter (targetIndex, -3.0f, 0);
    kernel.setParameter (syncIndex, 2.2f, 0);

    const std::vector<std::pair<std::int32_t, float>> expected {
        { modeIndex, 2.0f }, { modeIndex, 1.0f }, { snapIndex, 1.0f }, { targetIndex, 0.0f }, { syncIndex, 0.375f }
    };
    EXPECT_EQ (kernel.changes, expected);
    EXPECT_EQ (kernel.getParameterValue (modeIndex), 1.0f);
    EXPECT_EQ (kernel.getParameterValue (syncIndex), 2.0f);
}

// With rampSamples at 100 on both kernel and list, a requested 10-sample ramp is lengthened to
// 100, so Amount moving from 0 to 1 reads 0.63 at sample 63. A 200-sample request is kept and has
// 136 samples left after one 64-sample block.
TEST (DSPKernel, RampLengthIsNeverShorterThanTheKernels)
{
    RecordingKernel kernel;
    kernel.rampSamples = 100;
    kernel.parameters->rampSamples = 100;

    kernel.setParameter (amountIndex, 100.0f, 10);
    kernel.process (64, 0, 0);
    EXPECT_FLOAT_EQ (kernel.buffers.getBuffer (0, amountIndex)[63], 0.63f) << "raised to 100 samples";

    kernel.setParameter (amountIndex, 0.0f, 200);
    kernel.process (64, 0, 0);
    const auto& ramp = *kernel.parameters->getParameter (amountIndex)->holder.ramp;
    EXPECT_EQ (ramp.remaining, 200u - 64u) << "a longer length is used as given";
}

// An empty block neither refreshes nor clears dirty, and a block on bus 1 does not refresh either.
// Only the bus-0 block refreshes, and only once.
TEST (DSPKernel, ProcessRunsAPendingRefreshOnceAndEmptyBlocksDoNothing)
{
    RecordingKernel kernel;
    kernel.dirty = true;
    kernel.process (0, 0, 0);
    EXPECT_EQ (kernel.refreshes, 0);
    EXPECT_TRUE (kernel.dirty.load());

    kernel.process (16, 0, 1);
    kernel.process (16, 0, 0);
    EXPECT_EQ (kernel.refreshes, 1);
    EXPECT_FALSE (kernel.dirty.load());
}

// With the editor closed, process writes neither output values nor modulated flags; opening it
// makes the same block write both.
TEST (DSPKernel, OutputValuesAreNormalisedAndWrittenOnlyWhileTheEditorIsOpen)
{
    RecordingKernel kernel;
    kernel.setParameter (amountIndex, 25.0f, 0);
    kernel.setParameter (cutoffIndex, 6000.0f, 0);
    kernel.setParameter (rateIndex, 3.0f, 0);
    kernel.setParameter (targetIndex, 6.0f, 0); // "Cutoff"

    kernel.process (32, 0, 0);
    EXPECT_EQ (kernel.slot (amountIndex), 0.0f) << "editor closed: nothing written";
    EXPECT_FALSE (kernel.getModulatedFlag (cutoffIndex)->load());

    kernel.editorOpen = true;
    kernel.process (32, 0, 0);
    EXPECT_FLOAT_EQ (kernel.slot (amountIndex), 0.25f);
    // 0.826 is ln(300) / ln(1000), the place of 6000 Hz on a logarithmic scale from 20 to 20000
    // Hz.
    EXPECT_NEAR (kernel.slot (cutoffIndex), 0.826f, 1e-3f) << "a proportion of the host range in Hz";
    EXPECT_FLOAT_EQ (kernel.slot (rateIndex), 0.75f) << "position 3 of 0..4";
    EXPECT_TRUE (kernel.getModulatedFlag (cutoffIndex)->load());
    EXPECT_FALSE (kernel.getModulatedFlag (amountIndex)->load());

    // Choosing Amount as the target moves the modulated flag from Cutoff to Amount in the next
    // block.
    kernel.setParameter (targetIndex, 1.0f, 0); // "Amount"
    kernel.process (32, 0, 0);
    EXPECT_FALSE (kernel.getModulatedFlag (cutoffIndex)->load());
    EXPECT_TRUE (kernel.getModulatedFlag (amountIndex)->load());
    // Mode is neither modulatable nor an output, so it has no slot.
    EXPECT_EQ (kernel.getOutputSlot (modeIndex), nullptr);
    EXPECT_NE (kernel.getOutputSlot (meterIndex), nullptr);
}

TEST (DSPKernel, BindingPointsTheDestinationsAtThisListsParameters)
{
    RecordingKernel kernel;
    // Destination entries after binding. Entry 0 and entries whose parameter is not in this table
    // have a null target.
    const auto& list = kernel.parameters->getParameter (targetIndex)->destinations->entries;
    EXPECT_EQ (list[0].target, nullptr) << "None";
    EXPECT_EQ (list[1].target, kernel.parameters->getParameter (amountIndex));
    EXPECT_EQ (list[6].target, kernel.parameters->getParameter (cutoffIndex));
    EXPECT_EQ (list[2].target, nullptr) << "Ratio is not in this table";
}

// 200 rounds from a fixed seed. Each draw must set dirty and return one value per parameter in
// inOrder, which the output record is not part of.
TEST (DSPKernel, RandomValuesStayInRangeAndWholeForIntegerKinds)
{
    RecordingKernel kernel;
    TorvinDSP::seedRandom (1234);
    for (int round = 0; round < 200; ++round)
    {
        kernel.dirty = false;
        const auto drawn = kernel.randomizeParameters();
        ASSERT_TRUE (kernel.dirty.load());
        ASSERT_EQ (drawn.size(), kernel.parameters->inOrder.size()) << "output records are never drawn";
        expectDrawnValuesValid (drawn);
    }
}

namespace
{
// Renders its ramps as a concrete kernel does (points of the host block on
// their samples) and keeps every value of Amount and Cutoff in stream order.
struct StretchKernel : FilterDSPKernel
{
    // Binds the same table but keeps no buffer list; its process collects values through
    // renderParameterRamps.
    StretchKernel() { bindParameters (std::make_unique<SmallTable>()); }

    void refresh() override {}
    void parameterChanged (std::int32_t, float) override {}

    void process (std::uint64_t n, std::uint64_t start, std::int32_t bus) noexcept override
    {
        FilterDSPKernel::process (n, start, bus);
        // The callback gets each parameter with its n rendered values. Only Amount and Cutoff are
        // kept, appended in stream order.
        renderParameterRamps (n, [this, n] (Parameter& p, float* values, bool) {
            if (p.index != amountIndex && p.index != cutoffIndex)
                return;
            auto& kept = p.index == amountIndex ? amount : cutoff;
            kept.insert (kept.end(), values, values + n);
        });
    }

    std::vector<float> amount, cutoff;
};
} // namespace

TEST (DSPKernel, RampsRenderTheSameValuesHoweverAHostBlockIsCut)
{
    // Host blocks of 256 samples: still, then jumps and lines from points
    // inside the block, a smoothing that runs on into blocks without points,
    // a change between blocks, points on a block's first and last samples.
    // A stretch without a point is handed its ramps' buffers as they stand
    // where they hold still; each cut must still give the values of one stretch per block.
    struct Point
    {
        std::int32_t index;
        float value;
        std::uint32_t offset, lineSamples;
    };
    // Each inner list holds the points of one 256-sample host block: index, host value, offset in
    // the block and line length in samples. An empty list is a block without points.
    const std::vector<std::vector<Point>> blocks {
        {},
        { { amountIndex, 80.0f, 40, 0 }, { cutoffIndex, 300.0f, 200, 150 } },
        {},
        {},
        { { cutoffIndex, 9000.0f, 0, 1 }, { amountIndex, 10.0f, 100, 90 }, { cutoffIndex, 1000.0f, 255, 255 } },
        {},
        { { amountIndex, 10.0f, 17, 0 }, { amountIndex, 55.0f, 18, 0 } },
        {},
    };
    constexpr std::uint64_t blockLength = 256;

    const auto render = [&] (const std::vector<std::uint64_t>& cuts) {
        StretchKernel kernel;
        kernel.rampSamples = 100;
        kernel.parameters->rampSamples = 100;
        for (std::size_t b = 0; b < blocks.size(); ++b)
        {
            // A plain setParameter before block 3's points gives a change between blocks.
            if (b == 3)
                kernel.setParameter (amountIndex, 30.0f, 0);
            // A block's points are added once, before any of its process calls, so every cut of
            // that block sees the same points.
            kernel.beginPoints();
            for (const auto& point : blocks[b])
                kernel.addPoint (point.index, point.value, point.offset, point.lineSamples);
            for (std::uint64_t done = 0, k = 0; done < blockLength; ++k)
            {
                // Cut lengths cycle through the list, and the last call is shortened to end
                // exactly on the block boundary, e.g. {255, 1} gives one call of 255 and one of 1
                // per block.
                const auto n = std::min (cuts[k % cuts.size()], blockLength - done);
                kernel.process (n, 0, 0);
                done += n;
            }
        }
        return std::make_pair (kernel.amount, kernel.cutoff);
    };

    const auto whole = render ({ blockLength });
    // One value per sample of every block: 8 * 256 = 2048 for each kept parameter.
    ASSERT_EQ (whole.first.size(), blocks.size() * blockLength);
    EXPECT_NE (whole.first.front(), whole.first.back()) << "the values move";
    EXPECT_NE (whole.second.front(), whole.second.back());
    // Cuts of 1 put each point alone in a call, and {255, 1} isolates the points on a block's last
    // sample.
    for (const auto& cuts : std::vector<std::vector<std::uint64_t>> { { 1 }, { 16 }, { 64 }, { 3, 50, 1, 130, 72 }, { 255, 1 } })
    {
        SCOPED_TRACE (::testing::PrintToString (cuts));
        const auto cut = render (cuts);
        EXPECT_EQ (cut.first, whole.first);
        EXPECT_EQ (cut.second, whole.second);
    }
}

namespace
{
struct InstrumentKernel : MidiKernel
{
    void refresh() override { ++refreshes; }
    void parameterChanged (std::int32_t, float) override {}
    void noteOn (std::int64_t) override { ++noteOns; }
    void notesChanged() override { ++announcements; }

    // Builds a three-byte message and passes it to handleMidiEvent with both other arguments 0.
    void send (std::uint8_t status, std::uint8_t a, std::uint8_t b)
    {
        const std::uint8_t message[] { status, a, b };
        handleMidiEvent (message, 0, 0);
    }

    int refreshes = 0, noteOns = 0, announcements = 0;
};

struct EffectKernel : FilterDSPKernel
{
    void refresh() override { ++refreshes; }
    void parameterChanged (std::int32_t, float) override {}
    int refreshes = 0;
};
} // namespace

// A FilterDSPKernel takes a note-on without holding it or marking notes dirty, and its reset calls
// no refresh.
TEST (MidiKernel, EffectKernelsIgnoreMidiAndResetDoesNotRefresh)
{
    EffectKernel kernel;
    const std::uint8_t noteOn[] { 0x90, 60, 100 };
    kernel.handleMidiEvent (noteOn, 0, 0);
    kernel.reset();
    EXPECT_TRUE (kernel.notes.held.empty());
    EXPECT_FALSE (kernel.notesDirty);
    EXPECT_EQ (kernel.refreshes, 0);
}

TEST (MidiKernel, NotesVelocitySustainAndAnnouncements)
{
    InstrumentKernel kernel;
    // 0x90 is note-on on channel index 0. With velocityCurve at its default, note 60 is held at
    // velocity 100 as sent.
    kernel.send (0x90, 60, 100);
    ASSERT_EQ (kernel.notes.held.size(), 1u);
    EXPECT_EQ (kernel.notes.held[0].velocity, 100);

    kernel.velocityCurve = 0.5f;
    kernel.send (0x90, 60, 100);
    ASSERT_EQ (kernel.notes.held.size(), 1u) << "a note pressed again replaces its entry";
    // With velocityCurve 0.5, the stored velocity is the curved proportion scaled back to 0..127,
    // at least 1 and truncated to int.
    EXPECT_EQ (kernel.notes.held[0].velocity, (int) std::max (MidiKernel::curve (100.0f / 127.0f, 0.5f) * 127.0f, 1.0f));
    // The replaced entry gets a newer serial, above 1.
    EXPECT_GT (kernel.notes.held[0].serial, 1u);

    // Changed notes are announced only from a bus-0 process.
    kernel.process (8, 0, 1);
    EXPECT_EQ (kernel.announcements, 0) << "bus 1 never announces";
    kernel.process (8, 0, 0);
    EXPECT_EQ (kernel.announcements, 1);

    // Controller 64 at 127 holds the note through the following note-off (0x80) until the pedal
    // drops to 0. lastNote stays 60 after the release.
    kernel.send (0xb0, 64, 127);
    kernel.send (0x80, 60, 0);
    EXPECT_EQ (kernel.notes.held.size(), 1u) << "held by the pedal";
    kernel.send (0xb0, 64, 0);
    EXPECT_TRUE (kernel.notes.held.empty());
    EXPECT_FALSE (kernel.notes.heldSet.test (60));
    EXPECT_EQ (kernel.notes.lastNote, 60);

    // A note number of 200 is not a valid data byte, so noteOn is not called and the count stays
    // at the two earlier note-ons.
    kernel.send (0x90, 200, 100);
    EXPECT_EQ (kernel.noteOns, 2) << "a data byte above 127 makes the note do nothing";

    // Unlike the effect kernel's reset, this one calls refresh once.
    kernel.reset();
    EXPECT_EQ (kernel.refreshes, 1);
}

TEST (MidiKernel, ControllersAndBends)
{
    InstrumentKernel kernel;
    // 0xe0 bends channel index 0: a most significant byte of 127 with least 0 reads as +1, and 0,
    // 0 as -1. The bend on channel index 1 (0xe1) is kept per channel and reaches about 48 at 127,
    // 127.
    kernel.send (0xe0, 0, 127);
    EXPECT_FLOAT_EQ (kernel.pitchBend, 1.0f);
    kernel.send (0xe1, 127, 127);
    EXPECT_NEAR (kernel.channelBend[1], 48.0f, 0.01f);
    kernel.send (0xe0, 0, 0);
    EXPECT_FLOAT_EQ (kernel.pitchBend, -1.0f);

    // 0xb2 is controller 75 on channel index 2; with no note held there, it stays 0.
    kernel.send (0xb2, 75, 127);
    EXPECT_EQ (kernel.controller75[2], 0.0f) << "no note held on the channel";
    // Controller 114 at 127 reads 1.0 and leaves slide[0] at 0.
    kernel.send (0xb0, 114, 127);
    EXPECT_FLOAT_EQ (kernel.controller114, 1.0f);
    EXPECT_EQ (kernel.slide[0], 0.0f);
    // 0xd3 is channel pressure on channel index 3; a value of 64 gives about 0.254, close to (64 /
    // 127) squared.
    kernel.send (0xd3, 64, 0);
    EXPECT_NEAR (kernel.pressure[3], 0.254f, 1e-3f);
}
