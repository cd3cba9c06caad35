#include "presets/PresetNameCase.h"

#include "presets/TextComposition.h"

#include <cstring>
#include <vector>

namespace
{
using Char = juce::juce_wchar;

bool within (Char c, Char first, Char last) noexcept
{
    return c >= first && c <= last;
}

// In a block of pairs, upper case first: the lower-case letter is the second of its pair.
// evenFirst: the pairs start at even code points (upper even, lower odd), else at odd ones.
Char fromPair (Char c, bool evenFirst) noexcept
{
    const bool isSecond = ((c & 1) != 0) == evenFirst;
    return isSecond ? c - 1 : c;
}

Char upperLatin (Char c) noexcept
{
    if (c == 0xb5)
        return 0x39c; // micro sign
    if (within (c, 0xe0, 0xfe) && c != 0xf7)
        return c - 0x20;
    if (c == 0xff)
        return 0x178;
    if (c == 0x131)
        return 'I'; // dotless i
    if (c == 0x17f)
        return 'S'; // long s
    if (within (c, 0x100, 0x137) || within (c, 0x14a, 0x177))
        return fromPair (c, true);
    if (within (c, 0x139, 0x148) || within (c, 0x179, 0x17e))
        return fromPair (c, false);

    switch (c)
    {
        case 0x1c5: case 0x1c6: return 0x1c4; // DŽ
        case 0x1c8: case 0x1c9: return 0x1c7; // LJ
        case 0x1cb: case 0x1cc: return 0x1ca; // NJ
        case 0x1f2: case 0x1f3: return 0x1f1; // DZ
        case 0x1dd: return 0x18e;             // turned e
        default: break;
    }
    if (within (c, 0x1cd, 0x1dc))
        return fromPair (c, false);
    if (within (c, 0x1de, 0x1ef) || within (c, 0x1f8, 0x21f) || within (c, 0x222, 0x233))
        return fromPair (c, true);
    if (within (c, 0x1e00, 0x1e95) || within (c, 0x1ea0, 0x1eff))
        return fromPair (c, true);
    return c;
}

Char upperGreek (Char c) noexcept
{
    if (within (c, 0x3b1, 0x3c1) || within (c, 0x3c3, 0x3cb))
        return c - 0x20;
    switch (c)
    {
        case 0x3c2: return 0x3a3; // final sigma
        case 0x3ac: return 0x386;
        case 0x3ad: return 0x388;
        case 0x3ae: return 0x389;
        case 0x3af: return 0x38a;
        case 0x3cc: return 0x38c;
        case 0x3cd: return 0x38e;
        case 0x3ce: return 0x38f;
        default: break;
    }
    if (within (c, 0x3d8, 0x3ef))
        return fromPair (c, true);
    // Polytonic letters with breathings: lower case 8 below the capital in each row of 16.
    if (within (c, 0x1f00, 0x1f6f) && (c & 0xf) < 8)
    {
        const auto row = c & 0xfff0;
        const auto column = c & 0xf;
        const bool hasCapital = (row != 0x1f10 && row != 0x1f40) || column < 6;
        const bool upsilonGap = row == 0x1f50 && (column & 1) == 0;
        if (hasCapital && ! upsilonGap)
            return c + 8;
    }
    return c;
}

Char upperCyrillic (Char c) noexcept
{
    if (within (c, 0x430, 0x44f))
        return c - 0x20;
    if (within (c, 0x450, 0x45f))
        return c - 0x50;
    if (within (c, 0x460, 0x481) || within (c, 0x48a, 0x4bf) || within (c, 0x4d0, 0x52f))
        return fromPair (c, true);
    if (within (c, 0x4c1, 0x4ce))
        return fromPair (c, false);
    if (c == 0x4cf)
        return 0x4c0;
    return c;
}
} // namespace

