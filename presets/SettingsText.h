#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <map>
#include <optional>
#include <set>

// Reading the text of the per-user settings file: a "PROPERTIES" element holding one "VALUE"
// element (attributes "name" and "val") per key. Three readers, tried in this order by
// SettingsFile::parse:
//   - readPlain reads the plain form this product (and the framework before it) writes, a byte
//     at a time without building an XML tree: megabytes of favourites cost milliseconds;
//   - readXml reads any other text through SafeXmlReader, entry by entry;
//   - recover reads what it can of a text the XML reader refuses (cut short, text after the
//     closing tag, a merge-conflict block from a dotfiles repository).
// Pure functions of the bytes; any thread; never throw but for running out of memory.
namespace SettingsText
{
using Values = std::map<juce::String, juce::String>;
using Keys = std::set<juce::String>;

// Whether XML 1.0 can carry the character (as it stands or as a reference).
bool isXmlCharacter (juce::uint32 c) noexcept;

// What a damaged text held that could not be read: per key of lineKeys, the lines of its value
// left out; and the entries left out whole (of another shape, unreadable, a key given again).
struct LeftOut
{
    std::map<juce::String, size_t> lines;
    size_t entries = 0;
};

// What a text holds: every key read, whether all of it could be read, and what was left out.
struct Contents
{
    Values values;
    bool complete = true;
    LeftOut leftOut;
};

// The keys of a text in the plain form: an optional byte-order mark, the XML declaration
// written as this product writes it (or none), then PROPERTIES holding nothing but VALUE
// elements with a non-empty "name" and a "val" attribute, in that order, each key once, with
// white space between them. Nothing for any other text. Whatever it gives is what readXml gives
// for the same bytes (the fuzzing harness of the settings reader checks it).
std::optional<Values> readPlain (const void* data, size_t size);

// The keys of a document SafeXmlReader takes whose root is PROPERTIES: every VALUE element with
// a non-empty name, a "val" attribute and no content, the first of a key given twice. An entry
// of any other shape, and a repeated key, make it incomplete. Nothing when the document is
// refused or has another root.
std::optional<Contents> readXml (const void* data, size_t size, size_t largestSize);

// What can be read of a text that readXml refuses, when a PROPERTIES start tag stands in it:
// every VALUE element after that tag that reads on its own (comments and any other text are
// passed over), the first of a key given twice. Of an element the damage cuts off: its value
// when the cut falls after the value's closing quote. Of an element of a key of lineKeys (whose
// value is a record of one entry per line) that does not read whole, or that the damage cuts
// off: each line of its value that reads on its own (valid UTF-8, well-formed) and that a line
// feed or the value's end ends; the others are counted as left out. Never complete; nothing
// when no PROPERTIES start tag stands in the text.
std::optional<Contents> recover (const void* data, size_t size, const Keys& lineKeys);
} // namespace SettingsText
