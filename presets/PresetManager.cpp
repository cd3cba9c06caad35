#include "presets/PresetManager.h"

#include "presets/PresetDocument.h"
#include "presets/FavouritesText.h"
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
// The keys of the settings file that hold the favourites and the record of recent clicks.
const char* const favouritesKey = "favourites";
const char* const favouriteClicksKey = "favouriteClicks";

// The settings file of this user, or one at no path (nothing read, nothing written) when even
// its name cannot be made.
std::unique_ptr<SettingsFile> createSettingsFile() noexcept
{
    try
    {
        return std::make_unique<SettingsFile> (SettingsFile::defaultLocation());
    }
    catch (...)
    {
    }

    try
    {
        return std::make_unique<SettingsFile> (juce::File());
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

PresetManager::PresetManager (std::string presetExtension, const void* factoryArchiveData, size_t factoryArchiveSize,
                              std::string defaultName, PresetParser* presetParser)
    : parser (presetParser),
      extension (std::move (presetExtension)),
      defaultPresetName (std::move (defaultName)),
      archiveData (factoryArchiveData),
      archiveSize (factoryArchiveSize)
{
    if (parser == nullptr)
        parser = std::make_unique<PresetParser>();

    factoryCategoriesRead.signal();

    userDirectory = new PresetDirectory (DirectoryKind::user, {});
    directories.push_back (new PresetDirectory (DirectoryKind::all, {}));
    directories.push_back (new PresetDirectory (DirectoryKind::favourites, {}));
    directories.push_back (userDirectory);
}

PresetManager::~PresetManager()
{
    stopTimer();
    running = false;
    stopScan.signal();
    categoriesWanted.signal();

    for (auto& task : categoryTasks)
        if (task.valid())
            task.wait();

    categoryTasks.clear();

    const juce::ScopedLock sl (lock);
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
    archive.reset();
    archiveStream.reset();
}

void PresetManager::initialise (PresetManagerDelegate* presetDelegate, DSPKernel* kernel, juce::ValueTree state)
{
    jassert (! isInitialised);

    if (isInitialised)
        return;

    isInitialised = true;
    delegate = presetDelegate;
    settingsFile = createSettingsFile();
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
        if (factorySource == PresetKind::archive)
        {
            if (archiveData != nullptr && archiveSize > 0)
            {
                archiveStream = std::make_unique<juce::MemoryInputStream> (archiveData, archiveSize, false);
                archive = std::make_unique<juce::ZipFile> (archiveStream.get(), false);
                factoryCategoriesRead.reset();
                scanFactoryZip();
            }
        }
        else if (factorySource == PresetKind::file)
        {
            scanFactoryFolder();
        }
    });

    attempt ([this] { addDefaultPreset(); });
    attempt ([this] { scanUserPresets(); });
    attempt ([this] { presetsScanned(); });
    attempt ([this] { initialised(); });

    attempt ([this]
    {
        userDirectory->packInfo.name = "User Presets";
        userDirectory->packInfo.description = "Your own amazing presets!";
    });

    if (! defaultPresetName.empty())
        attempt ([this]
        {
            // A fresh instance starts on the factory preset of that name, not on a user preset
            // that was saved under the same name.
            Preset* factory = nullptr;
            {
                const juce::ScopedLock sl (lock);
                const auto wanted = upperCaseName (juce::String (defaultPresetName));
                for (auto* preset : presets)
                    if (factory == nullptr && preset->name == wanted && (preset->kind == PresetKind::archive || preset->kind == PresetKind::file))
                        factory = preset;
            }

            if (factory == nullptr || ! loadPreset (factory))
                loadPresetByName (juce::String (defaultPresetName), true);
        });

    attempt ([this] { startCategoryScan (true); });
    startTimer (tickMilliseconds);
}

void PresetManager::kernelAttached (DSPKernel*) {}
void PresetManager::presetLoaded (Preset*, PresetData) {}
void PresetManager::presetsScanned() {}
void PresetManager::initialised() {}

