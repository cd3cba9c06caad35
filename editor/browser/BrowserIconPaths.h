#pragma once

#include "ui/lookandfeel/IconPath.h"

#include <juce_graphics/juce_graphics.h>

// Icons of the browser rows and of the pack panel's web link, built for a box of the given
// size at the origin (x and y are not used).

// A five-pointed star centred at (h / 2, h / 2): the favourite mark of preset rows.
class StarPath : public IconPath
{
public:
    juce::Path createPath (float x, float y, float width, float height) override;
};

// A folder with a raised tab on the left: named-folder rows.
class PresetPackPath : public IconPath
{
public:
    juce::Path createPath (float x, float y, float width, float height) override;
};

// A box open at the top right with an arrow leaving it: the web link.
class WebUrlPath : public IconPath
{
public:
    juce::Path createPath (float x, float y, float width, float height) override;
};

// Head and shoulders: the picture of the user's own folder, for a box of the given size.
juce::Path createUserFolderPath (float width, float height);
