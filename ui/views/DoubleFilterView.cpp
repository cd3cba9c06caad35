/*
 * Shows the combined response of two filters, each with a draggable handle and a text readout.
 * Listener callbacks reach configure, which only stores proportions or switch states and raises
 * needsRepaint. The owner's periodic refreshLiveValue consumes that flag: it moves the handles to
 * the host values unless a drag is active, clears the cached response and repaints. paint rebuilds
 * the labels, handles and response paths only when the cached path is empty. A press picks the
 * nearer enabled filter, and dragging writes frequency and resonance or gain straight to the host
 * parameters.
 */
#include "ui/views/DoubleFilterView.h"

#include "dsp/maths/NoteScale.h"
#include "dsp/parameters/Parameter.h"
#include "processor/HostParameters.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>
#include <cmath>

namespace
{
// A null parameter gives a null span, which idMatches then never matches.
std::unique_ptr<ParameterSpan> spanOf (const Parameter* parameter)
{
    return parameter != nullptr ? std::make_unique<ParameterSpan> (*parameter) : nullptr;
}

float clampFrequency (float f) noexcept
{
    // NaN falls back to the lowest frequency; any other value is clamped to the axis range.
    return std::isnan (f) ? FilterAxis::minFrequency : std::clamp (f, FilterAxis::minFrequency, FilterAxis::maxFrequency);
}

float clampResonance (float q) noexcept
{
    // NaN falls back to 0 dB; any other value is clamped to ±rangeDb.
    return std::isnan (q) ? 0.0f : std::clamp (q, -FilterAxis::rangeDb, FilterAxis::rangeDb);
}

bool idMatches (const std::unique_ptr<ParameterSpan>& span, const juce::String& id)
{
    return span != nullptr && span->hostId == id;
}
} // namespace

