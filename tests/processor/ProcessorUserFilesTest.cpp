// What the instance reads when a host creates it (the per-user settings file, the user preset
// folder) may be anything a user or a broken tool left there. Each case is made in a HOME of
// its own; creation must end at once with a working instance, whatever it found.

#include "platform/UserFileLock.h"
#include "processor/CobaltDriftProcessor.h"
#include "presets/SettingsFile.h"
#include "tests/presets/PresetTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <sys/stat.h>

namespace
{
// Points HOME at a new empty folder for its lifetime (the folders of the plug-in follow HOME).
class ScopedHome
{
public:
    ScopedHome() : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
    {
        folder = juce::File::createTempFile ("cobalt-home");
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File settings() const { return folder.getChildFile (".config/TORVIN/TORVIN Cobalt Drift.settings"); }
    juce::File presets() const { return folder.getChildFile ("Documents/TORVIN/TORVIN Cobalt Drift/Presets"); }

    juce::File folder;

private:
    juce::String previous;
};

// Creates the processor on a thread of its own; null when that takes longer than limit (the
// thread is then left behind: it is stuck in the plug-in).
std::unique_ptr<CobaltDriftProcessor> createWithin (std::chrono::milliseconds limit)
{
    auto done = std::make_shared<std::promise<CobaltDriftProcessor*>>();
    auto created = done->get_future();
    std::thread ([done] { done->set_value (new CobaltDriftProcessor()); }).detach();

    if (created.wait_for (limit) != std::future_status::ready)
        return nullptr;

    return std::unique_ptr<CobaltDriftProcessor> (created.get());
}

// Prepares and renders a second of a sine; true when every sample is finite and some sound came out.
bool rendersFiniteAudio (CobaltDriftProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double energy = 0.0;
    bool finite = true;

    for (int block = 0; block < 94; ++block)
    {
        for (int i = 0; i < 512; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (block * 512 + i) / 48000.0));

        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
            {
                const auto s = buffer.getSample (c, i);
                finite = finite && std::isfinite (s);
                energy += (double) s * s;
            }
    }

    return finite && energy > 1.0;
}

// Clicks a preset's star as the browser's star button does.
void click (PresetManager& manager, const juce::String& name)
{
    const auto preset = presettest::findPreset (manager, name);
    ASSERT_TRUE (preset) << name;

    manager.setFavouriteMark (preset, ! manager.isFavourite (preset));

    manager.favouriteClicked (preset);
}

// Stars a preset with a click, then lets the library's next tick write it.
void star (PresetManager& manager, const juce::String& name)
{
    const auto preset = presettest::findPreset (manager, name);
    ASSERT_TRUE (preset) << name;
    ASSERT_FALSE (preset.favourite) << name;
    click (manager, name);
    manager.tick();
}

const char* const goodSettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                 "  <VALUE name=\"favourites\" val=\"FACTORY/SHAKY&#10;\"/>\n"
                                 "  <VALUE name=\"other\" val=\"kept\"/>\n</PROPERTIES>\n";
constexpr auto creationLimit = std::chrono::milliseconds (2000);
} // namespace

