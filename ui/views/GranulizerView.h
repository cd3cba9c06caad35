#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdint>
#include <vector>

// A floor seen in depth and the grains flying over it. The owner lays both
// components over the same bounds and fills the grains. Message thread.
namespace GrainDrawing
{
// A point at lateral X, height Y and depth Z on a w x h view; (-1, -1) at depth 0.
juce::Point<float> project (float x, float y, float z, float width, float height) noexcept;
// The opacity of a grain whose near end lies at depth e: 1 at 0.1, 0 from 10.1 on.
float alphaAtDepth (float e) noexcept;
// The stroke swell K (-1 .. 1) of a grain at its progress, window and length.
float fadeAt (float progress, float window, float length) noexcept;
} // namespace GrainDrawing

// The floor grid under the grains.
class GranulizerViewBackground : public juce::Component
{
public:
    GranulizerViewBackground();
    ~GranulizerViewBackground() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Path gridPath;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GranulizerViewBackground)
};

// The grains, repainted 30 times a second.
class GrainsComponent : public juce::AnimatedAppComponent
{
public:
    struct Grain
    {
        // In ten-thousandths of a unit.
        float depth = 0.0f;
        float length = 0.0f;
        float x = 0.0f;
        // Into palette.
        std::int32_t colourIndex = 0;
        // 0..1.
        float y = 0.0f;
        float thickness = 1.0f;
        // 0..1, the grain's age.
        float progress = 0.0f;
        bool backwards = false;
        // Edge-fade amount.
        float window = 0.0f;
    };

    GrainsComponent();
    ~GrainsComponent() override;

    void update() override {}
    void paint (juce::Graphics& g) override;

    std::vector<Grain> grains;
    std::vector<juce::Colour> palette { Palette::coral, Palette::secondAccent, Palette::yellow,
                                        Palette::accent };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrainsComponent)
};
