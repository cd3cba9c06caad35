// The favourites concurrency run: several instances, each in a process of its own, click stars,
// delete and save user presets on one HOME while another process holds the settings lock in
// bursts. Afterwards every key must hold its last click, every instance must show what the file
// holds once it has read it again, the file must read whole, and no temporary may be older than
// its limit.
//
//   cdfavourites run HOME SECONDS [INSTANCES]   the run and its check (prints the result; exit 1 on a fault)
//   cdfavourites instance HOME SECONDS SEED N   one instance (run starts these)
//   cdfavourites locker HOME SECONDS            the lock holder (run starts it)
//   cdfavourites clicks HOME INSTANCES CLICKS   instances clicking without pause, CLICKS each;
//                                               exit 1 when any star was given up
//   cdfavourites clicker CLICKS SEED            one of them (clicks starts these)

#include "platform/SafeFileWriter.h"
#include "platform/UserFileLock.h"
#include "presets/FavouritesText.h"
#include "processor/CobaltDriftProcessor.h"
#include "presets/SettingsFile.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int userPresets = 12;
const juce::StringArray factoryNames { "SHAKY", "WOBBY", "ALIEN ABDUCTION", "PEW PEW" };

juce::String userName (int i)
{
    return "P" + juce::String (i);
}

juce::File presetFolder (const juce::File& home)
{
    return home.getChildFile ("Documents/TORVIN/TORVIN Cobalt Drift/Presets");
}

juce::File settingsFile (const juce::File& home)
{
    return home.getChildFile (".config/TORVIN/TORVIN Cobalt Drift.settings");
}

PresetSnapshot find (PresetManager& manager, const juce::String& name)
{
    return manager.findPreset ([&name] (const Preset& preset) { return preset.name == name; });
}

// Lets time pass with the preset library ticking every 16 ms, as its timer does in a host.
void pump (PresetManager& manager, int milliseconds)
{
    for (int passed = 0; passed < milliseconds; passed += 16)
    {
        manager.tick();
        juce::Thread::sleep (std::min (16, milliseconds - passed));
    }
}

// One instance: clicks, deletes and saves at random for the given time, logging every click
// ("time +|- DIR/NAME"), then waits until everything is written and every instance is done,
// reads the favourites again and writes the marks it shows.
int runInstance (const juce::File& home, double seconds, int seed, int index)
{
    auto processor = std::make_unique<CobaltDriftProcessor>();
    auto& manager = *processor->presetManager;
    pump (manager, 100);
    std::mt19937 rng ((unsigned int) seed);
    juce::String log;
    int clicks = 0, refused = 0, deletes = 0, saves = 0, notices = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        const auto action = rng() % 100;
        const bool user = rng() % 3 != 0;
        const auto name = user ? userName ((int) (rng() % userPresets)) : factoryNames[(int) (rng() % (unsigned) factoryNames.size())];

        if (action < 85)
        {
            if (const auto preset = find (manager, name))
            {
                const bool marked = ! manager.isFavourite (preset);
                manager.setFavouriteMark (preset, marked);

                if (manager.favouriteClicked (preset))
                {
                    log << juce::String (juce::Time::currentTimeMillis()) << (marked ? " + " : " - ") << (user ? "USER/" : "FACTORY/") << name << "\n";
                    ++clicks;
                }
                else
                {
                    ++refused;
                }
            }
        }
        else if (action < 93 && user)
        {
            if (const auto preset = find (manager, name))
                if (manager.deletePreset (preset))
                {
                    log << juce::String (juce::Time::currentTimeMillis()) << " - USER/" << name << "\n";
                    ++deletes;
                }
        }
        else if (user)
        {
            if (manager.savePreset (name, {}))
                ++saves;
        }

        if (manager.takeFavouritesProblem().isNotEmpty())
            ++notices;

        pump (manager, 5 + (int) (rng() % 60));
    }

    for (int waited = 0; manager.hasPendingFavourites() && waited < 20000; waited += 20)
        pump (manager, 20);

    const auto pendingLeft = manager.hasPendingFavourites();
    home.getChildFile ("log-" + juce::String (index)).replaceWithText (log);
    home.getChildFile ("done-" + juce::String (index)).replaceWithText ("done");

    // Every instance has stopped clicking and written what it had: what is shown after a rescan
    // must be what the file holds.
    for (int waited = 0; waited < 60000; waited += 20)
    {
        if (home.findChildFiles (juce::File::findFiles, false, "done-*").size() >= home.getChildFile ("instances").loadFileAsString().getIntValue())
            break;
        pump (manager, 20);
    }

    manager.restoreFavourites();
    juce::StringArray shown, listed;
    manager.findPreset ([&] (const Preset& preset)
    {
        listed.add (preset.directory->name + "/" + preset.name);
        if (preset.favourite)
            shown.add (listed[listed.size() - 1]);
        return false;
    });
    shown.sort (false);
    home.getChildFile ("shown-" + juce::String (index)).replaceWithText (shown.joinIntoString ("\n"));
    home.getChildFile ("listed-" + juce::String (index)).replaceWithText (listed.joinIntoString ("\n"));
    std::cout << "instance " << index << ": " << clicks << " clicks, " << refused << " refused, " << deletes << " deletes, " << saves
              << " saves, " << notices << " notices" << (pendingLeft ? ", CHANGES LEFT UNWRITTEN" : "") << std::endl;
    processor.reset();
    return pendingLeft ? 1 : 0;
}

