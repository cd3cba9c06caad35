/*
 * Draws the value grid of a step sequencer and edits its steps with the mouse. Entries give
 * horizontal lines and right-aligned labels at levels passed through displayLevel, which zooms
 * around centreValue. One label component is kept per entry slot and surplus ones are hidden.
 * Vertical lines split the width into visibleStepCount columns; stepAt and valueAt map the pointer
 * to a step index and a 0..1 value within the band of height bandHeight(). A press in the band
 * writes values while dragging. A press below it copies the pressed step's curve kind to each step
 * dragged over, or, released on that same step, cycles its kind through five.
 */
#include "CurveSequencerGrid.h"

#include "processor/HostParameters.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>
#include <cmath>

namespace
{
// The default grid has seven levels from 1 down to 0, all with line alpha 0.4 and labels above
// their lines.
std::vector<GridEntry> defaultEntries()
{
    return { { 1.0f, "1", false, 0.4f },          { 0.75f, "3/4", false, 0.4f }, { 0.6666667f, "2/3", false, 0.4f },
             { 0.5f, "1/2", false, 0.4f },        { 0.33333334f, "1/3", false, 0.4f },
             { 0.25f, "1/4", false, 0.4f },       { 0.0f, "0", false, 0.4f } };
}
} // namespace

CurveSequencerGrid::CurveSequencerGrid()
    : entries (defaultEntries())
{
    // One label per default entry; uniformLineAlpha is left false here, so the default lines are
    // drawn one by one.
    for (size_t k = 0; k < entries.size(); ++k)
    {
        addLabel();
        labels[k]->setText (entries[k].label, juce::dontSendNotification);
    }
    uniformLineAlpha = false;
}

CurveSequencerGrid::~CurveSequencerGrid() = default;

void CurveSequencerGrid::addLabel()
{
    // Labels pass clicks through to the grid and start hidden; updateLabels shows those it places.
    auto label = std::make_unique<juce::Label> (juce::String(), juce::String());
    label->setJustificationType (juce::Justification::right);
    label->setFont (labelFont);
    label->setInterceptsMouseClicks (false, false);
    addChildComponent (*label);
    labels.push_back (std::move (label));
}

void CurveSequencerGrid::setGridValues (std::vector<GridEntry> newEntries)
{
    // Labels are never removed: all texts are cleared first, so slots beyond the new entries stay
    // blank and updateLabels hides them.
    entries = std::move (newEntries);
    for (auto& label : labels)
        label->setText ({}, juce::dontSendNotification);
    while (labels.size() < entries.size())
        addLabel();

    // When every entry shares the first one's alpha, paint strokes all lines as one path. An empty
    // list also counts as uniform (front is never called), and paint guards that case.
    uniformLineAlpha = std::all_of (entries.begin(), entries.end(), [this] (const GridEntry& e) {
        return e.lineAlpha == entries.front().lineAlpha;
    });
    for (size_t k = 0; k < entries.size(); ++k)
        labels[k]->setText (entries[k].label, juce::dontSendNotification);

    updateLabels();
    repaint();
}

float CurveSequencerGrid::displayLevel (float v) const noexcept
{
    // Zooms a value about centreValue: with centre 0.5 and zoom 2, a value of 0.75 shows at 0.625
    // and 0 shows at 0.25. Zoom is floored at 0.01, so it never divides by zero.
    return (v - centreValue) / std::max (0.01f, zoom) + centreValue;
}

int CurveSequencerGrid::stepAt (int x) const noexcept
{
    if (getWidth() <= 0 || steps.empty())
        return -1;
    const auto count = std::max (1, visibleStepCount);
    // The column under x, out of at least one column, clamped to the first and to the last column
    // that has a step. With width 400, 8 columns and x 130, 2.6 floors to 2. It is -1 when there
    // is no width or no steps.
    const auto i = (int) std::floor ((float) x / (float) getWidth() * (float) count);
    return std::min (std::max (i, 0), std::min (count, (int) steps.size()) - 1);
}

float CurveSequencerGrid::valueAt (int y) const noexcept
{
    const auto band = bandHeight();
    if (band <= 0.0f)
        return 0.0f;
    // The band's top gives 1 and its bottom 0, clamped. Snapping picks the nearest displayed grid
    // level; the search starts at 1 with distance 1, so with no entries the value becomes 1.
    auto v = std::min (std::max ((band - (float) y) / band, 0.0f), 1.0f);
    if (snapToGrid.load (std::memory_order_relaxed))
    {
        auto nearest = 1.0f, distance = 1.0f;
        for (const auto& entry : entries)
        {
            const auto level = displayLevel (entry.value);
            if (std::abs (level - v) < distance)
            {
                distance = std::abs (level - v);
                nearest = level;
            }
        }
        v = nearest;
    }
    return v;
}

//==============================================================================
void CurveSequencerGrid::resized()
{
    // Labels are 6% of the view's height; each label is given the font only when it differs.
    labelFont = getUIFont().withHeight (0.06f * (float) getHeight());
    for (auto& label : labels)
        if (label->getFont() != labelFont)
            label->setFont (labelFont);
    updateLabels();
}

void CurveSequencerGrid::updateLabels()
{
    const auto w = getWidth();
    const auto band = bandHeight();
    const auto f = labelFont.getHeight();
    for (size_t k = 0; k < labels.size(); ++k)
    {
        auto& label = *labels[k];
        if (k >= entries.size())
        {
            label.setVisible (false);
            continue;
        }
        // A level zoomed below the band's bottom gets no label.
        const auto y = (1.0f - displayLevel (entries[k].value)) * band;
        if (y > band)
        {
            label.setVisible (false);
            continue;
        }
        // A label below its line starts at the line, otherwise 1.5 font heights above it; each
        // label is two font heights tall.
        const auto top = entries[k].labelBelow ? y : y - 1.5f * f;
        label.setBounds (0, (int) top, w, (int) (2.0f * f));
        label.setVisible (true);
    }
}

