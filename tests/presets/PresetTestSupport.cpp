/*
 * Helpers for preset tests: lookups that walk a PresetManager's presets through findPreset
 * callbacks, the user folder paths, writers for hand-made preset files, and a FakeProcessor that
 * acts as the manager's delegate. The processor builds a StoreManager, a PresetManager whose
 * favourites are read from and written to a shared FavouritesStore, so the instances of one test
 * see the same favourites and a test can make updates fail or the store unreadable. createManager
 * must run before anything uses manager; destroyManager saves favourites before deleting it, and
 * the destructor runs it too.
 */
#include "PresetTestSupport.h"

#include "presets/FactoryPresets.h"

#include <algorithm>
#include <limits>

namespace presettest
{
PresetSnapshot findPreset (PresetManager& manager, const juce::String& name, std::optional<int> kind)
{
    // A missing kind matches presets of any kind; with a kind, both name and kind must match.
    return manager.findPreset ([&] (const Preset& preset) { return preset.name == name && (! kind.has_value() || preset.kind == *kind); });
}

std::vector<juce::String> foldersOf (PresetManager& manager, const PresetKey& key)
{
    std::vector<juce::String> folders;
    // The lambda always answers false, so findPreset serves as a walk over the presets rather than
    // a search; the last preset whose snapshot equals key sets folders.
    manager.findPreset ([&] (const Preset& preset)
    {
        if (snapshotOf (&preset) == key)
            folders = preset.folders;
        return false;
    });
    return folders;
}

std::vector<juce::String> favouriteNames (PresetManager& manager)
{
    std::vector<juce::String> names;
    // Answering false keeps the walk going, so every favourite is collected in the order
    // findPreset visits them.
    manager.findPreset ([&names] (const Preset& preset)
    {
        if (preset.favourite)
            names.push_back (preset.name);
        return false;
    });
    return names;
}

float valueIn (const juce::ValueTree& state, const juce::String& id)
{
    const auto child = state.getChildWithProperty ("id", id);
    // NaN compares unequal to everything, so a test comparing the value of a missing id fails
    // instead of matching a default.
    return child.isValid() ? (float) child.getProperty ("value") : std::numeric_limits<float>::quiet_NaN();
}

juce::File makerFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("TORVIN");
}

juce::File productUserFolder() { return makerFolder().getChildFile ("TORVIN Cobalt Drift"); }

juce::File userPresetFolder() { return productUserFolder().getChildFile ("Presets"); }

namespace
{
// Tests change the store's text directly: its generation follows what it holds.
juce::uint64 generationOf (const FavouritesStore& store)
{
    // OR-ing in 1 makes every generation odd and so never 0, which keeps it distinct from the 0
    // that failed updates return.
    return (juce::uint64) (std::hash<juce::String>() (store.text + "\n\n" + store.clicks) | 1u);
}

// A manager whose favourites are kept in the test's store instead of the settings file.
class StoreManager : public PresetManager
{
public:
    // The store comes first; every remaining argument is forwarded unchanged to the PresetManager
    // constructor.
    template <typename... Args>
    explicit StoreManager (FavouritesStore& store, Args&&... args) : PresetManager (std::forward<Args> (args)...), favourites (store)
    {
    }

protected:
    std::optional<StoredFavourites> readFavourites() override;
    FavouritesWrite updateFavourites (const std::function<void (StoredFavourites&)>& change, int lockTimeoutMilliseconds) override;

private:
    FavouritesStore& favourites;
};

std::optional<PresetManager::StoredFavourites> StoreManager::readFavourites()
{
    if (! favourites.readable)
        return std::nullopt;

    return StoredFavourites { favourites.text, favourites.clicks, generationOf (favourites) };
}

// The lock timeout is ignored because the store is plain memory.
PresetManager::FavouritesWrite StoreManager::updateFavourites (const std::function<void (StoredFavourites&)>& change, int)
{
    // Counted before the failure checks, so attempts includes updates that fail.
    ++favourites.attempts;

    if (favourites.failWith != WriteProblem::none)
        return { favourites.failWith, 0 };

    if (! favourites.readable)
        return { WriteProblem::unreadable, 0 };

    // change edits a copy; the store is touched only if the copy differs afterwards.
    StoredFavourites stored { favourites.text, favourites.clicks, generationOf (favourites) };
    change (stored);

    // An update that changes nothing does not count as a write, but still reports success with the
    // current generation.
    if (stored.text != favourites.text || stored.clicks != favourites.clicks)
    {
        favourites.text = stored.text;
        favourites.clicks = stored.clicks;
        ++favourites.writes;
    }

    return { WriteProblem::none, generationOf (favourites) };
}
} // namespace

//==============================================================================
FakeProcessor::FakeProcessor (FavouritesStore& store) : state (makeDefaultStateTree (parameters)), favourites (store) {}

FakeProcessor::~FakeProcessor()
{
    destroyManager();
}

PresetManager& FakeProcessor::createManager()
{
    // The manager is built over the embedded factory archive, with this object's store for
    // favourites.
    manager = std::make_unique<StoreManager> (favourites, "cdprs", FactoryPresets::getArchiveData(), FactoryPresets::getArchiveSize(),
                                              FactoryPresets::defaultPresetName, new PresetParser());
    // this is passed as the delegate, so applied presets come back through applyPresetState.
    manager->initialise (this, nullptr, makeDefaultStateTree (parameters));
    return *manager;
}

void FakeProcessor::destroyManager()
{
    // Safe to call twice, as the destructor does after a test has already destroyed the manager.
    if (manager == nullptr)
        return;

    // Favourites are saved before the manager is deleted, so the store holds them for the next
    // instance.
    manager->saveFavourites();
    manager.reset();
}

void FakeProcessor::applyPresetState (juce::ValueTree tree)
{
    state = tree;
    ++applyCount;

    // The parameter listeners mark the preset as modified while the state is replaced.
    if (manager != nullptr)
    {
        manager->markModified();
    }
}

void FakeProcessor::setValue (const juce::String& id, float value)
{
    state.getChildWithProperty ("id", id).setProperty ("value", value, nullptr);
}

//==============================================================================
juce::File writeUserFile (const juce::File& folder, const juce::String& fileName, const juce::String& text)
{
    folder.createDirectory();
    const auto file = folder.getChildFile (fileName);
    // Any existing file of that name is overwritten.
    file.replaceWithText (text);
    return file;
}

// For example, categories {"Bass"} and reals {"gain": "0.5"} give a plist dict with a Categories
// array holding one string, then a gain key with real 0.5.
juce::String presetText (const juce::StringArray& categories, const juce::StringPairArray& reals)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>");

    // With no categories the Categories key is left out altogether, not written as an empty array.
    if (! categories.isEmpty())
    {
        text << "<key>Categories</key><array>";

        for (const auto& category : categories)
            text << "<string>" << category << "</string>";

        text << "</array>";
    }

    for (const auto& key : reals.getAllKeys())
        text << "<key>" << key << "</key><real>" << reals[key] << "</real>";

    return text + "</dict></plist>\n";
}
} // namespace presettest