//==============================================================================
bool PresetManager::isListed (const Preset* preset) const
{
    return preset != nullptr && std::find (presets.begin(), presets.end(), preset) != presets.end();
}

Preset* PresetManager::findByPath (const juce::String& path, int kind) const
{
    if (path.isEmpty())
        return nullptr;

    for (auto* preset : presets)
        if (preset->kind == kind && preset->path == path)
            return preset;

    return nullptr;
}

bool PresetManager::loadPreset (Preset* preset)
{
    int kind = 0;
    int entryIndex = -1;
    juce::String path;

    {
        const juce::ScopedLock sl (lock);

        if (! isListed (preset))
            return false;

        if (preset == loadedPreset)
        {
            selectedPreset = preset;
            return false;
        }

        kind = preset->kind;
        entryIndex = preset->entryIndex;
        path = preset->path;
    }

    if (delegate == nullptr)
        return false;

    PresetData data;

    if (kind == PresetKind::defaultPreset)
    {
        data.state = defaultState.createCopy();
        data.valid = true;
    }
    else
    {
        std::unique_ptr<juce::XmlElement> document;

        if (kind == PresetKind::archive && archive != nullptr)
        {
            document = PresetDocument::openArchiveEntry (*archive, entryIndex);
        }
        else if (kind == PresetKind::user || kind == PresetKind::file)
        {
            document = PresetDocument::openFile (juce::File (path));
        }

        data = parser->readPreset (defaultState, document.get(), delegate->getParameterList());
    }

    if (! data.valid)
        return false;

    delegate->applyPresetState (data.state.createCopy());
    loadedValues = delegate->copyState();
    modified = false;
    nameChanged = true;
    presetLoaded (preset, data);

    const juce::ScopedLock sl (lock);
    loadedPreset = selectedPreset = preset;
    return true;
}

bool PresetManager::clearModifiedIfUnchanged()
{
    if (! modified.load() || ! loadedValues.isValid() || delegate == nullptr)
        return false;

    static const juce::Identifier idProperty ("id"), valueProperty ("value");
    const auto current = delegate->copyState();

    for (const auto& expected : loadedValues)
    {
        const auto now = current.getChildWithProperty (idProperty, expected.getProperty (idProperty));
        if (! now.isValid())
            return false;

        // The values come back through the undo history as they were stored; a float's last
        // digit may still differ after the trip through the host parameter.
        const auto a = (double) expected.getProperty (valueProperty), b = (double) now.getProperty (valueProperty);
        if (std::abs (a - b) > 1.0e-6 * std::max ({ 1.0, std::abs (a), std::abs (b) }))
            return false;
    }

    modified = false;
    nameChanged = true;
    return true;
}

