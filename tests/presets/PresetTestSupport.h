#pragma once

#include "dsp/CobaltDriftParameterList.h"
#include "presets/PresetManager.h"
#include "support/DefaultStateTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace presettest
{
// The manager's preset of that name (and of that kind, when given); empty when there is none.
PresetSnapshot findPreset (PresetManager& manager, const juce::String& name, std::optional<int> kind = std::nullopt);

// The folders a listed preset is listed under ("ALL" first); empty when it is not listed.
std::vector<juce::String> foldersOf (PresetManager& manager, const PresetKey& preset);

// The names of the manager's favourite presets, in list order.
std::vector<juce::String> favouriteNames (PresetManager& manager);

// The value the tree holds for a parameter id; NaN when the id is missing.
float valueIn (const juce::ValueTree& state, const juce::String& id);

// The folder that holds every user preset folder: documents/TORVIN.
juce::File makerFolder();
juce::File userPresetFolder();    // .../TORVIN Cobalt Drift/Presets
juce::File productUserFolder();   // .../TORVIN Cobalt Drift

// Favourites as a per-user settings file keeps them, shared by the instances of a test.
struct FavouritesStore
{
    juce::String text;
    juce::String clicks;
    WriteProblem failWith = WriteProblem::none; // every update fails with this, when set
    int attempts = 0;                           // updates asked for
    int writes = 0;
    bool readable = true; // false: restoring and updating find nothing, as with an unreadable settings file
};

// Stands in for the processor: keeps the parameter tree; its manager keeps the favourites in
// the test's store rather than in the settings file.
class FakeProcessor : public PresetManagerDelegate
{
public:
    explicit FakeProcessor (FavouritesStore& store);
    ~FakeProcessor() override;

    // Builds the manager over the embedded factory archive and initialises it, as the
    // processor's constructor does.
    PresetManager& createManager();
    // Saves the favourites and deletes the manager, as the processor's destructor does.
    void destroyManager();

    void applyPresetState (juce::ValueTree tree) override;
    ParameterList* getParameterList() override { return &parameters; }
    juce::ValueTree copyState() override { return state.createCopy(); }

    void setValue (const juce::String& id, float value);

    CobaltDriftParameterList parameters;
    juce::ValueTree state;
    int applyCount = 0;
    FavouritesStore& favourites;
    std::unique_ptr<PresetManager> manager;
};

// Removes documents/TORVIN before and after each test, so tests never see each other's files.
class PresetFolderTest : public ::testing::Test
{
protected:
    void SetUp() override { makerFolder().deleteRecursively(); }
    void TearDown() override { makerFolder().deleteRecursively(); }
};

// A user preset file written directly (not through the manager).
juce::File writeUserFile (const juce::File& folder, const juce::String& fileName, const juce::String& text);

// A minimal preset document: the given categories and key/value pairs.
juce::String presetText (const juce::StringArray& categories, const juce::StringPairArray& reals);
} // namespace presettest
