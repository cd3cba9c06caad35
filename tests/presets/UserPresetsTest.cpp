#include "PresetTestSupport.h"
#include "platform/FileSizeLimit.h"
#include "platform/SafeFileWriter.h"
#include "presets/FactoryPresets.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace presettest;

namespace
{
struct UserPresetsFixture : PresetFolderTest
{
    PresetSnapshot find (const juce::String& name, int kind) { return findPreset (*processor.manager, name, kind); }

    int userPresetCount()
    {
        int count = 0;

        for (const auto& preset : processor.manager->getPresets())
            count += preset.isUser() ? 1 : 0;

        return count;
    }

    // Every file and folder below HOME, to show that a call created nothing.
    static juce::StringArray everythingBelowHome()
    {
        juce::StringArray paths;

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("~"), true, "*",
                                                                juce::File::findFilesAndDirectories))
            paths.add (entry.getFile().getFullPathName());

        paths.sort (false);
        return paths;
    }

    FavouritesStore store;
    FakeProcessor processor { store };
};
} // namespace

TEST_F (UserPresetsFixture, SaveLoadAndDeleteRoundTrip)
{
    auto& manager = processor.createManager();
    processor.setValue ("Cutoff", 1234.5f);
    processor.setValue ("Ratio", 9.0f);
    processor.setValue ("Lfo1Destination1", 6.0f);
    processor.setValue ("SequencerStepsPerBeat", 10.0f);
    const auto saved = processor.state.createCopy();
    manager.markModified();

    ASSERT_TRUE (manager.savePreset ("My Preset", { "For Leads" }));
    const auto file = userPresetFolder().getChildFile ("My Preset.cdprs");
    ASSERT_TRUE (file.existsAsFile());

    const auto mine = manager.getLoadedPreset();
    ASSERT_TRUE (mine);
    EXPECT_EQ (mine.name, "MY PRESET");
    EXPECT_EQ (mine.kind, PresetKind::user);
    EXPECT_EQ (mine.path, file.getFullPathName());
    EXPECT_EQ (foldersOf (manager, mine), (std::vector<juce::String> { "ALL", "USER" }));
    EXPECT_EQ (manager.getCategories (mine), (std::vector<juce::String> { "for leads" }));
    EXPECT_EQ (manager.getSelectedPreset(), mine);
    EXPECT_FALSE (manager.isModified());

    // The editor reloads the saved preset by name: nothing needs applying.
    const auto appliedBefore = processor.applyCount;
    EXPECT_TRUE (manager.loadPresetByName ("MY PRESET", true));
    EXPECT_EQ (processor.applyCount, appliedBefore);

    ASSERT_TRUE (manager.loadPresetByName ("Wobby", true));
    EXPECT_FALSE (processor.state.isEquivalentTo (saved));
    ASSERT_TRUE (manager.loadPreset (find ("MY PRESET", PresetKind::user)));
    EXPECT_TRUE (processor.state.isEquivalentTo (saved));

    // Saving under the same name in other letters rewrites the same file and removes the
    // namesake in the older location.
    const auto older = writeUserFile (productUserFolder(), "my preset.cdprs", presetText ({}, {}));
    ASSERT_TRUE (manager.savePreset ("MY PRESET", {}));
    EXPECT_EQ (userPresetFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 1);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (older.exists());
    EXPECT_EQ (userPresetCount(), 1);

    const auto olderAgain = writeUserFile (productUserFolder(), "MY PRESET.cdprs", presetText ({}, {}));
    ASSERT_TRUE (manager.deletePreset (manager.getLoadedPreset()));
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (olderAgain.exists());
    EXPECT_FALSE (manager.getLoadedPreset());
    EXPECT_FALSE (manager.getSelectedPreset());
    EXPECT_EQ (userPresetCount(), 0);

    EXPECT_FALSE (manager.deletePreset (find ("WOBBY", PresetKind::archive)));
    EXPECT_FALSE (manager.deletePreset (PresetKey()));
}

