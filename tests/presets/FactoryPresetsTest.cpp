/*
 * Checks the factory presets bundled as a zip archive against a hand-kept list of their names and
 * categories. The fixture builds a fake processor on a favourites store and opens the archive
 * itself, so a test can read an entry's raw text beside what the manager loaded from it. The tests
 * cover the first load and the folder list, the values each preset applies, a byte-exact round
 * trip of each file through the parser and writer, and filtering by search text, category and
 * folder.
 */
#include "PresetTestSupport.h"

#include "presets/FactoryPresets.h"
#include "presets/PresetDocument.h"

using namespace presettest;

namespace
{
// One factory preset as the tests expect it; categories are compared as a vector, so their order
// must match what the manager returns.
struct Listed
{
    const char* name;
    std::vector<juce::String> categories;
};

// Its size sets the expected preset counts below, 24 here; names are given as on disk, while the
// manager reports them in upper case.
const std::vector<Listed> factoryPresets {
    { "Snare Crusher", { "for drums" } },
    { "Star Sequence", { "for basses", "experimental" } },
    { "Saccade", { "for basses" } },
    { "Alien Abduction", { "for vocals" } },
    { "Metallic Sequence", { "for basses", "sequence" } },
    { "Grimy Lead", { "for leads", "for basses" } },
    { "Kick Whistler", { "for drums" } },
    { "Tek House", { "for basses", "sequence" } },
    { "Punchy and Crunchy", { "for drums" } },
    { "Higher Voice", { "for vocals" } },
    { "Ratio Jumper", { "for basses", "for leads" } },
    { "Chaotic Rise", { "for basses", "sequence", "experimental" } },
    { "Light Stereoizer", { "for drums" } },
    { "Wobby", { "for basses" } },
    { "Pure Lower Sine", { "for basses", "for leads", "for vocals" } },
    { "Detuned Pulse", { "for basses", "for leads" } },
    { "Pew Pew", { "for drums" } },
    { "Snap Shimmer", { "for drums" } },
    { "Subtle Lower Voice", { "for vocals", "for leads", "for basses" } },
    { "Shaky", { "for basses", "for leads", "for vocals" } },
    { "A Bit Brighter", { "for drums" } },
    { "Screaming Robot", { "for basses", "for leads", "for vocals" } },
    { "Self Destruction", { "for basses", "for leads", "for vocals" } },
    { "Dirty Tails", { "for drums" } },
};

// The presets that carry their own envelope-follower times; the others leave them at default.
const juce::StringArray presetsWithFollowerTimes { "Saccade", "Kick Whistler", "Higher Voice", "Detuned Pulse", "Pew Pew",
                                                   "Snap Shimmer" };

// Members initialise in declaration order: the processor needs the store, and the zip reads from
// the stream over the embedded archive bytes.
struct FactoryFixture : PresetFolderTest
{
    FavouritesStore store;
    FakeProcessor processor { store };
    juce::MemoryInputStream archiveStream { FactoryPresets::getArchiveData(), FactoryPresets::getArchiveSize(), false };
    juce::ZipFile archive { &archiveStream, false };

    // A missing or unreadable entry yields an empty string, so the round-trip test fails on the
    // text comparison rather than crashing.
    juce::String entryText (const juce::String& name)
    {
        const auto index = archive.getIndexOfFileName ("Presets/Factory/" + name + ".cdprs");
        auto text = index >= 0 ? PresetDocument::readArchiveEntryText (archive, index) : std::nullopt;
        return text.value_or (juce::String());
    }
};
} // namespace

TEST_F (FactoryFixture, ArchiveListsTheFactoryPresetsAndLoadsTheDefault)
{
    // Creating the manager loads the default preset once, which sets Ratio to 6 and leaves nothing
    // modified.
    auto& manager = processor.createManager();

    ASSERT_TRUE (manager.getLoadedPreset());
    EXPECT_EQ (manager.getLoadedPreset().name, "SUBTLE LOWER VOICE");
    EXPECT_EQ (processor.applyCount, 1);
    EXPECT_EQ (valueIn (processor.state, "Ratio"), 6.0f);
    EXPECT_FALSE (manager.isModified());

    std::vector<juce::String> directoryNames;
    for (const auto* directory : manager.getDirectories())
        directoryNames.push_back (directory->name);
    EXPECT_EQ (directoryNames, (std::vector<juce::String> { "ALL", "USER", "FAVOURITES", "FACTORY" }));

    // The one extra entry is DEFAULT, listed first; the FACTORY count equals the list size, so
    // DEFAULT is not among the factory presets.
    ASSERT_EQ (manager.getPresets().size(), factoryPresets.size() + 1);
    EXPECT_EQ (manager.getPresets().front().name, "DEFAULT");
    EXPECT_EQ (manager.countPresets (*manager.getDirectories().back()), (int) factoryPresets.size());

    for (const auto& listed : factoryPresets)
    {
        SCOPED_TRACE (listed.name);
        ASSERT_TRUE (manager.loadPresetByName (listed.name, false));
        const auto preset = manager.getLoadedPreset();
        EXPECT_EQ (preset.kind, PresetKind::archive);
        EXPECT_EQ (foldersOf (manager, preset), (std::vector<juce::String> { "ALL", "FACTORY" }));
        EXPECT_EQ (manager.getCategories (preset), listed.categories);
    }
}

