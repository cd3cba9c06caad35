#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class UserFileLock;

// The per-user settings file that every instance of every module shares: a "PROPERTIES"
// element holding one "VALUE" element (attributes "name" and "val") per key, the form the
// framework's properties files have, so files written by earlier versions still read.
//
// The file is untrusted input. It is read only when it is a regular file (after links) of at
// most maximumBytes, through SafeXmlReader, and only in the shape above: an entry of any other
// shape is skipped and the rest still read. A file that is refused, or that had entries
// skipped, is damaged: the next write renames it aside (a ".damaged" sibling, never deleted)
// and writes a new file with every key that could be read.
//
// Reading takes no lock (every write replaces the file whole, through a temporary file, so a
// reader sees one version or the other). Writing re-reads the file and writes it under a lock
// file beside it in the user's folder, taken with a timeout, so instances do not undo each
// other's changes and a stuck instance holds up no other for long. A file the reader would
// refuse (larger than maximumBytes) is never written. Any thread; never throws.
class SettingsFile
{
public:
    // The largest file read or written. It holds 10,000 favourites named with 100 characters
    // beyond ASCII each (every such character written as a reference of up to 9 bytes: about
    // 9.1 MB), with room to spare.
    static constexpr size_t maximumBytes = 16 << 20;
    // How long a write waits for another instance's write to finish.
    static constexpr int lockTimeoutMilliseconds = 1000;

    // Why the last write did not happen.
    enum class Problem
    {
        none,
        noFolder,   // the folder could not be made
        locked,     // another instance held the lock past the timeout
        unreadable, // the file could not be read (its keys would be lost)
        tooLarge,   // the file would be larger than the reader takes
        notWritten  // writing failed (a full disk, a read-only folder)
    };

    explicit SettingsFile (juce::File location) noexcept;

    // Where the settings of this product live for the current user.
    static juce::File defaultLocation();

    // What a file's bytes hold: every key read, and whether anything was skipped. Nothing
    // when the document as a whole is refused (not XML, not PROPERTIES, too large).
    struct Contents
    {
        std::map<juce::String, juce::String> values;
        bool complete = true;
    };
    static std::optional<Contents> parse (const void* data, size_t size);
    // The bytes a write gives the file for these keys: the XML declaration and one VALUE element
    // per key, as the framework's properties files have them (characters beyond ASCII as UTF-8
    // rather than references). Characters XML 1.0 cannot carry are left out; parse gives back
    // every other character.
    static juce::MemoryBlock serialise (const std::map<juce::String, juce::String>& values);

    // Reads the file again. True when it was read whole or does not exist; false when it is
    // damaged (keys that could be read are taken all the same) or cannot be read.
    bool reload() noexcept;

    // The value of a key; empty when absent.
    juce::String getValue (const juce::String& key) const;

    // Sets a key; the file is written by saveIfNeeded.
    void setValue (const juce::String& key, const juce::String& value);

    // Writes the keys changed here since the last write into the file as it is on disk now;
    // true when nothing needed writing or the write succeeded (else see getLastProblem).
    bool saveIfNeeded() noexcept;

    // Changes one key as a single step that no other instance's write comes between: the
    // key's value as it is on disk now goes through change and the result is written. The
    // value written, or nothing when the file could not be locked within lockTimeout
    // milliseconds, read or written (see getLastProblem): then nothing changed here either.
    std::optional<juce::String> update (const juce::String& key,
                                        const std::function<juce::String (const juce::String&)>& change,
                                        int lockTimeout = lockTimeoutMilliseconds) noexcept;

    // Why the last saveIfNeeded or update did not write; none after one that did.
    Problem getLastProblem() const;

    // The last read found the file damaged (or something else than a file at its path).
    bool isDamaged() const;

    const juce::File& getFile() const noexcept { return file; }
    // The lock file beside the settings file.
    juce::File getLockFile() const;

private:
    enum class DiskState
    {
        missing,   // nothing at the path
        read,      // read whole
        damaged,   // refused, partly read, or something else than a regular file at the path
        unreadable // a file that could not be read now (no permission, no memory): left alone
    };

    struct Disk
    {
        DiskState state = DiskState::missing;
        Contents contents;
    };

    // The file as it is on disk now.
    Disk readDisk();
    void take (const Disk& disk);
    // Under the lock file: sets the damaged file aside when needed and writes values, with the
    // keys of extra (values not kept here until they are written) over them.
    bool writeLocked (const Disk& disk, const std::map<juce::String, juce::String>& extra = {});
    // Makes the folder and takes the lock, waiting up to lockTimeout milliseconds; null (with the
    // problem noted) when either fails.
    std::unique_ptr<UserFileLock> lockForWriting (int lockTimeout);
    void setProblem (Problem newProblem);

    const juce::File file;
    std::map<juce::String, juce::String> values;
    std::set<juce::String> changedKeys; // set here and not yet written
    bool damaged = false;
    Problem problem = Problem::none;
    juce::MemoryBlock knownBytes; // the file's bytes as this instance read or wrote them last
    Disk knownDisk;               // what knownBytes hold
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
