#include "editor/common/Overlay.h"

#include "ui/lookandfeel/LayoutMetrics.h"

Overlay::Overlay()
{
    setWantsKeyboardFocus (true);
}

Overlay::~Overlay() = default;

juce::uint8 Overlay::alphaOf (float opacity)
{
    if (! (opacity > 0.0f))
        return 0;

    if (opacity >= 1.0f)
        return 255;

    return (juce::uint8) juce::roundToInt (opacity * 255.0f);
}

void Overlay::setVisible (bool shouldBeVisible)
{
    if (shouldBeVisible == isVisible())
        return;

    auto* owner = getParentComponent();

    if (shouldBeVisible && owner != nullptr)
        for (auto* sibling : owner->getChildren())
            if (auto* other = dynamic_cast<Overlay*> (sibling); other != nullptr && other != this)
                other->setVisible (false);

    juce::Component::setVisible (shouldBeVisible);

    if (! shouldBeVisible && owner != nullptr)
        handKeysBackTo (*owner);
}

void Overlay::handKeysBackTo (juce::Component& owner)
{
    // Keys held outside the owner (the host's own window) stay where they are.
    if (! owner.isShowing() || ! owner.hasKeyboardFocus (true))
        return;

    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr && c != &owner; c = c->getParentComponent())
        if (auto* overlay = dynamic_cast<Overlay*> (c); overlay != nullptr && overlay->isVisible())
            return;

    // A header button that closed the overlay would otherwise keep the keys, and the framework
    // hands those of a closing overlay to the owner's first button: either way the next Return
    // would press that button. The editor takes them itself (it wants the keyboard focus).
    owner.grabKeyboardFocus();
}

void Overlay::mouseDown (const juce::MouseEvent& event)
{
    if (! contentBounds.contains (event.getPosition()))
        setVisible (false);
}

bool Overlay::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return false;

    setVisible (false);
    return true;
}

void Overlay::paint (juce::Graphics& g)
{
    g.setColour (Palette::dark.withAlpha (alphaOf (backgroundOpacity)));
    g.fillRoundedRectangle (contentBounds.toFloat(), (float) contentBounds.getHeight() * 0.015f);
}

void Overlay::resized()
{
    contentBounds = getLocalBounds();
}
