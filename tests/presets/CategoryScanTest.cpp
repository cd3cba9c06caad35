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
        ASSERT_TRUE (manager.deletePreset (manager.loadedPreset));

        for (auto* preset : manager.getFilteredPresets())
            manager.getCategories (preset);
    }

    done = true;
    audioThread.join();
    ASSERT_TRUE (manager.waitForCategoryScan (10000));

    const juce::ScopedLock sl (manager.getLock());
    int userPresets = 0;

    for (const auto* preset : manager.presets)
    {
        if (preset->kind != PresetKind::user)
            continue;

        SCOPED_TRACE (preset->name);
        ++userPresets;
        const auto number = preset->name.fromLastOccurrenceOf (" ", false, false).getIntValue();
        const auto expected = preset->name.startsWith ("RACE") ? categoryOf (number + 1) : categoryOf (number);
        EXPECT_EQ (preset->categories, (std::vector<juce::String> { expected }));
    }

    EXPECT_EQ (userPresets, 24);
    EXPECT_EQ (manager.loadedPreset, nullptr);
}
