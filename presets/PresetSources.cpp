// The sources of the preset list: the embedded factory archive, the shared folder source and
// the user's preset folders.

#include "presets/PresetDocument.h"
#include "presets/PresetFiles.h"
#include "presets/PresetManager.h"
#include "presets/PresetCategoryScan.h"
#include "platform/SafeFileReader.h"
#include "platform/SafeFileWriter.h"
#include "presets/PresetNameCase.h"

#include <algorithm>
#include <map>
#include <set>

struct PresetManager::FoundUserPreset
{
    juce::File file;
    juce::String name;
};

namespace
{
// Pack pictures are small; anything larger is not decoded.
constexpr juce::int64 maxPackImageBytes = 8 << 20;

// How old a temporary file of the safe writer in the user preset folder must be before a scan
// takes it for one a killed save left behind, and deletes it.
constexpr juce::int64 leftoverTemporaryAgeMilliseconds = 30000;

// The text after the first "/", when there is one.
juce::String afterFirstSlash (const juce::String& text)
{
    return text.containsChar ('/') ? text.fromFirstOccurrenceOf ("/", false, false) : text;
}
// Deletes the listed files that are temporary files of the safe writer which no save is
// writing any more (older than leftoverTemporaryAgeMilliseconds).
void removeLeftoverTemporaries (const std::vector<SafeFileReader::ListedFile>& listed, const juce::String& extension)
{
    const auto suffix = "." + extension;
    const auto now = juce::Time::getCurrentTime();

    for (const auto& file : listed)
    {
        // Only the writer's own names, and only files no save can still be writing: a save
        // writes its few kilobytes in far less time than that.
        if (! SafeFileWriter::isTemporaryFileName (file.name, suffix) || file.file.isSymbolicLink())
            continue;

        if ((now - file.file.getLastModificationTime()).inMilliseconds() >= leftoverTemporaryAgeMilliseconds)
            file.file.deleteFile();
    }

    // A linked preset is written beside the file the link leads to: its leftovers are there.
    std::vector<juce::File> linked;

    for (const auto& file : listed)
        if (file.isLink)
            linked.push_back (file.file);

    SafeFileWriter::removeLeftoverTemporaries (linked, leftoverTemporaryAgeMilliseconds);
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
            current = folderDirectory (listedName (afterFirstSlash (entryName.dropLastCharacters (1))));
            continue;
        }

        // Archives made without folder entries still name each entry's folder in its path.
        if (const auto folderPath = entryName.upToLastOccurrenceOf ("/", false, false); folderPath.containsChar ('/'))
        {
            const juce::ScopedLock sl (lock);
            current = folderDirectory (listedName (afterFirstSlash (folderPath)));
        }

        // An entry outside every folder belongs to no directory and is not listed.
        if (current == nullptr)
            continue;

