#pragma once

#include <juce_core/juce_core.h>

// Names, folders and files of the preset library.

// Longest preset name accepted for saving, deleting or looking up, in characters.
constexpr int maxPresetNameLength = 100;

// True when a name may become a file name directly inside the user preset folder: not empty,
// not "." or "..", at most maxPresetNameLength characters, no control character and none of
// / \ < > : " | ? *
bool isSafePresetName (const juce::String& name);

// Longest file name the file systems take, in UTF-8 bytes (name, dot and extension together).
constexpr int maxFileNameBytes = 255;

// isSafePresetName, the name does not start with a dot (the file would be hidden, and the list
// skips hidden files), and the file name "<name>.<extension>" (just the name when the extension
// is empty) fits in maxFileNameBytes with room for the longer name of the temporary file a save
// writes first (SafeFileWriter::temporaryNameExtraBytes).
bool isSafePresetName (const juce::String& name, const juce::String& extension);

// Why a name cannot become "<name>.<extension>" in the user preset folder, as a sentence to
// show; empty when it can, and for an empty name (there is nothing to explain yet).
juce::String presetNameProblem (const juce::String& name, const juce::String& extension);

// The list name of a preset file: its file name without the last extension (unless the dot
// is the first character), upper-cased. "My Preset.cdprs" gives MY PRESET, ".cdprs" gives .CDPRS.
juce::String presetNameFromFile (const juce::File& file);
// The same from the file's name alone.
juce::String presetNameFromFileName (const juce::String& fileName);

// Creates the folder with any missing parents when nothing is there; false when the path is
// empty, a regular file holds it, or the creation fails.
bool ensureFolderExists (const juce::File& folder);

// The user's documents folder, "TORVIN", "TORVIN Cobalt Drift" and, when not empty, sub;
// every level is created when missing. An empty File when a level cannot be made. On Linux the
// documents folder is the desktop's (XDG_DOCUMENTS_DIR in ~/.config/user-dirs.dirs) when that
// names an existing folder by an absolute path or by "$HOME/...", else ~/Documents.
juce::File getUserDataFolder (const juce::String& sub);

// The same below the machine-wide application data folder.
juce::File getSharedDataFolder (const juce::String& sub);

// The file directly in folder whose name equals fileName ignoring case (the first one the
// file system lists), or an empty File when none does.
juce::File findFileIgnoringCase (const juce::File& folder, const juce::String& fileName);

// True when file lies directly in folder (not in a sub-folder, not elsewhere).
bool isDirectlyInside (const juce::File& file, const juce::File& folder);
