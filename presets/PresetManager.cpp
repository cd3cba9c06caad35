/*
 * Keeps one instance's preset library: Preset objects owned in `presets`, grouped into the all,
 * favourites and user directories, with the selected preset, the loaded preset and the values that
 * load applied. initialise must run once before anything else. It builds the factory list from an
 * embedded zip or a folder, adds DEFAULT, scans user presets, may load the default preset, then
 * starts the category scan and a timer. The lists and selection are touched only under `lock`;
 * presets leave as PresetSnapshot copies, and file reads and delegate calls run with the lock
 * released, after which the preset is found again by key. PresetFavourites and PresetCategoryScan
 * share the lock and the list, and the timer's tick does the pending sort, clears a stale modified
 * flag and writes due favourites.
 */
#include "presets/PresetManager.h"

#include "presets/PresetCategoryScan.h"
#include "presets/PresetDocument.h"
#include "presets/PresetFavourites.h"
#include "presets/PresetFiles.h"
#include "platform/SafeFileWriter.h"
#include "presets/PresetNameCase.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace
{
// Far longer than reading the factory categories takes; a caller that holds the lock (which
// the scan needs) goes on without them rather than hang.
constexpr int factoryCategoriesWaitMilliseconds = 2000;
} // namespace

PresetManager::PresetManager (std::string presetExtension, const void* factoryArchiveData, size_t factoryArchiveSize,
                              std::string defaultName, PresetParser* presetParser)
    : parser (presetParser),
      extension (std::move (presetExtension)),
      defaultPresetName (std::move (defaultName)),
      archiveData (factoryArchiveData),
      archiveSize (factoryArchiveSize)
{
    // A null parser is replaced by a default PresetParser, so parser is never null afterwards and
    // the helpers made next can safely hold a reference to it.
    if (parser == nullptr)
        parser = std::make_unique<PresetParser>();

    // The favourites share the lock, the preset list and the listChanged flag with this manager,
    // and they read and write their settings back through this object as FavouritesStorage.
    favourites = std::make_unique<PresetFavourites> (lock, presets, listChanged, static_cast<FavouritesStorage&> (*this));
    // The scan gets the same lock and list, the user generation counter and the raw archive bytes,
    // so it can read categories off this thread.
    categoryScan = std::make_unique<PresetCategoryScan> (lock, presets, userGeneration, *parser, archiveData, archiveSize);

    // userDirectory is kept as its own pointer and is also the last of the three directories; it
    // is deleted through the directories vector, not separately.
    userDirectory = new PresetDirectory (DirectoryKind::user, {});
    directories.push_back (new PresetDirectory (DirectoryKind::all, {}));
    directories.push_back (new PresetDirectory (DirectoryKind::favourites, {}));
    directories.push_back (userDirectory);
}

PresetManager::~PresetManager()
{
    // The timer and the scan stop before the lock is taken and the presets are deleted, so neither
    // a tick nor the scan thread can reach a deleted preset.
    stopTimer();
    categoryScan->stop();

    const juce::ScopedLock sl (lock);
    // Cleared first, so that no pointer to a deleted preset is left in these fields.
    loadedPreset = selectedPreset = nullptr;

    // Every preset goes: the directories need not be told one by one (which costs a search each).
    for (auto* directory : directories)
        directory->presets.clear();

    for (auto* preset : presets)
        delete preset;

    presets.clear();

    for (auto* directory : directories)
        delete directory;

    directories.clear();
    // The ZipFile reads from archiveStream without owning it, so it must be destroyed before the
    // stream.
    archive.reset();
    archiveStream.reset();
}

