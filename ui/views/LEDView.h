#pragma once

#include "ui/views/UIView.h"

#include <atomic>
#include <vector>

// A round lamp whose brightness follows a live value: alpha
// clamp (level x 0.6 + 0.4, 0, 1), so a lamp at rest glows at 0.4. The LED
// container copies (or lets decay) the kernel's values into levels.
// Message thread.
class LEDView : public UIView
{
public:
    LEDView() = default;
    ~LEDView() override = default;

    void paint (juce::Graphics& g) override;

    // The kernel's output slot, count values (set at attach); in decay mode
    // the container writes 0 back after taking a value. Null when none.
    std::atomic<float>* liveLevels = nullptr;
    // The container lets a shown value fall off instead of following the live value.
    bool decay = false;
    // Brightness values painted, one per lamp.
    std::vector<float> levels = std::vector<float> (1, 0.0f);
    // Lamps stacked vertically; this product always uses 1.
    int count = 1;
};
