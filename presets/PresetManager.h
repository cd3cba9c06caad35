#pragma once

#include "platform/SafeFileReader.h"
#include "platform/WorkerThread.h"
#include "presets/PresetManagerDelegate.h"
#include "presets/PresetObject.h"
#include "presets/PresetParser.h"

#include "presets/FavouritesText.h"
#include "presets/SettingsFile.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DSPKernel;

// The preset library of one plug-in instance: lists the factory presets of the embedded
// archive and the user's presets, loads, saves and deletes them, keeps favourite marks and
// answers the browser's filter. Keeps the favourites in this user's settings file, which it
// alone owns. Reaches the processor only through PresetManagerDelegate.
//
// Threads: everything runs on the message thread except the category scan (a worker thread
// started by initialise, stopped by stopCategoryScan or the destructor) and whatever the
// processor calls from its audio callback. The manager's own tick (a timer started by
// initialise, on the message thread) sorts the list once and writes the favourite marks. The
// preset list, every preset's categories, favourite mark and folders, the selection and the
// filter are guarded by getLock(); the manager's own operations take it.
// A caller that reads preset fields directly while the scan may run holds getLock() meanwhile.
class PresetManager : private juce::Timer
{
public:
    // extension: preset file extension without the dot. archiveData/archiveSize: the embedded
    // factory archive (not owned, not copied). The manager owns the parser.
    PresetManager (std::string extension, const void* archiveData, size_t archiveSize,
                   std::string defaultPresetName, PresetParser* parser);
    // Stops the category scan and waits for it, then deletes presets, directories and parser.
    virtual ~PresetManager();

    // Lists the factory and user presets, loads the default preset and starts the category
    // scan. defaultState: the parameter tree with every parameter at its default. Once only.
    void initialise (PresetManagerDelegate* delegate, DSPKernel* kernel, juce::ValueTree defaultState);

    // Applies a listed preset. False (and nothing changes) for null, unlisted or already loaded
    // presets and for files that are missing, oversized or malformed.
    virtual bool loadPreset (Preset* preset);
    // Hooks for subclasses; empty here.
    virtual void kernelAttached (DSPKernel* kernel);
    virtual void presetLoaded (Preset* preset, PresetData data);
    virtual void presetsScanned();
    virtual void initialised();

    // Finds the first listed preset of that name (ignoring case; the loaded one wins a tie) and
    // loads it, or with load false only selects it. An unknown or unsafe name returns false;
    // with load false it also clears the selection and sets nameChanged.
    bool loadPresetByName (const juce::String& name, bool load);

    // The presets that pass the directory, category and search filters, in list order. With a
    // category filter set, waits (a little, at most) for the category scan to read what it has
    // not read yet; call it without holding getLock().
    std::vector<Preset*> getFilteredPresets() const;

    // Sorts directories and presets, then puts DEFAULT at the front. Part of initialise.
    void addDefaultPreset();
    // Sorts the preset list (stable, deterministic). Any thread.
    void sortPresets();

    // The file a user preset of that name is saved to: an existing file directly in the user
    // preset folder whose name matches ignoring case, else a new one there. Creates nothing
    // but the folder; an empty File for unsafe names or when the folder cannot be made.
    juce::File getUserPresetFile (const juce::String& name) const;
    // Whether saving under that name would replace something on disk now: a file of that name
    // (ignoring case) in the user preset folder or in the older location above it, whoever put
    // it there (another instance, or the user) and whether or not this instance lists it.
    bool userPresetFileExists (const juce::String& name) const;
    // Deletes the namesake of a user preset in the older location one level above "Presets".
    void deleteUserPresetFile (const juce::String& name);

    // Writes the current state as a user preset (replacing its namesake atomically), rescans
    // and selects the saved preset as loaded. False, with files and list unchanged, on failure.
    bool savePreset (const juce::String& name, const std::vector<juce::String>& categories);
    // Why the last savePreset failed (none after one that succeeded).
    WriteProblem getSaveProblem() const;
    // Deletes a listed user preset's file and rescans. False, with nothing changed, otherwise.
    bool deletePreset (Preset* preset);

    // Favourite marks. A click records the mark the user asked for and returns at once; the
    // tick writes it into the kept favourites (never waiting for another instance's write) and
    // takes the merged marks. When instances disagree about a pair, the later click wins: a
    // change written late (another instance held the lock) is dropped when another instance
    // clicked the same star after it. Which click came later does not trust the clock alone: a
    // kept click this instance had seen before its own click is older whatever its time says
    // (so its own later click is never undone), and a kept time ahead of the clock counts as now. A change that cannot be written is tried again with
    // growing pauses (favouritesFirstRetryMilliseconds doubling up to
    // favouritesLongestRetryMilliseconds), and given up when favouritesRetryMilliseconds have
    // passed or when trying again cannot help (too many favourites): its mark goes back and
    // takeFavouritesProblem says why. The removal of a deleted preset's pair is never given up.