// The files of the findings, each in a fresh HOME: the instance is created within the
// limit, renders finite audio and keeps the user's other settings; a damaged settings file is
// set aside (never deleted) at the next write, which then succeeds.
TEST (ProcessorUserFiles, HostileFilesNeitherCrashNorBlockCreation)
{
    struct Row
    {
        const char* name;
        std::function<void (const ScopedHome&)> make;
        bool settingsDamaged;
    };

    const Row rows[] = {
        { "settings: text then nested elements in a value",
          [] (const ScopedHome& home) {
              home.settings().replaceWithText ("<PROPERTIES><VALUE name=\"k\"><a>t<b><c/></b></a></VALUE>"
                                               "<VALUE name=\"favourites\" val=\"FACTORY/SHAKY&#10;\"/>"
                                               "<VALUE name=\"other\" val=\"kept\"/></PROPERTIES>");
          },
          true },
        { "settings: a link to /dev/zero",
          [] (const ScopedHome& home) { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (home.settings(), true)); }, true },
        { "settings: a FIFO",
          [] (const ScopedHome& home) { ASSERT_EQ (mkfifo (home.settings().getFullPathName().toRawUTF8(), 0600), 0); }, true },
        { "presets: a FIFO and a link to /dev/zero named as presets",
          [] (const ScopedHome& home) {
              home.settings().replaceWithText (goodSettings);
              ASSERT_TRUE (home.presets().createDirectory());
              ASSERT_EQ (mkfifo (home.presets().getChildFile ("x.cdprs").getFullPathName().toRawUTF8(), 0600), 0);
              ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (home.presets().getChildFile ("z.cdprs"), true));
              home.presets().getChildFile ("Mine.cdprs").replaceWithText ("<plist><dict/></plist>");
          },
          false },
        { "the desktop's folder list: a FIFO",
          [] (const ScopedHome& home) {
              home.settings().replaceWithText (goodSettings);
              ASSERT_EQ (mkfifo (home.folder.getChildFile (".config/user-dirs.dirs").getFullPathName().toRawUTF8(), 0600), 0);
          },
          false },
        { "the desktop's folder list: a link to /dev/zero",
          [] (const ScopedHome& home) {
              home.settings().replaceWithText (goodSettings);
              ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (home.folder.getChildFile (".config/user-dirs.dirs"), true));
          },
          false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const ScopedHome home;
        ASSERT_TRUE (home.settings().getParentDirectory().createDirectory());
        row.make (home);

        auto processor = createWithin (creationLimit);
        ASSERT_NE (processor, nullptr) << "creation is stuck";
        EXPECT_TRUE (rendersFiniteAudio (*processor));

        auto& manager = *processor->presetManager;
        EXPECT_FALSE (presettest::findPreset (manager, "X")) << "a FIFO was listed as a preset";
        EXPECT_FALSE (presettest::findPreset (manager, "Z")) << "a device was listed as a preset";

        // The first tick restores the favourites from whatever could be read.
        processor->presetManager->tick();
        const bool favouritesReadable = juce::String (row.name).contains ("nested") || ! row.settingsDamaged;
        EXPECT_EQ (presettest::favouriteNames (manager), favouritesReadable ? std::vector<juce::String> { "SHAKY" } : std::vector<juce::String> {});

        star (manager, "WOBBY");
        processor.reset();

        SettingsFile settings (home.settings());
        EXPECT_FALSE (settings.isDamaged());
        EXPECT_TRUE (settings.getValue ("favourites").contains ("FACTORY/WOBBY"));
        EXPECT_EQ (settings.getValue ("other"), favouritesReadable ? "kept" : "");

        const auto aside = home.settings().getSiblingFile (home.settings().getFileName() + ".damaged");
        EXPECT_EQ (aside.exists() || aside.isSymbolicLink(), row.settingsDamaged);
    }
}

// One instance stuck on its user's settings (its lock held for good, a FIFO at the path) holds
// up neither another instance of that user nor one with another HOME, nor their writes.
TEST (ProcessorUserFiles, AStuckInstanceHoldsUpNoOther)
{
    std::unique_ptr<UserFileLock> stuck;

    {
        const ScopedHome first;
        ASSERT_TRUE (first.settings().getParentDirectory().createDirectory());
        ASSERT_EQ (mkfifo (first.settings().getFullPathName().toRawUTF8(), 0600), 0);
        stuck = std::make_unique<UserFileLock> (SettingsFile (first.settings()).getLockFile(), 0);
        ASSERT_TRUE (stuck->isLocked());

        auto sameUser = createWithin (creationLimit);
        ASSERT_NE (sameUser, nullptr) << "creation waited for the stuck instance";
        EXPECT_TRUE (rendersFiniteAudio (*sameUser));

        {
            const ScopedHome second;
            auto other = createWithin (creationLimit);
            ASSERT_NE (other, nullptr) << "creation in another HOME waited for the stuck instance";
            EXPECT_TRUE (rendersFiniteAudio (*other));
            star (*other->presetManager, "WOBBY");
            EXPECT_EQ (SettingsFile (second.settings()).getValue ("favourites"), "FACTORY/WOBBY\n");
        }

        // This user's write gives up after the lock's timeout and keeps the mark in memory.
        star (*sameUser->presetManager, "SHAKY");
        EXPECT_EQ (presettest::favouriteNames (*sameUser->presetManager), (std::vector<juce::String> { "SHAKY" }));
        sameUser.reset();
        stuck.reset();
    }
}

