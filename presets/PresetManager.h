#pragma once

#include "dsp/maths/AudioMemory.h"
#include "presets/FavouritesStorage.h"
#include "presets/PresetManagerDelegate.h"
#include "presets/PresetObject.h"
#include "presets/PresetParser.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DSPKernel;
class PresetFavourites;
class PresetCategoryScan;

// The preset library of one plug-in instance: lists the factory presets of the embedded
// archive and the user's presets, loads, saves and deletes them, keeps favourite marks and
// answers the browser's filter. Its parts: the favourites (PresetFavourites, which keeps them in
// this user's settings file, which it alone owns) and the category scan (PresetCategoryScan).
// Reaches the processor only through PresetManagerDelegate.
//
// Threads: everything runs on the message thread except the category scan (a worker thread
// started by initialise, stopped by stopCategoryScan or the destructor) and whatever the
// processor calls from its audio callback. The manager's own tick (a timer started by
// initialise, on the message thread) sorts the list once and writes the favourite marks. The
// preset list, every preset's categories, favourite mark and folders, the selection and the
// filter are guarded by the manager's lock, which every method takes inside. No preset object
// leaves the lock: a caller gets a preset as a PresetSnapshot (its key and what a row shows)
// and names it by its PresetKey when it asks for an action, which the manager finds again under
// its lock and refuses when a rescan has dropped it.
// The audio thread marks the loaded preset modified: the manager lives in AudioMemory.
class PresetManager : private juce::Timer, protected FavouritesStorage, public AudioMemory::Object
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

    // Applies the listed preset of that key. False (and nothing changes) for an empty key, a
    // preset no longer listed (a rescan dropped it), the loaded preset, and files that are
    // missing, oversized or malformed.
    virtual bool loadPreset (const PresetKey& preset);
    // Hooks for subclasses; empty here.
    virtual void kernelAttached (DSPKernel* kernel);
    virtual void presetLoaded (const PresetKey& preset, PresetData data);
    virtual void presetsScanned();
    virtual void initialised();

    // Finds the first listed preset of that name (ignoring case; the loaded one wins a tie) and
    // loads it, or with load false only selects it. An unknown or unsafe name returns false;
    // with load false it also clears the selection and sets nameChanged.
    bool loadPresetByName (const juce::String& name, bool load);

    // The presets that pass the directory, category and search filters, in list order. With a
    // category filter set, waits (a little, at most) for the category scan to read what it has
    // not read yet.
    std::vector<PresetSnapshot> getFilteredPresets() const;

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
    // Deletes a listed user preset's file and rescans. False, with nothing changed, otherwise
    // (a factory preset, or one no longer listed).
    bool deletePreset (const PresetKey& preset);

    // Favourite marks, kept by the library's favourites part (see PresetFavourites: how a click
    // is written, how instances agree, when a change is given up).

    // The user clicked the preset's star, which now shows the mark asked for. False when the
    // preset is no longer listed (nothing changes), or when its file no longer exists (another
    // instance deleted it): the mark goes back and the user presets are scanned again. A preset
    // whose star is taken away in FAVOURITES stays listed there, hollow, until another folder is
    // selected or the favourites are read again, so a second click lands on it and not on the
    // row below. Message thread.
    bool favouriteClicked (const PresetKey& preset);
    // Writes the marks this instance changed since it last loaded or stored them, waiting a
    // little for another instance's write; what cannot be written stays pending. The processor
    // calls it when it goes. Instances closing one after another while another process holds the
    // lock share one wait, not one each.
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
    // for as long as a star is (see setFavouritesRetryMilliseconds); one that still, or never, can be
    // made is told once, with the reason. Message thread, while the browser shows (the editor's
    // timer).
    juce::String takeSettingsNotice();

    // Filter settings; null directory means ALL. Message thread.
    void setSelectedDirectory (PresetDirectory* directory);
    void setSelectedCategories (std::vector<juce::String> categories);
    void setSearchText (const juce::String& text);

    // Clears modified (and has the header show the name again) when every parameter the loaded
    // preset sets is back at its value, as after undoing every change since the load; true when
    // it did. Any thread but the audio thread (copies the parameter state).
    bool clearModifiedIfUnchanged();
    // Whether a parameter in expected (a tree of id and value children, as the parameter state
    // holds them) has another value in current; one current lacks is not compared.
    static bool valuesDiffer (const juce::ValueTree& expected, const juce::ValueTree& current);
    // The loaded preset's name, or empty when none. Any thread.
    juce::String getLoadedPresetName() const;
    // A copy of a listed preset's categories; a file the scan has not read yet is read now.
    // Message thread (factory presets: waits for their categories as getFilteredPresets does).
    std::vector<juce::String> getCategories (const PresetKey& preset) const;
    // Waits until the category scan has ended; true when it has (or never started).
    bool waitForCategoryScan (int timeoutMilliseconds) const;
    // Stops the category scan and waits for its end, as when the host terminates the instance;
    // what it has not read stays unread, and is read when asked for (the waits below start a
    // scan again). Any thread but the scan's.
    void stopCategoryScan();
    // Waits until the factory presets carry their categories, asking the scan to read them now;
    // true when they do. The scan reads them a little after start-up, so that making an
    // instance (which hosts do to scan their plug-ins) parses no archive entry.
    bool waitForFactoryCategories (int timeoutMilliseconds) const;
    // Waits until every listed preset's categories are read, asking the scan to go on without
    // its pauses; true when they are.
    bool waitForCategories (int timeoutMilliseconds) const;

    // The filter the editor shows (message thread): the folder (null stands for ALL), the
    // categories (lower-case names) and the search text.
    PresetDirectory* getSelectedDirectory() const;
    std::vector<juce::String> getSelectedCategories() const;
    juce::String getSearchText() const;

    // The preset last asked for (loaded, or selected by a restored host state).
    PresetSnapshot getSelectedPreset() const;
    // The preset whose values were last applied.
    PresetSnapshot getLoadedPreset() const;
    // Whether the preset is the loaded one; false for an empty key.
    bool isLoaded (const PresetKey& preset) const;

    // The whole preset list, DEFAULT first, and the directories, USER among them (the
    // directories are the library's and live as long as it). Message thread.
    std::vector<PresetSnapshot> getPresets() const;
    std::vector<PresetDirectory*> getDirectories() const;
    PresetDirectory* getUserDirectory() const noexcept;
    // The first listed preset that matches; the test runs under the lock, so it may read every
    // field of the preset (and keep none). Empty when none does.
    PresetSnapshot findPreset (const std::function<bool (const Preset&)>& matches) const;
    // How many presets the directory lists.
    int countPresets (const PresetDirectory& directory) const;
    // A listed preset's favourite mark (false for one no longer listed).
    bool isFavourite (const PresetKey& preset) const;
    // Shows a mark on a listed preset's star; the click is then told by favouriteClicked. False
    // (and nothing marked) for a preset no longer listed.
    bool setFavouriteMark (const PresetKey& preset, bool marked);
    // The preset file extension, without the dot.
    juce::String getExtension() const;
    // The parameter tree with every parameter at its default (as initialise was given it).
    juce::ValueTree getDefaultState() const;
    // The factory presets' kind: archive, or file (the shared folders).
    int getFactorySource() const noexcept;

    // Whether the applied preset changed since it was loaded. Any thread.
    bool isModified() const noexcept;
    // A parameter changed: the preset is modified and the header shows so. Any thread, the
    // audio thread among them (two atomic stores).
    void markModified() noexcept;
    // Whether the header must show the preset name again; taking it clears it. Message thread.
    bool takeNameChanged() noexcept;
    // Whether the editor must read the filtered list again; taking it clears it. Message thread.
    bool takeListChanged() noexcept;
    // Whether the tick has yet to sort the list and restore the favourites once.
    bool isSortPending() const noexcept;

    // The current preset as a host state keeps it.
    struct HostPreset
    {
        juce::String name;     // the loaded preset's name; empty when none is loaded
        bool modified = false; // its values changed since it was loaded
    };
    // Adds the parser's extra entries to a host state being written, and says which preset the
    // state holds. The thread the host saves on.
    HostPreset describeForHostState (juce::ValueTree& state) const;
    // Takes the current preset from a host state whose parameter values were applied (as
    // restoredValues, a tree of id and value children, holds them): the parser's extra entries,
    // then the named preset selected without loading it (none, and the header shows so, when
    // this library lacks it). An unmodified state holds that preset's values, which an undo can
    // come back to. Message thread (or the host's, holding it).
    void restoreFromHostState (const juce::XmlElement& element, const juce::ValueTree& restoredValues, const HostPreset& preset);
    // The preset name the last host state restored named.
    juce::String getRestoredPresetName() const;

    // How long a change to the marks that cannot be written is tried again before it is given
    // up (5000 until set). Message thread, before the change.
    void setFavouritesRetryMilliseconds (int milliseconds) noexcept;

