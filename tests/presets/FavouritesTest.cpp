#include "PresetTestSupport.h"

#include "presets/FavouritesText.h"

using namespace presettest;

namespace
{
struct FavouritesFixture : PresetFolderTest
{
    FavouritesStore store;
};
} // namespace

// Hosts create instances only to query the plug-in; those must leave the favourites alone.
TEST_F (FavouritesFixture, SurviveShortLivedInstances)
{
    {
        FakeProcessor first (store);
        auto& manager = first.createManager();
        findPreset (manager, "SHAKY")->setFavourite (true);
        manager.saveFavourites();
        EXPECT_EQ (store.text, "FACTORY/SHAKY\n");
        EXPECT_EQ (store.writes, 1);
    }

    EXPECT_EQ (store.writes, 1);

    {
        FakeProcessor queryOnly (store);
        queryOnly.createManager();
    }

    EXPECT_EQ (store.text, "FACTORY/SHAKY\n");
    EXPECT_EQ (store.writes, 1);

    FakeProcessor later (store);
    EXPECT_EQ (favouriteNames (later.createManager()), (std::vector<juce::String> { "SHAKY" }));
}

TEST_F (FavouritesFixture, AFailedRestoreNeverWipesTheStore)
{
    store.text = "FACTORY/SHAKY\nFACTORY/WOBBY\n";
    store.readable = false;

    {
        FakeProcessor processor (store);
        EXPECT_TRUE (favouriteNames (processor.createManager()).empty());
    }

    EXPECT_EQ (store.text, "FACTORY/SHAKY\nFACTORY/WOBBY\n");
    EXPECT_EQ (store.writes, 0);
}

TEST_F (FavouritesFixture, OnlyTwoPartLinesNamingListedPresetsMark)
{
    FakeProcessor processor (store);
    auto& manager = processor.createManager();

    store.text = "FACTORY/SHAKY/EXTRA\nFACTORY/WOBBY\nno slash\nUSER/NOT LISTED\nfactory/pew pew\n";
    manager.loadFavourites (store.text);
    EXPECT_EQ (favouriteNames (manager), (std::vector<juce::String> { "WOBBY" }));
    EXPECT_EQ (findPreset (manager, "WOBBY")->folders, (std::vector<juce::String> { "ALL", "FACTORY", "FAVOURITES" }));

    // A star adds its own line to the kept text; what another module lists stays there.
    findPreset (manager, "PEW PEW")->setFavourite (true);
    manager.saveFavourites();
    EXPECT_EQ (store.text, "FACTORY/WOBBY\nUSER/NOT LISTED\nfactory/pew pew\nFACTORY/PEW PEW\n");
}

// User presets are rebuilt by every save and delete; their marks follow them, and deleting
// a favourite takes it out of the stored text.
TEST_F (FavouritesFixture, UserMarksFollowRescansAndDeletion)
{
    FakeProcessor processor (store);
    auto& manager = processor.createManager();

    ASSERT_TRUE (manager.savePreset ("Mine", {}));
    manager.loadedPreset->setFavourite (true);
    manager.saveFavourites();
    EXPECT_EQ (store.text, "USER/MINE\n");

    ASSERT_TRUE (manager.savePreset ("Other", {}));
    EXPECT_EQ (favouriteNames (manager), (std::vector<juce::String> { "MINE" }));

    ASSERT_TRUE (manager.deletePreset (findPreset (manager, "MINE")));
    EXPECT_TRUE (favouriteNames (manager).empty());
    EXPECT_EQ (store.text, "");
}

// Names come from file names and may hold any character: each reads back exactly, and none
// takes another entry with it.
TEST (FavouritesText, EveryNameReadsBackAndNoEntryTakesAnother)
{
    const std::vector<FavouritesText::Entry> entries {
        { "USER", "\"QUOTED" }, { "USER", "ALPHA" },        { "USER", "ZED" },      { "USER", juce::String ("CTL") + juce::String::charToString (1) + "CHAR" },
        { "USER", "NEW\nLINE" }, { "USER", "100% WET" },     { "USER", "%41" },     { "FACTORY", "SHAKY" },
        { "USER", "CAR\rRIAGE" }, { "USER", juce::CharPointer_UTF8 ("CAF\xc3\x89 \xe6\x97\xa5") }, { "MY/PACK", "A/B" },
    };

    const auto text = FavouritesText::build (entries);
    EXPECT_TRUE (text.startsWith (juce::String (FavouritesText::escapedMarker) + "\n"));
    EXPECT_EQ (FavouritesText::parse (text), entries);

    // Nothing the settings file could not hold (XML refuses control characters).
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        EXPECT_TRUE (c == '\n' || c >= 0x20) << (int) c;
    }

    // Plain names are written as earlier versions wrote them.
    EXPECT_EQ (FavouritesText::build ({ { "FACTORY", "SHAKY" }, { "USER", "100% WET" } }), "FACTORY/SHAKY\nUSER/100% WET\n");
}

