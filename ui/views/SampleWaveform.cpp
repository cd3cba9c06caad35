/*
 * Reduces one channel's samples within the visible range to numPoints display points and draws
 * them. Each point is either a max/min envelope or a single interpolated value. recomputePoints
 * fills positions, maxima and minima; paint turns them into a path only when needsRebuild is set,
 * so any change to the data or range must set that flag. The part between selectionStart and
 * selectionEnd is drawn again in a gradient over the grey waveform.
 */
#include "ui/views/SampleWaveform.h"

#include "dsp/maths/NoteScale.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

SampleWaveform::SampleWaveform()
    : positions ((size_t) numPoints, 0.0f), maxima ((size_t) numPoints, 0.0f), minima ((size_t) numPoints, 0.0f)
{
    setInterceptsMouseClicks (false, false);
}

SampleWaveform::~SampleWaveform() = default;

void SampleWaveform::recomputePoints()
{
    // Leaves the previous points untouched when there are no samples or no points.
    if (samples == nullptr || numSamples == 0 || numPoints == 0)
        return;
    positions.resize ((size_t) numPoints);
    maxima.resize ((size_t) numPoints);
    minima.resize ((size_t) numPoints);

    const auto n = (double) numSamples;
    // e is the number of samples per display point. For example, 48000 samples, a view of 0..1 and
    // 800 points give e = 60.
    const auto e = (double) (viewEnd - viewStart) * n / (double) numPoints;
    // When reversed, the walk starts at the mirrored position and steps backwards. For example,
    // viewStart 0.25 starts at 0.75 of the sample.
    const auto s0 = n * (double) (reversed ? 1.0f - viewStart : viewStart);
    const auto step = reversed ? -e : e;
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = (float) (s0 + (double) i * step);

    // Below two samples per point, one interpolated value per point goes into maxima and minima is
    // left as it was.
    if (e < 2.0)
    {
        interpolated = true;
        // The sample count passed on is capped at the largest int.
        readInterpolated (positions.data(), samples, (int) std::min<std::uint64_t> (numSamples, (std::uint64_t) std::numeric_limits<int>::max()),
                          maxima.data(), (int) positions.size());
        return;
    }
    interpolated = false;
    // The window length is truncated, so e = 60.7 covers 60 samples.
    const auto g = (std::int64_t) e;
    const auto last = (std::int64_t) numSamples;
    for (size_t i = 0; i < positions.size(); ++i)
    {
        // The window of g samples from floor(position) on, clamped to the sample.
        const auto from = std::clamp ((std::int64_t) std::floor (positions[i]), (std::int64_t) 0, last - 1);
        // The window always holds at least one sample and never runs past the last one.
        const auto to = std::clamp (from + g, from + 1, last);
        const auto range = std::minmax_element (samples + from, samples + to);
        maxima[i] = *range.second;
        minima[i] = *range.first;
    }
}

void SampleWaveform::resized()
{
    // The path is built in pixel coordinates, so a new size needs a rebuild.
    needsRebuild = true;
    repaint();
}

void SampleWaveform::paint (juce::Graphics& g)
{
    const auto t = getLineThickness();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto c = h * 0.5f;
    // a maps a sample value of 1 to the top edge when verticalZoom is 1.
    const auto a = c * verticalZoom;
    const auto count = std::min<size_t> ((size_t) numPoints, maxima.size());
    if (count == 0)
        return;
    // Points are spread over the visible part of the window, from w * viewStart to w * viewEnd.
    const auto dx = (viewEnd - viewStart) * w / (float) numPoints;
    const auto x0 = w * viewStart;

    if (needsRebuild)
    {
        needsRebuild = false;
        waveformPath.clear();
        waveformPath.startNewSubPath (x0, c - a * maxima[0]);
        for (size_t j = 1; j < count; ++j)
            waveformPath.lineTo (x0 + (float) j * dx, c - a * maxima[j]);
        if (! interpolated)
        {
            // Walking the minima back from the last point closes the envelope into a fillable
            // shape.
            for (size_t j = count; j-- > 0;)
                waveformPath.lineTo (x0 + (float) j * dx, c - a * minima[j]);
            waveformPath.closeSubPath();
        }
    }

    // An interpolated waveform is a single line, so it is only stroked.
    const auto draw = [&]
    {
        if (! interpolated)
            g.fillPath (waveformPath);
        g.strokePath (waveformPath, juce::PathStrokeType (t));
    };
    g.setColour (Palette::darkGrey);
    draw();

    // Restores the full clip after the selection has been drawn.
    juce::Graphics::ScopedSaveState state (g);
    // The clip is empty when the end lies before the start, so nothing is highlighted.
    g.reduceClipRegion (juce::Rectangle<float> (w * selectionStart, 0.0f, w * std::max (selectionEnd - selectionStart, 0.0f), h).toNearestInt());
    // The gradient runs accent, light at the centre line, then accent, from 0.2h above the centre
    // to 0.2h below it.
    juce::ColourGradient gradient (Palette::accent, 0.0f, c - 0.2f * h, Palette::accent, 0.0f, c + 0.2f * h, false);
    gradient.addColour (0.5, Palette::light);
    g.setGradientFill (gradient);
    draw();
}
