#pragma once

#include "presets/DirectoryKind.h"
#include "presets/PresetParser.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Where a preset's values come from.
namespace PresetKind
{
enum : int
{
    user = 1,          // a file of the user folders
    defaultPreset = 2, // the default parameter state ("DEFAULT")
    archive = 3,       // an entry of the embedded factory archive
    file = 4           // a file of the shared folder source
};
}

// Common base of the directories and presets that the preset library lists.
class PresetObject
{
public:
    explicit PresetObject (const juce::String& objectName);
    virtual ~PresetObject();

    juce::String name;   // row text and lookup key, upper case
    int isDirectory = 0; // 1 for a PresetDirectory, 0 for a Preset
    juce::String path;   // full path of the file or folder behind the object, empty when none

    JUCE_DECLARE_NON_COPYABLE (PresetObject)
};

class Preset;

// One directory of the browser's directory list. Lists its presets without owning them.
class PresetDirectory : public PresetObject
{
public:
    // Kinds all, user and favourites take their fixed names; kind folder keeps the given name.
    PresetDirectory (int kind, const juce::String& directoryName);
    // A folder directory named after the last component of the path, upper-cased.
    explicit PresetDirectory (const juce::File& folderPath);
    ~PresetDirectory() override;

    int getKind() const noexcept { return packInfo.kind; }

    PackInfo packInfo;            // kind, pack name, description and web link of the directory
    juce::Image packImage;        // picture of the pack panel; null unless set
    std::vector<Preset*> presets; // the presets whose directory is this one, not owned
};

// One preset of the flat preset list.
class Preset : public PresetObject
{
public:
    // Appends itself to the directory's presets unless it is the DEFAULT preset.
    Preset (int presetKind,
            const juce::String& presetName,
            PresetDirectory* presetDirectory,
            const std::vector<juce::String>& extraFolders,
            const std::vector<juce::String>& presetCategories,
            const juce::String& filePath,
            int archiveEntryIndex);
    ~Preset() override;

    // Marks or unmarks the preset; saves nothing (the caller asks the manager to save favourites).
    void setFavourite (bool shouldBeFavourite);

    int kind;                             // a PresetKind
    PresetDirectory* directory;           // the directory the preset belongs to, not owned; null only once it is gone
    bool favourite = false;               // marked as favourite
    std::vector<juce::String> folders;    // directory names the preset is listed under, "ALL" first
    std::vector<juce::String> categories; // categories of the file, lower case in shipped presets
    int entryIndex;                       // archive entry for kind archive, -1 otherwise
    bool categoriesKnown = false;         // categories were read (false until the category scan reads the file)
};

// Who a listed preset is, by value: how a caller names a preset when it asks the library to act
// on it (load, delete, star). The library finds the preset again under its lock: a rescan of the
// user folders replaces every user preset object, and a key taken before it finds the preset of
// the same file when the file is still listed, and nothing (a clean refusal) when it is gone.
struct PresetKey
{
    int kind = 0;        // a PresetKind; 0: no preset
    int entryIndex = -1; // archive entry for kind archive
    juce::String path;   // the file behind it, empty when none
    juce::String name;   // upper case

    bool isEmpty() const noexcept { return kind == 0; }
    bool operator== (const PresetKey& other) const
    {
        return kind == other.kind && entryIndex == other.entryIndex && path == other.path && name == other.name;
    }
    bool operator!= (const PresetKey& other) const { return ! operator== (other); }
};

// A listed preset as the library found it under its lock: its key and copies of what a row
// shows. Compared by key alone. An empty key: none.
struct PresetSnapshot : PresetKey
{
    bool favourite = false;               // its mark when it was taken
    PresetDirectory* directory = nullptr; // its directory, which lives as long as the library

    bool isUser() const noexcept { return kind == PresetKind::user; }
    explicit operator bool() const noexcept { return ! isEmpty(); }
};

// The key and row of a preset, taken under the lock that guards it; empty for null.
PresetSnapshot snapshotOf (const Preset* preset);

// True when a sorts before b: smaller kind first, then by name code point by code point.
bool compareDirectories (const PresetDirectory* a, const PresetDirectory* b);

// True when a sorts before b: DEFAULT first, then by name; equal names fall back to kind and
// path, so the order never depends on the previous one.
bool comparePresets (const Preset* a, const Preset* b);