namespace
{
// The favourites the settings file keeps now, as a new instance would read them.
juce::String keptFavourites (const ScopedHome& home)
{
    return SettingsFile (home.settings()).getValue ("favourites");
}

// The file whose appearance makes the process holding the lock let it go.
juce::File letGo (const juce::File& lock)
{
    return lock.getSiblingFile ("let go");
}

// Lets the preset library tick until the settings file keeps the text, or five seconds went by.
void tickUntilKept (CobaltDriftProcessor& processor, const ScopedHome& home, const juce::String& text)
{
    for (int waited = 0; waited < 5000 && ! keptFavourites (home).contains (text); waited += 20)
    {
        processor.presetManager->tick();
        juce::Thread::sleep (20);
    }
}
} // namespace

// A user with one favourite (WOBBY) sets a star while the favourites cannot be written (the
// settings lock held by another process for a while; a FIFO, a folder or a link at the lock
// file's path). The star stays on screen, survives the rescan of a save (which reads the kept
// favourites again), and is written as soon as it can be, merged like any other change: the star
// set after it does not take it away, and the next instance shows all three. Whatever stood at
// the lock file's path is moved aside, not deleted.
TEST (ProcessorUserFiles, AStarNotWrittenAtOnceIsWrittenOnceItCanBe)
{
    struct Row
    {
        const char* name;
        std::function<void (const juce::File& lock, juce::ChildProcess& holder)> make;
        bool heldForAWhile; // the first write finds the lock busy
    };

    const Row rows[] = {
        { "another process holds the lock until it is let go",
          [] (const juce::File& lock, juce::ChildProcess& holder) {
              ASSERT_TRUE (holder.start (juce::StringArray { "flock", lock.getFullPathName(), "sh", "-c",
                                                             "while [ ! -e \"$0\" ]; do sleep 0.02; done",
                                                             letGo (lock).getFullPathName() }));
              for (int waited = 0; UserFileLock (lock, 0).isLocked() && waited < 5000; waited += 10)
                  juce::Thread::sleep (10);
              ASSERT_FALSE (UserFileLock (lock, 0).isLocked());
          },
          true },
        { "the lock file is a FIFO",
          [] (const juce::File& lock, juce::ChildProcess&) { ASSERT_EQ (mkfifo (lock.getFullPathName().toRawUTF8(), 0600), 0); }, false },
        { "the lock file is a folder", [] (const juce::File& lock, juce::ChildProcess&) { ASSERT_TRUE (lock.createDirectory()); }, false },
        { "the lock file is a link to /dev/null",
          [] (const juce::File& lock, juce::ChildProcess&) { ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (lock, true)); }, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const ScopedHome home;
        ASSERT_TRUE (home.settings().getParentDirectory().createDirectory());
        ASSERT_TRUE (home.settings().replaceWithText ("<PROPERTIES><VALUE name=\"favourites\" val=\"FACTORY/WOBBY&#10;\"/></PROPERTIES>"));
        const auto lock = SettingsFile (home.settings()).getLockFile();
        juce::ChildProcess holder;
        row.make (lock, holder);

        auto processor = std::make_unique<CobaltDriftProcessor>();
        processor->presetManager->tick();
        auto& manager = *processor->presetManager;
        const std::vector<juce::String> both { "ALIEN ABDUCTION", "WOBBY" };

        star (manager, "ALIEN ABDUCTION");
        EXPECT_EQ (presettest::favouriteNames (manager), both);

        if (row.heldForAWhile)
        {
            EXPECT_FALSE (keptFavourites (home).contains ("ALIEN ABDUCTION")) << "the lock was not held";
        }

        // A save rescans the user folder and restores the marks from the settings file.
        ASSERT_TRUE (manager.savePreset ("Rescanned", {}));
        EXPECT_EQ (presettest::favouriteNames (manager), both);

        if (row.heldForAWhile)
        {
            ASSERT_TRUE (letGo (lock).create());
        }

        tickUntilKept (*processor, home, "FACTORY/ALIEN ABDUCTION");
        star (manager, "SHAKY");
        processor.reset();
        holder.waitForProcessToFinish (10000);

        EXPECT_EQ (keptFavourites (home), "FACTORY/WOBBY\nFACTORY/ALIEN ABDUCTION\nFACTORY/SHAKY\n");
        EXPECT_TRUE (lock.existsAsFile() && ! lock.isSymbolicLink());

        if (! row.heldForAWhile)
        {
            const auto aside = lock.getSiblingFile (lock.getFileName() + ".damaged");
            EXPECT_TRUE (aside.exists() || aside.isSymbolicLink()) << "what stood at the lock's path was not kept";
        }

        CobaltDriftProcessor restarted;
        restarted.presetManager->tick();
        EXPECT_EQ (presettest::favouriteNames (*restarted.presetManager), (std::vector<juce::String> { "ALIEN ABDUCTION", "SHAKY", "WOBBY" }));
    }
}

