#include "tests/ui/lookandfeel/PathPoints.h"

#include "ui/lookandfeel/IconPath.h"

#include <gtest/gtest.h>

using P = juce::Point<float>;

TEST (IconPath, DiceAt100x100)
{
    DicePath dice;
    const auto path = dice.createPath (0, 0, 100, 100);
    EXPECT_TRUE (rectanglesNear (path.getBounds(), { 18, 18, 64, 64 }));
    EXPECT_EQ (subPathCount (path), 6);

    // The pips: each sub-path starts at its centre, 16 units off the middle on both axes.
    std::vector<P> starts;
    juce::Path::Iterator it (path);
    while (it.next())
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            starts.emplace_back (it.x1, it.y1);
    ASSERT_EQ (starts.size(), 6u);
    const P pips[] = { { 50, 50 }, { 34, 34 }, { 34, 66 }, { 66, 34 }, { 66, 66 } };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE (pointsNear (starts[i + 1], pips[i])) << i;

    // Corner radius 6.4: the outline starts on the left edge, 6.4 below the corner.
    EXPECT_TRUE (pointsNear (starts[0], P (18, 18 + 6.4f)));
}

TEST (IconPath, UndoAndRedo)
{
    UndoPath undo;
    const auto points = pathPoints (undo.createPath (0, 0, 100, 100));
    ASSERT_GE (points.size(), 7u);
    const P head[] = { { 30, 30 }, { 42, 24 }, { 42, 36 }, { 30, 30 }, { 50, 30 } };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE (pointsNear (points[i], head[i])) << i;
    EXPECT_TRUE (pointsNear (points[points.size() - 2], P (50, 70)));
    EXPECT_TRUE (pointsNear (points.back(), P (36, 70)));

    // A wider box keeps the vertical proportions and follows the centre.
    EXPECT_TRUE (pointsNear (pathPoints (undo.createPath (0, 0, 200, 100)).front(), P (80, 30)));
    // x and y of the box are not used; the same size gives the same path.
    EXPECT_TRUE (undo.createPath (5, 7, 100, 100) == undo.createPath (0, 0, 100, 100));

    RedoPath redo;
    const auto mirrored = pathPoints (redo.createPath (0, 0, 100, 100));
    ASSERT_EQ (mirrored.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_TRUE (pointsNear (mirrored[i], P (100 - points[i].x, points[i].y))) << i;
}
