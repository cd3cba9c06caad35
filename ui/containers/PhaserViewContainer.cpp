/*
 * Draws a phaser display inside a bowed frame and turns horizontal drags into frequency changes.
 * attach records the state and the frequency's host parameter; resized drops the cached frame,
 * which paint rebuilds before clipping the grid and notch bands to it. Grid lines and notches are
 * placed by static helpers that map notes onto the span minimumNote..maximumNote. mouseDown opens
 * an undo transaction and records the start note, and mouseDrag writes a new frequency measured
 * from it.
 */
#include "PhaserViewContainer.h"

#include "dsp/maths/NoteScale.h"
#include "processor/HostParameters.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>
#include <cmath>

PhaserViewContainer::PhaserViewContainer (Parameter* mainParameter, Parameter* frequency, std::string name)
    : UIContainer (mainParameter, std::move (name)),
      frequencyParameter (frequency)
{
}

PhaserViewContainer::~PhaserViewContainer() = default;

void PhaserViewContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    parameterState = &state;
    frequencyHost = hostParameterOf (state, frequencyParameter);
}

void PhaserViewContainer::resized()
{
    UIContainer::resized();
    // The frame depends on the size, so it is cleared here and rebuilt on the next paint.
    outline.clear();
}

float PhaserViewContainer::gridProportion (float frequency, int minimumNote, int maximumNote) noexcept
{
    // Example with the default span 13..138: 440 Hz is note 69, giving (69 - 13) / 125 = 0.448;
    // 1000 Hz is about note 83.2, giving about 0.56. Zero gives minus infinity and clamps to 0,
    // and a negative frequency gives NaN, which maps to 0.
    const auto note = 12.0f * std::log2 (frequency / 440.0f) + 69.0f;
    const auto p = (note - (float) minimumNote) / (float) (maximumNote - minimumNote);
    return std::isnan (p) ? 0.0f : std::clamp (p, 0.0f, 1.0f);
}

float PhaserViewContainer::notchProportion (int k, int count, float note, float depth, int minimumNote, int maximumNote) noexcept
{
    // Notches spread symmetrically about the note: with count 2 the arguments are -0.5 and 0.5,
    // giving spreads of about +0.55 and -0.55, and with count 1 the single notch sits on the note.
    // For k in 0..count-1 the argument stays below 1 in size, so atanh stays finite.
    const auto spread = -std::atanh (2.0f * ((float) k - (float) (count - 1) * 0.5f) / (float) count);
    // At depth 24 the scale is 1; a lower depth shrinks it and so widens the spread.
    const auto scale = std::pow (10.0f, (depth - 24.0f) * 0.05f * 0.8f);
    return (spread * 1.3f / scale + note - (float) minimumNote) / (float) (maximumNote - minimumNote);
}

juce::Path PhaserViewContainer::outlineFor (int w, int h)
{
    juce::Path p;
    p.startNewSubPath (1.0f, 1.0f);
    p.lineTo (1.0f, (float) (h - 1));
    // Inset by one pixel; the bottom curve's control point at two thirds of the height bows it up,
    // the top one's at a third bows it down.
    p.quadraticTo ((float) (w / 2), (float) (2 * h / 3), (float) (w - 1), (float) (h - 1));
    p.lineTo ((float) (w - 1), 1.0f);
    p.quadraticTo ((float) (w / 2), (float) (h / 3), 1.0f, 1.0f);
    p.closeSubPath();
    return p;
}

