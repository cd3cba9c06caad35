// The sources of the preset list: the embedded factory archive, the shared folder source and
// the user's preset folders.

#include "presets/PresetDocument.h"
#include "presets/PresetFiles.h"
#include "presets/PresetManager.h"
#include "presets/PresetNameCase.h"

#include <algorithm>
#include <set>

struct PresetManager::FoundUserPreset
{
    juce::File file;
    juce::String name;
    std::vector<juce::String> categories;
};

namespace
{
// Pack pictures are small; anything larger is not decoded.
constexpr juce::int64 maxPackImageBytes = 8 << 20;

// The text after the first "/", when there is one.
juce::String afterFirstSlash (const juce::String& text)
{
    return text.containsChar ('/') ? text.fromFirstOccurrenceOf ("/", false, false) : text;
}
} // namespace

//==============================================================================
PresetDirectory* PresetManager::folderDirectory (const juce::String& folderName)
{
    for (auto* directory : directories)
        if (directory->getKind() == DirectoryKind::folder && directory->name == folderName)
            return directory;

    auto* directory = new PresetDirectory (DirectoryKind::folder, folderName);
    directories.push_back (directory);
    return directory;
}

void PresetManager::setPackImage (PresetDirectory& directory, const juce::MemoryBlock& bytes)
{
    directory.packImage = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

void PresetManager::scanFactoryZip()
{
    if (archive == nullptr)
        return;

    const auto presetExtension = juce::String (extension);
    PresetDirectory* current = nullptr;

    for (int i = 0; i < archive->getNumEntries(); ++i)
    {
        const auto* entry = archive->getEntry (i);

        if (entry == nullptr || entry->filename == "Presets/")
            continue;

        const auto& entryName = entry->filename;

        if (entryName.endsWithChar ('/'))
        {
            const juce::ScopedLock sl (lock);
            current = folderDirectory (upperCaseName (afterFirstSlash (entryName.dropLastCharacters (1))));
            continue;
        }

        // Archives made without folder entries still name each entry's folder in its path.
        if (const auto folderPath = entryName.upToLastOccurrenceOf ("/", false, false); folderPath.containsChar ('/'))
        {
            const juce::ScopedLock sl (lock);
            current = folderDirectory (upperCaseName (afterFirstSlash (folderPath)));
        }

        // An entry outside every folder belongs to no directory and is not listed.
        if (current == nullptr)
            continue;

        if (entryName.contains (presetExtension))
        {
            const auto name = afterFirstSlash (afterFirstSlash (entryName.dropLastCharacters (presetExtension.length() + 1)));
            addZipPreset (i, current, upperCaseName (name), *archive);
        }
        else if (entryName.contains ("packInfo.plist"))
        {
            current->packInfo = parser->readPackInfo (PresetDocument::openArchiveEntry (*archive, i).get());
        }
        else if (entryName.contains ("packImage.png"))
        {
            if (auto bytes = PresetDocument::readArchiveEntry (*archive, i, maxPackImageBytes))
                setPackImage (*current, *bytes);
            else
                current->packImage = {};
        }
    }
}

void PresetManager::addZipPreset (int entryIndex, PresetDirectory* directory, const juce::String& name, juce::ZipFile&)
{
    // Listed without categories: the category scan reads them (readFactoryCategories).
    const juce::ScopedLock sl (lock);
    presets.push_back (new Preset (PresetKind::archive, name, directory, { directory->name }, {}, {}, entryIndex));
}

//==============================================================================
void PresetManager::scanFactoryFolder()
{
    const auto root = getSharedDataFolder ("Presets");

    if (! root.isDirectory())
        return;

    const auto pattern = "*." + juce::String (extension);

    for (const auto& folderEntry : juce::RangedDirectoryIterator (root, false, "*", juce::File::findDirectories))
    {
        const auto folder = folderEntry.getFile();
        auto* directory = new PresetDirectory (folder);

        {
            const juce::ScopedLock sl (lock);
            directories.push_back (directory);
        }

        for (const auto& fileEntry : juce::RangedDirectoryIterator (folder, false, pattern, juce::File::findFiles))
            addFilePreset (fileEntry.getFile().getFullPathName(), directory);

        const auto packInfo = folder.getChildFile ("packInfo.plist");

        if (packInfo.existsAsFile())
            directory->packInfo = parser->readPackInfo (PresetDocument::openFile (packInfo).get());

        const auto packImage = folder.getChildFile ("packImage.png");

        if (packImage.existsAsFile() && packImage.getSize() <= maxPackImageBytes)
        {
            juce::MemoryBlock bytes;

            if (packImage.loadFileAsData (bytes))
                setPackImage (*directory, bytes);
        }
    }
}

void PresetManager::addFilePreset (const juce::String& filePath, PresetDirectory* directory)
{
    const juce::ScopedLock sl (lock);
    const auto name = presetNameFromFile (juce::File (filePath));
    presets.push_back (new Preset (PresetKind::file, name, directory, { directory->name }, {}, filePath, -1));
}

//==============================================================================
std::vector<PresetManager::FoundUserPreset> PresetManager::findUserPresets() const
{
    std::vector<FoundUserPreset> found;
    std::set<juce::String> namesInPresetFolder;
    const auto pattern = "*." + juce::String (extension);

    const auto readFolder = [&] (const juce::File& folder, bool isPresetFolder)
    {
        if (! folder.isDirectory())
            return;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, pattern, juce::File::findFiles))
        {
            const auto file = entry.getFile();
            const auto name = presetNameFromFile (file);

            if (isPresetFolder)
                namesInPresetFolder.insert (name);
            else if (namesInPresetFolder.count (name) > 0)
                continue;

            found.push_back ({ file, name, parser->readCategories (PresetDocument::openFile (file).get()) });
        }
    };

    readFolder (getUserDataFolder ("Presets"), true);
    readFolder (getUserDataFolder ({}), false);
    return found;
}