void PresetManager::initialise (PresetManagerDelegate* presetDelegate, DSPKernel* kernel, juce::ValueTree state)
{
    // In a release build a second call returns here, and the lists are not built twice.
    jassert (! isInitialised);

    if (isInitialised)
        return;

    isInitialised = true;
    delegate = presetDelegate;
    // The settings file is opened before any preset is listed, so that the favourite marks can be
    // applied to the scanned presets.
    favourites->openSettingsFile();
    // A copy is kept as the DEFAULT preset's values and as the base that the parser reads each
    // preset against.
    defaultState = state.createCopy();
    kernelAttached (kernel);

    // Each step stands on its own: a failure in one (no memory) leaves a smaller list, never an
    // exception into the host that creates the instance.
    const auto attempt = [] (auto&& step)
    {
        try
        {
            step();
        }
        catch (...)
        {
        }
    };

    attempt ([this]
    {
        // The factory presets come either from the embedded zip or from a folder, never both; with
        // no archive data the zip branch adds nothing.
        if (factorySource == PresetKind::archive)
        {
            if (archiveData != nullptr && archiveSize > 0)
            {
                // Built with false, the stream reads archiveData in place, so those bytes must
                // outlive this manager. The ZipFile is also built with false, so the manager keeps
                // ownership of the stream.
                archiveStream = std::make_unique<juce::MemoryInputStream> (archiveData, archiveSize, false);
                archive = std::make_unique<juce::ZipFile> (archiveStream.get(), false);
                // The scan is told to expect factory categories before the zip entries are listed.
                categoryScan->expectFactoryCategories();
                scanFactoryZip();
            }
        }
        else if (factorySource == PresetKind::file)
        {
            scanFactoryFolder();
        }
    });

    // This runs after the factory scan and before the user scan, so DEFAULT is inserted into the
    // sorted factory list.
    attempt ([this] { addDefaultPreset(); });
    attempt ([this] { scanUserPresets(); });
    attempt ([this] { presetsScanned(); });
    attempt ([this] { initialised(); });

    attempt ([this]
    {
        userDirectory->packInfo.name = "User Presets";
        userDirectory->packInfo.description = "Your own amazing presets!";
    });

    // With no default name, a fresh instance starts with nothing loaded.
    if (! defaultPresetName.empty())
        attempt ([this]
        {
            // A fresh instance starts on the factory preset of that name, not on a user preset
            // that was saved under the same name.
            const auto wanted = upperCaseName (juce::String (defaultPresetName));
            const auto factory = findPreset ([&wanted] (const Preset& preset)
            { return preset.name == wanted && (preset.kind == PresetKind::archive || preset.kind == PresetKind::file); });

            // When no factory preset has that name, or loading it fails, any preset whose listed
            // name matches is loaded instead.
            if (! factory || ! loadPreset (factory))
                loadPresetByName (juce::String (defaultPresetName), true);
        });

    // Started only once the whole list exists, so the scan reads categories for every preset.
    attempt ([this] { categoryScan->startFirst(); });
    startTimer (tickMilliseconds);
}

// These hooks do nothing here; loadPreset calls presetLoaded after the values are applied, and
// initialise calls the others in its fixed order.
void PresetManager::kernelAttached (DSPKernel*) {}
void PresetManager::presetLoaded (const PresetKey&, PresetData) {}
void PresetManager::presetsScanned() {}
void PresetManager::initialised() {}

//==============================================================================
Preset* PresetManager::find (const PresetKey& key) const
{
    // An empty key matches nothing. Otherwise kind, entry index, path and name must all match, so
    // a preset that a rescan renamed or moved is not found under its old key.
    if (key.isEmpty())
        return nullptr;

    for (auto* preset : presets)
        if (preset->kind == key.kind && preset->entryIndex == key.entryIndex && preset->path == key.path && preset->name == key.name)
            return preset;

    return nullptr;
}

Preset* PresetManager::findByPath (const juce::String& path, int kind) const
{
    // Unlike find, only kind and path are compared; the first match in list order wins.
    if (path.isEmpty())
        return nullptr;

    for (auto* preset : presets)
        if (preset->kind == kind && preset->path == path)
            return preset;

    return nullptr;
}

