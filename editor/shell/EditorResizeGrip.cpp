#include "editor/shell/Editor.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include "editor/header/AboutOverlay.h"
#include "editor/shell/Page.h"
#include "editor/browser/PresetBrowser.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <functional>

// The framework's corner resizer is an 18-pixel square laid over the window's corner, where the
// pages and the browser have controls (a fader's corner, a knob's ring, the browser's DONE):
// it covered them and took their clicks. The editor's own grip sits in a band of its own.

namespace
{
// Three short diagonal strokes in the bottom-right corner, grey, brighter under the mouse.
class ResizeGrip : public juce::ResizableCornerComponent
{
public:
    // pressed: called with true as a press on the grip begins a drag, with false as it ends.
    ResizeGrip (juce::Component* editor, juce::ComponentBoundsConstrainer* sizeConstrainer, std::function<void (bool)> pressedToUse)
        : juce::ResizableCornerComponent (editor, sizeConstrainer), pressed (std::move (pressedToUse))
    {
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        pressed (true);
        juce::ResizableCornerComponent::mouseDown (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        juce::ResizableCornerComponent::mouseUp (e);
        pressed (false);
    }

    void paint (juce::Graphics& g) override
    {
        const auto side = (float) std::min (getWidth(), getHeight());
        const auto thickness = std::max (1.0f, side / 10.0f);
        g.setColour (isMouseOverOrDragging() ? Palette::lightGrey : Palette::grey);
        for (const auto fraction : { 0.25f, 0.5f, 0.75f })
            g.drawLine (side * fraction, side - thickness, side - thickness, side * fraction, thickness);
    }

private:
    std::function<void (bool)> pressed;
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
    resizeGrip = std::make_unique<ResizeGrip> (this, getConstrainer(), [this] (bool pressed) { limitGripToScreen (pressed); });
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

//==============================================================================
juce::Point<int> Editor::largestSizeInside (juce::Rectangle<int> onScreen, juce::Point<int> size, juce::Rectangle<int> workArea, bool anchored)
{
    if (size.x <= 0 || size.y <= 0 || onScreen.isEmpty())
        return size;

    // Screen pixels per pixel of the editor's own.
    const auto scaleX = (double) onScreen.getWidth() / (double) size.x;
    const auto scaleY = (double) onScreen.getHeight() / (double) size.y;
    const auto room = anchored ? juce::Point<int> (workArea.getRight() - onScreen.getX(), workArea.getBottom() - onScreen.getY())
                               : juce::Point<int> (workArea.getWidth(), workArea.getHeight());
    return { std::max (0, (int) std::floor ((double) room.x / scaleX)), std::max (0, (int) std::floor ((double) room.y / scaleY)) };
}

std::optional<juce::Rectangle<int>> Editor::workArea() const
{
    if (! isShowing())
        return std::nullopt;

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        return display->userArea;
    return std::nullopt;
}

void Editor::limitGripToScreen (bool pressed)
{
    auto* sizeConstrainer = getConstrainer();
    if (sizeConstrainer == nullptr || design == nullptr)
        return;

    const auto minimum = juce::Point<int> (sizeConstrainer->getMinimumWidth(), sizeConstrainer->getMinimumHeight());
    auto maximum = juce::Point<int> ((int) ((float) design->width * design->maxScale), (int) ((float) design->height * design->maxScale));

    // Never below the smallest size: at a scale too large for the screen, that is as far as it goes.
    if (const auto area = workArea(); pressed && area.has_value())
    {
        const auto inside = largestSizeInside (getScreenBounds(), { getWidth(), getHeight() }, *area, true);
        maximum = { std::clamp (inside.x, minimum.x, maximum.x), std::clamp (inside.y, minimum.y, maximum.y) };
    }

    sizeConstrainer->setSizeLimits (minimum.x, minimum.y, maximum.x, maximum.y);
}

void Editor::fitUserSizeInsideScreen()
{
    auto* sizeConstrainer = getConstrainer();
    if (sizeConstrainer == nullptr || design == nullptr || design->height <= 0)
        return;

    auto bounds = getBounds().withSize ((int) pluginProcessor.editorWidth, (int) pluginProcessor.editorHeight);
    if (const auto area = workArea())
    {
        const auto inside = largestSizeInside (getScreenBounds(), { getWidth(), getHeight() }, *area, false);
        const auto ratio = (double) design->width / (double) design->height;
        const auto widest = std::min (inside.x, (int) std::floor ((double) inside.y * ratio));

        // Narrower: the constrainer gives the height of the ratio, within the limits.
        if (bounds.getWidth() > widest)
        {
            bounds.setWidth (widest);
            sizeConstrainer->checkBounds (bounds, getBounds(), {}, false, false, false, true);
        }
    }

    if (bounds.getWidth() == getWidth() && bounds.getHeight() == getHeight())
        return;

    const juce::ScopedValueSetter<bool> itself (sizingItself, true);
    setSize (bounds.getWidth(), bounds.getHeight());
}
