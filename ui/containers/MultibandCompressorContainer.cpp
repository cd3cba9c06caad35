/*
 * Splits a three-band compressor display into one band container per lower/upper parameter pair,
 * each drawing a MultibandCompressorBandView. The outer container reads the output-only levels
 * parameter and hands each band two consecutive slots, marker then bar. On every tick it passes
 * its delegate down and refreshes the bands. Band listeners only set repaintPending, which refresh
 * consumes. A right click on a band offers whichever of its two parameters exist to the control
 * editor.
 */
#include "MultibandCompressorContainer.h"

namespace
{
juce::String idOf (const ParameterBase* p)
{
    // A null parameter gives an empty id.
    return p != nullptr ? juce::String::fromUTF8 (p->id.c_str(), (int) p->id.size()) : juce::String();
}
} // namespace

MultibandCompressorBandContainer::MultibandCompressorBandContainer (Parameter* lower, Parameter* upper, std::string name)
    : UIContainer (lower, std::move (name)),
      view (std::make_unique<MultibandCompressorBandView>()),
      parameterA (lower),
      parameterB (upper),
      idA (idOf (lower)),
      idB (idOf (upper))
{
    // The view reads its three flags through pointers into this band's viewFlags array.
    view->meterMuted = &viewFlags[0];
    view->showThresholds = &viewFlags[1];
    view->thresholdsFaint = &viewFlags[2];
    view->accentColour = accentColour;
    addAndMakeVisible (*view);
}

MultibandCompressorBandContainer::~MultibandCompressorBandContainer()
{
    // Listeners exist only once attach has run, so removal waits for the stored state.
    if (listenedState != nullptr)
    {
        listenedState->removeParameterListener (idA, this);
        listenedState->removeParameterListener (idB, this);
    }
}

void MultibandCompressorBandContainer::resized()
{
    UIContainer::resized();
    view->setBounds (getBodyBounds());
}

void MultibandCompressorBandContainer::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown() || delegate == nullptr)
        return;
    std::vector<ControlEditorEntry> entries;
    for (auto* p : { parameterA, parameterB })
        if (p != nullptr)
        {
            const auto label = titleFromParameterId (p->id);
            entries.emplace_back (juce::String::fromUTF8 (label.c_str(), (int) label.size()), p);
        }
    // A band with neither parameter opens no editor.
    if (! entries.empty())
        delegate->showControlEditor (std::move (entries));
}

void MultibandCompressorBandContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    view->parameterState = &state;
    view->lowerParameter = hostParameterOf (state, parameterA);
    view->upperParameter = hostParameterOf (state, parameterB);
    // Adding a listener for an id the state lacks does nothing; removing it is harmless too.
    state.addParameterListener (idA, this);
    state.addParameterListener (idB, this);
    listenedState = &state;
}

void MultibandCompressorBandContainer::parameterChanged (const juce::String&, float)
{
    repaintPending.store (true, std::memory_order_relaxed);
}

void MultibandCompressorBandContainer::refresh()
{
    if (liveValues != nullptr)
    {
        // Slot 0 carries the marker level and slot 1 the bar level; the view repaints only when
        // either changed.
        const auto marker = liveValues[0].load (std::memory_order_relaxed);
        const auto bar = liveValues[1].load (std::memory_order_relaxed);
        if (marker != view->markerLevel || bar != view->barLevel)
        {
            view->markerLevel = marker;
            view->barLevel = bar;
            view->repaint();
        }
    }
    // The exchange clears the flag, so any number of parameter changes between ticks cause one
    // repaint.
    if (repaintPending.exchange (false, std::memory_order_relaxed))
        view->repaint();
}

void MultibandCompressorBandContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
    view->accentColour = colour;
}

void MultibandCompressorBandContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    view->dimmed = shouldBeDimmed;
}

//==============================================================================
MultibandCompressorContainer::MultibandCompressorContainer (ParameterUI* levels, std::vector<Parameter*> linked, std::string name)
    : UIContainer (levels, std::move (name))
{
    polled = true;
    // The bands cover the title strip with their own titles.
    hasTitle = false;
    // With no title strip, each band gets the full height.
    titleHeight = 0.0f;
    titleLabel->setVisible (false);
    static const char* const names[bandCount] = { "LOW", "MID", "HIGH" };
    // Bands are made only for complete pairs, up to bandCount: five linked parameters give two
    // bands, and the fifth is ignored.
    for (size_t k = 0; k < bandCount && 2 * k + 1 < linked.size(); ++k)
    {
        // Even positions are the lower parameter and odd positions the upper one.
        auto band = std::make_unique<MultibandCompressorBandContainer> (linked[2 * k], linked[2 * k + 1], names[k]);
        addAndMakeVisible (*band);
        bands.push_back (std::move (band));
    }
}

MultibandCompressorContainer::~MultibandCompressorContainer() = default;

void MultibandCompressorContainer::resized()
{
    UIContainer::resized();
    if (bands.empty())
        return;
    // Bands share the width equally: 300 pixels make three bands of 100, with positions truncated
    // to whole pixels.
    const auto bandWidth = (float) getWidth() / (float) bands.size();
    for (size_t k = 0; k < bands.size(); ++k)
        bands[k]->setBounds ((int) ((float) k * bandWidth), 0, (int) bandWidth, getHeight());
}

void MultibandCompressorContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    const auto* live = outputSlotOf (state, parameter);
    const auto slots = parameter != nullptr ? parameter->outputSlotCount : 0;
    for (size_t k = 0; k < bands.size(); ++k)
    {
        auto& band = *bands[k];
        // Band k gets slots 2k and 2k + 1 only when the slot count reaches 2k + 2: with 4 slots,
        // the third band gets null and shows no levels.
        band.liveValues = live != nullptr && (std::int32_t) (2 * k + 2) <= slots ? live + 2 * k : nullptr;
        band.attach (state);
        // The delegate is copied after attaching; refresh copies it again on every tick.
        band.delegate = delegate;
    }
}

void MultibandCompressorContainer::refresh()
{
    for (auto& band : bands)
    {
        // The editor may set the delegate after attaching.
        band->delegate = delegate;
        band->refresh();
    }
}

void MultibandCompressorContainer::setColour (juce::Colour colour)
{
    for (auto& band : bands)
        band->setColour (colour);
}

void MultibandCompressorContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    // Each band also dims its view.
    for (auto& band : bands)
        band->setDimmed (shouldBeDimmed);
}
