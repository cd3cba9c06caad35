#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// An envelope outline from four proportions 0..1 of the owner's knobs; ignores clicks.
class ADSRShape : public juce::Component
{
public:
    ADSRShape();
    ~ADSRShape() override;

    void paint (juce::Graphics& g) override;

    // The closed outline over a w x h view.
    static juce::Path outline (float attack, float decay, float sustain, float release, float width, float height);

    float attack = 0.0f, decay = 0.0f, sustain = 0.0f, release = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ADSRShape)
};

// One of four decorative wings (0, 1 upper; 2, 3 lower; 0 and 2 mirrored)
// whose colour pulses with a live value.
class WingShape : public juce::Component
{
public:
    WingShape();
    ~WingShape() override;

    void paint (juce::Graphics& g) override;

    // The wing's outline over a w x h view.
    static juce::Path outline (std::int32_t wingIndex, float width, float height);
    // The fill colour at a pulse value.
    static juce::Colour colourFor (std::int32_t wingIndex, bool alternate, float pulse);

    std::int32_t wingIndex = 0;
    float pulse = 0.0f;
    bool alternate = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WingShape)
};