bool PresetManager::loadPreset (const PresetKey& key)
{
    {
        // The first phase runs under the lock: an unknown key returns false, and the preset that
        // is already loaded is only selected, so its values are not applied a second time.
        const juce::ScopedLock sl (lock);
        auto* preset = find (key);

        if (preset == nullptr)
            return false;

        if (preset == loadedPreset)
        {
            selectedPreset = preset;
            return false;
        }
    }

    const auto kind = key.kind;

    // Everything after this point runs without the lock, because the file read and the delegate
    // calls may be slow or may call back into this manager.
    if (delegate == nullptr)
        return false;

    PresetData data;

    if (kind == PresetKind::defaultPreset)
    {
        // DEFAULT is never read from a file; it is a copy of the state captured by initialise.
        data.state = defaultState.createCopy();
        data.valid = true;
    }
    else
    {
        std::unique_ptr<juce::XmlElement> document;

        // Archive presets are opened by entry index and file presets by path. Any other kind
        // leaves the document null, and it is up to the parser to reject that.
        if (kind == PresetKind::archive && archive != nullptr)
        {
            document = PresetDocument::openArchiveEntry (*archive, key.entryIndex);
        }
        else if (kind == PresetKind::user || kind == PresetKind::file)
        {
            document = PresetDocument::openFile (juce::File (key.path));
        }

        data = parser->readPreset (defaultState, document.get(), delegate->getParameterList());
    }

    if (! data.valid)
        return false;

    // The state is read back from the delegate after it is applied, so loadedValues holds exactly
    // what the plugin now has; valuesDiffer later compares against that, not against the file.
    delegate->applyPresetState (data.state.createCopy());
    auto applied = delegate->copyState();
    {
        const juce::ScopedLock sl (lock);
        loadedValues = applied;
    }
    // The flag is cleared before the hook runs, and nameChanged makes the next takeNameChanged
    // report the new name.
    modified = false;
    nameChanged = true;
    presetLoaded (key, data);

    // Found again: the values are applied whether or not a rescan has dropped the file since.
    const juce::ScopedLock sl (lock);
    loadedPreset = selectedPreset = find (key);
    return true;
}

bool PresetManager::clearModifiedIfUnchanged()
{
    // This returns true only when it cleared the flag; it returns false when nothing was modified
    // or the values still differ.
    if (! modified.load() || valuesDifferFromLoaded())
        return false;

    modified = false;
    nameChanged = true;
    return true;
}

bool PresetManager::valuesDifferFromLoaded() const
{
    juce::ValueTree expectedValues;
    {
        const juce::ScopedLock sl (lock);
        expectedValues = loadedValues;
    }

    // Having no loaded values (nothing loaded, or a restore that was already modified) or no
    // delegate counts as differing, so the modified flag stays set.
    return ! expectedValues.isValid() || delegate == nullptr || valuesDiffer (expectedValues, delegate->copyState());
}

bool PresetManager::valuesDiffer (const juce::ValueTree& expected, const juce::ValueTree& current)
{
    static const juce::Identifier idProperty ("id"), valueProperty ("value");

    // Only the parameters in expected are walked; a child found only in current is ignored.
    // Children are paired by their id property.
    for (const auto& child : expected)
    {
        // A parameter the current state does not hold (the host's bypass, which no preset sets,
        // comes and goes with a restore) is not compared.
        const auto now = current.getChildWithProperty (idProperty, child.getProperty (idProperty));
        if (! now.isValid())
            continue;

        // The values come back through the undo history as they were stored; a float's last
        // digit may still differ after the trip through the host parameter.
        const auto a = (double) child.getProperty (valueProperty), b = (double) now.getProperty (valueProperty);
        // The tolerance is relative, with a floor of 1. For 0.1 against 0.1000005 the gap is 5e-7,
        // under the limit of 1e-6, so they count as equal. For 1000 against 1000.0005 the limit is
        // 1e-3, so they are also equal. For 0.1 against 0.100002 the gap is 2e-6, so they differ.
        if (std::abs (a - b) > 1.0e-6 * std::max ({ 1.0, std::abs (a), std::abs (b) }))
            return true;
    }

    return false;
}

bool PresetManager::loadPresetByName (const juce::String& name, bool load)
{
    Preset* found = nullptr;
    PresetKey key;

    {
        const juce::ScopedLock sl (lock);

        // An unsafe name finds nothing, which makes it go down the not-found path below.
        if (isSafePresetName (name))
        {
            const auto wanted = listedName (name);

            // The loaded preset is preferred over the first list entry of the same name. A factory
            // preset and a user preset may share a listed name, and a restore then keeps the one
            // that was loaded.
            if (loadedPreset != nullptr && loadedPreset->name == wanted)
                found = loadedPreset;

            for (auto it = presets.begin(); found == nullptr && it != presets.end(); ++it)
                if ((*it)->name == wanted)
                    found = *it;
        }

        if (found == nullptr)
        {
            // A restored state naming a preset this library lacks must not leave an old name on screen.
            if (! load)
            {
                loadedPreset = selectedPreset = nullptr;
                loadedValues = {};
                nameChanged = true;
            }

            return false;
        }

        // Without load, the preset is only marked loaded and selected; the caller supplies the
        // values, as restoreFromHostState does.
        if (! load)
        {
            loadedPreset = selectedPreset = found;
            return true;
        }

        // The key is taken under the lock, but loadPreset is called after the lock is released,
        // because it takes the lock itself and reads files.
        key = snapshotOf (found);
    }

    loadPreset (key);
    return true;
}

