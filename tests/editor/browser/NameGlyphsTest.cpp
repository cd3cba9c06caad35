#include "ui/GuiTestBench.h"

#include "editor/browser/BrowserListBoxItem.h"
#include "editor/header/PluginHeader.h"
#include "editor/browser/SaveAsDialog.h"
#include "presets/PresetObject.h"
#include "ui/lookandfeel/FallbackTypeface.h"

#include <functional>

// A name in characters the embedded font lacks (CJK, emoji) is drawn from a system font in the
// save-as dialog, the browser's rows and the header, not as the embedded font's empty boxes.
// Needs a system font with CJK glyphs (setup.sh installs fonts-noto-cjk, and fonts-symbola for
// emoji outlines); skipped on a machine without one.
TEST (NameGlyphs, CjkAndEmojiNamesAreDrawnFromASystemFont)
{
    if (FallbackTypeface::systemTypefaceFor (0x6f22) == nullptr)
        GTEST_SKIP() << "no system font here has CJK glyphs";
    auto* face = dynamic_cast<FallbackTypeface*> (getLightFont().getTypefacePtr().get());
    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->faceIndexFor ('A'), 0);
    EXPECT_EQ (face->faceIndexFor (0xc9), 0) << "the embedded font draws its own accented letters";
    EXPECT_GT (face->faceIndexFor (0x6f22), 0);

    const auto text = [] (std::initializer_list<juce::juce_wchar> characters)
    {
        juce::String s;
        for (auto c : characters)
            s += juce::String::charToString (c);
        return s;
    };
    // The name, and the same name with the embedded font's missing-glyph box in place of each
    // character it lacks (a private-use character no font here draws otherwise).
    const auto name = text ({ 0x6f22, 0x5b57, ' ' }) + juce::String (juce::CharPointer_UTF8 ("CAF\xc3\x89 ")) + text ({ 0x1f600 });
    const auto boxes = text ({ 0xe000, 0xe000, ' ' }) + juce::String (juce::CharPointer_UTF8 ("CAF\xc3\x89 ")) + text ({ 0xe000 });

    struct Row
    {
        const char* name;
        std::function<juce::Image (const juce::String&)> render;
    };
    const Row rows[] = {
        { "save-as dialog", [] (const juce::String& n) {
             SaveAsDialog dialog (nullptr);
             dialog.setSize (720, 330);
             dialog.setName (n);
             return gui::render (dialog, Palette::dark);
         } },
        { "browser row", [] (const juce::String& n) {
             PresetDirectory folder (DirectoryKind::folder, n);
             BrowserListBoxItem row (nullptr, nullptr);
             row.setItem ({ &folder, {} });
             row.setSize (360, 28);
             return gui::render (row, Palette::dark);
         } },
        { "header", [] (const juce::String& n) {
             PluginHeader header (nullptr, juce::Image(), juce::Image(), {}, false);
             header.setSize (720, 32);
             header.setPresetName (n);
             return gui::render (header, Palette::dark);
         } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto drawn = row.render (name);
        gui::writeSnapshot (drawn, juce::String ("editor/name-glyphs-") + juce::String (row.name).replace (" ", "-"));
        EXPECT_GT (gui::differingPixels (drawn, row.render (boxes)), 40) << "the name is drawn as boxes";
    }
}