// A star that still cannot be written once its retry time is over goes back, and the user is
// told why; no instance then shows a star the settings file does not keep.
TEST (ProcessorUserFiles, AStarThatCannotBeWrittenGoesBackWithTheReason)
{
    struct Row
    {
        const char* name;
        std::function<std::unique_ptr<UserFileLock> (const ScopedHome&)> make;
        const char* reason;
    };

    const Row rows[] = {
        { "another instance keeps the lock",
          [] (const ScopedHome& home) {
              EXPECT_TRUE (home.settings().getParentDirectory().createDirectory());
              return std::make_unique<UserFileLock> (SettingsFile (home.settings()).getLockFile(), 0);
          },
          "busy" },
        { "a file stands where the settings folder goes",
          [] (const ScopedHome& home) {
              EXPECT_TRUE (home.folder.getChildFile (".config").createDirectory());
              EXPECT_TRUE (home.settings().getParentDirectory().replaceWithText ("x"));
              return std::unique_ptr<UserFileLock>();
          },
          "folder" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const ScopedHome home;
        auto holder = row.make (home);

        {
            CobaltDriftProcessor processor;
            processor.presetManager->tick();
            auto& manager = *processor.presetManager;
            manager.setFavouritesRetryMilliseconds (0);

            click (manager, "SHAKY");
            EXPECT_EQ (presettest::favouriteNames (manager), std::vector<juce::String> { "SHAKY" }) << "the star is shown while it waits";

            processor.presetManager->tick();
            EXPECT_TRUE (presettest::favouriteNames (manager).empty()) << "the star stayed though it was not saved";
            EXPECT_TRUE (manager.takeListChanged());
            const auto problem = manager.takeFavouritesProblem();
            EXPECT_TRUE (problem.contains ("SHAKY") && problem.contains (row.reason)) << problem;
            EXPECT_TRUE (manager.takeFavouritesProblem().isEmpty()) << "told twice";
        }

        holder.reset();
        CobaltDriftProcessor restarted;
        restarted.presetManager->tick();
        EXPECT_TRUE (presettest::favouriteNames (*restarted.presetManager).empty());
    }
}

// Favourites of user presets whose names hold a quote, a control character or a line feed all
// come back in a new instance, and none takes another with it.
TEST (ProcessorUserFiles, FavouritesOfAnyNameSurviveARestart)
{
    const ScopedHome home;
    ASSERT_TRUE (home.presets().createDirectory());
    const juce::StringArray names { "\"Quoted", "Alpha", "Zed", juce::String ("ctl") + juce::String::charToString (1) + "char", "new\nline" };

    for (const auto& name : names)
        ASSERT_TRUE (home.presets().getChildFile (name + ".cdprs").replaceWithText ("<plist><dict/></plist>")) << name;

    std::vector<juce::String> expected;

    {
        CobaltDriftProcessor processor;
        processor.presetManager->tick();

        for (const auto& name : names)
        {
            star (*processor.presetManager, name.toUpperCase());
            expected.push_back (name.toUpperCase());
        }
    }

    std::sort (expected.begin(), expected.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });
    EXPECT_FALSE (SettingsFile (home.settings()).isDamaged());

    CobaltDriftProcessor restarted;
    restarted.presetManager->tick();
    auto marked = presettest::favouriteNames (*restarted.presetManager);
    std::sort (marked.begin(), marked.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });
    EXPECT_EQ (marked, expected);
}

// Two instances of one HOME (two tracks of one project): a file another instance saved, or the
// user copied in, counts as existing the moment a save asks, though this instance's list
// predates it.
TEST (ProcessorUserFiles, ASaveSeesFilesOtherInstancesWrote)
{
    const ScopedHome home;
    CobaltDriftProcessor a, b;
    EXPECT_FALSE (b.presetManager->userPresetFileExists ("Shared Name"));

    ASSERT_TRUE (a.presetManager->savePreset ("Shared Name", {}));
    EXPECT_FALSE (presettest::findPreset (*b.presetManager, "SHARED NAME"));
    EXPECT_TRUE (b.presetManager->userPresetFileExists ("Shared Name"));
    EXPECT_TRUE (b.presetManager->userPresetFileExists ("shared name"));

    ASSERT_TRUE (home.presets().getChildFile ("Copied In.cdprs").replaceWithText ("<plist><dict/></plist>"));
    EXPECT_TRUE (b.presetManager->userPresetFileExists ("Copied In"));
    EXPECT_FALSE (b.presetManager->userPresetFileExists ("Nobody"));
}

