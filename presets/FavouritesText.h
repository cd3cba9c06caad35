#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <utility>
#include <vector>

// The favourites text kept in the per-user settings: one line per favourite, the name of the
// preset's directory, "/" and the preset's name, each line ending in a line feed.
//
// Preset names come from file names and may hold any character. When a name holds a "/", a
// double quote or a control character (a line feed among them), the text starts with the line
// "%escaped" and every name in it has "%", "/", '"' and control characters written as "%"
// and two hexadecimal digits; otherwise the names stand as they are, so texts of plain names
// read the same in earlier versions, and texts written by them read here. Every line stands on
// its own: a line that is not one pair is skipped and takes nothing else with it.
namespace FavouritesText
{
// A directory name and a preset name.
using Entry = std::pair<juce::String, juce::String>;

// The first line of a text whose names are escaped.
extern const char* const escapedMarker;

// The pairs of the text, in order; lines that are not one pair are left out.
std::vector<Entry> parse (const juce::String& text);

// The text of the pairs, in order (escaped only when a name needs it).
juce::String build (const std::vector<Entry>& entries);

// The stored pairs with the removed pairs taken out and the added ones appended (once), every
// other pair kept as it was, duplicates dropped. A stored pair in an earlier version's case
// counts as the listed pair it names (see storedNameMatches), and the change writes it in
// today's form. storedHoldNoRepeats: the caller knows no pair repeats in them (they came from
// an earlier merge), which saves a pass. Linear in the stored pairs.
std::vector<Entry> mergeEntries (std::vector<Entry> stored, const std::vector<Entry>& added, const std::vector<Entry>& removed,
                                 bool storedHoldNoRepeats = false);

// For each listed pair (the directory and preset name of a listed preset), whether one of the
// stored pairs names it, as storedNameMatches decides for each name. About linear in both.
std::vector<bool> namedByStored (const std::vector<Entry>& stored, const std::vector<Entry>& listed);

// The last click on a pair's star, as kept beside the favourites text so that when instances
// disagree the later click wins, whichever instance writes last.
struct Click
{
    Entry entry;
    juce::int64 time = 0; // milliseconds since 1970 (juce::Time::currentTimeMillis)
    bool marked = false;  // the star was set (else taken away)
};

// The text of the clicks: one line per click, the time in decimal digits, a space, "+" (set)
// or "-" (taken away), a space, and the pair as an escaped favourites line.
juce::String buildClicks (const std::vector<Click>& clicks);

// The clicks of that text, in order; lines of any other shape are left out, and so are all but
// the newest clicks (by time; of one time, the later lines) when more than newest lines hold
// one. A record of any length costs one pass over its bytes and newest clicks at most.
std::vector<Click> parseClicks (const juce::String& text, size_t newest = std::numeric_limits<size_t>::max());

// An order of pairs by their UTF-8 bytes (cheaper than comparing characters).
bool precedesByBytes (const Entry& a, const Entry& b) noexcept;
} // namespace FavouritesText
