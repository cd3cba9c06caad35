/*
 * Renders each group, step, table, compressor, oscilloscope and granulizer container at one editor
 * scale, writes the picture as a named snapshot and probes a few pixels for the parts that must
 * show. Each block builds a container, places it and attaches it to the fixture's parameter state.
 * It then sets parameter or live-slot values and refreshes, so the values reach the children, and
 * renders over the background colour. The probes count pixels near the accent or background
 * colour, or count vivid hue sectors with the helpers below. Each container lives in its own
 * block, so it is destroyed before the next one is built.
 */
#include "tests/ui/containers/TestProcessorFixture.h"

#include "ui/containers/DisplayViewContainers.h"
#include "ui/containers/OnOffGroupContainers.h"
#include "ui/containers/StepSequencerContainer.h"
#include "ui/containers/TableViewContainers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace containers
{
namespace
{
// Colour the accent probes look for; nearAccent compares against it with a tolerance of 40.
const juce::Colour accent { 0xff00b8f8 };
// Fill behind every render; probes for empty areas compare pixels against this colour.
const juce::Colour background { 0xff1d1d1d };

// Which of six hue sectors hold at least minimum vivid (saturated, bright) pixels in the area.
int vividHues (const juce::Image& image, juce::Rectangle<int> area, int minimum)
{
    // One counter per sixth of the hue circle.
    std::array<int, 6> counts {};
    gui::countPixels (image, area, [&counts] (juce::Colour c)
    {
        // Only pixels with saturation and brightness both above 0.5 count, so greys and the dark
        // background drop out. Hue times 6 picks the sector, and the min keeps a hue of exactly
        // 1.0 in sector 5. For example, hue 0.55 gives 3.3, so sector 3.
        if (c.getSaturation() > 0.5f && c.getBrightness() > 0.5f)
            ++counts[(size_t) std::min (5, (int) (c.getHue() * 6.0f))];
        // The lambda only fills counts; the total that countPixels returns here is ignored.
        return false;
    });
    // The result counts sectors (0 to 6), not pixels.
    return (int) std::count_if (counts.begin(), counts.end(), [minimum] (int n) { return n >= minimum; });
}

bool nearAccent (juce::Colour c)
{
    return gui::coloursNear (c, accent, 40);
}
} // namespace

// Each container once at the default editor scale, with values set so that
// every part shows; a few probes check what must be there.
TEST_F (TestProcessorTest, GroupStepAndDisplaySnapshots)
{
    // Fixes the editor metrics at 330 for the whole test, so every container lays out at the same
    // scale as its stored snapshot.
    gui::ScopedEditorMetrics metrics (330.0f);

    {
        std::vector<Parameter*> linked;
        // Steps 2 to 16 are linked behind step 1, which gives sixteen steps in all.
        for (int k = 2; k <= 16; ++k)
            linked.push_back (kernelParameter (T::step (k)));
        StepSequencerContainer steps (kernelParameter (T::step (1)), linked, "Steps");
        // (k * 5) mod 16 spreads the levels over the range: k = 1 gives 5 / 15, k = 3 gives 15 /
        // 15 and k = 16 gives 80 mod 16 = 0.
        for (int k = 1; k <= 16; ++k)
            setPlain (T::step (k), (float) ((k * 5) % 16) / 15.0f);
        placed (steps, 480, 160).attach (parameterState());
        // Set after attaching, so the refreshes and the render show step 7 (index 6) flashing.
        steps.steps[6]->flashing = true;
        // Several ticks run, as the editor's timer would, before anything is rendered.
        for (int tick = 0; tick < 4; ++tick)
            steps.refresh();
        const auto image = gui::render (steps, background);
        gui::writeSnapshot (image, "container-step-sequencer");
        // Step 16 holds (80 mod 16) / 15 = 0: outline only; step 3 holds 15 / 15: filled to the top.
        const auto full = steps.steps[2]->getBounds();
        const auto empty = steps.steps[15]->getBounds();
        // Four pixels below the top edge of the full step must not be background, because the fill
        // reaches the top.
        EXPECT_FALSE (gui::coloursNear (gui::pixelAt (image, full.getCentreX(), full.getY() + 4), background, 8));
        // The centre of the empty step must stay background within a tolerance of 4.
        EXPECT_TRUE (gui::pixelNear (image, empty.getCentreX(), empty.getCentreY(), background, 4));
    }
    {
        OnOffGroupContainer group ({ kernelParameter (T::Switch1), kernelParameter (T::Switch2), kernelParameter (T::Switch3) }, "Switches",
                                   { "ONE", "TWO", "THREE" });
        // Attach reads the current switch states; the refresh brings them into the toggles before
        // the render.
        placed (group, 220, 120).attach (parameterState());
        group.refresh();
        const auto image = gui::render (group, background);
        gui::writeSnapshot (image, "container-on-off-group");
        // Switch1 is on, Switch2 off.
        const auto on = group.toggles[0]->getBounds();
        const auto off = group.toggles[1]->getBounds();
        // The on toggle must hold more accent pixels than the off one.
        EXPECT_GT (gui::countPixels (image, on, nearAccent), gui::countPixels (image, off, nearAccent));
    }
    {
        BitFlagsGroupContainer flags (kernelParameter (T::Flags), "Flags", { "B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7" });
        // 165 is binary 10100101, so bits 0, 2, 5 and 7 are set: B0 is on and B1 is off.
        setPlain (T::Flags, 165.0f);
        placed (flags, 220, 200).attach (parameterState());
        flags.refresh();
        const auto image = gui::render (flags, background);
        gui::writeSnapshot (image, "container-bit-flags");
        // Bit 0 (on) must show more accent pixels than bit 1 (off).
        EXPECT_GT (gui::countPixels (image, flags.toggles[0]->getBounds(), nearAccent),
                   gui::countPixels (image, flags.toggles[1]->getBounds(), nearAccent));
    }
    {
        // Both table views take the same Level parameter and are driven by the same loop below.
        TableWaveshaperViewContainer shaper (kernelParameter (T::Level), kernelParameter (T::Spread), kernelParameter (T::Switch1), "Shaper");
        WavetableViewContainer table (kernelParameter (T::Level), kernelParameter (T::Depth), "Table");
        // Four tables of 400 samples, from a sine to a square-ish shape: what a producer would hand the window.
        std::vector<float> tables;
        for (int t = 0; t < 4; ++t)
            for (int j = 0; j < 400; ++j)
                tables.push_back (std::tanh ((1.0f + 3.0f * (float) t) * std::sin (juce::MathConstants<float>::twoPi * (float) j / 400.0f)));
        // Declared outside the loop because the window reads the count through a pointer.
        const std::int32_t tableCount = 4;
        // Both containers are handled through their common TableCurveViewContainer base, so the
        // same steps and probes cover each.
        for (auto [container, name] : { std::pair<TableCurveViewContainer*, const char*> { &shaper, "container-table-waveshaper" },
                                        std::pair<TableCurveViewContainer*, const char*> { &table, "container-wavetable" } })
        {
            placed (*container, 320, 220).attach (parameterState());
            // Raised as a producer would raise it; the refresh must take the tables and lower it,
            // which is checked below.
            bool changed = true;
            container->window->tableData = tables.data();
            container->window->tableCount = &tableCount;
            container->window->tablesChanged = &changed;
            // Writes Level's live slot before the refresh reads it.
            slot (T::Level)->store (0.4f);
            container->refresh();
            // The window copies the count of 4 out of tableCount during the refresh.
            EXPECT_EQ (container->window->numTables, 4u);
            EXPECT_FALSE (changed);
            const auto image = gui::render (*container, background);
            gui::writeSnapshot (image, name);
            // The vertical fader shows Level 0.5 in the accent colour; the window draws the current curve in white.
            EXPECT_GT (gui::countPixels (image, container->verticalSlider->getBounds(), nearAccent), 10) << name;
            // The window's bounds are shrunk by 4 so the white count comes from inside the window.
            EXPECT_GT (gui::countPixels (image, container->window->getBounds().reduced (4), [] (juce::Colour c) { return gui::coloursNear (c, juce::Colours::white, 30); }), 100) << name;
            // The window pointers are cleared before tables, tableCount and changed go out of
            // scope, so neither container holds them afterwards.
            container->window->tableData = nullptr;
            container->window->tableCount = nullptr;
            container->window->tablesChanged = nullptr;
        }
    }
    {
        // Live values come from the CompressorLive output slot; Threshold and Ratio are the linked
        // parameters.
        CompressorViewContainer compressor (output (T::CompressorLive), "Compressor", kernelParameter (T::Threshold), kernelParameter (T::Ratio));
        placed (compressor, 220, 200).attach (parameterState());
        // Threshold, slope, knee, the input level on the meter scale (20 .. 100) and make-up.
        const float live[] = { -24.0f, 0.3f, 6.0f, 70.0f, 4.0f };
        // The five floats sit next to each other in one slot, in the order listed above.
        for (int k = 0; k < 5; ++k)
            slot (T::CompressorLive)[k].store (live[k]);
        compressor.refresh();
        const auto image = gui::render (compressor, background);
        gui::writeSnapshot (image, "container-compressor");
        // The curve and level drawn in the accent colour must cover more than 50 pixels of the
        // window.
        EXPECT_GT (gui::countPixels (image, compressor.window->getBounds(), nearAccent), 50);

        DoubleCompressorViewContainer dual (output (T::Meter), "Dual");
        placed (dual, 220, 200).attach (parameterState());
        slot (T::Meter)->store (-20.0f);
        // Both targets are set on the window directly, since this container takes no threshold
        // parameters.
        dual.window->lowerThresholdTarget = -40.0f;
        dual.window->upperThresholdTarget = -10.0f;
        dual.refresh();
        const auto dualImage = gui::render (dual, background);
        gui::writeSnapshot (dualImage, "container-double-compressor");
        EXPECT_GT (gui::countPixels (dualImage, dual.window->getBounds(), nearAccent), 50);
    }
    {
        MultiOscilloscopeContainer scope (output (T::Meter), "Scope");
        // Placed but not attached: the curves get their motion only from advance below.
        placed (scope, 320, 120);
        // Moves the curves on by 700 so that something is drawn before the render.
        scope.curves->advance (700.0f);
        const auto image = gui::render (scope, background);
        gui::writeSnapshot (image, "container-oscilloscope");
        // This countPixels call takes no area, so it counts over the whole image.
        EXPECT_GT (gui::countPixels (image, [] (juce::Colour c) { return c != background; }), 200);
        // Curves of several colours swinging over the whole height.
        const auto display = scope.getBodyBounds();
        // At least two colours, with 20 vivid pixels each, must appear across the body.
        EXPECT_GE (vividHues (image, display, 20), 2);
        // The top fifth and, below, the bottom fifth must each hold some vivid colour, which shows
        // the curves reach both edges.
        EXPECT_GE (vividHues (image, display.withHeight (display.getHeight() / 5), 5), 1) << "top";
        EXPECT_GE (vividHues (image, display.withTop (display.getBottom() - display.getHeight() / 5), 5), 1) << "bottom";

        GranulizerViewContainer grains (output (T::Meter), "Grains");
        placed (grains, 320, 180);
        for (int i = 0; i < 6; ++i)
        {
            GrainsComponent::Grain grain;
            // Depth grows by 1500 per grain, from 2000 up to 9500.
            grain.depth = 2000.0f + 1500.0f * (float) i;
            grain.length = 4000.0f;
            // x runs from -8 to 7 in steps of 3, and y from 0.2 to 0.7.
            grain.x = -8.0f + 3.0f * (float) i;
            // colourIndex cycles through 0 to 3.
            grain.colourIndex = i % 4;
            grain.y = 0.2f + 0.1f * (float) i;
            grain.progress = 0.5f;
            grain.window = 0.3f;
            grains.grains->grains.push_back (grain);
        }
        const auto grainImage = gui::render (grains, background);
        gui::writeSnapshot (grainImage, "container-granulizer");
        EXPECT_GT (gui::countPixels (grainImage, grains.getBodyBounds(), [] (juce::Colour c) { return c != background; }), 200);
        // The grains, in their colours, above the grid, which is drawn in one colour.
        const auto body = grains.getBodyBounds();
        // The upper two thirds must show at least three vivid hues, one for each of several grain
        // colours.
        EXPECT_GE (vividHues (grainImage, body.withHeight (body.getHeight() * 2 / 3), 20), 3);
        // The bottom quarter must hold exactly one hue sector with any vivid pixel: the grid,
        // which is drawn in one colour.
        EXPECT_EQ (vividHues (grainImage, body.withTop (body.getBottom() - body.getHeight() / 4), 1), 1);
    }
}
} // namespace containers