DoubleFilterView::DoubleFilterView (const FilterGroup& groupA, const FilterGroup& groupB)
    : sourcesA (groupA), sourcesB (groupB), labelA (std::make_unique<juce::Label>()), labelB (std::make_unique<juce::Label>())
{
    for (int i = 0; i < 4; ++i)
    {
        spansA[(size_t) i] = spanOf (groupA[(size_t) i]);
        spansB[(size_t) i] = spanOf (groupB[(size_t) i]);
    }
    labelA->setJustificationType (juce::Justification::centredRight);
    labelB->setJustificationType (juce::Justification::centredLeft);
    // The labels ignore presses so that they reach the view underneath.
    for (auto* label : { labelA.get(), labelB.get() })
    {
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
}

DoubleFilterView::~DoubleFilterView() = default;

// Either switch may be null. If the view already has a size, it is laid out again at once, since
// resized is what places the switches.
void DoubleFilterView::setSwitches (juce::Component* switchOfA, juce::Component* switchOfB)
{
    switchA = switchOfA;
    switchB = switchOfB;
    for (auto* s : { switchA, switchB })
        if (s != nullptr)
            addAndMakeVisible (*s);
    if (! getLocalBounds().isEmpty())
        resized();
}

// With both filters enabled, the nearer handle by squared distance wins and a tie goes to B. For
// example, a press at (10, 0) with A at (0, 0) and B at (20, 0) gives 1. It returns -1 when
// neither filter is enabled.
int DoubleFilterView::chooseFilter (juce::Point<int> press, juce::Point<int> handleOfA, juce::Point<int> handleOfB, bool aEnabled, bool bEnabled) noexcept
{
    if (aEnabled && bEnabled)
    {
        const auto dA = press.getDistanceSquaredFrom (handleOfA);
        const auto dB = press.getDistanceSquaredFrom (handleOfB);
        return dA < dB ? 0 : 1;
    }
    if (aEnabled)
        return 0;
    if (bEnabled)
        return 1;
    return -1;
}

// The frequency is rounded to whole hertz and the resonance shown to one decimal. For example,
// 1234.6 and 3.04 give "1235 Hz" and "3.0 dB" on two lines.
juce::String DoubleFilterView::readoutText (float frequency, float resonance)
{
    return juce::String::formatted ("%.0f", (double) clampFrequency (frequency)) + " Hz\n" + juce::String (clampResonance (resonance), 1) + " dB";
}

// The fallback covers a view whose host parameters are not yet set.
float DoubleFilterView::hostValue (const std::array<juce::RangedAudioParameter*, 4>& host, int entry, float fallback) const
{
    const auto* p = host[(size_t) entry];
    return p != nullptr ? HostParameters::getPlainValue (*p) : fallback;
}

// Frequency parameters of either filter go to setFrequencyFromProportion. Any other parameter is
// mapped linearly, so p = 0.75 over -24..24 gives 12.
void DoubleFilterView::setValueFromProportion (float p, juce::RangedAudioParameter* parameter, const ParameterSpan* span)
{
    if (parameter == nullptr || span == nullptr)
        return;
    if (parameter == hostA[frequencyEntry] || parameter == hostB[frequencyEntry])
        setFrequencyFromProportion (p, parameter, span);
    else
        HostParameters::setPlainValueNotifyingHost (*parameter, span->start + (span->end - span->start) * p);
}

// A zero-width range stores 0 instead of dividing. Otherwise v = 2.5 over 0..10 stores 0.25.
void DoubleFilterView::valueToProportion (float v, std::atomic<float>* target, const ParameterSpan* span)
{
    if (target == nullptr || span == nullptr)
        return;
    const auto range = span->end - span->start;
    target->store (range == 0.0f ? 0.0f : (v - span->start) / range);
}

void DoubleFilterView::configure (const juce::String& parameterId, float value)
{
    // May run on any thread: store and flag only. The handles move and the
    // response is rebuilt from the host values at the next refresh.
    if (idMatches (spansA[frequencyEntry], parameterId))
        valueToProportion (value, &proportionA[0], spansA[frequencyEntry].get());
    else if (idMatches (spansA[resonanceEntry], parameterId))
        valueToProportion (value, &proportionA[1], spansA[resonanceEntry].get());
    else if (idMatches (spansB[frequencyEntry], parameterId))
        valueToProportion (value, &proportionB[0], spansB[frequencyEntry].get());
    else if (idMatches (spansB[resonanceEntry], parameterId))
        valueToProportion (value, &proportionB[1], spansB[resonanceEntry].get());
    else if (idMatches (spansA[switchEntry], parameterId))
        enabledA = value != 0.0f;
    else if (idMatches (spansB[switchEntry], parameterId))
        enabledB = value != 0.0f;
    // The flag is raised for every id, matched or not.
    needsRepaint = true;
}

// A changed live value clears both cached paths, so the next paint rebuilds them.
void DoubleFilterView::refreshLiveValue()
{
    for (size_t i = 0; i < liveValues.size(); ++i)
    {
        if (liveValues[i] == nullptr)
            continue;
        const auto v = liveValues[i]->load (std::memory_order_relaxed);
        if (v != shownLive[i])
        {
            responsePath.clear();
            livePath.clear();
            shownLive[i] = v;
            needsRepaint = true;
        }
    }
    // The exchange reads and clears the flag in one step. A flag raised by another thread after
    // this point stays set for the next refresh.
    if (needsRepaint.exchange (false))
    {
        // During a drag the handle follows the pointer, and re-reading host values here would pull
        // it back.
        if (! dragging)
            updateHandles();
        responsePath.clear();
        repaint();
    }
}

void DoubleFilterView::updateHandles()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Resonance is clamped before placing the handle, and both coordinates are truncated to int.
    const auto centre = [&] (const std::array<juce::RangedAudioParameter*, 4>& host)
    {
        const auto f = hostValue (host, frequencyEntry, minFrequency);
        const auto q = clampResonance (hostValue (host, resonanceEntry, 0.0f));
        return juce::Point<int> ((int) FilterAxis::frequencyToX (f, w, minFrequency, octaves),
                                 (int) FilterAxis::levelToY (q, h, rangeDb));
    };
    handleA = centre (hostA);
    handleB = centre (hostB);
}

