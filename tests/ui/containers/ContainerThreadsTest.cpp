/*
 * Writes random plain values to five host parameters from a worker thread while the message thread
 * keeps refreshing the containers bound to them, then writes known final values. After one more
 * refresh each container must show those values. The repaint counters must also show that no
 * repaint was asked for from the worker.
 */
#include "tests/ui/containers/ContainerTestSupport.h"

#include "ui/containers/CurveSequencerContainer.h"
#include "ui/containers/DropdownListContainer.h"
#include "ui/containers/OnOffContainer.h"
#include "ui/containers/RadioContainer.h"
#include "ui/containers/SliderContainer.h"

#include <random>

namespace containers
{
// Automation from another thread: listener callbacks store only (a fader
// registers none and reads the value itself), the message thread's refresh
// shows the last value, and no component is touched from the other thread.
TEST_F (ContainerTest, WorkerThreadWritesWhileTheMessageThreadRefreshes)
{
    RadioContainer radio (kernelParameter (I::SourceChannel), "Channel", { "L", "R", "L+R" });
    OnOffContainer snap (kernelParameter (I::SequencerSnap), "Grid", {});
    DropdownListContainer list (kernelParameter (I::Lfo1Destination1), "Target", { "a", "b", "c", "d", "e", "f" }, {});
    std::vector<ParameterBase*> linked;
    for (int k = 1; k < 16; ++k)
        linked.push_back (record (I::stepValue (k)));
    CurveSequencerContainer sequencer (kernelParameter (I::Step01Value), linked, "");
    SliderContainer fader (kernelParameter (I::EffectDryWet), "Dry/Wet", {});

    std::vector<UIContainer*> all { &radio, &snap, &list, &sequencer, &fader };
    // Each container is laid out at 300 by 120, attached and given a repaint counter.
    const auto counters = attachCounted (all, parameterState(), 300, 120);

    auto& channel = host (I::SourceChannel);
    auto& grid = host (I::SequencerSnap);
    auto& target = host (I::Lfo1Destination1);
    auto& step = host (I::stepValue (4));
    auto& dryWet = host (I::EffectDryWet);
    constexpr int writes = 2000;

    refreshWhile (all, [&] {
        // The fixed seed keeps the worker's sequence the same on every run.
        std::mt19937 rng { 1234 };
        for (int i = 0; i < writes; ++i)
        {
            // Values stay within each parameter's range: channel 0 to 2, grid 0 or 1, target 0 to
            // 5, step 0 to 1 in 99ths, and dry/wet 0 to 100.
            HostParameters::setPlainValueNotifyingHost (channel, (float) (rng() % 3));
            HostParameters::setPlainValueNotifyingHost (grid, (float) (rng() % 2));
            HostParameters::setPlainValueNotifyingHost (target, (float) (rng() % 6));
            HostParameters::setPlainValueNotifyingHost (step, (float) (rng() % 100) / 99.0f);
            HostParameters::setPlainValueNotifyingHost (dryWet, (float) (rng() % 101));
        }
        // The last values, known to the test.
        HostParameters::setPlainValueNotifyingHost (channel, 1.0f);
        HostParameters::setPlainValueNotifyingHost (grid, 1.0f);
        HostParameters::setPlainValueNotifyingHost (target, 4.0f);
        HostParameters::setPlainValueNotifyingHost (step, 0.25f);
        HostParameters::setPlainValueNotifyingHost (dryWet, 37.0f);
    });
    // This refresh runs after the worker has joined, so it sees the final writes.
    refreshAll (all);

    EXPECT_TRUE (radio.buttons[1]->getToggleState());
    EXPECT_TRUE (snap.button->getToggleState());
    // Combo ids are index + 1, so target 4 selects id 5.
    EXPECT_EQ (list.comboBox->getSelectedId(), 5);
    EXPECT_NEAR (sequencer.step (4).value.load(), 0.25f, 1e-6f);
    EXPECT_NEAR (fader.slider->getValue(), 37.0, 1e-3);
    expectNoRepaintsOffMessageThread (counters);
}
} // namespace containers
