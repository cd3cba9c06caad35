#pragma once

#include "ui/views/UIView.h"

#include <array>
#include <atomic>

// One or two level bars drawn from the values the kernel publishes in an
// output slot. The meter container points liveLevels at the slot, copies the
// values it last showed into shownLevels and repaints only on a change.
// Message thread.
class PeakMeterView : public UIView
{
public:
    PeakMeterView() = default;
    ~PeakMeterView() override = default;

    void paint (juce::Graphics& g) override;

    // The bar rectangle of a level: bar i of n across the bar axis at [x, x + f),
    // the level drawn on the display value v (already clamped) over length
    // (the view's height, or its width when horizontal). Pure; used by paint.
    struct BarGeometry
    {
        float x, f;
    };
    BarGeometry barAcross (int i, int n, int extent, float lineThickness) const noexcept;
    // The display value (-1..1 bipolar, else 0..1) of a level.
    float displayValue (float level) const noexcept;
    // Where the filled part of a bar runs along the level axis, from 0 (top, or left when horizontal) to length.
    juce::Range<float> filledSpan (float v, float length) const noexcept;

    // Two bars (slot values 0 and 1) instead of one.
    bool stereo = false;
    // The bars share 60 % of the view's width (height when horizontal), centred.
    bool narrow = true;
    // Levels -1..1 drawn both ways from the middle.
    bool bipolar = false;
    // The level goes through the decibel scale: v = clamp ((1 - (L - 20) / 80) x 1.5, 0, 1).
    bool decibels = true;
    // A unipolar bar stands on the bottom edge (left when horizontal) and shows 1 - level.
    bool inverted = false;
    // The same bars laid along x: up becomes right.
    bool horizontal = false;
    // The view animates: its container repaints it every tick.
    bool blink = false;

    // The kernel's output slot, liveLevelCount values; null when none.
    const std::atomic<float>* liveLevels = nullptr;
    int liveLevelCount = 0;
    // Levels last painted (kept by the container); -1 before the first.
    std::array<float, 2> shownLevels { -1.0f, -1.0f };
    // stereo at the last repaint (kept by the container).
    bool shownStereo = false;
    // Counts the container's repaints; drives the blinking.
    int frameCounter = 0;
};
