// Favourite marks of instances that share one HOME, through real settings files and a real
// lock: what a rescan shows, whose click wins, and what becomes of a deleted preset's star.

#include "platform/FileSizeLimit.h"
#include "platform/UserFileLock.h"
#include "processor/CobaltDriftProcessor.h"
#include "presets/FavouritesText.h"
#include "presets/SettingsFile.h"
#include "tests/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
// Points HOME at a new empty folder (below the run's own HOME) for its lifetime.
struct FavouritesHome : ::testing::Test
{
    void SetUp() override
    {
        previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        folder = juce::File (previous).getNonexistentChildFile ("favourites-home", {});
        ASSERT_TRUE (folder.createDirectory());
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ASSERT_TRUE (presets().createDirectory());
    }

    void TearDown() override
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File settings() const { return folder.getChildFile (".config/TORVIN/TORVIN Cobalt Drift.settings"); }
    juce::File presets() const { return folder.getChildFile ("Documents/TORVIN/TORVIN Cobalt Drift/Presets"); }
    juce::String kept() const { return SettingsFile (settings()).getValue ("favourites"); }

    void writePreset (const juce::String& name) const
    {
        ASSERT_TRUE (presets().getChildFile (name + ".cdprs").replaceWithText ("<plist><dict/></plist>"));
    }

    // An instance as a host makes it, after its first tick.
    static std::unique_ptr<CobaltDriftProcessor> instance()
    {
        auto processor = std::make_unique<CobaltDriftProcessor>();
        processor->presetManager->tick();
        return processor;
    }

    juce::File folder;
    juce::String previous;
};

// Clicks a listed preset's star as the browser does; what the library answered.
bool click (PresetManager& manager, const juce::String& name)
{
    const auto preset = presettest::findPreset (manager, name);
    EXPECT_TRUE (preset) << name;

    if (! preset)
        return false;

    manager.setFavouriteMark (preset, ! manager.isFavourite (preset));

    return manager.favouriteClicked (preset);
}

// Ticks until nothing waits to be written, or two seconds went by.
void tickUntilWritten (PresetManager& manager)
{
    for (int waited = 0; waited < 2000 && manager.hasPendingFavourites(); waited += 5)
    {
        manager.tick();
        juce::Thread::sleep (5);
    }
}
} // namespace

