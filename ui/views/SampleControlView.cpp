/*
 * Shows three draggable bracket cursors (start, end, loop) over a sample display, plus a shaded
 * loop region and a zoom-anchor line. Each cursor turns a drag into a 0..1 fraction of its
 * parent's width and reports it through its delegate pointer, which is this control view. The view
 * then forwards the value by index to the owner's start, end or loop callback, lays the cursors
 * out again and repaints. Kind 0 cursors place their left edge at their position, and kind 1
 * cursors place their right edge there.
 */
#include "ui/views/SampleControlView.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>

SampleCursor::SampleCursor (std::int32_t cursorKind, std::int32_t cursorIndex, juce::Colour colour) : kind (cursorKind), index (cursorIndex)
{
    accentColour = colour;
}

SampleCursor::~SampleCursor() = default;

void SampleCursor::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // While a drag is in progress, the cursor is drawn in the light colour instead of its accent
    // colour.
    const auto colour = dragging ? Palette::light : accentColour;
    juce::Path bracket;
    // Kind 0 opens to the right, so its vertical stroke lies at x = 0, on the cursor's position.
    // Kind 1 mirrors this, with its stroke at x = w.
    if (kind == 0)
    {
        bracket.startNewSubPath (w, 0.0f);
        bracket.lineTo (0.0f, 0.0f);
        bracket.lineTo (0.0f, h);
        bracket.lineTo (w, h);
    }
    else
    {
        bracket.startNewSubPath (0.0f, 0.0f);
        bracket.lineTo (w, 0.0f);
        bracket.lineTo (w, h);
        bracket.lineTo (0.0f, h);
    }
    g.setColour (colour);
    g.strokePath (bracket, juce::PathStrokeType (2.0f * getLineThickness()));
    // The fill fades from the full colour at the bracket's vertical stroke to transparent at the
    // far edge, so it always fades away from the position.
    const auto edge = kind == 0 ? 0.0f : w;
    g.setGradientFill (juce::ColourGradient (colour, edge, 0.0f, colour.withAlpha (0.0f), w - edge, 0.0f, false));
    g.fillAll();
}

void SampleCursor::mouseDown (const juce::MouseEvent& e)
{
    // Only the left button starts drag state; other buttons leave the cursor unchanged.
    if (! e.mods.isLeftButtonDown())
        return;
    dragging = true;
    repaint();
}

void SampleCursor::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;
    dragging = false;
    repaint();
}

void SampleCursor::mouseDrag (const juce::MouseEvent& e)
{
    auto* parent = getParentComponent();
    if (! e.mods.isLeftButtonDown() || parent == nullptr || parent->getWidth() <= 0)
        return;
    // The x is taken relative to the parent so the position is a fraction of the parent's width,
    // not of this narrow cursor. For example, x = 150 in a 600-wide parent gives 0.25, and drags
    // past either edge clamp to 0 or 1.
    const auto x = e.getEventRelativeTo (parent).position.x;
    position = std::clamp (x / (float) parent->getWidth(), 0.0f, 1.0f);
    // The cursor does not move itself here; the delegate's cursorMoved lays it out again from the
    // new position.
    if (delegate != nullptr)
        delegate->cursorMoved (index, position);
}

SampleControlView::SampleControlView (SampleControlViewDelegate* ownerDelegate) : owner (ownerDelegate)
{
    setInterceptsMouseClicks (false, true);
    // Cursors are pushed in CursorIndex order, so cursors[startCursor], cursors[endCursor] and
    // cursors[loopCursor] match each cursor's own index.
    cursors.push_back (std::make_unique<SampleCursor> (0, startCursor, Palette::coral));
    cursors.push_back (std::make_unique<SampleCursor> (1, endCursor, Palette::yellow));
    cursors.push_back (std::make_unique<SampleCursor> (0, loopCursor, Palette::orange));
    // The end cursor starts at the right edge; the start and loop cursors keep their default of 0.
    cursors[endCursor]->position = 1.0f;
    for (auto& item : cursors)
    {
        item->delegate = this;
        addAndMakeVisible (*item);
    }
}

SampleControlView::~SampleControlView() = default;

void SampleControlView::cursorMoved (std::int32_t index, float position)
{
    if (owner != nullptr)
    {
        if (index == startCursor)
            owner->startPositionChanged (position);
        else if (index == endCursor)
            owner->endPositionChanged (position);
        else if (index == loopCursor)
            owner->loopPositionChanged (position);
    }
    // The owner is told first, then the bounds are recomputed from every cursor's position, so the
    // dragged cursor follows the mouse.
    resized();
    repaint();
}

void SampleControlView::resized()
{
    const auto w = (float) getWidth();
    const auto t = getLineThickness() * cursorWidth;
    for (auto& item : cursors)
    {
        // With w = 800, position 0.5 and t = 14, a kind 0 cursor spans 400..414 and a kind 1
        // cursor spans 386..400. Both therefore meet at the position.
        const auto x = item->kind == 0 ? w * item->position : w * item->position - t;
        item->setBounds ((int) x, 0, (int) t, getHeight());
    }
}

void SampleControlView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    if (showLoop)
    {
        const auto a = cursors[loopCursor]->position;
        const auto b = cursors[endCursor]->position;
        // f insets the top corners from each end. loopFade 0 gives a rectangle from the loop
        // cursor to the end cursor. loopFade 1 gives a triangle: with a = 0.25, b = 0.75 and w =
        // 800, f = 200, so both top corners meet at x = 400.
        const auto f = (b - a) * w * 0.5f * loopFade;
        juce::Path region;
        region.startNewSubPath (w * a, h);
        region.lineTo (w * b, h);
        region.lineTo (w * b - f, 0.0f);
        region.lineTo (w * a + f, 0.0f);
        region.closeSubPath();
        g.setColour (Palette::withAlphaByte (Palette::accent, 0x33));
        g.fillPath (region);
    }
    if (showAnchor)
    {
        const auto t = getLineThickness();
        g.setColour (Palette::orange);
        // The anchor line is one line thickness wide, centred on anchorPosition times the width.
        g.fillRect (juce::Rectangle<float> (w * anchorPosition - 0.5f * t, 0.0f, t, h));
    }
}
