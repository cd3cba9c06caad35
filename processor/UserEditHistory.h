#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

// Keeps the undo history of the user's own changes to a processor's parameters.
//
// A change is recorded when it is made on the message thread inside a
// HostParameters::ScopedUserEdit (every write of our own code goes through
// one) or while the parameter's change gesture is open (an editor drag).
// What the host sets (automation, a state restore) is not recorded, and
// neither is an undo or redo putting values back, so a redo stays possible
// whatever the host does meanwhile.
//
// Each record holds the parameter's normalised value before and after the
// change as the parameter holds it (on its own grid): an undo puts back
// exactly what was there, and putting it back snaps nothing.
//
// A change starts a new undo step when the message loop has turned since the
// last recorded change, no gesture is open and no mouse button is held: two
// clicks are two steps, a dice or a drag is one.
class UserEditHistory : private juce::AudioProcessorParameter::Listener,
                        private juce::AsyncUpdater
{
public:
    // Listens to every parameter of the list (in the processor's order); the
    // parameters and the undo manager must outlive this object.
    UserEditHistory (juce::UndoManager& undoManager, const juce::Array<juce::AudioProcessorParameter*>& parameters);
    ~UserEditHistory() override;

    // Whether a change gesture is open on any parameter. Any thread.
    bool isGestureOpen() const noexcept { return openGestures.load() > 0; }

private:
    class Change;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    // Message thread: sets the parameter without recording the change.
    void apply (int parameterIndex, float normalisedValue);
    // The message loop turned after a recorded change.
    void handleAsyncUpdate() override { turnEnded = true; }

    juce::UndoManager& undoManager;
    std::vector<juce::AudioProcessorParameter*> parameters;
    // The value each parameter held after its last change, written on whichever thread changed it.
    std::unique_ptr<std::atomic<float>[]> heldValues;
    std::unique_ptr<std::atomic<int>[]> gesturesByParameter;
    std::atomic<int> openGestures { 0 };
    // Set (message thread) while an undo or redo writes a value.
    bool applying = false;
    // Message thread: no change was recorded since the message loop last turned.
    bool turnEnded = true;

    JUCE_DECLARE_NON_COPYABLE (UserEditHistory)
};
