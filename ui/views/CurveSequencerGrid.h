#pragma once

#include "ui/views/CurveSequencerStep.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

// One guide line of the curve sequencer grid.
struct GridEntry
{
    // Level 0..1.
    float value = 0.0f;
    juce::String label;
    // The label sits under the line instead of over it.
    bool labelBelow = false;
    // Alpha of the line before the factor 0.8.
    float lineAlpha = 0.4f;
};

// The transparent layer over the sequencer's steps: draws the guide lines
// with their labels and the step separators, and takes the mouse. Dragging
// in the value band sets step values (snapped to the guide lines when
// snapToGrid is set); a click in the footer band cycles a step's curve kind
// and a drag along it copies the kind to the steps it enters. Each press
// starts one undo transaction. Message thread (snapToGrid may be written
// from any thread).
class CurveSequencerGrid : public juce::Component
{
public:
    CurveSequencerGrid();
    ~CurveSequencerGrid() override;

    // Replaces the guide lines and their labels, then repaints.
    void setGridValues (std::vector<GridEntry> newEntries);
    // Places the labels for the current size, entries and centre value.
    void updateLabels();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // The level at which value v is drawn: (v - centreValue) / max (0.01, zoom) + centreValue.
    float displayLevel (float v) const noexcept;
    // The step under x (grid coordinates), in 0 .. visible steps - 1; -1 when there is none.
    int stepAt (int x) const noexcept;
    // The value a press at y sets: its place in the value band, clamped to 0..1,
    // then snapped to the nearest guide line while snapToGrid is set.
    float valueAt (int y) const noexcept;
    // The height of the value band in pixels.
    float bandHeight() const noexcept { return bodyFraction * (float) getHeight(); }

    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    // Share of the height used by the value band; the steps' own value.
    float bodyFraction = 0.88f;
    // Snap dragged values to the nearest guide line.
    std::atomic<bool> snapToGrid { false };
    // The steps in order; not owned.
    std::vector<CurveSequencerStep*> steps;
    // Level about which zoom scales the guide lines.
    float centreValue = 1.0f;
    bool dimmed = false;
    // Active steps (the sequence length); fewer than 1 counts as 1.
    int visibleStepCount = 16;
    // Vertical zoom of the guide lines; nothing changes it.
    float zoom = 1.0f;
    juce::Point<int> mouseDownPosition;
    // The current press started in the footer band.
    bool curveDrag = false;
    // The step under the pointer at mouse-down.
    int dragStartStep = -1;
    std::vector<GridEntry> entries;
    // Every entry has the first entry's lineAlpha (the lines are stroked as one path).
    bool uniformLineAlpha = false;
    // One label per entry; owned.
    std::vector<std::unique_ptr<juce::Label>> labels;
    juce::Font labelFont;

private:
    void addLabel();
    void writeValue (CurveSequencerStep& step, float newValue);
    void writeKind (CurveSequencerStep& step, int kind);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveSequencerGrid)
};