// A user preset saved under a factory preset's name is the one selected and reloaded.
TEST_F (UserPresetsFixture, SavedPresetWinsOverItsFactoryNamesake)
{
    auto& manager = processor.createManager();
    processor.setValue ("Amount", 77.0f);

    ASSERT_TRUE (manager.savePreset ("Shaky", {}));
    ASSERT_TRUE (manager.getLoadedPreset());
    EXPECT_EQ (manager.getLoadedPreset().kind, PresetKind::user);

    const auto appliedBefore = processor.applyCount;
    EXPECT_TRUE (manager.loadPresetByName ("SHAKY", true));
    EXPECT_EQ (manager.getLoadedPreset().kind, PresetKind::user);
    EXPECT_EQ (processor.applyCount, appliedBefore);
    EXPECT_EQ (valueIn (processor.state, "Amount"), 77.0f);

    const auto filtered = manager.getFilteredPresets();
    const auto firstShaky = std::find_if (filtered.begin(), filtered.end(), [] (const auto& p) { return p.name == "SHAKY"; });
    ASSERT_NE (firstShaky, filtered.end());
    EXPECT_EQ (firstShaky->kind, PresetKind::user);
}

TEST_F (UserPresetsFixture, UnsafeNamesAreRefusedAndCreateNothing)
{
    auto& manager = processor.createManager();
    const auto before = everythingBelowHome();
    const auto presetsBefore = manager.getPresets();

    for (const auto& name : { juce::String(), juce::String ("."), juce::String (".."), juce::String ("../../escape"),
                              juce::String ("/tmp/escape"), juce::String ("sub/dir"), juce::String ("a\\b"),
                              juce::String ("C:escape"), juce::String ("what?"), juce::String ("star*"),
                              juce::String ("pipe|"), juce::String ("<tag>"), juce::String ("quote\""),
                              juce::String ("line\nfeed"), juce::String::repeatedString ("n", 101) })
    {
        SCOPED_TRACE (name.quoted());
        EXPECT_FALSE (manager.savePreset (name, {}));
        EXPECT_FALSE (manager.loadPresetByName (name, true));
        EXPECT_EQ (manager.getUserPresetFile (name), juce::File());
    }

    EXPECT_EQ (everythingBelowHome(), before);
    EXPECT_EQ (manager.getPresets(), presetsBefore);
    EXPECT_FALSE (juce::File ("/tmp/escape.cdprs").exists());
}

// A name the folder cannot take (a folder already stands there) fails without touching the list.
TEST_F (UserPresetsFixture, FailedSaveLeavesFilesAndListAlone)
{
    auto& manager = processor.createManager();
    userPresetFolder().getChildFile ("Blocked.cdprs").createDirectory();
    const auto presetsBefore = manager.getPresets();
    const auto loadedBefore = manager.getLoadedPreset();

    EXPECT_FALSE (manager.savePreset ("Blocked", {}));
    EXPECT_TRUE (userPresetFolder().getChildFile ("Blocked.cdprs").isDirectory());
    EXPECT_EQ (manager.getPresets(), presetsBefore);
    EXPECT_EQ (manager.getLoadedPreset(), loadedBefore);
}

TEST_F (UserPresetsFixture, NoUserFolderMeansNoUserPresets)
{
    makerFolder().getParentDirectory().createDirectory();
    makerFolder().replaceWithText ("a file where the folder should be");
    store.text = "USER/MINE\n";
    auto& manager = processor.createManager();

    EXPECT_EQ (userPresetCount(), 0);
    EXPECT_FALSE (manager.savePreset ("Mine", {}));
    EXPECT_EQ (manager.getLoadedPreset().name, "SUBTLE LOWER VOICE");

    processor.destroyManager();
    EXPECT_EQ (store.text, "USER/MINE\n");
    EXPECT_EQ (store.writes, 0);
}

