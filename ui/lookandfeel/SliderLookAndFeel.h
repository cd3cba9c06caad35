#pragma once

#include "ui/lookandfeel/CommonLookAndFeel.h"

#include <cstdint>
#include <string>
#include <vector>

// Knobs (a ring with a notch and a pointer circle turning with the value, an
// optional modulation arc, the value text or a named icon in the middle) and
// linear sliders (a gradient bar with an outline, an optional modulation bar
// and the value text at the bar's end). The three paths are cached between
// paints and rebuilt only after the value or the bounds change, or after the
// owning container clears them. Message thread only.
class SliderLookAndFeel : public CommonLookAndFeel
{
public:
    // When not empty, shown instead of the value.
    juce::String valueTextOverride;
    // When not empty, the value (truncated, clamped to the list) selects the text shown.
    std::vector<std::string> itemTexts;
    // A knob shows the icon named iconName instead of its value text.
    bool drawsIcon = false;
    // A horizontal slider fills from its centre and shows a thumb line instead of text.
    bool centredFill = false;
    std::string iconName;
    // The slider value the cached paths were built for.
    float cachedValue = 0.0f;
    // Draw the modulation arc or bar to modulatedValue (a proportion 0..1 of the range).
    bool showModulation = false;
    float modulatedValue = 0.0f;
    // The drawing rectangle the cached paths were built for: x, y, width, height.
    std::int32_t cachedBounds[4] = { 0, 0, 0, 0 };
    // Knob: ring and pointer circle; linear: the value bar.
    juce::Path knobPath;
    // A knob's centre icon.
    juce::Path iconPath;
    // The modulation arc or bar.
    juce::Path modulationPath;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    // The text shown for the slider's current value: the override, the item
    // text, the parameter's value text, or nothing.
    juce::String valueText (juce::Slider& slider) const;
    // Builds iconPath when empty and strokes it.
    void drawKnobIcon (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider);

private:
    // Clears the three paths when the value or the rectangle differs from the cached ones.
    void updateCache (double value, int x, int y, int width, int height);
};
