#include "ParameterText.h"

#include "dsp/maths/NoteScale.h"
#include "dsp/maths/Sse2.h"
#include "dsp/maths/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>

namespace
{
// Runs op over the buffer in pieces the int-sized vector layer accepts.
template <typename Op>
void inPieces (float* buffer, std::uint64_t n, Op op) noexcept
{
    constexpr std::uint64_t piece = (std::uint64_t) INT_MAX;
    while (n > 0)
    {
        const auto count = std::min (n, piece);
        op (buffer, (int) count);
        buffer += count;
        n -= count;
    }
}

// x = (x - start) / span; an empty span gives 0.
void proportionOf (float* x, float start, float span, int count) noexcept
{
    if (span == 0.0f)
    {
        vec::zero (x, count);
        return;
    }
    for (int i = 0; i < count; ++i)
        x[i] = (x[i] - start) / span;
}

// x = x^3 * span + start. The cube is formed in double, where x * x is exact,
// so it is all but always the float nearest the true cube (a library pow may
// be an ulp off), and the same on every platform; the scaling then rounds as
// two float operations. The SSE2 lanes do the same operations as the plain loop.
void cubeScaled (float* x, float span, float start, int count) noexcept
{
    int i = 0;
#if COBALT_SSE2
    const __m128 s = _mm_set1_ps (span), o = _mm_set1_ps (start);
    const auto cube = [] (__m128d v) { return _mm_cvtpd_ps (_mm_mul_pd (_mm_mul_pd (v, v), v)); };
    for (; i + 4 <= count; i += 4)
    {
        const __m128 v = _mm_loadu_ps (x + i);
        const __m128 cubed = _mm_movelh_ps (cube (_mm_cvtps_pd (v)), cube (_mm_cvtps_pd (_mm_movehl_ps (v, v))));
        _mm_storeu_ps (x + i, _mm_add_ps (_mm_mul_ps (cubed, s), o));
    }
#endif
    for (; i < count; ++i)
    {
        const double v = x[i];
        const float cubed = (float) (v * v * v);
        x[i] = cubed * span + start;
    }
}

template <std::size_t N>
std::string textAt (const std::array<const char*, N>& texts, std::int32_t position)
{
    if (position < 0 || (std::size_t) position >= N)
        return {};
    return texts[(std::size_t) position];
}
} // namespace

void cubicFromNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept
{
    inPieces (buffer, n, [=] (float* x, int count)
    {
        vec::clamp (x, 0.0f, 1.0f, x, count);
        cubeScaled (x, max - min, min, count);
    });
}

void cubicToNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept
{
    inPieces (buffer, n, [=] (float* v, int count)
    {
        vec::clamp (v, std::min (min, max), std::max (min, max), v, count);
        proportionOf (v, min, max - min, count);
        vec::powScalar (v, 1.0f / 3.0f, v, count);
    });
}

LogFrequencyNotes::LogFrequencyNotes (float min, float max) noexcept
    : start (frequencyToNote (min)), span (frequencyToNote (max) - frequencyToNote (min))
{
}

void logFrequencyNoteFromNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept
{
    const LogFrequencyNotes notes (min, max);
    inPieces (buffer, n, [=] (float* x, int count)
    {
        vec::clamp (x, 0.0f, 1.0f, x, count);
        vec::multiplyScalar (x, notes.span, x, count);
        vec::addScalar (x, notes.start, x, count);
    });
}

void logFrequencyFromNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept
{
    logFrequencyNoteFromNormalised (min, max, buffer, n);
    inPieces (buffer, n, [] (float* x, int count) { noteToFrequencyBuffer (x, count); });
}

void logFrequencyToNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept
{
    const float a = frequencyToNote (min), b = frequencyToNote (max);
    inPieces (buffer, n, [=] (float* f, int count)
    {
        vec::clamp (f, std::min (min, max), std::max (min, max), f, count);
        frequencyToNoteBuffer (f, count);
        proportionOf (f, a, b - a, count);
    });
}

std::string ratioText (std::int32_t position)
{
    static const std::array<const char*, 15> texts { "1:8", "1:7", "1:6", "1:5", "1:4", "1:3", "1:2", "1:1",
                                                     "2:1", "3:1", "4:1", "5:1", "6:1", "7:1", "8:1" };
    return textAt (texts, position);
}

std::string stepsPerBeatText (std::int32_t position)
{
    // Steps per beat 1/16 ... 16: one bar of 4/4 per step down to sixty-fourth notes.
    static const std::array<const char*, 11> texts { "4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/8",
                                                     "1/8T", "1/16", "1/16T", "1/32", "1/64" };
    return textAt (texts, position);
}

//==============================================================================
std::string squeezedText (std::string_view text)
{
    std::string squeezed;
    squeezed.reserve (text.size());
    for (const auto c : text)
        if (! std::isspace ((unsigned char) c))
            squeezed += (char) std::tolower ((unsigned char) c);
    return squeezed;
}

namespace
{
// The length in bytes of the minus sign at text[at], 0 when there is none: the hyphen-minus and
// the signs text tools, keyboards and word processors put in its place (the minus sign U+2212,
// the figure and en dashes, the hyphens, the small and full-width hyphen-minus), in UTF-8.
std::size_t minusSignAt (std::string_view text, std::size_t at)
{
    if (at < text.size() && text[at] == '-')
        return 1;
    for (const std::string_view sign : { "\xe2\x88\x92", "\xe2\x80\x92", "\xe2\x80\x93", "\xe2\x80\x90",
                                         "\xe2\x80\x91", "\xef\xb9\xa3", "\xef\xbc\x8d" })
        if (text.substr (at, sign.size()) == sign)
            return sign.size();
    return 0;
}
} // namespace

