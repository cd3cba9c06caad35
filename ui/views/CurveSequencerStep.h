#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"
#include "dsp/maths/AudioMemory.h"
#include "dsp/parameters/Parameter.h"
#include "ui/views/ParameterSpan.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>

// How a changed step tells its owner, so that the step before it can end at
// the new value. Message thread.
class CurveSequencerStepDelegate
{
public:
    virtual ~CurveSequencerStepDelegate() = default;
    virtual void stepValueChanged (std::int32_t stepIndex, float value) = 0;
};

// The strip under a step's curve that shows its curve kind as a symbol. The step's listener
// writes its kind on the audio thread too: it lives in AudioMemory.
class CurveSequencerStepFooter : public juce::Component, public AudioMemory::Object
{
public:
    CurveSequencerStepFooter();

    void paint (juce::Graphics& g) override;

    // The symbol of a curve kind in a footer of size w x h (empty for an unknown kind). Pure.
    static juce::Path createSymbol (int kind, float w, float h);

    // 0..4; written by the step's listener on any thread.
    std::atomic<int> curveKind { 0 };
    juce::Colour accentColour { Palette::accent };
    bool dimmed = false;
};

// One step of the curve sequencer: draws its stretch of the curve (start
// level, curve kind, end level = the next step's start), a randomness bar, a
// playhead and a white flash, with its footer underneath. It listens to its
// value and curve parameters: the callback (any thread, the audio thread
// included) only stores the value or kind and raises needsRepaint; the
// container's refresh repaints on the message thread. The grid above the
// steps takes all mouse input. It lives in AudioMemory, as what the audio thread writes does.
class CurveSequencerStep : public juce::Component,
                           public AudioMemory::Object,
                           public juce::AudioProcessorValueTreeState::Listener
{
public:
    // curve may be null (a sequencer without curve parameters).
    CurveSequencerStep (std::int32_t index, Parameter* valueParameterSource, Parameter* curveParameterSource);
    ~CurveSequencerStep() override;

    // Binds the step to the parameter state: host parameters, listeners (for
    // ids that exist there), the current value and kind; raises needsRepaint.
    void attach (juce::AudioProcessorValueTreeState& state);

    // Any thread: stores the normalised value or the rounded kind; never repaints.
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The levels at the step's left and right edges for its kind (0 bottom, 1 top).
    float startLevel() const noexcept;
    float endLevelForKind() const noexcept;
    // The curve over a body of w x h, from (0, y(start)) to (w, y(end)). Pure.
    juce::Path createCurve (float w, float h) const;

    // Share of the height used by the curve body; the rest is the footer.
    float bodyFraction = 0.88f;
    CurveSequencerStepDelegate* delegate = nullptr;
    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    // Range and id of the value and (optional) curve parameter; owned.
    std::unique_ptr<ParameterSpan> valueSpan;
    std::unique_ptr<ParameterSpan> curveSpan;
    // Host parameters, set at attach; null when the state lacks them.
    juce::RangedAudioParameter* valueParameter = nullptr;
    juce::RangedAudioParameter* curveParameter = nullptr;
    std::unique_ptr<CurveSequencerStepFooter> footer;
    // Level at which the filled area under the curve closes.
    float baseline = 0.0f;
    // The step value, normalised 0..1 over the value parameter's range. Any thread writes.
    std::atomic<float> value { 0.5f };
    // 0..1, drawn as a bar.
    float randomness = 0.0f;
    // End level for kinds 1 and 4: the next step's start.
    float endLevel = 0.5f;
    // 0..4. Any thread writes.
    std::atomic<int> curveKind { 0 };
    Parameter* valueSource = nullptr;
    Parameter* curveSource = nullptr;
    // Playhead within the step, 0..1; negative: not playing.
    float playPosition = -1.0f;
    // Sequencer output 0..1 at the playhead.
    float playLevel = -1.0f;
    // Raised by the listener and the container, cleared by the container's refresh.
    std::atomic<bool> needsRepaint { false };
    std::int32_t stepIndex;
    bool dimmed = false;
    juce::Colour accentColour { Palette::accent };
    bool flashActive = false;
    // (0, 0, width, bodyFraction x height), set by resized.
    juce::Rectangle<float> bodyBounds;
    // Refresh frames since the flash started.
    std::int32_t flashFrame = 0;
    // Alpha of the white flash overlay.
    float flashAlpha = 0.0f;
    // Flash length in refresh frames.
    float flashLength = 0.0f;

private:
    // The two ids as the parameter state names them.
    juce::String valueId, curveId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveSequencerStep)
};
