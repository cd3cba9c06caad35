/*
 * Builds three icon outlines from the box's width and height alone. The die is a rounded square
 * with one small circular subpath per pip. The undo arrow is a closed triangular head plus an open
 * shaft that runs out along the top, down the right half of a circle and back left along the
 * bottom. Redo is that arrow mirrored across the box.
 */
#include "ui/lookandfeel/IconPath.h"

juce::Path DicePath::createPath (float, float, float w, float h)
{
    juce::Path path;
    // The die face is a square 64 % of the height, centred in the box. For h = 20 it gives e =
    // 12.8 and a corner radius of 1.28.
    const float e = 0.64f * h;
    path.addRoundedRectangle ((w - e) / 2.0f, (h - e) / 2.0f, e, e, 0.1f * e, 0.1f * e, true, true, true, true);

    const float r = 0.02f * h;
    const float cx = 0.5f * w, cy = 0.5f * h;
    // The corner pips sit a quarter of the face side off the centre on each axis: q = 3.2 when e =
    // 12.8.
    const float q = 0.25f * e;
    const juce::Point<float> pips[] = { { cx, cy }, { cx - q, cy - q }, { cx - q, cy + q }, { cx + q, cy - q }, { cx + q, cy + q } };
    // Each pip starts at its centre, so the stroke's short line into the circle reads as a solid dot.
    for (auto pip : pips)
    {
        path.startNewSubPath (pip);
        path.addCentredArc (pip.x, pip.y, r, r, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, false);
    }
    return path;
}

juce::Path UndoPath::createPath (float, float, float w, float h)
{
    const float cx = 0.5f * w, cy = 0.5f * h;
    // f is the shaft's arc radius, 20 % of the height. The arrow tip (tx, ty) is the upper-left
    // corner of the arc's bounding square.
    const float f = 0.4f * h * 0.5f;
    const float tx = cx - f, ty = cy - f;
    const float l = 0.4f * h * 0.3f;
    const float g = 0.06f * h;

    juce::Path path;
    path.startNewSubPath (tx, ty);
    // The head is a triangle with its tip at (tx, ty) and its base l to the right, 2g tall, so it
    // points left.
    path.lineTo (tx + l, ty - g);
    path.lineTo (tx + l, ty + g);
    path.closeSubPath();

    path.startNewSubPath (tx, ty);
    path.lineTo (cx, ty);
    // Angle 0 is the arc's top point (cx, ty), where the previous line ends. Sweeping to pi runs
    // clockwise down the right side to the bottom point (cx, cy + f).
    path.addCentredArc (cx, cy, f, f, 0.0f, 0.0f, juce::MathConstants<float>::pi, false);
    path.lineTo (tx + g, cy + f);
    return path;
}

juce::Path RedoPath::createPath (float x, float y, float w, float h)
{
    auto path = UndoPath::createPath (x, y, w, h);
    // scale (-1, 1) maps x to -x, and translating by w gives w - x. The undo path lies in 0..w, so
    // the mirror stays in the box.
    path.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (w, 0.0f));
    return path;
}
