/*
 * Tests the preset and directory objects. It covers how a directory takes its name from its kind
 * or its folder, how presets register with their directory and what folder list each one gets, how
 * favourite marks change that list, and the sort orders for directories and presets. Presets and
 * directories point at each other with raw pointers, so the tests destroy them in different orders
 * to check both sides stay consistent.
 */
#include "presets/PresetObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// Turns a sorted pointer list into names so a failed comparison prints readable text.
std::vector<juce::String> namesOf (const std::vector<Preset*>& presets)
{
    std::vector<juce::String> names;

    for (const auto* preset : presets)
        names.push_back (preset->name);

    return names;
}
} // namespace

TEST (PresetObjectTest, DirectoriesTakeFixedOrFolderNames)
{
    // Fixed kinds ignore the name they are given; the folder kind keeps it.
    EXPECT_EQ (PresetDirectory (DirectoryKind::user, "anything").name, "USER");
    EXPECT_EQ (PresetDirectory (DirectoryKind::all, "x").name, "ALL");
    EXPECT_EQ (PresetDirectory (DirectoryKind::favourites, "x").name, "FAVOURITES");
    EXPECT_EQ (PresetDirectory (DirectoryKind::folder, "FACTORY").name, "FACTORY");

    // Built from a File, a directory upper-cases the folder's name, keeps the full path and counts
    // as a folder.
    const PresetDirectory fromPath (juce::File ("/packs/Deep Basses"));
    EXPECT_EQ (fromPath.name, "DEEP BASSES");
    EXPECT_EQ (fromPath.path, "/packs/Deep Basses");
    EXPECT_EQ (fromPath.getKind(), DirectoryKind::folder);
    EXPECT_EQ (fromPath.isDirectory, 1);
}

TEST (PresetObjectTest, PresetsJoinAndLeaveTheirDirectory)
{
    auto directory = std::make_unique<PresetDirectory> (DirectoryKind::folder, "FACTORY");
    // Constructing a preset appends it to its directory's list in construction order, and puts
    // "ALL" in front of the folders it is given.
    auto a = std::make_unique<Preset> (PresetKind::archive, "SHAKY", directory.get(), std::vector<juce::String> { "FACTORY" },
                                       std::vector<juce::String> { "for basses" }, "", 4);
    auto b = std::make_unique<Preset> (PresetKind::archive, "WOBBY", directory.get(), std::vector<juce::String> { "FACTORY" },
                                       std::vector<juce::String> {}, "", 5);
    // A default preset does not join its directory (the list at 346 holds only a and b) and its
    // entry index becomes -1 whatever is passed.
    Preset defaultPreset (PresetKind::defaultPreset, "DEFAULT", directory.get(), {}, {}, "", 9);

    EXPECT_EQ (directory->presets, (std::vector<Preset*> { a.get(), b.get() }));
    EXPECT_EQ (a->folders, (std::vector<juce::String> { "ALL", "FACTORY" }));
    EXPECT_EQ (a->entryIndex, 4);
    EXPECT_EQ (defaultPreset.entryIndex, -1);

    // Destroying a preset takes it back out of its directory's list.
    a.reset();
    EXPECT_EQ (directory->presets, (std::vector<Preset*> { b.get() }));

    // A directory going first leaves its presets alive, and they no longer point at it.
    directory.reset();
    EXPECT_EQ (b->name, "WOBBY");
    EXPECT_EQ (b->directory, nullptr);
}

TEST (PresetObjectTest, FavouriteMarksAddAndRemoveTheFolder)
{
    PresetDirectory user (DirectoryKind::user, {});
    Preset preset (PresetKind::user, "MINE", &user, { "USER" }, {}, "/x/Mine.cdprs", -1);

    // Marking twice appends "FAVOURITES" twice; one unmark at 369 removes every copy and clears
    // the flag.
    preset.setFavourite (true);
    preset.setFavourite (true);
    EXPECT_EQ (preset.folders, (std::vector<juce::String> { "ALL", "USER", "FAVOURITES", "FAVOURITES" }));

    preset.setFavourite (false);
    EXPECT_FALSE (preset.favourite);
    EXPECT_EQ (preset.folders, (std::vector<juce::String> { "ALL", "USER" }));
}

TEST (PresetObjectTest, SortOrders)
{
    PresetDirectory all (DirectoryKind::all, {}), favourites (DirectoryKind::favourites, {}), user (DirectoryKind::user, {}),
        factory (DirectoryKind::folder, "FACTORY");
    std::vector<PresetDirectory*> directories { &all, &favourites, &user, &factory };
    // Whatever the input order, ALL comes first, then USER, then FAVOURITES, then folder
    // directories.
    std::stable_sort (directories.begin(), directories.end(), compareDirectories);
    EXPECT_EQ (directories, (std::vector<PresetDirectory*> { &all, &user, &favourites, &factory }));

    Preset shaky (PresetKind::archive, "SHAKY", &factory, {}, {}, "", 1);
    Preset defaultPreset (PresetKind::defaultPreset, "DEFAULT", &all, {}, {}, "", -1);
    Preset bright (PresetKind::archive, "A BIT BRIGHTER", &factory, {}, {}, "", 2);
    Preset lower (PresetKind::user, "abc", &user, {}, {}, "/u/abc.cdprs", -1);
    Preset prefix (PresetKind::user, "SHAK", &user, {}, {}, "/u/SHAK.cdprs", -1);
    std::vector<Preset*> presets { &shaky, &lower, &defaultPreset, &bright, &prefix };
    // The default preset sorts first; the other names compare case-sensitively, so a prefix
    // precedes its longer name and lower-case "abc" follows every upper-case name.
    std::stable_sort (presets.begin(), presets.end(), comparePresets);
    EXPECT_EQ (namesOf (presets), (std::vector<juce::String> { "DEFAULT", "A BIT BRIGHTER", "SHAK", "SHAKY", "abc" }));
}

// Equal names sort the same way whatever order they come in: user presets first, then by path.
TEST (PresetObjectTest, EqualNamesHaveAFixedOrder)
{
    PresetDirectory user (DirectoryKind::user, {}), factory (DirectoryKind::folder, "FACTORY");
    Preset factoryShaky (PresetKind::archive, "SHAKY", &factory, {}, {}, "", 3);
    Preset userShakyB (PresetKind::user, "SHAKY", &user, {}, {}, "/u/b/Shaky.cdprs", -1);
    Preset userShakyA (PresetKind::user, "SHAKY", &user, {}, {}, "/u/a/Shaky.cdprs", -1);

    // Two different input orders must give one result, so comparePresets leaves no ties among
    // equal names for stable_sort to keep in input order.
    std::vector<Preset*> order1 { &factoryShaky, &userShakyB, &userShakyA };
    std::vector<Preset*> order2 { &userShakyA, &factoryShaky, &userShakyB };
    std::stable_sort (order1.begin(), order1.end(), comparePresets);
    std::stable_sort (order2.begin(), order2.end(), comparePresets);

    const std::vector<Preset*> expected { &userShakyA, &userShakyB, &factoryShaky };
    EXPECT_EQ (order1, expected);
    EXPECT_EQ (order2, expected);
}