std::optional<NumberWithUnit> readNumberWithUnit (std::string_view text)
{
    // Blanks may stand around the number and before the unit, not inside the number.
    std::string lowered (text);
    std::transform (lowered.begin(), lowered.end(), lowered.begin(), [] (char c) { return (char) std::tolower ((unsigned char) c); });
    const auto firstCharacter = lowered.find_first_not_of (" \t\r\n\f\v");
    lowered.erase (0, std::min (firstCharacter, lowered.size()));
    std::size_t at = 0;
    bool negative = false;

    if (const auto minus = minusSignAt (lowered, at); minus > 0)
        negative = true, at += minus;
    else if (at < lowered.size() && lowered[at] == '+')
        ++at;

    // Digits, a decimal mark and an exponent, and nothing else: no "nan", "inf" or hexadecimal.
    // The mark may be a comma, as many musicians write it ("1,5", "0,02s"): it reads as a point.
    const auto start = at;
    const auto digitAt = [&lowered] (std::size_t i) { return i < lowered.size() && std::isdigit ((unsigned char) lowered[i]); };
    bool anyDigit = false;
    int decimals = 0;
    while (digitAt (at))
        ++at, anyDigit = true;
    if (at < lowered.size() && (lowered[at] == '.' || lowered[at] == ','))
        for (lowered[at++] = '.'; digitAt (at); ++at)
            anyDigit = true, ++decimals;
    if (! anyDigit)
        return std::nullopt;

    // An exponent only when digits follow, so "2e" stays a number with a unit it does not know.
    int exponentValue = 0;
    if (at < lowered.size() && lowered[at] == 'e')
    {
        auto exponent = at + 1;
        const auto minus = minusSignAt (lowered, exponent);
        const bool negativeExponent = minus > 0;
        // The framework's reader below takes the hyphen-minus only.
        if (negativeExponent)
            lowered.replace (exponent++, minus, "-");
        else if (exponent < lowered.size() && lowered[exponent] == '+')
            ++exponent;
        if (digitAt (exponent))
        {
            for (at = exponent; digitAt (at); ++at)
                exponentValue = std::min (exponentValue * 10 + (lowered[at] - '0'), 100000);
            if (negativeExponent)
                exponentValue = -exponentValue;
        }
    }

    // The framework's reader takes the same digits the same way in every locale (a host may set
    // one whose decimal mark is a comma); a number that overflows comes back infinite.
    const std::string digits (lowered.data() + start, lowered.data() + at);
    auto reader = juce::CharPointer_ASCII (digits.c_str());
    const auto magnitude = juce::CharacterFunctions::readDoubleValue (reader);
    if (! std::isfinite (magnitude))
        return std::nullopt;

    return NumberWithUnit { negative ? -magnitude : magnitude, squeezedText (std::string_view (lowered).substr (at)),
                            std::pow (10.0, (double) (exponentValue - decimals)) };
}

namespace
{
// A whole number of up to nine digits, the whole of text.
std::optional<std::int64_t> readWhole (std::string_view text)
{
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    std::int64_t value = 0;
    for (const auto c : text)
    {
        if (! std::isdigit ((unsigned char) c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}
} // namespace

std::optional<WholeFraction> readRatio (std::string_view text)
{
    const auto squeezed = squeezedText (text);
    const auto colon = squeezed.find (':');
    if (colon == std::string::npos)
        return std::nullopt;

    const auto a = readWhole (std::string_view (squeezed).substr (0, colon));
    const auto b = readWhole (std::string_view (squeezed).substr (colon + 1));
    if (! a || ! b || *a == 0 || *b == 0)
        return std::nullopt;
    return WholeFraction { *a, *b };
}

std::optional<WholeFraction> readNoteLength (std::string_view text)
{
    auto squeezed = squeezedText (text);
    if (squeezed == "off")
        return WholeFraction { 0, 1 };

    for (const char* bars : { "bars", "bar" })
    {
        const std::string_view suffix (bars);
        if (squeezed.size() > suffix.size() && squeezed.compare (squeezed.size() - suffix.size(), suffix.size(), suffix) == 0)
        {
            const auto count = readWhole (std::string_view (squeezed).substr (0, squeezed.size() - suffix.size()));
            if (! count || *count == 0)
                return std::nullopt;
            return WholeFraction { *count, 1 };
        }
    }

    std::int64_t times = 1, per = 1;
    if (! squeezed.empty() && squeezed.back() == 't')
        times = 2, per = 3;
    else if (! squeezed.empty() && (squeezed.back() == '.' || squeezed.back() == 'd'))
        times = 3, per = 2;
    if (times != 1)
        squeezed.pop_back();

    const auto slash = squeezed.find ('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const auto n = readWhole (std::string_view (squeezed).substr (0, slash));
    const auto d = readWhole (std::string_view (squeezed).substr (slash + 1));
    if (! n || ! d || *n == 0 || *d == 0)
        return std::nullopt;
    return WholeFraction { *n * times, *d * per };
}

std::optional<bool> onOffFromText (std::string_view text)
{
    const auto squeezed = squeezedText (text);
    for (const char* on : { "on", "true", "yes" })
        if (squeezed == on)
            return true;
    for (const char* off : { "off", "false", "no" })
        if (squeezed == off)
            return false;

    const auto typed = readNumberWithUnit (text);
    if (! typed || ! typed->unit.empty())
        return std::nullopt;
    return typed->number >= 0.5;
}
