#include "tests/ui/GuiTestBench.h"

#include "ui/lookandfeel/FallbackTypeface.h"

#include <cstdint>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

void u16 (Bytes& b, std::uint32_t v)
{
    b.push_back ((std::uint8_t) (v >> 8));
    b.push_back ((std::uint8_t) v);
}

void u32 (Bytes& b, std::uint32_t v)
{
    u16 (b, v >> 16);
    u16 (b, v & 0xffff);
}

// A font file holding nothing but a character map, with a format 4 subtable (A-C by delta,
// U+00E9 and U+0101 through the glyph array, U+0100 mapped to the missing glyph) and, when
// asked, a format 12 subtable (U+1F600-U+1F601; U+65E5 mapped to the missing glyph).
Bytes characterMapFont (bool withFormat12)
{
    Bytes format4;
    const std::uint32_t starts[] = { 0x41, 0xe9, 0x100, 0xffff }, ends[] = { 0x43, 0xe9, 0x101, 0xffff };
    const std::uint32_t deltas[] = { (std::uint32_t) (3 - 0x41) & 0xffff, 0, 0, 1 };
    const int segments = 4;
    u16 (format4, 4);
    u16 (format4, 0); // length, unused
    u16 (format4, 0);
    u16 (format4, segments * 2);
    u16 (format4, 0), u16 (format4, 0), u16 (format4, 0);
    for (auto e : ends)
        u16 (format4, e);
    u16 (format4, 0);
    for (auto s : starts)
        u16 (format4, s);
    for (auto d : deltas)
        u16 (format4, d);
    // Range offsets: segments 1 and 2 point into the glyph array after the offsets.
    u16 (format4, 0);
    u16 (format4, 2 * (segments - 1));     // from offset[1] to glyphs[0]
    u16 (format4, 2 * (segments - 2) + 2); // from offset[2] to glyphs[1]
    u16 (format4, 0);
    u16 (format4, 5); // U+00E9
    u16 (format4, 0); // U+0100: missing
    u16 (format4, 7); // U+0101

    Bytes format12;
    u16 (format12, 12), u16 (format12, 0), u32 (format12, 0), u32 (format12, 0);
    u32 (format12, 2);
    u32 (format12, 0x65e5), u32 (format12, 0x65e5), u32 (format12, 0);
    u32 (format12, 0x1f600), u32 (format12, 0x1f601), u32 (format12, 10);

    const std::uint32_t subtables = withFormat12 ? 2 : 1;
    Bytes cmap;
    u16 (cmap, 0);
    u16 (cmap, subtables);
    const auto first = 4 + 8 * subtables;
    u16 (cmap, 3), u16 (cmap, 1), u32 (cmap, first);
    if (withFormat12)
        u16 (cmap, 3), u16 (cmap, 10), u32 (cmap, first + (std::uint32_t) format4.size());
    cmap.insert (cmap.end(), format4.begin(), format4.end());
    if (withFormat12)
        cmap.insert (cmap.end(), format12.begin(), format12.end());

    Bytes font;
    u32 (font, 0x00010000);
    u16 (font, 1), u16 (font, 16), u16 (font, 0), u16 (font, 0);
    u32 (font, 0x636d6170), u32 (font, 0), u32 (font, 28), u32 (font, (std::uint32_t) cmap.size());
    font.insert (font.end(), cmap.begin(), cmap.end());
    return font;
}

juce::Path square (float size)
{
    juce::Path p;
    p.addRectangle (0.0f, -size, size, size);
    return p;
}

// A face with square glyphs of a given size for the given characters.
juce::Typeface::Ptr squareFace (const juce::String& name, const juce::String& characters, float size)
{
    auto* face = new juce::CustomTypeface();
    face->setCharacteristics (name, 0.8f, false, false, 0);
    for (auto c : characters)
        face->addGlyph (c, square (size), size + 0.1f);
    return juce::Typeface::Ptr (face);
}
} // namespace

