/*
 * Draws one curve-sequencer step and the symbol strip beneath it, and keeps the step's value and
 * curve kind in line with two host parameters. The constructor turns each optional parameter
 * source into a span and an id. attach looks those ids up in the parameter state, registers
 * listeners and seeds the current value and kind. After that, parameterChanged stores later
 * changes from whatever thread calls it and raises needsRepaint. paint then reads those atomics,
 * strokes the curve that createCurve builds, fills under it and adds the flash, randomness bar and
 * playhead.
 */
#include "CurveSequencerStep.h"

#include "processor/HostParameters.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr auto pi = juce::MathConstants<float>::pi;

// The byte length is passed explicitly, so the id's bytes are read as UTF-8 without relying on a
// terminating null.
juce::String textOf (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str(), (int) text.size());
}

// Non-finite input maps to kind 0 before std::lround sees it. Otherwise the value rounds half away
// from zero, so 2.6 gives 3 and 1.5 gives 2.
int roundedKind (float value) noexcept
{
    return std::isfinite (value) ? (int) std::lround (value) : 0;
}

// The half-cosine ease from 0 to 1 at u in 0..1.
float ease (float u) noexcept
{
    // sin runs from -1 at u = 0 to 1 at u = 1; halving and adding 0.5 maps that to 0..1. For
    // example, u = 0.25 gives 0.5 × sin(-pi/4) + 0.5 ≈ 0.146.
    return 0.5f * std::sin (u * pi - pi / 2.0f) + 0.5f;
}
} // namespace

//==============================================================================
CurveSequencerStepFooter::CurveSequencerStepFooter()
{
    // Neither the footer nor any child takes presses, so they fall through to whatever lies
    // beneath.
    setInterceptsMouseClicks (false, false);
}

// The symbol fits a span s = min(0.75h, 0.5w), centred horizontally, between 25% and 75% of the
// height. For w = 40 and h = 20: s = 15, r = 3, left = 12.5, right = 27.5.
juce::Path CurveSequencerStepFooter::createSymbol (int kind, float w, float h)
{
    const auto top = 0.25f * h, bottom = 0.75f * h, mid = 0.5f * h;
    const auto s = std::min (0.75f * h, 0.5f * w);
    const auto r = s / 5.0f;
    const auto left = (w - s) / 2.0f;
    const auto right = left + s;

    juce::Path p;
    switch (kind)
    {
        // Kind 0: up, across and down, a flat hold like the flat curve that kind 0 draws in
        // createCurve.
        case 0:
            p.startNewSubPath (left, bottom);
            p.lineTo (left, top);
            p.lineTo (right, top);
            p.lineTo (right, bottom);
            break;
        // Kind 1: a half-circle marker at each end joined by a line at mid height.
        case 1:
            p.startNewSubPath (left, mid - r);
            p.addCentredArc (left, mid, r, r, 0.0f, 0.0f, -pi, false);
            p.startNewSubPath (right, mid + r);
            p.addCentredArc (right, mid, r, r, 0.0f, pi, 0.0f, false);
            p.startNewSubPath (right, mid);
            p.lineTo (left, mid);
            break;
        // Kind 2 rises and kind 3 falls, matching the step curve that goes from value up to 1 or
        // from 1 down to value.
        case 2:
            p.startNewSubPath (left, bottom);
            p.lineTo (right, top);
            break;
        case 3:
            p.startNewSubPath (left, top);
            p.lineTo (right, bottom);
            break;
        // Kind 4: end markers at bottom-left and top-right, and an eased rise sampled at 11 points
        // with the same ease that createCurve uses.
        case 4:
            p.startNewSubPath (left, bottom - r);
            p.addCentredArc (left, bottom, r, r, 0.0f, 0.0f, -pi, false);
            p.startNewSubPath (right, top + r);
            p.addCentredArc (right, top, r, r, 0.0f, pi, 0.0f, false);
            p.startNewSubPath (left, bottom);
            for (int i = 0; i <= 10; ++i)
                p.lineTo (left + s * (float) i / 10.0f, bottom + (top - bottom) * ease ((float) i / 10.0f));
            p.lineTo (right, top);
            break;
        // An unknown kind yields an empty path, which paint treats as "fill only".
        default:
            break;
    }
    return p;
}