// Hostile files are listed but never applied; values that cannot be numbers keep the default.
TEST_F (UserPresetsFixture, HostileFilesAreRefusedOrSanitised)
{
    const auto folder = userPresetFolder();
    writeUserFile (folder, "Malformed.cdprs", "<plist><dict><key>Amount</key><real>5</real>");
    writeUserFile (folder, "Bomb.cdprs", "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                                         "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
                                         "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
                                         "<plist><dict><key>Categories</key><array><string>&lol3;</string></array>"
                                         "<key>Amount</key><real>5</real></dict></plist>");
    writeUserFile (folder, "Huge.cdprs", presetText ({ "for basses" }, {}).replace (
                                             "<dict>", "<dict>" + juce::String::repeatedString ("<key>Pad</key><real>1</real>", 200000)));
    writeUserFile (folder, "Not A Preset.cdprs", "<svg><dict><key>Amount</key><real>5</real></dict></svg>");

    juce::StringPairArray nans;
    nans.set ("Cutoff", "nan");
    nans.set ("Fine", "inf");
    nans.set ("Amount", "42");
    writeUserFile (folder, "Nans.cdprs", presetText ({ "for leads" }, nans));

    auto& manager = processor.createManager();
    ASSERT_GT (folder.getChildFile ("Huge.cdprs").getSize(), 5 << 20);

    for (const auto* name : { "MALFORMED", "BOMB", "HUGE", "NOT A PRESET" })
    {
        SCOPED_TRACE (name);
        const auto preset = find (name, PresetKind::user);
        ASSERT_TRUE (preset);
        EXPECT_TRUE (manager.getCategories (preset).empty());

        const auto stateBefore = processor.state.createCopy();
        const auto loadedBefore = manager.getLoadedPreset();
        const auto appliedBefore = processor.applyCount;
        manager.markModified();

        EXPECT_FALSE (manager.loadPreset (preset));
        EXPECT_TRUE (processor.state.isEquivalentTo (stateBefore));
        EXPECT_EQ (processor.applyCount, appliedBefore);
        EXPECT_EQ (manager.getLoadedPreset(), loadedBefore);
        EXPECT_TRUE (manager.isModified());
    }

    ASSERT_TRUE (manager.loadPreset (find ("NANS", PresetKind::user)));
    EXPECT_EQ (valueIn (processor.state, "Cutoff"), 6000.0f);
    EXPECT_EQ (valueIn (processor.state, "Fine"), 0.0f);
    EXPECT_EQ (valueIn (processor.state, "Amount"), 42.0f);
}

// The older location one level above "Presets" is still listed, unless "Presets" holds a namesake.
// Hidden files, in either folder, are not presets (".cdprs", the extension alone, is one).
TEST_F (UserPresetsFixture, OlderLocationIsListedBehindThePresetFolder)
{
    writeUserFile (userPresetFolder(), "My Preset.cdprs", presetText ({}, {}));
    writeUserFile (productUserFolder(), "my preset.cdprs", presetText ({}, {}));
    const auto old = writeUserFile (productUserFolder(), "Old One.cdprs", presetText ({ "sequence" }, {}));
    writeUserFile (userPresetFolder(), ".cdprs", presetText ({}, {}));
    writeUserFile (productUserFolder(), ".Hidden Old.cdprs", presetText ({}, {}));
    writeUserFile (userPresetFolder(), "Foo.Bar.cdprs", presetText ({}, {}));
    auto& manager = processor.createManager();

    EXPECT_EQ (userPresetCount(), 3);
    ASSERT_TRUE (find ("MY PRESET", PresetKind::user));
    EXPECT_EQ (find ("MY PRESET", PresetKind::user).path, userPresetFolder().getChildFile ("My Preset.cdprs").getFullPathName());
    EXPECT_FALSE (find (".CDPRS", PresetKind::user));
    EXPECT_FALSE (find (".HIDDEN OLD", PresetKind::user));
    EXPECT_TRUE (find ("FOO.BAR", PresetKind::user));

    // Creation lists names only; the category scan reads the files.
    ASSERT_TRUE (manager.waitForCategoryScan (10000));
    const auto oldOne = find ("OLD ONE", PresetKind::user);
    ASSERT_TRUE (oldOne);
    EXPECT_EQ (manager.getCategories (oldOne), (std::vector<juce::String> { "sequence" }));
    EXPECT_TRUE (manager.deletePreset (oldOne));
    EXPECT_FALSE (old.exists());
    EXPECT_EQ (userPresetCount(), 2);
}

