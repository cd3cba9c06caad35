#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The characters a TrueType or OpenType font has glyphs for, read from its character map
// ('cmap' table: the Unicode subtables of format 4 or 12). Built once per font; contains is
// a binary search.
class CharacterCoverage
{
public:
    // Empty (covers nothing) when the data is not a font with a Unicode character map; reads
    // nothing outside [data, data + size).
    static CharacterCoverage fromFontData (const void* data, size_t size);

    bool contains (juce::juce_wchar c) const noexcept;
    bool isEmpty() const noexcept { return ranges.empty(); }

private:
    // Sorted, disjoint, inclusive ranges of code points.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
};
