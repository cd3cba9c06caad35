#pragma once

#include "platform/WriteProblem.h"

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

    // The favourites as kept for this user across instances and restarts of the host.
    struct StoredFavourites
    {
        juce::String text;           // the favourites text (see FavouritesText); empty when none are kept
        juce::String clicks;         // the record of recent clicks (see FavouritesText::Click)
        juce::uint64 generation = 0; // changes whenever what is kept changes; 0: unknown
    };

    // Reads what is kept again; nothing when nothing can be read (the caller keeps what it shows).
    virtual std::optional<StoredFavourites> readFavourites() { return std::nullopt; }

    // What became of a change to the kept favourites.
    struct FavouritesWrite
    {
        WriteProblem problem = WriteProblem::noStore; // none when the change is kept
        juce::uint64 generation = 0;                  // the generation of what is kept afterwards
    };

    // Changes what is kept as one step that no other instance's change comes between: what is
    // kept now goes through change, and what change leaves is kept. Waits up to
    // lockTimeoutMilliseconds (0: not at all) while another instance changes it; when the
    // change could not be kept, nothing changed.
    virtual FavouritesWrite updateFavourites (const std::function<void (StoredFavourites&)>& change, int lockTimeoutMilliseconds)
    {
        juce::ignoreUnused (change, lockTimeoutMilliseconds);
        return {};
    }

    // The kernel's parameter list, which reading and writing choice values needs.
    virtual ParameterList* getParameterList() = 0;

    // A copy of the current parameter state tree, as saved in a preset.
    virtual juce::ValueTree copyState() = 0;
};
