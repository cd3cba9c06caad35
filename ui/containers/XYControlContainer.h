#pragma once

#include "processor/HostParameters.h"
#include "ui/containers/UIContainer.h"
#include "ui/views/ParameterSpan.h"
#include "ui/views/XYControlView.h"

#include <memory>
#include <string>
#include <vector>

// Two parameters, X and Y, as one two-dimensional pad view V (an
// XYControlView or a kind of it) under the title. The listener callback
// (any thread) only stores the view's proportions and its repaint flag;
// refresh hands them to the view on the next tick. The view writes both
// parameters when dragged. A right click anywhere asks for the control
// editor with X and Y. Polled.
template <typename V>
class XYControlContainer : public UIContainer,
                           public juce::AudioProcessorValueTreeState::Listener
{
public:
    // Either parameter may be null: that axis then has no range and edits nothing.
    XYControlContainer (Parameter* x, Parameter* y, std::string name)
        : UIContainer (x, std::move (name)),
          xRange (spanOf (x)),
          yRange (spanOf (y)),
          view (std::make_unique<V>())
    {
        polled = true;
        addAndMakeVisible (*view);
        view->xSource = x;
        view->ySource = y;
        view->xSpan = xRange.get();
        view->ySpan = yRange.get();
    }

    ~XYControlContainer() override
    {
        for (auto* range : { xRange.get(), yRange.get() })
            stopListening (range);
    }

    void resized() override
    {
        UIContainer::resized();
        view->setBounds (getBodyBounds());
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        if (! event.mods.isRightButtonDown() || delegate == nullptr)
            return;

        std::vector<ControlEditorEntry> entries;
        for (auto* source : { view->xSource, view->ySource })
            if (source != nullptr)
                entries.emplace_back (juce::String (titleFromParameterId (source->id)), source);
        if (! entries.empty())
            delegate->showControlEditor (std::move (entries));
    }

    void attach (juce::AudioProcessorValueTreeState& state) override
    {
        view->xParameter = hostOf (state, xRange.get());
        view->yParameter = hostOf (state, yRange.get());
        view->readParameterValues();
        listen (state, xRange.get());
        listen (state, yRange.get());
        view->parameterState = &state;
        view->xLiveValue = outputSlotOf (state, view->xSource);
        view->yLiveValue = outputSlotOf (state, view->ySource);
        view->needsRepaint = true;
    }

    void setColour (juce::Colour colour) override
    {
        accentColour = colour;
        view->accentColour = colour;
    }

    void setDimmed (bool shouldBeDimmed) override
    {
        UIContainer::setDimmed (shouldBeDimmed);
        view->dimmed = shouldBeDimmed;
        view->repaint();
    }

    // Lets the view take its live values, write a pending rest position and repaint what changed.
    void refresh() override { view->refresh(); }

    // Any thread: moves the matching axis and flags the view for repainting.
    void parameterChanged (const juce::String& parameterId, float newValue) override
    {
        view->parameterValueChanged (parameterId, newValue);
        view->needsRepaint = true;
    }

    // The axes' ranges; declared before the view, which points at them.
    std::unique_ptr<ParameterSpan> xRange, yRange;
    std::unique_ptr<V> view;

protected:
    static std::unique_ptr<ParameterSpan> spanOf (const Parameter* parameter)
    {
        return parameter != nullptr ? std::make_unique<ParameterSpan> (*parameter) : nullptr;
    }

    static const juce::String& idOf (const ParameterSpan* range) { return range->hostId; }

    static juce::RangedAudioParameter* hostOf (juce::AudioProcessorValueTreeState& state, const ParameterSpan* range)
    {
        return range != nullptr ? state.getParameter (idOf (range)) : nullptr;
    }

    // Registers for the range's parameter when the state has it.
    void listen (juce::AudioProcessorValueTreeState& state, const ParameterSpan* range)
    {
        if (hostOf (state, range) != nullptr)
            state.addParameterListener (idOf (range), this);
    }

    // Unregisters from the range's parameter once attached; for destructors.
    void stopListening (const ParameterSpan* range)
    {
        if (view->parameterState != nullptr && range != nullptr)
            view->parameterState->removeParameterListener (idOf (range), this);
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYControlContainer)
};
