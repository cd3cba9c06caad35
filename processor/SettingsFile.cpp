#include "processor/SettingsFile.h"

#include "platform/SafeXmlReader.h"

#include <juce_data_structures/juce_data_structures.h>

namespace
{
const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const juce::Identifier nameAttribute { "name" };
const juce::Identifier valueAttribute { "val" };

// Every instance in every process reads and writes the one file under this lock.
juce::InterProcessLock& processLock()
{
    static juce::InterProcessLock settingsLock ("TORVIN Cobalt Drift settings");
    return settingsLock;
}
} // namespace

SettingsFile::SettingsFile (juce::File location) : file (std::move (location))
{
    reload();
}

juce::File SettingsFile::defaultLocation()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "TORVIN Cobalt Drift";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    options.folderName = ".config/TORVIN";
   #else
    options.folderName = "TORVIN";
   #endif
    return options.getDefaultFile();
}

bool SettingsFile::reload()
{
    const juce::InterProcessLock::ScopedLockType processScope (processLock());

    if (! processScope.isLocked())
        return false;

    if (! file.exists())
        return true;

    if (file.isDirectory() || file.getSize() > (juce::int64) SafeXmlReader::maximumBytes)
        return false;

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return false;

    const auto document = SafeXmlReader::parse (bytes);

    if (document == nullptr || ! document->hasTagName (fileTag))
        return false;

    std::map<juce::String, juce::String> read;

    for (const auto* element : document->getChildWithTagNameIterator (valueTag))
    {
        const auto name = element->getStringAttribute (nameAttribute);

        // A value that looked like XML was kept as an element of its own.
        if (name.isNotEmpty())
            read[name] = element->getFirstChildElement() != nullptr
                             ? element->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                             : element->getStringAttribute (valueAttribute);
    }

    const juce::ScopedLock sl (lock);
    values = std::move (read);
    needsWriting = false;
    return true;
}

juce::String SettingsFile::getValue (const juce::String& key) const
{
    const juce::ScopedLock sl (lock);
    const auto found = values.find (key);
    return found != values.end() ? found->second : juce::String();
}

void SettingsFile::setValue (const juce::String& key, const juce::String& value)
{
    const juce::ScopedLock sl (lock);
    auto& stored = values[key];

    if (stored != value)
    {
        stored = value;
        needsWriting = true;
    }
}

bool SettingsFile::saveIfNeeded()
{
    const juce::ScopedLock sl (lock);

    if (! needsWriting)
        return true;

    juce::XmlElement document (fileTag);

    for (const auto& [name, value] : values)
    {
        auto* element = document.createNewChildElement (valueTag);
        element->setAttribute (nameAttribute, name);
        element->setAttribute (valueAttribute, value);
    }

    const juce::InterProcessLock::ScopedLockType processScope (processLock());

    if (! processScope.isLocked() || ! file.getParentDirectory().createDirectory() || ! document.writeTo (file))
        return false;

    needsWriting = false;
    return true;
}
