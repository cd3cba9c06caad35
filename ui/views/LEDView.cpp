/*
 * Paints up to count lamps, one per available level, each centred in an equal vertical slot with
 * its diameter capped at 60 % of the width.
 */
#include "LEDView.h"

#include <algorithm>

void LEDView::paint (juce::Graphics& g)
{
    const auto lamps = std::min (count, (int) levels.size());
    if (lamps <= 0)
        return;

    const auto w = (float) getWidth();
    // The slot height divides by count even when fewer levels exist.
    const auto a = (float) getHeight() / (float) count;
    const auto d = std::min (0.6f * w, a);
    for (int i = 0; i < lamps; ++i)
    {
        const auto c = std::min (std::max (levels[(size_t) i] * 0.6f + 0.4f, 0.0f), 1.0f);
        g.setColour (accentColour.withAlpha (c));
        g.fillEllipse ((w - d) / 2.0f, (float) i * a + (a - d) / 2.0f, d, d);
    }
}
