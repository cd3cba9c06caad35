/*
 * Tracks held notes and turns incoming MIDI messages into per-channel controller values for a
 * kernel. NotesState keeps the held notes in press order, with a bitset of held note numbers and a
 * changed flag. While sustain is down, a released note is only marked, and it is released when the
 * pedal lifts. handleMidiEvent decodes each message, stores the values and calls virtual hooks,
 * which are empty here. process clears the main output and, on bus 0, calls the note, bend,
 * pressure and slide hooks once after any note change.
 */
#include "MidiKernel.h"

#include "dsp/maths/VectorRoutines.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Counts every note-on of every kernel of the module.
std::atomic<std::uint64_t> nextNoteSerial { 1 };

// MIDI note numbers run 0..127; this also sizes the bitset and the reservation of held.
constexpr int noteCount = 128;

bool isNoteNumber (std::int32_t note) noexcept
{
    return note >= 0 && note < noteCount;
}
} // namespace

NotesState::NotesState()
{
    // pressNote keeps at most one entry per valid note, so held never exceeds this capacity and
    // push_back does not reallocate.
    held.reserve (noteCount);
}

NotesState::~NotesState() = default;

void NotesState::acknowledge()
{
    changed = false;
}

void NotesState::pressNote (std::int32_t note, std::int64_t velocity, std::int32_t channel)
{
    if (! isNoteNumber (note))
        return;

    // A repeated press of the same note drops the older entry, so the new press goes to the end of
    // the list.
    held.erase (std::remove_if (held.begin(), held.end(), [note] (const HeldNote& h) { return h.note == note; }), held.end());

    HeldNote entry;
    entry.note = note;
    entry.velocity = (std::int32_t) std::clamp<std::int64_t> (velocity, 0, 127);
    entry.channel = channel;

    // Note 60 gives 0, note 120 gives 1, note 0 gives -1 and note 127 gives about 1.12.
    entry.keyPosition = (float) (note - 60) / 60.0f;
    if (keyTrackCurve != nullptr && *keyTrackCurve != 0.0f)
        entry.keyPosition = MidiKernel::curve (entry.keyPosition, *keyTrackCurve);

    // held.size() is read before the push, so the first held note gets countFunction(0).
    entry.countValue = countFunction ? countFunction ((std::int32_t) held.size()) : 0.0f;
    if (countCurve != nullptr && *countCurve != 0.0f)
        entry.countValue = MidiKernel::curve (entry.countValue, *countCurve);

    // The serial is shared by every kernel and only needs to be unique and increasing, so relaxed
    // ordering is enough.
    entry.serial = nextNoteSerial.fetch_add (1, std::memory_order_relaxed);
    held.push_back (entry);
    heldSet.set ((std::size_t) note);
    changed = true;
}

void NotesState::releaseNote (std::int32_t note)
{
    // With sustain down the entry stays and is marked sustained; otherwise it is erased. lastNote
    // and lastChannel change only when the last held note goes.
    for (auto it = held.begin(); it != held.end();)
    {
        if (it->note != note)
        {
            ++it;
        }
        else if (sustain)
        {
            it->sustained = true;
            ++it;
        }
        else
        {
            const auto channel = it->channel;
            it = held.erase (it);
            if (held.empty())
            {
                lastNote = note;
                lastChannel = channel;
            }
        }
    }

    // While sustain is down the note stays in heldSet and changed is left alone.
    if (! sustain)
    {
        if (isNoteNumber (note))
            heldSet.reset ((std::size_t) note);
        changed = true;
    }
}

void NotesState::setSustain (bool down)
{
    sustain = down;
    if (down)
        return;

    // The notes are collected first because releaseNote erases from held. sustain is already false
    // here, so each marked note is erased, in ascending order.
    std::bitset<noteCount> sustained;
    for (const auto& entry : held)
        if (entry.sustained && isNoteNumber (entry.note))
            sustained.set ((std::size_t) entry.note);

    for (int note = 0; note < noteCount; ++note)
        if (sustained[(std::size_t) note])
            releaseNote (note);
}

//==============================================================================
MidiKernel::MidiKernel()
{
    // NotesState reads the curves through pointers, so a new curve value takes effect on the next
    // press.
    notes.keyTrackCurve = &keyTrackCurve;
    notes.countCurve = &noteCountCurve;
    outgoingMidi.reserve (256);
}

MidiKernel::~MidiKernel() = default;

// With k = 0 the value is unchanged, and ±1 and 0 map to themselves. With k = 0.5, 0.5 maps to
// 0.25; with k = -0.5 it maps to 0.75.
float MidiKernel::curve (float x, float k) noexcept
{
    if (k == 0.0f)
        return x;
    return (x - x * k) / (k - 2.0f * std::abs (x) * k + 1.0f);
}

// Both halves are scaled separately, so that 0 gives exactly -1, 64 gives 0 and 127 gives exactly
// +1.
float MidiKernel::bipolar (std::uint8_t datum) noexcept
{
    const float centred = (float) datum - 64.0f;
    return datum >= 64 ? centred / 63.0f : centred / 64.0f;
}

void MidiKernel::clearNotes()
{
    notes.held.clear();
    notes.heldSet.reset();
    notes.changed = true;
    notes.sustain = false;
    // Setting notesDirty makes the next process call on bus 0 run the hooks.
    notesDirty = true;
}

void MidiKernel::prepare()
{
    if (isMidiEnabled())
        clearNotes();
}

void MidiKernel::reset()
{
    if (! isMidiEnabled())
        return;
    clearNotes();
    // After a reset the concrete kernel rebuilds its state from the cleared notes.
    refresh();
}

