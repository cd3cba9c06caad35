#pragma once

#include "dsp/maths/AudioMemory.h"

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
// Where a step starts is marked as the editor always marked it: by beginning a
// transaction in the parameter tree's own undo manager (stepMarks), which
// records nothing this history undoes.
class UserEditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    // Listens to every parameter of the list (in the processor's order); the
    // parameters, the undo managers and the lock must outlive this object.
    // stepMarks is used only under stepMarksLock: a host saving the state from a
    // thread of its own writes to it too (the tree records its values there).
    UserEditHistory (juce::UndoManager& undoManager, juce::UndoManager& stepMarks, const juce::CriticalSection& stepMarksLock,
                     const juce::Array<juce::AudioProcessorParameter*>& parameters);
    ~UserEditHistory() override;

    // Whether a change gesture is open on any parameter. Any thread.
    bool isGestureOpen() const noexcept { return openGestures.load() > 0; }

private:
    class Change;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    // Message thread: sets the parameter without recording the change.
    void apply (int parameterIndex, float normalisedValue);

    juce::UndoManager& undoManager;
    juce::UndoManager& stepMarks;
    const juce::CriticalSection& stepMarksLock;
    std::vector<juce::AudioProcessorParameter*> parameters;
    // The value each parameter held after its last change, written on whichever thread changed it.
    // These are written on the audio thread too: in AudioMemory.
    AudioMemory::Vector<std::atomic<float>> heldValues;
    AudioMemory::Vector<std::atomic<int>> gesturesByParameter;
    // The thread that last opened a gesture on each parameter.
    AudioMemory::Vector<std::atomic<juce::Thread::ThreadID>> gestureThreads;
    std::atomic<int> openGestures { 0 };
    // Set (message thread) while an undo or redo writes a value.
    bool applying = false;

    JUCE_DECLARE_NON_COPYABLE (UserEditHistory)
};
