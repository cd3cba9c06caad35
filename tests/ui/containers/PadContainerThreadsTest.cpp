#include "tests/ui/containers/TestProcessorFixture.h"

#include "ui/containers/DoubleFilterContainer.h"
#include "ui/containers/DoubleSliderContainer.h"
#include "ui/containers/FilterContainer.h"
#include "ui/containers/FreezeXYControlContainer.h"
#include "ui/containers/OnOffContainer.h"
#include "ui/containers/PhaserViewContainer.h"
#include "ui/containers/XYControlContainer.h"
#include "ui/containers/XYMidiContainer.h"

#include "support/AllocationCounter.h"

#include <random>

namespace containers
{
// The processor's two filter bands as the double filter container takes them.
class PadAndFilterTest : public TestProcessorTest
{
protected:
    FilterParameterSet filterSet (int band)
    {
        FilterParameterSet set;
        set.frequency = kernelParameter (band == 1 ? T::Filter1Cutoff : T::Filter2Cutoff);
        set.enable = kernelParameter (band == 1 ? T::Filter1Enable : T::Filter2Enable);
        if (band == 1)
            set.resonance = kernelParameter (T::Filter1Res);
        else
            set.gain = kernelParameter (T::Filter2Gain);
        return set;
    }
};

// Automation from another thread while the message thread refreshes: the
// listeners store only, the last values show after the next refresh, the
// hold's return to the middle is written by the message thread, and the
// worker touches no component.
TEST_F (PadAndFilterTest, PadAndFilterContainersTakeValuesFromAWorkerThread)
{
    DoubleSliderContainer band (kernelParameter (T::LowCut), kernelParameter (T::HighCut), "Band", {});
    XYControlContainer<XYControlView> pad (kernelParameter (T::Level), kernelParameter (T::Depth), "Pad");
    FreezeXYControlContainer freeze (kernelParameter (T::Level), kernelParameter (T::Depth), kernelParameter (T::Freeze), "Freeze");
    XYMidiContainer midi (kernelParameter (T::Spread), kernelParameter (T::Sustain), kernelParameter (T::Hold), "Midi");
    FilterContainer filter (kernelParameter (T::Filter1Cutoff), kernelParameter (T::Filter1Res), "Filter");
    DoubleFilterContainer filters (filterSet (1), filterSet (2), "Filters");
    PhaserViewContainer phaser (nullptr, kernelParameter (T::PhaserFrequency), "Phaser");

    std::vector<UIContainer*> all { &band, &pad, &freeze, &midi, &filter, &filters, &phaser };
    const auto counters = attachCounted (all, parameterState(), 300, 160);

    struct Write
    {
        int index;
        float low, high;
    };
    const Write writes[] = { { T::LowCut, 20.0f, 20000.0f },       { T::HighCut, 20.0f, 20000.0f },    { T::Level, 0.0f, 1.0f },
                             { T::Depth, 0.0f, 1.0f },             { T::Freeze, 0.0f, 1.0f },          { T::Spread, -1.0f, 1.0f },
                             { T::Sustain, 0.0f, 1.0f },           { T::Hold, 0.0f, 1.0f },            { T::Filter1Cutoff, 20.0f, 20000.0f },
                             { T::Filter1Res, -24.0f, 24.0f },     { T::Filter2Gain, -24.0f, 24.0f },  { T::Filter2Enable, 0.0f, 1.0f },
                             { T::Filter1Enable, 0.0f, 1.0f },     { T::PhaserFrequency, 20.0f, 20000.0f } };
    std::vector<juce::RangedAudioParameter*> hosts;
    for (const auto& w : writes)
        hosts.push_back (&host (w.index));

    refreshWhile (all, [&] {
        std::mt19937 rng { 1234 };
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        for (int i = 0; i < 1000; ++i)
            for (size_t k = 0; k < hosts.size(); ++k)
                HostParameters::setPlainValueNotifyingHost (*hosts[k], writes[k].low + unit (rng) * (writes[k].high - writes[k].low));
        // The last values, known to the test: hold on, then off.
        const std::pair<juce::RangedAudioParameter*, float> last[] = {
            { hosts[0], 100.0f }, { hosts[1], 20000.0f }, { hosts[2], 1.0f }, { hosts[3], 0.0f }, { hosts[4], 0.0f },
            { hosts[5], 1.0f },   { hosts[6], 0.0f },     { hosts[7], 1.0f }, { hosts[9], 0.0f },  { hosts[11], 1.0f },
            { hosts[12], 0.0f },  { hosts[7], 0.0f },
        };
        for (auto [p, v] : last)
            HostParameters::setPlainValueNotifyingHost (*p, v);
    });
    refreshAll (all);

    EXPECT_NEAR (band.view->lowerProportion.load(), 0.2330f, 1e-3f) << "100 Hz on the note scale";
    EXPECT_NEAR (band.view->upperProportion.load(), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ (pad.view->xProportion.load(), 1.0f);
    EXPECT_FLOAT_EQ (freeze.view->yProportion.load(), 0.0f);
    EXPECT_FALSE (midi.holdButton->button->getToggleState());
    EXPECT_EQ (plain (T::Spread), 0.0f) << "hold off: the middle, written by the message thread's refresh";
    EXPECT_EQ (plain (T::Sustain), 0.5f);
    EXPECT_FLOAT_EQ (filter.view->yProportion.load(), 0.5f);
    EXPECT_TRUE (filters.view->enabledB.load());
    EXPECT_FALSE (filters.view->enabledA.load());
    EXPECT_TRUE (filters.switchB->button->getToggleState());
    EXPECT_FALSE (filters.switchA->button->getToggleState());
    expectNoRepaintsOffMessageThread (counters);
}

// Host automation calls the listeners on the audio thread: matching the id, for every
// parameter a pad or filter container hears and for one it does not, allocates nothing.
TEST_F (PadAndFilterTest, PadAndFilterListenerCallbacksAllocateNothing)
{
    XYControlContainer<XYControlView> pad (kernelParameter (T::Level), kernelParameter (T::Depth), "Pad");
    FreezeXYControlContainer freeze (kernelParameter (T::Level), kernelParameter (T::Depth), kernelParameter (T::Freeze), "Freeze");
    XYMidiContainer midi (kernelParameter (T::Spread), kernelParameter (T::Sustain), kernelParameter (T::Hold), "Midi");
    FilterContainer filter (kernelParameter (T::Filter1Cutoff), kernelParameter (T::Filter1Res), "Filter");
    DoubleFilterContainer filters (filterSet (1), filterSet (2), "Filters");
    for (UIContainer* c : std::initializer_list<UIContainer*> { &pad, &freeze, &midi, &filter, &filters })
        placed (*c).attach (parameterState());

    struct Row
    {
        const char* name;
        juce::AudioProcessorValueTreeState::Listener* listener;
        std::vector<int> parameters; // the last one is a parameter the container does not hear
    };
    const Row rows[] = {
        { "XY", &pad, { T::Level, T::Depth, T::Spread } },
        { "freeze", &freeze, { T::Level, T::Depth, T::Freeze, T::Spread } },
        { "XY MIDI", &midi, { T::Spread, T::Sustain, T::Hold, T::Level } },
        { "filter", &filter, { T::Filter1Cutoff, T::Filter1Res, T::Level } },
        { "double filter", &filters, { T::Filter1Cutoff, T::Filter1Res, T::Filter1Enable, T::Filter2Cutoff, T::Filter2Gain, T::Filter2Enable, T::Level } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        for (auto index : row.parameters)
        {
            // The id as the parameter state passes it: the parameter's own string.
            const auto& id = host (index).paramID;
            AllocationCounter allocations;
            row.listener->parameterChanged (id, 0.25f);
            EXPECT_EQ (allocations.count(), 0) << id;
        }
    }
}

// A host write that lands while an XY MIDI container is being destroyed reaches nothing: its
// X and Y listeners go before the members the callback reads (the hold id and switch).
TEST_F (TestProcessorTest, XYMidiContainerHearsNothingWhileItsMembersGo)
{
    auto midi = std::make_unique<XYMidiContainer> (kernelParameter (T::Spread), kernelParameter (T::Sustain), kernelParameter (T::Hold), "Midi");
    placed (*midi).attach (parameterState());
    ASSERT_NE (midi->holdButton, nullptr);

    // Runs while the hold switch, a member, is deleted: the container's destructor body is done.
    struct WriteWhileDeleted : juce::ComponentListener
    {
        void componentBeingDeleted (juce::Component&) override
        {
            for (auto* p : parameters)
            {
                view->needsRepaint = false;
                HostParameters::setPlainValueNotifyingHost (*p, HostParameters::getPlainValue (*p) == 0.0f ? 0.5f : 0.0f);
                heard = heard || view->needsRepaint.load();
            }
            ran = true;
        }

        XYMidiView* view = nullptr;
        std::vector<juce::RangedAudioParameter*> parameters;
        bool heard = false;
        bool ran = false;
    } writer;
    writer.view = midi->view.get();
    writer.parameters = { &host (T::Spread), &host (T::Sustain) };
    midi->holdButton->addComponentListener (&writer);

    midi.reset();
    EXPECT_TRUE (writer.ran);
    EXPECT_FALSE (writer.heard) << "an X or Y write reached the container after its destructor began";
}
} // namespace containers
