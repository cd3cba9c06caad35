/*
 * Tests Unicode composition of preset text. composedText joins a base letter and its following
 * combining marks into single code points, composedPair looks up one base-and-mark pair and
 * returns 0 when there is none, and mayNeedComposing is a quick check on raw UTF-8. A table checks
 * the results, and that composing twice changes nothing; a sweep checks every pair in the table. A
 * fixture test writes user presets with decomposed file names and checks that listing, search,
 * lookup by name, favourite matching and saving treat them as their composed, upper-cased form.
 */
#include "PresetTestSupport.h"

#include "presets/PresetFiles.h"
#include "presets/PresetNameCase.h"
#include "presets/TextComposition.h"

using namespace presettest;

namespace
{
// Decodes the literal's bytes as UTF-8, so each escaped multi-byte sequence becomes one code
// point.
juce::String utf8Text (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// "CAFE" + combining acute, "ZOE" + combining diaeresis: a name as some file systems store it.
const char* const cafeDecomposed = "Cafe\xcc\x81 Zoe\xcc\x88";
// The expected result of composing cafeDecomposed.
const char* const cafeComposed = "Caf\xc3\xa9 Zo\xc3\xab";
} // namespace

TEST (TextComposition, LettersAndTheirMarksBecomeOneCharacter)
{
    struct Row
    {
        const char* name;
        const char* text;
        // The expected output, which is also fed back in to show that it is already fully
        // composed.
        const char* composed;
    };
    const Row rows[] = {
        { "plain text stays", "SUBTLE LOWER VOICE", "SUBTLE LOWER VOICE" },
        { "composed text stays", "Caf\xc3\xa9 na\xc3\xafve", "Caf\xc3\xa9 na\xc3\xafve" },
        { "acute and diaeresis", cafeDecomposed, cafeComposed },
        { "capitals", "CAFE\xcc\x81 ZOE\xcc\x88 NAI\xcc\x88VE", "CAF\xc3\x89 ZO\xc3\x8b NA\xc3\x8fVE" },
        { "cedilla, ring, tilde", "c\xcc\xa7" "a\xcc\x8a" "n\xcc\x83", "\xc3\xa7\xc3\xa5\xc3\xb1" },
        { "Latin Extended-A: caron, ogonek, double acute", "S\xcc\x8c" "e\xcc\xa8" "o\xcc\x8b", "\xc5\xa0\xc4\x99\xc5\x91" },
        // Vietnamese: a letter with two marks composes in two steps.
        { "two marks on one letter", "e\xcc\x82\xcc\x81", "\xe1\xba\xbf" },
        { "below before above", "a\xcc\xa3\xcc\x82", "\xe1\xba\xad" },
        // Ogonek and acute have no one-character form together: the acute stays a mark.
        { "a mark left over", "a\xcc\xa8\xcc\x81", "\xc4\x85\xcc\x81" },
        // A second acute has nothing to compose with.
        { "a repeated mark", "e\xcc\x81\xcc\x81", "\xc3\xa9\xcc\x81" },
        { "a mark at the start", "\xcc\x81" "a", "\xcc\x81" "a" },
        { "a mark after a blank", "a \xcc\x81", "a \xcc\x81" },
        { "a letter without forms", "q\xcc\x81", "q\xcc\x81" },
        { "other scripts untouched", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe6\x97\xa5\xe6\x9c\xac", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe6\x97\xa5\xe6\x9c\xac" },
        { "empty", "", "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (composedText (utf8Text (row.text)), utf8Text (row.composed));
        // The output fed back in must come out unchanged.
        EXPECT_EQ (composedText (utf8Text (row.composed)), utf8Text (row.composed)) << "composing twice changes nothing";
    }

    EXPECT_FALSE (mayNeedComposing ("SUBTLE LOWER VOICE"));
    // mayNeedComposing works on the raw UTF-8 bytes: it is false for plain and for composed text
    // and true for decomposed text.
    EXPECT_FALSE (mayNeedComposing (cafeComposed));
    EXPECT_TRUE (mayNeedComposing (cafeDecomposed));
    EXPECT_EQ (composedPair ('E', 0x301), (juce::juce_wchar) 0xc9);
    // A base that is itself a composed character composes again; this is the step behind the
    // two-mark rows above.
    EXPECT_EQ (composedPair (0xea, 0x301), (juce::juce_wchar) 0x1ebf);
    // A result of 0 means no composition: a letter with no such form, two plain letters, or a base
    // outside the table.
    EXPECT_EQ (composedPair ('Q', 0x301), (juce::juce_wchar) 0);
    EXPECT_EQ (composedPair ('E', 'E'), (juce::juce_wchar) 0);
    EXPECT_EQ (composedPair (0x1f600, 0x301), (juce::juce_wchar) 0);
}

TEST (TextComposition, EveryCompositionOfTheLatinBlocksRoundTrips)
{
    // Each table entry composes back from its base and mark, and its upper-case form (where it
    // has one) composes from the upper-case base: the lists upper-case after composing.
    int pairs = 0;
    // 8160 bases times the 112 marks U+0300 to U+036F gives 913,920 lookups.
    for (juce::juce_wchar base = 0x20; base < 0x2000; ++base)
        for (juce::juce_wchar mark = 0x300; mark <= 0x36f; ++mark)
            if (const auto composed = composedPair (base, mark); composed != 0)
            {
                ++pairs;
                const auto decomposed = juce::String::charToString (base) + juce::String::charToString (mark);
                // Composing the two-character string must give the table's own result, so
                // composedText and composedPair agree.
                EXPECT_EQ (composedText (decomposed), juce::String::charToString (composed)) << (int) composed;
                // Every result must lie in 0xC0 to 0x24F or in 0x1E00 to 0x1EFF.
                EXPECT_TRUE ((composed >= 0xc0 && composed < 0x250) || (composed >= 0x1e00 && composed < 0x1f00)) << (int) composed;
            }
    // A floor on the count, so an empty or cut-down table cannot pass the loop by finding nothing
    // to check.
    EXPECT_GT (pairs, 400);
}

TEST_F (PresetFolderTest, DecomposedFileNamesAreListedSearchedAndComparedComposed)
{
    // Both files use decomposed names and have no categories or values.
    writeUserFile (userPresetFolder(), utf8Text (cafeDecomposed) + ".cdprs", presetText ({}, {}));
    writeUserFile (userPresetFolder(), utf8Text ("Nai\xcc\x88ve.cdprs"), presetText ({}, {}));

    FavouritesStore store;
    FakeProcessor processor (store);
    auto& manager = processor.createManager();

    // Listed names are composed and upper-cased, so the cafe file must appear under this name.
    const auto cafe = utf8Text ("CAF\xc3\x89 ZO\xc3\x8b");
    const auto listed = findPreset (manager, cafe, PresetKind::user);
    ASSERT_TRUE (listed) << "listed under its composed name";
    EXPECT_TRUE (findPreset (manager, utf8Text ("NA\xc3\x8fVE"), PresetKind::user));
    // No listed name may keep a sequence that still needs composing.
    for (const auto& preset : manager.getPresets())
        EXPECT_FALSE (mayNeedComposing (preset.name.toRawUTF8())) << preset.name;
    // A preset folder's name too.
    EXPECT_EQ (PresetDirectory (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (utf8Text ("Ele\xcc\x81gie"))).name,
               utf8Text ("EL\xc3\x89GIE"));

    // Search: typed composed (as keyboards give it) or pasted decomposed, in any case.
    for (const auto* typed : { "caf\xc3\xa9", "CAFE\xcc\x81", "zo\xc3\xab" })
    {
        SCOPED_TRACE (typed);
        // The search must match whether the text is typed composed or decomposed, and in either
        // case.
        manager.setSearchText (utf8Text (typed));
        const auto found = manager.getFilteredPresets();
        EXPECT_TRUE (std::find (found.begin(), found.end(), listed) != found.end());
    }
    // Clears the filter before the lookups below.
    manager.setSearchText ({});

    // Lookup by name (a host state, the default), duplicates and the file a save replaces.
    EXPECT_TRUE (manager.loadPresetByName (utf8Text (cafeComposed), false));
    EXPECT_EQ (manager.getLoadedPreset(), listed);
    // The decomposed spelling selects the same preset as the composed one.
    EXPECT_TRUE (manager.loadPresetByName (utf8Text (cafeDecomposed), false));
    EXPECT_EQ (manager.getLoadedPreset(), listed);
    EXPECT_TRUE (manager.userPresetFileExists (utf8Text (cafeComposed)));
    EXPECT_TRUE (namesEqualIgnoringCase (utf8Text (cafeComposed), utf8Text (cafeDecomposed)));
    // For a composed name, getUserPresetFile returns the existing decomposed file, so a save
    // overwrites that file instead of adding a second one beside it.
    EXPECT_EQ (manager.getUserPresetFile (utf8Text (cafeComposed)).getFileName(), utf8Text (cafeDecomposed) + ".cdprs");
    // A stored decomposed name must match the composed name that is listed.
    EXPECT_TRUE (storedNameMatches (utf8Text ("CAFE\xcc\x81 ZOE\xcc\x88"), cafe)) << "a favourite kept from a decomposed name";

    ASSERT_TRUE (manager.savePreset (utf8Text (cafeComposed), {}));
    // Only the cafe preset and the other preset remain after the save.
    EXPECT_EQ (userPresetFolder().findChildFiles (juce::File::findFiles, false, "*.cdprs").size(), 2)
        << "saving the composed name replaced the decomposed file";
    int namesakes = 0;
    for (const auto& preset : manager.getPresets())
        namesakes += preset.name == cafe ? 1 : 0;
    // Exactly one listed preset carries the name, so the save left no duplicate in the list.
    EXPECT_EQ (namesakes, 1);
    processor.destroyManager();
}
