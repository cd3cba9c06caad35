/*
 * Tests a filter kernel bound to the product's parameter table. Parameter changes should land in
 * ramps in the table's units. LFO routing should survive destroying another instance. Processing
 * and parameter changes should allocate nothing after a first block. Values should stay in range
 * under writes from another thread, and randomised draws should be valid. The kernel first binds
 * the table, then sets up buffer entries and one copy per modulatable parameter, wires the LFO 1
 * destination entries to its own buffers, and only then applies defaults; each block renders every
 * ramp, routes the constant LFO buffer and publishes output values.
 */
#include <gtest/gtest.h>

#include "RandomDrawChecks.h"
#include "dsp/CobaltDriftParameterList.h"
#include "dsp/kernel/FilterDSPKernel.h"
#include "dsp/maths/NoteScale.h"
#include "dsp/maths/Random.h"
#include "support/AllocationCounter.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
namespace I = CobaltDriftIndex;

// An effect kernel on the product's table that does with its parameters
// what the product kernel does: renders every ramp into the buffer list,
// routes one LFO-like source through LFO 1's first slot, publishes the
// output values.
struct TableKernel : FilterDSPKernel
{
    // The LFO buffer holds this level in every sample; the routing test expects the modulated
    // Amount buffer and its published slot to end at exactly this value.
    static constexpr float lfoLevel = 0.5f;

    TableKernel()
    {
        bindParameters (std::make_unique<CobaltDriftParameterList>());
        // Creates entries up to the last record index, so every parameter index below has a slot
        // before copies are made.
        buffers.ensureEntry (I::recordCount - 1);
        for (const auto& m : modulatableParameters)
            buffers.createCopies (m.index, 1);

        // The destinations reach this kernel's buffers, one span per amount of 100.
        auto* list = parameters->getParameter (I::Lfo1Destination1)->destinations;
        for (auto& entry : list->entries)
        {
            if (entry.target == nullptr)
                continue;
            entry.bufferList = &buffers;
            entry.internalTarget = false;
            // The range is in scaled units, the same units the ramps render in.
            entry.rangeMin = entry.target->minValue * entry.target->scale;
            entry.rangeMax = entry.target->maxValue * entry.target->scale;
            // Depth is one hundredth of the span, so an amount of 100 sweeps the whole range and
            // 50 sweeps half of it.
            entry.depth = std::abs (entry.rangeMax - entry.rangeMin) * 0.01f;
        }
        applyDefaults();
    }

    void refresh() override {}
    void parameterChanged (std::int32_t index, float value) override
    {
        // Only the destination choice is mirrored, into an atomic, because setParameter may run on
        // another thread while process reads it.
        if (index == I::Lfo1Destination1)
            lfoDestination.store ((std::int32_t) value);
    }

    void process (std::uint64_t n, std::uint64_t start, std::int32_t bus) noexcept override
    {
        FilterDSPKernel::process (n, start, bus);
        // A zero-length block still runs the base processing, then stops before any buffer or
        // routing work.
        if (n == 0)
            return;

        buffers.sampleCount = n;
        for (auto* p : parameters->inOrder)
        {
            if (p->holder.ramp == nullptr)
                continue;
            bool changed = false;
            // The render reports through changed whether the ramp moved, and that flag goes to the
            // buffer list with the source.
            buffers.setSource ((std::uint64_t) p->index, p->holder.ramp->render (n, changed), changed);
            buffers.clearCopied ((std::uint64_t) p->index);
        }

        ModulationRouting routing;
        routing.destination = lfoDestination.load();
        routing.amount = buffers.getBuffer (0, I::Lfo1Amount1);
        // The constant LFO buffer is the modulation source, and scratch is working space, so
        // routing needs no allocation in the block.
        applyModulation (routing, n, lfo.data(), scratch.data(), parameters->getParameter (I::Lfo1Destination1)->destinations, 1.0f);

        // Publishing comes after modulation, so slots show modulated values rather than bare ramp
        // values.
        writeOutputValues (buffers, modulatableParameters);
    }