TEST (CharacterCoverage, ReadsTheUnicodeCharacterMap)
{
    struct Row
    {
        const char* name;
        bool withFormat12;
        std::vector<juce::juce_wchar> covered, missing;
    };
    const Row rows[] = {
        { "format 4", false, { 'A', 'B', 'C', 0xe9, 0x101 }, { '@', 'D', 0xe8, 0x100, 0x1f600 } },
        { "format 12 preferred", true, { 0x1f600, 0x1f601 }, { 'A', 0x65e5, 0x1f602 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto font = characterMapFont (row.withFormat12);
        const auto coverage = CharacterCoverage::fromFontData (font.data(), font.size());
        for (auto c : row.covered)
            EXPECT_TRUE (coverage.contains (c)) << (int) c;
        for (auto c : row.missing)
            EXPECT_FALSE (coverage.contains (c)) << (int) c;
    }

    // Cut short anywhere or not a font: nothing read past the end, nothing covered or a part.
    const auto font = characterMapFont (true);
    for (size_t size = 0; size < font.size(); ++size)
        CharacterCoverage::fromFontData (font.data(), size);
    EXPECT_TRUE (CharacterCoverage::fromFontData (nullptr, 100).isEmpty());
    const Bytes noise (300, 0xff);
    EXPECT_TRUE (CharacterCoverage::fromFontData (noise.data(), noise.size()).isEmpty());
}

// Characters the embedded face lacks come from the face the finder gives, each looked up once;
// text in the embedded face alone lays out exactly as that face lays it out.
TEST (FallbackTypeface, TakesMissingCharactersFromTheFoundFace)
{
    const auto primary = squareFace ("Embedded", "ABC", 0.5f);
    const auto other = squareFace ("System", juce::String::charToString (0x6f22), 0.9f);
    int lookups = 0;
    const auto font = characterMapFont (false);
    FallbackTypeface face (primary, CharacterCoverage::fromFontData (font.data(), font.size()),
                           [&] (juce::juce_wchar c) -> juce::Typeface::Ptr
                           {
                               ++lookups;
                               return c == 0x6f22 ? other : nullptr;
                           });

    juce::Array<int> glyphs, expectedGlyphs;
    juce::Array<float> offsets, expectedOffsets;
    face.getGlyphPositions ("ABCA", glyphs, offsets);
    primary->getGlyphPositions ("ABCA", expectedGlyphs, expectedOffsets);
    EXPECT_EQ (glyphs, expectedGlyphs);
    EXPECT_EQ (offsets, expectedOffsets);

    glyphs.clear();
    offsets.clear();
    const juce::String mixed = "A" + juce::String::charToString (0x6f22) + "B" + juce::String::charToString (0x6f22) + juce::String::charToString (0x4e00);
    face.getGlyphPositions (mixed, glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 5);
    ASSERT_EQ (offsets.size(), 6);
    const float widths[] = { 0.6f, 1.0f, 0.6f, 1.0f };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (offsets[i + 1] - offsets[i], widths[i], 1.0e-5f) << i;
    EXPECT_EQ (face.faceIndexFor (0x6f22), 1);
    EXPECT_EQ (face.faceIndexFor (0x4e00), 0) << "no face has it: the embedded face draws its box";
    EXPECT_EQ (lookups, 2) << "one look-up per character";

    juce::Path outline;
    ASSERT_TRUE (face.getOutlineForGlyph (glyphs[1], outline));
    EXPECT_EQ (outline.getBounds(), square (0.9f).getBounds());
    outline.clear();
    ASSERT_TRUE (face.getOutlineForGlyph (glyphs[2], outline));
    EXPECT_EQ (outline.getBounds(), square (0.5f).getBounds());
    EXPECT_NEAR (face.getStringWidth (mixed), offsets.getLast(), 1.0e-6f);
    EXPECT_FLOAT_EQ (face.getAscent(), primary->getAscent());
}
