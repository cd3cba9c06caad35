/*
 * Checks that containers fed from another thread end up consistent. A worker writes host
 * parameters and output slots two thousand times while the message thread keeps refreshing all six
 * containers. The worker then writes known final values. After the message queue is pumped and one
 * last refresh runs, each container must show those final values, and the repaint counters must
 * record no repaint made off the message thread. The mode container gets a one-mode table and two
 * rows so that its knob has a range to format its value against.
 */
#include "tests/ui/containers/TestProcessorFixture.h"

#include "ui/containers/ADSRContainer.h"
#include "ui/containers/MultibandCompressorContainer.h"
#include "ui/containers/MutableContainer.h"
#include "ui/containers/SampleViewContainer.h"
#include "ui/containers/SimpleCurveContainer.h"
#include "ui/containers/WingsViewContainer.h"

#include <random>

namespace containers
{
// Automation and kernel output from another thread while the message thread
// refreshes: the listeners only store, the last values show at the next
// refresh, and the other thread touches no component.
TEST_F (TestProcessorTest, EnvelopeCurveBandsModeSampleAndWingsTakeValuesFromAWorker)
{
    ADSRContainer envelope (kernelParameter (T::Level), { kernelParameter (T::Depth), kernelParameter (T::Sustain), kernelParameter (T::NoSlot) }, "");
    SimpleCurveContainer curve (kernelParameter (T::Curve), "Curve", output (T::Meter), kernelParameter (T::Hold));
    std::vector<Parameter*> bandLinks;
    for (int i = T::LowThreshold; i <= T::HighRatio; ++i)
        bandLinks.push_back (kernelParameter (i));
    MultibandCompressorContainer bands (output (T::BandsLive), bandLinks, "");
    MutableContainer mode ({ kernelParameter (T::Level), kernelParameter (T::Depth), kernelParameter (T::Spread) }, "");
    // Rows A and B both range over 0..10. Row B is shown by knob2 and follows Depth, so the final
    // Depth of 0.5 becomes the text "5.0" checked at the end.
    const MutableContainer::ModeTable table { { "Volume", { { "A", { 0.0f, 0.0f, 10.0f, "", nullptr, nullptr }, -1 },
                                                            { "B", { 0.0f, 0.0f, 10.0f, "", nullptr, nullptr }, -1 } } } };
    mode.modeTable = &table;
    mode.rows = { { mode.fader1.get(), 1.0f }, { mode.knob2.get(), 1.0f } };
    std::vector<Parameter*> sampleLinks;
    for (int i = T::Reverse; i <= T::SampleAmount; ++i)
        sampleLinks.push_back (kernelParameter (i));
    SampleViewContainer sample (output (T::Meter), sampleLinks, "");
    WingsViewContainer wings (output (T::WingsLive), "");

    std::vector<UIContainer*> all { &envelope, &curve, &bands, &mode, &sample, &wings };
    const auto counters = attachCounted (all, parameterState(), 300, 150);

    auto& sustain = host (T::Sustain);
    auto& hold = host (T::Hold);
    auto& midThreshold = host (T::MidThreshold);
    auto& depth = host (T::Depth);
    auto& cursor = host (T::Cursor2);
    auto& sampleMode = host (T::SampleMode);
    auto* bandSlots = slot (T::BandsLive);
    auto* wingSlots = slot (T::WingsLive);
    constexpr int writes = 2000;

    refreshWhile (all, [&] {
        // A fixed seed gives the worker the same sequence on every run. unit() spreads rng() %
        // 1000 over 0..1 inclusive, with 999 giving exactly 1.
        std::mt19937 rng { 1234 };
        const auto unit = [&rng] { return (float) (rng() % 1000) / 999.0f; };
        for (int i = 0; i < writes; ++i)
        {
            HostParameters::setPlainValueNotifyingHost (sustain, unit());
            HostParameters::setPlainValueNotifyingHost (hold, (float) (rng() % 2));
            HostParameters::setPlainValueNotifyingHost (midThreshold, -60.0f * unit());
            HostParameters::setPlainValueNotifyingHost (depth, unit());
            HostParameters::setPlainValueNotifyingHost (cursor, 100.0f * unit());
            HostParameters::setPlainValueNotifyingHost (sampleMode, (float) (rng() % 3));
            // Slot 2 of the bands output feeds band 1's marker, as the final check on bands[1]
            // reads it.
            bandSlots[2].store (-60.0f * unit(), std::memory_order_relaxed);
            wingSlots[0].store (unit(), std::memory_order_relaxed);
            wingSlots[3].store (1000.0f * unit(), std::memory_order_relaxed);
        }
        // The last values, known to the test.
        HostParameters::setPlainValueNotifyingHost (sustain, 0.25f);
        HostParameters::setPlainValueNotifyingHost (hold, 1.0f);
        HostParameters::setPlainValueNotifyingHost (depth, 0.5f);
        HostParameters::setPlainValueNotifyingHost (cursor, 30.0f);
        HostParameters::setPlainValueNotifyingHost (sampleMode, 2.0f);
        bandSlots[2].store (-7.0f, std::memory_order_relaxed);
        wingSlots[0].store (0.75f, std::memory_order_relaxed);
        wingSlots[3].store (450.0f, std::memory_order_relaxed);
    });
    // The faders' attachments deliver on the message thread.
    gui::pumpMessages();
    // This last refresh on the message thread reads what the listeners stored after the worker's
    // final writes.
    refreshAll (all);

    EXPECT_FLOAT_EQ (envelope.shape->sustain, 0.25f);
    EXPECT_TRUE (curve.view->bipolar);
    EXPECT_EQ (bands.bands[1]->view->markerLevel, -7.0f);
    EXPECT_EQ (mode.knob2->lookAndFeel.valueTextOverride, "5.0");
    // The 30 written to Cursor2, out of the 0..100 the worker spreads it over, shows as the cursor
    // position 0.3.
    EXPECT_FLOAT_EQ (sample.sampleView->window->controls->cursors[SampleControlView::endCursor]->position, 0.3f);
    EXPECT_FALSE (sample.sampleView->window->controls->showLoop) << "mode 2";
    EXPECT_EQ (wings.openingA, 0.75f);
    // 450 Hz is 12 * log2(450 / 440) ≈ 0.39 semitones above A4 at 440 Hz, which gives the note,
    // offset and frequency lines of the label.
    EXPECT_EQ (wings.rightLabel->getText(), "A4\n+0.39\n450.0Hz");
    expectNoRepaintsOffMessageThread (counters);
}
} // namespace containers
