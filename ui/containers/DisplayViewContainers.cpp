/*
 * Four display containers whose bodies are drawn by their own view components. The two compressor
 * containers bind their windows, on attach, to atomics in the main parameter's output slot, and
 * repaint on every polled tick. The oscilloscope gives its curves the whole area inside the
 * margins and repaints only on request. The granulizer stacks animated grains over a background
 * and is not polled.
 */
#include "DisplayViewContainers.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>

CompressorViewContainer::CompressorViewContainer (ParameterUI* display, std::string titleText, Parameter* firstLinked,
                                                  Parameter* secondLinked)
    : UIContainer (display, std::move (titleText)),
      window (std::make_unique<CompressorWindow>()),
      firstLinkedParameter (firstLinked),
      secondLinkedParameter (secondLinked)
{
    // Polling makes refresh run every tick, which is the only point at which the window reads the
    // live values.
    polled = true;
    addAndMakeVisible (*window);
}

CompressorViewContainer::~CompressorViewContainer() = default;

void CompressorViewContainer::resized()
{
    UIContainer::resized();
    window->setBounds (getBodyBounds());
}

void CompressorViewContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    window->parameterState = &state;
    // Only the floats the slot really has are read; a shorter slot leaves the rest unfed.
    if (auto* p = outputSlotOf (state, parameter))
    {
        // These are the window's five live pointers, in slot order, so that entry k is aimed at
        // float k of the slot. Example: a slot of three floats feeds threshold, slope and knee.
        const std::atomic<float>** live[] = { &window->liveThreshold, &window->liveSlope, &window->liveKnee,
                                              &window->liveLevel, &window->liveMakeUp };
        const auto count = std::min (5, (int) parameter->outputSlotCount);
        for (int k = 0; k < count; ++k)
            *live[k] = p + k;
    }
    // These host parameters let a drag on the curve write the two linked parameters.
    window->diagonalParameter = hostParameterOf (state, firstLinkedParameter);
    window->crossParameter = hostParameterOf (state, secondLinkedParameter);
}

void CompressorViewContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
    window->accentColour = colour;
}

void CompressorViewContainer::refresh()
{
    // The container repaints unconditionally, while the window decides for itself whether its live
    // values changed.
    repaint();
    window->refreshLiveValues();
}

//==============================================================================
DoubleCompressorViewContainer::DoubleCompressorViewContainer (ParameterUI* display, std::string titleText)
    : UIContainer (display, std::move (titleText)),
      window (std::make_unique<DoubleCompressorWindow>())
{
    // The window reads showLive through this pointer, so setting the container's field takes
    // effect without any further call.
    window->showLevel = &showLive;
    polled = true;
    addAndMakeVisible (*window);
}

DoubleCompressorViewContainer::~DoubleCompressorViewContainer() = default;

void DoubleCompressorViewContainer::resized()
{
    UIContainer::resized();
    window->setBounds (getBodyBounds());
}

void DoubleCompressorViewContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    window->parameterState = &state;
    liveLevel = outputSlotOf (state, parameter);
    // Without a slot, the window's earlier live-level pointer is left as it was.
    if (liveLevel != nullptr)
        window->liveLevel = liveLevel;
}

void DoubleCompressorViewContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
    window->accentColour = colour;
}

void DoubleCompressorViewContainer::refresh()
{
    repaint();
    window->refreshValues();
}

//==============================================================================
MultiOscilloscopeContainer::MultiOscilloscopeContainer (ParameterUI* display, std::string titleText)
    : UIContainer (display, std::move (titleText)),
      curves (std::make_unique<MultiCurvesComponent>())
{
    titleLabel->setVisible (false);
    polled = true;
    addAndMakeVisible (*curves);
}

MultiOscilloscopeContainer::~MultiOscilloscopeContainer() = default;

void MultiOscilloscopeContainer::resized()
{
    // The title strip is never laid out: the curves take the whole area inside the margins.
    iconPath.clear();
    // The margins are fractional; the bounds are truncated to whole pixels.
    const auto left = getLeftMargin();
    const auto top = getTopMargin();
    curves->setBounds ((int) left, (int) top, (int) ((float) getWidth() - left - getRightMargin()),
                       (int) ((float) getHeight() - top - getBottomMargin()));
}

void MultiOscilloscopeContainer::refresh()
{
    if (repaintRequested)
    {
        // The flag is cleared before the repaint, so each request produces at most one repaint per
        // tick.
        repaintRequested = false;
        repaint();
    }
}

//==============================================================================
GranulizerViewContainer::GranulizerViewContainer (ParameterUI* display, std::string titleText)
    : UIContainer (display, std::move (titleText)),
      background (std::make_unique<GranulizerViewBackground>()),
      grains (std::make_unique<GrainsComponent>())
{
    // The grains draw with these four palette colours.
    grains->palette = { Palette::coral, Palette::secondAccent, Palette::yellow, Palette::accent };
    // The grains are non-opaque so that the background, added first and lying beneath them, shows
    // through.
    grains->setOpaque (false);
    grains->setFramesPerSecond (30);
    addAndMakeVisible (*background);
    addAndMakeVisible (*grains);
}

GranulizerViewContainer::~GranulizerViewContainer() = default;

void GranulizerViewContainer::resized()
{
    UIContainer::resized();
    const auto body = getBodyBounds();
    background->setBounds (body);
    grains->setBounds (body);
}
