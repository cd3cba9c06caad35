/*
 * Builds the browser's vector icons as juce::Path objects in box coordinates from the origin,
 * scaling each point by fractions of the width and height so the shapes look the same at any size.
 * The star uses only the height, so it sits in an h-by-h square.
 */
#include "editor/browser/BrowserIconPaths.h"

juce::Path StarPath::createPath (float, float, float, float h)
{
    juce::Path path;
    // Radii of 0.15h and 0.35h; with h = 20, for example, the centre is (10, 10) and the radii are
    // 3 and 7.
    path.addStar ({ h * 0.5f, h * 0.5f }, 5, 0.15f * h, 0.35f * h, 0.0f);
    return path;
}

juce::Path PresetPackPath::createPath (float, float, float w, float h)
{
    juce::Path path;
    path.startNewSubPath (0.18f * w, 0.25f * h);
    path.lineTo (0.18f * w, 0.75f * h);
    path.lineTo (0.82f * w, 0.75f * h);
    path.lineTo (0.82f * w, 0.33f * h);
    path.lineTo (0.5f * w, 0.33f * h);
    path.lineTo (0.5f * w, 0.25f * h);
    path.closeSubPath();
    return path;
}

juce::Path WebUrlPath::createPath (float, float, float w, float h)
{
    juce::Path path;
    path.startNewSubPath (0.5f * w, 0.15f * h);
    path.lineTo (0.15f * w, 0.15f * h);
    path.lineTo (0.15f * w, 0.85f * h);
    path.lineTo (0.85f * w, 0.85f * h);
    path.lineTo (0.85f * w, 0.5f * h);

    // The second subpath is left open: a line from the centre to the top-right corner, with the
    // arrowhead's two arms along the top and right edges.
    path.startNewSubPath (0.5f * w, 0.5f * h);
    path.lineTo (0.85f * w, 0.15f * h);
    path.lineTo (0.625f * w, 0.15f * h);
    path.lineTo (0.85f * w, 0.15f * h);
    path.lineTo (0.85f * w, 0.375f * h);
    return path;
}

juce::Path createUserFolderPath (float w, float h)
{
    juce::Path path;
    path.addEllipse (0.36f * w, 0.16f * h, 0.28f * w, 0.28f * h);
    // Only the top two corners are rounded, giving the shoulders under the head.
    path.addRoundedRectangle (0.2f * w, 0.5f * h, 0.6f * w, 0.34f * h, 0.2f * w, 0.2f * h,
                              true, true, false, false);
    return path;
}
