/*
 * Builds the library's directories and presets and keeps their membership in step: a listed preset
 * adds itself to its directory's list when made and removes itself when destroyed, while a
 * directory that goes first clears each member's pointer back to it. Also gives the three fixed
 * directory names, the favourite flag with its FAVOURITES folder entry, the byte-order sort of
 * directories and presets, and the copy of a preset's fields that a snapshot carries.
 */
#include "presets/PresetObject.h"

#include "presets/PresetNameCase.h"

#include <cstring>

#include <algorithm>

PresetObject::PresetObject (const juce::String& objectName) : name (objectName) {}

PresetObject::~PresetObject() = default;

//==============================================================================
static juce::String fixedDirectoryName (int kind, const juce::String& given)
{
    // ALL, USER and FAVOURITES always take their fixed names, whatever name is passed; every other
    // kind keeps the given one.
    switch (kind)
    {
        case DirectoryKind::all:        return "ALL";
        case DirectoryKind::user:       return "USER";
        case DirectoryKind::favourites: return "FAVOURITES";
        default:                        return given;
    }
}

PresetDirectory::PresetDirectory (int kind, const juce::String& directoryName)
    : PresetObject (fixedDirectoryName (kind, directoryName))
{
    isDirectory = 1;
    packInfo.kind = kind;
}

PresetDirectory::PresetDirectory (const juce::File& folderPath)
    : PresetObject (listedName (folderPath.getFileName()))
{
    isDirectory = 1;
    path = folderPath.getFullPathName();
    packInfo.kind = DirectoryKind::folder;
}

PresetDirectory::~PresetDirectory()
{
    // Presets outliving their directory must not reach back into it when they go.
    for (auto* preset : presets)
        preset->directory = nullptr;
}

//==============================================================================
Preset::Preset (int presetKind,
                const juce::String& presetName,
                PresetDirectory* presetDirectory,
                const std::vector<juce::String>& extraFolders,
                const std::vector<juce::String>& presetCategories,
                const juce::String& filePath,
                int archiveEntryIndex)
    : PresetObject (presetName),
      kind (presetKind),
      directory (presetDirectory),
      categories (presetCategories),
      entryIndex (presetKind == PresetKind::archive ? archiveEntryIndex : -1)
{
    jassert (directory != nullptr);
    // The two extra slots hold "ALL" and a FAVOURITES entry that setFavourite may add; for two
    // extra folders the list becomes ALL, first, second.
    folders.reserve (extraFolders.size() + 2);
    static const juce::String all ("ALL");
    folders.push_back (all);
    folders.insert (folders.end(), extraFolders.begin(), extraFolders.end());

    // Only user and file presets keep a path. Archive presets are told apart by entryIndex, and
    // every other kind gets -1 there.
    if (kind == PresetKind::user || kind == PresetKind::file)
        path = filePath;

    // DEFAULT stays out of its directory's list, so it is never counted among that directory's
    // presets.
    if (kind != PresetKind::defaultPreset && directory != nullptr)
        directory->presets.push_back (this);
}

Preset::~Preset()
{
    // DEFAULT was never listed by its directory, so it has nothing to leave.
    if (directory != nullptr && kind != PresetKind::defaultPreset)
    {
        auto& list = directory->presets;
        list.erase (std::remove (list.begin(), list.end(), this), list.end());
    }
}

void Preset::setFavourite (bool shouldBeFavourite)
{
    favourite = shouldBeFavourite;

    // Taking the mark away removes every FAVOURITES entry, not only the last one.
    if (shouldBeFavourite)
        folders.push_back ("FAVOURITES");
    else
        folders.erase (std::remove (folders.begin(), folders.end(), juce::String ("FAVOURITES")), folders.end());
}

//==============================================================================
// Code point order: the byte order of UTF-8, in which the strings are kept, is the same, and
// comparing bytes keeps sorting a large user folder cheap.
static int compareCodePoints (const juce::String& a, const juce::String& b) noexcept
{
    return std::strcmp (a.toRawUTF8(), b.toRawUTF8());
}

bool compareDirectories (const PresetDirectory* a, const PresetDirectory* b)
{
    if (a->getKind() != b->getKind())
        return a->getKind() < b->getKind();

    return compareCodePoints (a->name, b->name) < 0;
}

bool comparePresets (const Preset* a, const Preset* b)
{
    const bool aIsDefault = a->kind == PresetKind::defaultPreset;
    const bool bIsDefault = b->kind == PresetKind::defaultPreset;

    // DEFAULT sorts before every other preset. Names then compare by bytes, so "Bass" (0x42) comes
    // before "bass" (0x62).
    if (aIsDefault != bIsDefault)
        return aIsDefault;

    if (const auto byName = compareCodePoints (a->name, b->name); byName != 0)
        return byName < 0;

    // Equal names: user presets before factory ones, then a fixed order by path and entry.
    if (a->kind != b->kind)
        return a->kind < b->kind;

    if (const auto byPath = compareCodePoints (a->path, b->path); byPath != 0)
        return byPath < 0;

    // This is the last tie-break. Archive presets have empty paths, so two entries with the same
    // name are still kept in entry order.
    return a->entryIndex < b->entryIndex;
}

PresetSnapshot snapshotOf (const Preset* preset)
{
    PresetSnapshot snapshot;

    // A null preset gives a snapshot with every field at its default.
    if (preset == nullptr)
        return snapshot;

    snapshot.kind = preset->kind;
    snapshot.entryIndex = preset->entryIndex;
    snapshot.path = preset->path;
    snapshot.name = preset->name;
    snapshot.favourite = preset->favourite;
    snapshot.directory = preset->directory;
    return snapshot;
}