// A save writes a hidden temporary file beside its target before the file takes the preset's
// place. One that a killed save left behind is never listed, and a later scan deletes it once no
// save can still be writing it; a young one (a save under way in another instance) stays, and
// so does every other hidden file.
TEST_F (UserPresetsFixture, TemporariesOfTheWriterAreNeverListedAndLeftoversGo)
{
    const auto real = writeUserFile (userPresetFolder(), "Real.cdprs", presetText ({}, {}));
    const auto longAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    const auto make = [&] (const juce::File& file, juce::Time modified)
    {
        EXPECT_TRUE (file.replaceWithText (presetText ({}, {})));
        EXPECT_TRUE (file.setLastModificationTime (modified));
        return file;
    };

    const juce::File leftovers[] = {
        make (SafeFileWriter::temporaryFileFor (real), longAgo),
        make (SafeFileWriter::temporaryFileFor (userPresetFolder().getChildFile ("Never Saved.cdprs")), longAgo),
        // As an earlier version's writer named them.
        make (userPresetFolder().getChildFile (".Real_temp5f3a9c01.cdprs"), longAgo),
    };
    const juce::File kept[] = {
        make (SafeFileWriter::temporaryFileFor (userPresetFolder().getChildFile ("Busy.cdprs")), juce::Time::getCurrentTime()),
        make (userPresetFolder().getChildFile (".Real_tempnotes.cdprs"), longAgo),
        make (userPresetFolder().getChildFile (".hidden.cdprs"), longAgo),
        make (productUserFolder().getChildFile (".Old_temp5f3a9c01.cdprs"), longAgo),
    };

    processor.createManager();

    EXPECT_EQ (userPresetCount(), 1);
    EXPECT_TRUE (find ("REAL", PresetKind::user));

    for (const auto& file : leftovers)
        EXPECT_FALSE (file.exists()) << file.getFileName() << " was left behind";

    for (const auto& file : kept)
        EXPECT_TRUE (file.existsAsFile()) << file.getFileName() << " was deleted";

    // A save's rescan removes the young one once it is old enough.
    ASSERT_TRUE (kept[0].setLastModificationTime (longAgo));
    ASSERT_TRUE (processor.manager->savePreset ("Second", {}));
    EXPECT_FALSE (kept[0].exists());
    EXPECT_EQ (userPresetCount(), 2);
}

TEST_F (UserPresetsFixture, SelectionByName)
{
    auto& manager = processor.createManager();

    EXPECT_TRUE (manager.loadPresetByName ("subtle lower voice", false));
    EXPECT_EQ (manager.getLoadedPreset().name, "SUBTLE LOWER VOICE");

    EXPECT_TRUE (manager.loadPresetByName ("Default", false));
    EXPECT_EQ (manager.getLoadedPreset().kind, PresetKind::defaultPreset);

    // A restored project naming a preset this library lacks shows no stale name.
    manager.takeNameChanged();
    EXPECT_FALSE (manager.loadPresetByName ("Deleted Long Ago", false));
    EXPECT_FALSE (manager.getLoadedPreset());
    EXPECT_FALSE (manager.getSelectedPreset());
    EXPECT_TRUE (manager.takeNameChanged());
    EXPECT_EQ (manager.getLoadedPresetName(), juce::String());
}

// A key taken before a rescan of the user folders (a list the editor read, then another
// instance or the user changed the folder) names the preset of the same file, or nothing: every
// action on a preset whose file went is refused with nothing changed, and one whose file stays
// acts on that file as before.
TEST_F (UserPresetsFixture, KeysTakenBeforeARescanFindTheSameFileOrNothing)
{
    juce::StringPairArray amount;
    amount.set ("Amount", "42");
    writeUserFile (userPresetFolder(), "Stays.cdprs", presetText ({ "for leads" }, amount));
    writeUserFile (userPresetFolder(), "Goes.cdprs", presetText ({}, {}));
    auto& manager = processor.createManager();
    const auto stays = find ("STAYS", PresetKind::user);
    const auto goes = find ("GOES", PresetKind::user);
    ASSERT_TRUE (stays);
    ASSERT_TRUE (goes);

    ASSERT_TRUE (userPresetFolder().getChildFile ("Goes.cdprs").deleteFile());
    writeUserFile (userPresetFolder(), "Arrives.cdprs", presetText ({}, {}));
    ASSERT_TRUE (manager.savePreset ("Saved", {})); // rescans the folder
    ASSERT_TRUE (find ("ARRIVES", PresetKind::user));
    ASSERT_FALSE (find ("GOES", PresetKind::user));

    const auto loadedBefore = manager.getLoadedPreset();
    const auto appliedBefore = processor.applyCount;
    EXPECT_FALSE (manager.loadPreset (goes));
    EXPECT_FALSE (manager.setFavouriteMark (goes, true));
    EXPECT_FALSE (manager.favouriteClicked (goes));
    EXPECT_FALSE (manager.isFavourite (goes));
    EXPECT_TRUE (manager.getCategories (goes).empty());
    EXPECT_FALSE (manager.deletePreset (goes));
    EXPECT_EQ (processor.applyCount, appliedBefore);
    EXPECT_EQ (manager.getLoadedPreset(), loadedBefore);
    EXPECT_FALSE (manager.hasPendingFavourites());

    EXPECT_EQ (manager.getCategories (stays), (std::vector<juce::String> { "for leads" }));
    EXPECT_TRUE (manager.setFavouriteMark (stays, true));
    EXPECT_TRUE (manager.favouriteClicked (stays));
    EXPECT_TRUE (manager.isFavourite (stays));
    ASSERT_TRUE (manager.loadPreset (stays));
    EXPECT_EQ (valueIn (processor.state, "Amount"), 42.0f);
    EXPECT_TRUE (manager.isLoaded (stays));
    EXPECT_TRUE (manager.deletePreset (stays));
    EXPECT_FALSE (userPresetFolder().getChildFile ("Stays.cdprs").exists());
}

