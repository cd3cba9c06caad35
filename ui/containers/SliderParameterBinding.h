#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// A slider bound to a host parameter. The slider's moves write the parameter, those of a drag
// (or a wheel gesture, a double-click) inside one change gesture that begins an undo
// transaction. The parameter's value reaches the slider only through
// refresh, which the editor's timer calls: it reads the value the parameter holds (an atomic,
// whichever thread wrote it) and moves the slider when it differs from the one shown. So the
// binding registers nothing with the parameter, and a change on the audio thread never calls
// into it. Message thread.
class SliderParameterBinding : private juce::Slider::Listener
{
public:
    // Sets the slider's range, texts and double-click value from the parameter and shows its
    // value. The parameter, the slider and the undo manager (may be null) must outlive it.
    SliderParameterBinding (juce::RangedAudioParameter& parameter, juce::Slider& slider, juce::UndoManager* undoManager);
    ~SliderParameterBinding() override;

    // Shows the parameter's value when it is not the one shown; returns whether it moved the slider.
    bool refresh();

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::RangedAudioParameter& parameter;
    juce::Slider& slider;
    juce::UndoManager* const undoManager;
    // The parameter's normalised value the slider shows.
    float shownValue = -1.0f;
    // Set while refresh moves the slider: that move is no user's.
    bool showing = false;
    bool inGesture = false;

    JUCE_DECLARE_NON_COPYABLE (SliderParameterBinding)
};
