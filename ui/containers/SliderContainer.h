#pragma once

#include "ui/containers/SliderParameterBinding.h"
#include "ui/containers/UIContainer.h"
#include "ui/lookandfeel/CustomSlider.h"
#include "ui/lookandfeel/SliderLookAndFeel.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// One parameter as a vertical fader, bound to its host parameter (see
// SliderParameterBinding: drags, double-clicks and wheel moves with undo and
// change gestures). Once per editor tick it shows the parameter's value when it
// changed, and compares the kernel's live value and modulated flag with what it
// last showed and, on a change, lets the look-and-feel draw the modulation again.
class SliderContainer : public UIContainer
{
public:
    SliderContainer (Parameter* sliderParameter, std::string name, std::vector<std::string> itemTexts);
    ~SliderContainer() override;

    void resized() override;
    void setParameter (ParameterBase* newParameter) override;
    // Binds the slider to the host parameter (none when the state lacks it)
    // and takes the kernel's live slot and modulated flag; polled while bound or with a slot.
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    void setDimmed (bool shouldBeDimmed) override;
    // Shows a changed parameter value, then the modulation poll: repaints only when the live
    // value or the flag changed (a NaN always counts).
    void refresh() override;

    // Declared before the slider, so it outlives it.
    SliderLookAndFeel lookAndFeel;
    std::unique_ptr<CustomSlider> slider;
    // Null until attach.
    PluginProcessor* processor = nullptr;
    // The kernel's output slot and modulated flag of the parameter; null when it has none.
    const std::atomic<float>* liveValue = nullptr;
    const std::atomic<bool>* modulatedFlag = nullptr;
    float lastLiveValue = 0.0f;
    bool lastModulated = false;
    // Declared after the slider, so it goes first.
    std::unique_ptr<SliderParameterBinding> attachment;

protected:
    // The modulation poll; returns whether it repainted.
    bool pollModulation();
};
