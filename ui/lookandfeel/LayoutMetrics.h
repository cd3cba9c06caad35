#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// The process-wide scale of the user interface. Every value starts at 1.0
// when the module loads; only the editor writes them, on the message thread,
// and every paint and layout routine reads them. Several editors of the module
// share them: each runs its paint, layout and ticks with its own currentHeight
// (ScopedHeight), and between those currentHeight is the height of the editor
// the pointer last came over (heightOwner), which is what a click there reads.
struct LayoutMetrics
{
    // The editor's current height in pixels.
    static inline float currentHeight = 1.0f;
    // The design's reference editor height in pixels.
    static inline float referenceHeight = 1.0f;
    // Share of the reference height left to the pages after the header, page selector and strip.
    static inline float contentFraction = 1.0f;
    // Line thickness at reference size (1.5 design units of referenceHeight / 360).
    static inline float lineUnit = 1.0f;
    // Text height at reference size (20 design units).
    static inline float fontUnit = 1.0f;
    // Knob stroke width at reference size (2.2 design units).
    static inline float strokeUnit = 1.0f;
    // Heights at reference size of the header bar (35 units), the page selector
    // (25 units, or 0 with one page) and the bottom strip (50 units, or 0 without one).
    static inline float headerHeight = 1.0f;
    static inline float pageSelectorHeight = 1.0f;
    static inline float stripHeight = 1.0f;

    // (currentHeight / referenceHeight) x (contentFraction x unit), in that
    // order and in single precision: the scaled size of a unit field.
    static float scaled (float unit) noexcept;

    // Puts every value back to 1.0, as when the module loads.
    static void reset() noexcept;

    // The editor whose height currentHeight holds between the editors' own calls: the one the
    // pointer last came over, else the first one opened; null when none is open.
    static inline const void* heightOwner = nullptr;

    // Sets currentHeight to an editor's height for what runs while it lives (its paint, layout
    // and ticks); after, the value stays when that editor owns it (heightOwner) and goes back
    // to the value found otherwise, so another editor's work never leaves its height behind.
    class ScopedHeight
    {
    public:
        ScopedHeight (const void* editorToUse, float height) noexcept
            : editor (editorToUse), ownHeight (height), previous (currentHeight)
        {
            currentHeight = height;
        }
        ~ScopedHeight() { currentHeight = heightOwner == editor ? ownHeight : previous; }
        ScopedHeight (const ScopedHeight&) = delete;
        ScopedHeight& operator= (const ScopedHeight&) = delete;

    private:
        const void* const editor;
        const float ownHeight, previous;
    };
};

// The user-interface font: the Light face at height scaled (fontUnit).
juce::Font getUIFont();
// max (1, scaled (lineUnit)): outlines, knob rings and icons.
float getLineThickness();
// Half of getLineThickness, so never below 0.5.
float getHalfLineThickness();
// 2 x max (1, scaled (strokeUnit)): the knob drawing; never below 2.
float getStrokeWidth();
// max (1, scaled (strokeUnit)): the margin unit of containers, sections and the header bar.
float getLayoutUnit();

// The embedded faces, each made into a typeface once on first use and shared
// by every caller; a copy at the framework's default height of 14. Callers
// change only the copy's height.
juce::Font getLightFont();
juce::Font getBoldFont();

// The colours the look-and-feels and views share, each named once here. The words are for
// tables that store a colour as its ARGB word (design records, the intensity choices).
namespace Palette
{
namespace argb
{
constexpr juce::uint32 accent = 0xff00b8f8;
constexpr juce::uint32 dark = 0xff1d1d1d;
constexpr juce::uint32 light = 0xffeee2df;
constexpr juce::uint32 secondAccent = 0xff54bd61;
constexpr juce::uint32 mark = 0xffff0000;
constexpr juce::uint32 white = 0xffffffff;
constexpr juce::uint32 black = 0xff000000;
constexpr juce::uint32 orange = 0xffffa600;
constexpr juce::uint32 coral = 0xffff6759;
constexpr juce::uint32 lightCoral = 0xffffa49b;
constexpr juce::uint32 grey = 0xff808080;
constexpr juce::uint32 raised = 0xff252525;
constexpr juce::uint32 lightGrey = 0xffb0b0b0;
constexpr juce::uint32 darkGrey = 0xff555555;
constexpr juce::uint32 yellow = 0xffffcc00;
constexpr juce::uint32 violet = 0xff977be4;
constexpr juce::uint32 deepBlue = 0xff0083b1;
constexpr juce::uint32 taupe = 0xffaaa19f;
} // namespace argb

inline const juce::Colour accent { argb::accent };
inline const juce::Colour dark { argb::dark };
inline const juce::Colour light { argb::light };
inline const juce::Colour secondAccent { argb::secondAccent };
// Dot and square of the record symbol.
inline const juce::Colour mark { argb::mark };
inline const juce::Colour white { argb::white };
inline const juce::Colour black { argb::black };
// Second LFO; envelope and delete actions; cancel frames and hints.
inline const juce::Colour orange { argb::orange };
inline const juce::Colour coral { argb::coral };
// coral 40 % of the way to white: a problem said in words on the dialogs' blue (6 : 1 there,
// where coral itself reads at 4.1 : 1).
inline const juce::Colour lightCoral { argb::lightCoral };
inline const juce::Colour grey { argb::grey };
// dark brightened by 0.04: fields, buttons and list rows on the dark panels.
inline const juce::Colour raised { argb::raised };
// The resize grip under the pointer; the sample waveform's middle line.
inline const juce::Colour lightGrey { argb::lightGrey };
inline const juce::Colour darkGrey { argb::darkGrey };
// The further colours of many-coloured views (sample cursors, grains, the phaser's spectrum).
inline const juce::Colour yellow { argb::yellow };
inline const juce::Colour violet { argb::violet };
inline const juce::Colour deepBlue { argb::deepBlue };
// A muted band's bar.
inline const juce::Colour taupe { argb::taupe };

// Alpha bytes: a dimmed control; pop-up menu item fills; the foot of a linear
// slider's gradient (normal, dimmed); the pop-up menu tint (top, bottom); an
// off toggle's gradient; the arrow buttons' shadow.
constexpr std::uint8_t dimmedAlpha = 0x66;
constexpr std::uint8_t menuItemAlpha = 0xb2;
constexpr std::uint8_t sliderFootAlpha = 0x99;
constexpr std::uint8_t sliderFootDimmedAlpha = 0x1a;
constexpr std::uint8_t menuTintTopAlpha = 0x40;
constexpr std::uint8_t menuTintBottomAlpha = 0x0d;
constexpr std::uint8_t offGradientAlpha = 0x33;
constexpr std::uint8_t shadowAlpha = 0x4c;

// The colour with its alpha byte replaced (not multiplied).
inline juce::Colour withAlphaByte (juce::Colour colour, std::uint8_t alpha) noexcept
{
    return juce::Colour ((colour.getARGB() & 0x00ffffffu) | ((juce::uint32) alpha << 24));
}
} // namespace Palette

namespace Palette
{
// The colour with red, green and blue multiplied by factor (0..1) and truncated; alpha kept.
inline juce::Colour scaledRGB (juce::Colour colour, float factor) noexcept
{
    return juce::Colour ((juce::uint8) ((float) colour.getRed() * factor), (juce::uint8) ((float) colour.getGreen() * factor),
                         (juce::uint8) ((float) colour.getBlue() * factor), colour.getAlpha());
}
} // namespace Palette
