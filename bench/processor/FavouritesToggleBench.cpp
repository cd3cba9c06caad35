// A star clicked in the browser with many favourites kept: the message-thread work of one
// toggle, as the editor asks for it (the mark set, then the favourites written into the
// per-user settings file, read again, merged and written, and the merged marks taken back).
// The settings file is a real one in a temporary HOME.
//
// Arguments: the number of entries kept in the settings file, and whether they name listed
// user presets (every one of them starred in this instance too) or presets this instance does
// not list (kept for another module or folder).

#include "presets/FavouritesText.h"
#include "processor/CobaltDriftProcessor.h"
#include "processor/SettingsFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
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

juce::String userPresetName (int i)
{
    return "USER PRESET " + juce::String (i).paddedLeft ('0', 5);
}

// A HOME whose settings file keeps count favourites (and, when listed, whose user folder holds
// a preset for each), made once per combination.
juce::File homeWithFavourites (int count, bool listed)
{
    static std::map<std::pair<int, bool>, juce::File> homes;
    auto& home = homes[{ count, listed }];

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
            entries.emplace_back (listed ? "USER" : "ELSEWHERE", userPresetName (i));

            if (listed)
                folder.getChildFile (userPresetName (i) + ".cdprs").replaceWithText (text);
        }

        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        SettingsFile settings (SettingsFile::defaultLocation());
        settings.setValue ("favourites", FavouritesText::build (entries));
        settings.saveIfNeeded();
    }

    return home;
}

void BM_FavouriteToggle (benchmark::State& state)
{
    startJuce();
    const auto home = homeWithFavourites ((int) state.range (0), state.range (1) != 0);
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    auto processor = std::make_unique<CobaltDriftProcessor>();
    processor->timerCallback(); // the first tick restores the favourites
    auto& manager = *processor->presetManager;

    Preset* shaky = nullptr;
    {
        const juce::ScopedLock sl (manager.getLock());
        for (auto* preset : manager.presets)
            if (preset->name == "SHAKY")
                shaky = preset;
    }

    if (shaky == nullptr)
    {
        state.SkipWithError ("no preset SHAKY");
        return;
    }

    bool on = false;

    for (auto _ : state)
    {
        on = ! on;
        {
            const juce::ScopedLock sl (manager.getLock());
            shaky->setFavourite (on);
        }
        manager.saveFavourites();
    }

    state.counters["favourites"] = (double) state.range (0);
    processor.reset();
}
BENCHMARK (BM_FavouriteToggle)
    ->Args ({ 5000, 0 })
    ->Args ({ 20000, 0 })
    ->Args ({ 5000, 1 })
    ->Args ({ 20000, 1 })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0);
} // namespace
