/*
 * Defines parameters: how their values are shown as text and how typed text is read back. Reading
 * mirrors display. List parameters (labels, valueToText or a values list) are matched against
 * their own getText output, first by squeezed text, then as ratios or note lengths, and last as a
 * number. Numeric kinds take a number with one of the units that kind shows. The constructor
 * decides from the flags and the kind whether a ramp exists and whether values round to whole
 * numbers. SyncRateParameter shows its positions as bars or note fractions.
 */
#include "Parameter.h"

#include "dsp/parameters/ParameterText.h"
#include "dsp/parameters/SyncRateParameter.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace
{
std::int32_t orOf (std::initializer_list<std::int32_t> bits) noexcept
{
    std::int32_t flags = 0;
    for (auto bit : bits)
        flags |= bit;
    return flags;
}

// i clamped into [0, size - 1]; size must be > 0.
std::size_t clampPosition (std::int32_t i, std::size_t size) noexcept
{
    // Widening to 64 bits lets a negative i clamp to 0 instead of wrapping.
    return (std::size_t) std::clamp<std::int64_t> (i, 0, (std::int64_t) size - 1);
}

// The whole positions a list over minValue..maxValue holds: its first and last.
std::pair<int, int> listPositions (float minValue, float maxValue) noexcept
{
    // Range 0.5..3.7 gives positions 1..3. A range holding no whole number, such as 0.2..0.8,
    // still yields one position (1..1), so the loops that use it always run at least once.
    const auto first = (int) std::ceil (std::min (minValue, maxValue));
    return { first, std::max (first, (int) std::floor (std::max (minValue, maxValue))) };
}

// Decimals worth keeping in a 6-decimal text: trailing zeros do not count.
std::int32_t significantDecimals (const std::string& text) noexcept
{
    const auto point = text.find ('.');
    if (point == std::string::npos)
        return 0;

    std::int32_t count = 0;
    bool seenNonZero = false;
    // Walks back from the last character to the point and counts from the last non-zero digit:
    // "0.250000" gives 2, "3.000000" gives 0.
    for (auto i = text.size(); i-- > point + 1;)
    {
        if (text[i] != '0')
            seenNonZero = true;
        if (seenNonZero)
            ++count;
    }
    return count;
}
} // namespace

ParameterBase::ParameterBase (std::int32_t indexToUse, std::string idToUse, std::int32_t slotCount)
    : index (indexToUse), id (std::move (idToUse)), outputSlotCount (slotCount)
{
}

ParameterBase::~ParameterBase() = default;

ParameterSpec::ParameterSpec (float minimum, float maximum, std::int32_t kindToUse, std::initializer_list<std::int32_t> flagBits, float scaleToUse)
    : minValue (minimum), maxValue (maximum), kind (kindToUse), flags (orOf (flagBits)), scale (scaleToUse)
{
}

Parameter::Parameter (std::int32_t indexToUse, std::string idToUse, const ParameterSpec& spec, float defaultToUse, std::int32_t slotCount)
    : ParameterBase (indexToUse, std::move (idToUse), slotCount),
      minValue (spec.minValue),
      maxValue (spec.maxValue),
      defaultValue (defaultToUse),
      kind (spec.kind),
      flags (spec.flags),
      scale (spec.scale),
      values (spec.values),
      labels (spec.labels),
      destinations (spec.destinations),
      normalisedToValue (spec.normalisedToValue),
      valueToNormalised (spec.valueToNormalised),
      valueToText (spec.valueToText)
{
    // Parameters flagged jump get no ramp; all others get one.
    if (! hasFlag (ParameterFlag::jump))
        holder.ramp = std::make_unique<ParameterRamp>();
    // Only integer parameters without a values list round to whole numbers; listed ones are
    // positions handled elsewhere.
    holder.roundToInt = kind == ParameterKind::integer && values.empty();
}

Parameter::Parameter (std::int32_t indexToUse, std::string idToUse, float minimum, float maximum, float defaultToUse,
                      std::initializer_list<std::int32_t> flagBits, float scaleToUse)
    : Parameter (indexToUse, std::move (idToUse), ParameterSpec (minimum, maximum, ParameterKind::integer, flagBits, scaleToUse), defaultToUse, 0)
{
}

Parameter::~Parameter() = default;

