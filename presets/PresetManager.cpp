#include "presets/PresetManager.h"

#include "presets/PresetDocument.h"
#include "presets/FavouritesText.h"
#include "presets/PresetFiles.h"
#include "platform/SafeFileWriter.h"
#include "presets/PresetNameCase.h"

#include <algorithm>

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
    modified = false;
    nameChanged = true;
    presetLoaded (preset, data);

    const juce::ScopedLock sl (lock);
    loadedPreset = selectedPreset = preset;
    return true;
}

bool PresetManager::loadPresetByName (const juce::String& name, bool load)
{
    Preset* found = nullptr;

    {
        const juce::ScopedLock sl (lock);

        if (isSafePresetName (name))
        {
            const auto wanted = upperCaseName (name);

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
    const auto search = upperCaseName (searchText);
    std::vector<Preset*> result;

    for (auto* preset : presets)
    {
        const auto& folders = preset->folders;

        if (std::find (folders.begin(), folders.end(), directoryName) == folders.end())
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

    if (target == juce::File())
        return false;

    std::vector<juce::String> savedCategories;

    try
    {
        const auto document = parser->writePreset (delegate->copyState(), delegate->getParameterList(), categories);

        if (document == nullptr)
            return false;

        // As a later read of the file gives them.
        savedCategories = parser->readCategories (document.get());

        // Written to a temporary file that then replaces the target in one step, so a failed
        // write leaves the previous version in place and no reader ever finds it missing.
        juce::MemoryOutputStream text;
        document->writeTo (text);

        if (! SafeFileWriter::replaceWithBytes (target, text.getData(), text.getDataSize()))
            return false;
    }
    catch (...)
    {
        return false;
    }

    deleteUserPresetFile (target.getFileNameWithoutExtension());
    scanUserPresets();

    const juce::ScopedLock sl (lock);

    if (auto* saved = findByPath (target.getFullPathName(), PresetKind::user))
    {
        saved->categories = std::move (savedCategories);
        saved->categoriesKnown = true;
        loadedPreset = selectedPreset = saved;
        modified = false;
        nameChanged = true;
    }

    return true;
}

bool PresetManager::deletePreset (Preset* preset)
{
    juce::File file;
    bool wasFavourite = false;
    juce::String deletedName;

    {
        const juce::ScopedLock sl (lock);

        if (! isListed (preset) || preset->kind != PresetKind::user)
            return false;

        file = juce::File (preset->path);
        wasFavourite = preset->favourite;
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
        nameChanged = true;
    }

    // The rescan already dropped the deleted preset's mark; the kept text must follow.
    if (wasFavourite)
        writeFavouriteChanges ({}, { { userDirectory->name, deletedName } });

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

    return marks;
}

void PresetManager::saveFavourites()
{
    std::vector<FavouriteEntry> added, removed;

    {
        const juce::ScopedLock sl (lock);
        const auto marks = currentMarks();

        const auto contains = [] (const std::vector<FavouriteEntry>& list, const FavouriteEntry& entry)
        { return std::find (list.begin(), list.end(), entry) != list.end(); };

        for (const auto& mark : marks)
            if (! contains (syncedMarks, mark))
                added.push_back (mark);

        for (const auto& mark : syncedMarks)
            if (! contains (marks, mark))
                removed.push_back (mark);
    }

    // Short-lived instances and failed restores changed nothing, so they write nothing.
    if (! added.empty() || ! removed.empty())
        writeFavouriteChanges (added, removed);
}

void PresetManager::writeFavouriteChanges (const std::vector<FavouriteEntry>& added, const std::vector<FavouriteEntry>& removed)
{
    if (delegate == nullptr)
        return;

    std::optional<juce::String> kept;

    try
    {
        // Only this instance's own changes go in: the marks another instance set or cleared
        // since this one last read them stay as that instance left them.
        kept = delegate->updateFavourites ([&] (const juce::String& stored)
                                           { return FavouritesText::merge (stored, added, removed); });
    }
    catch (...)
    {
        return;
    }

    // Not kept: syncedMarks stays, so the next save tries again.
    if (kept.has_value())
        loadFavourites (*kept);
}

void PresetManager::loadFavourites (const juce::String& text)
{
    const auto entries = FavouritesText::parse (text);
    const juce::ScopedLock sl (lock);

    for (auto* preset : presets)
    {
        // Keys written under another case mapping (an earlier version, another locale) still match.
        const bool marked = std::any_of (entries.begin(), entries.end(), [preset] (const FavouriteEntry& entry)
        {
            return storedNameMatches (entry.second, preset->name) && storedNameMatches (entry.first, preset->directory->name);
        });

        if (marked != preset->favourite)
            preset->setFavourite (marked);
    }

    syncedMarks = currentMarks();
}

//==============================================================================
void PresetManager::setSelectedDirectory (PresetDirectory* directory)
{
    const juce::ScopedLock sl (lock);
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
