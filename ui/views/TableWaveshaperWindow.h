#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

// One waveform taken from a set of tables at a fractional table position,
// optionally over a stack of waveforms in a pseudo-3D layout; dragging
// moves two parameters. The base of TableWaveshaperWindow and WavetableWindow,
// which differ only in their stack limit, grid and default layout. Message thread.
class TableCurveWindow : public juce::Component
{
public:
    ~TableCurveWindow() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    // The container's periodic refresh: takes changed tables, live position
    // and second value (and option flag), clearing the paths they affect;
    // repaints when something changed. Steps whose producer pointers are missing are skipped.
    void refreshFromProducer();

    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    juce::Colour curveColour { Palette::accent };
    // Set by the container; the stacked curves are drawn at alpha 0x66 while set.
    bool dimmed = false;
    juce::RangedAudioParameter* verticalParameter = nullptr;
    juce::RangedAudioParameter* horizontalParameter = nullptr;
    // Live table position 0..1 and live second value.
    const std::atomic<float>* livePosition = nullptr;
    const std::atomic<float>* liveSecond = nullptr;
    // numTables tables of samplesPerTable floats, table after table.
    const float* tableData = nullptr;
    const std::int32_t* tableCount = nullptr;
    bool* tablesChanged = nullptr;
    bool* optionChanged = nullptr;
    juce::Path gridPath;
    float centreX = 0.0f, centreY = 0.0f, quarterX = 0.0f, threeQuarterX = 0.0f, quarterY = 0.0f, threeQuarterY = 0.0f;
    std::uint64_t samplesPerTable = 400;
    std::uint64_t maxCurves;
    std::uint64_t numTables = 2;
    std::uint64_t numCurves = 2;
    juce::Path stackPath, currentPath;
    float position = 0.0f;
    float secondValue = 0.0f;
    bool threeD;

protected:
    TableCurveWindow (std::uint64_t stackLimit, bool stacked, bool hasGridAndOption);

private:
    void setFromMouse (const juce::MouseEvent& e);

    const bool drawsGrid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableCurveWindow)
};

// Table waveshaper: up to 5 stacked curves, flat with a quarter grid by default.
class TableWaveshaperWindow : public TableCurveWindow
{
public:
    TableWaveshaperWindow() : TableCurveWindow (5, false, true) {}
};

// Wavetable: up to 6 stacked curves, stacked by default.
class WavetableWindow : public TableCurveWindow
{
public:
    WavetableWindow() : TableCurveWindow (6, true, false) {}
};
