#pragma once

#include <cstdint>
#include <string>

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
// The inverse: Hz to its 0..1 proportion of the range in note units.
void logFrequencyToNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept;

// The position of "1:1" among the 15 pitch-ratio positions 0..14.
constexpr std::int32_t ratioOneToOne = 7;
// "1:8" ... "1:1" (ratioOneToOne) ... "8:1" for the 15 pitch-ratio positions; "" outside 0..14.
std::string ratioText (std::int32_t position);
// "4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/8", "1/8T", "1/16", "1/16T",
// "1/32", "1/64" for the 11 step-length positions; "" outside 0..10.
std::string stepsPerBeatText (std::int32_t position);