// Texts written by earlier versions read as they were meant; a quote no longer swallows the
// lines after it.
TEST (FavouritesText, EarlierTextsStillRead)
{
    struct Row
    {
        const char* name;
        const char* text;
        std::vector<FavouritesText::Entry> expected;
    };

    const Row rows[] = {
        { "plain", "FACTORY/SHAKY\nUSER/MINE\n", { { "FACTORY", "SHAKY" }, { "USER", "MINE" } } },
        { "unmatched quote", "USER/\"QUOTED\nUSER/ALPHA\nUSER/ZED\n", { { "USER", "\"QUOTED" }, { "USER", "ALPHA" }, { "USER", "ZED" } } },
        { "percent kept as it stands", "USER/50%20OFF\n", { { "USER", "50%20OFF" } } },
        { "lines that are no pair", "A/B/C\nnothing\n\nUSER/X\n", { { "USER", "X" } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (FavouritesText::parse (juce::String::fromUTF8 (row.text)), row.expected);
    }
}

// Two instances of one user (two tracks of one project): each star is read, merged and written
// as one change, so neither takes the other's away.
TEST_F (FavouritesFixture, TwoInstancesKeepEachOthersStars)
{
    FakeProcessor a (store), b (store);
    auto& first = a.createManager();
    auto& second = b.createManager();

    findPreset (first, "SCREAMING ROBOT")->setFavourite (true);
    first.saveFavourites();
    findPreset (second, "SELF DESTRUCTION")->setFavourite (true);
    second.saveFavourites();
    EXPECT_EQ (store.text, "FACTORY/SCREAMING ROBOT\nFACTORY/SELF DESTRUCTION\n");

    // A's browser opens again.
    first.restoreFavourites();
    EXPECT_EQ (favouriteNames (first), (std::vector<juce::String> { "SCREAMING ROBOT", "SELF DESTRUCTION" }));

    // Taking a star off removes only that one.
    findPreset (first, "SCREAMING ROBOT")->setFavourite (false);
    first.saveFavourites();
    EXPECT_EQ (store.text, "FACTORY/SELF DESTRUCTION\n");
    b.destroyManager();
    EXPECT_EQ (store.text, "FACTORY/SELF DESTRUCTION\n");
}

// A deletes a preset B had starred after A last read the marks: the key goes with the preset,
// whatever A showed, so a new preset saved under the name carries no star nobody set.
TEST_F (FavouritesFixture, ADeleteTakesTheKeyWhateverThisInstanceShowed)
{
    writeUserFile (userPresetFolder(), "P 000.cdprs", presetText ({}, {}));
    FakeProcessor a (store), b (store);
    auto& starring = a.createManager();
    auto& deleting = b.createManager();

    findPreset (starring, "P 000")->setFavourite (true);
    starring.saveFavourites();
    EXPECT_EQ (store.text, "USER/P 000\n");
    ASSERT_FALSE (findPreset (deleting, "P 000")->favourite) << "B read the marks before the star";

    ASSERT_TRUE (deleting.deletePreset (findPreset (deleting, "P 000")));
    EXPECT_EQ (store.text, "");

    ASSERT_TRUE (deleting.savePreset ("P 000", {}));
    EXPECT_TRUE (favouriteNames (deleting).empty());
}

// A write that can never pass (the file would be too large) is tried once: the star goes back
// at once with the reason, and no tick tries it again. One that may pass later (the lock is
// busy) is tried with growing pauses, not at every tick, and the star stays meanwhile.
TEST_F (FavouritesFixture, WritesThatCannotPassAreNotRetriedAndBusyOnesBackOff)
{
    struct Row
    {
        const char* name;
        WriteProblem problem;
        bool givenUpAtOnce;
        int mostAttempts; // within half a second of ticks every 5 ms
    };

    for (const auto& row : { Row { "too large", WriteProblem::tooLarge, true, 1 }, Row { "busy", WriteProblem::busy, false, 7 } })
    {
        SCOPED_TRACE (row.name);
        store = {};
        store.failWith = row.problem;
        FakeProcessor processor (store);
        auto& manager = processor.createManager();
        manager.tick();
        auto* shaky = findPreset (manager, "SHAKY");
        shaky->setFavourite (true);
        EXPECT_TRUE (manager.favouriteClicked (shaky));
        EXPECT_EQ (store.attempts, 0) << "the click wrote";

        for (const auto start = juce::Time::getMillisecondCounter(); juce::Time::getMillisecondCounter() - start < 500;)
        {
            manager.tick();
            juce::Thread::sleep (5);
        }

        EXPECT_GE (store.attempts, 1);
        EXPECT_LE (store.attempts, row.mostAttempts);
        const auto problem = manager.takeFavouritesProblem();
        EXPECT_EQ (shaky->favourite, ! row.givenUpAtOnce);
        EXPECT_EQ (problem.contains (WriteProblems::describe (row.problem)), row.givenUpAtOnce) << problem;
        store.failWith = WriteProblem::none;
        processor.destroyManager();
    }
}

// What another instance kept is what shows after a rescan, even when it kept nothing: its
// removal of the last favourite is not undone here, and the next star writes only itself.
TEST_F (FavouritesFixture, ARestoreTakesAwayMarksNoLongerKept)
{
    store.text = "FACTORY/SHAKY\n";
    FakeProcessor processor (store);
    auto& manager = processor.createManager();
    manager.tick();
    ASSERT_EQ (favouriteNames (manager), std::vector<juce::String> { "SHAKY" });

    store.text = "";
    manager.restoreFavourites();
    EXPECT_TRUE (favouriteNames (manager).empty());

    findPreset (manager, "WOBBY")->setFavourite (true);
    manager.favouriteClicked (findPreset (manager, "WOBBY"));
    manager.tick();
    EXPECT_EQ (store.text, "FACTORY/WOBBY\n");
    EXPECT_EQ (favouriteNames (manager), std::vector<juce::String> { "WOBBY" });
}