// Holds the settings lock in bursts of 50 ms to 2 s, with pauses between, and through the last
// two seconds of the clicking, so that the last clicks of every instance wait and then race.
int runLocker (const juce::File& home, double seconds)
{
    std::mt19937 rng (99);
    const auto lockFile = settingsFile (home).getSiblingFile (settingsFile (home).getFileName() + ".lock");
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0 - 2000.0;
    int bursts = 0;

    for (;;)
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
        {
            const UserFileLock held (lockFile, 5000);
            bursts += held.isLocked() ? 1 : 0;
            juce::Thread::sleep (2500);
            break;
        }

        {
            const UserFileLock held (lockFile, 5000);
            if (held.isLocked())
                ++bursts;
            juce::Thread::sleep (50 + (int) (rng() % 1950));
        }
        juce::Thread::sleep (200 + (int) (rng() % 1500));
    }

    std::cout << "locker: " << bursts << " bursts" << std::endl;
    return 0;
}

// One instance clicking stars without pause: each click is written (or given up) before the
// next. Prints how many were given up; exit 1 when any was.
int runClicker (int clicks, int seed)
{
    auto processor = std::make_unique<CobaltDriftProcessor>();
    auto& manager = *processor->presetManager;
    pump (manager, 100);
    std::mt19937 rng ((unsigned int) seed);
    int givenUp = 0;

    for (int i = 0; i < clicks; ++i)
    {
        const bool user = rng() % 3 != 0;
        const auto name = user ? userName ((int) (rng() % userPresets)) : factoryNames[(int) (rng() % (unsigned) factoryNames.size())];

        if (const auto preset = find (manager, name))
        {
            manager.setFavouriteMark (preset, ! manager.isFavourite (preset));
            manager.favouriteClicked (preset);
        }

        while (manager.hasPendingFavourites())
            pump (manager, 16);

        givenUp += manager.takeFavouritesProblem().isNotEmpty() ? 1 : 0;
    }

    std::cout << "clicker " << seed << ": " << clicks << " clicks, " << givenUp << " given up" << std::endl;
    processor.reset();
    return givenUp > 0 ? 1 : 0;
}

// Starts the instances of a run in processes of their own, HOME pointing at home, with the
// arguments of each.
std::vector<std::unique_ptr<juce::ChildProcess>> startChildren (const juce::File& home, const std::vector<juce::StringArray>& argumentsOfEach)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    std::vector<std::unique_ptr<juce::ChildProcess>> children;

    for (auto arguments : argumentsOfEach)
    {
        children.push_back (std::make_unique<juce::ChildProcess>());
        arguments.insert (0, self);
        arguments.insert (0, "HOME=" + home.getFullPathName());
        arguments.insert (0, "env");
        children.back()->start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    }

    return children;
}

void makeUserPresets (const juce::File& home)
{
    home.deleteRecursively();
    presetFolder (home).createDirectory();
    for (int i = 0; i < userPresets; ++i)
        presetFolder (home).getChildFile (userName (i) + ".cdprs").replaceWithText ("<plist version=\"1.0\"><dict/></plist>\n");
}

int runClicks (const juce::File& home, int instances, int clicks)
{
    makeUserPresets (home);
    std::vector<juce::StringArray> arguments;

    for (int i = 0; i < instances; ++i)
        arguments.push_back ({ "clicker", juce::String (clicks), juce::String (1000 + i) });

    bool ok = true;

    for (auto& child : startChildren (home, arguments))
    {
        std::cout << child->readAllProcessOutput().trim() << std::endl;
        child->waitForProcessToFinish (-1);
        ok = ok && child->getExitCode() == 0;
    }

    std::cout << (ok ? "PASS" : "FAIL") << std::endl;
    return ok ? 0 : 1;
}

// Old temporaries left in a folder: those of the safe writer older than its limit.
int oldTemporaries (const juce::File& folder, const juce::String& extension)
{
    int old = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (SafeFileWriter::isTemporaryFileName (entry.getFile().getFileName(), extension)
            && (juce::Time::getCurrentTime() - entry.getFile().getLastModificationTime()).inMilliseconds() > SettingsFile::leftoverTemporaryAgeMilliseconds)
            ++old;
    return old;
}

