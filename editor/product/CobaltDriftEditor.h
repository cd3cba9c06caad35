#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"
#include "editor/shell/Editor.h"
#include "editor/product/SequencerFeed.h"
#include "ui/containers/SimpleButtonContainer.h"

#include <array>
#include <atomic>
#include <memory>

class CobaltDriftDSPKernel;
class CobaltDriftProcessor;
class CurveSequencerContainer;

// The product's editor window: the generic editor over the product design,
// plus what the design records cannot say: hidden titles, arrows and margins,
// meter modes, waveform icons, list colours, the Amount knob in the colour of
// the Intensity choice, the sequencer display fed from four parameters and
// the engine's playing step, the sequencer reset and the algorithm pictures.
//
// Threads: parameterChanged runs on whichever thread changed the parameter;
// it only stores into the atomics below, which the next timer tick applies.
// Everything else runs on the message thread.
class CobaltDriftEditor : public Editor,
                         public SimpleButtonContainerDelegate
{
public:
    // Accent of the Amount knob and of each Intensity button, by Intensity choice (0..2).
    static constexpr std::array<juce::uint32, 3> intensityColours { Palette::argb::secondAccent, Palette::argb::orange, Palette::argb::coral };

    explicit CobaltDriftEditor (CobaltDriftProcessor& owner);
    ~CobaltDriftEditor() override;

    // Any thread: the editor's rule inputs, then the product's own hand-overs.
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    // Message thread: the editor's tick, then the product's changes and the playing step.
    void timerCallback() override;
    // The sequencer's reset button: every step back to the middle, as one undo step.
    void simpleButtonClicked (SimpleButtonContainer* container) override;

    // The picture of algorithm kind 0, 1 or 2 (200 x 200, white on transparent).
    static juce::Image createAlgorithmIcon (int kind);

    // The engine whose playing step the sequencer display shows; not owned.
    CobaltDriftDSPKernel& kernel;
    // The curve sequencer display (owned by the editor's container map); null without one.
    CurveSequencerContainer* sequencer = nullptr;
    // Drives the sequencer display; null without one.
    std::unique_ptr<SequencerFeed> sequencerFeed;

    // Handed over from parameterChanged; a flag is cleared by the tick that applies its value.
    std::atomic<int> intensityIndex { 0 };
    std::atomic<bool> intensityChanged { false };
    std::atomic<int> sequencerLength { 16 };
    std::atomic<bool> sequencerLengthChanged { true };
    std::atomic<float> stepsPerBeat { 1.0f };
    std::atomic<bool> stepsPerBeatChanged { true };
    std::atomic<float> randomness { 1.0f };
    std::atomic<bool> randomnessChanged { true };
    std::atomic<bool> snapToGrid { false };
    std::atomic<bool> snapChanged { false };

private:
    void configureContainers();
    void readStoredValues();
    // Randomness percent as a 0..1 fraction (0 for NaN).
    static float randomnessFraction (float percent) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CobaltDriftEditor)
};
