#pragma once

#include "ui/containers/UIContainer.h"
#include "ui/views/DoubleSliderView.h"

#include <memory>
#include <string>
#include <vector>

// Two frequency parameters as the lower and upper thumb of one band on a
// DoubleSliderView. The listener callback (any thread) only stores the
// thumb positions and the view's repaint flag; refresh repaints on the next
// tick. The view writes both parameters when dragged. A right click asks
// for the control editor with both parameters, lower first.
class DoubleSliderContainer : public UIContainer,
                              public juce::AudioProcessorValueTreeState::Listener
{
public:
    // Either parameter may be null: that thumb then stays at 0 and edits nothing.
    DoubleSliderContainer (Parameter* lowerParameter, Parameter* upperParameter, std::string name, std::vector<float> values);
    ~DoubleSliderContainer() override;

    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setDimmed (bool shouldBeDimmed) override;
    // Repaints the view when a listened value changed since the last tick.
    void refresh() override;

    // Any thread: the thumb of the parameter with this id moves to the
    // value's place on the logarithmic frequency scale of its range.
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    std::unique_ptr<DoubleSliderView> view;
    // The descriptor's values, kept for the design.
    std::vector<float> values;

private:
    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    juce::String lowerId, upperId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleSliderContainer)
};
