/*
 * Turns left-button drags into horizontal zoom (vertical motion) and pan (sideways motion) of a
 * content component. Handlers store pointer positions as view fractions; updateZoom passes the
 * motion since the last step to computeZoom, then sets anchor to pointer so steps are incremental.
 */
#include "ui/views/ZoomAndPanView.h"

#include <algorithm>

ZoomAndPanView::ZoomAndPanView() = default;
ZoomAndPanView::~ZoomAndPanView() = default;

ZoomAndPanView::ZoomStep ZoomAndPanView::computeZoom (float z0, float o0, juce::Point<float> anchorAt, juce::Point<float> pointerAt,
                                                      float maxZoomFactor, float sensitivity) noexcept
{
    // k is the zoom decrease, bounded so the new zoom stays within 1 to maxZoomFactor; e.g. z0 2,
    // pointer 0.1 height lower, sensitivity 3 gives k -0.6 and zoom 2.6.
    const auto k = std::min (z0 - 1.0f, std::max (z0 - maxZoomFactor, (anchorAt.y - pointerAt.y) * z0 * sensitivity));
    const auto z = z0 - k;
    const auto r = z0 != 0.0f ? (anchorAt.x - o0) / z0 : 0.0f;
    // r*k keeps the anchor's content point under the pointer; the clamp keeps the content covering
    // the view.
    const auto o = std::clamp (o0 + (pointerAt.x - anchorAt.x) + r * k, 1.0f - z, 0.0f);
    return { z, o, r };
}

void ZoomAndPanView::updateZoom()
{
    const auto step = computeZoom (zoom.x, offset.x, anchor, pointer, maxZoom, zoomSensitivity);
    anchor = pointer;
    offset = { step.offset, 0.0f };
    zoom = { step.zoom, 1.0f };
    const auto w = (float) getWidth();
    if (content != nullptr)
        content->setBounds ((int) (w * step.offset), 0, (int) (w * step.zoom), getHeight());
    // E.g. zoom 2, offset -0.5 shows content 0.25 to 0.75.
    visibleRangeChanged (-step.offset / step.zoom, (1.0f - step.offset) / step.zoom, step.anchorInContent);
}

void ZoomAndPanView::resized()
{
    // Anchor already equals pointer, so this only refits the content to the new size.
    updateZoom();
}

void ZoomAndPanView::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;
    zoomStarted();
    setMouseCursor (juce::MouseCursor::NoCursor);
    pressPosition = e.getScreenPosition().toFloat() * juce::Desktop::getInstance().getGlobalScaleFactor();
    const auto w = (float) std::max (getWidth(), 1);
    const auto h = (float) std::max (getHeight(), 1);
    anchor = pointer = { (float) e.x / w, (float) e.y / h };
    if (content != nullptr)
    {
        offset.x = (float) content->getX() / w;
        // The clamp in computeZoom needs zoom at least 1.
        zoom.x = std::max ((float) content->getWidth() / w, 1.0f);
    }
    updateZoom();
}

void ZoomAndPanView::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;
    const auto w = (float) std::max (getWidth(), 1);
    const auto h = (float) std::max (getHeight(), 1);
    pointer = { (float) e.x / w, (float) e.y / h };
    updateZoom();
}

void ZoomAndPanView::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;
    zoomEnded();
    // Put the pointer back at the height it was pressed, so vertical zoom
    // drags do not wander; only on a real window (a headless view has no peer).
    if (getPeer() != nullptr)
    {
        auto source = e.source;
        source.setScreenPosition ({ source.getScreenPosition().x, pressPosition.y / juce::Desktop::getInstance().getGlobalScaleFactor() });
    }
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}
