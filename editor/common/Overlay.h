#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Base of the panels that cover the editor below the header bar: dims what lies below and
// hides itself on a click on its own area outside contentBounds, or on Escape while the
// keyboard focus is on it or inside it. One overlay shows at a time, and one that closes gives
// the keys back to its owner. Message thread.
class Overlay : public juce::Component
{
public:
    Overlay();
    ~Overlay() override;

    // Showing first hides every other overlay of the same parent. Hiding hands the keyboard
    // focus, when it is anywhere inside the parent and no other open overlay holds it, to the
    // parent itself (the editor, where Return and Space press nothing), not to whatever
    // button the framework would pick.
    void setVisible (bool shouldBeVisible) override;
    void mouseDown (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The alpha byte of an opacity: 0 at or below 0, 255 at or above 1, else rounded.
    static juce::uint8 alphaOf (float opacity);

    juce::Rectangle<int> contentBounds;  // the part that holds the content
    float backgroundOpacity = 0.85f;     // opacity of the dark fill of contentBounds

private:
    void handKeysBackTo (juce::Component& owner);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Overlay)
};
