/*
 * Builds a vertical slider on its own look-and-feel and, on attach, binds it to the host parameter
 * and takes the kernel's live slot and modulated flag. The editor's tick calls refresh, which lets
 * the binding show a changed value and then polls modulation. The poll stores the last values it
 * saw, so only a change repaints. The destructor resets the binding before the look-and-feel is
 * detached.
 */
#include "SliderContainer.h"

#include "processor/PluginProcessor.h"

SliderContainer::SliderContainer (Parameter* sliderParameter, std::string name, std::vector<std::string> itemTexts)
    : UIContainer (sliderParameter, std::move (name)),
      slider (std::make_unique<CustomSlider>())
{
    slider->setSliderStyle (juce::Slider::LinearVertical);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    lookAndFeel.accentColour = accentColour;
    slider->setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (*slider);
    lookAndFeel.itemTexts = std::move (itemTexts);
    lookAndFeel.parameter = sliderParameter;
}

SliderContainer::~SliderContainer()
{
    // The attachment ends the host's gesture a wheel began while it still listens.
    slider->endWheelGesture();
    attachment.reset();
    slider->setLookAndFeel (nullptr);
}

void SliderContainer::setParameter (ParameterBase* newParameter)
{
    parameter = newParameter;
    // The look-and-feel gets null when the new parameter is not a Parameter, so it never holds a
    // pointer of the wrong type.
    lookAndFeel.parameter = dynamic_cast<Parameter*> (newParameter);
}

void SliderContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    // A wheel gesture still open on the old binding is closed before that binding is destroyed and
    // replaced.
    slider->endWheelGesture();
    attachment.reset();
    if (auto* host = hostParameterOf (state, parameter))
        attachment = std::make_unique<SliderParameterBinding> (*host, *slider, state.undoManager);

    processor = processorOf (state);
    liveValue = outputSlotOf (state, parameter);
    modulatedFlag = modulatedFlagOf (state, parameter);
    if (attachment != nullptr || liveValue != nullptr)
        polled = true;
}

bool SliderContainer::pollModulation()
{
    if (! liveDisplay || processor == nullptr || liveValue == nullptr || modulatedFlag == nullptr)
        return false;

    const auto v = liveValue->load (std::memory_order_relaxed);
    const auto modulated = modulatedFlag->load (std::memory_order_relaxed);
    // A NaN live value never compares equal, so it repaints on every tick.
    if (v == lastLiveValue && modulated == lastModulated)
        return false;

    lastLiveValue = v;
    lastModulated = modulated;
    lookAndFeel.showModulation = modulated;
    lookAndFeel.modulatedValue = v;
    // The stored paths are cleared before the repaint, so the next paint draws them afresh from
    // the new value and flag.
    lookAndFeel.knobPath.clear();
    lookAndFeel.iconPath.clear();
    lookAndFeel.modulationPath.clear();
    repaint();
    return true;
}

void SliderContainer::refresh()
{
    if (attachment != nullptr)
        attachment->refresh();
    pollModulation();
}

void SliderContainer::resized()
{
    UIContainer::resized();
    const auto rotary = slider->getSliderStyle() == juce::Slider::RotaryHorizontalVerticalDrag;
    const auto left = rotary ? 0.0f : getLeftMargin();
    const auto right = rotary ? 0.0f : getRightMargin();
    const auto top = rotary ? 0.0f : getTopMargin();
    const auto bottom = rotary ? 0.0f : getBottomMargin();

    const auto sw = (int) ((float) getWidth() - (left + right));
    const auto sh = (int) ((float) (int) ((float) getHeight() - (top + bottom)) - getTitleHeight());
    // The slider is centred across the width rather than placed at the left margin: width 100 with
    // margins 10 and 6 gives a slider 84 wide at x 8.
    slider->setBounds ((getWidth() - sw) / 2, (int) (getTitleHeight() + top), sw, sh);
}

void SliderContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
    lookAndFeel.accentColour = colour;
    repaint();
}

void SliderContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    lookAndFeel.dimmed = shouldBeDimmed;
    repaint();
}
