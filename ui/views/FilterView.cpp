/*
 * A single-filter XY view: the x parameter is the frequency and the y parameter the resonance,
 * drawn as a response with a text readout. refresh compares the two live atomics with the values
 * last shown, runs a pending write of both parameters and, when something changed or needsRepaint
 * was set, clears the cached paths and repaints. paint rebuilds the paths only when responsePath
 * is empty, reading the host values and updating the readout at the same time. The x parameter is
 * written in note space; other parameters use the base XYControlView mapping.
 */
#include "ui/views/FilterView.h"

#include "dsp/maths/NoteScale.h"
#include "processor/HostParameters.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>

FilterView::FilterView() : readout (std::make_unique<juce::Label>())
{
    editing = true;
    readout->setJustificationType (juce::Justification::centredLeft);
    readout->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*readout);
}

FilterView::~FilterView() = default;

juce::String FilterView::readoutText (float frequency, float resonance)
{
    const auto f = std::isnan (frequency) ? FilterAxis::minFrequency : std::clamp (frequency, FilterAxis::minFrequency, FilterAxis::maxFrequency);
    const auto q = std::isnan (resonance) ? 0.0f : std::clamp (resonance, -FilterAxis::rangeDb, FilterAxis::rangeDb);
    // Example: 999.6 Hz and 3 dB give "F: 1000Hz / Q: 3.00dB"; a NaN frequency shows as 12 Hz and
    // a NaN resonance as 0.00 dB.
    return "F: " + juce::String::formatted ("%.0f", (double) f) + "Hz / Q: " + juce::String (q, 2) + "dB";
}

void FilterView::setValueFromProportion (float p, juce::RangedAudioParameter* parameter, const ParameterSpan* span)
{
    // Only the x parameter is a frequency; null or any other parameter goes to the base mapping.
    if (parameter != nullptr && parameter == xParameter)
        setFrequencyFromProportion (p, parameter, span);
    else
        XYControlView::setValueFromProportion (p, parameter, span);
}

void FilterView::refresh()
{
    const auto takeLive = [this] (const std::atomic<float>* live, float& shown)
    {
        if (live == nullptr)
            return;
        const auto v = live->load (std::memory_order_relaxed);
        // An exact comparison: any change in the stored float, however small, invalidates both
        // paths.
        if (v != shown)
        {
            responsePath.clear();
            livePath.clear();
            shown = v;
            needsRepaint = true;
        }
    };
    takeLive (xLiveValue, xShownLive);
    takeLive (yLiveValue, yShownLive);

    // exchange clears the request, so one pending write runs writeBothParameters once.
    if (restWritePending.exchange (false))
        writeBothParameters();
    // exchange clears the flag in the same step, so a flag set from another thread is neither lost
    // nor repainted twice; clearing the paths makes paint rebuild them.
    if (needsRepaint.exchange (false))
    {
        responsePath.clear();
        livePath.clear();
        repaint();
    }
}

void FilterView::resized()
{
    // The paths are built for the old size, so they are dropped; the readout uses 80% of the UI
    // font height, placed a third of a font height below the top.
    responsePath.clear();
    livePath.clear();
    const auto font = getUIFont();
    const auto f = font.getHeight();
    readout->setFont (font.withHeight (0.8f * f));
    readout->setBounds (0, (int) (f / 3.0f), getWidth(), (int) f);
}

juce::Path FilterView::buildPath (float frequency, float resonance) const
{
    FilterSection section;
    section.frequency = frequency;
    section.resonance = resonance;
    section.type = filterType;
    ResponseStyle style;
    style.stages = stages;
    // Every filter type other than 0 closes its path through the right edge's mid-height before
    // reaching the bottom corner.
    style.throughMiddle = filterType != 0;
    return buildResponsePath (&section, 1, style, (float) getWidth(), (float) getHeight());
}

void FilterView::paint (juce::Graphics& g)
{
    const auto t = getLineThickness();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The live response is drawn only when the view is not dimmed and a live source has been
    // attached.
    const auto showLive = ! dimmed && xLiveValue != nullptr;

    // An empty responsePath marks the cache as stale; resized and refresh clear it.
    if (responsePath.isEmpty())
    {
        // Read guarded: the view may paint before its container attached it.
        const auto frequency = xParameter != nullptr ? HostParameters::getPlainValue (*xParameter) : minFrequency;
        const auto resonance = yParameter != nullptr ? HostParameters::getPlainValue (*yParameter) : 0.0f;
        readout->setText (readoutText (frequency, resonance), juce::dontSendNotification);
        responsePath = buildPath (frequency, resonance);
        if (showLive)
            livePath = buildPath (noteToFrequency (xShownLive), yShownLive);
    }

    paintResponse (g, responsePath, showLive ? &livePath : nullptr, accentColour, dimmed, h, t);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), t * 0.5f);
}
