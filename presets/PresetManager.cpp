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
    categoryScan.stop();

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

        // A preset file that is a link stays one: the file it leads to is written, in its folder.
        const auto [file, linkProblem] = SafeFileWriter::writeTarget (target);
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