std::string Parameter::formatNumber (float x, std::int32_t decimals) const
{
    // When both bounds lie strictly within ±1, two decimals are always used, whatever was asked.
    const bool insideUnitRange = std::abs (minValue) < 1.0f && std::abs (maxValue) < 1.0f;
    if (insideUnitRange)
        decimals = 2;
    decimals = std::clamp (decimals, 0, 9);

    char text[64];
    std::snprintf (text, sizeof text, "%.*f", (int) decimals, (double) x);
    std::string result (text);

    // A value that rounds to zero shows no sign: -0.3 reads "0", not "-0".
    if (! result.empty() && result[0] == '-' && result.find_first_not_of ("0.", 1) == std::string::npos)
        result.erase (0, 1);

    if (insideUnitRange)
    {
        // Inside the unit range the leading zero is dropped after any sign: "0.25" becomes ".25"
        // and "-0.25" becomes "-.25".
        const std::size_t digit = (! result.empty() && result[0] == '-') ? 1 : 0;
        if (result.size() > digit && result[digit] == '0')
            result.erase (digit, 1);
    }
    return result;
}

std::string Parameter::getText (float v) const
{
    const auto i = roundToInt32 (v);

    // Labels win over valueToText, which wins over a values list; only a parameter with none of
    // these is shown by its kind.
    if (! labels.empty())
        return labels[clampPosition (i, labels.size())];

    if (valueToText != nullptr)
        return valueToText (i);

    if (! values.empty())
    {
        const float listed = values[clampPosition (i, values.size())];
        // The value is formatted with 6 decimals to count the significant ones, then formatted
        // again with that count: 0.125 gives "0.125000", so 3 decimals and "0.125". A range inside
        // ±1 still forces 2.
        return formatNumber (listed, significantDecimals (formatNumber (listed, 6)));
    }

    switch (kind)
    {
        case ParameterKind::integer:
            return formatNumber (v, 0);
        case ParameterKind::onOff:
            // Any position other than 1 shows "Off".
            return i == 1 ? "On" : "Off";
        case ParameterKind::percentage:
            return formatNumber (v, 0) + "%";
        case ParameterKind::seconds:
            return formatNumber (v, 1) + "s";
        case ParameterKind::milliseconds:
            // 1500 ms shows as "1.5s"; 999 ms shows as "999ms".
            return v >= 1000.0f ? formatNumber (v / 1000.0f, 1) + "s" : formatNumber (v, 0) + "ms";
        case ParameterKind::angle:
            return formatNumber (v, 0) + "\xc2\xb0";
        case ParameterKind::rate:
        {
            if (hasFlag (ParameterFlag::rateInHz))
                return formatNumber (v, 2) + "Hz";
            // Without rateInHz a rate is shown as its period: 4 Hz is "250ms", 0.5 Hz is 2000 ms,
            // shown as "2.0s".
            const auto period = (float) (1000.0 / (double) v);
            return period >= 1000.0f ? formatNumber (period / 1000.0f, 1) + "s" : formatNumber (period, 0) + "ms";
        }
        case ParameterKind::logFrequency:
            // Frequencies of magnitude 10 or more get no decimals; smaller ones get one.
            return (v >= 10.0f || v <= -10.0f) ? formatNumber (v, 0) + "Hz" : formatNumber (v, 1) + "Hz";
        case ParameterKind::decibels:
            return formatNumber (v, 0) + "dB";
        default:
            return formatNumber (v, 1);
    }
}

//==============================================================================
namespace
{
struct UnitFactor
{
    const char* unit;
    double factor;
};

// The number in the unit the parameter keeps, when the unit is one of those given.
std::optional<double> inUnits (const NumberWithUnit& typed, std::initializer_list<UnitFactor> units)
{
    // The first matching unit decides, and the number is multiplied by its factor into the
    // parameter's own unit.
    for (const auto& u : units)
        if (typed.unit == u.unit)
            return typed.number * u.factor;
    return std::nullopt;
}

const char* const degreeSign = "\xc2\xb0";
} // namespace

float Parameter::clampedToRange (double value) const noexcept
{
    // The range may be given in either order; the clamp is done in double before narrowing to
    // float.
    return (float) std::clamp (value, (double) std::min (minValue, maxValue), (double) std::max (minValue, maxValue));
}

std::optional<float> Parameter::positionFromNumber (const std::string& text) const
{
    const auto typed = readNumberWithUnit (text);
    // Only a bare number counts as a position; it is rounded to a whole position, then clamped.
    if (! typed || ! typed->unit.empty())
        return std::nullopt;
    return clampedToRange (std::round (typed->number));
}

