/*
 * Draws a waveshaper transfer curve over a grid of the centre lines and the input and output ±1
 * lines, and turns left-button drags into edits of two parameters. paint recomputes the layout
 * from the current size and display range each time. It rebuilds the grid only after resized has
 * emptied it, and rebuilds the curve from the public settings fields. mouseDown records both
 * parameters' plain values, and mouseDrag offsets them by the pixel distance from the press.
 */
#include "ui/views/WaveshaperWindow.h"

#include "processor/HostParameters.h"
#include "ui/lookandfeel/LayoutMetrics.h"

WaveshaperWindow::WaveshaperWindow() = default;

WaveshaperWindow::~WaveshaperWindow()
{
    gridPath.clear();
    markerPath.clear();
    curvePath.clear();
}

void WaveshaperWindow::updateLayout()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto r = displayRange;
    centreX = w * 0.5f;
    centreY = h * 0.5f;
    // The ±1 lines sit w/(2r) from the centre: width 320 at range 1.6 puts them at x = 60 and x =
    // 260.
    inputMinusOneX = centreX - w / (2.0f * r);
    inputPlusOneX = centreX + w / (2.0f * r);
    outputMinusOneY = centreY + h / (2.0f * r);
    outputPlusOneY = centreY - h / (2.0f * r);
}

juce::Path WaveshaperWindow::buildCurvePath (float width, float height) const
{
    juce::Path path;
    TransferCurves::ShaperSettings settings;
    settings.shape = shape;
    settings.drive = drive;
    settings.rippleAmount = rippleAmount;
    settings.rippleRate = rippleRate;
    settings.displayRange = displayRange;
    const auto points = TransferCurves::waveshaperPoints (settings);
    if (points.empty())
        return path;
    const auto r = displayRange;
    const auto cx = width * 0.5f, cy = height * 0.5f;
    // The path begins at the left edge on the output −1 line and ends at the right edge on the +1
    // line, around the sampled points.
    path.startNewSubPath (0.0f, cy + height / (2.0f * r));
    for (const auto& p : points)
        path.lineTo (cx + p.x * width / (2.0f * r), cy - p.y * height / (2.0f * r));
    path.lineTo (width, cy - height / (2.0f * r));
    return path;
}

void WaveshaperWindow::resized()
{
    // Emptying the grid makes the next paint rebuild it at the new size.
    gridPath.clear();
}

void WaveshaperWindow::paint (juce::Graphics& g)
{
    const auto t = getLineThickness();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    updateLayout();

    if (gridPath.isEmpty())
    {
        gridPath.addLineSegment ({ centreX, 0.0f, centreX, h }, 1.0f);
        gridPath.addLineSegment ({ 0.0f, centreY, w, centreY }, 1.0f);
        gridPath.addLineSegment ({ inputMinusOneX, 0.0f, inputMinusOneX, h }, 1.0f);
        gridPath.addLineSegment ({ 0.0f, outputMinusOneY, w, outputMinusOneY }, 1.0f);
        gridPath.addLineSegment ({ inputPlusOneX, 0.0f, inputPlusOneX, h }, 1.0f);
        gridPath.addLineSegment ({ 0.0f, outputPlusOneY, w, outputPlusOneY }, 1.0f);
    }
    g.setColour (Palette::grey);
    g.strokePath (gridPath, juce::PathStrokeType (0.5f * t));

    if (verticalParameter != nullptr)
    {
        markerPath.clear();
        // The marker uses the curve's output scale, so markerLevel 1 lies on the +1 line.
        const auto y = centreY - markerLevel * h / (2.0f * displayRange);
        markerPath.startNewSubPath (0.0f, y);
        markerPath.lineTo (w, y);
        g.setColour (juce::Colours::white);
        g.strokePath (markerPath, juce::PathStrokeType (t));
    }

    curvePath = buildCurvePath (w, h);
    g.setColour (curveDimmed ? curveColour.withAlpha ((juce::uint8) 0x66) : curveColour);
    g.strokePath (curvePath, juce::PathStrokeType (1.5f * t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (juce::Colours::white);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 0.5f * t);
}

void WaveshaperWindow::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    // A transaction per press groups the whole drag into one undo step.
    if (parameterState != nullptr && parameterState->undoManager != nullptr)
        parameterState->undoManager->beginNewTransaction();
    if (verticalParameter != nullptr && horizontalParameter != nullptr)
    {
        dragStart = e.getPosition();
        verticalAtDragStart = HostParameters::getPlainValue (*verticalParameter);
        horizontalAtDragStart = HostParameters::getPlainValue (*horizontalParameter);
    }
}

void WaveshaperWindow::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || verticalParameter == nullptr || horizontalParameter == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;
    const auto r = displayRange;
    // Offsets are taken from the press, not the previous event. With height 200 and range 1.6,
    // moving 10 pixels down lowers the vertical value by 10 × 3.2/200 × 100 = 16. Moving across
    // the full width adds r to the horizontal value.
    HostParameters::setPlainValueNotifyingHost (*verticalParameter,
                                                verticalAtDragStart - (float) (e.y - dragStart.y) * 2.0f * r / (float) getHeight() * 100.0f);
    HostParameters::setPlainValueNotifyingHost (*horizontalParameter,
                                                horizontalAtDragStart + (float) (e.x - dragStart.x) * r / (float) getWidth());
}