void CurveSequencerStepFooter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (dimmed ? accentColour.withAlpha (0.2f) : accentColour);
    g.fillRect (getLocalBounds());

    // The kind is read relaxed because the step's listener may store it from the audio thread.
    const auto symbol = createSymbol (curveKind.load (std::memory_order_relaxed), w, h);
    if (symbol.isEmpty())
        return;
    g.setColour (dimmed ? Palette::withAlphaByte (Palette::white, 0x66) : juce::Colours::white);
    g.strokePath (symbol, juce::PathStrokeType (getLineThickness(), juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
CurveSequencerStep::CurveSequencerStep (std::int32_t index, Parameter* valueParameterSource, Parameter* curveParameterSource)
    : footer (std::make_unique<CurveSequencerStepFooter>()),
      valueSource (valueParameterSource),
      curveSource (curveParameterSource),
      stepIndex (index)
{
    // Either source may be null. Its span and id then stay empty, and attach skips that parameter.
    if (valueSource != nullptr)
    {
        valueSpan = std::make_unique<ParameterSpan> (*valueSource);
        valueId = textOf (valueSpan->id);
    }
    if (curveSource != nullptr)
    {
        curveSpan = std::make_unique<ParameterSpan> (*curveSource);
        curveId = textOf (curveSpan->id);
    }
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*footer);
}

// The host pointers are set non-null only when attach added the matching listener, so only
// registered listeners are removed here.
CurveSequencerStep::~CurveSequencerStep()
{
    if (parameterState != nullptr)
    {
        if (valueParameter != nullptr)
            parameterState->removeParameterListener (valueId, this);
        if (curveParameter != nullptr)
            parameterState->removeParameterListener (curveId, this);
    }
}

void CurveSequencerStep::attach (juce::AudioProcessorValueTreeState& state)
{
    if (valueSpan != nullptr)
    {
        valueParameter = state.getParameter (valueId);
        if (valueParameter != nullptr)
        {
            state.addParameterListener (valueId, this);
            // The host's plain value is normalised through the span into 0..1.
            value.store (valueSpan->toProportion (HostParameters::getPlainValue (*valueParameter)), std::memory_order_relaxed);
        }
    }
    if (curveSpan != nullptr)
    {
        curveParameter = state.getParameter (curveId);
        if (curveParameter != nullptr)
        {
            state.addParameterListener (curveId, this);
            // The footer keeps its own copy of the kind and draws from it, so both copies are
            // seeded together.
            const auto kind = roundedKind (HostParameters::getPlainValue (*curveParameter));
            curveKind.store (kind, std::memory_order_relaxed);
            footer->curveKind.store (kind, std::memory_order_relaxed);
        }
    }
    // parameterState is set last; the destructor uses it to tell whether attach ran.
    parameterState = &state;
    // The release store makes the stores above visible to any thread that reads the flag with
    // acquire ordering.
    needsRepaint.store (true, std::memory_order_release);
}

// newValue is taken as a plain value, the same way attach reads it. The flag is raised even when
// the id matches neither parameter.
void CurveSequencerStep::parameterChanged (const juce::String& parameterId, float newValue)
{
    // Compares with ids made at construction: nothing here allocates.
    if (valueSpan != nullptr && parameterId == valueId)
    {
        value.store (valueSpan->toProportion (newValue), std::memory_order_relaxed);
    }
    else if (curveSpan != nullptr && parameterId == curveId)
    {
        const auto kind = roundedKind (newValue);
        curveKind.store (kind, std::memory_order_relaxed);
        footer->curveKind.store (kind, std::memory_order_relaxed);
    }
    needsRepaint.store (true, std::memory_order_release);
}

//==============================================================================
float CurveSequencerStep::startLevel() const noexcept
{
    // Only kind 3 starts at the top (level 1) and falls to the value; every other kind starts at
    // the value.
    return curveKind.load (std::memory_order_relaxed) == 3 ? 1.0f : value.load (std::memory_order_relaxed);
}

// Kinds 1 and 4 end at endLevel, kind 2 ends at the top, and kinds 0, 3 and unknown kinds end at
// the value. For example, kind 2 with value 0.3 runs from 0.3 to 1.
float CurveSequencerStep::endLevelForKind() const noexcept
{
    switch (curveKind.load (std::memory_order_relaxed))
    {
        case 1:
        case 4: return endLevel;
        case 2: return 1.0f;
        default: return value.load (std::memory_order_relaxed);
    }
}

// Level maps to y = (1 - level) × h, so level 1 is the top. For start 0.2, end 0.8 and h = 100, y
// runs from 80 to 20. Kind 4 blends the two through the ease at 21 samples, giving y = 50 at u =
// 0.5. Every other kind is one straight segment.
juce::Path CurveSequencerStep::createCurve (float w, float h) const
{
    const auto start = startLevel();
    const auto end = endLevelForKind();
    juce::Path p;
    p.startNewSubPath (0.0f, (1.0f - start) * h);
    if (curveKind.load (std::memory_order_relaxed) == 4)
    {
        for (int i = 0; i <= 20; ++i)
        {
            const auto u = (float) i / 20.0f;
            const auto s = ease (u);
            p.lineTo (u * w, ((1.0f - s) * (1.0f - start) + s * (1.0f - end)) * h);
        }
    }
    p.lineTo (w, (1.0f - end) * h);
    return p;
}

void CurveSequencerStep::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    bodyBounds = { 0.0f, 0.0f, w, bodyFraction * h };
    // Both the footer's top and its height are truncated to int, so the two parts can fall a pixel
    // short of the full height.
    footer->setBounds (0, (int) (bodyFraction * h), getWidth(), (int) ((1.0f - bodyFraction) * h));
}