void PhaserViewContainer::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    if (outline.isEmpty())
        outline = outlineFor (w, h);

    // The clip lasts to the end of paint, so the white frame stroke is clipped too and only its
    // inner half shows.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (outline);
    paintGrid (g, w, h);
    if (notchNotes != nullptr && notchDepths != nullptr)
        paintNotches (g, w, h);

    g.setColour (juce::Colours::white);
    g.strokePath (outline, juce::PathStrokeType (3.0f * getLineThickness(), juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void PhaserViewContainer::paintGrid (juce::Graphics& g, int w, int h) const
{
    const auto t = getLineThickness();
    const juce::PathStrokeType gridStroke (t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const auto lines = [&] (const std::vector<int>& frequencies, juce::uint8 alpha)
    {
        juce::Path p;
        for (auto f : frequencies)
        {
            const auto x = (float) w * gridProportion ((float) f, minimumNote, maximumNote);
            p.startNewSubPath (x, 0.0f);
            p.lineTo (x, (float) h);
        }
        g.setColour (juce::Colours::white.withAlpha (alpha));
        g.strokePath (p, gridStroke);
    };
    // Minor lines go first and fainter, so the major lines draw over them.
    lines (minorGridFrequencies, 0x1a);
    lines (majorGridFrequencies, 0x66);

    juce::Path centre;
    centre.startNewSubPath (0.0f, (float) (h / 2));
    centre.lineTo ((float) w, (float) (h / 2));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
    g.strokePath (centre, juce::PathStrokeType (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void PhaserViewContainer::paintNotches (juce::Graphics& g, int w, int h) const
{
    // Opacity is clamped to 0..1 before scaling, e.g. 0.5 gives lround (127.5) = 128.
    const auto alpha = notchOpacity <= 0.0f ? (juce::uint8) 0 : notchOpacity >= 1.0f ? (juce::uint8) 255 : (juce::uint8) std::lround (notchOpacity * 255.0f);
    const auto c = [alpha] (juce::Colour colour) { return colour.withAlpha (alpha); };
    juce::ColourGradient gradient (c (Palette::violet), 0.0f, 0.0f, c (Palette::coral), (float) w, 0.0f, false);
    gradient.addColour (0.2, c (Palette::accent));
    gradient.addColour (0.4, c (Palette::secondAccent));
    gradient.addColour (0.6, c (Palette::yellow));
    gradient.addColour (0.8, c (Palette::orange));

    const auto half = h / 2;
    // Half the band width: with the default width 4 on a 500-pixel display, 4 x 0.5 x 500 x 0.0022
    // = 2.2 pixels.
    const auto d = notchWidth * 0.5f * (float) w * 0.0022f;
    juce::Path bands;
    for (int j = 0; j < 2; ++j)
    {
        for (int k = 0; k < notchCount; ++k)
        {
            const auto p = notchProportion (k, notchCount, notchNotes[j], notchDepths[j], minimumNote, maximumNote);
            // Negated so that a NaN position is skipped as well as one off the display.
            if (! (p >= 0.0f && p <= 1.0f))
                continue;
            const auto x = (float) w * p;
            // j = 0 fills the top half, j = 1 the bottom half from the middle down.
            bands.addRectangle (x - d, (float) (j * half), 2.0f * d, (float) half);
        }
    }
    g.setGradientFill (gradient);
    g.fillPath (bands);
}

void PhaserViewContainer::mouseDown (const juce::MouseEvent& event)
{
    dragging = false;
    // Right-button presses and a missing frequency parameter start no drag, so mouseDrag then
    // writes nothing.
    if (event.mods.isRightButtonDown() || frequencyHost == nullptr)
        return;
    // One transaction per press, so the whole drag undoes as one step.
    if (parameterState != nullptr && parameterState->undoManager != nullptr)
        parameterState->undoManager->beginNewTransaction();
    dragOrigin = event.getPosition();
    dragStartNote = frequencyToNote (HostParameters::getPlainValue (*frequencyHost));
    dragging = true;
}

void PhaserViewContainer::mouseDrag (const juce::MouseEvent& event)
{
    // A display without width has no scale to drag along.
    if (event.mods.isRightButtonDown() || ! dragging || frequencyHost == nullptr || getWidth() <= 0)
        return;
    // Example: on a 254-pixel display a 127-pixel drag to the right adds 63.5 notes to the start
    // note; distance is measured from the press, not from the last move.
    const auto note = (float) (event.x - dragOrigin.x) / (float) getWidth() * 127.0f + dragStartNote;
    HostParameters::setPlainValueNotifyingHost (*frequencyHost, noteToFrequency (note));
}