std::vector<PresetSnapshot> PresetManager::getFilteredPresets() const
{
    bool filtersByCategory = false;

    {
        const juce::ScopedLock sl (lock);
        filtersByCategory = ! selectedCategories.empty();
    }

    // The wait runs without the lock, because the scan needs the lock to store the categories.
    // After the time-out the filter works with whatever categories are already known.
    if (filtersByCategory)
        categoryScan->waitForCategories (factoryCategoriesWaitMilliseconds);

    const juce::ScopedLock sl (lock);
    // With no directory selected, the list behaves as the ALL directory.
    const auto directoryName = selectedDirectory != nullptr ? selectedDirectory->name : juce::String ("ALL");
    // In the favourites view, entries marked hollow stay listed even though they are no longer
    // among its folders.
    const bool keepsHollow = favourites->hasHollow() && selectedDirectory != nullptr
                             && selectedDirectory->getKind() == DirectoryKind::favourites;
    const auto search = listedName (searchText);
    std::vector<PresetSnapshot> result;

    for (auto* preset : presets)
    {
        const auto& folders = preset->folders;

        // A preset belongs to a directory when that directory's name is among its folders.
        if (std::find (folders.begin(), folders.end(), directoryName) == folders.end()
            && ! (keepsHollow && favourites->isHollow ({ preset->directory->name, preset->name })))
            continue;

        // The categories are matched with OR: one shared category is enough to keep the preset.
        if (! selectedCategories.empty()
            && std::none_of (selectedCategories.begin(), selectedCategories.end(), [preset] (const juce::String& c)
                             { return std::find (preset->categories.begin(), preset->categories.end(), c) != preset->categories.end(); }))
            continue;

        // The search text is first put into the same form as the listed names, then matched as a
        // substring of the name.
        if (search.isNotEmpty() && ! preset->name.contains (search))
            continue;

        result.push_back (snapshotOf (preset));
    }

    return result;
}

void PresetManager::addDefaultPreset()
{
    const juce::ScopedLock sl (lock);
    // Both lists are sorted before DEFAULT is inserted. DEFAULT then stands first, in the
    // directory that sorts first.
    std::stable_sort (directories.begin(), directories.end(), compareDirectories);
    std::stable_sort (presets.begin(), presets.end(), comparePresets);
    presets.insert (presets.begin(), new Preset (PresetKind::defaultPreset, "DEFAULT", directories.front(), {}, {}, {}, -1));
    // DEFAULT has no file to read, so its empty category list is final.
    presets.front()->categoriesKnown = true;
}

void PresetManager::sortPresets()
{
    const juce::ScopedLock sl (lock);

    // Mostly sorted already (every rescan sorts): checking costs one pass over the list.
    if (! std::is_sorted (presets.begin(), presets.end(), comparePresets))
        std::stable_sort (presets.begin(), presets.end(), comparePresets);
}

//==============================================================================
juce::File PresetManager::getUserPresetFile (const juce::String& name) const
{
    // The name is checked together with the extension, so the file name and the longer temporary
    // name of the save both fit.
    if (! isSafePresetName (name, juce::String (extension)))
        return {};

    const auto folder = getUserDataFolder ("Presets");

    if (folder == juce::File())
        return {};

    const auto fileName = name + "." + juce::String (extension);
    // An existing file whose name differs only in case is reused. A save then replaces it rather
    // than adding a second file that differs only by case.
    auto target = findFileIgnoringCase (folder, fileName);

    if (target == juce::File())
        target = folder.getChildFile (fileName);

    // The result is rejected when it resolves outside the Presets folder or is a directory.
    if (! isDirectlyInside (target, folder) || target.isDirectory())
        return {};

    return target;
}

