#pragma once

#include "ui/views/ParameterSpan.h"
#include "ui/views/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class Parameter;

// A two-dimensional pad: the horizontal position is one parameter, the
// vertical position another. The owning container sets the spans and
// sources at creation and the host parameters, parameter state and live
// pointers at attach; until then the view draws and ignores the mouse's edits.
// Message thread, except parameterValueChanged and setEditing (any thread).
class XYControlView : public UIView
{
public:
    XYControlView();
    ~XYControlView() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // Editor timer: writes a pending rest position, then repaints when needsRepaint is set.
    virtual void refresh();
    // Writes start + (end - start) x p of the span to the parameter.
    virtual void setValueFromProportion (float p, juce::RangedAudioParameter* parameter, const ParameterSpan* span);
    // target = (v - start) / (end - start) of the span, unclamped (0 for an empty span).
    virtual void valueToProportion (float v, std::atomic<float>* target, const ParameterSpan* span);

    // Both proportions from the host parameters' own normalised values.
    void readParameterValues();
    // A listened parameter changed (any thread): stores the new proportion; does not repaint.
    void parameterValueChanged (const juce::String& parameterId, float newValue);
    // Hold on or off (any thread). Off moves both proportions to the rest
    // position; the parameters follow at the next refresh on the message thread.
    void setEditing (bool on);

    // The proportions under a pointer at (x, y) of a w x h view, each clamped to 0..1 (y = 1 at the top).
    static juce::Point<float> proportionsAt (int x, int y, int width, int height) noexcept;
    // Centre of a handle of radius r at the given proportions, kept inside the view.
    static juce::Point<float> handleCentre (float xp, float yp, float r, float width, float height) noexcept;

    ParameterSpan* xSpan = nullptr;
    ParameterSpan* ySpan = nullptr;
    juce::RangedAudioParameter* xParameter = nullptr;
    juce::RangedAudioParameter* yParameter = nullptr;
    Parameter* xSource = nullptr;
    Parameter* ySource = nullptr;
    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    // The kernel's live values of the two parameters (normalised 0..1, a log frequency in note units).
    const std::atomic<float>* xLiveValue = nullptr;
    const std::atomic<float>* yLiveValue = nullptr;
    std::atomic<bool> needsRepaint { false };
    // 0 = left .. 1 = right; 0 = bottom .. 1 = top.
    std::atomic<float> xProportion { 0.0f };
    std::atomic<float> yProportion { 0.0f };
    // The position written back when the pad returns to rest.
    float xRest = 0.0f;
    float yRest = 0.0f;
    bool dragging = false;
    bool showHandle = true;
    bool fillsOnlyWhileDragging = true;
    bool showFills = true;
    // Hold: while set, releasing the mouse leaves the parameters where they are.
    std::atomic<bool> editing { false };
    float xShownLive = 0.0f;
    float yShownLive = 0.0f;
    bool hovered = false;

protected:
    void beginUndoTransaction();
    // Sets both proportions from the pointer and writes them (only while dragging).
    void setPositionFromMouse (const juce::MouseEvent& e);
    void writeBothParameters();

    // Set by setEditing (false); the rest position is written at the next refresh.
    std::atomic<bool> restWritePending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYControlView)
};

// The pad of the XY MIDI container: its creator turns the fills off, keeps
// the handle always shown, holds on and rests in the middle.
class XYMidiView : public XYControlView
{
};
