#pragma once

#include "ui/containers/SliderContainer.h"
#include "ui/views/DecorativeShapes.h"

#include <memory>
#include <string>
#include <vector>

// An envelope as a row of vertical faders, one per parameter: the first four
// (attack, decay, sustain, release) sit under the envelope outline, which
// follows them; further faders stand beside it, one with "Velocity" in its
// parameter id titled VELOCITY. Each fader binds itself with its slider
// attachment, so nothing here listens to the parameter state. Message thread.
class ADSRContainer : public UIContainer
{
public:
    // Null entries of linked give faders bound to nothing.
    ADSRContainer (Parameter* firstParameter, std::vector<Parameter*> linked, std::string name);
    ~ADSRContainer() override;

    void resized() override;
    // Right click: the control editor for the parameter of the column under the pointer.
    void mouseDown (const juce::MouseEvent& event) override;
    // Attaches every fader; polled while a fader is or the main parameter has a live-value slot.
    void attach (juce::AudioProcessorValueTreeState& state) override;
    // The faders' colour; the container's own accent stays.
    void setColour (juce::Colour colour) override;
    // The faders' values and modulation poll.
    void refresh() override;

    // Sets the outline from the faders' proportions (as many of the four as exist) and repaints it.
    void updateShape();

    // The main parameter, then the linked ones; not owned; entries may be null.
    std::vector<Parameter*> parameters;
    // One per parameter, same order; owned.
    std::vector<std::unique_ptr<SliderContainer>> sliders;
    // Lies above the first four faders and takes no clicks.
    std::unique_ptr<ADSRShape> shape;
};
