#include "PresetTestSupport.h"

#include "presets/PresetFiles.h"
#include "presets/PresetNameCase.h"

#include <clocale>
#include <string>

using namespace presettest;

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// Runs the body under each locale this machine has, "C" first (the one a host may leave the
// process in), then puts the process's locale back.
template <typename Body>
void underEachLocale (Body&& body)
{
    const std::string saved = std::setlocale (LC_ALL, nullptr);
    for (const char* locale : { "C", "C.UTF-8", "en_US.UTF-8", "tr_TR.UTF-8" })
    {
        if (std::setlocale (LC_ALL, locale) == nullptr)
            continue;
        SCOPED_TRACE (locale);
        body();
    }
    std::setlocale (LC_ALL, saved.c_str());
}
} // namespace

// List names, the favourites keys built from them and the lookups are the same on every host.
TEST (PresetNameCase, OneMappingWhateverTheLocale)
{
    const std::pair<const char*, const char*> rows[] = {
        { "caf\xc3\xa9", "CAF\xc3\x89" },                                    // café
        { "stra\xc3\x9f" "e", "STRA\xc3\x9f" "E" },                          // ß has no single capital
        { "\xc3\xbf \xc3\xa0 \xc3\xb8", "\xc5\xb8 \xc3\x80 \xc3\x98" },      // ÿ à ø
        { "i \xc4\xb1", "I I" },                                             // i and dotless i: no Turkish İ
        { "\xc8\x99\xc8\x9b \xc5\x9f", "\xc8\x98\xc8\x9a \xc5\x9e" },        // Romanian ș ț, ş
        { "\xce\xb5\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac \xcf\x82",
          "\xce\x95\xce\x9b\xce\x9b\xce\x97\xce\x9d\xce\x99\xce\x9a\xce\x86 \xce\xa3" }, // ελληνικά ς
        { "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd1\x91", "\xd0\x9f\xd0\xa0\xd0\x98\xd0\x92\xd0\x95\xd0\xa2 \xd0\x81" }, // привет ё
        { "vi\xe1\xbb\x87t", "VI\xe1\xbb\x86T" },                            // việt
        { "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 42", "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 42" }, // unchanged
    };

    underEachLocale ([&rows]
    {
        for (const auto& [lower, upper] : rows)
        {
            SCOPED_TRACE (lower);
            EXPECT_EQ (upperCaseName (utf8 (lower)), utf8 (upper));
            EXPECT_EQ (presetNameFromFile (juce::File ("/presets").getChildFile (utf8 (lower) + ".cdprs")), utf8 (upper));
            EXPECT_TRUE (namesEqualIgnoringCase (utf8 (lower), utf8 (upper)));
        }
        EXPECT_FALSE (namesEqualIgnoringCase ("ABC", "ABD"));
    });
}

// Keys stored by earlier versions upper-cased only what the host's locale knew: they still name
// their preset, the key format is unchanged, and a key in lower case stays a different name.
TEST (PresetNameCase, StoredKeysFromEarlierVersionsStillMatch)
{
    const auto listName = utf8 ("CAF\xc3\x89");
    EXPECT_TRUE (storedNameMatches (listName, listName));
    EXPECT_TRUE (storedNameMatches (utf8 ("CAF\xc3\xa9"), listName)) << "written under the C locale";
    EXPECT_FALSE (storedNameMatches (utf8 ("caf\xc3\xa9"), listName));
    EXPECT_FALSE (storedNameMatches ("USER", "USERS"));
}

struct PresetNameCaseFiles : PresetFolderTest
{
    FavouritesStore store;
};

// A user preset named in letters beyond ASCII: listed, found, favourited and deleted by the one
// mapping, under the "C" locale as under any other.
TEST_F (PresetNameCaseFiles, AUserPresetBeyondAsciiWhateverTheLocale)
{
    underEachLocale ([this]
    {
        writeUserFile (userPresetFolder(), utf8 ("caf\xc3\xa9.cdprs"), presetText ({}, {}));
        // The key as an earlier version wrote it under the C locale.
        store.text = utf8 ("USER/CAF\xc3\xa9\n");

        FakeProcessor processor (store);
        auto& manager = processor.createManager();
        PresetSnapshot cafe;
        for (const auto& preset : manager.getPresets())
            if (preset.name == utf8 ("CAF\xc3\x89"))
                cafe = preset;
        ASSERT_TRUE (cafe) << "listed as CAF\xc3\x89";
        EXPECT_TRUE (cafe.favourite) << "the stored key still names it";
        EXPECT_TRUE (manager.loadPresetByName (utf8 ("caf\xc3\xa9"), false));

        manager.setSearchText (utf8 ("f\xc3\xa9"));
        EXPECT_EQ (manager.getFilteredPresets(), std::vector<PresetSnapshot> { cafe }) << "the search ignores case too";
        manager.setSearchText ({});

        manager.setFavouriteMark (cafe, false);
        manager.saveFavourites();
        manager.setFavouriteMark (cafe, true);
        manager.saveFavourites();
        EXPECT_EQ (store.text, utf8 ("USER/CAF\xc3\x89\n")) << "DIRECTORY/NAME lines, as before";

        EXPECT_EQ (findFileIgnoringCase (userPresetFolder(), cafe.name + ".cdprs").getFileName(), utf8 ("caf\xc3\xa9.cdprs"))
            << "the file is found by its list name, as saving over it and deleting it do";
        processor.destroyManager();
        userPresetFolder().getChildFile (utf8 ("caf\xc3\xa9.cdprs")).deleteFile();
    });
}
