/*
 * Works out which Unicode code points a TrueType or OpenType font maps to a real glyph by parsing
 * its bytes. fromFontData finds the cmap table, picks the best Unicode subtable, and lets the
 * format 12 or format 4 reader append inclusive code ranges, which it then sorts and merges.
 * contains looks codes up by binary search. Any failed read ends parsing with an empty coverage.
 */
#include "ui/lookandfeel/CharacterCoverage.h"

#include <algorithm>

namespace
{
// Big-endian reads that fail (return false) instead of reading past the end.
struct Bytes
{
    const std::uint8_t* data;
    size_t size;

    bool u16 (size_t at, std::uint32_t& out) const noexcept
    {
        // Testing at > size first keeps size - at from wrapping around as unsigned arithmetic.
        if (at > size || size - at < 2)
            return false;
        out = (std::uint32_t) ((data[at] << 8) | data[at + 1]);
        return true;
    }

    bool u32 (size_t at, std::uint32_t& out) const noexcept
    {
        if (at > size || size - at < 4)
            return false;
        out = ((std::uint32_t) data[at] << 24) | ((std::uint32_t) data[at + 1] << 16) | ((std::uint32_t) data[at + 2] << 8) | data[at + 3];
        return true;
    }
};

using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

void addCharacter (Ranges& ranges, std::uint32_t c)
{
    // Codes arrive in ascending order within a segment, so a code one past the last end extends
    // that range: 65, 66 and 67 become (65, 67).
    if (! ranges.empty() && ranges.back().second + 1 == c)
        ranges.back().second = c;
    else
        ranges.emplace_back (c, c);
}

// Format 4: segments of 16-bit codes; a code maps to glyph 0 (none) or to a glyph.
bool readFormat4 (const Bytes& font, size_t table, Ranges& ranges)
{
    std::uint32_t segCountX2 = 0;
    if (! font.u16 (table + 6, segCountX2) || segCountX2 == 0)
        return false;

    const auto segCount = (size_t) segCountX2 / 2;
    const auto ends = table + 14;
    // The four arrays follow one another, with a two-byte pad after the end codes.
    const auto starts = ends + segCountX2 + 2;
    const auto deltas = starts + segCountX2;
    const auto rangeOffsets = deltas + segCountX2;

    for (size_t i = 0; i < segCount; ++i)
    {
        std::uint32_t end = 0, start = 0, delta = 0, rangeOffset = 0;
        if (! font.u16 (ends + 2 * i, end) || ! font.u16 (starts + 2 * i, start) || ! font.u16 (deltas + 2 * i, delta)
            || ! font.u16 (rangeOffsets + 2 * i, rangeOffset))
            return false;

        // Stops before 0xffff, which format 4 tables use to end their final segment.
        for (std::uint32_t c = start; c <= end && c != 0xffff; ++c)
        {
            std::uint32_t glyph = 0;
            if (rangeOffset == 0)
                glyph = (c + delta) & 0xffff;
            else if (font.u16 (rangeOffsets + 2 * i + rangeOffset + 2 * (c - start), glyph) && glyph != 0)
                glyph = (glyph + delta) & 0xffff;

            if (glyph != 0)
                addCharacter (ranges, c);
        }
    }
    return true;
}

// Format 12: groups of consecutive codes mapped to consecutive glyphs.
bool readFormat12 (const Bytes& font, size_t table, Ranges& ranges)
{
    std::uint32_t groups = 0;
    if (! font.u32 (table + 12, groups))
        return false;

    for (std::uint32_t g = 0; g < groups; ++g)
    {
        std::uint32_t start = 0, end = 0, glyph = 0;
        const auto at = table + 16 + 12 * (size_t) g;
        if (! font.u32 (at, start) || ! font.u32 (at + 4, end) || ! font.u32 (at + 8, glyph))
            return false;
        // Capped at the last Unicode code point, which also keeps end + 1 in the merge below from
        // overflowing.
        end = std::min<std::uint32_t> (end, 0x10ffff);
        if (start > end)
            continue;
        if (glyph == 0)
            ++start; // the first code of the group would be the missing glyph
        if (start <= end)
            ranges.emplace_back (start, end);
    }
    return true;
}
} // namespace

CharacterCoverage CharacterCoverage::fromFontData (const void* data, size_t size)
{
    CharacterCoverage coverage;
    if (data == nullptr)
        return coverage;

    const Bytes font { static_cast<const std::uint8_t*> (data), size };
    std::uint32_t tableCount = 0;
    if (! font.u16 (4, tableCount))
        return coverage;

    size_t cmap = 0;
    // Table records start at byte 12 and take 16 bytes each, with the tag first and the offset 8
    // bytes in. The first cmap found ends the loop.
    for (std::uint32_t i = 0; i < tableCount && cmap == 0; ++i)
    {
        std::uint32_t tag = 0, offset = 0;
        if (! font.u32 (12 + 16 * (size_t) i, tag) || ! font.u32 (12 + 16 * (size_t) i + 8, offset))
            return coverage;
        if (tag == 0x636d6170) // 'cmap'
            cmap = offset;
    }

    std::uint32_t subtableCount = 0;
    if (cmap == 0 || ! font.u16 (cmap + 2, subtableCount))
        return coverage;

    // The full Unicode subtable when there is one, else the basic plane's.
    size_t best = 0;
    int bestRank = 0;
    for (std::uint32_t i = 0; i < subtableCount; ++i)
    {
        std::uint32_t platform = 0, encoding = 0, offset = 0, format = 0;
        const auto record = cmap + 4 + 8 * (size_t) i;
        if (! font.u16 (record, platform) || ! font.u16 (record + 2, encoding) || ! font.u32 (record + 4, offset)
            || ! font.u16 (cmap + offset, format))
            return coverage;

        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        // Format 12 ranks above format 4, and anything else ranks zero and is never chosen. Only a
        // strictly higher rank replaces the choice, so the first of equal subtables wins.
        const int rank = ! unicode ? 0 : format == 12 ? 2 : format == 4 ? 1 : 0;
        if (rank > bestRank)
        {
            bestRank = rank;
            best = cmap + offset;
        }
    }

    Ranges ranges;
    const bool read = bestRank == 2 ? readFormat12 (font, best, ranges) : bestRank == 1 && readFormat4 (font, best, ranges);
    if (! read)
        return coverage;

    // After sorting, one pass merges overlapping and touching ranges: (65, 70), (71, 80) and (75,
    // 90) become (65, 90).
    std::sort (ranges.begin(), ranges.end());
    for (const auto& r : ranges)
    {
        if (! coverage.ranges.empty() && r.first <= coverage.ranges.back().second + 1)
            coverage.ranges.back().second = std::max (coverage.ranges.back().second, r.second);
        else
            coverage.ranges.push_back (r);
    }
    return coverage;
}

bool CharacterCoverage::contains (juce::juce_wchar c) const noexcept
{
    const auto code = (std::uint32_t) c;
    const auto after = std::upper_bound (ranges.begin(), ranges.end(), code,
                                         [] (std::uint32_t value, const std::pair<std::uint32_t, std::uint32_t>& r) { return value < r.first; });
    // upper_bound finds the first range starting past the code, so only the range before it can
    // hold the code. With (32, 126) and (160, 255), 200 is checked against 255 and found, while 10
    // lands before the first range and is not.
    return after != ranges.begin() && code <= std::prev (after)->second;
}
