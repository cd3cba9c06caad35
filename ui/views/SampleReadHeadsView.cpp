/*
 * Draws vertical read-head lines and round voice markers from the two lists its owner fills,
 * splitting the height into equal channel rows. It takes no mouse clicks and repaints whenever it
 * is resized.
 */
#include "ui/views/SampleReadHeadsView.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>

SampleReadHeadsView::SampleReadHeadsView()
{
    setInterceptsMouseClicks (false, false);
}

SampleReadHeadsView::~SampleReadHeadsView() = default;

void SampleReadHeadsView::resized()
{
    repaint();
}

void SampleReadHeadsView::paint (juce::Graphics& g)
{
    const auto t = getLineThickness();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Clamps alpha to 0..1; a NaN alpha fails the > 0 test and becomes 0.
    const auto alphaOf = [] (float a) { return a > 0.0f ? std::min (a, 1.0f) : 0.0f; };
    for (const auto& line : headLines)
    {
        g.setColour (juce::Colours::white.withAlpha (alphaOf (line.alpha)));
        g.fillRect (juce::Rectangle<float> (w * line.position - 0.75f * t, 0.0f, 1.5f * t, h));
    }
    // A channel count of 0 is treated as 1, so the row height never divides by zero.
    const auto rowHeight = h / (float) std::max<std::uint64_t> (numChannels, 1);
    const auto d = 10.0f * t;
    for (const auto& marker : voiceMarkers)
    {
        g.setColour (juce::Colours::white.withAlpha (alphaOf (marker.alpha)));
        // Example: with h = 200 and 2 channels, rowHeight is 100. Channel 1 with verticalOffset
        // 0.5 is drawn at y = 150 + 20 = 170.
        const auto y = ((float) marker.channel + 0.5f) * rowHeight + marker.verticalOffset * rowHeight * 0.4f;
        g.fillEllipse (w * marker.position - d * 0.5f, y - d * 0.5f, d, d);
    }
}
