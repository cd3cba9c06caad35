#include "editor/shell/ClickShield.h"

#include <cmath>

namespace
{
// The framework takes presses this close together, in pixels either way, for one multiple click.
constexpr float clickTolerance = 8.0f;
} // namespace

ClickShield::ClickShield()
{
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (false);
    // Clicks the shield takes move the keys nowhere (a field being typed into keeps them).
    setMouseClickGrabsKeyboardFocus (false);
    setAlwaysOnTop (true);
    setVisible (false);
}

ClickShield::~ClickShield()
{
    stopTimer();
}

void ClickShield::shieldClickAt (juce::Point<float> screenPosition)
{
    spot = screenPosition;
    lastClickTime = juce::Time::getMillisecondCounter();
    shielding = true;
    setVisible (true);
    toFront (false);
    startTimer (50);
}

bool ClickShield::withinGesture() const
{
    return juce::Time::getMillisecondCounter() - lastClickTime < (juce::uint32) juce::MouseEvent::getDoubleClickTimeout();
}

bool ClickShield::hitTest (int x, int y)
{
    if (lookingBeneath || ! shielding || ! withinGesture())
        return false;

    const auto at = localPointToGlobal (juce::Point<int> (x, y)).toFloat();
    return std::abs (at.x - spot.x) < clickTolerance && std::abs (at.y - spot.y) < clickTolerance;
}

void ClickShield::mouseDown (const juce::MouseEvent&)
{
    // A third click may follow the second as closely.
    lastClickTime = juce::Time::getMillisecondCounter();
    dragTarget = nullptr;
}

juce::Component* ClickShield::componentBeneath (const juce::MouseEvent& event)
{
    auto* root = getParentComponent();
    if (root == nullptr)
        return nullptr;

    const juce::ScopedValueSetter<bool> hidden (lookingBeneath, true);
    return root->getComponentAt (root->getLocalPoint (this, event.mouseDownPosition));
}

void ClickShield::mouseDrag (const juce::MouseEvent& event)
{
    if (dragTarget == nullptr)
    {
        // Still a click (the pointer has hardly moved): it stays the shield's.
        if (! event.mouseWasDraggedSinceMouseDown())
            return;

        auto* target = componentBeneath (event);
        if (target == nullptr || target == this)
            return;

        // The press the shield took, as the target would have had it: a single press where the
        // drag began, at the time it went down.
        dragTarget = target;
        const auto at = target->getLocalPoint (this, event.mouseDownPosition);
        const juce::MouseEvent press (event.source, at, event.mods, event.pressure, event.orientation, event.rotation, event.tiltX,
                                      event.tiltY, target, target, event.mouseDownTime, at, event.mouseDownTime, 1, false);
        target->mouseDown (press);
    }

    if (auto* target = dragTarget.getComponent())
        target->mouseDrag (event.getEventRelativeTo (target));
}

void ClickShield::mouseUp (const juce::MouseEvent& event)
{
    if (auto* target = dragTarget.getComponent())
    {
        dragTarget = nullptr;
        target->mouseUp (event.getEventRelativeTo (target));
        stopShielding();
        return;
    }

    if (! withinGesture())
        stopShielding();
}

void ClickShield::timerCallback()
{
    if (! withinGesture() && ! isMouseButtonDown())
        stopShielding();
}

void ClickShield::stopShielding()
{
    stopTimer();
    shielding = false;
    // Hiding makes the framework look again for what lies under the pointer.
    setVisible (false);
}

//==============================================================================
ClickShield::Watcher::Watcher (ClickShield& s) : shield (s) {}

void ClickShield::Watcher::mouseDown (const juce::MouseEvent& event)
{
    check (event);
}

void ClickShield::Watcher::mouseUp (const juce::MouseEvent& event)
{
    check (event);
}

void ClickShield::Watcher::check (const juce::MouseEvent& event)
{
    auto* clicked = event.eventComponent;
    auto* root = shield.getParentComponent();
    if (clicked == nullptr || clicked == &shield || clicked->isShowing() || root == nullptr || ! root->isShowing())
        return;

    shield.shieldClickAt (event.getMouseDownScreenPosition().toFloat());
}
