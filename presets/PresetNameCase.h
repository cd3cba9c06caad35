#pragma once

#include <juce_core/juce_core.h>

// The one case mapping of preset and folder names. The C library's mapping follows the
// process locale (a host started in the "C" locale upper-cases "café" to "CAFé"), so list
// names, and the favourites keys built from them, would differ between hosts. This mapping
// is fixed: each letter that has a single upper-case form takes it (Latin, Greek, Cyrillic,
// Armenian and their extensions, full-width Latin); every other character stays as it is,
// so the name keeps its length ("ß" stays "ß").

// The upper-case form of one character.
juce::juce_wchar upperCaseOf (juce::juce_wchar c) noexcept;

// The text with every character mapped by upperCaseOf.
juce::String upperCaseName (const juce::String& text);

// A name as the lists show and compare it: accents composed with their letters (a file name
// may store them as separate marks; see TextComposition), then upper-cased. Every name taken
// from a file, an archive or a folder goes through it, so everything downstream sees one form.
juce::String listedName (const juce::String& text);

// False when upperCaseName leaves the text as it is for certain (no character in it is one that
// upperCaseOf changes); decided from the UTF-8 bytes alone, so names of scripts without case
// (CJK) cost one pass over their bytes.
bool mayChangeInUpperCase (const char* utf8) noexcept;

// Whether two texts hold the same characters, compared by their UTF-8 bytes (cheaper than the
// framework's comparison, which decodes every character).
bool sameText (const juce::String& a, const juce::String& b) noexcept;

// True when the two texts are equal once both are composed and upper-cased (listedName).
bool namesEqualIgnoringCase (const juce::String& a, const juce::String& b);

// True when a name stored by an earlier version (a favourites key) stands for the list name:
// equal, or equal once its letters beyond ASCII are upper-cased (those versions left them to
// the locale). Its ASCII letters must already be upper case, as every version wrote them. A
// stored name whose accents are separate marks matches once composed.
bool storedNameMatches (const juce::String& stored, const juce::String& listName);
