#pragma once

#include "platform/WriteProblem.h"
#include "presets/FavouritesStorage.h"
#include "presets/FavouritesText.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class Preset;
class SettingsFile;

// The favourite marks of the preset library. A click records the mark the user asked for and
// returns at once; the library's tick writes it into the kept favourites (never waiting for
// another instance's write) and takes the merged marks. When instances disagree about a pair,
// the later click wins: a change written late (another instance held the lock) is dropped when
// another instance clicked the same star after it. Which click came later does not trust the
// clock alone: a kept click this instance had seen before its own click is older whatever its
// time says (so its own later click is never undone), and a kept time ahead of the clock counts
// as now. A change that cannot be written is tried again with growing pauses
// (firstRetryMilliseconds doubling up to longestRetryMilliseconds), and given up when the retry
// time has passed or when trying again cannot help (too many favourites): its mark goes back
// and takeFavouritesProblem says why. The removal of a deleted preset's pair is never given up.
//
// Part of the preset library, which owns it and lends it the preset list, the lock that guards
// it and its list-changed notice; the marks it shows are the presets' favourite fields, written
// under that lock. Owns this user's settings file, where it keeps the favourites by default.
class PresetFavourites
{
public:
    // A pair of the favourites: directory name, preset name.
    using FavouriteEntry = std::pair<juce::String, juce::String>;

    // lock guards presets and this part's own state; listChanged tells the editor to read the
    // list again; storage keeps the favourites (the settings file of readSettingsFile and
    // updateSettingsFile, unless the library keeps them elsewhere). All outlive this part.
    PresetFavourites (const juce::CriticalSection& lock, const std::vector<Preset*>& presets, std::atomic<bool>& listChanged,
                      FavouritesStorage& storage);
    ~PresetFavourites();

    // Opens this user's settings file (or one at no path, which reads and writes nothing, when
    // even its name cannot be made). Once, as the library initialises.
    void openSettingsFile();
    // The settings file as the default storage (see FavouritesStorage).
    std::optional<FavouritesStorage::StoredFavourites> readSettingsFile();
    FavouritesStorage::FavouritesWrite updateSettingsFile (const std::function<void (FavouritesStorage::StoredFavourites&)>& change,
                                                          int lockTimeoutMilliseconds);

    // The user clicked the star of a listed preset, which now shows marked; inFavourites: the
    // FAVOURITES folder is shown, where a star taken away leaves its row listed, hollow.
    void clicked (const FavouriteEntry& entry, bool marked, bool inFavourites);
    // Adds a change to the pending ones (a later change to a mark replaces an earlier one) and
    // has the next tick write it. kept: never given up.
    void queueFavouriteChange (const FavouriteEntry& entry, bool marked, bool kept);
    // Writes the pending changes into what is kept (see FavouritesStorage::updateFavourites),
    // waiting up to lockTimeout milliseconds, and takes the merged marks; true when they were
    // written (or none were pending). On failure, plans the next try.
    bool writePendingFavourites (int lockTimeout);
    // Writes the pending changes once their time has come. Message thread.
    void writeWhenDue();
    // See PresetManager.
    void saveFavourites();
    static int closingLockWaits() noexcept;
    void restoreFavourites();
    // The same, only when the kept favourites changed (another instance wrote them) since this
    // instance last read or wrote them, and with the rows un-starred in FAVOURITES still listed
    // there. Message thread.
    void refreshFavourites();
    void loadFavourites (const juce::String& text);
    bool hasPendingFavourites() const;
    juce::String takeFavouritesProblem();
    juce::String takeSettingsNotice();
    void setRetryMilliseconds (int milliseconds) noexcept;

