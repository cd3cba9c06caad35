/*
 * Binds a slider to a ranged host parameter in both directions without registering on the
 * parameter. The constructor copies the parameter's range and texts into the slider. refresh
 * pushes the parameter's value to the slider when it changed. The slider listener writes user
 * moves back and brackets each drag in one change gesture. The showing flag marks refresh's own
 * moves so they are not written back.
 */
#include "SliderParameterBinding.h"

#include <utility>

SliderParameterBinding::SliderParameterBinding (juce::RangedAudioParameter& parameterToUse, juce::Slider& sliderToUse,
                                                juce::UndoManager* undoManagerToUse)
    : parameter (parameterToUse), slider (sliderToUse), undoManager (undoManagerToUse)
{
    auto& bound = parameter;
    slider.valueFromTextFunction = [&bound] (const juce::String& text) { return (double) bound.convertFrom0to1 (bound.getValueForText (text)); };
    slider.textFromValueFunction = [&bound] (double value) { return bound.getText (bound.convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));

    // The slider maps and snaps exactly as the parameter does, whatever range it is given.
    const auto range = parameter.getNormalisableRange();
    const auto withEnds = [range] (double start, double end) {
        auto r = range;
        r.start = (float) start;
        r.end = (float) end;
        return r;
    };
    juce::NormalisableRange<double> sliderRange {
        (double) range.start, (double) range.end,
        [withEnds] (double start, double end, double normalised) { return (double) withEnds (start, end).convertFrom0to1 ((float) normalised); },
        [withEnds] (double start, double end, double mapped) { return (double) withEnds (start, end).convertTo0to1 ((float) mapped); },
        [withEnds] (double start, double end, double mapped) { return (double) withEnds (start, end).snapToLegalValue ((float) mapped); }
    };
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (sliderRange);

    // shownValue starts at -1, outside 0..1, so this first refresh always moves the slider.
    refresh();
    slider.valueChanged();
    // The listener is added last, so setting up the initial value writes nothing back to the
    // parameter.
    slider.addListener (this);
}

SliderParameterBinding::~SliderParameterBinding()
{
    slider.removeListener (this);
    // A drag still open when the binding goes away is ended, so the host never sees an unmatched
    // begin.
    if (std::exchange (inGesture, false))
        parameter.endChangeGesture();
}

bool SliderParameterBinding::refresh()
{
    const auto value = parameter.getValue();
    if (value == shownValue)
        return false;

    shownValue = value;
    const juce::ScopedValueSetter<bool> fromParameter (showing, true);
    slider.setValue (parameter.convertFrom0to1 (value), juce::sendNotificationSync);
    return true;
}

void SliderParameterBinding::sliderValueChanged (juce::Slider*)
{
    if (showing)
        return;

    const auto value = parameter.convertTo0to1 ((float) slider.getValue());
    // An unchanged normalised value is not sent, which keeps repeated slider notifications from
    // reaching the host.
    if (parameter.getValue() == value)
        return;

    parameter.setValueNotifyingHost (value);
    // The slider shows what the parameter took (on its grid) at once, as the host sees it.
    refresh();
}

void SliderParameterBinding::sliderDragStarted (juce::Slider*)
{
    // A second start inside an open gesture is ignored, so each begin stays paired with one end.
    if (std::exchange (inGesture, true))
        return;
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    parameter.beginChangeGesture();
}

void SliderParameterBinding::sliderDragEnded (juce::Slider*)
{
    if (std::exchange (inGesture, false))
        parameter.endChangeGesture();
}
