/*
 * Detects note-on and note-off messages and cuts a host block at their sample positions into
 * segments that mark runs of the buffer's events with iterators, using only the room reserved
 * beforehand.
 */
#include "MidiSegment.h"

bool isNoteEvent (const juce::MidiMessageMetadata& event) noexcept
{
    if (event.numBytes < 1 || event.data == nullptr)
        return false;

    // Upper nibble only, so the channel does not matter.
    const auto status = event.data[0] & 0xf0;
    return status == 0x80 || status == 0x90;
}

void splitIntoSegments (const juce::MidiBuffer& midi, int numSamples, AudioMemory::Vector<MidiSegment>& segments) noexcept
{
    segments.clear();
    jassert (segments.capacity() > 0);
    // With no room reserved, the result is no segments at all.
    if (segments.capacity() == 0)
        return;

    const auto blockEnd = (int64_t) std::max (numSamples, 0);
    // The first segment spans the whole block and every event; each split shortens the last
    // segment.
    segments.push_back ({ 0, blockEnd, midi.cbegin(), midi.cend() });

    for (auto it = midi.cbegin(); it != midi.cend(); ++it)
    {
        const auto event = *it;
        auto& current = segments.back();
        const auto position = (int64_t) event.samplePosition;

        // Notes at samples 0, 100 and 100 give one split only: 0 is not past the start, and the
        // second 100 joins the segment the first one started.
        const bool splits = isNoteEvent (event)
                            && position > current.startSample
                            && position < blockEnd
                            && segments.size() < segments.capacity();
        if (! splits)
            continue;

        // The splitting event ends the current segment's events and begins the next segment's.
        current.endSample = position;
        current.endEvent = it;
        segments.push_back ({ position, blockEnd, it, midi.cend() });
    }
}
