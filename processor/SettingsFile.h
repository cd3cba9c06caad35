#pragma once

#include <juce_core/juce_core.h>

#include <map>

// The per-user settings file that every instance of every module shares: a "PROPERTIES"
// element holding one "VALUE" element (attributes "name" and "val") per key, the form the
// framework's properties files have, so files written by earlier versions still read.
// The file is untrusted input: it is read through SafeXmlReader, and a file that is refused
// changes no value. Keys other than ours are kept when the file is written again.
// Reading and writing hold a lock shared between processes; any thread.
class SettingsFile
{
public:
    explicit SettingsFile (juce::File location);

    // Where the settings of this product live for the current user.
    static juce::File defaultLocation();

    // Reads the file again. True when it was read or does not exist; false (values unchanged)
    // when it is unreadable, too large or refused.
    bool reload();

    // The value of a key; empty when absent.
    juce::String getValue (const juce::String& key) const;

    // Sets a key; the file is written by saveIfNeeded.
    void setValue (const juce::String& key, const juce::String& value);

    // Writes the file (through a temporary file) when a value changed since the last write;
    // true when nothing needed writing or the write succeeded.
    bool saveIfNeeded();

    const juce::File& getFile() const noexcept { return file; }

private:
    const juce::File file;
    std::map<juce::String, juce::String> values;
    bool needsWriting = false;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