juce::juce_wchar upperCaseOf (juce::juce_wchar c) noexcept
{
    if (c < 0x80)
        return within (c, 'a', 'z') ? c - 0x20 : c;
    if (c < 0x250 || within (c, 0x1e00, 0x1eff))
        return upperLatin (c);
    if (within (c, 0x370, 0x3ff) || within (c, 0x1f00, 0x1fff))
        return upperGreek (c);
    if (within (c, 0x400, 0x52f))
        return upperCyrillic (c);
    if (within (c, 0x561, 0x586))
        return c - 0x30; // Armenian
    if (within (c, 0x2170, 0x217f))
        return c - 0x10; // small Roman numerals
    if (within (c, 0x24d0, 0x24e9))
        return c - 0x1a; // circled letters
    if (within (c, 0xff41, 0xff5a))
        return c - 0x20; // full-width Latin
    return c;
}

bool mayChangeInUpperCase (const char* utf8) noexcept
{
    // The lead bytes (and second bytes) of the blocks upperCaseOf changes: U+0080 to U+05FF,
    // U+1E00 to U+1FFF, U+2140 to U+217F, U+24C0 to U+24FF and U+FF40 to U+FF7F.
    for (auto* p = reinterpret_cast<const unsigned char*> (utf8); *p != 0; ++p)
    {
        const auto byte = *p;

        if (byte < 0x80 ? within (byte, 'a', 'z')
                        : within (byte, 0xc2, 0xd7) || (byte == 0xe1 && within (p[1], 0xb8, 0xbf))
                              || (byte == 0xe2 && (p[1] == 0x85 || p[1] == 0x93)) || (byte == 0xef && p[1] == 0xbd))
            return true;
    }

    return false;
}

bool sameText (const juce::String& a, const juce::String& b) noexcept
{
    const auto* x = a.toRawUTF8();
    const auto* y = b.toRawUTF8();
    return x == y || std::strcmp (x, y) == 0;
}

juce::String upperCaseName (const juce::String& text)
{
    if (! mayChangeInUpperCase (text.toRawUTF8()))
        return text;

    // At most 4 bytes per character whatever the mapping does, written in one buffer.
    std::vector<char> bytes ((size_t) text.length() * 4 + 1);
    juce::CharPointer_UTF8 out (bytes.data());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        out.write (upperCaseOf (p.getAndAdvance()));

    return juce::String (juce::CharPointer_UTF8 (bytes.data()), out);
}

juce::String listedName (const juce::String& text)
{
    return upperCaseName (composedText (text));
}

bool namesEqualIgnoringCase (const juce::String& a, const juce::String& b)
{
    return sameText (a, b) || sameText (listedName (a), listedName (b));
}

bool storedNameMatches (const juce::String& stored, const juce::String& listName)
{
    // List names are composed; a key an earlier version stored from a decomposed file name is not.
    if (mayNeedComposing (stored.toRawUTF8()))
    {
        const auto composed = composedText (stored);
        if (! sameText (composed, stored))
            return storedNameMatches (composed, listName);
    }

    // Up to the first byte that differs the two are the same text; the character there decides
    // most pairs (different names) without a pass over the rest.
    const auto* x = stored.toRawUTF8();
    const auto* y = listName.toRawUTF8();
    size_t i = 0;

    while (x[i] != 0 && x[i] == y[i])
        ++i;

    if (x[i] == 0 && y[i] == 0)
        return true;

    while (i > 0 && (((unsigned char) x[i]) & 0xc0) == 0x80)
        --i;

    if (upperCaseOf (juce::CharPointer_UTF8 (x + i).getAndAdvance()) != juce::CharPointer_UTF8 (y + i).getAndAdvance())
        return false;

    // One pass, without building the upper-cased text: keys are matched by the thousand.
    auto s = stored.getCharPointer();
    auto l = listName.getCharPointer();
    bool equal = true, upperCased = true;

    for (;;)
    {
        const auto a = s.getAndAdvance();
        const auto b = l.getAndAdvance();

        if (a == 0 || b == 0)
            return a == b && (equal || upperCased);

        equal = equal && a == b;
        upperCased = upperCased && ! within (a, 'a', 'z') && upperCaseOf (a) == b;

        if (! equal && ! upperCased)
            return false;
    }
}
