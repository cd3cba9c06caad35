/*
 * Tests `splitIntoSegments`, which cuts a block into sample ranges at each new position of a
 * note-on, note-off or zero-velocity note-on. Controllers stay with the segment that contains
 * them, and events at or past the block's end do not split. The function only fills a vector
 * reserved beforehand. When that vector is full it stops splitting without allocating and gives
 * the last segment all the remaining events.
 */
#include "processor/MidiSegment.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Event
{
    int position;
    juce::MidiMessage message;
};

// What a segment is expected to hold: its range and the sample positions of its events.
struct ExpectedSegment
{
    int64_t start, end;
    std::vector<int> eventPositions;
};

struct SegmentCase
{
    std::string name;
    int numSamples;
    std::vector<Event> events;
    std::vector<ExpectedSegment> expected;
};

juce::MidiMessage noteOn (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); }
juce::MidiMessage noteOff (int note) { return juce::MidiMessage::noteOff (1, note); }
// A raw note-on status with velocity 0, which the expected segments treat like a note-off.
juce::MidiMessage silentNoteOn (int note) { return juce::MidiMessage (0x90, note, 0); }
juce::MidiMessage controller (int number) { return juce::MidiMessage::controllerEvent (1, number, 64); }

std::vector<SegmentCase> segmentCases()
{
    return {
        { "no MIDI is one segment", 512, {}, { { 0, 512, {} } } },
        { "notes at one position share a segment, controllers never split", 512,
          { { 0, noteOn (60) }, { 50, controller (1) }, { 100, noteOn (62) }, { 100, noteOn (64) } },
          { { 0, 100, { 0, 50 } }, { 100, 512, { 100, 100 } } } },
        { "note-off and velocity-0 note-on split like notes", 300,
          { { 10, noteOff (60) }, { 20, silentNoteOn (61) } },
          { { 0, 10, {} }, { 10, 20, { 10 } }, { 20, 300, { 20 } } } },
        { "a note at the block's end or beyond does not split", 64,
          { { 64, noteOn (60) }, { 90, noteOn (61) } },
          { { 0, 64, { 64, 90 } } } },
        { "controllers before and after a note stay in their segments", 256,
          { { 5, controller (7) }, { 128, noteOn (60) }, { 200, controller (7) } },
          { { 0, 128, { 5 } }, { 128, 256, { 128, 200 } } } },
    };
}

// Reserves the capacity before splitting, because `splitIntoSegments` only fills that space. The
// result is copied into a `std::vector` for comparison.
std::vector<MidiSegment> split (const juce::MidiBuffer& midi, int numSamples, size_t capacity = 64)
{
    AudioMemory::Vector<MidiSegment> segments;
    segments.reserve (capacity);
    splitIntoSegments (midi, numSamples, segments);
    return { segments.begin(), segments.end() };
}

// Walks the segment's range of event iterators and collects each event's sample position.
std::vector<int> positionsOf (const MidiSegment& segment)
{
    std::vector<int> positions;
    for (auto it = segment.firstEvent; it != segment.endEvent; ++it)
        positions.push_back ((*it).samplePosition);
    return positions;
}
} // namespace

TEST (MidiSegment, SplitsAtNewNotePositionsOnly)
{
    for (const auto& row : segmentCases())
    {
        SCOPED_TRACE (row.name);
        juce::MidiBuffer midi;
        for (const auto& event : row.events)
            midi.addEvent (event.message, event.position);

        const auto segments = split (midi, row.numSamples);
        ASSERT_EQ (segments.size(), row.expected.size());
        for (size_t i = 0; i < segments.size(); ++i)
        {
            EXPECT_EQ (segments[i].startSample, row.expected[i].start);
            EXPECT_EQ (segments[i].endSample, row.expected[i].end);
            EXPECT_EQ (positionsOf (segments[i]), row.expected[i].eventPositions);
        }
    }
}

// Ten note-ons at 10..100 with room for only four segments. The ranges should be 0–10, 10–20,
// 20–30, and then 30–200, which holds all events from 30 to 100.
TEST (MidiSegment, FullListStopsSplittingWithoutAllocating)
{
    juce::MidiBuffer midi;
    for (int position = 1; position <= 10; ++position)
        midi.addEvent (noteOn (60), position * 10);

    AudioMemory::Vector<MidiSegment> segments;
    segments.reserve (4);
    {
        AllocationCounter allocations;
        splitIntoSegments (midi, 200, segments);
        EXPECT_EQ (allocations.count(), 0);
    }

    ASSERT_EQ (segments.size(), 4u);
    EXPECT_EQ (segments.back().startSample, 30);
    EXPECT_EQ (segments.back().endSample, 200);
    EXPECT_EQ (positionsOf (segments.back()), (std::vector<int> { 30, 40, 50, 60, 70, 80, 90, 100 }));

    // The segment lengths must add up to the full 200 samples.
    int64_t covered = 0;
    for (const auto& segment : segments)
        covered += segment.length();
    EXPECT_EQ (covered, 200);
}
