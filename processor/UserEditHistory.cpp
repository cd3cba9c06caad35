#include "processor/UserEditHistory.h"

#include "processor/HostParameters.h"

#include <utility>

// One parameter's change. It is made before it is recorded: the first
// perform (the undo manager's, when recording) does nothing.
class UserEditHistory::Change : public juce::UndoableAction
{
public:
    Change (UserEditHistory& o, int index, float before, float after, bool made)
        : owner (o), parameterIndex (index), valueBefore (before), valueAfter (after), alreadyMade (made)
    {
    }

    bool perform() override
    {
        if (std::exchange (alreadyMade, false))
            return true;

        owner.apply (parameterIndex, valueAfter);
        return true;
    }

    bool undo() override
    {
        owner.apply (parameterIndex, valueBefore);
        return true;
    }

    int getSizeInUnits() override { return (int) sizeof (*this); }

    // The steps of one drag join into one change from the first value to the last.
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override
    {
        const auto* later = dynamic_cast<Change*> (next);
        if (later == nullptr || &later->owner != &owner || later->parameterIndex != parameterIndex)
            return nullptr;

        return new Change (owner, parameterIndex, valueBefore, later->valueAfter, false);
    }

private:
    UserEditHistory& owner;
    const int parameterIndex;
    const float valueBefore, valueAfter;
    bool alreadyMade;
};

namespace
{
// Nothing to do or undo: it only fills the current transaction of stepMarks.
struct UserEditStepMark : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
    int getSizeInUnits() override { return 1; }
};
} // namespace

UserEditHistory::UserEditHistory (juce::UndoManager& undoManagerToUse, juce::UndoManager& stepMarksToUse, const juce::CriticalSection& stepMarksLockToUse,
                                  const juce::Array<juce::AudioProcessorParameter*>& parametersToWatch)
    : undoManager (undoManagerToUse),
      stepMarks (stepMarksToUse),
      stepMarksLock (stepMarksLockToUse),
      parameters (parametersToWatch.begin(), parametersToWatch.end()),
      heldValues (parameters.size()),
      gesturesByParameter (parameters.size()),
      gestureThreads (parameters.size())
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        heldValues[i].store (parameters[i]->getValue());
        gesturesByParameter[i].store (0);
        gestureThreads[i].store (nullptr);
        parameters[i]->addListener (this);
    }
}

UserEditHistory::~UserEditHistory()
{
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

void UserEditHistory::parameterValueChanged (int parameterIndex, float)
{
    if (parameterIndex < 0 || (size_t) parameterIndex >= parameters.size())
        return;

    // The value the parameter now holds, on its grid, not the one it was asked for.
    const auto index = (size_t) parameterIndex;
    const auto now = parameters[index]->getValue();
    const auto before = heldValues[index].exchange (now);

    if (before == now || applying)
        return;

    // The user's own change comes inside a user edit or a gesture, on the thread that opened it.
    // The host's (on the audio thread, too) returns here, before the question which thread this
    // is, whose answer takes a lock.
    const bool inGesture = gesturesByParameter[index].load() > 0 && gestureThreads[index].load() == juce::Thread::getCurrentThreadId();
    if (! (HostParameters::isInUserEdit() || inGesture) || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    if (undoManager.isPerformingUndoRedo())
        return;

    // A transaction begun in stepMarks since the last recorded change marks a new step; the
    // mark recorded now shows the next change that none was begun since.
    {
        const juce::ScopedLock sl (stepMarksLock);
        if (stepMarks.getNumActionsInCurrentTransaction() == 0)
            undoManager.beginNewTransaction();
        stepMarks.perform (new UserEditStepMark());
    }
    undoManager.perform (new Change (*this, parameterIndex, before, now, true));
}

void UserEditHistory::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    const auto step = gestureIsStarting ? 1 : -1;
    openGestures += step;
    if (parameterIndex >= 0 && (size_t) parameterIndex < parameters.size())
    {
        if (gestureIsStarting)
            gestureThreads[(size_t) parameterIndex].store (juce::Thread::getCurrentThreadId());
        gesturesByParameter[(size_t) parameterIndex] += step;
    }
}

void UserEditHistory::apply (int parameterIndex, float normalisedValue)
{
    const juce::ScopedValueSetter<bool> putBack (applying, true);
    auto* parameter = parameters[(size_t) parameterIndex];
    if (parameter->getValue() != normalisedValue)
        parameter->setValueNotifyingHost (normalisedValue);
}
