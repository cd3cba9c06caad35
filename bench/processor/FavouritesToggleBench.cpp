// A star clicked in the browser with many favourites kept: the message-thread work of one
// toggle (the click, then the preset library's next tick, which writes the favourites into the
// per-user settings file, read again and merged, and takes the merged marks back). The settings
// file is a real one in a temporary HOME.
//
// Arguments: the number of entries kept in the settings file, whether they name listed user
// presets (every one of them starred in this instance too) or presets this instance does not
// list (kept for another module or folder), and whether the names are of ASCII letters or of
// 70 CJK characters each.

#include "presets/FavouritesText.h"
#include "processor/CobaltDriftProcessor.h"
#include "presets/SettingsFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <tuple>
#include <memory>

namespace
{
// Started once and never shut down: shutting the framework down from a static destructor at
// exit runs into objects already destroyed.
void startJuce()
{
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (gui);
}

juce::String userPresetName (int i, bool cjk)
{
    if (! cjk)
        return "USER PRESET " + juce::String (i).paddedLeft ('0', 5);

    // 70 characters from the unified ideographs, distinct for every i.
    juce::String name;
    for (int k = 0; k < 70; ++k)
        name += juce::String::charToString ((juce::juce_wchar) (0x4e00 + (k < 65 ? k * 37 % 2000 : (i >> ((k - 65) * 4)) % 16 + 16 * (k - 65))));
    return name;
}

// A HOME whose settings file keeps count favourites (and, when listed, whose user folder holds
// a preset for each), made once per combination.
juce::File homeWithFavourites (int count, bool listed, bool cjk)
{
    static std::map<std::tuple<int, bool, bool>, juce::File> homes;
    auto& home = homes[{ count, listed, cjk }];

    if (home == juce::File())
    {
        home = juce::File::createTempFile ("cobalt-bench-favourites");
        home.createDirectory();
        const auto folder = home.getChildFile ("Documents/TORVIN/TORVIN Cobalt Drift/Presets");
        folder.createDirectory();
        const juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Categories</key>"
                                 "<array><string>for leads</string></array></dict></plist>\n");
        std::vector<FavouritesText::Entry> entries;

        for (int i = 0; i < count; ++i)
        {
            entries.emplace_back (listed ? "USER" : "ELSEWHERE", userPresetName (i, cjk));

            if (listed)
                folder.getChildFile (userPresetName (i, cjk) + ".cdprs").replaceWithText (text);
        }

        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        SettingsFile settings (SettingsFile::defaultLocation());
        settings.update ([&] (SettingsFile::Values& values, juce::uint64) { values["favourites"] = FavouritesText::build (entries); }, 1000);
    }

    return home;
}

void BM_FavouriteToggle (benchmark::State& state)
{
    startJuce();
    const auto home = homeWithFavourites ((int) state.range (0), state.range (1) != 0, state.range (2) != 0);
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    auto processor = std::make_unique<CobaltDriftProcessor>();
    auto& manager = *processor->presetManager;
    manager.tick(); // the first tick restores the favourites

    const auto shaky = manager.findPreset ([] (const Preset& preset) { return preset.name == "SHAKY"; });

    if (! shaky)
    {
        state.SkipWithError ("no preset SHAKY");
        return;
    }

    bool on = false;

    for (auto _ : state)
    {
        on = ! on;
        manager.setFavouriteMark (shaky, on);
        manager.favouriteClicked (shaky);
        manager.tick();

        if (manager.hasPendingFavourites())
        {
            state.SkipWithError ("the star was not written");
            break;
        }
    }

    state.counters["favourites"] = (double) state.range (0);
    processor.reset();
}
BENCHMARK (BM_FavouriteToggle)
    ->Args ({ 5000, 0, 0 })
    ->Args ({ 20000, 0, 0 })
    ->Args ({ 5000, 1, 0 })
    ->Args ({ 20000, 1, 0 })
    ->Args ({ 20000, 0, 1 })
    ->Args ({ 20000, 1, 1 })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0);
} // namespace

namespace
{
// A star that can never be written (it would take the settings file past the reader's limit):
// the message-thread time of the ticks over the 5 seconds after the click, ticking every 16 ms
// as the preset library's timer does.
void BM_StarThatCannotBeWritten (benchmark::State& state)
{
    startJuce();
    const auto home = juce::File::createTempFile ("cobalt-bench-too-large");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    {
        // Just below the limit: one more favourite does not fit.
        SettingsFile settings (SettingsFile::defaultLocation());
        settings.update ([] (SettingsFile::Values& values, juce::uint64)
                         { values["filler"] = juce::String::repeatedString ("x", (int) SettingsFile::maximumBytes - 200); },
                         1000);
    }

    auto processor = std::make_unique<CobaltDriftProcessor>();
    auto& manager = *processor->presetManager;
    manager.tick();
    const auto shaky = manager.findPreset ([] (const Preset& preset) { return preset.name == "SHAKY"; });

    for (auto _ : state)
    {
        manager.setFavouriteMark (shaky, true);
        manager.favouriteClicked (shaky);

        double busy = 0.0, longest = 0.0;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (juce::Time::getMillisecondCounterHiRes() - start < 5000.0)
        {
            const auto before = juce::Time::getMillisecondCounterHiRes();
            manager.tick();
            const auto took = juce::Time::getMillisecondCounterHiRes() - before;
            busy += took;
            longest = std::max (longest, took);
            juce::Thread::sleep (16);
        }

        state.counters["busy_ms"] = busy;
        state.counters["longest_tick_ms"] = longest;
        state.counters["given_up"] = manager.takeFavouritesProblem().isNotEmpty() ? 1.0 : 0.0;
    }

    processor.reset();
    home.deleteRecursively();
}
BENCHMARK (BM_StarThatCannotBeWritten)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
