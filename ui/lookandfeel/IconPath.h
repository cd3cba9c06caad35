#pragma once

#include <juce_graphics/juce_graphics.h>

// A small vector icon built on demand for a box, so it stays sharp at every
// editor scale. Pure geometry: the same size always gives the same path.
class IconPath
{
public:
    virtual ~IconPath() = default;

    // The icon laid out in a box of the given size at (x, y).
    virtual juce::Path createPath (float x, float y, float width, float height) = 0;
};

// A die showing five pips (the random button). Uses only width and height.
class DicePath : public IconPath
{
public:
    juce::Path createPath (float x, float y, float width, float height) override;
};

// An arrow turning back on itself, its head at the upper left pointing left
// (the undo button). Uses only width and height.
class UndoPath : public IconPath
{
public:
    juce::Path createPath (float x, float y, float width, float height) override;
};

// The undo arrow mirrored left to right (x' = width - x): the redo button.
class RedoPath : public UndoPath
{
public:
    juce::Path createPath (float x, float y, float width, float height) override;
};
