#pragma once

#include "ui/views/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

// A curve bent by one parameter a (-1..1): s(u) = u(1 - a)/(a - 2a|u| + 1),
// with the live curve and marked points; dragging down-right raises a,
// a double-click restores the default. Message thread.
class SimpleCurveView : public UIView
{
public:
    static constexpr size_t maxPoints = 16;

    SimpleCurveView();
    ~SimpleCurveView() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    // The owner's periodic refresh: takes the live points and value, repaints on a change.
    void refresh();

    // s(u) for u in -1..1 and a clamped to -1..1; at a = +-1 its limits (finite everywhere).
    static float shape (float u, float a) noexcept;
    // The input u whose output is t (the inverse of shape), with the same limits.
    static float inputFor (float t, float a) noexcept;
    // The curve for amount a over a w x h view.
    static juce::Path curvePath (float a, bool bipolar, float width, float height);

    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    juce::RangedAudioParameter* curveParameter = nullptr;
    float defaultValue = 0.0f;
    // Normalised 0..1.
    const std::atomic<float>* liveSource = nullptr;
    // numPoints consecutive live slots.
    const std::atomic<float>* livePointsSource = nullptr;
    // At most maxPoints.
    std::uint64_t numPoints = 1;
    bool needsRepaint = true;
    bool bipolar = false;
    float lastLiveRaw = 0.0f;
    float liveValue = 0.0f;
    std::array<float, maxPoints> points {};
    juce::Point<int> dragStart;
    float valueAtDragStart = 0.0f;
    bool hovered = false;

private:
    float currentValue() const;
    void setValue (float value);
    size_t pointCount() const noexcept { return (size_t) std::min<std::uint64_t> (numPoints, maxPoints); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleCurveView)
};
