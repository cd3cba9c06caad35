#include "PresetTestSupport.h"

#include <thread>

using namespace presettest;

namespace
{
struct CategoryScanFixture : PresetFolderTest
{
    static const char* categoryOf (int i)
    {
        static const char* categories[] = { "for basses", "for leads", "for vocals", "for drums", "sequence", "experimental" };
        return categories[i % 6];
    }

    void writeUserPresets (int count)
    {
        for (int i = 0; i < count; ++i)
            writeUserFile (userPresetFolder(), "Scan " + juce::String (i) + ".cdprs", presetText ({ categoryOf (i) }, {}));
    }

    FavouritesStore store;
};
} // namespace

TEST_F (CategoryScanFixture, ReportsItsEndOncePerManager)
{
    writeUserPresets (3);
    ::testing::internal::CaptureStdout();

    {
        FakeProcessor processor (store);
        EXPECT_TRUE (processor.createManager().waitForCategoryScan (10000));
    }

    {
        // Destroyed while its scan has barely started: the destructor stops it and waits.
        FakeProcessor processor (store);
        processor.createManager();
    }

    const auto output = juce::String (::testing::internal::GetCapturedStdout());
    EXPECT_EQ (juce::StringArray::fromLines (output.trim()), juce::StringArray ("finished checking categories",
                                                                                 "finished checking categories"));
}

// Stopped before it has read anything, as when the host terminates the instance at once, the
// scan still reports its end once; what it did not read is not taken as read: a category filter
// and a factory preset's categories read it then, as a finished scan would have.
TEST_F (CategoryScanFixture, AStoppedScanLeavesWhatItDidNotReadToTheNextAsk)
{
    writeUserPresets (12);

    const auto sequencePresets = [] (PresetManager& manager)
    {
        manager.setSelectedCategories ({ "sequence" });
        juce::StringArray names;

        for (const auto& preset : manager.getFilteredPresets())
            names.add (preset.name);

        return names.joinIntoString (", ");
    };

    FakeProcessor finished (store);
    ASSERT_TRUE (finished.createManager().waitForCategoryScan (10000));
    const auto expected = sequencePresets (*finished.manager);
    ASSERT_EQ (juce::StringArray::fromTokens (expected, ",", {}).size(), 3 + 2) << expected; // 3 factory, 2 user presets

    FakeProcessor stopped (store);
    auto& manager = stopped.createManager();
    ::testing::internal::CaptureStdout();
    manager.stopCategoryScan();
    EXPECT_EQ (juce::String (::testing::internal::GetCapturedStdout()), "finished checking categories\n");

    const auto factory = findPreset (manager, "STAR SEQUENCE", PresetKind::archive);
    ASSERT_TRUE (factory);
    EXPECT_EQ (manager.getCategories (factory), (std::vector<juce::String> { "for basses", "experimental" }));
    EXPECT_EQ (sequencePresets (manager), expected);
}

// The scan runs while the message thread saves, deletes and rescans user presets and the audio
// thread runs its pending sort and favourites restore. Run under ThreadSanitizer as well.
TEST_F (CategoryScanFixture, RacesRescansDeletesAndSortsSafely)
{
    writeUserPresets (24);
    FakeProcessor processor (store);
    auto& manager = processor.createManager();
    std::atomic<bool> done { false };

    std::thread audioThread ([&]
    {
        while (! done)
        {
            manager.sortPresets();
            manager.loadFavourites ("USER/SCAN 3\nFACTORY/SHAKY\n");
            std::this_thread::yield();
        }
    });

    for (int i = 0; i < 12; ++i)
    {
        ASSERT_TRUE (manager.savePreset ("Race " + juce::String (i), { categoryOf (i + 1) }));
        ASSERT_TRUE (manager.loadPresetByName ("Scan " + juce::String (i), true));
        ASSERT_TRUE (manager.deletePreset (manager.getLoadedPreset()));

        for (const auto& preset : manager.getFilteredPresets())
            manager.getCategories (preset);
    }

    done = true;
    audioThread.join();
    ASSERT_TRUE (manager.waitForCategoryScan (10000));

    // The scan has ended: every user preset carries what it read (not read again on asking).
    int userPresets = 0;

    manager.findPreset ([&] (const Preset& preset)
    {
        if (preset.kind != PresetKind::user)
            return false;

        SCOPED_TRACE (preset.name);
        ++userPresets;
        const auto number = preset.name.fromLastOccurrenceOf (" ", false, false).getIntValue();
        const auto expected = preset.name.startsWith ("RACE") ? categoryOf (number + 1) : categoryOf (number);
        EXPECT_TRUE (preset.categoriesKnown);
        EXPECT_EQ (preset.categories, (std::vector<juce::String> { expected }));
        return false;
    });

    EXPECT_EQ (userPresets, 24);
    EXPECT_FALSE (manager.getLoadedPreset());
}

// Creation lists user presets by file name only; their categories come from the scan, and a
// category filter waits for it (the scan then makes no pauses). Files that appear later (copied
// in by hand, found by the rescan of a save) are read by a scan of their own.
TEST_F (CategoryScanFixture, UserCategoriesComeFromTheScanWhenTheFilterNeedsThem)
{
    writeUserPresets (60);
    FakeProcessor processor (store);
    auto& manager = processor.createManager();

    const auto namesIn = [&] (const std::vector<PresetSnapshot>& list)
    {
        juce::StringArray names;

        for (const auto& preset : list)
            if (preset.kind == PresetKind::user)
                names.add (preset.name);

        names.sort (false);
        return names;
    };

    manager.setSelectedCategories ({ "sequence" });
    auto expected = juce::StringArray();

    for (int i = 4; i < 60; i += 6)
        expected.add ("SCAN " + juce::String (i));

    expected.sort (false);
    EXPECT_EQ (namesIn (manager.getFilteredPresets()), expected);
    EXPECT_TRUE (manager.waitForCategoryScan (10000));

    writeUserFile (userPresetFolder(), "Copied In.cdprs", presetText ({ "sequence" }, {}));
    ASSERT_TRUE (manager.savePreset ("Saved Here", { "sequence" }));
    expected.addArray ({ "COPIED IN", "SAVED HERE" });
    expected.sort (false);
    EXPECT_EQ (namesIn (manager.getFilteredPresets()), expected);
}
