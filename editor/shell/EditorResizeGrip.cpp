#include "editor/shell/Editor.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include "editor/header/AboutOverlay.h"
#include "editor/shell/Page.h"
#include "editor/browser/PresetBrowser.h"

#include <algorithm>

// The framework's corner resizer is an 18-pixel square laid over the window's corner, where the
// pages and the browser have controls (a fader's corner, a knob's ring, the browser's DONE):
// it covered them and took their clicks. The editor's own grip sits in a band of its own.

namespace
{
// Three short diagonal strokes in the bottom-right corner, grey, brighter under the mouse.
class ResizeGrip : public juce::ResizableCornerComponent
{
public:
    using juce::ResizableCornerComponent::ResizableCornerComponent;

    void paint (juce::Graphics& g) override
    {
        const auto side = (float) std::min (getWidth(), getHeight());
        const auto thickness = std::max (1.0f, side / 10.0f);
        g.setColour (isMouseOverOrDragging() ? Palette::lightGrey : Palette::grey);
        for (const auto fraction : { 0.25f, 0.5f, 0.75f })
            g.drawLine (side * fraction, side - thickness, side - thickness, side * fraction, thickness);
    }
};
} // namespace

int Editor::resizeGripSize (float windowHeight)
{
    // 12 pixels at the design's 330, never below 10.
    return std::max (10, juce::roundToInt (12.0f * windowHeight / 330.0f));
}

void Editor::addResizeGrip()
{
    // After the size limits are set: the grip keeps the window's constrainer, and the host may
    // resize the window as the limits allow.
    setResizable (isResizable(), false);
    resizeGrip = std::make_unique<ResizeGrip> (this, getConstrainer());
    resizeGrip->setAlwaysOnTop (true);
    // A drag of the grip is a resize, as a host's is: the keys stay in the field being typed into
    // rather than going to the editor the grip belongs to.
    resizeGrip->setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (*resizeGrip);
    keepCornerClear();
}

void Editor::keepCornerClear()
{
    if (resizeGrip == nullptr)
        return;

    const auto side = resizeGripSize ((float) getHeight());
    const auto bottom = getHeight() - side;
    resizeGrip->setBounds (getWidth() - side, bottom, side, side);

    const auto endAbove = [bottom] (juce::Component* component)
    {
        if (component != nullptr && component->getBottom() > bottom)
            component->setBounds (component->getBounds().withBottom (std::max (component->getY(), bottom)));
    };

    if (design != nullptr)
        for (auto* page : design->pages)
            endAbove (page);

    endAbove (controlEditorOverlay.get());

    if (header != nullptr)
    {
        endAbove (header->presetBrowser);
        endAbove (header->overlaysManager->aboutOverlay.get());
    }
}