void DoubleFilterView::resized()
{
    responsePath.clear();
    const auto font = getUIFont();
    const auto f = font.getHeight();
    const auto s = getStrokeWidth();
    const auto w = (float) getWidth();
    const auto toInt = [] (float x, float y, float width, float height)
    { return juce::Rectangle<float> (x, y, width, height).toNearestInt(); };

    // Switch B sits at the top left and switch A at the top right. Each label is placed on the
    // same side and justified toward the near edge.
    if (switchB != nullptr)
        switchB->setBounds (toInt (s, s, 2.5f * f, f));
    if (switchA != nullptr)
        switchA->setBounds (toInt (w - 2.5f * f - s, s, 2.5f * f, f));
    // With switches, the labels sit below them and are two lines tall. Without switches, the
    // labels take the switches' slots.
    if (switchB != nullptr)
    {
        labelB->setBounds (toInt (s, s + f, 5.0f * f, 2.0f * f));
        labelA->setBounds (toInt (w - 5.0f * f - s, s + f, 5.0f * f, 2.0f * f));
    }
    else
    {
        labelB->setBounds (toInt (s, s, 2.5f * f, f));
        labelA->setBounds (toInt (w - 2.5f * f - s, s, 2.5f * f, f));
    }
    labelA->setFont (font.withHeight (0.8f * f));
    labelB->setFont (font.withHeight (0.8f * f));
    // The handles are placed again for the new size.
    updateHandles();
}

void DoubleFilterView::updateLabel (juce::Label& label, bool enabled, float frequency, float resonance)
{
    label.setColour (juce::Label::textColourId, enabled ? juce::Colours::white : Palette::grey);
    label.setText (readoutText (frequency, resonance), juce::dontSendNotification);
}

void DoubleFilterView::paint (juce::Graphics& g)
{
    const auto t = getLineThickness();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const bool aOn = enabledA, bOn = enabledB;
    // The live overlay is drawn only when every live source is set.
    const auto liveSet = std::all_of (liveValues.begin(), liveValues.end(), [] (auto* p) { return p != nullptr; });
    const auto showLive = ! dimmed && liveSet;

    if (responsePath.isEmpty())
    {
        // Every host read is guarded: the view may paint before its container attached it.
        const auto fA = hostValue (hostA, frequencyEntry, minFrequency), qA = hostValue (hostA, resonanceEntry, 0.0f);
        const auto fB = hostValue (hostB, frequencyEntry, minFrequency), qB = hostValue (hostB, resonanceEntry, 0.0f);
        updateLabel (*labelA, aOn, fA, qA);
        updateLabel (*labelB, bOn, fB, qB);

        const auto d = 0.45f * (float) labelA->getHeight();
        const auto ellipseAt = [&] (float f, float q, bool large)
        {
            const auto size = large ? 1.15f * d : d;
            juce::Path p;
            p.addEllipse (FilterAxis::frequencyToX (f, w, minFrequency, octaves) - size * 0.5f,
                          FilterAxis::levelToY (clampResonance (q), h, rangeDb) - size * 0.5f, size, size);
            return p;
        };
        // Hovering enlarges the nearer handle when both filters are enabled, and otherwise the
        // only enabled one.
        const auto largeA = hovered && (aOn && bOn ? nearestIsA : aOn);
        const auto largeB = hovered && (aOn && bOn ? ! nearestIsA : bOn);
        handlePathA = aOn ? ellipseAt (fA, qA, largeA) : juce::Path();
        handlePathB = bOn ? ellipseAt (fB, qB, largeB) : juce::Path();

        ResponseStyle style;
        style.lowestDb = -rangeDb;
        style.highestDb = rangeDb;
        std::array<FilterSection, 2> sections;
        sections[0] = { fA, qA, hostValue (hostA, gainEntry, 0.0f), typeA, aOn };
        sections[1] = { fB, qB, hostValue (hostB, gainEntry, 0.0f), typeB, bOn };
        responsePath = buildResponsePath (sections.data(), 2, style, w, h);
        if (showLive)
        {
            // Live entries 0 and 3 are notes turned into frequencies. The other four are passed
            // through as they are.
            sections[0] = { noteToFrequency (shownLive[0]), shownLive[1], shownLive[2], typeA, aOn };
            sections[1] = { noteToFrequency (shownLive[3]), shownLive[4], shownLive[5], typeB, bOn };
            livePath = buildResponsePath (sections.data(), 2, style, w, h);
        }
    }

    // The response is drawn dimmed when the view is dimmed or both filters are off.
    paintResponse (g, responsePath, showLive ? &livePath : nullptr, accentColour, dimmed || ! (aOn || bOn), h, t);

    g.setColour (handleColourA);
    g.fillPath (handlePathA);
    g.setColour (handleColourB);
    g.fillPath (handlePathB);
    g.setColour (juce::Colours::white);
    g.strokePath (handlePathA, juce::PathStrokeType (t));
    g.strokePath (handlePathB, juce::PathStrokeType (t));

    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), t * 0.5f);
}