TEST_F (UserPresetsFixture, LoadingTheLoadedPresetChangesNothing)
{
    auto& manager = processor.createManager();
    const auto loaded = manager.getLoadedPreset();
    manager.markModified();
    manager.takeNameChanged();

    EXPECT_FALSE (manager.loadPreset (loaded));
    EXPECT_TRUE (manager.isModified());
    EXPECT_FALSE (manager.takeNameChanged());

    EXPECT_TRUE (manager.loadPreset (find ("WOBBY", PresetKind::archive)));
    EXPECT_FALSE (manager.isModified());
    EXPECT_TRUE (manager.takeNameChanged());
    EXPECT_EQ (manager.getLoadedPresetName(), "WOBBY");

    EXPECT_TRUE (manager.loadPreset (manager.getPresets().front()));
    EXPECT_TRUE (processor.state.isEquivalentTo (manager.getDefaultState()));
}

// A fresh instance starts on the factory preset it is made with, also after the user saved a
// copy under that preset's name (the lookup by name used to find the user copy first).
TEST_F (UserPresetsFixture, AFreshInstanceStartsOnTheFactoryDefaultNotItsUserNamesake)
{
    auto& manager = processor.createManager();
    ASSERT_TRUE (manager.getLoadedPreset());
    const auto factoryAmount = valueIn (processor.state, "Amount");
    processor.setValue ("Amount", factoryAmount == 77.0f ? 11.0f : 77.0f);
    ASSERT_TRUE (manager.savePreset (FactoryPresets::defaultPresetName, {}));
    processor.destroyManager();

    FakeProcessor fresh (store);
    auto& freshManager = fresh.createManager();
    ASSERT_TRUE (freshManager.getLoadedPreset());
    EXPECT_EQ (freshManager.getLoadedPreset().kind, PresetKind::archive);
    EXPECT_EQ (valueIn (fresh.state, "Amount"), factoryAmount);
    fresh.destroyManager();
}

