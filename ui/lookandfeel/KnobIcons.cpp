/*
 * Turns a knob's icon name and value into a path. makeKnobIcon dispatches on the name. For
 * waveforms, the name is parsed into a shape list, waveformMix turns the value into per-shape
 * weights and a pulse width, and a 41-point polyline blends the five shape curves by those
 * weights. The filter, shape and warmth icons are computed straight from the value, and nothing is
 * kept between calls.
 */
#include "ui/lookandfeel/KnobIcons.h"

#include <algorithm>
#include <cmath>

namespace KnobIcons
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

float wrap01 (float x)
{
    // Fractional part, in [0, 1) also for negative x: wrap01 (-0.25) = 0.75.
    return x - std::floor (x);
}

juce::Path waveformIcon (const std::string& name, float v, float W, float H)
{
    const auto mix = waveformMix (parseWaveformName (name), v);
    const auto& w = mix.weights;
    // A negative amplitude (-0.32 H) makes positive curve values rise toward the top, where y is
    // smaller. C is the vertical middle.
    const float A = 0.34f * H - 0.66f * H;
    const float C = 0.5f * H;

    juce::Path path;
    for (int i = 0; i <= 40; ++i)
    {
        const float p = (float) i / 40.0f;
        // x runs from 0.34 W to 0.66 W in 40 equal steps, while p is the phase 0..1 across that
        // span.
        const float x = 0.34f * W + (float) i * (0.66f * W - 0.34f * W) / 40.0f;
        const float q = wrap01 (p + 0.25f);
        const float r = wrap01 (p + 0.5f);
        const float cosValue = std::cos (twoPi * p) * A / 2.0f + C;
        const float sinValue = std::sin (twoPi * p) * A / 2.0f + C;
        // The triangle is shifted a quarter so it starts at the middle like the sine: p = 0 gives
        // q = 0.25 and the value 0, and p = 0.25 gives q = 0.5 and the peak 1.
        const float triValue = (std::min (q, 1.0f - q) * 4.0f - 1.0f) * A / 2.0f + C;
        const float sawValue = (2.0f * r - 1.0f) * A / 2.0f + C;
        // The square is +1 up to the pulse width and -1 after it. Both end points are pinned to C
        // so the blended curve starts and ends on the middle line.
        const float sqrValue = (i == 0 || i == 40) ? C : (p <= mix.pulseWidth ? 1.0f : -1.0f) * A / 2.0f + C;
        // Codes absent from the list keep the weight 0 of WaveformMix's zero-initialised array.
        const float y = cosValue * w[cosine] + sinValue * w[sine] + triValue * w[triangle] + sawValue * w[saw] + sqrValue * w[square];
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    return path;
}

juce::Path doubleFilterIcon (float v, float W, float H)
{
    const float xL = 0.36f * W, xR = 0.64f * W, yT = 0.36f * H, yB = 0.64f * H, k = 0.04f * W;
    const float e = 1.3f * (xR - xL);
    // At v = 0.5 the top spans xL..xR. Above that its left edge moves right, and below that its
    // right edge moves left. For W = 100, e = 36.4: v = 1 gives a = 54.2, b = 64; v = 0 gives a =
    // 36, b = 45.8.
    const float a = xL + std::max (v - 0.5f, 0.0f) * e;
    const float b = xR - (0.5f - std::min (v, 0.5f)) * e;

    juce::Path path;
    // A flat top from a to b, with quadratic flanks k wide on each side falling to yB.
    path.startNewSubPath (a - k, yB);
    path.quadraticTo (a, yT, a + k, yT);
    path.lineTo (b - k, yT);
    path.quadraticTo (b, yT, b + k, yB);
    return path;
}

juce::Path shapeIcon (float v, int x0, int y0, int width, int height)
{
    const float W = (float) width, H = (float) height;
    // v = 0 gives p = 2, k = 10 and c = 0, so u = t over -0.5..0.5. v = 100 gives p = 12, k ≈ 1.67
    // and c ≈ 0.42, so each half of the bump is squeezed to the outer ends. The step from i = -1
    // to i = 0 then becomes a straight line across the top.
    const float p = 2.0f * (1.0f + 5.0f * v / 100.0f);
    const float k = 20.0f / p;
    const float c = 0.5f * (1.0f - 2.0f * k / 20.0f);

    juce::Path path;
    for (int i = -20; i <= 20; ++i)
    {
        const float t = (float) i / 40.0f;
        const float u = 2.0f * t * k / 20.0f + (i < 0 ? -c : c);
        const float x = (float) x0 + (float) (width / 2) + W * u / 3.0f;
        // A raised cosine: t = 0 peaks 0.35 H below y0, and t = ±0.5 sits at 0.6 H.
        const float y = (float) y0 + 0.6f * H - (std::cos (twoPi * t) + 1.0f) * H / 8.0f;
        if (i == -20)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    return path;
}

juce::Path warmthIcon (float v, int x0, int y0, int width, int height)
{
    const float W = (float) width, H = (float) height;
    // v = 0 gives g = 0.01, an almost straight diagonal. v = 100 gives g = 5.01, a curve that
    // flattens well before its ends. The 0.01 keeps tanh (g) off zero.
    const float g = 5.0f * v / 100.0f + 0.01f;

    juce::Path path;
    for (int i = -20; i <= 20; ++i)
    {
        const float t = (float) i / 20.0f;
        const float x = (float) x0 + (float) (width / 2) + 0.15f * W * t;
        // Dividing by tanh (g) pins both end points at ±0.15 H whatever g is.
        const float y = (float) y0 + (float) (height / 2) - std::tanh (t * g) / std::tanh (g) * 0.15f * H;
        if (i == -20)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    return path;
}
} // namespace

WaveformList parseWaveformName (const std::string& name)
{
    juce::StringArray tokens;
    tokens.addTokens (juce::String (name), "|", "\"");

    WaveformList list;
    if (tokens.size() > 1)
    {
        // Token 0, the leading name, is skipped. Unknown tokens are ignored, and a repeated shape
        // is listed twice.
        for (int i = 1; i < tokens.size(); ++i)
        {
            const auto& token = tokens[i];
            if (token == "cos")
                list.shapes.push_back (cosine);
            else if (token == "sin")
                list.shapes.push_back (sine);
            else if (token == "tri")
                list.shapes.push_back (triangle);
            else if (token == "saw")
                list.shapes.push_back (saw);
            else if (token == "sqr")
                list.shapes.push_back (square);
            else if (token == "duty")
                list.pulseWidth = true;
        }
    }
    // No shape named (also "waveform|duty"): the default list, which also keeps
    // the pulse-width split below away from a division by zero.
    if (list.shapes.empty())
        list.shapes = { sine, triangle, saw, square };
    return list;
}

WaveformMix waveformMix (const WaveformList& list, float v)
{
    WaveformMix mix;
    const auto n = (float) list.shapes.size();
    if (list.pulseWidth)
    {
        // With n = 4, o = 0.8. Up to v = 0.8 the width stays 0.5, and v = 1 narrows it to 0.5 -
        // 0.35 = 0.15. The shape fade then uses v / o, so it completes over the first 80 %.
        const float o = n / (n + 1.0f);
        mix.pulseWidth = 0.5f - (std::max (std::min (v, 1.0f), o) - o) / (1.0f - o) * 0.35f;
        v = std::max (0.0f, std::min (v / o, 1.0f));
    }

    const float t = n - 1.0f;
    for (size_t k = 0; k < list.shapes.size(); ++k)
    {
        const float d = v * t - (float) k;
        // This is a hat of width 1 around d = 0. For n = 4 and v = 0.5, v t = 1.5, so shapes 1 and
        // 2 get 0.5 each. With n = 1, t = 0 and the one shape gets 1. A code listed twice keeps
        // the weight of its later position.
        mix.weights[(size_t) list.shapes[k]] = std::max (0.0f, std::min (1.0f - std::min (d, 1.0f), std::min (d + 1.0f, 1.0f)));
    }
    return mix;
}

juce::Path makeKnobIcon (const std::string& name, double v, int x, int y, int width, int height)
{
    const auto value = (float) v;
    if (name == "doublefilter")
        return doubleFilterIcon (value, (float) width, (float) height);
    if (name == "shape")
        return shapeIcon (value, x, y, width, height);
    if (name == "warmth")
        return warmthIcon (value, x, y, width, height);
    // rfind at position 0 tests whether the name starts with "waveform".
    if (name.rfind ("waveform", 0) == 0)
        return waveformIcon (name, value, (float) width, (float) height);
    return {};
}
} // namespace KnobIcons
