#pragma once

#include "dsp/maths/AudioMemory.h"
#include "dsp/maths/SampleBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

// A modulatable parameter as writeOutputValues reads it: its index, and
// whether its slot shows the copy of the list's currentChannel (else channel 0).
struct ModulatableParameter
{
    std::uint64_t index;
    bool useCurrentChannel;
};

// The per-sample values of one parameter for the current block; written by the audio thread
// every block, so it lives in AudioMemory.
struct ParameterBufferEntry : AudioMemory::Object
{
    // This block's values (the parameter ramp's buffer); null until the kernel sets it.
    float* source = nullptr;
    // The kernel pointed source at a freshly rendered buffer this block.
    bool changed = false;
    // The source holds one value over the block (as its ramp knows, without a scan).
    bool constant = false;
    // The entry has private per-channel copies that modulation may change.
    bool hasCopies = false;
    // One private buffer per channel (4096 samples each).
    std::vector<SampleBuffer> copies;
    // copied[k]: copy k already holds this block's values.
    AudioMemory::Vector<std::uint8_t> copied;
    // Some copied[k] is set (so clearing has something to do).
    bool anyCopied = false;
    std::uint64_t copyCount = 1;
};

// Hands each parameter's per-sample values to the processing blocks, and
// gives modulatable parameters private copies per channel that the
// modulation sources change without touching the ramp. Built on the message
// thread (ensureEntry, createCopies allocate); used by the audio thread only.
class ParameterBufferList
{
public:
    // Appends empty entries until one exists at index. Allocates: call at construction.
    void ensureEntry (std::uint64_t index);
    // Gives the entry at index count private buffers of length samples (zeroed).
    void createCopies (std::uint64_t index, std::uint64_t count, int length = SampleBuffer::defaultLength);

    // Audio thread. The buffer holding the parameter's values for channel:
    // its private copy (filled from source on the block's first request) or
    // source itself. Null for an index without entry or without source.
    float* getBuffer (std::uint64_t channel, std::uint64_t index) noexcept;

    // Audio thread. As getBuffer, but a private copy not yet made this block
    // is handed over unfilled in its first n samples (n <= sampleCount):
    // unfilled then points at the values they stand for, and the caller must
    // write all n from them. Otherwise unfilled is null.
    float* getBufferToWrite (std::uint64_t channel, std::uint64_t index, std::uint64_t n, const float*& unfilled) noexcept;

    // Audio thread. The same values getBuffer would give now, for reading only:
    // the private copy where this block has made one, else source itself, so a
    // parameter that nothing modulates is never copied. The pointer is good
    // until the next getBuffer of the same entry (which may make the copy).
    const float* readBuffer (std::uint64_t channel, std::uint64_t index) const noexcept;

    // Audio thread. Points the entry's source at this block's values (constant:
    // known to hold one value over the block); does nothing for an unknown index.
    void setSource (std::uint64_t index, float* source, bool changed, bool constant = false) noexcept
    {
        if (index >= entries.size())
            return;
        auto& entry = *entries[index];
        entry.source = source;
        entry.changed = changed;
        entry.constant = constant;
    }
    // Audio thread. True when what readBuffer gives now is known to hold one
    // value over the block: its source is constant and no modulation wrote a copy.
    // False says nothing: the values may still all be equal.
    bool isKnownConstant (std::uint64_t channel, std::uint64_t index) const noexcept;
    // Audio thread. Forgets that the copies of index (or of every entry) hold this block's values.
    void clearCopied (std::uint64_t index) noexcept
    {
        if (index < entries.size() && entries[index]->anyCopied)
            forgetCopies (*entries[index]);
    }
    void clearAllCopied() noexcept;

    // Entries by parameter index; owned.
    std::vector<std::unique_ptr<ParameterBufferEntry>> entries;
    // Channels that get private copies.
    std::uint64_t channelCount = 0;
    // The channel whose copy writeOutputValues reads for entries that ask for it.
    std::uint64_t currentChannel = 0;
    // Samples one request copies: the block length, set before the block's first request (<= 4096).
    std::uint64_t sampleCount = 0;

private:
    static void forgetCopies (ParameterBufferEntry& entry) noexcept;
};
