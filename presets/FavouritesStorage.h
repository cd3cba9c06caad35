#pragma once

#include "platform/WriteProblem.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

// Where the favourites are kept for this user across instances and restarts of the host: by
// default the per-user settings file.
class FavouritesStorage
{
public:
    virtual ~FavouritesStorage() = default;

    // What is kept.
    struct StoredFavourites
    {
        juce::String text;           // the favourites text (see FavouritesText); empty when none are kept
        juce::String clicks;         // the record of recent clicks (see FavouritesText::Click)
        juce::uint64 generation = 0; // changes whenever what is kept changes; 0: unknown
    };
    // What became of a change to what is kept.
    struct FavouritesWrite
    {
        WriteProblem problem = WriteProblem::noStore; // none when the change is kept
        juce::uint64 generation = 0;                  // the generation of what is kept afterwards
    };

    // Reads what is kept again; nothing when nothing can be read (the marks stay as they are).
    virtual std::optional<StoredFavourites> readFavourites() = 0;
    // Changes what is kept as one step that no other instance's change comes between: what is
    // kept now goes through change, and what change leaves is kept. Waits up to
    // lockTimeoutMilliseconds (0: not at all) while another instance changes it; when the
    // change could not be kept, nothing changed.
    virtual FavouritesWrite updateFavourites (const std::function<void (StoredFavourites&)>& change, int lockTimeoutMilliseconds) = 0;
};