    // The rows un-starred while FAVOURITES was shown, still listed there. Under the lock.
    bool hasHollow() const;
    bool isHollow (const FavouriteEntry& entry) const;
    // Another folder was selected: the hollow rows leave FAVOURITES.
    void clearHollow();

private:
    // A change to one mark that is not written yet.
    struct PendingMark
    {
        bool marked = false;      // the mark as the user left it
        juce::int64 clickedAt = 0; // when it was made (juce::Time::currentTimeMillis), which decides against other instances' clicks
        juce::uint32 since = 0;   // when it was made (juce::Time::getMillisecondCounter), which decides when it is given up
        bool kept = false;        // never given up (the removal of a deleted preset's pair)
        std::optional<FavouritesText::Click> seen; // the kept click on this star as known here when this one was made
    };
    // What is kept (the favourites text and the record of clicks) as this instance last read or
    // wrote it, parsed.
    struct KeptFavourites
    {
        juce::uint64 generation = 0;          // that of what is kept (0: unknown)
        std::vector<FavouriteEntry> entries;  // the pairs of the text
        bool entriesUnique = false;           // they came from a merge here: no pair repeats in them
        std::map<FavouriteEntry, FavouritesText::Click> clicks; // the last kept click on each star
    };
    // What taking the pending changes into what is kept did.
    struct ChangesTaken
    {
        bool entriesChanged = false; // a pair was added or removed
        bool overtaken = false;      // another instance's later click on a star stands
    };
    using StoredFavourites = FavouritesStorage::StoredFavourites;
    using FavouritesWrite = FavouritesStorage::FavouritesWrite;

    // The marks of the listed presets (directory name, preset name), sorted.
    std::vector<FavouriteEntry> currentMarks() const;
    // Puts back the marks of the pending changes that are given up and says why.
    void giveUpFavourites (WriteProblem problem);
    // Marks exactly the presets the stored pairs name, with the pending changes over them;
    // tells the editor when a mark changed. generation: that of the kept favourites the pairs
    // are (0: unknown).
    void applyFavourites (const std::vector<FavouriteEntry>& stored, juce::uint64 generation);
    // Takes what is kept as read here; parses it only when its generation is new (or unknown).
    const KeptFavourites& takeKept (const StoredFavourites& stored);
    // Takes the pending changes into a copy of what is kept, each as the later click on its star
    // unless another instance clicked it later; forgets clicks too old or too far ahead of the
    // clock, and all but the latest favouriteClickMemoryCount.
    static ChangesTaken takeChanges (KeptFavourites& target, const std::map<FavouriteEntry, PendingMark>& pending);
    // The settings file of this user, or one at no path (nothing read, nothing written) when
    // even its name cannot be made.
    static std::unique_ptr<SettingsFile> createSettingsFile() noexcept;

    // The pauses between tries of a change that could not be written.
    static constexpr int favouritesFirstRetryMilliseconds = 16;
    static constexpr int favouritesLongestRetryMilliseconds = 1000;
    // How long the clicks of other instances are remembered in the kept record.
    static constexpr juce::int64 favouriteClickMemoryMilliseconds = 10 * 60 * 1000;
    // How many clicks the kept record holds at most (the latest).
    static constexpr size_t favouriteClickMemoryCount = 1000;
    // How long a write waits for another instance's write when this instance goes.
    static constexpr int favouritesClosingLockMilliseconds = 1000;

    const juce::CriticalSection& lock;
    const std::vector<Preset*>& presets;
    std::atomic<bool>& listChanged;
    FavouritesStorage& storage;

    std::unique_ptr<SettingsFile> settingsFile; // where the favourites are kept; made by openSettingsFile
    // How long a change to the marks that cannot be written is tried again before it is given up.
    int favouritesRetryMilliseconds = 5000;
    std::vector<FavouriteEntry> syncedMarks; // the marks as this instance last loaded or stored them, sorted
    std::map<FavouriteEntry, PendingMark> pendingMarks; // changes made here and not written yet
    KeptFavourites keptHere;             // what is kept as last read or written here (clicks guarded by lock)
    std::set<FavouriteEntry> hollowInFavourites; // un-starred by a click while FAVOURITES was shown, still listed there
    juce::uint32 nextFavouritesWrite = 0; // when the tick next tries the pending changes (getMillisecondCounter)
    int favouritesRetryDelay = 0;         // the pause after the last failed try; 0 after a success
    juce::uint64 shownGeneration = 0;     // the generation of the kept favourites the marks show (0: unknown; guarded by lock)
    juce::String favouritesProblem;      // the notice of the changes last given up
    juce::String settingsNotice;         // the notice of the damaged settings file last set aside (guarded by lock)
    bool damageTold = false;             // the damaged settings file that cannot be set aside was told of
    int damageRepairTries = 0;           // the writes that tried to set the damaged settings file aside
    juce::uint32 nextDamageRepair = 0;   // when the damaged settings file is next set aside (getMillisecondCounter)

    JUCE_DECLARE_NON_COPYABLE (PresetFavourites)
};
