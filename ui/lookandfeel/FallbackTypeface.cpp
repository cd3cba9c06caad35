/*
 * Splits text into runs of characters drawn by one face and lays out each run with that face.
 * faceIndexFor picks the embedded face or a fallback from the finder, and caches the answer per
 * character. getGlyphPositions tags every glyph number with its face index in the top bits;
 * outline and edge-table requests strip the tag and ask that face. Metrics come only from the
 * embedded face. The system finder uses fontconfig on Linux and BSD, a fixed list of
 * user-interface families on Windows, and finds nothing elsewhere.
 */
#include "ui/lookandfeel/FallbackTypeface.h"

#include <algorithm>

#if JUCE_LINUX || JUCE_BSD
 #include <fontconfig/fontconfig.h>
#endif

namespace
{
// The style to ask for in a family: the one fontconfig named when the family has it, else
// "Regular", else the family's first.
juce::String styleIn (const juce::String& family, const juce::String& wanted)
{
    const auto styles = juce::Font::findAllTypefaceStyles (family);
    if (styles.contains (wanted))
        return wanted;
    if (styles.contains ("Regular"))
        return "Regular";
    return styles.isEmpty() ? juce::String() : styles[0];
}

const juce::StringArray& knownFamilies()
{
    // Listed once, on first use, and kept for the life of the process, so fonts installed later
    // are not seen.
    static const juce::StringArray families = juce::Font::findAllTypefaceNames();
    return families;
}

juce::Typeface::Ptr typefaceOf (const juce::String& family, const juce::String& style)
{
    return juce::Typeface::createSystemTypefaceFor (juce::Font (family, styleIn (family, style), 12.0f));
}

#if JUCE_LINUX || JUCE_BSD
// A font file the framework's font list leaves out (it lists no collections, such as the .ttc
// files CJK fonts come in), read once and kept: the first face of the file.
juce::Typeface::Ptr typefaceOfFile (const juce::String& path)
{
    // Faces are cached by path behind a lock of their own, because any thread may ask for one.
    static juce::CriticalSection lock;
    static std::map<juce::String, juce::Typeface::Ptr> loaded;
    const juce::ScopedLock sl (lock);
    if (const auto known = loaded.find (path); known != loaded.end())
        return known->second;

    juce::MemoryBlock data;
    juce::Typeface::Ptr face;
    if (juce::File (path).loadFileAsData (data) && data.getSize() > 0)
        face = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    // A failed read is stored as a null face too, so that file is never read again.
    loaded[path] = face;
    return face;
}
#endif
} // namespace

FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr primaryFace, CharacterCoverage primaryCoverage, Finder fallbackFinder)
    : juce::Typeface (primaryFace->getName(), primaryFace->getStyle()),
      primary (std::move (primaryFace)),
      coverage (std::move (primaryCoverage)),
      finder (std::move (fallbackFinder))
{
}

float FallbackTypeface::getAscent() const
{
    return primary->getAscent();
}

float FallbackTypeface::getDescent() const
{
    return primary->getDescent();
}

float FallbackTypeface::getHeightToPointsFactor() const
{
    return primary->getHeightToPointsFactor();
}