// A save that the disk cuts short (here a file-size limit) fails and says why: a preset saved
// over another keeps the other whole, a new one leaves no file, and no temporary stays.
TEST_F (UserPresetsFixture, ASaveCutShortKeepsWhatWasThere)
{
    auto& manager = processor.createManager();
    ASSERT_TRUE (manager.savePreset ("Kept", { "For Leads" }));
    const auto kept = userPresetFolder().getChildFile ("Kept.cdprs");
    juce::MemoryBlock before;
    ASSERT_TRUE (kept.loadFileAsData (before));
    const rlim_t limit = 1024;
    ASSERT_GT (before.getSize(), (size_t) limit);
    processor.setValue ("Cutoff", 1234.5f);

    for (const auto* name : { "Kept", "New" })
    {
        SCOPED_TRACE (name);
        const auto problem = filelimit::withFileSizeLimit (limit, [&]
                                                                  { return manager.savePreset (name, {}) ? 0 : (int) manager.getSaveProblem(); });
        EXPECT_EQ ((WriteProblem) problem, WriteProblem::fileTooLarge);
    }

    juce::MemoryBlock after;
    EXPECT_TRUE (kept.loadFileAsData (after) && after == before);
    EXPECT_FALSE (userPresetFolder().getChildFile ("New.cdprs").exists());
    EXPECT_EQ (userPresetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    ASSERT_TRUE (manager.savePreset ("New", {}));
    EXPECT_EQ (manager.getSaveProblem(), WriteProblem::none);
}

// A user preset file that is a link (presets kept in a repository and linked in) stays one when
// saved over: the file it leads to takes the new values, also one that does not exist yet. A
// link into a folder that does not exist is refused with the reason and creates nothing.
TEST_F (UserPresetsFixture, ASaveOverALinkWritesWhereItLeads)
{
    const auto shared = makerFolder().getChildFile ("shared presets");
    ASSERT_TRUE (shared.createDirectory() && userPresetFolder().createDirectory());
    ASSERT_TRUE (shared.getChildFile ("Linked.cdprs").replaceWithText (presetText ({}, {})));

    for (const auto* name : { "Linked", "Not Yet", "Nowhere" })
    {
        const auto folderOfTarget = juce::String (name) == "Nowhere" ? makerFolder().getChildFile ("gone") : shared;
        ASSERT_TRUE (folderOfTarget.getChildFile (juce::String (name) + ".cdprs")
                         .createSymbolicLink (userPresetFolder().getChildFile (juce::String (name) + ".cdprs"), false));
    }

    auto& manager = processor.createManager();
    processor.setValue ("Cutoff", 1234.5f);

    for (const auto* name : { "Linked", "Not Yet" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (manager.savePreset (name, {}));
        const auto link = userPresetFolder().getChildFile (juce::String (name) + ".cdprs");
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_TRUE (shared.getChildFile (juce::String (name) + ".cdprs").loadFileAsString().contains ("1234.5"));
        EXPECT_EQ (manager.getLoadedPreset(), find (juce::String (name).toUpperCase(), PresetKind::user));
    }

    EXPECT_FALSE (manager.savePreset ("Nowhere", {}));
    EXPECT_EQ (manager.getSaveProblem(), WriteProblem::brokenLink);
    EXPECT_TRUE (userPresetFolder().getChildFile ("Nowhere.cdprs").isSymbolicLink());
    EXPECT_FALSE (makerFolder().getChildFile ("gone").exists());
}

// A user preset kept as the user set it up: one made read-only is not saved over (the reason is
// given and the file keeps its bytes), one hard-linked from a shared folder is saved through
// both names, and a temporary a killed save left beside a linked preset's target goes as one
// beside a plain preset does.
TEST_F (UserPresetsFixture, ASaveKeepsThePresetAsTheUserSetItUp)
{
    const auto shared = makerFolder().getChildFile ("shared presets");
    ASSERT_TRUE (shared.createDirectory() && userPresetFolder().createDirectory());
    const auto readOnly = userPresetFolder().getChildFile ("Read Only.cdprs");
    ASSERT_TRUE (readOnly.replaceWithText (presetText ({}, {})));
    ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0444), 0);
    const auto hardLinked = shared.getChildFile ("Hard.cdprs");
    ASSERT_TRUE (hardLinked.replaceWithText (presetText ({}, {})));
    ASSERT_EQ (::link (hardLinked.getFullPathName().toRawUTF8(), userPresetFolder().getChildFile ("Hard.cdprs").getFullPathName().toRawUTF8()), 0);
    const auto linkedTarget = shared.getChildFile ("Linked.cdprs");
    ASSERT_TRUE (linkedTarget.replaceWithText (presetText ({}, {})));
    ASSERT_TRUE (linkedTarget.createSymbolicLink (userPresetFolder().getChildFile ("Linked.cdprs"), false));

    const auto longAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    const auto leftover = SafeFileWriter::temporaryFileFor (linkedTarget);
    ASSERT_TRUE (leftover.replaceWithText (presetText ({}, {})) && leftover.setLastModificationTime (longAgo));
    const auto young = SafeFileWriter::temporaryFileFor (linkedTarget);
    ASSERT_TRUE (young.replaceWithText (presetText ({}, {})));

    auto& manager = processor.createManager();
    EXPECT_FALSE (leftover.exists()) << "left behind beside the link's target";
    EXPECT_TRUE (young.existsAsFile()) << "a save under way lost its temporary";

    processor.setValue ("Cutoff", 1234.5f);
    const auto before = readOnly.loadFileAsString();
    EXPECT_FALSE (manager.savePreset ("Read Only", {}));
    EXPECT_EQ (manager.getSaveProblem(), WriteProblem::readOnly);
    EXPECT_EQ (readOnly.loadFileAsString(), before);

    ASSERT_TRUE (manager.savePreset ("Hard", {}));
    EXPECT_TRUE (hardLinked.loadFileAsString().contains ("1234.5")) << "the names were split";
}