void CurveSequencerGrid::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto band = bandHeight();
    const auto t = getLineThickness();

    auto lineColour = [this] (const GridEntry& entry) {
        // When dimmed, every line uses alpha 0.1 in place of its own.
        return juce::Colours::white.withAlpha (dimmed ? 0.1f : 0.8f * entry.lineAlpha);
    };

    juce::Path uniformLines;
    for (const auto& entry : entries)
    {
        const auto y = (1.0f - displayLevel (entry.value)) * band;
        if (y > band)
            continue;
        if (uniformLineAlpha)
        {
            uniformLines.startNewSubPath (0.0f, y);
            uniformLines.lineTo (w, y);
        }
        else
        {
            g.setColour (lineColour (entry));
            g.drawLine (0.0f, y, w, y, 0.5f);
        }
    }
    if (uniformLineAlpha && ! entries.empty())
    {
        g.setColour (lineColour (entries.front()));
        g.strokePath (uniformLines, juce::PathStrokeType (0.5f));
    }

    const auto separatorColour = dimmed ? Palette::withAlphaByte (Palette::white, 0x66) : juce::Colours::white;
    const auto count = std::max (1, visibleStepCount);

    // Step lines on whole pixels: lines at fractional x were smeared over two columns, each
    // at its own brightness. A line thinner than a pixel keeps its weight through its opacity.
    const auto lineWidth = std::max (1, juce::roundToInt (t / 2.0f));
    // At t 1.4 the line is 1 px wide at 0.7 opacity; at t 6 it is 3 px wide at full opacity.
    const auto weight = std::min (1.0f, t / 2.0f / (float) lineWidth);
    g.setColour (separatorColour.withMultipliedAlpha (weight));
    for (int i = 1; i < count; ++i)
        g.fillRect (juce::roundToInt ((float) i * w / (float) count) - lineWidth / 2, 0, lineWidth, getHeight());
    g.setColour (separatorColour);

    juce::Path separators;
    // The horizontal line marks the band's bottom, above the strip used for curve drags; the outer
    // frame is drawn at half thickness.
    separators.startNewSubPath (0.0f, band);
    separators.lineTo (w, band);
    g.strokePath (separators, juce::PathStrokeType (t / 2.0f));
    g.drawRect (getLocalBounds().toFloat(), t / 2.0f);
}

//==============================================================================
void CurveSequencerGrid::writeValue (CurveSequencerStep& step, float newValue)
{
    // The atomic is stored first so the display follows even without a parameter; valueSpan, when
    // set, turns the proportion into a plain value.
    step.value.store (newValue, std::memory_order_relaxed);
    if (step.valueParameter == nullptr)
        return;
    const auto plain = step.valueSpan != nullptr ? step.valueSpan->fromProportion (newValue) : newValue;
    // Each single write is wrapped in its own change gesture, so every drag event reaches the host
    // as a gesture.
    step.valueParameter->beginChangeGesture();
    HostParameters::setPlainValueNotifyingHost (*step.valueParameter, plain);
    step.valueParameter->endChangeGesture();
}

void CurveSequencerGrid::writeKind (CurveSequencerStep& step, int kind)
{
    step.curveKind.store (kind, std::memory_order_relaxed);
    if (step.curveParameter == nullptr)
        return;
    step.curveParameter->beginChangeGesture();
    HostParameters::setPlainValueNotifyingHost (*step.curveParameter, (float) kind);
    step.curveParameter->endChangeGesture();
}

void CurveSequencerGrid::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    // One undo transaction per press.
    if (parameterState != nullptr && parameterState->undoManager != nullptr)
        parameterState->undoManager->beginNewTransaction();

    mouseDownPosition = event.getPosition();
    const auto band = bandHeight();
    // A press below the band starts a curve drag; with a zero-height band it never does.
    curveDrag = band > 0.0f && (band - (float) event.y) / band < 0.0f;
    dragStartStep = stepAt (event.x);
    // The press is handled as a drag at once, so a click alone writes a value; in a curve drag it
    // does nothing, because the step is the start step.
    mouseDrag (event);
}

void CurveSequencerGrid::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    const auto k = stepAt (event.x);
    if (k < 0)
        return;

    if (curveDrag)
    {
        // The step under the pointer takes the start step's kind; the start step itself is left
        // for mouseUp.
        if (k == dragStartStep || dragStartStep < 0)
            return;
        writeKind (*steps[(size_t) k], steps[(size_t) dragStartStep]->curveKind.load (std::memory_order_relaxed));
        return;
    }
    writeValue (*steps[(size_t) k], valueAt (event.y));
}

void CurveSequencerGrid::mouseUp (const juce::MouseEvent& event)
{
    // Only curve drags end here. Releasing on the pressed step advances its kind through 0..4 and
    // wraps 4 back to 0; releasing elsewhere just ends the drag.
    if (event.mods.isRightButtonDown() || ! curveDrag)
        return;
    if (dragStartStep >= 0 && stepAt (event.x) == dragStartStep)
    {
        auto& step = *steps[(size_t) dragStartStep];
        writeKind (step, (step.curveKind.load (std::memory_order_relaxed) + 1) % 5);
    }
    curveDrag = false;
}