void PresetManager::addUserPreset (const FoundUserPreset& found)
{
    presets.push_back (new Preset (PresetKind::user, found.name, userDirectory, { "USER" }, found.categories,
                                   found.file.getFullPathName(), -1));
}

void PresetManager::scanUserPresets()
{
    // Files are read before the lock is taken; the list is then swapped in one step, so no
    // reader ever sees it half rebuilt.
    const bool folderFound = getUserDataFolder ("Presets").isDirectory();
    const auto found = folderFound ? findUserPresets() : std::vector<FoundUserPreset>();

    {
        const juce::ScopedLock sl (lock);

        const auto userPathOf = [] (const Preset* p) { return p != nullptr && p->kind == PresetKind::user ? p->path : juce::String(); };
        const auto loadedPath = userPathOf (loadedPreset);
        const auto selectedPath = userPathOf (selectedPreset);
        std::set<juce::String> favouritePaths;

        for (auto it = presets.begin(); it != presets.end();)
        {
            if ((*it)->kind != PresetKind::user)
            {
                ++it;
                continue;
            }

            if ((*it)->favourite)
                favouritePaths.insert ((*it)->path);

            delete *it;
            it = presets.erase (it);
        }

        for (const auto& preset : found)
        {
            addUserPreset (preset);

            if (favouritePaths.count (presets.back()->path) > 0)
                presets.back()->setFavourite (true);
        }

        if (folderFound)
            std::stable_sort (presets.begin(), presets.end(), comparePresets);

        // Pointers to the destroyed user presets follow their files, or become null.
        if (loadedPath.isNotEmpty())
            loadedPreset = findByPath (loadedPath, PresetKind::user);

        if (selectedPath.isNotEmpty())
            selectedPreset = findByPath (selectedPath, PresetKind::user);

        ++userGeneration;
    }

    if (folderFound && delegate != nullptr)
        delegate->restoreFavourites();
}
