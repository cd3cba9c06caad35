/*
 * Mouse-down and drag events both go to one check: while the right button is held, a button that
 * shows itself pressed is put back to its hover state.
 */
#include "editor/shell/RightButtonGuard.h"

namespace
{
void releaseIfRightButton (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        return;

    if (auto* button = dynamic_cast<juce::Button*> (event.eventComponent); button != nullptr && button->isDown())
        button->setState (juce::Button::buttonOver);
}
} // namespace

void RightButtonGuard::mouseDown (const juce::MouseEvent& event)
{
    releaseIfRightButton (event);
}

void RightButtonGuard::mouseDrag (const juce::MouseEvent& event)
{
    releaseIfRightButton (event);
}