// Every reader meets an allocation failure (a large settings value, a large user preset, a
// large host state, each read while allocations of their size fail): no exception reaches the
// host, and the instance goes on working.
TEST (ProcessorUserFiles, ReadersRunningOutOfMemoryLeaveAWorkingInstance)
{
    const ScopedHome home;
    constexpr unsigned long failFrom = 600 * 1024;
    const auto big = juce::String::repeatedString ("x", 700 * 1024);

    ASSERT_TRUE (home.settings().getParentDirectory().createDirectory());
    ASSERT_TRUE (home.settings().replaceWithText ("<PROPERTIES><VALUE name=\"favourites\" val=\"FACTORY/SHAKY&#10;\"/>"
                                                  "<VALUE name=\"big\" val=\"" + big + "\"/></PROPERTIES>"));
    ASSERT_TRUE (home.presets().createDirectory());
    ASSERT_TRUE (home.presets().getChildFile ("Big.cdprs").replaceWithText ("<plist><dict><key>Categories</key><array><string>" + big
                                                                             + "</string></array></dict></plist>"));

    juce::MemoryBlock bigState;
    juce::XmlElement stateElement ("Parameters");
    stateElement.setAttribute ("PresetName", big);
    juce::AudioProcessor::copyXmlToBinary (stateElement, bigState);

    std::unique_ptr<CobaltDriftProcessor> processor;

    {
        const AllocationFailure failure (failFrom);
        processor = std::make_unique<CobaltDriftProcessor>();
        processor->presetManager->tick();
        EXPECT_TRUE (processor->presetManager->waitForCategoryScan (20000));
        EXPECT_TRUE (processor->presetManager->loadPresetByName ("Big", true));

        processor->setStateInformation (bigState.getData(), (int) bigState.getSize());
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        EXPECT_GT (saved.getSize(), 0u);

        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        delete processor->createEditor();

        EXPECT_GT (failure.refused(), 0) << "no reader met the failure";
    }

    EXPECT_TRUE (rendersFiniteAudio (*processor));
    EXPECT_TRUE (presettest::findPreset (*processor->presetManager, "BIG"));
    EXPECT_TRUE (presettest::findPreset (*processor->presetManager, "SHAKY"));
}

// What a musician types for Ratio reads as a ratio ("2" is 2:1), but what was stored loads as it
// always did: a preset file keeps the ratio's text (or, written by hand, a number: its place in
// the list) and a host's saved state its place in the list.
TEST (ProcessorUserFiles, StoredRatiosLoadAsBeforeWhateverTypingReads)
{
    const ScopedHome home;
    ASSERT_TRUE (home.presets().createDirectory());
    const auto preset = [] (const juce::String& element) {
        return "<plist version=\"1.0\"><dict><key>Ratio</key>" + element + "</dict></plist>";
    };
    ASSERT_TRUE (home.presets().getChildFile ("As Text.cdprs").replaceWithText (preset ("<string>3:1</string>")));
    ASSERT_TRUE (home.presets().getChildFile ("As Number.cdprs").replaceWithText (preset ("<real>2</real>")));

    CobaltDriftProcessor processor;
    auto* ratio = processor.parameterState.getParameter ("Ratio");
    ASSERT_NE (ratio, nullptr);
    EXPECT_EQ (ratio->getText (ratio->getValueForText ("2"), 16), "2:1") << "typed";

    struct Row
    {
        const char* name;
        const char* shown;
    };
    for (const auto& row : { Row { "As Text", "3:1" }, Row { "As Number", "1:6" } })
    {
        SCOPED_TRACE (row.name);
        ASSERT_TRUE (processor.presetManager->loadPresetByName (row.name, true));
        EXPECT_EQ (ratio->getCurrentValueAsText(), row.shown);
    }

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<Parameters><PARAM id=\"Ratio\" value=\"2\"/></Parameters>"), state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (ratio->getCurrentValueAsText(), "1:6") << "a saved state keeps the place in the list";
}
