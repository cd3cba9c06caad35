/*
 * Holds each parameter's per-sample values for the block and, for modulatable parameters, private
 * per-channel copies made on demand. setSource points an entry at the block's values; the first
 * getBuffer or getBufferToWrite for a channel fills that channel's copy from source and marks it
 * copied. readBuffer and isKnownConstant use the copy only once it is marked. clearCopied and
 * clearAllCopied drop the marks so the next block copies afresh, while ensureEntry and
 * createCopies allocate and belong to construction.
 */
#include "ParameterBufferList.h"

#include "dsp/maths/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>

void ParameterBufferList::ensureEntry (std::uint64_t index)
{
    // Appends until index is valid: index 5 on an empty list makes 6 entries.
    while (entries.size() <= index)
        entries.push_back (std::make_unique<ParameterBufferEntry>());
}

void ParameterBufferList::createCopies (std::uint64_t index, std::uint64_t count, int length)
{
    ensureEntry (index);
    auto& entry = *entries[index];
    entry.copies.clear();
    for (std::uint64_t k = 0; k < count; ++k)
        entry.copies.emplace_back (length);
    // The new buffers hold no block values yet, so every mark starts cleared.
    entry.copied.assign (count, 0);
    entry.anyCopied = false;
    entry.copyCount = count;
    entry.hasCopies = count > 0;
    // Keeps the largest count any entry asked for.
    channelCount = std::max (channelCount, count);
}

float* ParameterBufferList::getBuffer (std::uint64_t channel, std::uint64_t index) noexcept
{
    // The copy filled whole: none of its samples is left to the caller.
    const float* unfilled = nullptr;
    // With n = 0 the first request copies the whole block, so the returned unfilled pointer is not
    // needed.
    return getBufferToWrite (channel, index, 0, unfilled);
}

float* ParameterBufferList::getBufferToWrite (std::uint64_t channel, std::uint64_t index, std::uint64_t n,
                                              const float*& unfilled) noexcept
{
    unfilled = nullptr;
    if (index >= entries.size())
        return nullptr;

    auto& entry = *entries[index];
    // Without copies the caller works on source itself, null while the kernel has set none.
    if (! entry.hasCopies || entry.copies.empty() || entry.source == nullptr)
        return entry.source;

    // A channel beyond the copies falls back to copy 0: with 2 copies, channel 3 uses copy 0.
    const auto k = channel < entry.copies.size() ? channel : 0;
    auto& copy = entry.copies[k];
    if (entry.copied[k] == 0)
    {
        // Only what lies beyond the caller's samples is copied here.
        jassert (sampleCount <= (std::uint64_t) copy.length() && n <= sampleCount);
        const auto total = std::min (sampleCount, (std::uint64_t) copy.length());
        const auto written = std::min (n, total);
        // Example: sampleCount 256, n 64 copies samples 64..255, and the caller writes 0..63 from
        // unfilled.
        vec::copy (entry.source + written, copy.data() + written, (int) (total - written));
        entry.copied[k] = 1;
        entry.anyCopied = true;
        unfilled = entry.source;
    }
    return copy.data();
}

const float* ParameterBufferList::readBuffer (std::uint64_t channel, std::uint64_t index) const noexcept
{
    if (index >= entries.size())
        return nullptr;

    const auto& entry = *entries[index];
    if (! entry.hasCopies || entry.copies.empty() || entry.source == nullptr)
        return entry.source;

    const auto k = channel < entry.copies.size() ? channel : 0;
    // Never copies: until a request makes the copy, the readers see source.
    return entry.copied[k] != 0 ? entry.copies[k].data() : entry.source;
}

bool ParameterBufferList::isKnownConstant (std::uint64_t channel, std::uint64_t index) const noexcept
{
    if (index >= entries.size())
        return false;
    const auto& entry = *entries[index];
    if (! entry.constant || entry.source == nullptr)
        return false;
    if (! entry.hasCopies || entry.copies.empty())
        return true;
    // A copy that has been handed out may have been changed by modulation, so it is no longer
    // known to be constant.
    return entry.copied[channel < entry.copies.size() ? channel : 0] == 0;
}

void ParameterBufferList::forgetCopies (ParameterBufferEntry& entry) noexcept
{
    // The buffers keep their old samples; only the marks go, so the next request copies again.
    std::fill (entry.copied.begin(), entry.copied.end(), std::uint8_t { 0 });
    entry.anyCopied = false;
}

void ParameterBufferList::clearAllCopied() noexcept
{
    for (std::uint64_t i = 0; i < entries.size(); ++i)
        clearCopied (i);
}