    float slot (std::int32_t index) const { return getOutputSlot (index)[0].load(); }

    ParameterBufferList buffers;
    std::atomic<std::int32_t> lfoDestination { 0 };
    SampleBuffer lfo { SampleBuffer::defaultLength, lfoLevel };
    SampleBuffer scratch;
};

float rampTarget (TableKernel& kernel, std::int32_t index)
{
    // Reads the target the ramp is heading for, which setParameter sets before any render.
    return kernel.parameters->getParameter (index)->holder.ramp->target.load();
}
} // namespace

TEST (TableKernel, ParameterChangesMapTheTablesUnits)
{
    TableKernel kernel;
    bool changed = false;
    EXPECT_TRUE (kernel.defaultsApplied);
    EXPECT_FLOAT_EQ (kernel.parameters->getParameter (I::Cutoff)->holder.ramp->render (8, changed)[0], frequencyToNote (6000.0f))
        << "ramps start standing at their defaults";
    EXPECT_NEAR (kernel.getParameterValue (I::Cutoff), 6000.0f, 0.5f);
    EXPECT_EQ (kernel.getParameterValue (I::SequencerLength), 8.0f);

    kernel.setParameter (I::Cutoff, 20000.0f, 0);
    // Cutoff ramps in note units, so the target is the note value for 20000 Hz, while
    // getParameterValue reads back in Hz.
    EXPECT_FLOAT_EQ (rampTarget (kernel, I::Cutoff), 17.31234f * std::log (0.1223122f * 20000.0f));
    EXPECT_NEAR (kernel.getParameterValue (I::Cutoff), 20000.0f, 1.0f);

    kernel.setParameter (I::Amount, 150.0f, 0);
    // 150 lies above the host range, so it is clamped: the ramp gets 1.0 and the read-back is 100.
    EXPECT_FLOAT_EQ (rampTarget (kernel, I::Amount), 1.0f);
    EXPECT_FLOAT_EQ (kernel.getParameterValue (I::Amount), 100.0f);

    kernel.setParameter (I::Lfo1SyncRate, 8.4f, 0);
    EXPECT_FLOAT_EQ (kernel.parameters->getParameter (I::Lfo1SyncRate)->choiceValue.load(), 8.4f);
    // The sync rate keeps its host value 8.4 as a choice value, while its ramp gets a separate
    // target of 0.5.
    EXPECT_FLOAT_EQ (rampTarget (kernel, I::Lfo1SyncRate), 0.5f);
    EXPECT_FLOAT_EQ (kernel.getParameterValue (I::Lfo1SyncRate), 8.4f);

    kernel.setParameter (I::Stereo, 90.0f, 0);
    EXPECT_FLOAT_EQ (rampTarget (kernel, I::Stereo), 0.25f);

    kernel.setParameter (I::Ratio, 9.6f, 0);
    // After 4 samples the Ratio ramp has reached the whole position 10 rather than 9.6.
    EXPECT_EQ (kernel.parameters->getParameter (I::Ratio)->holder.ramp->render (4, changed)[3], 10.0f) << "Ratio ramps to whole positions";
}

TEST (TableKernel, AnotherInstanceKeepsRoutingAfterOneIsDestroyed)
{
    auto first = std::make_unique<TableKernel>();
    TableKernel second;
    first->setParameter (I::Lfo1Destination1, 1.0f, 0);
    second.setParameter (I::Lfo1Destination1, 1.0f, 0); // "Amount"
    second.setParameter (I::Lfo1Amount1, 100.0f, 0);
    // The routing test below must still pass on second after first is gone.
    first.reset();

    second.editorOpen = true;
    second.process (64, 0, 0);
    EXPECT_FLOAT_EQ (second.buffers.getBuffer (0, I::Amount)[63], TableKernel::lfoLevel);
    EXPECT_FLOAT_EQ (second.slot (I::Amount), TableKernel::lfoLevel);
    // Only the routed parameter is flagged as modulated.
    EXPECT_TRUE (second.getModulatedFlag (I::Amount)->load());
    EXPECT_FALSE (second.getModulatedFlag (I::Cutoff)->load());

    const auto* entry = second.parameters->getParameter (I::Lfo1Destination1)->destinations->entryAt (1);
    EXPECT_EQ (entry->target, second.parameters->getParameter (I::Amount));
}

