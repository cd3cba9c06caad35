/*
 * Renders one editor Section of six attached containers once per editor size and writes each image
 * as a named snapshot. Values come from host parameters, the meter's output slot and the
 * sequencer's own fields, and a final refresh shows them all before rendering. Pixel checks on the
 * meter bar, the selected radio button and the sequencer, plus the drop-down's text, guard the
 * render beyond the stored images.
 */
#include "tests/ui/containers/ContainerTestSupport.h"

#include "editor/shell/Section.h"
#include "ui/containers/CurveSequencerContainer.h"
#include "ui/containers/DropdownListContainer.h"
#include "ui/containers/KnobContainer.h"
#include "ui/containers/PeakMeterContainer.h"
#include "ui/containers/RadioContainer.h"
#include "ui/containers/SliderContainer.h"

namespace containers
{
// One section with a knob, a fader, a radio group in icon mode, a drop-down
// list, a meter and the curve sequencer, painted at the three editor sizes.
TEST_F (ContainerTest, SectionSnapshotsAtTheEditorSizes)
{
    const auto accent = juce::Colour (0xff00b8f8);
    for (const auto& size : gui::editorSizes)
    {
        SCOPED_TRACE (size.name);
        // The editor metrics follow size.height for this pass, so the containers built below take
        // that size's layout unit.
        gui::ScopedEditorMetrics metrics ((float) size.height);

        KnobContainer knob (kernelParameter (I::Amount), "Amount", {});
        SliderContainer fader (kernelParameter (I::EffectDryWet), "Dry/Wet", {});
        RadioContainer shape (kernelParameter (I::Lfo1Waveform), "Shape", { "sin", "tri", "saw", "isaw", "sqr", "rand" });
        shape.lookAndFeel.iconMode = true;
        DropdownListContainer target (kernelParameter (I::Lfo1Destination1), "Target", { "None", "Amount", "Ratio" }, {});
        PeakMeterContainer meter (output (I::Lfo1Meter), "Meter");
        // The sequencer's first step is its own parameter, Step01Value, so the linked list starts
        // at step 1's value and then adds all sixteen curves.
        std::vector<ParameterBase*> linked;
        for (int k = 1; k < 16; ++k)
            linked.push_back (record (I::stepValue (k)));
        for (int k = 0; k < 16; ++k)
            linked.push_back (record (I::stepCurve (k)));
        CurveSequencerContainer sequencer (kernelParameter (I::Step01Value), linked, "Sequencer");

        Section section ({ { { { I::Amount, 1.2f, 0.0f, 1.0f, {} }, { I::EffectDryWet, 1.8f, 0.0f, 1.0f, {} } }, 1.0f },
                           { { { I::Lfo1Waveform, 1.8f, 0.0f, 1.0f, {} }, { I::Lfo1Destination1, 1.2f, 0.0f, 1.0f, {} } }, 1.0f },
                           { { { I::Lfo1Meter, 3.0f, 0.0f, 1.0f, {} } }, 0.35f },
                           { { { I::Step01Value, 3.0f, 0.0f, 1.0f, {} } }, 3.0f } },
                         "Containers",
                         accent.getARGB());
        // Each container is paired with the index it holds in the section rows above. addControl
        // places it there, and finalise runs once all six are in.
        const std::pair<int, UIContainer*> placed[] = { { I::Amount, &knob },           { I::EffectDryWet, &fader },
                                                        { I::Lfo1Waveform, &shape },    { I::Lfo1Destination1, &target },
                                                        { I::Lfo1Meter, &meter },       { I::Step01Value, &sequencer } };
        for (auto [index, container] : placed)
        {
            container->attach (parameterState());
            section.addControl (index, container);
        }
        section.finalise();

        // Waveform 2 selects the third button, saw, which is checked below. Destination 1 selects
        // the list's second item, shown upper-cased as AMOUNT.
        setPlain (I::Amount, 60.0f);
        setPlain (I::Lfo1Waveform, 2.0f);
        setPlain (I::Lfo1Destination1, 1.0f);
        for (int k = 0; k < 16; ++k)
        {
            // Step k's value is ((5k) mod 16)/15: for k = 4 that is 20 mod 16 = 4, and 4/15 ≈
            // 0.27. Its curve is k mod 5, cycling from 0 to 4.
            setPlain (I::stepValue (k), (float) ((k * 5) % 16) / 15.0f);
            setPlain (I::stepCurve (k), (float) (k % 5));
        }
        meter.view->bipolar = true;
        meter.view->decibels = false;
        slot (I::Lfo1Meter)->store (0.6f);
        sequencer.setStepDefaults (0.5f, 0.5f);
        sequencer.stepsPerBeat = 4.0f;
        sequencer.updateStepColours();
        sequencer.step (5).flashAlpha = 0.4f;
        sequencer.step (3).randomness = 0.3f;
        for (auto [index, container] : placed)
            container->refresh();

        // The section gets only contentFraction of the editor height.
        section.setBounds (0, 0, size.width, (int) ((float) size.height * LayoutMetrics::contentFraction));
        const auto image = gui::render (section, juce::Colour (0xff1d1d1d));
        gui::writeSnapshot (image, juce::String ("container-section-") + size.name);

        // The meter's bar (bipolar 0.6 up from the middle) is the accent colour.
        const auto bar = meter.view->getBounds() + meter.getPosition();
        // A bipolar 0.6 fills upward from the middle by 0.6 of the upper half, which is 0.3 of the
        // bar's height. A point 0.25 of the height above the centre therefore lies inside the
        // fill.
        EXPECT_TRUE (gui::pixelNear (image, bar.getCentreX(), bar.getCentreY() - bar.getHeight() / 4, accent, 24));
        // The radio group's selected button (saw) is filled with the accent colour near its edge.
        const auto saw = shape.buttons[2]->getBounds() + shape.getPosition();
        EXPECT_GT (gui::countPixels (image, saw, [accent] (juce::Colour c) { return gui::coloursNear (c, accent, 24); }), saw.getWidth());
        // The sequencer draws in the accent colour and its darker beat-group colour.
        const auto steps = sequencer.getBounds();
        // The tolerance here is 40 rather than 24 so that pixels in the darker beat-group colour
        // also count.
        EXPECT_GT (gui::countPixels (image, steps, [accent] (juce::Colour c) { return gui::coloursNear (c, accent, 40); }), 100);
        // The drop-down shows its item's text.
        EXPECT_EQ (target.itemLabel->getText(), "AMOUNT");
    }
}
} // namespace containers
