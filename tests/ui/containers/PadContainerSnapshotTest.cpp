/*
 * Renders each pad, filter and phaser container once into an image, writes it out as a named
 * snapshot, then checks a few pixels that must hold whatever the snapshot looks like. Values are
 * set on the processor first so that each container reads them when it attaches. Each container is
 * placed, attached, refreshed and rendered in its own block, so it is destroyed before the next
 * one is built. Pads that draw their fills and handle only while dragged are pressed before the
 * render and released after the snapshot is written.
 */
#include "tests/ui/containers/TestProcessorFixture.h"

#include "ui/containers/DoubleFilterContainer.h"
#include "ui/containers/DoubleSliderContainer.h"
#include "ui/containers/FilterContainer.h"
#include "ui/containers/FreezeXYControlContainer.h"
#include "ui/containers/PhaserViewContainer.h"
#include "ui/containers/XYControlContainer.h"
#include "ui/containers/XYMidiContainer.h"

namespace containers
{
// Each pad, filter and phaser container once, at the default editor size,
// with values set so that every part of it shows.
TEST_F (TestProcessorTest, PadAndFilterContainerSnapshots)
{
    // Fixes the editor metrics at 330 for the rest of the test body, so every layout below and
    // every snapshot is taken at that one size.
    gui::ScopedEditorMetrics metrics (330.0f);
    // The background every render uses, and the accent colour the pixel checks look for; the last
    // argument of each pixelNear call is its colour tolerance.
    const auto background = juce::Colour (0xff1d1d1d);
    const auto accent = juce::Colour (0xff00b8f8);

    // Plain values in each parameter's own units, set before any container attaches so that attach
    // reads them; the single filter block below stores other values into the slots afterwards.
    setPlain (T::LowCut, 200.0f);
    setPlain (T::HighCut, 5000.0f);
    setPlain (T::Level, 0.7f);
    setPlain (T::Depth, 0.6f);
    setPlain (T::Spread, 0.2f);
    setPlain (T::Filter1Cutoff, 3000.0f);
    setPlain (T::Filter1Res, 9.0f);
    setPlain (T::Filter2Cutoff, 150.0f);
    setPlain (T::Filter2Res, 6.0f);
    setPlain (T::Filter2Enable, 1.0f);

    {
        DoubleSliderContainer band (kernelParameter (T::LowCut), kernelParameter (T::HighCut), "Band", {});
        // placed sets the size in pixels; attach then reads the current values into the view.
        placed (band, 260, 70).attach (parameterState());
        // refresh moves the stored values into the view so that the render shows them.
        band.refresh();
        const auto image = gui::render (band, background);
        gui::writeSnapshot (image, "containers/double-slider");
        // The band between the thumbs is the middle colour.
        const auto view = band.view->getBounds();
        // The midpoint between the two thumbs: the mean of the lower and upper proportions times
        // the view width, plus the view's left edge; the check samples 3 px above the view's
        // bottom.
        const auto middle = view.getX() + (int) (0.5f * (band.view->lowerProportion + band.view->upperProportion) * (float) view.getWidth());
        EXPECT_TRUE (gui::pixelNear (image, middle, view.getBottom() - 3, accent, 16));
    }
    {
        XYControlContainer<XYControlView> pad (kernelParameter (T::Level), kernelParameter (T::Depth), "Pad");
        placed (pad, 200, 200).attach (parameterState());
        // Held down: a plain pad shows its fills and handle only while dragged.
        const auto& v = *pad.view;
        // The press writes values through the pad, so the snapshot shows the pressed point at 70 %
        // across and 40 % down, not the Level and Depth set above.
        gui::mouseDown (*pad.view, { 0.7f * (float) v.getWidth(), 0.4f * (float) v.getHeight() });
        pad.refresh();
        gui::writeSnapshot (gui::render (pad, background), "containers/xy-pad");
        // Released only after the snapshot, so the pad's return to rest does not reach the image.
        gui::mouseUp (*pad.view, { 0.7f * (float) v.getWidth(), 0.4f * (float) v.getHeight() });
    }
    {
        FreezeXYControlContainer freeze (kernelParameter (T::Level), kernelParameter (T::Depth), kernelParameter (T::Freeze), "Freeze");
        placed (freeze, 200, 200).attach (parameterState());
        const auto& v = *freeze.view;
        // The freeze pad is held the same way, here at 30 % across and 30 % down.
        gui::mouseDown (*freeze.view, { 0.3f * (float) v.getWidth(), 0.3f * (float) v.getHeight() });
        freeze.refresh();
        gui::writeSnapshot (gui::render (freeze, background), "containers/freeze-pad");
        gui::mouseUp (*freeze.view, { 0.3f * (float) v.getWidth(), 0.3f * (float) v.getHeight() });
    }
    {
        // Spread is the X axis here and Depth the Y axis.
        XYMidiContainer midi (kernelParameter (T::Spread), kernelParameter (T::Depth), kernelParameter (T::Hold), "Midi");
        placed (midi, 200, 200).attach (parameterState());
        midi.refresh();
        const auto image = gui::render (midi, background);
        gui::writeSnapshot (image, "containers/xy-midi-pad");
        // The handle (accent inside white) sits where the values put it: Spread 0.2 is 0.6 across.
        EXPECT_FLOAT_EQ (midi.view->xProportion.load(), 0.6f);
        // handleCentre gives the point inside the view, with a margin of 0; adding the view's
        // position turns it into container pixels, which are the image's pixels.
        const auto centre = midi.view->getPosition().toFloat()
                            + XYControlView::handleCentre (0.6f, midi.view->yProportion, 0.0f, (float) midi.view->getWidth(), (float) midi.view->getHeight());
        EXPECT_TRUE (gui::pixelNear (image, (int) centre.x, (int) centre.y, accent, 16));
    }
    {
        FilterContainer filter (kernelParameter (T::Filter1Cutoff), kernelParameter (T::Filter1Res), "Filter");
        placed (filter, 260, 160).attach (parameterState());
        // Stores straight into the live-value slots rather than through setPlain, so the refresh
        // shows 80 and 3 while the parameters keep 3000 and 9.
        slot (T::Filter1Cutoff)->store (80.0f);
        slot (T::Filter1Res)->store (3.0f);
        filter.refresh();
        gui::writeSnapshot (gui::render (filter, background), "containers/filter");
    }
    {
        // Both bands carry frequency, resonance and enable; filter 2 was enabled above, and filter
        // 1's enable is left as it was.
        FilterParameterSet a, b;
        a.frequency = kernelParameter (T::Filter1Cutoff);
        a.resonance = kernelParameter (T::Filter1Res);
        a.enable = kernelParameter (T::Filter1Enable);
        b.frequency = kernelParameter (T::Filter2Cutoff);
        b.resonance = kernelParameter (T::Filter2Res);
        b.enable = kernelParameter (T::Filter2Enable);
        DoubleFilterContainer filters (a, b, "Filters");
        placed (filters, 320, 180).attach (parameterState());
        filters.refresh();
        const auto image = gui::render (filters, background);
        gui::writeSnapshot (image, "containers/double-filter");
        // Filter 1's handle is filled with the lighter shade, filter 2's with the darker one.
        const auto& view = *filters.view;
        // handleA and handleB are in view coordinates, so the view's position is added to reach
        // image pixels.
        EXPECT_TRUE (gui::pixelNear (image, view.getX() + view.handleA.x, view.getY() + view.handleA.y, juce::Colour (0xff2ac3f9), 24));
        EXPECT_TRUE (gui::pixelNear (image, view.getX() + view.handleB.x, view.getY() + view.handleB.y, juce::Colour (0xff0099ce), 24));
    }
    {
        // The notch fields below are set after attach and are read at render, with no refresh in
        // between.
        PhaserViewContainer phaser (nullptr, kernelParameter (T::PhaserFrequency), "Phaser");
        placed (phaser, 320, 140).attach (parameterState());
        // No kernel supplies notch data yet: the test hands the display its own.
        const float notes[] = { 60.0f, 100.0f };
        const float depths[] = { 24.0f, 30.0f };
        phaser.notchNotes = notes;
        phaser.notchDepths = depths;
        phaser.notchCount = 4;
        const auto image = gui::render (phaser, background);
        gui::writeSnapshot (image, "containers/phaser");
        // The 1000 Hz major line, inside the frame, halfway down the lower half.
        const auto x = (int) (320.0f * PhaserViewContainer::gridProportion (1000.0f, 13, 138));
        EXPECT_GT (gui::pixelAt (image, x, 105).getBrightness(), background.getBrightness() + 0.1f);
        // Without notch data only the frame and grid are drawn: no colour anywhere.
        phaser.notchNotes = nullptr;
        const auto plainImage = gui::render (phaser, background);
        EXPECT_EQ (gui::countPixels (plainImage, [] (juce::Colour c) { return c.getSaturation() > 0.3f; }), 0);
        // The first image was kept, so comparing it here shows that the notch drawing alone put
        // more than 200 strongly saturated pixels into it.
        EXPECT_GT (gui::countPixels (image, [] (juce::Colour c) { return c.getSaturation() > 0.3f; }), 200);
    }
}
} // namespace containers
