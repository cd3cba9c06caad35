#include "presets/PresetFiles.h"

#include "platform/SafeFileReader.h"
#include "platform/SafeFileWriter.h"
#include "presets/PresetNameCase.h"

bool isSafePresetName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.length() > maxPresetNameLength)
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            return false;

        if (juce::String ("/\\<>:\"|?*").containsChar (c))
            return false;
    }

    return true;
}

namespace
{
// The bytes of the longest name a save makes for it: the safe writer's temporary file.
int fileNameBytes (const juce::String& name, const juce::String& extension)
{
    const auto nameBytes = (int) name.getNumBytesAsUTF8() + SafeFileWriter::temporaryNameExtraBytes;
    return extension.isEmpty() ? nameBytes : nameBytes + 1 + (int) extension.getNumBytesAsUTF8();
}
} // namespace

bool isSafePresetName (const juce::String& name, const juce::String& extension)
{
    // A hidden file would not be listed: the preset would be saved and never shown.
    return isSafePresetName (name) && ! name.startsWithChar ('.') && fileNameBytes (name, extension) <= maxFileNameBytes;
}

juce::String presetNameProblem (const juce::String& name, const juce::String& extension)
{
    if (name.isEmpty() || isSafePresetName (name, extension))
        return {};

    if (name.length() > maxPresetNameLength || fileNameBytes (name, extension) > maxFileNameBytes)
        return "The name is too long.";

    if (name.startsWithChar ('.') && isSafePresetName (name))
        return "A name cannot start with a dot.";

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        if (juce::String ("/\\<>:\"|?*").containsChar (p.getAndAdvance()))
            return "A name cannot contain / \\ < > : \" | ? *";

    return "This name cannot be a file name.";
}

juce::String presetNameFromFile (const juce::File& file)
{
    return presetNameFromFileName (file.getFileName());
}

juce::String presetNameFromFileName (const juce::String& fileName)
{
    const auto lastDot = fileName.lastIndexOfChar ('.');
    return listedName (lastDot >= 1 ? fileName.substring (0, lastDot) : fileName);
}

bool ensureFolderExists (const juce::File& folder)
{
    if (folder == juce::File())
        return false;

    if (folder.isDirectory())
        return true;

    if (folder.exists())
        return false;

    return folder.createDirectory().wasOk() && folder.isDirectory();
}

static juce::File descend (juce::File base, const juce::String& sub)
{
    for (const auto& level : { juce::String ("TORVIN"), juce::String ("TORVIN Cobalt Drift"), sub })
    {
        if (level.isEmpty())
            continue;

        base = base.getChildFile (level);

        if (! ensureFolderExists (base))
            return {};
    }

    return base;
}

#if JUCE_LINUX || JUCE_BSD
// The user's documents folder as the desktop's folder list names it, else ~/Documents. The
// framework reads that list whole, whatever it is (a FIFO there would block creation, a link to
// /dev/zero never end it): here it is read the safe way.
static juce::File userDocumentsFolder()
{
    const auto list = SafeFileReader::read (juce::File ("~/.config/user-dirs.dirs"), 64 * 1024);

    if (list.ok())
    {
        juce::StringArray lines;
        lines.addLines (juce::String::fromUTF8 (list.bytes.data(), (int) list.bytes.size()));

        for (const auto& line : lines)
        {
            if (! line.trimStart().startsWith ("XDG_DOCUMENTS_DIR"))
                continue;

            // The list names a folder by an absolute path or one below $HOME; anything else
            // (".", a relative name) would resolve against the host's working folder.
            auto path = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();

            if (path == "$HOME" || path.startsWith ("$HOME/"))
                path = juce::File ("~").getFullPathName() + path.substring (5);

            if (! juce::File::isAbsolutePath (path))
                continue;

            if (const juce::File folder (path); folder.isDirectory())
                return folder;
        }
    }

    return juce::File ("~/Documents");
}
#else
static juce::File userDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}
#endif

juce::File getUserDataFolder (const juce::String& sub)
{
    const auto documents = userDocumentsFolder();

    // Without a documents folder there is no user folder: never fall back to the working folder.
    if (documents == juce::File())
        return {};

    return descend (documents, sub);
}

juce::File getSharedDataFolder (const juce::String& sub)
{
    const auto shared = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);

    if (shared == juce::File())
        return {};

    return descend (shared, sub);
}

juce::File findFileIgnoringCase (const juce::File& folder, const juce::String& fileName)
{
    if (! folder.isDirectory())
        return {};

    const auto exact = folder.getChildFile (fileName);

    if (exact.existsAsFile() && exact.getFileName() == fileName)
        return exact;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (namesEqualIgnoringCase (entry.getFile().getFileName(), fileName))
            return entry.getFile();

    return {};
}

bool isDirectlyInside (const juce::File& file, const juce::File& folder)
{
    return folder != juce::File() && file.getParentDirectory() == folder;
}
