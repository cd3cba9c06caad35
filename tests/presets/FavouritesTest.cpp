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
        manager.setFavouriteMark (findPreset (manager, "SHAKY"), true);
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
    EXPECT_EQ (foldersOf (manager, findPreset (manager, "WOBBY")), (std::vector<juce::String> { "ALL", "FACTORY", "FAVOURITES" }));

    // A star adds its own line to the kept text; what another module lists stays there.
    manager.setFavouriteMark (findPreset (manager, "PEW PEW"), true);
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
    manager.setFavouriteMark (manager.getLoadedPreset(), true);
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

    first.setFavouriteMark (findPreset (first, "SCREAMING ROBOT"), true);
    first.saveFavourites();
    second.setFavouriteMark (findPreset (second, "SELF DESTRUCTION"), true);
    second.saveFavourites();
    EXPECT_EQ (store.text, "FACTORY/SCREAMING ROBOT\nFACTORY/SELF DESTRUCTION\n");

    // A's browser opens again.
    first.restoreFavourites();
    EXPECT_EQ (favouriteNames (first), (std::vector<juce::String> { "SCREAMING ROBOT", "SELF DESTRUCTION" }));

    // Taking a star off removes only that one.
    first.setFavouriteMark (findPreset (first, "SCREAMING ROBOT"), false);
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

    starring.setFavouriteMark (findPreset (starring, "P 000"), true);
    starring.saveFavourites();
    EXPECT_EQ (store.text, "USER/P 000\n");
    ASSERT_FALSE (deleting.isFavourite (findPreset (deleting, "P 000"))) << "B read the marks before the star";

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
        const auto shaky = findPreset (manager, "SHAKY");
        manager.setFavouriteMark (shaky, true);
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
        EXPECT_EQ (manager.isFavourite (shaky), ! row.givenUpAtOnce);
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

    manager.setFavouriteMark (findPreset (manager, "WOBBY"), true);
    manager.favouriteClicked (findPreset (manager, "WOBBY"));
    manager.tick();
    EXPECT_EQ (store.text, "FACTORY/WOBBY\n");
    EXPECT_EQ (favouriteNames (manager), std::vector<juce::String> { "WOBBY" });
}

// Whatever the clock did, the later click wins: a kept click this instance read before its own
// click is older than it whatever its time says, a kept time ahead of the clock counts as now,
// and times too far ahead go like old ones.
TEST_F (FavouritesFixture, TheLaterClickWinsWhateverTheClockDid)
{
    const auto now = juce::Time::currentTimeMillis();
    constexpr juce::int64 minute = 60 * 1000, hour = 60 * minute;

    struct Row
    {
        const char* what;
        juce::int64 keptTime;
        bool keptAfterTheClick; // another instance wrote it after this instance's click
        bool clickStands;
    };

    for (const auto& row : { Row { "kept an hour ahead (a clock set back since)", now + hour, false, true },
                             Row { "kept with 18 digits", 999999999999999999, false, true },
                             Row { "kept a minute ahead (the clock stepped back)", now + minute, false, true },
                             Row { "kept a minute ago", now - minute, false, true },
                             Row { "another instance's, a minute ahead, after the click", now + minute, true, false },
                             Row { "another instance's, an hour ahead, after the click", now + hour, true, true },
                             Row { "another instance's, a minute ago, after the click", now - minute, true, true } })
    {
        SCOPED_TRACE (row.what);
        const auto kept = juce::String (row.keptTime) + " + FACTORY/SHAKY\n";
        store = {};
        store.text = "FACTORY/SHAKY\n";

        if (! row.keptAfterTheClick)
            store.clicks = kept;

        FakeProcessor processor (store);
        auto& manager = processor.createManager();
        const auto shaky = findPreset (manager, "SHAKY");
        ASSERT_TRUE (manager.isFavourite (shaky));

        manager.setFavouriteMark (shaky, false);
        ASSERT_TRUE (manager.favouriteClicked (shaky));

        if (row.keptAfterTheClick)
            store.clicks = kept;

        manager.tick();
        EXPECT_FALSE (manager.hasPendingFavourites());
        EXPECT_EQ (! manager.isFavourite (shaky), row.clickStands);
        EXPECT_EQ (store.text.isEmpty(), row.clickStands) << store.text;

        // No line stays that is further ahead of the clock than the record remembers.
        for (const auto& click : FavouritesText::parseClicks (store.clicks))
            EXPECT_LE (click.time, juce::Time::currentTimeMillis() + 10 * minute) << store.clicks;

        // And the same instance's next click is never undone by the line it read or wrote.
        manager.setFavouriteMark (shaky, ! manager.isFavourite (shaky));
        ASSERT_TRUE (manager.favouriteClicked (shaky));
        manager.tick();
        EXPECT_EQ (manager.isFavourite (shaky), row.clickStands);
        EXPECT_EQ (store.text.isEmpty(), ! row.clickStands) << store.text;
        processor.destroyManager();
    }
}

