/*
 * Shows one fader per parameter, the first parameter followed by the linked ones. The first four
 * faders feed an ADSRShape drawn across their columns, and any further ones stand beside it,
 * titled "VELOCITY" when the parameter's id contains "Velocity". Moving a shaped fader calls
 * updateShape, which copies the four slider positions, as proportions, into the shape. resized()
 * lays the faders out in equal columns; a right click opens the control editor for the parameter
 * under it; attach binds every fader and propagates their polling.
 */
#include "ADSRContainer.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>

namespace
{
// The number of faders feeding the shape, and the number of columns the shape spans in resized().
constexpr size_t shapedFaders = 4;
} // namespace

ADSRContainer::ADSRContainer (Parameter* firstParameter, std::vector<Parameter*> linked, std::string name)
    : UIContainer (firstParameter, std::move (name)),
      shape (std::make_unique<ADSRShape>())
{
    parameters = std::move (linked);
    // Putting firstParameter at index 0 keeps parameters[i] in step with sliders[i]; entries may
    // be null, so each is checked before its id is read.
    parameters.insert (parameters.begin(), firstParameter);
    hasTitle = false;
    titleHeight = 0.0f;
    titleLabel->setVisible (false);

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        auto fader = std::make_unique<SliderContainer> (parameters[i], "", std::vector<std::string>());
        fader->marginFlags = { false, false, false, false };
        fader->resized();
        if (i < shapedFaders)
        {
            fader->removeTitle();
            // Only the shaped faders redraw the envelope; the faders beside it leave the shape
            // unchanged.
            fader->slider->onValueChange = [this] { updateShape(); };
        }
        else if (parameters[i] != nullptr && parameters[i]->id.find ("Velocity") != std::string::npos)
        {
            fader->setTitle ("VELOCITY");
        }
        addAndMakeVisible (*fader);
        sliders.push_back (std::move (fader));
    }
    addAndMakeVisible (*shape);
}

ADSRContainer::~ADSRContainer()
{
    // The attachments may still call onValueChange while the faders go.
    for (auto& fader : sliders)
        fader->slider->onValueChange = nullptr;
}

void ADSRContainer::updateShape()
{
    float values[shapedFaders] = { 0.0f, 0.0f, 0.0f, 0.0f };
    // With fewer than four faders, the missing values stay 0.
    const auto count = std::min (shapedFaders, sliders.size());
    for (size_t j = 0; j < count; ++j)
    {
        auto& s = *sliders[j]->slider;
        // Uses the slider's proportion of its length, so the shape gets positions from 0 to 1
        // whatever the range: a linear 0–10 slider at 5 gives 0.5.
        values[j] = (float) s.valueToProportionOfLength (s.getValue());
    }
    shape->attack = values[0];
    shape->decay = values[1];
    shape->sustain = values[2];
    shape->release = values[3];
    shape->repaint();
}

void ADSRContainer::resized()
{
    UIContainer::resized();
    const auto top = getTopMargin() + (hasTitle ? titleHeight : 0.0f);
    const auto left = getLeftMargin();
    const auto availableWidth = (float) getWidth() - left - getRightMargin();
    const auto bottom = (float) getHeight() - getBottomMargin();
    // The size is read before the empty check, but nothing is divided by it until faders exist.
    const auto n = (float) sliders.size();
    if (sliders.empty())
        return;

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        const auto beside = i >= shapedFaders;
        // With width 400, no margins and 5 faders, each column is 80; the fifth starts 6 pixels
        // in, at x 326, with width 74.
        const auto inset = beside ? 0.075f * (float) getWidth() / n : 0.0f;
        const auto y = beside ? getTopMargin() : top;
        sliders[i]->setBounds ((int) ((float) i * availableWidth / n + left + inset),
                               (int) y,
                               (int) (availableWidth / n - inset),
                               (int) (bottom - y));
        sliders[i]->resized();
    }

    const auto shapeTop = top + getLineThickness();
    // The shape covers the first four columns and starts one line thickness below the faders' top
    // edge.
    shape->setBounds ((int) left, (int) shapeTop, (int) (4.0f * availableWidth / n), (int) (bottom - shapeTop));
}

void ADSRContainer::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown() || delegate == nullptr)
        return;
    // The columns here use the full width, not the margin-adjusted layout: with width 400 and 5
    // parameters, x 90 falls under i 2 and edits parameters[1].
    const auto n = parameters.size();
    for (size_t i = 1; i <= n; ++i)
    {
        if (event.position.x < (float) getWidth() * (float) i / (float) n)
        {
            auto* target = parameters[i - 1];
            if (target == nullptr)
                return;
            std::vector<ControlEditorEntry> entries;
            entries.emplace_back (juce::String::fromUTF8 (target->id.c_str(), (int) target->id.size()), target);
            delegate->showControlEditor (std::move (entries));
            return;
        }
    }
}

void ADSRContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    // The container itself is polled when outputSlotOf returns non-null for its own parameter.
    if (outputSlotOf (state, parameter) != nullptr)
        polled = true;
    // A bound fader shows its parameter's value on the ticks this container passes on.
    for (auto& fader : sliders)
    {
        fader->attach (state);
        // polled is only ever raised here, never cleared, so one polled fader is enough.
        polled = polled || fader->polled;
    }
}

void ADSRContainer::setColour (juce::Colour colour)
{
    for (auto& fader : sliders)
        fader->setColour (colour);
}

void ADSRContainer::refresh()
{
    for (auto& fader : sliders)
        fader->refresh();
}
