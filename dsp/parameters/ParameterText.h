#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The normalisation and text functions the parameter table hands to its
// records. Each conversion works in place on n values over the host range
// min..max; out-of-range input is clamped first. Stateless; any thread;
// nothing allocates.

// Normalised 0..1 to min + x^3 * (max - min): fine control at the low end (times, rates).
void cubicFromNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept;
// The inverse: ((v - min) / (max - min))^(1/3).
void cubicToNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept;

// Normalised 0..1 to Hz, linear in note units between min and max Hz (0.5 is the geometric middle).
void logFrequencyFromNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept;
// The same mapping in note units: the note of the Hz logFrequencyFromNormalised gives
// (without its round trip through Hz, so it can differ from that by rounding only).
void logFrequencyNoteFromNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept;
// logFrequencyNoteFromNormalised's mapping of one range, worked out once: the note of
// a normalised value with the same operations, without the two logarithms of its ends.
struct LogFrequencyNotes
{
    LogFrequencyNotes (float min, float max) noexcept;
    // The note of a normalised value (clamped to 0..1).
    float noteAt (float normalised) const noexcept
    {
        const auto x = normalised < 0.0f ? 0.0f : (normalised > 1.0f ? 1.0f : normalised);
        return x * span + start;
    }

    float start = 0.0f, span = 0.0f;
};
// The inverse: Hz to its 0..1 proportion of the range in note units.
void logFrequencyToNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept;

// The position of "1:1" among the 15 pitch-ratio positions 0..14.
constexpr std::int32_t ratioOneToOne = 7;
// "1:8" ... "1:1" (ratioOneToOne) ... "8:1" for the 15 pitch-ratio positions; "" outside 0..14.
std::string ratioText (std::int32_t position);
// "4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/8", "1/8T", "1/16", "1/16T",
// "1/32", "1/64" for the 11 step-length positions; "" outside 0..10.
std::string stepsPerBeatText (std::int32_t position);

// Reading typed values back: what every parameter's text rule is made of. A musician
// types in any case, with or without blanks around the unit; only plain decimal numbers count
// (no "nan", "inf" or hexadecimal) and a number that overflows a double names no value.

// The text in lower case without any blanks: "1/8 T" and "1/8t" read the same.
std::string squeezedText (std::string_view text);

// A typed number and what follows it: "-3 dB" gives -3 and "db", "1.5kHz" 1.5 and "khz",
// ".50" 0.5 and "". A decimal comma reads as a point ("1,5" is 1.5, "0,02s" 0.02 and "s"). The
// unit is squeezed (squeezedText). The minus sign U+2212 and the dashes and hyphens that stand in
// for a minus read as "-" ("\u22126 dB" is -6). Nothing when the text does not start with a finite
// number.
struct NumberWithUnit
{
    double number = 0.0;
    std::string unit;
    // What one unit of the last digit typed is worth: 1 for "2", 0.01 for "0,33" and ".50",
    // 0.1 for "5e-1". The number stands for every value that rounds to it at that digit.
    double lastDigit = 1.0;
};
std::optional<NumberWithUnit> readNumberWithUnit (std::string_view text);

// A whole fraction, positive numerator and denominator.
struct WholeFraction
{
    std::int64_t numerator = 0, denominator = 1;
    bool equals (WholeFraction other) const noexcept { return numerator * other.denominator == other.numerator * denominator; }
};

// A ratio written "a:b" ("1:3", "3 : 1").
std::optional<WholeFraction> readRatio (std::string_view text);

// A note length as a fraction of a 4/4 bar: "1/4", "3/8", "1/8T" or "1/8 t" (a triplet, two
// thirds of it), "1/4." or "1/4D" (dotted, one and a half of it), "1bar", "4 bars". "Off"
// is no length at all (0/1).
std::optional<WholeFraction> readNoteLength (std::string_view text);

// "On", "Off", "true", "false", "yes", "no" in any case, or a number: at or above 0.5 is on.
std::optional<bool> onOffFromText (std::string_view text);