bool PresetManager::loadPresetByName (const juce::String& name, bool load)
{
    Preset* found = nullptr;

    {
        const juce::ScopedLock sl (lock);

        if (isSafePresetName (name))
        {
            const auto wanted = listedName (name);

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

        if (! load)
        {
            loadedPreset = selectedPreset = found;
            return true;
        }
    }

    loadPreset (found);
    return true;
}

std::vector<Preset*> PresetManager::getFilteredPresets() const
{
    bool filtersByCategory = false;

    {
        const juce::ScopedLock sl (lock);
        filtersByCategory = ! selectedCategories.empty();
    }

    if (filtersByCategory)
        waitForCategories (factoryCategoriesWaitMilliseconds);

    const juce::ScopedLock sl (lock);
    const auto directoryName = selectedDirectory != nullptr ? selectedDirectory->name : juce::String ("ALL");
    const bool keepsHollow = ! hollowInFavourites.empty() && selectedDirectory != nullptr
                             && selectedDirectory->getKind() == DirectoryKind::favourites;
    const auto search = listedName (searchText);
    std::vector<Preset*> result;

    for (auto* preset : presets)
    {
        const auto& folders = preset->folders;

        if (std::find (folders.begin(), folders.end(), directoryName) == folders.end()
            && ! (keepsHollow && hollowInFavourites.count ({ preset->directory->name, preset->name }) > 0))
            continue;

        if (! selectedCategories.empty()
            && std::none_of (selectedCategories.begin(), selectedCategories.end(), [preset] (const juce::String& c)
                             { return std::find (preset->categories.begin(), preset->categories.end(), c) != preset->categories.end(); }))
            continue;

        if (search.isNotEmpty() && ! preset->name.contains (search))
            continue;

        result.push_back (preset);
    }

    return result;
}

void PresetManager::addDefaultPreset()
{
    const juce::ScopedLock sl (lock);
    std::stable_sort (directories.begin(), directories.end(), compareDirectories);
    std::stable_sort (presets.begin(), presets.end(), comparePresets);
    presets.insert (presets.begin(), new Preset (PresetKind::defaultPreset, "DEFAULT", directories.front(), {}, {}, {}, -1));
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
    if (! isSafePresetName (name, juce::String (extension)))
        return {};

    const auto folder = getUserDataFolder ("Presets");

    if (folder == juce::File())
        return {};

    const auto fileName = name + "." + juce::String (extension);
    auto target = findFileIgnoringCase (folder, fileName);

    if (target == juce::File())
        target = folder.getChildFile (fileName);

    if (! isDirectlyInside (target, folder) || target.isDirectory())
        return {};

    return target;
}

bool PresetManager::userPresetFileExists (const juce::String& name) const
{
    if (! isSafePresetName (name))
        return false;

    const auto fileName = name + "." + juce::String (extension);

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

        if (document == nullptr)
            return false;

        // As a later read of the file gives them.
        savedCategories = parser->readCategories (document.get());

        // Written to a temporary file that then replaces the target in one step, so a failed
        // write leaves the previous version in place and no reader ever finds it missing.
        juce::MemoryOutputStream text;
        document->writeTo (text);

        if (const auto problem = SafeFileWriter::replace (target, text.getData(), text.getDataSize()); problem != WriteProblem::none)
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

    deleteUserPresetFile (target.getFileNameWithoutExtension());
    scanUserPresets();

    const juce::ScopedLock sl (lock);
    saveProblem = WriteProblem::none;

    if (auto* saved = findByPath (target.getFullPathName(), PresetKind::user))
    {
        saved->categories = std::move (savedCategories);
        saved->categoriesKnown = true;
        loadedPreset = selectedPreset = saved;
        loadedValues = written;
        modified = false;
        nameChanged = true;

        if (isNew && saved->favourite)
        {
            saved->setFavourite (false);
            queueFavouriteChange ({ saved->directory->name, saved->name }, false, true);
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

bool PresetManager::deletePreset (Preset* preset)
{
    juce::File file;
    juce::String deletedName;

    {
        const juce::ScopedLock sl (lock);

        if (! isListed (preset) || preset->kind != PresetKind::user)
            return false;

        file = juce::File (preset->path);
        deletedName = preset->name;
    }

    const auto presetFolder = getUserDataFolder ("Presets");
    const auto productFolder = getUserDataFolder ({});
    const bool inPresetFolder = isDirectlyInside (file, presetFolder);

    if (! (inPresetFolder || isDirectlyInside (file, productFolder)) || ! file.existsAsFile())
        return false;

    if (! file.deleteFile())
        return false;

    if (inPresetFolder)
        deleteUserPresetFile (file.getFileNameWithoutExtension());

    scanUserPresets();

    {
        const juce::ScopedLock sl (lock);
        loadedPreset = selectedPreset = nullptr;
        loadedValues = {};
        nameChanged = true;
    }

    // The key goes whatever this instance showed: another instance may have starred the preset
    // since this one read the marks, and a new preset saved under the name must not inherit it.
    // Never given up: a busy lock only puts it off.
    queueFavouriteChange ({ userDirectory->name, deletedName }, false, true);
    writePendingFavourites (0);
    return true;
}

//==============================================================================
std::vector<PresetManager::FavouriteEntry> PresetManager::currentMarks() const
{
    const juce::ScopedLock sl (lock);
    std::vector<FavouriteEntry> marks;

    for (const auto* preset : presets)
        if (preset->favourite)
            marks.emplace_back (preset->directory->name, preset->name);

    std::sort (marks.begin(), marks.end(), FavouritesText::precedesByBytes);
    return marks;
}

void PresetManager::queueFavouriteChange (const FavouriteEntry& entry, bool marked, bool kept)
{
    const juce::ScopedLock sl (lock);
    auto& pending = pendingMarks[entry];
    pending.marked = marked;
    pending.clickedAt = juce::Time::currentTimeMillis();
    pending.since = juce::Time::getMillisecondCounter();
    pending.kept = kept;

    if (const auto known = knownClicks.find (entry); known != knownClicks.end())
        pending.seen = known->second;
    else
        pending.seen.reset();

    // A new click is written at the next tick, whatever pause an earlier failure planned.
    nextFavouritesWrite = pending.since;

    const auto at = std::lower_bound (syncedMarks.begin(), syncedMarks.end(), entry, FavouritesText::precedesByBytes);
    const bool synced = at != syncedMarks.end() && *at == entry;

    if (marked && ! synced)
        syncedMarks.insert (at, entry);
    else if (! marked && synced)
        syncedMarks.erase (at);
}

bool PresetManager::favouriteClicked (Preset* preset)
{
    FavouriteEntry entry;
    bool marked = false;
    juce::File file;

    {
        const juce::ScopedLock sl (lock);

        if (! isListed (preset))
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

            if (isListed (preset))
                preset->setFavourite (! marked);
        }

        scanUserPresets();
        listChanged = true;
        return false;
    }

    // What the kept record holds now (read again only when another instance changed it): a
    // click kept before this one is older than it, whatever the clocks say.
    if (const auto stored = readFavourites())
        noteClicks (stored->clicks, stored->generation);

    {
        const juce::ScopedLock sl (lock);

        if (selectedDirectory != nullptr && selectedDirectory->getKind() == DirectoryKind::favourites)
        {
            if (marked)
                hollowInFavourites.erase (entry);
            else
                hollowInFavourites.insert (entry);
        }
    }

    queueFavouriteChange (entry, marked, false);
    return true;
}

void PresetManager::noteClicks (const juce::String& text, juce::uint64 generation)
{
    {
        const juce::ScopedLock sl (lock);

        if (generation != 0 && generation == knownClicksGeneration)
            return;
    }

    noteClicks (FavouritesText::parseClicks (text), generation);
}

void PresetManager::noteClicks (const std::vector<FavouritesText::Click>& clicks, juce::uint64 generation)
{
    const juce::ScopedLock sl (lock);
    knownClicks.clear();

    for (const auto& click : clicks)
        knownClicks[click.entry] = click;

    knownClicksGeneration = generation;
}

void PresetManager::saveFavourites()
{
    {
        const juce::ScopedLock sl (lock);
        const auto marks = currentMarks();
        std::vector<FavouriteEntry> added, removed;
        std::set_difference (marks.begin(), marks.end(), syncedMarks.begin(), syncedMarks.end(), std::back_inserter (added),
                             FavouritesText::precedesByBytes);
        std::set_difference (syncedMarks.begin(), syncedMarks.end(), marks.begin(), marks.end(), std::back_inserter (removed),
                             FavouritesText::precedesByBytes);

        for (const auto& entry : added)
            queueFavouriteChange (entry, true, false);

        for (const auto& entry : removed)
            queueFavouriteChange (entry, false, false);
    }

    // Short-lived instances and failed restores changed nothing, so they write nothing.
    if (! hasPendingFavourites())
        return;

    // A host closing a session closes its instances one after another: when the lock was busy
    // for one of them a moment ago, the others try once instead of waiting again.
    static std::atomic<juce::uint32> lastBusyClose { 0 };
    static std::atomic<bool> anyBusyClose { false };
    const auto started = juce::Time::getMillisecondCounter();
    const bool busyJustNow = anyBusyClose.load() && started - lastBusyClose.load() < (juce::uint32) (2 * favouritesClosingLockMilliseconds);

    if (! writePendingFavourites (busyJustNow ? 0 : favouritesClosingLockMilliseconds) && hasPendingFavourites())
    {
        lastBusyClose = juce::Time::getMillisecondCounter();
        anyBusyClose = true;
    }
}

std::vector<PresetManager::FavouriteEntry> PresetManager::storedEntries (const juce::String& text, juce::uint64 generation)
{
    if (generation == 0 || generation != parsedGeneration)
    {
        parsedEntries = FavouritesText::parse (text);
        parsedGeneration = generation;
        parsedEntriesMerged = false;
    }

    return parsedEntries;
}

bool PresetManager::writePendingFavourites (int lockTimeout)
{
    std::map<FavouriteEntry, PendingMark> pending;

    {
        const juce::ScopedLock sl (lock);
        pending = pendingMarks;
    }

    if (pending.empty())
        return true;

    FavouritesWrite write;
    std::vector<FavouriteEntry> merged;
    // Whether the marks kept before this write are the ones shown here, and no change was
    // overtaken: then the merged marks differ from those shown only by the changes written,
    // which show already.
    bool shownBefore = true;
    bool mergedHere = false;
    std::vector<FavouritesText::Click> writtenClicks;

    try
    {
        write = updateFavourites ([&] (StoredFavourites& stored)
        {
            const auto now = juce::Time::currentTimeMillis();
            const auto counter = juce::Time::getMillisecondCounter();
            auto clicks = FavouritesText::parseClicks (stored.clicks);

            // Clicks too old to matter go, and so do those too far ahead of the clock (a
            // clock that was set back, a damaged line), which would otherwise never go.
            clicks.erase (std::remove_if (clicks.begin(), clicks.end(), [now] (const FavouritesText::Click& c)
                                          { return c.time < now - favouriteClickMemoryMilliseconds || c.time > now + favouriteClickMemoryMilliseconds; }),
                          clicks.end());

            std::map<FavouriteEntry, size_t> clickOf;

            for (size_t i = 0; i < clicks.size(); ++i)
                clickOf[clicks[i].entry] = i;

            std::vector<FavouriteEntry> added, removed;

            for (const auto& [entry, change] : pending)
            {
                const auto found = clickOf.find (entry);
                // When the click was made by the clock as it reads now (it may have been set
                // since).
                const auto clickedAt = now - (juce::int64) (juce::uint32) (counter - change.since);

                if (found != clickOf.end())
                {
                    const auto& kept = clicks[found->second];
                    const bool seenBefore = change.seen.has_value() && change.seen->time == kept.time && change.seen->marked == kept.marked;

                    // Another instance's later click on this star stands. A kept time ahead
                    // of the clock counts as now, which is no earlier than this click; a
                    // click this instance knew of when the user clicked is older than that
                    // click, whatever its time.
                    if (! seenBefore && (kept.time >= now || kept.time > clickedAt))
                    {
                        shownBefore = false;
                        continue;
                    }
                }

                (change.marked ? added : removed).push_back (entry);

                if (found != clickOf.end())
                    clicks[found->second] = { entry, clickedAt, change.marked };
                else
                    clicks.push_back ({ entry, clickedAt, change.marked });
            }

            if (clicks.size() > favouriteClickMemoryCount)
            {
                std::stable_sort (clicks.begin(), clicks.end(), [] (const FavouritesText::Click& a, const FavouritesText::Click& b)
                                  { return a.time > b.time; });
                clicks.resize (favouriteClickMemoryCount);
            }

            writtenClicks = clicks;

            {
                const juce::ScopedLock sl (lock);
                shownBefore = shownBefore && stored.generation != 0 && stored.generation == shownGeneration;
            }

            merged = storedEntries (stored.text, stored.generation);

            if (! added.empty() || ! removed.empty())
            {
                merged = FavouritesText::mergeEntries (std::move (merged), added, removed, parsedEntriesMerged);
                mergedHere = true;
                stored.text = FavouritesText::build (merged);
            }

            stored.clicks = FavouritesText::buildClicks (clicks);
        },
        lockTimeout);
    }
    catch (...)
    {
        write = { WriteProblem::noMemory, 0 };
    }

    if (write.problem != WriteProblem::none)
    {
        {
            const juce::ScopedLock sl (lock);
            favouritesRetryDelay = juce::jlimit (favouritesFirstRetryMilliseconds, favouritesLongestRetryMilliseconds, favouritesRetryDelay * 2);
            nextFavouritesWrite = juce::Time::getMillisecondCounter() + (juce::uint32) favouritesRetryDelay;
        }

        giveUpFavourites (write.problem);
        return false;
    }

    {
        // Written, or overtaken by a later click elsewhere: either way the kept marks stand now,
        // unless the user clicked the star again meanwhile.
        const juce::ScopedLock sl (lock);
        favouritesRetryDelay = 0;

        for (const auto& [entry, change] : pending)
            if (const auto found = pendingMarks.find (entry); found != pendingMarks.end() && found->second.clickedAt == change.clickedAt
                                                               && found->second.marked == change.marked)
                pendingMarks.erase (found);
    }

    noteClicks (writtenClicks, write.generation);
    parsedGeneration = write.generation;
    parsedEntries = merged;
    parsedEntriesMerged = parsedEntriesMerged || mergedHere;

    // Matching every kept pair against every listed preset costs milliseconds with many
    // favourites: done only when another instance changed what is kept.
    if (shownBefore)
    {
        const juce::ScopedLock sl (lock);
        shownGeneration = write.generation;
    }
    else
        applyFavourites (merged, write.generation);

    return true;
}

void PresetManager::tick()
{
    // Sorting the list and reading the favourites belong on this thread, not the audio thread.
    if (sortPending.load())
    {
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

    bool due = false;

    {
        const juce::ScopedLock sl (lock);
        // Differences of the wrapping counter are right across its wrap.
        due = ! pendingMarks.empty() && (int) (juce::Time::getMillisecondCounter() - nextFavouritesWrite) >= 0;
    }

    if (due)
    {
        try
        {
            writePendingFavourites (0);
        }
        catch (...)
        {
        }
    }
}

void PresetManager::timerCallback()
{
    tick();
}

bool PresetManager::hasPendingFavourites() const
{
    const juce::ScopedLock sl (lock);
    return ! pendingMarks.empty();
}

void PresetManager::giveUpFavourites (WriteProblem problem)
{
    const auto now = juce::Time::getMillisecondCounter();
    const bool hopeless = ! WriteProblems::mayPass (problem);
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    bool anyMarked = false;

    for (auto it = pendingMarks.begin(); it != pendingMarks.end();)
    {
        if (it->second.kept || (! hopeless && (int) (now - it->second.since) < favouritesRetryMilliseconds))
        {
            ++it;
            continue;
        }

        for (auto* preset : presets)
            if (preset->name == it->first.second && preset->directory->name == it->first.first
                && preset->favourite == it->second.marked)
                preset->setFavourite (! it->second.marked);

        names.addIfNotAlreadyThere (it->first.second);
        anyMarked = anyMarked || it->second.marked;
        it = pendingMarks.erase (it);
    }

    if (names.isEmpty())
        return;

    syncedMarks = currentMarks();
    const auto what = names.size() == 1 ? "The star of " + names[0] + " could not be " + (anyMarked ? "saved" : "removed")
                                        : juce::String (names.size()) + " stars could not be saved";
    favouritesProblem = what + ": " + WriteProblems::describe (problem) + ".";
    listChanged = true;
}

juce::String PresetManager::takeFavouritesProblem()
{
    const juce::ScopedLock sl (lock);
    return std::exchange (favouritesProblem, {});
}

void PresetManager::restoreFavourites()
{
    {
        // Read again: the rows un-starred in FAVOURITES leave it.
        const juce::ScopedLock sl (lock);
        hollowInFavourites.clear();
    }

    if (const auto stored = readFavourites())
    {
        noteClicks (stored->clicks, stored->generation);
        applyFavourites (storedEntries (stored->text, stored->generation), stored->generation);
    }
}

std::optional<PresetManager::StoredFavourites> PresetManager::readFavourites()
{
    if (settingsFile == nullptr)
        return std::nullopt;

    // A damaged file still gives the keys that could be read (it is set aside at the next
    // write); one that cannot be read now leaves the values as they were last read.
    settingsFile->reload();
    const auto snapshot = settingsFile->snapshot();
    const auto valueOf = [&snapshot] (const char* key)
    {
        const auto found = snapshot.values.find (key);
        return found != snapshot.values.end() ? found->second : juce::String();
    };

    return StoredFavourites { valueOf (favouritesKey), valueOf (favouriteClicksKey), snapshot.generation };
}

PresetManager::FavouritesWrite PresetManager::updateFavourites (const std::function<void (StoredFavourites&)>& change,
                                                                int lockTimeoutMilliseconds)
{
    if (settingsFile == nullptr)
        return { WriteProblem::noStore, 0 };

    const auto written = settingsFile->update ([&change] (SettingsFile::Values& values, juce::uint64 generation)
    {
        StoredFavourites stored { values[favouritesKey], values[favouriteClicksKey], generation };
        change (stored);

        // No key is written for what holds nothing.
        for (const auto& [key, value] : { std::pair<const char*, const juce::String&> { favouritesKey, stored.text },
                                          std::pair<const char*, const juce::String&> { favouriteClicksKey, stored.clicks } })
        {
            if (value.isEmpty())
                values.erase (key);
            else
                values[key] = value;
        }
    },
    lockTimeoutMilliseconds);

    return { written.problem, written.generation };
}

void PresetManager::loadFavourites (const juce::String& text)
{
    applyFavourites (FavouritesText::parse (text), 0);
}

void PresetManager::applyFavourites (const std::vector<FavouriteEntry>& stored, juce::uint64 generation)
{
    const juce::ScopedLock sl (lock);
    std::vector<FavouriteEntry> listed;
    listed.reserve (presets.size());

    for (const auto* preset : presets)
        listed.emplace_back (preset->directory->name, preset->name);

    // Keys written under another case mapping (an earlier version, another locale) still match.
    const auto named = FavouritesText::namedByStored (stored, listed);
    bool changed = false;

    for (size_t i = 0; i < presets.size(); ++i)
    {
        auto marked = named[i];

        // A change not written yet shows as the user left it.
        if (! pendingMarks.empty())
            if (const auto pending = pendingMarks.find (listed[i]); pending != pendingMarks.end())
                marked = pending->second.marked;

        if (marked != presets[i]->favourite)
        {
            presets[i]->setFavourite (marked);
            changed = true;
        }
    }

    syncedMarks = currentMarks();
    shownGeneration = generation;

    if (changed)
        listChanged = true;
}

//==============================================================================
void PresetManager::setSelectedDirectory (PresetDirectory* directory)
{
    const juce::ScopedLock sl (lock);

    if (directory != selectedDirectory)
        hollowInFavourites.clear();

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

std::vector<juce::String> PresetManager::getCategories (const Preset* preset) const
{
    int kind = 0;
    juce::String path;

    {
        const juce::ScopedLock sl (lock);

        if (! isListed (preset))
            return {};

        if (preset->categoriesKnown)
            return preset->categories;

        kind = preset->kind;
        path = preset->path;
    }

    if (kind == PresetKind::archive)
    {
        waitForFactoryCategories (factoryCategoriesWaitMilliseconds);
        const juce::ScopedLock sl (lock);
        return isListed (preset) ? preset->categories : std::vector<juce::String>();
    }

    // One small file, read the safe way: cheaper than waiting for the scan to come to it.
    try
    {
        return parser->readCategories (PresetDocument::openFile (juce::File (path)).get());
    }
    catch (...)
    {
        return {};
    }
}