protected:
    // The favourites as kept for this user across instances and restarts of the host: by
    // default in the per-user settings file, which the favourites part owns.
    std::optional<StoredFavourites> readFavourites() override;
    FavouritesWrite updateFavourites (const std::function<void (StoredFavourites&)>& change, int lockTimeoutMilliseconds) override;

    // Sources of the preset list.
    void scanFactoryZip();
    void addZipPreset (int entryIndex, PresetDirectory* directory, const juce::String& name, juce::ZipFile& zip);
    void scanFactoryFolder();
    void addFilePreset (const juce::String& filePath, PresetDirectory* directory);
    // Rebuilds every user preset from the user folders, sorts, then restores the favourites.
    void scanUserPresets();

private:
    // Whether a parameter the loaded preset sets differs from its value (or the values are not
    // known). Any thread but the audio thread.
    bool valuesDifferFromLoaded() const;

    // Notices between threads; each writer only ever sets its flag to one value.
    std::atomic<bool> modified { false };    // the applied preset changed since it was loaded
    std::atomic<bool> nameChanged { true };  // the header must show the preset name again
    std::atomic<bool> listChanged { false }; // the editor must read the filtered list again
    std::atomic<bool> sortPending { true };  // the tick must sort and restore favourites once
    std::atomic<std::uint32_t> changesMarked { 0 }; // parameter changes marked so far
    std::uint32_t changesChecked = 0;               // changesMarked when the tick last compared values

    juce::String restoredPresetName;             // the preset name last taken from the host state
    PresetDirectory* userDirectory = nullptr;    // the USER directory, also in directories
    std::vector<PresetDirectory*> directories;   // every directory, owned
    std::vector<Preset*> presets;                // the flat preset list, owned
    std::vector<juce::String> selectedCategories; // category filter (lower-case names)
    juce::String searchText;                     // name filter
    Preset* loadedPreset = nullptr;              // the preset whose values were last applied
    // The parameter state as the loaded preset sets it (kept at a load, a save and a restored
    // host state that was not modified); invalid when it is not known.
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
    struct FoundUserPreset;

    // The listed preset of that key, or null; the caller holds the lock.
    Preset* find (const PresetKey& key) const;
    Preset* findByPath (const juce::String& path, int kind) const;
    PresetDirectory* folderDirectory (const juce::String& folderName);
    void setPackImage (PresetDirectory& directory, const juce::MemoryBlock& bytes);
    std::vector<FoundUserPreset> findUserPresets() const;
    void addUserPreset (const FoundUserPreset& found);
    void timerCallback() override;
    // The period of the manager's own timer.
    static constexpr int tickMilliseconds = 16;

    juce::CriticalSection lock;
    int userGeneration = 0;              // counts user rescans; the scan drops results of older ones
    WriteProblem saveProblem = WriteProblem::none; // why the last save failed (guarded by lock)
    bool isInitialised = false;
    // The favourite marks and the settings file they are kept in; made by the constructor.
    std::unique_ptr<PresetFavourites> favourites;
    // Reads every preset's categories on a thread of its own; made by the constructor, it
    // lives no longer than what it is lent (declared after them).
    std::unique_ptr<PresetCategoryScan> categoryScan;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
