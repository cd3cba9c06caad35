#pragma once

#include "ui/views/UIView.h"

#include <memory>
#include <vector>

// What a sample view's owner does when a cursor is dragged: each receives the
// new position 0..1 (message thread).
class SampleControlViewDelegate
{
public:
    virtual ~SampleControlViewDelegate() = default;
    virtual void startPositionChanged (float position) = 0;
    virtual void endPositionChanged (float position) = 0;
    virtual void loopPositionChanged (float position) = 0;
};

// Told when a cursor is dragged.
class SampleCursorDelegate
{
public:
    virtual ~SampleCursorDelegate() = default;
    virtual void cursorMoved (std::int32_t index, float position) = 0;
};

// One draggable cursor: a bracket with a fading fill, its handle to the
// right of its position (kind 0) or to the left (kind 1).
class SampleCursor : public UIView
{
public:
    SampleCursor (std::int32_t cursorKind, std::int32_t cursorIndex, juce::Colour colour);
    ~SampleCursor() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::int32_t kind;
    // 0..1 of the parent's width.
    float position = 0.0f;
    std::int32_t index;
    bool dragging = false;
    SampleCursorDelegate* delegate = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleCursor)
};

// The start, end and loop cursors over the sample rows, the loop region with
// its fade, and the zoom-anchor line. Ignores clicks itself; its cursors take them.
class SampleControlView : public UIView, public SampleCursorDelegate
{
public:
    enum CursorIndex { startCursor = 0, endCursor = 1, loopCursor = 2 };

    explicit SampleControlView (SampleControlViewDelegate* ownerDelegate);
    ~SampleControlView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void cursorMoved (std::int32_t index, float position) override;

    SampleControlViewDelegate* owner;
    float anchorPosition = 0.0f;
    bool showAnchor = false;
    std::int32_t numCursors = 3;
    std::vector<std::unique_ptr<SampleCursor>> cursors;
    // Cursor width in line thicknesses.
    float cursorWidth = 7.0f;
    bool showLoop = false;
    float loopFade = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleControlView)
};