bool PresetManager::userPresetFileExists (const juce::String& name) const
{
    // This checks the name only, not the file name length; it is used to decide whether a name is
    // already taken.
    if (! isSafePresetName (name))
        return false;

    const auto fileName = name + "." + juce::String (extension);

    // Both the Presets folder and the product folder above it are searched. A folder that cannot
    // be made is skipped.
    for (const auto& folder : { getUserDataFolder ("Presets"), getUserDataFolder ({}) })
    {
        if (folder == juce::File())
            continue;

        const auto exact = folder.getChildFile (fileName);

        // Whatever stands there, even a link to nothing, would be replaced or removed by a save.
        if (exact.exists() || exact.isSymbolicLink() || findFileIgnoringCase (folder, fileName) != juce::File())
            return true;
    }

    return false;
}

void PresetManager::deleteUserPresetFile (const juce::String& name)
{
    // Only a namesake directly in the product folder itself, one level above Presets, is removed,
    // and only when it is a regular file. The name matches in any case.
    if (! isSafePresetName (name, juce::String (extension)))
        return;

    const auto folder = getUserDataFolder ({});
    const auto namesake = findFileIgnoringCase (folder, name + "." + juce::String (extension));

    if (namesake.existsAsFile() && isDirectlyInside (namesake, folder))
        namesake.deleteFile();
}

bool PresetManager::savePreset (const juce::String& name, const std::vector<juce::String>& categories)
{
    if (delegate == nullptr)
        return false;

    const auto target = getUserPresetFile (name);

    {
        const juce::ScopedLock sl (lock);
        // Set before any check, so every early false return leaves notWritten; only success sets
        // none.
        saveProblem = WriteProblem::notWritten;
    }

    if (target == juce::File())
        return false;

    std::vector<juce::String> savedCategories;
    juce::ValueTree written;
    // A new preset starts without a star, whatever a deleted namesake's key left behind.
    const bool isNew = ! userPresetFileExists (name);

    try
    {
        written = delegate->copyState();
        const auto document = parser->writePreset (written, delegate->getParameterList(), categories);

        // A document the parser refuses ends the save with notWritten and writes nothing.
        if (document == nullptr)
            return false;

        // As a later read of the file gives them.
        savedCategories = parser->readCategories (document.get());

        // Written to a temporary file that then replaces the target in one step, so a failed
        // write leaves the previous version in place and no reader ever finds it missing.
        juce::MemoryOutputStream text;
        document->writeTo (text);

        // A preset file that is a link stays one: the file it leads to is written, in its folder.
        const auto [file, linkProblem] = SafeFileWriter::writeTarget (target);
        // A problem found while resolving a link wins; the write is then not tried.
        const auto problem = linkProblem != WriteProblem::none ? linkProblem : SafeFileWriter::replace (file, text.getData(), text.getDataSize());

        if (problem != WriteProblem::none)
        {
            const juce::ScopedLock sl (lock);
            saveProblem = problem;
            return false;
        }
    }
    catch (...)
    {
        const juce::ScopedLock sl (lock);
        saveProblem = WriteProblem::noMemory;
        return false;
    }

    // After a successful write the product-folder namesake is removed, and a rescan picks up the
    // new file.
    deleteUserPresetFile (target.getFileNameWithoutExtension());
    scanUserPresets();

    const juce::ScopedLock sl (lock);
    saveProblem = WriteProblem::none;

    // The preset is found by the target's path, not by the file the link led to. The save then
    // becomes the loaded preset with the written values, so it is not shown as modified.
    if (auto* saved = findByPath (target.getFullPathName(), PresetKind::user))
    {
        saved->categories = std::move (savedCategories);
        saved->categoriesKnown = true;
        loadedPreset = selectedPreset = saved;
        loadedValues = written;
        modified = false;
        nameChanged = true;

        // A new preset that the rescan gave a star, from a favourites key left by a deleted
        // namesake, loses it. The removal is queued for the settings file.
        if (isNew && saved->favourite)
        {
            saved->setFavourite (false);
            favourites->queueFavouriteChange ({ saved->directory->name, saved->name }, false, true);
            listChanged = true;
        }
    }

    return true;
}

WriteProblem PresetManager::getSaveProblem() const
{
    const juce::ScopedLock sl (lock);
    return saveProblem;
}

