/*
 * Draws each step as a bar that rises with its parameter's normalised value; a vertical drag sets
 * that value and a plain click toggles it between the range ends. Each step listens to its host
 * parameter, but the listener only raises repaintPending. refresh, on the editor's tick, repaints
 * the step and advances its flash. The container creates one step per parameter, the first one
 * ahead of the linked ones, and lays out stepCount of them across its body. On attach it passes
 * each step the state and its delegate.
 */
#include "StepSequencerContainer.h"

#include "processor/HostParameters.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>
#include <cmath>

StepSequencerStep::StepSequencerStep (Parameter* stepParameter, std::string titleText)
    : UIContainer (stepParameter, std::move (titleText))
{
    if (stepParameter != nullptr)
        parameterId = juce::String::fromUTF8 (stepParameter->id.c_str(), (int) stepParameter->id.size());
    // The title is kept for the control editor's label, but not shown.
    removeTitle();
}

StepSequencerStep::~StepSequencerStep()
{
    // Only a step that found its host parameter ever registered, so only then is the listener
    // removed.
    if (parameterState != nullptr && hostParameter != nullptr)
        parameterState->removeParameterListener (parameterId, this);
}

void StepSequencerStep::attach (juce::AudioProcessorValueTreeState& state)
{
    // Re-attaching first drops the listener on the previous state.
    if (parameterState != nullptr && hostParameter != nullptr)
        parameterState->removeParameterListener (parameterId, this);
    parameterState = &state;
    hostParameter = parameterId.isNotEmpty() ? state.getParameter (parameterId) : nullptr;
    if (hostParameter != nullptr)
        state.addParameterListener (parameterId, this);
}

void StepSequencerStep::parameterChanged (const juce::String&, float)
{
    repaintPending.store (true, std::memory_order_relaxed);
}

float StepSequencerStep::level() const
{
    return hostParameter != nullptr ? juce::jlimit (0.0f, 1.0f, hostParameter->getValue()) : 0.0f;
}

void StepSequencerStep::refresh()
{
    if (repaintPending.exchange (false, std::memory_order_relaxed))
        repaint();
    if (! flashing)
        return;

    // With flashLength 10 the overlay is 0.8 at tick 0 and 0.4 at tick 5, and reaches 0 at tick
    // 10; the refresh at tick 11 ends the flash and resets the counter.
    flashLevel = juce::jlimit (0.0f, 0.8f, (flashLength - (float) flashTick) * 0.8f / flashLength);
    if (flashLength - (float) flashTick < 0.0f)
    {
        flashLevel = 0.0f;
        flashing = false;
        flashTick = 0;
    }
    else
    {
        ++flashTick;
    }
    repaint();
}

void StepSequencerStep::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto v = level();
    g.setColour (stepColour.withAlpha ((juce::uint8) 0x66));
    g.fillRect (juce::Rectangle<float> (0.0f, (1.0f - v) * h, w, v * h));
    g.setColour (stepColour);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), getLineThickness());
    // A flashLevel of 0.4 gives alpha 102; at zero no overlay is drawn.
    const auto alpha = flashLevel <= 0.0f ? 0 : flashLevel >= 1.0f ? 255 : (int) std::lround (flashLevel * 255.0f);
    if (alpha > 0)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) alpha));
}

void StepSequencerStep::mouseDown (const juce::MouseEvent& event)
{
    UIContainer::mouseDown (event);
    if (event.mods.isRightButtonDown())
        return;
    // Each left press opens a new undo transaction, so a click or a drag is undone as one step.
    if (parameterState != nullptr && parameterState->undoManager != nullptr)
        parameterState->undoManager->beginNewTransaction();
    dragged = false;
    // Recorded at the press, so mouseUp toggles from the state the step had before it was pressed.
    wasOn = hostParameter != nullptr
            && HostParameters::getPlainValue (*hostParameter) > hostParameter->getNormalisableRange().start;
}

void StepSequencerStep::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || getHeight() <= 0)
        return;
    const auto h = (float) getHeight();
    // Vertical moves of up to half a percent of the height count as a click, not a drag; on a
    // 200-pixel step that is one pixel.
    if ((float) std::abs (event.getDistanceFromDragStartY()) / h <= 0.005f)
        return;
    dragged = true;
    if (hostParameter != nullptr)
    {
        // The pointer's height from the bottom gives the level: y 50 on a 200-pixel step writes
        // the plain value at 0.75 of the range.
        const auto proportion = juce::jlimit (0.0f, 1.0f, 1.0f - (float) event.y / h);
        writeHostValue (parameterState, hostParameter, hostParameter->convertFrom0to1 (proportion), false);
    }
}

void StepSequencerStep::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || dragged || hostParameter == nullptr)
        return;
    writeHostValue (parameterState, hostParameter, hostParameter->convertFrom0to1 (wasOn ? 0.0f : 1.0f), false);
}

//==============================================================================
StepSequencerContainer::StepSequencerContainer (Parameter* firstStep, std::vector<Parameter*> linked, std::string titleText)
    : UIContainer (firstStep, std::move (titleText))
{
    polled = true;
    setInterceptsMouseClicks (false, true);

    linked.insert (linked.begin(), firstStep);
    for (auto* p : linked)
    {
        // A null parameter still gets a step, with no id and no host parameter, and it paints an
        // empty outline.
        auto step = std::make_unique<StepSequencerStep> (p, p != nullptr ? p->id : std::string());
        addAndMakeVisible (*step);
        steps.push_back (std::move (step));
    }
}

StepSequencerContainer::~StepSequencerContainer() = default;

void StepSequencerContainer::resized()
{
    UIContainer::resized();
    const auto body = getBodyBounds();
    for (auto& step : steps)
        step->setVisible (false);
    if (stepCount <= 0)
        return;

    const auto stepWidth = (float) body.getWidth() / (float) stepCount;
    // Only the steps that exist are laid out when there are fewer than stepCount.
    const auto shown = std::min ((std::size_t) stepCount, steps.size());
    for (std::size_t i = 0; i < shown; ++i)
    {
        // A body 330 wide with 16 steps gives a step width of 20.625; each x is truncated, so the
        // steps start at 0, 20, 41 and so on, each drawn 20 wide.
        steps[i]->setBounds ((int) ((float) i * stepWidth + (float) body.getX()), body.getY(), (int) stepWidth, body.getHeight());
        steps[i]->setVisible (true);
    }
}

void StepSequencerContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    for (auto& step : steps)
    {
        step->attach (state);
        step->delegate = delegate;
    }
}

void StepSequencerContainer::refresh()
{
    repaint();
    for (auto& step : steps)
        step->refresh();
}