void MidiKernel::process (std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex) noexcept
{
    // The base process runs first, even for 0 samples.
    DSPKernel::process (numSamples, startSample, busIndex);
    if (numSamples == 0)
        return;

    if (mainOutput != nullptr)
        for (std::int32_t c = 0; c < numChannels; ++c)
            if (mainOutput[c] != nullptr)
                vec::zero (mainOutput[c] + startSample, (int) numSamples);

    // A negative bus index also counts as bus 0 here.
    if (busIndex <= 0 && isMidiEnabled() && notesDirty)
    {
        notesChanged();
        channelBendChanged();
        pressureChanged();
        slideChanged();
        notesDirty = false;
    }
}

bool MidiKernel::channelHoldsNote (int channel) const noexcept
{
    return std::any_of (notes.held.begin(), notes.held.end(), [channel] (const HeldNote& h) { return h.channel == channel; });
}

void MidiKernel::handleMidiEvent (const std::uint8_t* m, std::int64_t time, std::int32_t)
{
    if (m == nullptr || ! isMidiEnabled())
        return;

    // The high nibble is the message kind and the low nibble is the channel, 0..15.
    const int kind = m[0] & 0xf0;
    const int ch = m[0] & 0x0f;

    switch (kind)
    {
        case 0x80:
            if (m[1] <= 127 && m[2] <= 127)
            {
                notes.releaseNote (m[1]);
                noteOff (time);
                notesDirty = true;
                releaseVelocity[(size_t) ch] = (float) m[2] / 127.0f;
                releaseVelocityChanged();
            }
            break;

        case 0x90:
            // These resets happen on every note-on, even when the data bytes are invalid. The
            // slide snapshot is the base for relative slide.
            controller75[(size_t) ch] = 0.0f;
            controller75Changed();
            releaseVelocity[(size_t) ch] = 0.0f;
            releaseVelocityChanged();
            slideAtNoteOn[(size_t) ch] = slideRaw[(size_t) ch];
            if (relativeSlide)
                slide[(size_t) ch] = 0.0f;
            slideChanged();

            if (m[1] <= 127 && m[2] <= 127)
            {
                // Velocity 0 counts as a note-off. A curved velocity is floored at 1, so it never
                // becomes a release. For example, 64 with curve 0.5 gives about 32.1, which
                // pressNote truncates to 32.
                if (m[2] > 0)
                {
                    float velocity = m[2];
                    if (velocityCurve != 0.0f)
                        velocity = std::max (curve ((float) m[2] / 127.0f, velocityCurve) * 127.0f, 1.0f);
                    notes.pressNote (m[1], (std::int64_t) velocity, ch);
                    noteOn (time);
                }
                else
                {
                    notes.releaseNote (m[1]);
                    noteOff (time);
                }
                notesDirty = true;
            }
            break;

        case 0xb0:
        {
            const float f = (float) m[2] / 127.0f;
            switch (m[1])
            {
                case 1:
                    modWheel = f;
                    modWheelChanged();
                    break;
                case 64:
                    // The pedal counts as down from data value 64 upward, since 64/127 is about
                    // 0.504.
                    notes.setSustain (f > 0.5f);
                    notesDirty = true;
                    break;
                case 74:
                    slideRaw[(size_t) ch] = f;
                    // For example, with 0.5 at note-on and 0.75 now, relative slide is 0.5.
                    slide[(size_t) ch] = relativeSlide ? std::clamp ((f - slideAtNoteOn[(size_t) ch]) * 2.0f, -1.0f, 1.0f)
                                                       : std::clamp (f, 0.0f, 1.0f);
                    slideChanged();
                    break;
                case 75:
                    // Controller 75 is ignored on a channel that holds no note.
                    if (channelHoldsNote (ch))
                    {
                        controller75[(size_t) ch] = bipolar (m[2]);
                        controller75Changed();
                    }
                    break;
                case 113:
                    controller113 = bipolar (m[2]);
                    controller113Changed();
                    break;
                case 114:
                    controller114 = bipolar (m[2]);
                    controller114Changed();
                    break;
                default:
                    break;
            }
            break;
        }

        case 0xd0:
        {
            const float f = (float) m[1] / 127.0f;
            // Squaring gives a curve: data 64 gives about 0.254.
            pressure[(size_t) ch] = f * f;
            pressureChanged();
            break;
        }

        case 0xe0:
            // Channel 0 uses only the MSB through bipolar. Other channels use the full 14-bit
            // value scaled to ±48: 8192 gives 0, 0 gives -48 and 16383 gives just under 48.
            if (ch == 0)
            {
                pitchBend = bipolar (m[2]);
                pitchBendChanged();
            }
            else
            {
                channelBend[(size_t) ch] = ((float) (m[2] * 128 + m[1]) / 16384.0f - 0.5f) * 2.0f * 48.0f;
                channelBendChanged();
            }
            break;

        default:
            break;
    }
}

// The default hooks do nothing; kernels override the ones they need.
void MidiKernel::noteOn (std::int64_t) {}
void MidiKernel::noteOff (std::int64_t) {}
void MidiKernel::releaseVelocityChanged() {}
void MidiKernel::pitchBendChanged() {}
void MidiKernel::channelBendChanged() {}
void MidiKernel::slideChanged() {}
void MidiKernel::pressureChanged() {}
void MidiKernel::controller75Changed() {}
void MidiKernel::modWheelChanged() {}
void MidiKernel::controller113Changed() {}
void MidiKernel::controller114Changed() {}
void MidiKernel::notesChanged() {}

// MIDI is on unless a subclass overrides this, as the effect base does.
bool MidiKernel::isMidiEnabled()
{
    return true;
}