bool PresetManager::deletePreset (const PresetKey& key)
{
    juce::File file;
    juce::String deletedName;

    {
        const juce::ScopedLock sl (lock);
        const auto* preset = find (key);

        // Only user presets can be deleted; factory and DEFAULT entries return false.
        if (preset == nullptr || preset->kind != PresetKind::user)
            return false;

        file = juce::File (preset->path);
        deletedName = preset->name;
    }

    const auto presetFolder = getUserDataFolder ("Presets");
    const auto productFolder = getUserDataFolder ({});
    const bool inPresetFolder = isDirectlyInside (file, presetFolder);

    // The file must be a regular file lying directly in either the Presets folder or the product
    // folder. A path from a stale key pointing elsewhere deletes nothing.
    if (! (inPresetFolder || isDirectlyInside (file, productFolder)) || ! file.existsAsFile())
        return false;

    if (! file.deleteFile())
        return false;

    // When the file was in Presets, a namesake in the product folder also goes, so the name does
    // not come back on the next scan.
    if (inPresetFolder)
        deleteUserPresetFile (file.getFileNameWithoutExtension());

    scanUserPresets();

    {
        const juce::ScopedLock sl (lock);
        // The deleted preset may have been the loaded one, so nothing stays loaded and the header
        // shows no name.
        loadedPreset = selectedPreset = nullptr;
        loadedValues = {};
        nameChanged = true;
    }

    // The key goes whatever this instance showed: another instance may have starred the preset
    // since this one read the marks, and a new preset saved under the name must not inherit it.
    // Never given up: a busy lock only puts it off.
    favourites->queueFavouriteChange ({ userDirectory->name, deletedName }, false, true);
    favourites->writePendingFavourites (0);
    return true;
}

//==============================================================================

//==============================================================================
void PresetManager::setSelectedDirectory (PresetDirectory* directory)
{
    const juce::ScopedLock sl (lock);

    // Hollow entries belong to one visit of the favourites view; they are dropped only when the
    // directory actually changes.
    if (directory != selectedDirectory)
        favourites->clearHollow();

    selectedDirectory = directory;
}

void PresetManager::setSelectedCategories (std::vector<juce::String> categories)
{
    const juce::ScopedLock sl (lock);
    selectedCategories = std::move (categories);
}

void PresetManager::setSearchText (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    searchText = text;
}

juce::String PresetManager::getLoadedPresetName() const
{
    const juce::ScopedLock sl (lock);
    return loadedPreset != nullptr ? loadedPreset->name : juce::String();
}

std::vector<juce::String> PresetManager::getCategories (const PresetKey& key) const
{
    {
        const juce::ScopedLock sl (lock);
        const auto* preset = find (key);

        if (preset == nullptr)
            return {};

        // DEFAULT and saved presets have categoriesKnown set, so they return here without reading
        // anything.
        if (preset->categoriesKnown)
            return preset->categories;
    }

    if (key.kind == PresetKind::archive)
    {
        // Factory categories come only from the scan. The lock is released while waiting, and the
        // preset is found again afterwards because the list may have changed.
        categoryScan->waitForFactoryCategories (factoryCategoriesWaitMilliseconds);
        const juce::ScopedLock sl (lock);
        const auto* preset = find (key);
        return preset != nullptr ? preset->categories : std::vector<juce::String>();
    }

    // One small file, read the safe way: cheaper than waiting for the scan to come to it.
    try
    {
        // A missing or unreadable file gives an empty list through the catch below.
        return parser->readCategories (PresetDocument::openFile (juce::File (key.path)).get());
    }
    catch (...)
    {
        return {};
    }
}

//==============================================================================
PresetDirectory* PresetManager::getSelectedDirectory() const
{
    const juce::ScopedLock sl (lock);
    return selectedDirectory;
}

std::vector<juce::String> PresetManager::getSelectedCategories() const
{
    const juce::ScopedLock sl (lock);
    return selectedCategories;
}

juce::String PresetManager::getSearchText() const
{
    const juce::ScopedLock sl (lock);
    return searchText;
}

PresetSnapshot PresetManager::getSelectedPreset() const
{
    const juce::ScopedLock sl (lock);
    return snapshotOf (selectedPreset);
}

PresetSnapshot PresetManager::getLoadedPreset() const
{
    const juce::ScopedLock sl (lock);
    return snapshotOf (loadedPreset);
}

bool PresetManager::isLoaded (const PresetKey& key) const
{
    const juce::ScopedLock sl (lock);
    // A stale key that finds nothing yields null, which never equals a non-null loadedPreset.
    return loadedPreset != nullptr && find (key) == loadedPreset;
}

