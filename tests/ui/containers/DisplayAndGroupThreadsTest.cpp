/*
 * Drives several containers from a second thread while the message thread keeps refreshing them,
 * and checks that each one shows the last values written. The worker sets host parameters and
 * stores into live slots 2000 times using a seeded generator, then writes one known final set.
 * refreshWhile runs the worker while refreshing every container. After pumping messages and one
 * last refresh, the toggles, step, fader and windows must hold those final values. Repaint
 * counters on the containers and on chosen children must have seen no repaint off the message
 * thread.
 */
#include "tests/ui/containers/TestProcessorFixture.h"

#include "ui/containers/DisplayViewContainers.h"
#include "ui/containers/OnOffGroupContainers.h"
#include "ui/containers/StepSequencerContainer.h"
#include "ui/containers/TableViewContainers.h"

#include <random>

namespace containers
{
// Automation and live values from another thread while the message thread
// refreshes: listeners only store, the next refresh shows the last values,
// and the other thread touches no component.
TEST_F (TestProcessorTest, GroupsStepsAndDisplaysTakeWorkerValuesAtTheNextRefresh)
{
    OnOffGroupContainer group ({ kernelParameter (T::Switch1), kernelParameter (T::Switch2), kernelParameter (T::Switch3) }, "Switches", {});
    BitFlagsGroupContainer flags (kernelParameter (T::Flags), "Flags", {});
    std::vector<Parameter*> linked;
    for (int k = 2; k <= 16; ++k)
        linked.push_back (kernelParameter (T::step (k)));
    StepSequencerContainer steps (kernelParameter (T::step (1)), linked, "Steps");
    WavetableViewContainer table (kernelParameter (T::Level), kernelParameter (T::Depth), "Table");
    CompressorViewContainer compressor (output (T::CompressorLive), "Comp", kernelParameter (T::Threshold), kernelParameter (T::Ratio));
    DoubleCompressorViewContainer dual (output (T::Meter), "Dual");

    std::vector<UIContainer*> all { &group, &flags, &steps, &table, &compressor, &dual };
    // Attaches every container at 300 by 200 and returns one repaint counter per container.
    auto counters = attachCounted (all, parameterState(), 300, 200);
    // These children also get counters, since they can repaint on their own and their parents
    // would not catch those repaints.
    for (auto* child : { (juce::Component*) steps.steps[3].get(), (juce::Component*) table.window.get(), (juce::Component*) compressor.window.get() })
        counters.push_back (&RepaintCounter::install (*child));

    auto& switch2 = host (T::Switch2);
    auto& bits = host (T::Flags);
    auto& step4 = host (T::step (4));
    auto& level = host (T::Level);
    auto* position = slot (T::Level);
    auto* compressorLive = slot (T::CompressorLive);
    auto* meter = slot (T::Meter);

    refreshWhile (all, [&] {
        // The fixed seed makes the stream of random writes the same on every run.
        std::mt19937 rng { 1234 };
        for (int i = 0; i < 2000; ++i)
        {
            // Host writes fire parameter listeners on this thread; by the rule of the test, those
            // listeners may only store values.
            HostParameters::setPlainValueNotifyingHost (switch2, (float) (rng() % 2));
            HostParameters::setPlainValueNotifyingHost (bits, (float) (rng() % 256));
            HostParameters::setPlainValueNotifyingHost (step4, (float) (rng() % 100) / 99.0f);
            HostParameters::setPlainValueNotifyingHost (level, (float) (rng() % 100) / 99.0f);
            // Live slots are plain stores that the displays only read during a refresh.
            position->store ((float) (rng() % 100) / 99.0f);
            for (int k = 0; k < 5; ++k)
                compressorLive[k].store ((float) (rng() % 60) - 60.0f);
            meter->store ((float) (rng() % 60) - 60.0f);
        }
        // The last writes come after the loop, so they are the values the final refresh must show.
        HostParameters::setPlainValueNotifyingHost (switch2, 1.0f);
        HostParameters::setPlainValueNotifyingHost (bits, 165.0f);
        HostParameters::setPlainValueNotifyingHost (step4, 0.25f);
        HostParameters::setPlainValueNotifyingHost (level, 0.75f);
        position->store (0.125f);
        compressorLive[3].store (-7.0f);
        meter->store (-6.0f);
    });
    // Pumps any messages posted during the run before the last refresh reads the values.
    gui::pumpMessages();
    refreshAll (all);

    EXPECT_TRUE (group.toggles[1]->button->getToggleState());
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (flags.toggles[i]->button->getToggleState(), ((165 >> i) & 1) != 0) << i;
    EXPECT_FLOAT_EQ (steps.steps[3]->level(), 0.25f);
    EXPECT_NEAR (table.verticalSlider->slider->getValue(), 0.75, 1e-3);
    EXPECT_EQ (table.window->position, 0.125f);
    EXPECT_EQ (compressor.window->level, -7.0f);
    EXPECT_EQ (dual.window->level, -6.0f);
    // Checks every counter, including those on the children, for repaints from a thread other than
    // the message thread.
    expectNoRepaintsOffMessageThread (counters);
}
} // namespace containers
