// Creating and preparing the whole processor, as a host does when it opens a
// project or scans its plug-ins, without the VST3 wrapper around it (the peer
// benchmark measures it through the wrapper). The user folders are an empty
// temporary HOME, so the figure is the product's own work.

#include "processor/CobaltDriftProcessor.h"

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

void BM_ProcessorCreateAndPrepare (benchmark::State& state)
{
    startJuce();
    static const auto home = []
    {
        auto folder = juce::File::createTempFile ("cobalt-bench-create");
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }();
    juce::ignoreUnused (home);

    for (auto _ : state)
    {
        auto processor = std::make_unique<CobaltDriftProcessor>();
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        benchmark::DoNotOptimize (processor.get());
        state.PauseTiming();
        processor.reset(); // waits for the category scan, which is not creation
        state.ResumeTiming();
    }
}
BENCHMARK (BM_ProcessorCreateAndPrepare)->Unit (benchmark::kMillisecond)->MinTime (2.0);
} // namespace

namespace
{
// A temporary HOME per key, filled by fill (home) the first time the key is asked for.
template <typename Key, typename Fill>
juce::File homeMadeOnce (Key key, Fill&& fill)
{
    static std::map<Key, juce::File> homes;
    auto& home = homes[key];

    if (home == juce::File())
    {
        home = juce::File::createTempFile ("cobalt-bench-home");
        fill (home);
    }

    return home;
}

// A HOME whose user preset folder holds count small presets.
juce::File homeWithUserPresets (int count)
{
    return homeMadeOnce (count, [count] (const juce::File& home) {
        const auto folder = home.getChildFile ("Documents/TORVIN/TORVIN Cobalt Drift/Presets");
        folder.createDirectory();
        const juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Categories</key>"
                                 "<array><string>for leads</string></array><key>Amount</key><real>42</real></dict></plist>\n");

        for (int i = 0; i < count; ++i)
            folder.getChildFile ("User Preset " + juce::String (i) + ".cdprs").replaceWithText (text);
    });
}

// Times creation as a host does it in that HOME, with the first tick of the preset library
// (the list's sort and the favourites restore).
void createWithFirstTick (benchmark::State& state, const juce::File& home)
{
    startJuce();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    for (auto _ : state)
    {
        auto processor = std::make_unique<CobaltDriftProcessor>();
        processor->presetManager->tick();
        benchmark::DoNotOptimize (processor.get());
        state.PauseTiming();
        processor.reset(); // stops the category scan, which is not creation
        state.ResumeTiming();
    }
}

// Creation against the number of user presets: creation lists them by name and reads none of
// them, so 10,000 presets should cost little more than none.
void BM_ProcessorCreateWithUserPresets (benchmark::State& state)
{
    createWithFirstTick (state, homeWithUserPresets ((int) state.range (0)));
}
BENCHMARK (BM_ProcessorCreateWithUserPresets)->Arg (0)->Arg (10000)->Unit (benchmark::kMillisecond)->MinTime (2.0);
} // namespace

namespace
{
// The settings file a HOME holds for each kind of BM_ProcessorCreateWithSettings.
enum class SettingsKind
{
    hostileClicks,   // a record of 200,000 clicks (7 MB), every one of them recent
    largeFavourites, // 15.7 MB of favourites named in CJK characters written as references
    manyFavourites,  // 15.7 MB of favourites with short ASCII names (half a million)
    largeOtherKey    // 15.7 MB in one key this product does not know
};

// The bytes of a settings file of that kind.
std::string settingsBytes (SettingsKind kind)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";
    const auto now = juce::Time::currentTimeMillis();

    if (kind == SettingsKind::hostileClicks)
    {
        text += "  <VALUE name=\"favouriteClicks\" val=\"";

        for (int i = 0; i < 200000; ++i)
            text += std::to_string (now - i % 500000) + (i % 2 == 0 ? " + " : " - ") + "USER/PRESET " + std::to_string (i) + "&#10;";

        text += "\"/>\n  <VALUE name=\"favourites\" val=\"FACTORY/SHAKY&#10;\"/>\n";
    }
    else if (kind == SettingsKind::largeFavourites)
    {
        // As the framework's writer kept them: every character beyond ASCII as a reference.
        text += "  <VALUE name=\"favourites\" val=\"";

        for (int i = 0; text.size() < 15700000 - 64; ++i)
        {
            text += "ELSEWHERE/";

            for (int k = 0; k < 100; ++k)
                text += "&#x" + juce::String::toHexString (0x4e00 + (k * 37 + i) % 20000).toStdString() + ";";

            text += "&#10;";
        }

        text += "\"/>\n";
    }
    else if (kind == SettingsKind::manyFavourites)
    {
        text += "  <VALUE name=\"favourites\" val=\"";

        for (int i = 0; text.size() < 15700000 - 64; ++i)
            text += "ELSEWHERE/PRESET " + std::to_string (i) + "&#10;";

        text += "\"/>\n";
    }
    else
    {
        text += "  <VALUE name=\"filler\" val=\"" + std::string (15700000 - 96 - text.size(), 'x') + "\"/>\n";
    }

    return text + "</PROPERTIES>\n";
}

// A HOME whose settings file is of that kind.
juce::File homeWithSettings (SettingsKind kind)
{
    return homeMadeOnce (kind, [kind] (const juce::File& home) {
        const auto file = home.getChildFile (".config/TORVIN/TORVIN Cobalt Drift.settings");
        file.getParentDirectory().createDirectory();
        const auto bytes = settingsBytes (kind);
        file.replaceWithData (bytes.data(), bytes.size());
    });
}

// Creation against a settings file that is large or hostile: every new instance pays for
// reading it on the message thread. Arguments: the SettingsKind.
void BM_ProcessorCreateWithSettings (benchmark::State& state)
{
    startJuce();
    const auto home = homeWithSettings ((SettingsKind) state.range (0));
    createWithFirstTick (state, home);
    state.counters["settings_MB"] = (double) home.getChildFile (".config/TORVIN/TORVIN Cobalt Drift.settings").getSize() / 1.0e6;
}
BENCHMARK (BM_ProcessorCreateWithSettings)
    ->Arg ((int) SettingsKind::hostileClicks)
    ->Arg ((int) SettingsKind::largeFavourites)
    ->Arg ((int) SettingsKind::manyFavourites)
    ->Arg ((int) SettingsKind::largeOtherKey)
    ->Unit (benchmark::kMillisecond)
    ->MinTime (2.0);
} // namespace
