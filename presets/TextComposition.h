#pragma once

#include <juce_core/juce_core.h>

// Accented Latin letters as one character each. A file name stored decomposed (a letter followed
// by its accents as separate combining marks, as some file systems keep names) is composed the
// way the usual canonical composition does for the Latin letters (Latin-1, Latin Extended-A and
// -B, Latin Extended Additional): "E" + U+0301 becomes U+00C9, "e" + U+0302 + U+0301 becomes
// U+1EBF. Marks with no composed form stay as they are, in their order. Any thread.

// The composed form of base followed by mark, or 0 when there is none in the table.
juce::juce_wchar composedPair (juce::juce_wchar base, juce::juce_wchar mark) noexcept;

// Whether c is a combining mark of U+0300..U+036F, the marks this composition knows.
bool isCombiningMark (juce::juce_wchar c) noexcept;

// Whether the text may hold something to compose: a combining mark of U+0300..U+036F, decided
// from the UTF-8 bytes alone (almost every name costs one pass over its bytes and no copy).
bool mayNeedComposing (const char* utf8) noexcept;

// The text with every letter and the marks that follow it composed where the table allows.
juce::String composedText (const juce::String& text);
