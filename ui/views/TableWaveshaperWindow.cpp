/*
 * Draws a transfer curve taken from a producer's tables at the live position, optionally over a
 * stack of curves (the 3D mode) or a quarter grid (the 2D mode). The grid, stack and current curve
 * are cached as paths. refreshFromProducer polls the producer's flags and atomics, clears only the
 * paths an input affects and repaints; paint rebuilds any path that is empty. Clicks and drags set
 * a vertical and a horizontal parameter from the mouse position.
 */
#include "ui/views/TableWaveshaperWindow.h"

#include "processor/HostParameters.h"
#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/views/TransferCurves.h"

#include <algorithm>

TableCurveWindow::TableCurveWindow (std::uint64_t stackLimit, bool stacked, bool hasGridAndOption)
    : maxCurves (stackLimit), threeD (stacked), drawsGrid (hasGridAndOption)
{
}

TableCurveWindow::~TableCurveWindow()
{
    gridPath.clear();
    stackPath.clear();
    currentPath.clear();
}

void TableCurveWindow::refreshFromProducer()
{
    auto changed = false;
    // The producer raises the flag, and it is lowered here once the new table count has been
    // taken.
    if (tablesChanged != nullptr && *tablesChanged)
    {
        stackPath.clear();
        currentPath.clear();
        // At least one table is assumed, and a missing count means 1. With 64 tables and maxCurves
        // 16, 16 curves are stacked.
        numTables = (std::uint64_t) std::max (tableCount != nullptr ? *tableCount : 1, 1);
        numCurves = std::min (numTables, maxCurves);
        *tablesChanged = false;
        changed = true;
    }
    if (livePosition != nullptr)
    {
        const auto p = livePosition->load (std::memory_order_relaxed);
        // A new position changes only the current curve; the stack stays as it is.
        if (p != position)
        {
            currentPath.clear();
            position = p;
            changed = true;
        }
    }
    if (liveSecond != nullptr)
    {
        const auto v = liveSecond->load (std::memory_order_relaxed);
        // The second value changes every curve, so both curve paths are cleared.
        if (v != secondValue)
        {
            stackPath.clear();
            currentPath.clear();
            secondValue = v;
            changed = true;
        }
    }
    // The option flag is consumed only by windows that draw the grid and option.
    if (drawsGrid && optionChanged != nullptr && *optionChanged)
    {
        stackPath.clear();
        currentPath.clear();
        *optionChanged = false;
        changed = true;
    }
    if (changed)
        repaint();
}

void TableCurveWindow::resized()
{
    // Every path is built in pixels, so any resize clears all three.
    gridPath.clear();
    stackPath.clear();
    currentPath.clear();
}

void TableCurveWindow::paint (juce::Graphics& g)
{
    const auto t = getLineThickness();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The grid is drawn only in the flat 2D mode.
    if (drawsGrid && ! threeD)
    {
        centreX = w * 0.5f;
        centreY = h * 0.5f;
        quarterX = w * 0.25f;
        threeQuarterX = w * 0.75f;
        quarterY = h * 0.25f;
        threeQuarterY = h * 0.75f;
        // The grid is built once per size, because resized clears it.
        if (gridPath.isEmpty())
        {
            for (auto x : { centreX, quarterX, threeQuarterX })
                gridPath.addLineSegment ({ x, 0.0f, x, h }, 1.0f);
            for (auto y : { centreY, quarterY, threeQuarterY })
                gridPath.addLineSegment ({ 0.0f, y, w, y }, 1.0f);
        }
        g.setColour (Palette::grey);
        g.strokePath (gridPath, juce::PathStrokeType (0.5f * t));
    }

    // The tables' size is checked against what the producer supplied before any read.
    const auto tables = tableData != nullptr ? numTables : 0;
    if (threeD)
    {
        // The stack holds one curve for each position TransferCurves gives for numCurves.
        if (stackPath.isEmpty())
            for (auto p : TransferCurves::stackPositions (numCurves))
                stackPath.addPath (TransferCurves::tableCurvePath (TransferCurves::tableCurveAt (tableData, tables, samplesPerTable, p),
                                                                   true, numCurves, w, h));
        g.setColour (dimmed ? curveColour.withAlpha ((juce::uint8) 0x66) : curveColour);
        g.strokePath (stackPath, juce::PathStrokeType (t));
    }
    // The current curve is drawn last, in white, over the grid and the stack.
    if (currentPath.isEmpty())
        currentPath = TransferCurves::tableCurvePath (TransferCurves::tableCurveAt (tableData, tables, samplesPerTable, position),
                                                      threeD, numCurves, w, h);
    g.setColour (juce::Colours::white);
    g.strokePath (currentPath, juce::PathStrokeType (1.5f * t));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 0.5f * t);
}

void TableCurveWindow::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    if (parameterState != nullptr && parameterState->undoManager != nullptr)
        parameterState->undoManager->beginNewTransaction();
    setFromMouse (e);
}

void TableCurveWindow::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    setFromMouse (e);
}

void TableCurveWindow::setFromMouse (const juce::MouseEvent& e)
{
    // Returns when the view has no size, which avoids dividing by zero.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    if (verticalParameter != nullptr)
        HostParameters::setPlainValueNotifyingHost (*verticalParameter, (1.0f - (float) e.y / (float) getHeight()) * 100.0f);
    if (horizontalParameter != nullptr)
        HostParameters::setPlainValueNotifyingHost (*horizontalParameter, (float) e.x * 200.0f / (float) getWidth() - 100.0f);
}