// The settings keep A1 alone; another instance takes its star away (the text becomes empty),
// removes the key, or the file goes. A rescan here shows no star, and the next star writes only itself.
TEST_F (FavouritesHome, ARescanShowsWhatIsKeptEvenWhenNothingIs)
{
    struct Row
    {
        const char* name;
        std::function<void (const FavouritesHome&)> takeAway;
    };

    const Row rows[] = {
        { "another instance unstarred it", [] (const FavouritesHome&)
          {
              auto other = instance();
              EXPECT_TRUE (click (*other->presetManager, "A1"));
              tickUntilWritten (*other->presetManager);
          } },
        { "the key is gone", [] (const FavouritesHome& home)
          { EXPECT_TRUE (home.settings().replaceWithText ("<PROPERTIES><VALUE name=\"other\" val=\"kept\"/></PROPERTIES>")); } },
        { "the settings file is deleted", [] (const FavouritesHome& home) { EXPECT_TRUE (home.settings().deleteFile()); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        settings().deleteFile();
        writePreset ("A1");
        writePreset ("A2");
        auto a = instance();
        auto& manager = *a->presetManager;
        ASSERT_TRUE (click (manager, "A1"));
        tickUntilWritten (manager);
        ASSERT_EQ (kept(), "USER/A1\n");

        row.takeAway (*this);
        EXPECT_EQ (kept(), "");

        manager.restoreFavourites();
        EXPECT_TRUE (presettest::favouriteNames (manager).empty()) << "A still shows a star nothing keeps";

        ASSERT_TRUE (click (manager, "A2"));
        tickUntilWritten (manager);
        EXPECT_EQ (kept(), "USER/A2\n");
        EXPECT_EQ (presettest::favouriteNames (manager), std::vector<juce::String> { "A2" });
    }
}

// A stars SHAKY while another instance holds the lock; B then stars and unstars it. A's star,
// written last, must not undo B's later click: the file and A both show no star.
TEST_F (FavouritesHome, TheLaterClickWinsNotTheLaterWrite)
{
    auto a = instance(), b = instance();
    auto& first = *a->presetManager;
    auto& second = *b->presetManager;

    {
        ASSERT_TRUE (settings().getParentDirectory().createDirectory());
        const UserFileLock busy (SettingsFile (settings()).getLockFile(), 0);
        ASSERT_TRUE (busy.isLocked());
        ASSERT_TRUE (click (first, "SHAKY"));
        first.tick();
        ASSERT_TRUE (first.hasPendingFavourites()) << "the star was written past a held lock";
    }

    juce::Thread::sleep (5);
    ASSERT_TRUE (click (second, "SHAKY"));
    tickUntilWritten (second);
    juce::Thread::sleep (5);
    ASSERT_TRUE (click (second, "SHAKY"));
    tickUntilWritten (second);
    ASSERT_EQ (kept(), "");

    tickUntilWritten (first);
    EXPECT_EQ (kept(), "") << "the earlier click was written over the later one";
    EXPECT_TRUE (presettest::favouriteNames (first).empty()) << "A shows what the file does not hold";
    second.restoreFavourites();
    EXPECT_TRUE (presettest::favouriteNames (second).empty());
}

// A deleted preset's star never comes back: (a) deleted while another instance holds the lock,
// the key goes once the lock is free, with no notice about the star of a preset that is gone,
// and a new preset of that name has no star; (b) an instance whose list still shows a preset
// another instance deleted cannot star it: the click is refused and its list rescanned.
TEST_F (FavouritesHome, ADeletedPresetsStarNeverComesBack)
{
    writePreset ("A1");
    writePreset ("P4");
    auto a = instance(), b = instance();
    auto& first = *a->presetManager;
    auto& second = *b->presetManager;
    first.setFavouritesRetryMilliseconds (0);
    ASSERT_TRUE (click (first, "A1"));
    tickUntilWritten (first);
    ASSERT_EQ (kept(), "USER/A1\n");

    {
        const UserFileLock busy (SettingsFile (settings()).getLockFile(), 0);
        ASSERT_TRUE (busy.isLocked());
        ASSERT_TRUE (first.deletePreset (presettest::findPreset (first, "A1")));

        for (int i = 0; i < 10; ++i)
        {
            first.tick();
            juce::Thread::sleep (5);
        }

        EXPECT_EQ (first.takeFavouritesProblem(), "") << "a notice about a preset that is gone";
        EXPECT_EQ (kept(), "USER/A1\n");
    }

    tickUntilWritten (first);
    EXPECT_EQ (kept(), "");
    ASSERT_TRUE (first.savePreset ("A1", {}));
    EXPECT_TRUE (presettest::favouriteNames (first).empty()) << "the new A1 inherits the star";

    ASSERT_TRUE (presettest::findPreset (second, "P4"));
    ASSERT_TRUE (first.deletePreset (presettest::findPreset (first, "P4")));
    EXPECT_FALSE (click (second, "P4")) << "a star for a preset that is gone was taken";
    EXPECT_FALSE (presettest::findPreset (second, "P4")) << "the list was not rescanned";
    tickUntilWritten (second);
    EXPECT_EQ (kept(), "");
}

// Instances closed one after another while another process holds the lock share one wait, not
// one each. What they could not write is lost with them, a deleted preset's removal among it;
// a new preset saved under that name still starts without the old star.
TEST_F (FavouritesHome, ClosingInstancesShareOneWaitForABusyLock)
{
    writePreset ("A1");
    auto keeper = instance();
    auto& manager = *keeper->presetManager;
    ASSERT_TRUE (click (manager, "A1"));
    tickUntilWritten (manager);
    ASSERT_EQ (kept(), "USER/A1\n");

    std::vector<std::unique_ptr<CobaltDriftProcessor>> closing;

    for (int i = 0; i < 4; ++i)
        closing.push_back (instance());

    {
        const UserFileLock busy (SettingsFile (settings()).getLockFile(), 0);
        ASSERT_TRUE (busy.isLocked());
        ASSERT_TRUE (closing.front()->presetManager->deletePreset (presettest::findPreset (*closing.front()->presetManager, "A1")));

        for (auto& processor : closing)
            ASSERT_TRUE (click (*processor->presetManager, "SHAKY"));

        const auto waitsBefore = PresetManager::closingLockWaits();
        closing.clear();
        EXPECT_LE (PresetManager::closingLockWaits() - waitsBefore, 1) << "each closing instance waited for the lock";
    }

    EXPECT_EQ (kept(), "USER/A1\n");
    ASSERT_TRUE (manager.savePreset ("A1", {}));
    EXPECT_TRUE (presettest::favouriteNames (manager).empty()) << "the new A1 inherits the star";
    tickUntilWritten (manager);
    EXPECT_EQ (kept(), "");
}

// A settings file damaged by the user's tools (a copy cut short in a key after the favourites,
// text after the closing tag, a merge-conflict block) still shows its stars. The browser is told
// once that it was damaged, what was recovered and where the damaged file went; the next star
// keeps the recovered favourites and key. When the first write after the damage is a star, or
// the lock is busy at first, the notice still comes once.
TEST_F (FavouritesHome, ADamagedSettingsFileKeepsItsStarsAndSaysSoOnce)
{
    const auto good = SettingsFile::serialise ({ { "favourites", "FACTORY/SHAKY\nFACTORY/WOBBY\n" }, { "other", "kept" }, { "window", "1200x800" } })
                          .toString();
    const auto favouritesLine = good.fromFirstOccurrenceOf ("  <VALUE name=\"favourites\"", true, false).upToFirstOccurrenceOf ("\n", true, false);

    struct Row
    {
        const char* name;
        juce::String text;
        const char* recovered;
        bool starFirst = false, lockBusyAtFirst = false;
    };

    for (const auto& row : { Row { "cut in the last value", good.upToLastOccurrenceOf ("1200x", true, false),
                                   "2 favourites and 1 other setting were recovered from it; 1 other entry could not be read" },
                             Row { "text after the closing tag", good + ">>>>>>> theirs\n", "2 favourites and 2 other settings were recovered from it", true },
                             Row { "a merge-conflict block",
                                   good.replace (favouritesLine, "<<<<<<< ours\n" + favouritesLine + "=======\n" + favouritesLine.replace ("WOBBY", "PEW PEW")
                                                                     + ">>>>>>> theirs\n"),
                                   "2 favourites and 2 other settings were recovered from it; 1 other entry could not be read", false, true } })
    {
        SCOPED_TRACE (row.name);
        settings().getParentDirectory().deleteRecursively();
        ASSERT_TRUE (settings().getParentDirectory().createDirectory());
        ASSERT_TRUE (settings().replaceWithData (row.text.toRawUTF8(), row.text.getNumBytesAsUTF8()));

        auto processor = instance();
        auto& manager = *processor->presetManager;
        auto names = presettest::favouriteNames (manager);
        std::sort (names.begin(), names.end());
        EXPECT_EQ (names, (std::vector<juce::String> { "SHAKY", "WOBBY" }));

        if (row.lockBusyAtFirst)
        {
            const UserFileLock busy (SettingsFile (settings()).getLockFile(), 0);
            ASSERT_TRUE (busy.isLocked());
            EXPECT_EQ (manager.takeSettingsNotice(), "");
        }

        if (row.starFirst)
        {
            ASSERT_TRUE (click (manager, "PEW PEW"));
            tickUntilWritten (manager);
        }

        juce::String notice;

        for (int waited = 0; waited < 3000 && notice.isEmpty(); waited += 10, juce::Thread::sleep (10))
            notice = manager.takeSettingsNotice();

        EXPECT_EQ (notice, "The settings file was damaged. " + juce::String (row.recovered)
                               + "; the damaged file is kept as ~/.config/TORVIN/TORVIN Cobalt Drift.settings.damaged.");
        EXPECT_EQ (manager.takeSettingsNotice(), "") << "told twice";
        EXPECT_EQ (settings().getSiblingFile (settings().getFileName() + ".damaged").loadFileAsString(), row.text);

        if (! row.starFirst)
        {
            ASSERT_TRUE (click (manager, "PEW PEW"));
            tickUntilWritten (manager);
        }

        EXPECT_EQ (kept(), "FACTORY/SHAKY\nFACTORY/WOBBY\nFACTORY/PEW PEW\n");
        EXPECT_EQ (SettingsFile (settings()).getValue ("other"), "kept");
    }
}

// A damaged settings file that cannot be replaced now (a file-size limit here; a full disk
// acts the same) is told once, with what was recovered and why, and stays as it was.
TEST_F (FavouritesHome, ADamagedSettingsFileThatCannotBeReplacedIsToldWhy)
{
    juce::String favourites;

    for (int i = 0; i < 99; ++i)
        favourites << "USER/A preset with a long name, number " << i << "\n";

    const auto text = SettingsFile::serialise ({ { "favourites", favourites }, { "other", "kept" } }).toString() + ">>>>>>> theirs\n";
    ASSERT_TRUE (settings().getParentDirectory().createDirectory());
    ASSERT_TRUE (settings().replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    ASSERT_GT (text.getNumBytesAsUTF8(), 4096u);

    auto processor = instance();
    auto& manager = *processor->presetManager;
    ASSERT_TRUE (manager.waitForCategoryScan (5000));

    const auto told = filelimit::withFileSizeLimit (4096, [&]
    {
        const auto notice = manager.takeSettingsNotice();
        return notice == "The settings file is damaged. 99 favourites and 1 other setting were recovered from it, but it cannot be "
                         "replaced: the file is too large to be written here."
                   && manager.takeSettingsNotice().isEmpty() ? 1 : 0;
    });

    EXPECT_EQ (told, 1);
    EXPECT_EQ (settings().loadFileAsString(), text);
    EXPECT_EQ (settings().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 2) << "the file and its lock, nothing else";
}

// One favourite of 22 with a byte an editor saving Latin-1 writes, or with a NUL, hides none of
// the other 21: they show, the notice says what was recovered and what was not, and the next
// write keeps them while the damaged copy keeps the bad line.
TEST_F (FavouritesHome, OneUnreadableFavouriteHidesNoOther)
{
    std::vector<juce::String> lines, names;

    {
        auto processor = instance();

        // The test runs under the library's lock: it gathers the names and matches none.
        processor->presetManager->findPreset ([&] (const Preset& preset)
        {
            if (preset.kind == PresetKind::archive && lines.size() < 22)
            {
                lines.push_back (preset.directory->name + "/" + preset.name);
                names.push_back (preset.name);
            }
            return false;
        });
    }

    ASSERT_EQ (lines.size(), 22u);
    juce::String favourites;

    for (const auto& line : lines)
        favourites << line << "\n";

    const auto good = std::string (SettingsFile::serialise ({ { "favourites", favourites } }).toString().toRawUTF8());
    const auto bad = lines[7].toStdString() + "&#10;";

    for (const auto& [name, replacement] : { std::pair<const char*, std::string> { "a Latin-1 byte", lines[7].toStdString() + "\xe9&#10;" },
                                             std::pair<const char*, std::string> { "a NUL", lines[7].toStdString().insert (9, 1, '\0') + "&#10;" } })
    {
        SCOPED_TRACE (name);
        settings().getParentDirectory().deleteRecursively();
        ASSERT_TRUE (settings().getParentDirectory().createDirectory());
        auto bytes = good;
        ASSERT_NE (bytes.find (bad), std::string::npos);
        bytes.replace (bytes.find (bad), bad.size(), replacement);
        ASSERT_TRUE (settings().replaceWithData (bytes.data(), bytes.size()));

        auto processor = instance();
        auto& manager = *processor->presetManager;
        auto shown = presettest::favouriteNames (manager);
        auto expected = names;
        expected.erase (expected.begin() + 7);
        std::sort (shown.begin(), shown.end());
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (shown, expected);

        juce::String notice;

        for (int waited = 0; waited < 3000 && notice.isEmpty(); waited += 10, juce::Thread::sleep (10))
            notice = manager.takeSettingsNotice();

        EXPECT_EQ (notice, "The settings file was damaged. 21 favourites were recovered from it; 1 line of favourites could not be read; "
                           "the damaged file is kept as ~/.config/TORVIN/TORVIN Cobalt Drift.settings.damaged.");
        juce::MemoryBlock aside;
        ASSERT_TRUE (settings().getSiblingFile (settings().getFileName() + ".damaged").loadFileAsData (aside));
        EXPECT_EQ (aside, juce::MemoryBlock (bytes.data(), bytes.size()));
        EXPECT_EQ (FavouritesText::parse (kept()).size(), 21u);
    }
}

// A settings file that cannot be followed is told when the browser first asks, not only when a
// star goes back; an empty one is a settings file with nothing in it, no damage.
TEST_F (FavouritesHome, ASettingsFileThatCannotBeFollowedIsToldAtOnce)
{
    struct Row
    {
        const char* name;
        const char* linkTarget; // nullptr: an empty file
        juce::String notice;
    };

    for (const auto& row : { Row { "a circle of links", "TORVIN Cobalt Drift.settings",
                                   "The settings file cannot be read: the file is a link that leads round in a circle. Stars cannot be kept until it can be." },
                             Row { "a link into a missing folder", "missing/settings.xml",
                                   "The settings file cannot be read: the file is a link into ~/.config/TORVIN/missing, a folder that does not exist. "
                                   "Stars cannot be kept until it can be." },
                             Row { "an empty file", nullptr, "" } })
    {
        SCOPED_TRACE (row.name);
        settings().getParentDirectory().deleteRecursively();
        ASSERT_TRUE (settings().getParentDirectory().createDirectory());

        if (row.linkTarget != nullptr)
            ASSERT_EQ (::symlink (row.linkTarget, settings().getFullPathName().toRawUTF8()), 0);
        else
            ASSERT_TRUE (settings().create());

        auto processor = instance();
        auto& manager = *processor->presetManager;
        EXPECT_EQ (manager.takeSettingsNotice(), row.notice);
        EXPECT_EQ (manager.takeSettingsNotice(), "") << "told twice";
        EXPECT_FALSE (settings().getSiblingFile (settings().getFileName() + ".damaged").exists());
    }
}

// Another instance taking the lock again and again (held 30 ms, let go for 2 ms, never past the
// limit) makes no star go back: a write tried again waits for the moment the lock is let go.
TEST_F (FavouritesHome, NoStarIsGivenUpWhileTheLockIsOnlyBusy)
{
    ASSERT_TRUE (settings().getParentDirectory().createDirectory());
    auto processor = instance();
    auto& manager = *processor->presetManager;
    std::atomic<bool> stop { false };
    std::thread locker ([&]
    {
        const auto lockFile = SettingsFile (settings()).getLockFile();

        while (! stop)
        {
            {
                const UserFileLock held (lockFile, 1000);
                juce::Thread::sleep (30);
            }

            juce::Thread::sleep (2);
        }
    });

    int givenUp = 0;

    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE (click (manager, i % 2 == 0 ? "SHAKY" : "WOBBY"));

        while (manager.hasPendingFavourites())
        {
            manager.tick();
            juce::Thread::sleep (1);
        }

        givenUp += manager.takeFavouritesProblem().isNotEmpty() ? 1 : 0;
    }

    stop = true;
    locker.join();
    EXPECT_EQ (givenUp, 0);
    EXPECT_EQ (kept(), "");
}