std::vector<PresetSnapshot> PresetManager::getPresets() const
{
    const juce::ScopedLock sl (lock);
    std::vector<PresetSnapshot> result;
    result.reserve (presets.size());

    for (const auto* preset : presets)
        result.push_back (snapshotOf (preset));

    return result;
}

std::vector<PresetDirectory*> PresetManager::getDirectories() const
{
    const juce::ScopedLock sl (lock);
    return directories;
}

PresetDirectory* PresetManager::getUserDirectory() const noexcept
{
    return userDirectory;
}

PresetSnapshot PresetManager::findPreset (const std::function<bool (const Preset&)>& matches) const
{
    const juce::ScopedLock sl (lock);

    for (const auto* preset : presets)
        if (matches (*preset))
            return snapshotOf (preset);

    return {};
}

int PresetManager::countPresets (const PresetDirectory& directory) const
{
    const juce::ScopedLock sl (lock);
    // A null entry is skipped, not removed: the list is only read here.
    return (int) std::count_if (directory.presets.begin(), directory.presets.end(), [] (const Preset* p) { return p != nullptr; });
}

bool PresetManager::isFavourite (const PresetKey& key) const
{
    const juce::ScopedLock sl (lock);
    const auto* preset = find (key);
    return preset != nullptr && preset->favourite;
}

bool PresetManager::setFavouriteMark (const PresetKey& key, bool marked)
{
    const juce::ScopedLock sl (lock);
    auto* preset = find (key);

    if (preset == nullptr)
        return false;

    // This changes only the in-memory mark; nothing is queued for the settings file.
    preset->setFavourite (marked);
    return true;
}

juce::String PresetManager::getExtension() const
{
    return juce::String (extension);
}

juce::ValueTree PresetManager::getDefaultState() const
{
    return defaultState;
}

int PresetManager::getFactorySource() const noexcept
{
    return factorySource;
}

bool PresetManager::isModified() const noexcept
{
    return modified.load();
}

void PresetManager::markModified() noexcept
{
    modified = true;
    nameChanged = true;
    // The counter tells tick that a change arrived since its last check. Relaxed order is enough,
    // because only the count is compared.
    changesMarked.fetch_add (1, std::memory_order_relaxed);
}

bool PresetManager::takeNameChanged() noexcept
{
    // exchange reads the flag and resets it in one step, so each change is reported once, even
    // when two threads ask.
    return nameChanged.exchange (false);
}

bool PresetManager::takeListChanged() noexcept
{
    return listChanged.exchange (false);
}

bool PresetManager::isSortPending() const noexcept
{
    return sortPending.load();
}

PresetManager::HostPreset PresetManager::describeForHostState (juce::ValueTree& state) const
{
    parser->addExtraState (state);
    // A host that moves a parameter and puts it back (as some do to read its texts) leaves the
    // preset as it was loaded: the state says so.
    return { getLoadedPresetName(), modified.load() && valuesDifferFromLoaded() };
}

void PresetManager::restoreFromHostState (const juce::XmlElement& element, const juce::ValueTree& restoredValues, const HostPreset& preset)
{
    parser->restoreExtraState (element);

    {
        const juce::ScopedLock sl (lock);
        // The restored name is remembered even when no preset carries it, so getRestoredPresetName
        // can still show it.
        restoredPresetName = preset.name;
    }

    modified = preset.modified;
    // The preset is found by name but not loaded, because the host restores the values itself.
    // When the name is unknown, loaded and selected become null.
    loadPresetByName (preset.name, false);

    juce::ValueTree values;
    // Restored values become the reference only when the preset was unmodified and was found.
    // Otherwise they stay invalid, valuesDifferFromLoaded always reports a difference, and tick
    // cannot clear the modified flag.
    if (! preset.modified && getLoadedPresetName().isNotEmpty())
        values = restoredValues;

    {
        const juce::ScopedLock sl (lock);
        loadedValues = values;
    }

    // A restore made off the message thread applied its values before this part came: a host
    // that moved a parameter in between changed the preset.
    if (values.isValid() && valuesDifferFromLoaded())
        markModified();
}

juce::String PresetManager::getRestoredPresetName() const
{
    const juce::ScopedLock sl (lock);
    return restoredPresetName;
}