// The record of clicks is bounded by count as well as by age; its lines of other shapes are
// left out, one by one.
TEST_F (FavouritesFixture, TheClickRecordStaysBounded)
{
    const auto now = juce::Time::currentTimeMillis();
    juce::String clicks;

    for (int i = 0; i < 3000; ++i)
        clicks << juce::String (now - i) << " + USER/P" << i << "\n";

    clicks << "12a3 + USER/X\n" << "1234567890123456789 + USER/X\n" << "9999999999999999999 + USER/X\n" << "5 * USER/X\n"
           << "5 + USER/X/Y\n" << "5 + USER\n";
    EXPECT_EQ (FavouritesText::parseClicks (clicks).size(), 3000u);
    store.clicks = clicks;

    // Read with a bound, only the newest lines become clicks, whatever their order in the
    // record, and they keep that order.
    juce::String shuffled;

    for (int i = 0; i < 3000; ++i)
        shuffled << juce::String (now - i * 7 % 3000) << " - USER/Q" << i << "\n";

    const auto newest = FavouritesText::parseClicks (shuffled, 1000);
    ASSERT_EQ (newest.size(), 1000u);

    for (size_t k = 0; k < newest.size(); ++k)
    {
        EXPECT_GE (newest[k].time, now - 999);
        EXPECT_TRUE (k == 0 || newest[k - 1].entry.second.substring (1).getIntValue() < newest[k].entry.second.substring (1).getIntValue());
    }

    FakeProcessor processor (store);
    auto& manager = processor.createManager();
    const auto shaky = findPreset (manager, "SHAKY");
    manager.setFavouriteMark (shaky, true);
    ASSERT_TRUE (manager.favouriteClicked (shaky));
    manager.tick();

    const auto kept = FavouritesText::parseClicks (store.clicks);
    ASSERT_EQ (kept.size(), 1000u);
    EXPECT_TRUE (std::any_of (kept.begin(), kept.end(), [] (const auto& c) { return c.entry.second == "SHAKY"; }));
    EXPECT_TRUE (std::any_of (kept.begin(), kept.end(), [] (const auto& c) { return c.entry.second == "P998"; }));
    EXPECT_FALSE (std::any_of (kept.begin(), kept.end(), [] (const auto& c) { return c.entry.second == "P999"; }));
}

// In FAVOURITES a star taken away leaves its row where it was, hollow, so a second click (or
// the second press of a double-click) stars that same preset again; the row goes when the
// folder is left.
TEST_F (FavouritesFixture, AnUnstarredRowStaysInFavouritesUntilTheFolderIsLeft)
{
    store.text = "FACTORY/SHAKY\nFACTORY/WOBBY\nFACTORY/PEW PEW\n";
    FakeProcessor processor (store);
    auto& manager = processor.createManager();
    manager.tick();
    PresetDirectory* favourites = nullptr;

    for (auto* directory : manager.getDirectories())
        if (directory->getKind() == DirectoryKind::favourites)
            favourites = directory;

    ASSERT_NE (favourites, nullptr);
    manager.setSelectedDirectory (favourites);
    const auto shown = manager.getFilteredPresets();
    ASSERT_EQ (shown.size(), 3u);

    manager.setFavouriteMark (shown[0], false);
    ASSERT_TRUE (manager.favouriteClicked (shown[0]));
    manager.tick();
    EXPECT_EQ (manager.getFilteredPresets(), shown);
    EXPECT_FALSE (manager.isFavourite (shown[0]));
    EXPECT_TRUE (manager.isFavourite (shown[1]));

    manager.setFavouriteMark (shown[0], true);
    ASSERT_TRUE (manager.favouriteClicked (shown[0]));
    manager.tick();
    EXPECT_EQ (manager.getFilteredPresets(), shown);
    EXPECT_EQ (favouriteNames (manager).size(), 3u);

    manager.setFavouriteMark (shown[1], false);
    ASSERT_TRUE (manager.favouriteClicked (shown[1]));
    manager.tick();
    EXPECT_EQ (manager.getFilteredPresets(), shown);

    EXPECT_FALSE (manager.isFavourite (shown[1]));
    EXPECT_EQ (favouriteNames (manager).size(), 2u) << store.text;
    manager.setSelectedDirectory (nullptr);
    manager.setSelectedDirectory (favourites);
    EXPECT_EQ (manager.getFilteredPresets(), (std::vector<PresetSnapshot> { shown[0], shown[2] }));
}

// A preset deleted while its star's removal could not be written leaves the star in the kept
// text; a new preset saved under that name still starts without one.
TEST_F (FavouritesFixture, ANewPresetStartsWithoutAStar)
{
    store.text = "USER/MINE\n";
    FakeProcessor processor (store);
    auto& manager = processor.createManager();

    ASSERT_TRUE (manager.savePreset ("Mine", {}));
    EXPECT_FALSE (manager.getLoadedPreset().favourite);
    manager.tick();
    EXPECT_EQ (store.text, "");
    EXPECT_FALSE (manager.getLoadedPreset().favourite);

    // Saved over, a starred preset keeps its star.
    manager.setFavouriteMark (manager.getLoadedPreset(), true);
    ASSERT_TRUE (manager.favouriteClicked (manager.getLoadedPreset()));
    manager.tick();
    ASSERT_TRUE (manager.savePreset ("Mine", {}));
    EXPECT_TRUE (manager.getLoadedPreset().favourite);
    EXPECT_EQ (store.text, "USER/MINE\n");
}
