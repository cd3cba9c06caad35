/*
 * Helpers for tests that check paths and geometry. pathPoints turns a juce::Path into the ordered
 * list of points its elements end on, and subPathCount counts how many times a new sub-path
 * starts. pointsNear and rectanglesNear compare with a tolerance and return gtest assertion
 * results whose failure text prints both values.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>

#include <vector>

// The end points of a path's elements in order (start points included; a
// curve contributes its end point, a close nothing).
inline std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it (path);
    while (it.next())
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
            case juce::Path::Iterator::lineTo:
                points.emplace_back (it.x1, it.y1);
                break;
            // A quadratic's x1/y1 is its control point and x2/y2 its end; a cubic ends at x3/y3,
            // so control points never appear in the list.
            case juce::Path::Iterator::quadraticTo:
                points.emplace_back (it.x2, it.y2);
                break;
            case juce::Path::Iterator::cubicTo:
                points.emplace_back (it.x3, it.y3);
                break;
            case juce::Path::Iterator::closePath:
                break;
        }
    }
    // An empty path gives an empty vector, and front() or back() on that is undefined, so callers
    // check the size first.
    return points;
}

// Counts the sub-paths of a path.
inline int subPathCount (const juce::Path& path)
{
    // Counts startNewSubPath elements only, so a path of one moveTo with many lines gives 1.
    int count = 0;
    juce::Path::Iterator it (path);
    while (it.next())
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            ++count;
    return count;
}

inline ::testing::AssertionResult pointsNear (juce::Point<float> actual, juce::Point<float> expected, float tolerance = 1.0e-3f)
{
    // Each axis is tested on its own, inclusive, so this is a square box and not a distance:
    // (0.001, -0.001) is near (0, 0) at the default tolerance.
    if (std::abs (actual.x - expected.x) <= tolerance && std::abs (actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toString() << " is not " << expected.toString();
}

inline ::testing::AssertionResult rectanglesNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance = 1.0e-3f)
{
    // Matching top-left and bottom-right fixes both position and size; the inner failure texts are
    // dropped and whole rectangles are printed instead.
    if (pointsNear (actual.getTopLeft(), expected.getTopLeft(), tolerance) && pointsNear (actual.getBottomRight(), expected.getBottomRight(), tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toString() << " is not " << expected.toString();
}
