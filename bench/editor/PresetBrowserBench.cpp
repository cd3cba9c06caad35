// The preset browser with 2,000 user presets on disk: opening it, typing a search letter and
// switching a category, each followed by a full paint of the browser.

#include "dsp/CobaltDriftParameterList.h"
#include "editor/header/PluginHeader.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"
#include "presets/PresetManager.h"
#include "tests/support/DefaultStateTree.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
const std::vector<juce::String> categories { "For Basses", "For Leads", "For Vocals", "For Drums", "Sequence", "Experimental" };

// Stands in for the processor: a default parameter tree and nowhere to keep favourites.
class BenchProcessor : public PresetManagerDelegate
{
public:
    // The state tree is built from parameters, which works only because parameters is declared
    // before state and so is constructed first.
    BenchProcessor() : state (makeDefaultStateTree (parameters)) {}

    void applyPresetState (juce::ValueTree tree) override { state = tree; }
    ParameterList* getParameterList() override { return &parameters; }
    juce::ValueTree copyState() override { return state.createCopy(); }

    CobaltDriftParameterList parameters;
    juce::ValueTree state;
};

// What the editor does for the header's requests that change the list.
class EditorStandIn : public PluginHeaderDelegate
{
public:
    EditorStandIn (PresetManager& m, PluginHeader& h) : manager (m), header (h) {}

    // The list is replaced first, and then the manager's current preset, if any, is selected again
    // in the new list.
    void refreshPresetList()
    {
        header.setPresetList (manager.getFilteredPresets());
        if (const auto selected = manager.getSelectedPreset())
            header.presetBrowser->selectPreset (selected);
    }

    void selectDirectory (PresetDirectory* d) override { manager.setSelectedDirectory (d); refreshPresetList(); }
    void loadPreset (const PresetKey& p) override { manager.loadPreset (p); }
    // Saves and deletes report failure and write nothing, so the folder keeps its 2,000 files from
    // run to run.
    bool savePreset (const PresetKey&) override { return false; }
    bool savePresetAs (juce::String, std::vector<juce::String>) override { return false; }
    bool deletePreset (const PresetKey&) override { return false; }
    void setCategoryFilter (std::vector<juce::String> c) override { manager.setSelectedCategories (c); refreshPresetList(); }
    void setSearchText (juce::String t) override { manager.setSearchText (t); refreshPresetList(); }
    void favouriteToggled (const PresetKey&) override { refreshPresetList(); }
    void randomise() override {}
    void undo() override {}
    void redo() override {}
    void presetBrowserClosed() override { refreshPresetList(); }

    PresetManager& manager;
    PluginHeader& header;
};

// One library with 2,000 user presets in a temporary HOME, shared by the benchmarks.
struct World
{
    World()
    {
        home = juce::File::createTempFile ("cobalt-bench-home");
        home.createDirectory();
        // HOME is set before the user folder is looked up and before the manager scans, so both
        // use the temporary directory.
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        const auto folder = getUserDataFolder ("Presets");
        const char* names[] = { "for basses", "for leads", "for vocals", "for drums", "sequence", "experimental" };

        // Names are zero-padded, so i = 7 gives "Preset 0007.cdprs" in "for leads". Spreading i %
        // 6 over 2,000 files gives 334 presets to each of the first two categories and 333 to each
        // of the rest.
        for (int i = 0; i < 2000; ++i)
            folder.getChildFile ("Preset " + juce::String (i).paddedLeft ('0', 4) + ".cdprs")
                .replaceWithText ("<plist><dict><key>categories</key><array><string>" + juce::String (names[i % 6])
                                  + "</string></array></dict></plist>");

        manager = std::make_unique<PresetManager> ("cdprs", FactoryPresets::getArchiveData(), FactoryPresets::getArchiveSize(),
                                                   "DEFAULT", nullptr);
        manager->initialise (&processor, nullptr, processor.state);
        // The scan must finish before the first list is built; otherwise category filters would
        // see only part of the library.
        manager->waitForCategoryScan (60000);

        header = std::make_unique<PluginHeader> (nullptr, juce::Image(), juce::Image(), categories, false);
        editor = std::make_unique<EditorStandIn> (*manager, *header);
        header->setPresetManager (manager.get());
        header->delegate = editor.get();
        header->setSize (720, 32);
        header->presetBrowser->setSize (720, 298);
        const auto directories = manager->getDirectories();
        header->presetBrowser->setDirectories ({ directories.begin(), directories.end() });
        editor->refreshPresetList();
    }

    // The header goes before the manager because the header holds a raw pointer to the manager.
    ~World()
    {
        header.reset();
        manager.reset();
        home.deleteRecursively();
    }

    // The snapshot renders the whole browser into an image, and the pixel passed to DoNotOptimize
    // keeps that result live.
    void paintBrowser()
    {
        auto& browser = *header->presetBrowser;
        auto image = browser.createComponentSnapshot (browser.getLocalBounds());
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }

    static World& get()
    {
        // The GUI runtime is constructed before the World, so it is destroyed after it.
        static juce::ScopedJuceInitialiser_GUI gui;
        static World world;
        return world;
    }

    juce::File home;
    BenchProcessor processor;
    std::unique_ptr<PresetManager> manager;
    std::unique_ptr<PluginHeader> header;
    std::unique_ptr<EditorStandIn> editor;
};

void BM_BrowserOpen (benchmark::State& state)
{
    auto& world = World::get();

    for (auto _ : state)
    {
        world.header->togglePresetBrowser();
        world.paintBrowser();
        // Closing is left out of the timing, so each iteration measures only opening and painting.
        state.PauseTiming();
        world.header->togglePresetBrowser();
        state.ResumeTiming();
    }

    state.counters["presets"] = (double) world.header->presetBrowser->presetListModel.getNumRows();
}

void BM_BrowserSearchLetter (benchmark::State& state)
{
    auto& world = World::get();
    auto& search = world.header->presetBrowser->searchEditor;
    bool typed = false;

    // Iterations alternate between inserting "1" and clearing the text. Passing true to setText
    // sends the change notification, so deletions are timed as keystrokes too.
    for (auto _ : state)
    {
        // One keystroke per iteration: a letter, then its deletion.
        if (typed)
            search.setText ({}, true);
        else
            search.insertTextAtCaret ("1");

        typed = ! typed;
        world.paintBrowser();
    }

    search.setText ({}, true);
}

void BM_BrowserCategoryToggle (benchmark::State& state)
{
    auto& world = World::get();
    auto& toggle = *world.header->presetBrowser->categoriesSelector.toggles[1];

    for (auto _ : state)
    {
        // The message goes straight to the Component base of the second toggle, so the timed work
        // is whatever the toggle does in response, plus the paint.
        static_cast<juce::Component&> (toggle).handleCommandMessage (0x2f3f4f99);
        world.paintBrowser();
    }

    // The selector and the manager are both reset, so later benchmarks start from the unfiltered
    // list.
    world.header->presetBrowser->categoriesSelector.setSelectedCategories ({});
    world.editor->setCategoryFilter ({});
}
} // namespace

BENCHMARK (BM_BrowserOpen)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BrowserSearchLetter)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BrowserCategoryToggle)->Unit (benchmark::kMillisecond);