// The result equals nearestIsA = dA < dB, so ties go to B. A repaint is flagged only when the
// choice flips.
void DoubleFilterView::mouseMove (const juce::MouseEvent& e)
{
    pointer = e.getPosition();
    const auto dA = pointer.getDistanceSquaredFrom (handleA);
    const auto dB = pointer.getDistanceSquaredFrom (handleB);
    const auto before = nearestIsA;
    if (! nearestIsA && dA < dB)
        nearestIsA = true;
    else if (nearestIsA && dA >= dB)
        nearestIsA = false;
    if (nearestIsA != before)
        needsRepaint = true;
}

void DoubleFilterView::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    pointer = e.getPosition();
    needsRepaint = true;
}

void DoubleFilterView::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    needsRepaint = true;
}

void DoubleFilterView::mouseDown (const juce::MouseEvent& e)
{
    // Right-button presses and events routed from child components are ignored.
    if (e.mods.isRightButtonDown() || e.eventComponent != this)
        return;
    dragging = true;
    // The undo transaction begins before the filter is chosen.
    if (parameterState != nullptr && parameterState->undoManager != nullptr)
        parameterState->undoManager->beginNewTransaction();

    const auto chosen = chooseFilter (e.getPosition(), handleA, handleB, enabledA, enabledB);
    if (chosen < 0)
    {
        dragging = false;
        return;
    }
    draggingA = chosen == 0;
    (draggingA ? handleA : handleB) = e.getPosition();
    applyDrag (e);
}

void DoubleFilterView::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    applyDrag (e);
}

// Once dragging is cleared, the next refresh moves the handles back to the host values.
void DoubleFilterView::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void DoubleFilterView::applyDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    // Width and height are at least 1, so the division cannot be by zero. Y runs bottom-up: on a
    // 200 × 100 view, a press at (50, 25) gives px = 0.25 and py = 0.75.
    const auto w = (float) std::max (getWidth(), 1);
    const auto h = (float) std::max (getHeight(), 1);
    const auto px = std::clamp ((float) e.x / w, 0.0f, 1.0f);
    const auto py = std::clamp (1.0f - (float) e.y / h, 0.0f, 1.0f);

    auto& host = draggingA ? hostA : hostB;
    auto& spans = draggingA ? spansA : spansB;
    auto& proportion = draggingA ? proportionA : proportionB;
    const auto type = draggingA ? typeA : typeB;
    proportion[0] = px;
    proportion[1] = py;
    setValueFromProportion (px, host[frequencyEntry], spans[frequencyEntry].get());
    // Peak filters that have a gain parameter take the vertical drag as gain; every other filter
    // takes it as resonance.
    auto* vertical = host[gainEntry] != nullptr && type == TorvinDSP::biquadPeak ? host[gainEntry] : host[resonanceEntry];
    setValueFromProportion (py, vertical, spans[resonanceEntry].get());
    (draggingA ? handleA : handleB) = e.getPosition();
    // Clearing the cached path makes the next paint rebuild it from the new host values.
    responsePath.clear();
    repaint();
}
