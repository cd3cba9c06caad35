#include "presets/PresetFiles.h"

#include <gtest/gtest.h>

TEST (PresetFilesTest, PresetNamesThatCannotBecomeFileNamesAreRefused)
{
    const std::pair<const char*, juce::String> unsafe[] = {
        { "empty", "" },
        { "dot", "." },
        { "dot dot", ".." },
        { "slash", "a/b" },
        { "parent path", "../evil" },
        { "absolute path", "/tmp/evil" },
        { "backslash", "a\\b" },
        { "less", "a<b" },
        { "greater", "a>b" },
        { "colon", "C:evil" },
        { "quote", "a\"b" },
        { "pipe", "a|b" },
        { "question", "a?b" },
        { "star", "a*b" },
        { "line feed", "a\nb" },
        { "tab", "a\tb" },
        { "escape", "a\x1b" "b" },
        { "delete", juce::String::charToString (0x7f) },
        { "101 characters", juce::String::repeatedString ("x", 101) },
    };

    for (const auto& [name, text] : unsafe)
        EXPECT_FALSE (isSafePresetName (text)) << name;

    for (const auto* safe : { "My Preset", "Foo.Bar", ".hidden", "Ünïcödé Bäss", "a..b", "x" })
        EXPECT_TRUE (isSafePresetName (juce::CharPointer_UTF8 (safe))) << safe;

    EXPECT_TRUE (isSafePresetName (juce::String::repeatedString ("x", 100)));
}

TEST (PresetFilesTest, ListNamesComeFromFileNames)
{
    const std::pair<const char*, const char*> rows[] = {
        { "/docs/Presets/My Preset.cdprs", "MY PRESET" },
        { "/docs/Presets/.cdprs", ".CDPRS" },
        { "/docs/Presets/Foo.Bar.cdprs", "FOO.BAR" },
        { "/docs/Presets/plain", "PLAIN" },
    };

    for (const auto& [path, name] : rows)
        EXPECT_EQ (presetNameFromFile (juce::File (path)), juce::String (name)) << path;
}

TEST (PresetFilesTest, FoldersAreMadeOnlyWhereNothingElseStands)
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("cobalt-folders-test");
    root.deleteRecursively();

    EXPECT_TRUE (ensureFolderExists (root.getChildFile ("a/b")));
    EXPECT_TRUE (root.getChildFile ("a/b").isDirectory());

    root.getChildFile ("file").replaceWithText ("x");
    EXPECT_FALSE (ensureFolderExists (root.getChildFile ("file")));
    EXPECT_FALSE (ensureFolderExists (juce::File()));

    root.getChildFile ("a/b/Mixed Case.cdprs").replaceWithText ("x");
    EXPECT_EQ (findFileIgnoringCase (root.getChildFile ("a/b"), "MIXED CASE.CDPRS").getFileName(), "Mixed Case.cdprs");
    EXPECT_EQ (findFileIgnoringCase (root.getChildFile ("a/b"), "Other.cdprs"), juce::File());
    EXPECT_TRUE (isDirectlyInside (root.getChildFile ("a/b/x"), root.getChildFile ("a/b")));
    EXPECT_FALSE (isDirectlyInside (root.getChildFile ("a/b/x"), root.getChildFile ("a")));

    root.deleteRecursively();
}

TEST (PresetFilesTest, UserFolderLiesInTheDocumentsFolder)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto folder = getUserDataFolder ("Presets");

    EXPECT_EQ (folder, documents.getChildFile ("TORVIN/TORVIN Cobalt Drift/Presets"));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (getUserDataFolder ({}), documents.getChildFile ("TORVIN/TORVIN Cobalt Drift"));
    documents.getChildFile ("TORVIN").deleteRecursively();
}
