#include "presets/PresetManager.h"

#include "presets/PresetDocument.h"
#include "presets/PresetFiles.h"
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
    factoryCategoriesWanted.signal();

    for (auto& task : categoryTasks)
        if (task.valid())
            task.wait();

    categoryTasks.clear();

    const juce::ScopedLock sl (lock);
    loadedPreset = selectedPreset = nullptr;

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

    if (factorySource == 3)
    {
        if (archiveData != nullptr && archiveSize > 0)
        {
            archiveStream = std::make_unique<juce::MemoryInputStream> (archiveData, archiveSize, false);
            archive = std::make_unique<juce::ZipFile> (archiveStream.get(), false);
            factoryCategoriesRead.reset();
            scanFactoryZip();
        }
    }
    else if (factorySource == 4)
    {
        scanFactoryFolder();
    }

    addDefaultPreset();
    scanUserPresets();
    presetsScanned();
    initialised();

    userDirectory->packInfo.name = "User Presets";
    userDirectory->packInfo.description = "Your own amazing presets!";

    if (! defaultPresetName.empty())
        loadPresetByName (juce::String (defaultPresetName), true);

    startCategoryScan();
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
    waitForFactoryCategories (factoryCategoriesWaitMilliseconds);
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
}

void PresetManager::sortPresets()
{
    const juce::ScopedLock sl (lock);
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

    const auto document = parser->writePreset (delegate->copyState(), delegate->getParameterList(), categories);

    // Written to a temporary file that then replaces the target, so a failed write leaves the
    // previous version in place.
    if (document == nullptr || ! document->writeTo (target))
        return false;

    deleteUserPresetFile (target.getFileNameWithoutExtension());
    scanUserPresets();

    const juce::ScopedLock sl (lock);

    if (auto* saved = findByPath (target.getFullPathName(), PresetKind::user))
    {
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

    {
        const juce::ScopedLock sl (lock);

        if (! isListed (preset) || preset->kind != PresetKind::user)
            return false;

        file = juce::File (preset->path);
        wasFavourite = preset->favourite;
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

    // The rescan already dropped the deleted preset's mark; the stored text must follow.
    storeFavouritesText (wasFavourite);
    return true;
}

//==============================================================================
juce::String PresetManager::buildFavouritesText() const
{
    const juce::ScopedLock sl (lock);
    juce::String text;

    for (const auto* preset : presets)
        if (preset->favourite)
            text << preset->directory->name << "/" << preset->name << "\n";

    return text;
}

void PresetManager::saveFavourites()
{
    storeFavouritesText (false);
}

void PresetManager::storeFavouritesText (bool evenWhenUnchanged)
{
    juce::String text;

    {
        const juce::ScopedLock sl (lock);
        text = buildFavouritesText();

        // Short-lived instances and failed restores must not overwrite what other instances stored.
        if (! evenWhenUnchanged && (text == lastFavouritesText || (text.isEmpty() && ! favouritesKnown)))
            return;

        lastFavouritesText = text;
        favouritesKnown = true;
    }

    if (delegate != nullptr)
        delegate->storeFavourites (text);
}

void PresetManager::loadFavourites (const juce::String& text)
{
    std::vector<std::pair<juce::String, juce::String>> pairs;
    juce::StringArray lines;
    lines.addTokens (text, "\n", "\"");

    for (const auto& line : lines)
    {
        juce::StringArray parts;
        parts.addTokens (line, "/", "\"");

        if (parts.size() == 2)
            pairs.emplace_back (parts[0], parts[1]);
    }

    const juce::ScopedLock sl (lock);

    for (auto* preset : presets)
    {
        preset->setFavourite (false);

        for (const auto& [directoryName, presetName] : pairs)
        {
            if (storedNameMatches (presetName, preset->name) && storedNameMatches (directoryName, preset->directory->name))
            {
                preset->setFavourite (true);
                break;
            }
        }
    }

    favouritesKnown = true;
    lastFavouritesText = buildFavouritesText();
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
    waitForFactoryCategories (factoryCategoriesWaitMilliseconds);
    const juce::ScopedLock sl (lock);
    return isListed (preset) ? preset->categories : std::vector<juce::String>();
}