std::optional<float> Parameter::positionFromText (const std::string& text) const
{
    const auto typed = squeezedText (text);
    if (typed.empty())
        return std::nullopt;

    const auto [first, last] = listPositions (minValue, maxValue);

    // An exact match with a position's displayed text, after squeezing, wins first.
    for (auto i = first; i <= last; ++i)
        if (squeezedText (getText ((float) i)) == typed)
            return (float) i;

    // "2:6" names the item "1:3", "1/4 dotted" written as "1/4." the item "3/8".
    for (auto* read : { &readRatio, &readNoteLength })
        if (const auto wanted = read (typed))
            for (auto i = first; i <= last; ++i)
                if (const auto item = read (getText ((float) i)); item && item->equals (*wanted))
                    return (float) i;

    // A musician types a ratio as the number it is ("2" for 2:1), not as its place in the list.
    if (listsRatios())
        return ratioPositionFromNumber (text);
    // Otherwise a bare number is taken as a list position.
    return positionFromNumber (text);
}

bool Parameter::listsRatios() const
{
    // A parameter without a list has no ratios.
    if (labels.empty() && valueToText == nullptr && values.empty())
        return false;

    const auto [first, last] = listPositions (minValue, maxValue);
    // A single item that does not read as a ratio makes the whole list count as non-ratio.
    for (auto i = first; i <= last; ++i)
        if (! readRatio (getText ((float) i)))
            return false;
    return true;
}

std::optional<float> Parameter::ratioPositionFromNumber (const std::string& text) const
{
    const auto typed = readNumberWithUnit (text);
    // Only a positive bare number can name a ratio.
    if (! typed || ! typed->unit.empty() || ! (typed->number > 0.0))
        return std::nullopt;

    // "0.33" stands for 0.325 up to 0.335, which holds 1:3; a hair more for the decimal rounding
    // of the ratio itself.
    const auto reach = 0.5 * typed->lastDigit * (1.0 + 1.0e-9);
    const auto [first, last] = listPositions (minValue, maxValue);
    std::optional<float> nearest;
    auto nearestDistance = std::numeric_limits<double>::infinity();
    for (auto i = first; i <= last; ++i)
        if (const auto item = readRatio (getText ((float) i)))
        {
            const auto distance = std::abs ((double) item->numerator / (double) item->denominator - typed->number);
            // The strict < keeps the earlier position when two ratios are equally near.
            if (distance <= reach && distance < nearestDistance)
            {
                nearest = (float) i;
                nearestDistance = distance;
            }
        }
    return nearest;
}

std::string Parameter::ratioListText() const
{
    // Exactly N:1 and 1:N for every N from 1 to the largest?
    const auto [first, last] = listPositions (minValue, maxValue);
    std::vector<std::pair<std::int64_t, std::int64_t>> listed, wholeSteps;
    std::int64_t largest = 0;
    std::string items;
    for (auto i = first; i <= last; ++i)
    {
        const auto text = getText ((float) i);
        // Every item's text is collected, ratio or not, for the fallback wording.
        items += (items.empty() ? "" : ", ") + text;
        if (const auto item = readRatio (text))
        {
            listed.emplace_back (item->numerator, item->denominator);
            if (item->denominator == 1)
                largest = std::max (largest, item->numerator);
        }
    }
    // For a largest N of 3 this builds 1:1, 2:1, 1:2, 3:1 and 1:3.
    for (std::int64_t n = 1; n <= largest; ++n)
    {
        wholeSteps.emplace_back (n, 1);
        if (n > 1)
            wholeSteps.emplace_back (1, n);
    }
    // Sorting both makes the comparison ignore list order; any repeated or extra ratio makes them
    // differ.
    std::sort (listed.begin(), listed.end());
    std::sort (wholeSteps.begin(), wholeSteps.end());

    // At least 2 is required, so a list of only 1:1 is not described as a range.
    if (largest >= 2 && listed == wholeSteps)
        return "a ratio N:1 or 1:N with N from 1 to " + std::to_string (largest);
    return "one of the ratios " + items;
}

