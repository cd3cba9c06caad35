#pragma once

// The note scale in which logarithmic frequencies are held and modulated
// (MIDI notes: 69 is 440 Hz, 12 per octave), and the small array helpers
// shared by the kernel, the blocks and the user interface. Stateless; any thread.

// The value that stands for "no frequency" everywhere in the system.
constexpr float noFrequencyNote = -1500.0f;

// Note number to Hz: 0 at or below -1500, notes above 1499 treated as 1499.
float noteToFrequency (float note) noexcept;
// Hz to note number; -1500 for f <= 0.
float frequencyToNote (float frequency) noexcept;
// In-place array forms; they apply neither the -1500 floor nor the 1499 cap.
void noteToFrequencyBuffer (float* buffer, int n) noexcept;
void frequencyToNoteBuffer (float* buffer, int n) noexcept;

// The place of a frequency between start and end in note space:
// (n(frequency) - n(start)) / (n(end) - n(start)), 0 when start and end are the same note.
float frequencyToProportion (float frequency, float start, float end) noexcept;
// The frequency at a proportion of the way from start to end in note space.
float frequencyAtProportion (float proportion, float start, float end) noexcept;

// dst[i] = a[i] * b[i] + c[i]; dst may be c.
void multiplyAdd (const float* a, const float* b, const float* c, float* dst, int n) noexcept;
// dst[i] = a[i] * x + c[i]; dst may be c.
void multiplyScalarAdd (const float* a, float x, const float* c, float* dst, int n) noexcept;
// dst[i] = table read at the fractional position positions[i], linearly
// interpolated; below 0 gives table[0], at or past size - 1 (or NaN) gives table[size - 1].
void readInterpolated (const float* positions, const float* table, int size, float* dst, int n) noexcept;
// The same read at position i + offsets[i]: the whole sample index i is kept
// apart from the fractional offset, so the read is as precise at the end of
// a long block as at its start.
void readInterpolatedAhead (const float* offsets, const float* table, int size, float* dst, int n) noexcept;
// Values below lo become -hi, values above hi become hi; callers pass lo = -hi.
void clip (const float* src, float lo, float hi, float* dst, int n) noexcept;