    // The user clicked the preset's star, which now shows the mark asked for. False when the
    // preset's file no longer exists (another instance deleted it): the mark goes back and the
    // user presets are scanned again. A preset whose star is taken away in FAVOURITES stays
    // listed there, hollow, until another folder is selected or the favourites are read again,
    // so a second click lands on it and not on the row below. Message thread.
    bool favouriteClicked (Preset* preset);
    // Writes the marks this instance changed since it last loaded or stored them, waiting a
    // little for another instance's write; what cannot be written stays pending. The processor
    // calls it when it goes. Instances closing one after another while another process holds the
    // lock share one wait (favouritesClosingLockMilliseconds), not one each.
    void saveFavourites();
    // How many closing writes of this process have waited for the lock so far (see
    // saveFavourites): the ones after a busy close try once instead. Any thread.
    static int closingLockWaits() noexcept;
    // Marks exactly the presets named by the kept favourites (read again), with the pending
    // changes over them; an empty or missing text takes every mark away. Message thread.
    void restoreFavourites();
    // The same, only when the kept favourites changed (another instance wrote them) since this
    // instance last read or wrote them, and with the rows un-starred in FAVOURITES still listed
    // there: costs a look at the file's identity when nothing changed. Message thread.
    void refreshFavourites();
    // Marks exactly the presets named by the favourites text (see FavouritesText), with the
    // pending changes over it. Any thread.
    void loadFavourites (const juce::String& text);
    // The manager's tick: the one-time sort and restore, and the writing of pending marks once
    // their time has come. Message thread; its own timer calls it every tickMilliseconds.
    void tick();
    // Whether changes to the marks wait to be written.
    bool hasPendingFavourites() const;
    // The notice of the last changes given up, for the user; empty when there is none. Taking
    // it clears it. Message thread.
    juce::String takeFavouritesProblem();
    // The notice of a damaged settings file, for the user, once: that it was damaged, what was
    // recovered of it and where the damaged file went; empty when there is none. When the
    // favourites were last read from a damaged file, this first writes what could be read back,
    // which sets the damaged file aside (renamed, never deleted); a write of a star that set it
    // aside leaves the notice too. A write that cannot be made now is tried again a second later,
    // for as long as a star is (favouritesRetryMilliseconds); one that still, or never, can be
    // made is told once, with the reason. Message thread, while the browser shows (the editor's
    // timer).
    juce::String takeSettingsNotice();

    // Filter settings; null directory means ALL. Message thread.
    void setSelectedDirectory (PresetDirectory* directory);
    void setSelectedCategories (std::vector<juce::String> categories);
    void setSearchText (const juce::String& text);

    // Clears modified (and has the header show the name again) when every parameter the loaded
    // preset sets is back at its value, as after undoing every change since the load; true when
    // it did. Message thread.
    bool clearModifiedIfUnchanged();
    // The loaded preset's name, or empty when none. Any thread.
    juce::String getLoadedPresetName() const;
    // A copy of a listed preset's categories; a file the scan has not read yet is read now.
    // Message thread (factory presets: waits for their categories as getFilteredPresets does).
    std::vector<juce::String> getCategories (const Preset* preset) const;
    // Guards the preset list and every preset's fields.
    const juce::CriticalSection& getLock() const noexcept { return lock; }
    // Waits until the category scan has ended; true when it has (or never started).
    bool waitForCategoryScan (int timeoutMilliseconds) const;
    // Stops the category scan and waits for its end, as when the host terminates the instance;
    // what it has not read stays unread, and is read when asked for (the waits below start a
    // scan again). Any thread but the scan's; not while holding getLock().
    void stopCategoryScan();
    // Waits until the factory presets carry their categories, asking the scan to read them now;
    // true when they do. The scan reads them a little after start-up, so that making an
    // instance (which hosts do to scan their plug-ins) parses no archive entry.
    bool waitForFactoryCategories (int timeoutMilliseconds) const;
    // Waits until every listed preset's categories are read, asking the scan to go on without
    // its pauses; true when they are.
    bool waitForCategories (int timeoutMilliseconds) const;