// An empty coverage (the data was not read as a font) sends every character to the embedded face.
int FallbackTypeface::faceIndexFor (juce::juce_wchar c)
{
    // Characters of the embedded face, the white space and controls never look further.
    if (c < 0x80 || coverage.contains (c) || coverage.isEmpty())
        return 0;

    // The lock guards the cache and the fallback list, which any thread may grow; the fast path
    // above reads only the const coverage.
    const juce::ScopedLock sl (lock);
    if (const auto known = faceOfCharacter.find (c); known != faceOfCharacter.end())
        return known->second;

    int index = 0;
    // A null finder or a null result leaves index 0, which is cached as well, so that character is
    // not looked up again.
    if (auto face = finder != nullptr ? finder (c) : nullptr)
    {
        // Faces match by pointer or by name and style, so characters served by one system font
        // share an index: the first CJK character appends its face as 1, and a later one from that
        // family gets 1 again.
        const auto same = std::find_if (fallbacks.begin(), fallbacks.end(), [&face] (const juce::Typeface::Ptr& f)
                                        { return f == face || (f->getName() == face->getName() && f->getStyle() == face->getStyle()); });
        if (same == fallbacks.end())
        {
            fallbacks.push_back (face);
            // Indices are 1-based: the new face's index is the list's size after the push.
            index = (int) fallbacks.size();
        }
        else
        {
            index = (int) (same - fallbacks.begin()) + 1;
        }
    }
    faceOfCharacter[c] = index;
    return index;
}

juce::Typeface* FallbackTypeface::faceAt (int index)
{
    // Index 0 and any index past the list fall back to the embedded face; the list is read under
    // the lock because faceIndexFor may be appending to it.
    if (index <= 0)
        return primary.get();
    const juce::ScopedLock sl (lock);
    return (size_t) index <= fallbacks.size() ? fallbacks[(size_t) index - 1].get() : primary.get();
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    // xOffsets ends with one more entry than glyphs: the leading 0, then the right edge of each
    // glyph, so entry k is where glyph k starts.
    xOffsets.add (0.0f);
    float x = 0.0f;

    // Runs of characters drawn by one face, each laid out by that face.
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto runStart = t;
        const auto face = faceIndexFor (*t);
        while (! t.isEmpty() && faceIndexFor (*t) == face)
            ++t;

        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        // A run's offsets start at 0; x, the width of the runs before it, shifts them into place.
        faceAt (face)->getGlyphPositions (juce::String (runStart, t), runGlyphs, runOffsets);
        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            // Glyph 300 of fallback 2 becomes 300 | (2 << 24) = 33554732; a face's own glyph
            // numbers must stay below 1 << 24.
            glyphs.add (runGlyphs.getUnchecked (i) | (face << faceShift));
            xOffsets.add (x + runOffsets[i + 1]);
        }
        // A run's last offset is its width, so x becomes the position where the next run starts.
        x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast();
    }
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    // getGlyphPositions always adds the leading 0, so empty text measures 0.
    return offsets.getLast();
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    // The bits from faceShift up choose the face and the low 24 bits are that face's own glyph
    // number, undoing the tag set in getGlyphPositions.
    return faceAt (glyphNumber >> faceShift)->getOutlineForGlyph (glyphNumber & ((1 << faceShift) - 1), path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    return faceAt (glyphNumber >> faceShift)->getEdgeTableForGlyph (glyphNumber & ((1 << faceShift) - 1), transform, fontHeight);
}

