#include "PresetTestSupport.h"

using namespace presettest;

namespace
{
struct FavouritesFixture : PresetFolderTest
{
    static Preset* find (PresetManager& manager, const juce::String& name)
    {
        for (auto* preset : manager.presets)
            if (preset->name == name)
                return preset;

        return nullptr;
    }

    static std::vector<juce::String> favouriteNames (PresetManager& manager)
    {
        std::vector<juce::String> names;

        for (const auto* preset : manager.presets)
            if (preset->favourite)
                names.push_back (preset->name);

        return names;
    }

    FavouritesStore store;
};
} // namespace

// Hosts create instances only to query the plug-in; those must leave the favourites alone.
TEST_F (FavouritesFixture, SurviveShortLivedInstances)
{
    {
        FakeProcessor first (store);
        auto& manager = first.createManager();
        find (manager, "SHAKY")->setFavourite (true);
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

    manager.loadFavourites ("FACTORY/SHAKY/EXTRA\nFACTORY/WOBBY\nno slash\nUSER/NOT LISTED\nfactory/pew pew\n");
    EXPECT_EQ (favouriteNames (manager), (std::vector<juce::String> { "WOBBY" }));
    EXPECT_EQ (find (manager, "WOBBY")->folders, (std::vector<juce::String> { "ALL", "FACTORY", "FAVOURITES" }));

    find (manager, "PEW PEW")->setFavourite (true);
    manager.saveFavourites();
    EXPECT_EQ (store.text, "FACTORY/PEW PEW\nFACTORY/WOBBY\n");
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

    ASSERT_TRUE (manager.deletePreset (find (manager, "MINE")));
    EXPECT_TRUE (favouriteNames (manager).empty());
    EXPECT_EQ (store.text, "");
}
