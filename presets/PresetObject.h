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

// A listed preset as the library found it under its lock: its object, only to compare with the
// rows the editor lists and to hand back to the library (never read through once the call has
// returned), and copies of what identifies it. A null object: none.
struct PresetSnapshot
{
    Preset* object = nullptr;
    int kind = 0;        // a PresetKind
    int entryIndex = -1; // archive entry for kind archive
    juce::String path;   // the file behind it, empty when none
    juce::String name;   // upper case
};

// True when a sorts before b: smaller kind first, then by name code point by code point.
bool compareDirectories (const PresetDirectory* a, const PresetDirectory* b);

// True when a sorts before b: DEFAULT first, then by name; equal names fall back to kind and
// path, so the order never depends on the previous one.
bool comparePresets (const Preset* a, const Preset* b);