#if JUCE_LINUX || JUCE_BSD
juce::Typeface::Ptr FallbackTypeface::systemTypefaceFor (juce::juce_wchar c)
{
    // fontconfig is initialised once per process; if that fails, every lookup returns null.
    static const bool ready = FcInit() == FcTrue;
    if (! ready)
        return nullptr;

    auto* pattern = FcPatternCreate();
    auto* wanted = FcCharSetCreate();
    FcCharSetAddChar (wanted, (FcChar32) c);
    FcPatternAddCharSet (pattern, FC_CHARSET, wanted);
    // Substitution adds the configured defaults, so FcFontSort ranks fonts as the system would for
    // this character.
    FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute (pattern);

    FcResult result = FcResultNoMatch;
    // Untrimmed, the sorted set lists every font, best first; a null set simply yields no face.
    auto* sorted = FcFontSort (nullptr, pattern, FcFalse, nullptr, &result);
    juce::Typeface::Ptr found;

    // The best match that has the glyph as an outline (the framework draws no bitmap or colour
    // glyphs, so a colour-emoji font is passed over) and that the framework's font list knows.
    for (int i = 0; sorted != nullptr && i < sorted->nfont && found == nullptr; ++i)
    {
        auto* font = sorted->fonts[i];
        FcCharSet* has = nullptr;
        FcBool outline = FcFalse;
        if (FcPatternGetCharSet (font, FC_CHARSET, 0, &has) != FcResultMatch || ! FcCharSetHasChar (has, (FcChar32) c)
            || FcPatternGetBool (font, FC_OUTLINE, 0, &outline) != FcResultMatch || outline != FcTrue)
            continue;

        FcChar8* style = nullptr;
        const auto styleName = FcPatternGetString (font, FC_STYLE, 0, &style) == FcResultMatch ? juce::String::fromUTF8 ((const char*) style) : juce::String();
        FcChar8* family = nullptr;
        // Each family name the font carries is tried, since the framework's list may know it by
        // any of them.
        for (int f = 0; found == nullptr && FcPatternGetString (font, FC_FAMILY, f, &family) == FcResultMatch; ++f)
        {
            const auto familyName = juce::String::fromUTF8 ((const char*) family);
            if (knownFamilies().contains (familyName))
                found = typefaceOf (familyName, styleName);
        }

        FcChar8* file = nullptr;
        int index = -1;
        // Only the first face of a file can be loaded by path, so a font that is face 1 or later
        // in a collection is passed over.
        if (found == nullptr && FcPatternGetString (font, FC_FILE, 0, &file) == FcResultMatch
            && FcPatternGetInteger (font, FC_INDEX, 0, &index) == FcResultMatch && index == 0)
            found = typefaceOfFile (juce::String::fromUTF8 ((const char*) file));
    }

    if (sorted != nullptr)
        FcFontSetDestroy (sorted);
    FcCharSetDestroy (wanted);
    FcPatternDestroy (pattern);
    return found;
}
#elif JUCE_WINDOWS
juce::Typeface::Ptr FallbackTypeface::systemTypefaceFor (juce::juce_wchar c)
{
    // Ranges by code point: CJK radicals through unified ideographs, Hangul syllables,
    // compatibility ideographs and forms, full-width forms and the supplementary ideograph planes;
    // the symbol ranges run from arrows onward and cover the pictograph blocks. U+1F600 tries the
    // emoji face first.
    const auto within = [c] (juce::juce_wchar first, juce::juce_wchar last) { return c >= first && c <= last; };
    const bool cjk = within (0x2e80, 0x9fff) || within (0xac00, 0xd7af) || within (0xf900, 0xfaff) || within (0xfe30, 0xfe4f)
                     || within (0xff00, 0xffef) || within (0x20000, 0x3ffff);
    const bool symbol = within (0x2190, 0x2bff) || within (0x1f000, 0x1faff);

    // The system user-interface fonts: the CJK ones for those scripts, the emoji and symbol
    // faces for pictographs, Segoe UI for everything else.
    const char* const cjkFaces[] = { "Microsoft YaHei UI", "Yu Gothic UI", "Malgun Gothic", "Segoe UI" };
    const char* const symbolFaces[] = { "Segoe UI Emoji", "Segoe UI Symbol", "Segoe UI" };
    const char* const textFaces[] = { "Segoe UI", "Segoe UI Symbol" };

    const auto pick = [] (const auto& faces) -> juce::Typeface::Ptr
    {
        // The first listed family the framework knows wins; when none is installed the result is
        // null, and the character stays with the embedded face.
        for (const char* face : faces)
            if (knownFamilies().contains (face))
                return typefaceOf (face, "Regular");
        return nullptr;
    };
    return cjk ? pick (cjkFaces) : symbol ? pick (symbolFaces) : pick (textFaces);
}
#else
// No fallback is found here, so every character draws with the embedded face.
juce::Typeface::Ptr FallbackTypeface::systemTypefaceFor (juce::juce_wchar)
{
    return nullptr;
}
#endif