std::optional<float> Parameter::rateFromText (const std::string& text) const
{
    const auto typed = readNumberWithUnit (text);
    if (! typed)
        return std::nullopt;

    const bool bareIsHz = hasFlag (ParameterFlag::rateInHz);
    // Hz units are always read as rates; a bare number counts as Hz only with rateInHz.
    if (const auto hz = inUnits (*typed, { { "hz", 1.0 }, { "khz", 1000.0 }, { "k", 1000.0 } }))
        return clampedToRange (*hz);
    if (bareIsHz && typed->unit.empty())
        return clampedToRange (typed->number);

    // Otherwise the number is a period, bare or in ms, or in seconds times 1000.
    const auto period = inUnits (*typed, { { "", 1.0 }, { "ms", 1.0 }, { "s", 1000.0 } });
    if (! period)
        return std::nullopt;

    // The period is clamped to the periods the range holds, so 0 ms is the fastest rate.
    const double fastest = std::max (minValue, maxValue), slowest = std::min (minValue, maxValue);
    // With no positive rate in range there is no period to map, so the slower bound is returned.
    if (fastest <= 0.0)
        return clampedToRange (slowest);
    const double shortest = 1000.0 / fastest;
    const double longest = slowest > 0.0 ? 1000.0 / slowest : std::numeric_limits<double>::max();
    // For a range of 0.1..20 Hz, periods lie in 50..10000 ms: "0" becomes 50 ms, that is 20 Hz,
    // and "2s" becomes 2000 ms, that is 0.5 Hz.
    return clampedToRange (1000.0 / std::clamp (*period, shortest, longest));
}

std::optional<float> Parameter::valueFromText (const std::string& text) const
{
    // Any list parameter is read by its items, whatever its kind.
    if (! labels.empty() || valueToText != nullptr || ! values.empty())
        return positionFromText (text);

    if (kind == ParameterKind::onOff)
    {
        const auto on = onOffFromText (text);
        if (! on)
            return std::nullopt;
        return clampedToRange (*on ? 1.0 : 0.0);
    }

    if (kind == ParameterKind::rate)
        return rateFromText (text);

    const auto typed = readNumberWithUnit (text);
    if (! typed)
        return std::nullopt;

    std::optional<double> value;
    switch (kind)
    {
        case ParameterKind::percentage: value = inUnits (*typed, { { "", 1.0 }, { "%", 1.0 } }); break;
        case ParameterKind::seconds: value = inUnits (*typed, { { "", 1.0 }, { "s", 1.0 }, { "ms", 0.001 } }); break;
        case ParameterKind::milliseconds: value = inUnits (*typed, { { "", 1.0 }, { "ms", 1.0 }, { "s", 1000.0 } }); break;
        case ParameterKind::angle:
        case ParameterKind::degrees: value = inUnits (*typed, { { "", 1.0 }, { degreeSign, 1.0 }, { "deg", 1.0 } }); break;
        case ParameterKind::logFrequency: value = inUnits (*typed, { { "", 1.0 }, { "hz", 1.0 }, { "k", 1000.0 }, { "khz", 1000.0 } }); break;
        case ParameterKind::decibels: value = inUnits (*typed, { { "", 1.0 }, { "db", 1.0 } }); break;
        case ParameterKind::semitones: value = inUnits (*typed, { { "", 1.0 }, { "st", 1.0 } }); break;
        case ParameterKind::integer:
            value = inUnits (*typed, { { "", 1.0 } });
            // Integers are rounded before the clamp: "2.6" gives 3.
            if (value)
                value = std::round (*value);
            break;
        default: value = inUnits (*typed, { { "", 1.0 } }); break;
    }

    if (! value)
        return std::nullopt;
    return clampedToRange (*value);
}

std::string Parameter::expectedText() const
{
    // Every hint shows the default value as the parameter displays it.
    const auto example = getText (defaultValue);

    if (listsRatios())
        return ratioListText() + ", e.g. " + example + (ratioPositionFromNumber ("0.5") ? " or 0.5" : "");
    if (! labels.empty())
        return "an item of the list, e.g. " + example;
    if (valueToText != nullptr || ! values.empty())
    {
        if (readNoteLength (example))
            return "a note length, e.g. " + example;
        return "an item of the list, e.g. " + example;
    }

    // A number with decimals shows its form too: a second example written with a point.
    const auto orDecimal = [&example] (const char* decimal)
    { return example.find_first_of (".,") == std::string::npos ? example + " or " + decimal : example; };

    switch (kind)
    {
        case ParameterKind::onOff: return "On or Off";
        case ParameterKind::percentage: return "a percentage, e.g. " + orDecimal ("12.5%");
        case ParameterKind::seconds: return "a time, e.g. " + orDecimal ("0.5s");
        case ParameterKind::milliseconds: return "a time, e.g. " + orDecimal ("2.5ms");
        case ParameterKind::angle:
        case ParameterKind::degrees: return "an angle, e.g. " + orDecimal ("22.5");
        case ParameterKind::rate:
            return hasFlag (ParameterFlag::rateInHz) ? "a rate, e.g. " + orDecimal ("2.5Hz") : "a time, e.g. " + orDecimal ("2.5ms");
        case ParameterKind::logFrequency: return "a frequency, e.g. " + orDecimal ("1.5kHz");
        case ParameterKind::decibels: return "a level, e.g. " + orDecimal ("-1.5dB");
        case ParameterKind::semitones: return "semitones, e.g. " + orDecimal ("0.5");
        case ParameterKind::integer: return "a whole number, e.g. " + example;
        default: return "a number, e.g. " + orDecimal ("0.5");
    }
}