        if (entryName.contains (presetExtension))
        {
            const auto name = afterFirstSlash (afterFirstSlash (entryName.dropLastCharacters (presetExtension.length() + 1)));
            addZipPreset (i, current, listedName (name), *archive);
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

    for (const auto& folderEntry : juce::RangedDirectoryIterator (root, false, "*", juce::File::findDirectories))
    {
        const auto folder = folderEntry.getFile();
        auto* directory = new PresetDirectory (folder);

        {
            const juce::ScopedLock sl (lock);
            directories.push_back (directory);
        }

        for (const auto& listed : SafeFileReader::listRegularFiles (folder, "." + juce::String (extension)))
            addFilePreset (listed.file.getFullPathName(), directory);

        const auto packInfo = folder.getChildFile ("packInfo.plist");

        if (SafeFileReader::inspect (packInfo) == SafeFileReader::Status::read)
            directory->packInfo = parser->readPackInfo (PresetDocument::openFile (packInfo).get());

        if (auto bytes = PresetDocument::readFile (folder.getChildFile ("packImage.png"), maxPackImageBytes))
            directory->packImage = juce::ImageFileFormat::loadFrom (bytes->data(), bytes->size());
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
    // Names only: no preset is opened here (the category scan reads them later), and only
    // regular files are listed (a FIFO or a device named like a preset is not). Hidden files
    // are not presets: the safe writer's temporary files among them, which a save writes
    // before they take the preset's place, and which a save that was killed leaves behind.
    const auto suffix = "." + juce::String (extension);
    const auto presetFolder = getUserDataFolder ("Presets");
    auto inPresetFolder = SafeFileReader::listRegularFiles (presetFolder, suffix);
    auto inProductFolder = SafeFileReader::listRegularFiles (getUserDataFolder ({}), suffix);

    removeLeftoverTemporaries (inPresetFolder, juce::String (extension));

    const auto hidden = [] (const SafeFileReader::ListedFile& listed) { return listed.name.startsWithChar ('.'); };
    inPresetFolder.erase (std::remove_if (inPresetFolder.begin(), inPresetFolder.end(), hidden), inPresetFolder.end());
    inProductFolder.erase (std::remove_if (inProductFolder.begin(), inProductFolder.end(), hidden), inProductFolder.end());

    std::vector<FoundUserPreset> found;
    found.reserve (inPresetFolder.size() + inProductFolder.size());

    for (const auto& listed : inPresetFolder)
        found.push_back ({ listed.file, presetNameFromFileName (listed.name) });

    // The older location one level up lists only what has no namesake in "Presets".
    if (! inProductFolder.empty())
    {
        std::set<juce::String> namesInPresetFolder;

        for (const auto& preset : found)
            namesInPresetFolder.insert (preset.name);

        for (const auto& listed : inProductFolder)
            if (auto name = presetNameFromFileName (listed.name); namesInPresetFolder.count (name) == 0)
                found.push_back ({ listed.file, std::move (name) });
    }

    return found;
}

void PresetManager::addUserPreset (const FoundUserPreset& found)
{
    static const std::vector<juce::String> userFolders { "USER" };
    presets.push_back (new Preset (PresetKind::user, found.name, userDirectory, userFolders, {},
                                   found.file.getFullPathName(), -1));
}

void PresetManager::scanUserPresets()
{
    // The folder is listed before the lock is taken; the list is then swapped in one step, so
    // no reader ever sees it half rebuilt.
    const bool folderFound = getUserDataFolder ("Presets").isDirectory();
    const auto found = folderFound ? findUserPresets() : std::vector<FoundUserPreset>();
    bool unread = false, startScan = false;

    {
        const juce::ScopedLock sl (lock);

        const auto userPathOf = [] (const Preset* p) { return p != nullptr && p->kind == PresetKind::user ? p->path : juce::String(); };
        const auto loadedPath = userPathOf (loadedPreset);
        const auto selectedPath = userPathOf (selectedPreset);

        // What the old objects knew follows their files: favourite marks and categories read.
        std::set<juce::String> favouritePaths;
        std::map<juce::String, std::vector<juce::String>> knownCategories;
        const auto firstUser = std::stable_partition (presets.begin(), presets.end(),
                                                      [] (const Preset* p) { return p->kind != PresetKind::user; });

        // Every user preset goes: its directory need not be told one by one.
        userDirectory->presets.clear();

        for (auto it = firstUser; it != presets.end(); ++it)
        {
            if ((*it)->favourite)
                favouritePaths.insert ((*it)->path);

            if ((*it)->categoriesKnown)
                knownCategories[(*it)->path] = std::move ((*it)->categories);

            delete *it;
        }

        presets.erase (firstUser, presets.end());
        presets.reserve (presets.size() + found.size());

        for (const auto& preset : found)
        {
            addUserPreset (preset);
            auto* added = presets.back();

            if (favouritePaths.count (added->path) > 0)
                added->setFavourite (true);

            if (const auto known = knownCategories.find (added->path); known != knownCategories.end())
            {
                added->categories = std::move (known->second);
                added->categoriesKnown = true;
            }
            else
            {
                unread = true;
            }
        }

        if (folderFound)
            std::stable_sort (presets.begin(), presets.end(), comparePresets);

        // Pointers to the destroyed user presets follow their files, or become null.
        if (loadedPath.isNotEmpty())
            loadedPreset = findByPath (loadedPath, PresetKind::user);

        if (selectedPath.isNotEmpty())
            selectedPreset = findByPath (selectedPath, PresetKind::user);

        ++userGeneration;

        // A rescan after start-up (a save, a delete) found files no scan has read; a scan still
        // running reads them before it ends.
        startScan = categoryScan->claimRescan (unread);
    }

    if (startScan)
        categoryScan->startAgain();

    if (folderFound)
        restoreFavourites();
}