void CurveSequencerStep::paint (juce::Graphics& g)
{
    const auto t = getLineThickness();
    const auto w = bodyBounds.getWidth(), h = bodyBounds.getHeight();
    auto y = [h] (float level) { return (1.0f - level) * h; };

    auto curve = createCurve (w, h);
    g.setColour (dimmed ? accentColour.withAlpha (0.2f) : accentColour);
    g.strokePath (curve, juce::PathStrokeType (1.5f * t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // The stroked curve is reused: it is closed down to the baseline level and filled with a
    // gradient that fades from mid-body to the bottom.
    curve.lineTo (w, y (baseline));
    curve.lineTo (0.0f, y (baseline));
    curve.closeSubPath();
    g.setGradientFill (juce::ColourGradient (accentColour.withAlpha (dimmed ? 0.2f : 0.5f), 0.0f, h / 2.0f,
                                             accentColour.withAlpha (dimmed ? 0.05f : 0.2f), 0.0f, h, false));
    g.fillPath (curve);

    // The flash covers the whole component, footer included, and its alpha is capped at 1.
    if (flashAlpha > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (std::min (flashAlpha, 1.0f)));
        g.fillRect (getLocalBounds());
    }

    // A dimmed step stops here and shows neither the randomness bar nor the playhead.
    if (dimmed)
        return;

    const auto level = value.load (std::memory_order_relaxed);
    juce::Path bar;
    // The bar is centred on the value and is randomness × h tall in total. For example, randomness
    // 0.2 with h = 88 gives a 17.6 px bar.
    bar.startNewSubPath (w / 2.0f, y (level) + randomness * h / 2.0f);
    bar.lineTo (w / 2.0f, y (level) - randomness * h / 2.0f);
    g.setColour (accentColour.brighter (0.3f).withAlpha (0.7f));
    g.strokePath (bar, juce::PathStrokeType (8.0f * t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The playhead line spans the full component height. Its dot sits at playLevel within the
    // body.
    if (playPosition >= 0.0f)
    {
        g.setColour (Palette::light);
        g.fillRect (w * playPosition - t / 2.0f, 0.0f, t, (float) getHeight());
        const auto d = 8.0f * t;
        g.fillEllipse (w * playPosition - d / 2.0f, y (playLevel) - d / 2.0f, d, d);
    }
}
