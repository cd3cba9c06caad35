#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>

class ParameterList;

// The processor's side of the preset library: how the PresetManager reaches the parameters
// and the per-user favourites store.
class PresetManagerDelegate
{
public:
    virtual ~PresetManagerDelegate() = default;

    // Replaces the plug-in's parameter state with this tree (a deep copy made for the call),
    // synchronously, on the calling (message) thread.
    virtual void applyPresetState (juce::ValueTree state) = 0;

    // Keeps the favourites text for this user across instances and restarts of the host.
    virtual void storeFavourites (juce::String text) = 0;

    // Reads the kept text and, when it is not empty, hands it to PresetManager::loadFavourites.
    virtual void restoreFavourites() = 0;

    // What became of a change to the kept favourites text.
    struct FavouritesUpdate
    {
        std::optional<juce::String> kept; // the text kept now; nothing when the change was not kept
        juce::String problem;             // why it was not kept, as words a user reads; else empty
    };

    // Changes the kept text as one step that no other instance's change comes between: the text
    // as kept now goes through change, and what change returns is kept. When the text could not
    // be read or kept, nothing changed. waitForLock false: gives up at once, rather than wait a
    // little, when another instance is changing the text.
    virtual FavouritesUpdate updateFavourites (const std::function<juce::String (const juce::String&)>& change, bool waitForLock)
    {
        juce::ignoreUnused (change, waitForLock);
        return { std::nullopt, "nothing keeps favourites here" };
    }

    // The kernel's parameter list, which reading and writing choice values needs.
    virtual ParameterList* getParameterList() = 0;

    // A copy of the current parameter state tree, as saved in a preset.
    virtual juce::ValueTree copyState() = 0;
};
