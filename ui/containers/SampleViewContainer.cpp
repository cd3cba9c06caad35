/*
 * Ties a SampleView to eight bound parameters and writes its cursor drags back. The constructor
 * stores the ids; attach registers for them, resolves the three cursor host parameters and applies
 * each current value at once. Later changes arrive in parameterChanged, are converted and posted
 * per entry, and refresh applies them before serving the view's zoom reset, row repaints and row
 * layout. apply routes each entry to the view, with mode, loop switch and amount combined in
 * updateLoopCursor.
 */
#include "SampleViewContainer.h"

#include "processor/HostParameters.h"

#include <algorithm>
#include <cmath>

SampleViewContainer::SampleViewContainer (ParameterUI* display, std::vector<Parameter*> linked, std::string name)
    : UIContainer (display, std::move (name)),
      sampleView (std::make_unique<SampleView> (this))
{
    polled = true;
    addAndMakeVisible (*sampleView);
    // Entries beyond the eight are ignored; missing or null ones stay unbound with an empty id, so
    // nothing listens for them.
    for (size_t k = 0; k < boundCount && k < linked.size(); ++k)
    {
        bound[k] = linked[k];
        if (linked[k] != nullptr)
            ids[k] = juce::String::fromUTF8 (linked[k]->id.c_str(), (int) linked[k]->id.size());
    }
}

SampleViewContainer::~SampleViewContainer()
{
    // Only ids that are not empty were ever registered, so only those are removed.
    if (parameterState != nullptr)
        for (const auto& id : ids)
            if (id.isNotEmpty())
                parameterState->removeParameterListener (id, this);
}

juce::FileChooser& SampleViewContainer::getFileChooser()
{
    // Made on the first call and kept, so later calls reuse the same chooser.
    if (fileChooser == nullptr)
        fileChooser = std::make_unique<juce::FileChooser> ("Open audio file...",
                                                           juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                                                           sampleView->getAudioFileWildcard());
    return *fileChooser;
}

void SampleViewContainer::resized()
{
    UIContainer::resized();
    const auto left = getLeftMargin(), top = getTopMargin();
    sampleView->setBounds ((int) left, (int) top, (int) ((float) getWidth() - left - getRightMargin()),
                           (int) ((float) getHeight() - top - getBottomMargin()));
}

float SampleViewContainer::convert (size_t entry, float v) noexcept
{
    // A non-finite value is treated as 0, so the view never gets NaN.
    if (! std::isfinite (v))
        v = 0.0f;
    switch (entry)
    {
        case reverse:
        case mode:
        case loopSwitch: return std::round (v);
        // Decibels to a factor: 0 dB gives 1, 6 dB about 2.0, -20 dB gives 0.1.
        case gain: return std::pow (10.0f, v * 0.05f);
        // Percent to a proportion: 25 gives 0.25.
        default: return v / 100.0f;
    }
}

void SampleViewContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    parameterState = &state;
    for (const auto& id : ids)
        if (id.isNotEmpty() && state.getParameter (id) != nullptr)
            state.addParameterListener (id, this);

    // A null host here makes writeCursor drop that cursor's drags.
    firstCursorHost = hostParameterOf (state, bound[startCursor]);
    secondCursorHost = hostParameterOf (state, bound[endCursor]);
    thirdCursorHost = hostParameterOf (state, bound[loopCursor]);

    // Current values are applied directly rather than posted, so the view matches the parameters
    // before any change arrives.
    for (size_t k = 0; k < boundCount; ++k)
        if (auto* host = hostParameterOf (state, bound[k]))
            apply (k, convert (k, HostParameters::getPlainValue (*host)));
}

void SampleViewContainer::parameterChanged (const juce::String& parameterId, float newValue)
{
    // Only the first entry with a matching id takes the value.
    for (size_t k = 0; k < boundCount; ++k)
        if (ids[k] == parameterId)
        {
            pendingValues[k].post (convert (k, newValue));
            return;
        }
}

void SampleViewContainer::apply (size_t entry, float value)
{
    auto& window = *sampleView->window;
    switch (entry)
    {
        case reverse: sampleView->setReversed (value != 0.0f); break;
        // The display gain becomes each row's vertical zoom; rows are only flagged here, and
        // refresh repaints them.
        case gain:
            for (auto& row : window.waveforms)
            {
                row->verticalZoom = value;
                row->needsRebuild = true;
                row->needsRepaint = true;
            }
            break;
        // Cursor positions are clamped to 0..1.
        case startCursor: sampleView->setStartPosition (std::clamp (value, 0.0f, 1.0f)); break;
        case endCursor: sampleView->setEndPosition (std::clamp (value, 0.0f, 1.0f)); break;
        case loopCursor: sampleView->setLoopPosition (std::clamp (value, 0.0f, 1.0f)); break;
        case mode:
            modeValue = (std::int32_t) value;
            updateLoopCursor();
            break;
        case loopSwitch:
            loopCursorEnabled = (std::int32_t) value;
            updateLoopCursor();
            break;
        case amount:
            amountValue = value;
            updateLoopCursor();
            break;
        default: break;
    }
}

void SampleViewContainer::updateLoopCursor()
{
    auto& controls = *sampleView->window->controls;
    // Example: loop switch on with mode 1 shows the loop cursor; mode 2 hides it whatever the
    // switch says.
    const auto shown = loopCursorEnabled != 0 && modeValue != 2;
    controls.showLoop = shown;
    controls.cursors[SampleControlView::loopCursor]->setVisible (shown);
    // Only mode 0 fades the loop: there an amount of 0.25 gives a fade of 0.25; any other mode
    // gives 0.
    controls.loopFade = modeValue != 0 ? 0.0f : amountValue;
    controls.repaint();
}

void SampleViewContainer::refresh()
{
    // Each posted slot is applied, in entry order, before the view's own pending work.
    for (size_t k = 0; k < boundCount; ++k)
    {
        float value = 0.0f;
        if (pendingValues[k].take (value))
            apply (k, value);
    }

    if (sampleView->zoomResetPending)
    {
        sampleView->offset = { 0.0f, 0.0f };
        sampleView->zoom = { 1.0f, 1.0f };
        // After offset and zoom go back to their defaults, the zoom is anchored at the pointer.
        sampleView->anchor = sampleView->pointer;
        sampleView->updateZoom();
        sampleView->zoomResetPending = false;
    }

    auto& window = *sampleView->window;
    for (auto& row : window.waveforms)
        if (row->needsRepaint)
        {
            // Each flagged row repaints once and has its flag lowered.
            row->needsRepaint = false;
            row->repaint();
        }

    if (window.layoutChanged)
    {
        // Example: with four rows and numVisibleRows 2, rows 0 and 1 show and rows 2 and 3 hide;
        // the window then lays out again.
        for (size_t i = 0; i < window.waveforms.size(); ++i)
            window.waveforms[i]->setVisible ((std::uint64_t) i < window.numVisibleRows);
        window.resized();
        window.layoutChanged = false;
    }
}

void SampleViewContainer::writeCursor (juce::RangedAudioParameter* host, float position)
{
    // A continuous drag: written like an automation move, without a transaction of its own.
    if (host != nullptr)
        HostParameters::setPlainValueNotifyingHost (*host, position * 100.0f);
}

void SampleViewContainer::startPositionChanged (float position) { writeCursor (firstCursorHost, position); }
void SampleViewContainer::endPositionChanged (float position) { writeCursor (secondCursorHost, position); }
void SampleViewContainer::loopPositionChanged (float position) { writeCursor (thirdCursorHost, position); }
