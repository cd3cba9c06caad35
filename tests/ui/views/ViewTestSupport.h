/*
 * Test helpers for the view tests: a processor that exists only to own a value-tree state of nine
 * linear float parameters, and a builder of synthetic mouse events. Views take parameters from
 * parameter(), tests drive them with set() and read them back with value(), and the state is tied
 * to the processor's undo manager. Every audio and program override does nothing, there is no
 * editor, and state saving is empty.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A bare processor with a parameter state of linear float parameters and an
// undo manager, for driving the views' edits in tests.
class ViewTestProcessor : public juce::AudioProcessor
{
public:
    // The tests rely on these ids, ranges and defaults: X 0 to 100 at 50 and Y -1 to 1 at 0 for
    // the pads, FreqA 1000 behind the filter readout, and ResA -24 to 24 for the resonance axis.
    ViewTestProcessor()
        : state (*this, &undoManager, "Views",
                 {
                     std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "X", 1 }, "X", juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f),
                     std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Y", 1 }, "Y", juce::NormalisableRange<float> (-1.0f, 1.0f), 0.0f),
                     std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Stop", 1 }, "Stop", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f),
                     std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "FreqA", 1 }, "FreqA", juce::NormalisableRange<float> (20.0f, 20000.0f), 1000.0f),
                     std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "ResA", 1 }, "ResA", juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f),
                     std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "FreqB", 1 }, "FreqB", juce::NormalisableRange<float> (20.0f, 20000.0f), 1000.0f),
                     std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "ResB", 1 }, "ResB", juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f),
                     std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Lower", 1 }, "Lower", juce::NormalisableRange<float> (-60.0f, 0.0f), -40.0f),
                     std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Upper", 1 }, "Upper", juce::NormalisableRange<float> (-60.0f, 0.0f), -20.0f),
                 })
    {
    }

    // Dereferences the state's lookup, so id must be one of the nine ids above.
    juce::RangedAudioParameter& parameter (const char* id) { return *state.getParameter (id); }
    // Maps the normalised value back through the parameter's range; an untouched FreqA gives 1000.
    float value (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }
    // Maps v into 0 to 1 through the range and sets it with host notification, as a user edit
    // would; ResA 12 becomes (12 + 24) / 48 = 0.75.
    void set (const char* id, float v) { parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (v)); }

    const juce::String getName() const override { return "Views"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    // The using above keeps the double-precision processBlock overload visible beside this float
    // override.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    // No editor here; the tests build views directly.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Declared before state so it is constructed first, because state's constructor takes its
    // address.
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState state;
};

// A mouse event on a component at (x, y) with the left or right button.
inline juce::MouseEvent mouseEventAt (juce::Component& component, float x, float y, bool right = false)
{
    // Left button unless right is set.
    const auto mods = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
    // One timestamp serves as both the event time and the press time.
    const auto now = juce::Time::getCurrentTime();
    // Event and originator are both the target, so (x, y) is in its local coordinates; the press
    // position equals the position, with one click and no drag.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, juce::ModifierKeys (mods),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, { x, y }, now, 1, false);
}