TEST (TableKernel, ProcessAndParameterChangesAllocateNothing)
{
    TableKernel kernel;
    // 881 ramp samples line up with none of the block sizes below, so ramps end inside blocks.
    kernel.rampSamples = 881;
    kernel.parameters->rampSamples = 881;
    kernel.editorOpen = true;
    kernel.setParameter (I::Lfo1Destination1, 6.0f, 0); // "Cutoff"
    kernel.setParameter (I::Lfo1Amount1, 50.0f, 0);
    // Anything built lazily on the first block is built here, before allocations start to be
    // counted.
    kernel.process (512, 0, 0); // first blocks may settle anything lazily built

    AllocationCounter allocations;
    for (auto* p : kernel.parameters->inOrder)
        kernel.setParameter (p->index, p->maxValue, 0);
    kernel.setParameter (I::Lfo1Destination1, 6.0f, 0);
    kernel.dirty = true;
    kernel.process (4096, 0, 0);
    kernel.process (441, 0, 0);
    // The zero-length block is counted too, since it still runs the base processing.
    kernel.process (0, 0, 0);
    EXPECT_EQ (allocations.count(), 0);
    EXPECT_TRUE (kernel.getModulatedFlag (I::Cutoff)->load());
}

TEST (TableKernel, ParameterChangesOnAnotherThreadKeepEveryValueInRange)
{
    TableKernel kernel;
    kernel.rampSamples = 100;
    kernel.parameters->rampSamples = 100;
    kernel.editorOpen = true;
    std::atomic<bool> stop { false };

    std::thread writer ([&]
    {
        std::mt19937 rng { 1234 };
        // The range reaches 20% beyond each end, so clamping is exercised as well.
        std::uniform_real_distribution<float> unit (-0.2f, 1.2f); // also beyond the ends
        const auto& ordered = kernel.parameters->inOrder;
        while (! stop.load())
            for (auto* p : ordered)
            {
                kernel.setParameter (p->index, p->minValue + (p->maxValue - p->minValue) * unit (rng), 0);
                (void) kernel.getParameterValue (p->index);
            }
    });

    const std::vector<std::int32_t> watched { I::Amount, I::Cutoff, I::Lfo1FreeRate, I::OutputGain, I::Ratio };
    bool inRange = true;
    for (int block = 0; block < 1500 && inRange; ++block)
    {
        kernel.process (64, 0, 0);
        for (const auto index : watched)
        {
            const auto* p = kernel.parameters->getParameter (index);
            const bool notes = p->kind == ParameterKind::logFrequency;
            // Log-frequency ramps run in notes, so the limits are the notes of the host range;
            // other kinds use the scaled range.
            const float lo = notes ? frequencyToNote (p->minValue) : p->minValue * p->scale;
            const float hi = notes ? frequencyToNote (p->maxValue) : p->maxValue * p->scale;
            const float* values = p->holder.ramp->getBuffer();
            for (int i = 0; i < 64; ++i)
                inRange = inRange && values[i] >= lo - 1e-4f && values[i] <= hi + 1e-4f;
            const float shown = kernel.slot (index);
            // Published slots are normalised, so they must stay within 0 to 1.
            inRange = inRange && shown >= 0.0f && shown <= 1.0f;
        }
    }
    stop = true;
    writer.join();
    EXPECT_TRUE (inRange);
}

TEST (TableKernel, RandomisationStaysInRangeAndWholeForIntegerKinds)
{
    TableKernel kernel;
    // A fixed seed makes the draws repeat from run to run.
    TorvinDSP::seedRandom (1234);
    for (int round = 0; round < 100; ++round)
    {
        const auto drawn = kernel.randomizeParameters();
        // Each round must draw exactly 80 values.
        ASSERT_EQ (drawn.size(), 80u);
        expectDrawnValuesValid (drawn);
    }
}