void PresetManager::setFavouritesRetryMilliseconds (int milliseconds) noexcept
{
    favourites->setRetryMilliseconds (milliseconds);
}

void PresetManager::stopCategoryScan()
{
    categoryScan->stop();
}

bool PresetManager::waitForCategoryScan (int timeoutMilliseconds) const
{
    return categoryScan->waitForScan (timeoutMilliseconds);
}

bool PresetManager::waitForFactoryCategories (int timeoutMilliseconds) const
{
    return categoryScan->waitForFactoryCategories (timeoutMilliseconds);
}

bool PresetManager::waitForCategories (int timeoutMilliseconds) const
{
    return categoryScan->waitForCategories (timeoutMilliseconds);
}

//==============================================================================
bool PresetManager::favouriteClicked (const PresetKey& key)
{
    PresetFavourites::FavouriteEntry entry;
    bool marked = false;
    juce::File file;

    {
        const juce::ScopedLock sl (lock);
        // The entry and the mark are copied under the lock; the file check below runs without it.
        const auto* preset = find (key);

        if (preset == nullptr)
            return false;

        entry = { preset->directory->name, preset->name };
        marked = preset->favourite;

        if (preset->kind == PresetKind::user)
            file = juce::File (preset->path);
    }

    // Another instance deleted it (and took its pair away): a star now would name a preset that
    // is gone, and come back on a new preset saved under the name.
    if (file != juce::File() && ! file.existsAsFile())
    {
        {
            const juce::ScopedLock sl (lock);

            if (auto* preset = find (key))
                preset->setFavourite (! marked);
        }

        // The rescan drops the file that is gone. False tells the caller that the click was not
        // handed to the favourites.
        scanUserPresets();
        listChanged = true;
        return false;
    }

    bool inFavourites = false;

    {
        const juce::ScopedLock sl (lock);
        // Whether the favourites view is showing is passed along with the click.
        inFavourites = selectedDirectory != nullptr && selectedDirectory->getKind() == DirectoryKind::favourites;
    }

    favourites->clicked (entry, marked, inFavourites);
    return true;
}

void PresetManager::saveFavourites()
{
    favourites->saveFavourites();
}

int PresetManager::closingLockWaits() noexcept
{
    return PresetFavourites::closingLockWaits();
}

void PresetManager::restoreFavourites()
{
    favourites->restoreFavourites();
}

void PresetManager::refreshFavourites()
{
    favourites->refreshFavourites();
}

void PresetManager::loadFavourites (const juce::String& text)
{
    favourites->loadFavourites (text);
}

void PresetManager::tick()
{
    // Sorting the list and reading the favourites belong on this thread, not the audio thread.
    if (sortPending.load())
    {
        // A failed sort or favourites read is swallowed. The flags are still cleared, so a failing
        // step is not retried on every tick.
        try
        {
            sortPresets();
            restoreFavourites();
        }
        catch (...)
        {
        }

        listChanged = true;
        sortPending = false;
    }

    // Values moved and moved back to the loaded preset's: the header shows the name unmarked.
    const auto marked = changesMarked.load (std::memory_order_relaxed);
    // The comparison runs only when markModified was called since the last tick. For example, a
    // count of 7 against 5 checked triggers one comparison and stores 7.
    if (marked != changesChecked)
    {
        changesChecked = marked;
        clearModifiedIfUnchanged();
    }

    // Due favourite writes are attempted on each tick; their timing is kept by the favourites
    // object.
    favourites->writeWhenDue();
}

void PresetManager::timerCallback()
{
    tick();
}

bool PresetManager::hasPendingFavourites() const
{
    return favourites->hasPendingFavourites();
}

juce::String PresetManager::takeFavouritesProblem()
{
    return favourites->takeFavouritesProblem();
}

juce::String PresetManager::takeSettingsNotice()
{
    return favourites->takeSettingsNotice();
}

std::optional<PresetManager::StoredFavourites> PresetManager::readFavourites()
{
    // Reading and updating the favourites settings file go straight to the favourites object,
    // which here acts as the storage for this manager.
    return favourites->readSettingsFile();
}

PresetManager::FavouritesWrite PresetManager::updateFavourites (const std::function<void (StoredFavourites&)>& change,
                                                                int lockTimeoutMilliseconds)
{
    return favourites->updateSettingsFile (change, lockTimeoutMilliseconds);
}
