#pragma once

#include "dsp/maths/AudioMemory.h"
#include "dsp/kernel/DSPKernel.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

// One held note.
struct HeldNote
{
    std::int32_t note;
    // After the velocity curve, 1..127.
    std::int32_t velocity;
    std::int32_t channel;
    // (note - 60) / 60, curved by the key-track curve.
    float keyPosition;
    // The count function's value for the notes held at the press, curved.
    float countValue;
    std::int32_t reserved = 0;
    // Module-wide press counter, from 1.
    std::uint64_t serial;
    // Released while the sustain pedal was down.
    bool sustained = false;
};

// The notes an instrument kernel holds, in pressing order, with sustain.
// Audio thread only; never allocates after construction (at most 128 notes).
class NotesState
{
public:
    NotesState();
    virtual ~NotesState();

    // Clears changed.
    virtual void acknowledge();

    // Holds note (0..127; others are ignored), replacing an earlier entry of the same note.
    void pressNote (std::int32_t note, std::int64_t velocity, std::int32_t channel);
    // Releases every entry of note, or marks them sustained while the pedal is down.
    void releaseNote (std::int32_t note);
    // Pedal down or up; going up releases every sustained note.
    void setSustain (bool down);

    // The note of the last released entry when the list became empty.
    std::int32_t lastNote = 60;
    std::int32_t lastChannel = 0;
    bool sustain = false;
    // Curve amounts applied to key positions and count values (the kernel's fields).
    const float* keyTrackCurve = nullptr;
    const float* countCurve = nullptr;
    // Optional: the count value for the number of notes held at a press.
    std::function<float (std::int32_t heldCount)> countFunction;
    // Held entries in pressing order.
    AudioMemory::Vector<HeldNote> held;
    // The note numbers currently held (not sustained), as an ordered set over 0..127.
    std::bitset<128> heldSet;
    // Set by every change of the held notes.
    bool changed = false;
};

// A DSP kernel with the state of a playable instrument: held notes with
// sustain, channel-wide controllers and per-channel expression (one MIDI
// channel per note), each announced through an empty virtual hook.
// Everything here runs on the audio thread.
class MidiKernel : public DSPKernel
{
public:
    static constexpr int channelCount = 16;

    MidiKernel();
    ~MidiKernel() override;

    // Clears the held notes when MIDI is enabled.
    void prepare() override;
    // As prepare, then refresh; nothing when MIDI is disabled.
    void reset() override;
    // The base process, clears mainOutput, then announces note changes (bus 0 only).
    void process (std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex) noexcept override;
    // Notes, sustain, controllers 1, 64, 74, 75, 113, 114, channel pressure and pitch bend; the rest is ignored.
    void handleMidiEvent (const std::uint8_t* message, std::int64_t time, std::int32_t sampleOffset) override;

    virtual void noteOn (std::int64_t time);
    virtual void noteOff (std::int64_t time);
    virtual void releaseVelocityChanged();
    virtual void pitchBendChanged();
    virtual void channelBendChanged();
    virtual void slideChanged();
    virtual void pressureChanged();
    virtual void controller75Changed();
    virtual void modWheelChanged();
    virtual void controller113Changed();
    virtual void controller114Changed();
    virtual void notesChanged();
    // True here; effect kernels switch MIDI off.
    virtual bool isMidiEnabled();

    // The curve of x (-1..1) with amount k: (x - xk) / (k - 2|x|k + 1); k = 0 leaves x alone.
    static float curve (float x, float k) noexcept;
    // A 7-bit datum as -1..1 with 64 at 0.
    static float bipolar (std::uint8_t datum) noexcept;

    NotesState notes;
    // Channel 1's pitch bend, -1..1.
    float pitchBend = 0.0f;
    // Controller 1, 0..1.
    float modWheel = 0.0f;
    // Controllers 113 and 114, -1..1.
    float controller113 = 0.0f, controller114 = 0.0f;
    // The held notes changed since the last announcement.
    bool notesDirty = false;
    // Per channel: note-off velocity / 127 (0 after a note-on).
    std::array<float, channelCount> releaseVelocity {};
    // Per channel: member-channel pitch bend in semitones, +-48.
    std::array<float, channelCount> channelBend {};
    // Per channel: channel pressure squared, 0..1.
    std::array<float, channelCount> pressure {};
    // Per channel: controller 74, 0..1 (-1..1 when relative).
    std::array<float, channelCount> slide {};
    // Per channel: controller 75, -1..1.
    std::array<float, channelCount> controller75 {};
    float keyTrackCurve = 0.0f;
    float velocityCurve = 0.0f;
    float noteCountCurve = 0.0f;
    // Controller 74 is measured from its value at the note-on.
    bool relativeSlide = false;
    // Per channel: controller 74's raw value at the last note-on, and its last raw value.
    std::array<float, channelCount> slideAtNoteOn {};
    std::array<float, channelCount> slideRaw {};
    // Events for the host: byte 0 status, 1 and 2 data, bits 32-63 the sample position.
    AudioMemory::Vector<std::uint64_t> outgoingMidi;

private:
    void clearNotes();
    bool channelHoldsNote (int channel) const noexcept;
};
