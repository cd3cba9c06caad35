#pragma once

#include "ui/containers/UIContainer.h"

#include <string>
#include <vector>

// A phaser's response drawn by the container itself: a frame whose top and
// bottom bow inwards, a logarithmic frequency grid, a centre line and, when
// live notch data is supplied, one coloured band per notch in each half.
// A horizontal drag moves the frequency parameter by 127 notes per width;
// the first press of a drag opens one undo step. No control editor.
// Not polled: it repaints only when the framework asks.
class PhaserViewContainer : public UIContainer
{
public:
    // The main parameter is kept by the base only; frequency is the parameter dragged (may be null).
    PhaserViewContainer (Parameter* mainParameter, Parameter* frequency, std::string name);
    ~PhaserViewContainer() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& state) override;

    // A frequency's place across the display, 0..1 (clamped), by its MIDI note 12 log2 (f / 440) + 69.
    static float gridProportion (float frequency, int minimumNote, int maximumNote) noexcept;
    // The centre of notch k of count for a half at the given note and depth, as a place across the display (may fall outside 0..1 or be NaN).
    static float notchProportion (int k, int count, float note, float depth, int minimumNote, int maximumNote) noexcept;
    // The frame over a w x h display.
    static juce::Path outlineFor (int w, int h);

    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    int notchCount = 1;
    float notchWidth = 4.0f;
    float notchOpacity = 1.0f;
    // Two notch centres (note units) and two depths: element 0 the upper half, 1 the lower.
    // Nothing in this system supplies them; while either is null no band is drawn.
    const float* notchNotes = nullptr;
    const float* notchDepths = nullptr;
    // Rebuilt on the first paint after resized.
    juce::Path outline;
    juce::Point<int> dragOrigin;
    float dragStartNote = 0.0f;
    Parameter* frequencyParameter = nullptr;
    // Null until attach, or when the state has no parameter of the frequency's id.
    juce::RangedAudioParameter* frequencyHost = nullptr;
    int minimumNote = 13;
    int maximumNote = 138;
    std::vector<int> majorGridFrequencies { 100, 1000, 10000 };
    std::vector<int> minorGridFrequencies { 20, 30, 40, 50, 60, 80, 90, 200, 300, 400, 500, 600, 800,
                                            900, 2000, 3000, 4000, 5000, 6000, 8000, 9000, 20000 };

private:
    void paintGrid (juce::Graphics& g, int w, int h) const;
    void paintNotches (juce::Graphics& g, int w, int h) const;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhaserViewContainer)
};