    // Notices between threads; each writer only ever sets its flag to one value.
    std::atomic<bool> modified { false };    // the applied preset changed since it was loaded
    std::atomic<bool> nameChanged { true };  // the header must show the preset name again
    std::atomic<bool> listChanged { false }; // the editor must read the filtered list again
    std::atomic<bool> sortPending { true };  // the tick must sort and restore favourites once

    juce::String restoredPresetName;             // the preset name last taken from the host state
    PresetDirectory* userDirectory = nullptr;    // the USER directory, also in directories
    std::vector<PresetDirectory*> directories;   // every directory, owned
    std::vector<Preset*> presets;                // the flat preset list, owned
    std::vector<juce::String> selectedCategories; // category filter (lower-case names)
    juce::String searchText;                     // name filter
    Preset* loadedPreset = nullptr;              // the preset whose values were last applied
    // The parameter state as the loaded preset sets it (kept at a load and a save, and by the
    // processor for a restored state that was not modified); invalid when it is not known.
    juce::ValueTree loadedValues;
    Preset* selectedPreset = nullptr;            // the preset last asked for
    PresetDirectory* selectedDirectory = nullptr; // directory filter; null stands for ALL
    std::unique_ptr<PresetParser> parser;        // reader and writer of preset documents
    int factorySource = PresetKind::archive;     // the factory presets' kind: archive, or file (the shared folders)
    PresetManagerDelegate* delegate = nullptr;   // the processor, not owned
    juce::ValueTree defaultState;                // every parameter at its default
    std::string extension;                       // preset file extension, without the dot
    std::string defaultPresetName;               // preset loaded at start-up
    const void* archiveData = nullptr;           // the factory archive's bytes, not owned
    size_t archiveSize = 0;
    std::unique_ptr<juce::MemoryInputStream> archiveStream; // stream over archiveData (no copy)
    std::unique_ptr<juce::ZipFile> archive;                 // the opened archive
    // How long a change to the marks that cannot be written is tried again before it is given up.
    int favouritesRetryMilliseconds = 5000;
    // The pauses between tries of a change that could not be written.
    static constexpr int favouritesFirstRetryMilliseconds = 16;
    static constexpr int favouritesLongestRetryMilliseconds = 1000;
    // How long the clicks of other instances are remembered in the kept record.
    static constexpr juce::int64 favouriteClickMemoryMilliseconds = 10 * 60 * 1000;
    // How many clicks the kept record holds at most (the latest).
    static constexpr size_t favouriteClickMemoryCount = 1000;
    // How long a write waits for another instance's write when this instance goes.
    static constexpr int favouritesClosingLockMilliseconds = 1000;
    // The period of the manager's own timer.
    static constexpr int tickMilliseconds = 16;
    // How old a temporary file of the safe writer in the user preset folder must be before a
    // scan takes it for one a killed save left behind, and deletes it.
    static constexpr juce::int64 leftoverTemporaryAgeMilliseconds = 30000;

protected:
    // The favourites as kept for this user across instances and restarts of the host: by
    // default in the per-user settings file, which this manager owns.
    struct StoredFavourites
    {
        juce::String text;           // the favourites text (see FavouritesText); empty when none are kept
        juce::String clicks;         // the record of recent clicks (see FavouritesText::Click)
        juce::uint64 generation = 0; // changes whenever what is kept changes; 0: unknown
    };
    // What became of a change to the kept favourites.
    struct FavouritesWrite
    {
        WriteProblem problem = WriteProblem::noStore; // none when the change is kept
        juce::uint64 generation = 0;                  // the generation of what is kept afterwards
    };
    // Reads what is kept again; nothing when nothing can be read (the marks stay as they are).
    virtual std::optional<StoredFavourites> readFavourites();
    // Changes what is kept as one step that no other instance's change comes between: what is
    // kept now goes through change, and what change leaves is kept. Waits up to
    // lockTimeoutMilliseconds (0: not at all) while another instance changes it; when the
    // change could not be kept, nothing changed.
    virtual FavouritesWrite updateFavourites (const std::function<void (StoredFavourites&)>& change, int lockTimeoutMilliseconds);

    // Sources of the preset list.
    void scanFactoryZip();
    void addZipPreset (int entryIndex, PresetDirectory* directory, const juce::String& name, juce::ZipFile& zip);
    void scanFactoryFolder();
    void addFilePreset (const juce::String& filePath, PresetDirectory* directory);
    // Rebuilds every user preset from the user folders, sorts, then restores the favourites.
    void scanUserPresets();
    // The category scan; runs on its own thread and reads the categories of every preset that
    // has none read yet, the factory presets' first. The first one (started by initialise)
    // waits a little before and prints its end; later ones (after a rescan found files no scan
    // has read, or after a stop) start at once.
    void checkCategories (bool first) const;
    // Reads the categories of the factory presets that have none read yet from the archive's
    // bytes, through an archive of its own, and signals factoryCategoriesRead once none lacks
    // them (not when the scan it runs on is stopped part way). Any thread.
    void readFactoryCategories() const;

private:
    struct FoundUserPreset;