float Parameter::nearestValueIndex (float value, float hint) const noexcept
{
    // With no values, every value maps to position 0.
    if (values.empty())
        return 0.0f;

    // The hinted position is tried first, and an exact match there returns at once.
    const auto hinted = clampPosition (roundToInt32 (hint), values.size());
    if (values[hinted] == value)
        return (float) hinted;

    float smallest = std::numeric_limits<float>::infinity();
    std::size_t nearest = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const float d = std::abs (value - values[i]);
        if (d == 0.0f)
            return (float) i;
        // The scan stops once a distance stops shrinking. With values 1, 2, 4, 8 and the value 3,
        // the distances are 2, 1 and 1, so it stops at 4 and keeps position 1; a tie keeps the
        // lower position. A NaN value stops at position 0.
        if (! (d < smallest))
            break;
        smallest = d;
        nearest = i;
    }
    return (float) nearest;
}

//==============================================================================
namespace
{
ParameterSpec syncRateBaseSpec (const SyncRateSpec& spec)
{
    ParameterSpec base = spec.spec;
    base.kind = ParameterKind::integer;
    // In ratioAsFraction mode the position jumps without a ramp and has no values list, so the
    // Parameter constructor sees a plain integer parameter.
    if (spec.ratioMode == SyncRateParameter::ratioAsFraction)
    {
        base.flags |= ParameterFlag::jump;
        base.values.clear();
    }
    return base;
}

float defaultPosition (const std::vector<SyncRateParameter::Ratio>& ratios, SyncRateParameter::Ratio wanted)
{
    const auto found = std::find (ratios.begin(), ratios.end(), wanted);
    jassert (found != ratios.end()); // the default must be one of the ratios
    // If the default ratio is missing, release builds fall back to position 0.
    return found == ratios.end() ? 0.0f : (float) std::distance (ratios.begin(), found);
}
} // namespace

SyncRateParameter::SyncRateParameter (std::int32_t indexToUse, std::string idToUse, const Spec& spec, Ratio defaultRatio, std::int32_t slotCount)
    : Parameter (indexToUse, std::move (idToUse), syncRateBaseSpec (spec), defaultPosition (spec.ratios, defaultRatio), slotCount),
      ratios (spec.ratios)
{
    // Replaces the base constructor's choice: positions round to whole numbers only in
    // ratioAsFraction mode.
    holder.roundToInt = spec.ratioMode == ratioAsFraction;
}

SyncRateParameter::Ratio SyncRateParameter::ratioAt (float v) const noexcept
{
    // An empty list yields 0:1, which getText shows as "Off".
    if (ratios.empty())
        return { 0, 1 };
    return ratios[clampPosition (roundToInt32 (v), ratios.size())];
}

std::string SyncRateParameter::getText (float v) const
{
    const auto ratio = ratioAt (v);
    if (ratio.numerator == 0)
        return "Off";
    // An N:1 ratio is shown as N bars.
    if (ratio.denominator == 1)
        return ratio.numerator == 1 ? "1bar" : std::to_string (ratio.numerator) + "bars";
    return std::to_string (ratio.numerator) + "/" + std::to_string (ratio.denominator);
}

std::optional<float> SyncRateParameter::valueFromText (const std::string& text) const
{
    // Text that reads as a note length must match a listed ratio exactly; if none matches, the
    // text is rejected rather than tried as a number.
    if (const auto wanted = readNoteLength (text))
    {
        for (std::size_t i = 0; i < ratios.size(); ++i)
            if (WholeFraction { ratios[i].numerator, ratios[i].denominator }.equals (*wanted))
                return (float) i;
        return std::nullopt;
    }
    // Any other text is taken as a bare list position.
    return positionFromNumber (text);
}

std::string SyncRateParameter::expectedText() const
{
    return "a note length, e.g. " + getText (defaultValue);
}

//==============================================================================
ParameterUI::ParameterUI (std::int32_t indexToUse, std::string idToUse)
    : ParameterBase (indexToUse, std::move (idToUse), 1)
{
}
