#pragma once

#include "ui/views/UIView.h"

// A viewport whose content is zoomed horizontally by dragging up and down
// and panned by dragging sideways (left button only); the content always
// covers the view. Message thread.
class ZoomAndPanView : public UIView
{
public:
    ZoomAndPanView();
    ~ZoomAndPanView() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

    // One zoom step from zoom z0 and offset o0 (view widths) as the pointer
    // moves from anchor to pointer (proportions of the view).
    struct ZoomStep
    {
        float zoom;
        float offset;
        // The anchor's place in the content, 0..1.
        float anchorInContent;
    };
    static ZoomStep computeZoom (float z0, float o0, juce::Point<float> anchorAt, juce::Point<float> pointerAt, float maxZoom,
                                 float sensitivity) noexcept;

    // Applies one zoom step to the content's bounds and reports the visible range.
    void updateZoom();

    float maxZoom = 10.0f;
    // Zoom change per view height of vertical drag, times the current zoom.
    float zoomSensitivity = 3.0f;
    juce::Component* content = nullptr;
    juce::Point<float> anchor;
    juce::Point<float> pointer;
    // Content left edge in view widths (second component always 0).
    juce::Point<float> offset { 0.0f, 0.0f };
    // Content width in view widths (second component fixed at 1).
    juce::Point<float> zoom { 1.0f, 1.0f };
    juce::Point<float> pressPosition;

protected:
    virtual void zoomStarted() {}
    virtual void zoomEnded() {}
    // The visible part of the content as fractions, and the anchor's place in it.
    virtual void visibleRangeChanged (float start, float end, float anchorInContent) { juce::ignoreUnused (start, end, anchorInContent); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomAndPanView)
};
