/*
 * Tests that SettingsFile reads the XML properties format, including its entity references. It
 * also checks that saving one key keeps keys it never set, and that refused files leave both the
 * loaded values and the bytes on disk unchanged. Each test gets a fresh, uniquely named temporary
 * folder that is removed afterwards.
 */
#include "processor/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct SettingsFileTest : ::testing::Test
{
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    // getNonexistentChildFile picks an unused name, so tests never share a folder or inherit an
    // old file.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("settings", {});
    juce::File file = folder.getChildFile ("TORVIN Cobalt Drift.settings");
};
} // namespace

// Files written by earlier versions (the framework's properties file) read as they did.
TEST_F (SettingsFileTest, ReadsEarlierFilesAndKeepsOtherKeys)
{
    // The escapes "&amp;" and "&#10;" must decode to "&" and a newline, as the next checks expect.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                       "  <VALUE name=\"favourites\" val=\"FACTORY/A &amp; B&#10;USER/C&#10;\"/>\n"
                                       "  <VALUE name=\"other\" val=\"kept\"/>\n</PROPERTIES>\n"));
    SettingsFile settings (file);
    EXPECT_EQ (settings.getValue ("favourites"), "FACTORY/A & B\nUSER/C\n");
    // A key that is absent reads as an empty string.
    EXPECT_EQ (settings.getValue ("missing"), "");

    settings.setValue ("favourites", "USER/D\n");
    ASSERT_TRUE (settings.saveIfNeeded());

    SettingsFile reread (file);
    EXPECT_EQ (reread.getValue ("favourites"), "USER/D\n");
    // "other" was only ever in the file, so this shows that saving rewrites the whole set of keys
    // rather than just the one changed.
    EXPECT_EQ (reread.getValue ("other"), "kept");
}

// A damaged or hostile file changes no value and is not overwritten by reading it.
TEST_F (SettingsFileTest, RefusedFilesChangeNothing)
{
    SettingsFile settings (file);
    // No file exists yet, and the test expects reload to succeed in that case.
    EXPECT_TRUE (settings.reload());
    settings.setValue ("favourites", "USER/A\n");
    ASSERT_TRUE (settings.saveIfNeeded());

    const std::pair<const char*, const char*> rows[] = {
        { "processing instruction then text", "<PROPERTIES><?x?>a<VALUE name=\"favourites\" val=\"X\"/></PROPERTIES>" },
        { "reference running into the end", "<PROPERTIES><VALUE name=\"favourites\" val=\"X\"/>&#x6" },
        { "reference past U+10FFFF", "<PROPERTIES><VALUE name=\"favourites\" val=\"&#x80FD5D;\"/></PROPERTIES>" },
        { "entity of its own", "<!DOCTYPE p [<!ENTITY x \"X\">]><PROPERTIES><VALUE name=\"favourites\" val=\"&x;\"/></PROPERTIES>" },
        { "another root", "<OTHER><VALUE name=\"favourites\" val=\"X\"/></OTHER>" },
        { "binary", "\xff\xfe\x00\x01" },
    };

    for (const auto& [name, text] : rows)
    {
        SCOPED_TRACE (name);
        // strlen stops at the first zero byte, so the "binary" row writes only its first two
        // bytes.
        ASSERT_TRUE (file.replaceWithData (text, std::strlen (text)));
        // Each refused reload must keep the value saved before the loop.
        EXPECT_FALSE (settings.reload());
        EXPECT_EQ (settings.getValue ("favourites"), "USER/A\n");
        juce::MemoryBlock stored;
        ASSERT_TRUE (file.loadFileAsData (stored));
        // The file must still hold exactly the bytes written, so a refused read never rewrites it.
        EXPECT_EQ (stored, juce::MemoryBlock (text, std::strlen (text)));
    }
}
