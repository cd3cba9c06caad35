#include "editor/Editor.h"

#include "editor/AboutOverlay.h"
#include "editor/PresetBrowser.h"

#include <algorithm>

// The framework's corner resizer is an 18-pixel square laid over the window's corner, where the
// pages and the browser have controls (a fader's corner, a knob's ring, the browser's DONE):
// it covered them and took their clicks. The editor's own grip sits in a band of its own.

int Editor::resizeGripSize (float windowHeight)
{
    // 12 pixels at the design's 330, never below 10.
    return std::max (10, juce::roundToInt (12.0f * windowHeight / 330.0f));
}

void Editor::addResizeGrip()
{
    // After the size limits are set: the grip keeps the window's constrainer.
    setResizable (false, false);
    resizeGrip = std::make_unique<juce::ResizableCornerComponent> (this, getConstrainer());
    resizeGrip->setAlwaysOnTop (true);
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
