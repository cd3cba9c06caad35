#pragma once

#include "ui/lookandfeel/CharacterCoverage.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <vector>

// A typeface that draws with an embedded face and takes each character that face has no glyph
// for (CJK, emoji, scripts it does not cover) from a system font that has one, so that such
// text shows instead of empty boxes. Text in the embedded face alone lays out and draws
// exactly as with that face. Glyph numbers carry the index of their face in the top bits.
//
// Fallback faces are looked up once per character, by default from the system (fontconfig on
// Linux, the system user-interface fonts on Windows), and kept. Safe to use from any thread.
class FallbackTypeface : public juce::Typeface
{
public:
    // Finds a system typeface with a glyph for the character; null when there is none.
    using Finder = std::function<juce::Typeface::Ptr (juce::juce_wchar)>;

    // primary: the embedded face; coverage: the characters it has glyphs for.
    FallbackTypeface (juce::Typeface::Ptr primary, CharacterCoverage coverage, Finder finder = systemTypefaceFor);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;

    // The face that draws the character: 0 the embedded one, 1 and up the fallbacks in the
    // order they were found.
    int faceIndexFor (juce::juce_wchar c);

    // A system font with an outline glyph for c, or null.
    static juce::Typeface::Ptr systemTypefaceFor (juce::juce_wchar c);

    // The embedded face itself, without fallback.
    juce::Typeface::Ptr getPrimary() const { return primary; }

private:
    static constexpr int faceShift = 24;

    juce::Typeface* faceAt (int index);

    juce::Typeface::Ptr primary;
    const CharacterCoverage coverage;
    const Finder finder;
    juce::CriticalSection lock;
    std::vector<juce::Typeface::Ptr> fallbacks;     // face i + 1
    std::map<juce::juce_wchar, int> faceOfCharacter; // characters looked up so far
};