// Loading each factory preset sets exactly the values its file holds; every key names a host
// parameter, every number lies in range and every choice text is one of its parameter's.
TEST_F (FactoryFixture, EachPresetSetsTheValuesItsFileHolds)
{
    auto& manager = processor.createManager();

    for (const auto& preset : manager.getPresets())
    {
        if (preset.kind != PresetKind::archive)
            continue;

        SCOPED_TRACE (preset.name);
        // Loading the preset that is already loaded (the startup one) may return false, so either
        // outcome is accepted.
        ASSERT_TRUE (manager.loadPreset (preset) || preset == manager.getLoadedPreset());

        const auto document = juce::parseXML (PresetDocument::readArchiveEntryText (archive, preset.entryIndex).value_or (""));
        ASSERT_NE (document, nullptr);
        const auto* dict = document->getChildByName ("dict");
        ASSERT_NE (dict, nullptr);

        // Counts value elements other than Categories; each must name a host parameter.
        int keys = 0;
        juce::String key;

        for (const auto* element : dict->getChildIterator())
        {
            // The dict alternates a key element with its value element, so the last key seen names
            // the value that follows.
            if (element->hasTagName ("key"))
            {
                key = element->getAllSubText();
                continue;
            }

            if (key == "Categories")
                continue;

            SCOPED_TRACE (key);
            const auto* parameter = processor.parameters.findParameter (key.toStdString());
            ASSERT_NE (parameter, nullptr);
            ++keys;

            const auto applied = valueIn (processor.state, key);
            const auto text = element->getAllSubText();

            if (element->hasTagName ("string"))
            {
                // Choice parameters are stored as their display text, so the applied value is
                // turned back into text for the comparison.
                EXPECT_EQ (juce::String (parameter->getText (applied)), text);
            }
            else
            {
                ASSERT_TRUE (element->hasTagName ("real"));
                EXPECT_GE (text.getFloatValue(), parameter->minValue);
                EXPECT_LE (text.getFloatValue(), parameter->maxValue);
                EXPECT_EQ (applied, text.getFloatValue());
            }
        }

        const bool carriesFollowerTimes = presetsWithFollowerTimes.contains (preset.name, true);
        // 78 parameters in every file, plus Attack and Release for the six presets that set
        // follower times.
        EXPECT_EQ (keys, carriesFollowerTimes ? 80 : 78);

        if (! carriesFollowerTimes)
        {
            // Presets without follower times must leave them at their defaults of 5 and 50.
            EXPECT_EQ (valueIn (processor.state, "Attack"), 5.0f);
            EXPECT_EQ (valueIn (processor.state, "Release"), 50.0f);
        }
    }
}

// The authored files are exactly what the preset writer produces for their values, so
// saving a factory preset as a user preset gives the same text.
TEST_F (FactoryFixture, FilesAreInTheWritersOwnForm)
{
    auto& manager = processor.createManager();
    PresetParser parser;

    for (const auto& listed : factoryPresets)
    {
        SCOPED_TRACE (listed.name);
        const auto text = entryText (listed.name);
        auto document = PresetDocument::open (text);
        const auto data = parser.readPreset (manager.getDefaultState(), document.get(), &processor.parameters);
        auto written = parser.writePreset (data.state, &processor.parameters, listed.categories)->toString();

        // The writer always emits Attack and Release; for presets whose files omit them, those
        // default lines (CRLF endings) are cut before comparing.
        if (! presetsWithFollowerTimes.contains (listed.name))
            written = written.replace ("    <key>Attack</key>\r\n    <real>5</real>\r\n", "")
                          .replace ("    <key>Release</key>\r\n    <real>50</real>\r\n", "");

        EXPECT_EQ (written, text);
    }
}

TEST_F (FactoryFixture, FilterByDirectoryCategoriesAndSearch)
{
    auto& manager = processor.createManager();
    // Rebuilt on each call, so it reflects whatever filter is current.
    const auto names = [&manager]
    {
        std::vector<juce::String> result;
        for (const auto& preset : manager.getFilteredPresets())
            result.push_back (preset.name);
        return result;
    };

    EXPECT_EQ (names().size(), factoryPresets.size() + 1);
    EXPECT_EQ (names().front(), "DEFAULT");

    // Matches regardless of case, since the names are upper case; only A BIT BRIGHTER contains it.
    manager.setSearchText ("bri");
    EXPECT_EQ (names(), (std::vector<juce::String> { "A BIT BRIGHTER" }));

    manager.setSearchText ({});
    manager.setSelectedCategories ({ "for drums", "sequence" });
    // 8 drum presets plus 3 sequence presets, with no preset in both, gives 11, so selected
    // categories combine as a union.
    EXPECT_EQ (names().size(), 11u);

    manager.setSelectedCategories ({});
    // Index 2 is FAVOURITES, empty because the store starts with no text.
    manager.setSelectedDirectory (manager.getDirectories()[2]);
    EXPECT_TRUE (names().empty());

    // Each FOLDER/NAME line marks that preset, so SHAKY alone now shows in the folder.
    manager.loadFavourites ("FACTORY/SHAKY\n");
    EXPECT_EQ (names(), (std::vector<juce::String> { "SHAKY" }));
}