int runAll (const juce::File& home, double seconds, int instances)
{
    makeUserPresets (home);
    home.getChildFile ("instances").replaceWithText (juce::String (instances));

    std::vector<juce::StringArray> arguments { { "locker", home.getFullPathName(), juce::String (seconds) } };
    for (int i = 0; i < instances; ++i)
        arguments.push_back ({ "instance", home.getFullPathName(), juce::String (seconds), juce::String (1000 + i), juce::String (i) });
    auto children = startChildren (home, arguments);

    bool ok = true;
    for (auto& child : children)
    {
        std::cout << child->readAllProcessOutput().trim() << std::endl;
        child->waitForProcessToFinish ((int) (seconds * 1000) + 120000);
        ok = ok && child->getExitCode() == 0;
    }

    // The last click of every key, from every instance's log.
    std::map<juce::String, std::pair<juce::int64, bool>> last;
    std::map<juce::String, int> ties;
    int clicks = 0;
    for (int i = 0; i < instances; ++i)
    {
        juce::StringArray lines;
        lines.addLines (home.getChildFile ("log-" + juce::String (i)).loadFileAsString());
        for (const auto& line : lines)
        {
            if (line.isEmpty())
                continue;
            ++clicks;
            const auto time = line.upToFirstOccurrenceOf (" ", false, false).getLargeIntValue();
            const bool marked = line.substring (line.indexOfChar (' ') + 1).startsWith ("+");
            const auto key = line.substring (line.indexOfChar (' ') + 3);
            auto& entry = last[key];
            // Two clicks of other instances within a millisecond or two: either may be the later.
            if (std::abs (time - entry.first) <= 2 && marked != entry.second)
                ++ties[key];
            if (time >= entry.first)
                entry = { time, marked };
        }
    }

    const SettingsFile settings (settingsFile (home));
    const auto kept = FavouritesText::parse (settings.getValue ("favourites"));
    std::map<juce::String, bool> inFile;
    for (const auto& [directory, name] : kept)
        inFile[directory + "/" + name] = true;

    int wrong = 0, undecided = 0;
    for (const auto& [key, click] : last)
    {
        if ((inFile.count (key) > 0) == click.second)
            continue;
        if (ties.count (key) > 0)
        {
            ++undecided;
            continue;
        }
        ++wrong;
        std::cout << "FAULT: " << key << " last clicked " << (click.second ? "on" : "off") << " at " << click.first
                  << ", the file says " << (inFile.count (key) > 0 ? "on" : "off") << std::endl;
    }

    for (const auto& [key, present] : inFile)
        if (last.count (key) == 0)
        {
            ++wrong;
            std::cout << "FAULT: " << key << " is kept but was never clicked" << std::endl;
        }

    // What every instance shows after its rescan: the file's marks of the presets it lists.
    int differing = 0;
    for (int i = 0; i < instances; ++i)
    {
        juce::StringArray shown, listed, fileMarks;
        shown.addLines (home.getChildFile ("shown-" + juce::String (i)).loadFileAsString());
        shown.removeEmptyStrings();
        listed.addLines (home.getChildFile ("listed-" + juce::String (i)).loadFileAsString());
        for (const auto& [key, present] : inFile)
            if (listed.contains (key))
                fileMarks.add (key);
        fileMarks.sort (false);
        if (shown != fileMarks)
        {
            ++differing;
            std::cout << "FAULT: instance " << i << " shows " << shown.joinIntoString (", ") << "; the file holds " << fileMarks.joinIntoString (", ")
                      << std::endl;
        }
    }

    const auto damaged = settings.isDamaged();
    const auto oldSettingsTemporaries = oldTemporaries (settingsFile (home).getParentDirectory(), ".settings");
    const auto oldPresetTemporaries = oldTemporaries (presetFolder (home), ".cdprs");

    std::cout << "clicks: " << clicks << ", keys: " << last.size() << ", keys holding their last click: " << (last.size() - (size_t) wrong - (size_t) undecided)
              << ", undecided (opposite clicks within 2 ms): " << undecided << ", faults: " << wrong << "\n"
              << "instances differing from the file after their rescan: " << differing << "\n"
              << "settings file torn or damaged: " << (damaged ? "yes" : "no") << "\n"
              << "temporaries older than their limit: " << oldSettingsTemporaries << " (settings), " << oldPresetTemporaries << " (presets)" << std::endl;

    ok = ok && wrong == 0 && differing == 0 && ! damaged && oldSettingsTemporaries == 0 && oldPresetTemporaries == 0;
    std::cout << (ok ? "PASS" : "FAIL") << std::endl;
    return ok ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.size() >= 3 && args[0] == "run")
        return runAll (juce::File (args[1]), args[2].getDoubleValue(), args.size() > 3 ? args[3].getIntValue() : 6);
    if (args.size() == 5 && args[0] == "instance")
        return runInstance (juce::File (args[1]), args[2].getDoubleValue(), args[3].getIntValue(), args[4].getIntValue());
    if (args.size() == 3 && args[0] == "locker")
        return runLocker (juce::File (args[1]), args[2].getDoubleValue());
    if (args.size() == 4 && args[0] == "clicks")
        return runClicks (juce::File (args[1]), args[2].getIntValue(), args[3].getIntValue());
    if (args.size() == 3 && args[0] == "clicker")
        return runClicker (args[1].getIntValue(), args[2].getIntValue());

    std::cerr << "usage: cdfavourites run HOME SECONDS [INSTANCES] | clicks HOME INSTANCES CLICKS\n";
    return 2;
}