    bool isListed (const Preset* preset) const;
    Preset* findByPath (const juce::String& path, int kind) const;
    PresetDirectory* folderDirectory (const juce::String& folderName);
    void setPackImage (PresetDirectory& directory, const juce::MemoryBlock& bytes);
    std::vector<FoundUserPreset> findUserPresets() const;
    // Deletes the listed files that are temporary files of the safe writer which no save is
    // writing any more (older than leftoverTemporaryAgeMilliseconds).
    void removeLeftoverTemporaries (const std::vector<SafeFileReader::ListedFile>& listed) const;
    void addUserPreset (const FoundUserPreset& found);
    using FavouriteEntry = std::pair<juce::String, juce::String>;
    // A change to one mark that is not written yet.
    struct PendingMark
    {
        bool marked = false;      // the mark as the user left it
        juce::int64 clickedAt = 0; // when it was made (juce::Time::currentTimeMillis), which decides against other instances' clicks
        juce::uint32 since = 0;   // when it was made (juce::Time::getMillisecondCounter), which decides when it is given up
        bool kept = false;        // never given up (the removal of a deleted preset's pair)
        std::optional<FavouritesText::Click> seen; // the kept click on this star as known here when this one was made
    };

    void timerCallback() override;
    // The marks of the listed presets (directory name, preset name), sorted.
    std::vector<FavouriteEntry> currentMarks() const;
    // Adds a change to the pending ones (a later change to a mark replaces an earlier one) and
    // has the next tick write it.
    void queueFavouriteChange (const FavouriteEntry& entry, bool marked, bool kept);
    // Writes the pending changes into what is kept (see updateFavourites), waiting up to
    // lockTimeout milliseconds, and takes the merged marks; true when they were written (or
    // none were pending). On failure, plans the next try.
    bool writePendingFavourites (int lockTimeout);
    // Puts back the marks of the pending changes that are given up and says why.
    void giveUpFavourites (WriteProblem problem);
    // Marks exactly the presets the stored pairs name, with the pending changes over them;
    // tells the editor when a mark changed. generation: that of the kept favourites the pairs
    // are (0: unknown).
    void applyFavourites (const std::vector<FavouriteEntry>& stored, juce::uint64 generation);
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
    // Takes what is kept as read here; parses it only when its generation is new (or unknown).
    const KeptFavourites& takeKept (const StoredFavourites& stored);
    // Takes the pending changes into a copy of what is kept, each as the later click on its star
    // unless another instance clicked it later; forgets clicks too old or too far ahead of the
    // clock, and all but the latest favouriteClickMemoryCount.
    static ChangesTaken takeChanges (KeptFavourites& target, const std::map<FavouriteEntry, PendingMark>& pending);
    // The settings file of this user, or one at no path (nothing read, nothing written) when
    // even its name cannot be made.
    static std::unique_ptr<SettingsFile> createSettingsFile() noexcept;
    // Starts a scan that the caller counted in scansRunning (the first: counts itself).
    void startCategoryScan (bool first) const;
    // Starts a scan when none runs and presets lack their categories (after a stop); true when
    // one runs now.
    bool resumeCategoryScan() const;
    // Someone waits for categories: the scan makes no more pauses.
    void wantCategories() const;
    bool hasUnreadCategories() const;

    juce::CriticalSection lock;
    std::unique_ptr<SettingsFile> settingsFile; // where the favourites are kept; made by initialise
    int userGeneration = 0;              // counts user rescans; the scan drops results of older ones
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
    WriteProblem saveProblem = WriteProblem::none; // why the last save failed (guarded by lock)
    bool isInitialised = false;
    juce::WaitableEvent scanEnded { true };
    juce::WaitableEvent factoryCategoriesRead { true }; // set whenever no archive preset lacks them
    juce::WaitableEvent categoriesWanted { true };       // someone waits: the scan makes no pauses
    juce::WaitableEvent categoriesRead;                  // a scan applied a batch of categories
    // The category scan's thread and its state; the waits, const as the reads that call them,
    // start a scan again when none reads what they wait for.
    mutable WorkerThread categoryScan { "Category scan" };
    mutable std::atomic<int> scansRunning { 0 }; // scans started that have not ended
    mutable bool scanStarted = false;            // initialise started the first scan (guarded by lock)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
