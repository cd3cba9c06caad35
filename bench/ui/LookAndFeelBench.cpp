/*
 * Measures the cost of painting look-and-feel components into an offscreen ARGB image at the
 * largest editor size. One case is a rotary knob with value text and a modulation arc, held still
 * or moved each iteration. The other is a row of six icon-mode toggle buttons. Each benchmark
 * starts a GUI initialiser and sets the global LayoutMetrics through a scoped object. It attaches
 * a look-and-feel, repaints the whole component tree into the same image on every iteration, and
 * detaches the look-and-feel before returning.
 */
#include "ui/lookandfeel/ButtonLookAndFeel.h"
#include "ui/lookandfeel/CustomSlider.h"
#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/lookandfeel/SliderLookAndFeel.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

// Painting at the largest editor size (1080 x 495): one knob with its value
// text and modulation arc, and one radio group of six waveform icons.
namespace
{
struct LargestEditorMetrics
{
    // Sets the shared LayoutMetrics globals for a 495-pixel-high editor. With u = 330/360 ≈ 0.917,
    // this gives lineUnit ≈ 1.375, fontUnit ≈ 18.3, strokeUnit ≈ 2.02 and contentFraction = (330 −
    // 55)/330 ≈ 0.833.
    LargestEditorMetrics()
    {
        const float u = 330.0f / 360.0f;
        LayoutMetrics::referenceHeight = 330.0f;
        LayoutMetrics::currentHeight = 495.0f;
        LayoutMetrics::lineUnit = 1.5f * u;
        LayoutMetrics::fontUnit = 20.0f * u;
        LayoutMetrics::strokeUnit = 2.2f * u;
        LayoutMetrics::contentFraction = (330.0f - 60.0f * u) / 330.0f;
    }
    // Restores the globals so that later benchmarks and other code do not paint with these
    // metrics.
    ~LargestEditorMetrics() { LayoutMetrics::reset(); }
};

void paintOneKnob (benchmark::State& state, bool valueChanges)
{
    juce::ScopedJuceInitialiser_GUI gui;
    LargestEditorMetrics metrics;
    SliderLookAndFeel lookAndFeel;
    lookAndFeel.valueTextOverride = "1/16";
    lookAndFeel.showModulation = true;
    lookAndFeel.modulatedValue = 0.8f;
    CustomSlider knob;
    // The knob keeps a pointer to lookAndFeel, so it is set back to nullptr at the end of the
    // function.
    knob.setLookAndFeel (&lookAndFeel);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setRange (0.0, 1.0);
    knob.setSize (90, 90);
    juce::Image image (juce::Image::ARGB, 90, 90, true);

    double value = 0.25;
    for (auto _ : state)
    {
        if (valueChanges)
        {
            // Steps the value by 0.01 from 0.25 and wraps back to 0.25 once it passes 0.7, so each
            // painted frame shows a different value.
            value = value > 0.7 ? 0.25 : value + 0.01;
            knob.setValue (value, juce::dontSendNotification);
        }
        // A fresh Graphics over the same image on each iteration; the image is never cleared, so
        // each paint draws over the previous one.
        juce::Graphics g (image);
        knob.paintEntireComponent (g, false);
        // Keeps the compiler from treating the writes into the image as dead.
        benchmark::ClobberMemory();
    }
    knob.setLookAndFeel (nullptr);
}

void PaintKnobCached (benchmark::State& state) { paintOneKnob (state, false); }
void PaintKnobMoving (benchmark::State& state) { paintOneKnob (state, true); }

void PaintWaveformRadioGroup (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    LargestEditorMetrics metrics;
    ButtonLookAndFeel lookAndFeel;
    lookAndFeel.iconMode = true;
    juce::Component group;
    // Six 54-pixel slots side by side, which makes the group 324 × 36.
    group.setSize (6 * 54, 36);
    std::array<std::unique_ptr<juce::ToggleButton>, 6> buttons;
    const char* names[] = { "sin", "tri", "saw", "isaw", "sqr", "rand" };
    for (int i = 0; i < 6; ++i)
    {
        buttons[(size_t) i] = std::make_unique<juce::ToggleButton> (names[i]);
        auto& button = *buttons[(size_t) i];
        button.setLookAndFeel (&lookAndFeel);
        button.setBounds (i * 54, 0, 54, 36);
        // Only "saw" (index 2) is on, so each paint draws one selected icon and five unselected
        // ones.
        button.setToggleState (i == 2, juce::dontSendNotification);
        group.addAndMakeVisible (button);
    }
    juce::Image image (juce::Image::ARGB, group.getWidth(), group.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        group.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
    // Detaches the shared look-and-feel from every button before lookAndFeel goes out of scope.
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);
}
} // namespace

BENCHMARK (PaintKnobCached);
BENCHMARK (PaintKnobMoving);
BENCHMARK (PaintWaveformRadioGroup);
