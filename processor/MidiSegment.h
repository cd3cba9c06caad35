#pragma once

#include "dsp/maths/AudioMemory.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

// One stretch of a host block together with the MIDI events that start it.
// The events stay in the host's MidiBuffer: a segment only marks the run of
// them (contiguous in buffer order) that belongs to it, so splitting a block
// copies and allocates nothing.
struct MidiSegment
{
    // First sample of the stretch, relative to the host block.
    int64_t startSample = 0;
    // One past the last sample of the stretch.
    int64_t endSample = 0;
    // The events of this stretch: [firstEvent, endEvent) of the host buffer.
    juce::MidiBufferIterator firstEvent;
    juce::MidiBufferIterator endEvent;

    int64_t length() const noexcept { return endSample - startSample; }
};

// True for note-on and note-off messages (a note-on with velocity 0 included).
bool isNoteEvent (const juce::MidiMessageMetadata& event) noexcept;

// Splits a block of numSamples samples at every note event that lies at a new
// sample position; other events never split. The first segment starts at 0.
// Segments are written into `segments`, which is cleared first and never
// grows beyond its capacity (reserve it beforehand): when it is full, later
// notes join the last segment instead of starting a new one. Events outside
// the block, or earlier than the current segment, do not split either.
void splitIntoSegments (const juce::MidiBuffer& midi, int numSamples, AudioMemory::Vector<MidiSegment>& segments) noexcept;
