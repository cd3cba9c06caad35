#pragma once

#include "platform/WriteProblem.h"
#include "presets/SettingsText.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <optional>

// The per-user settings file that every instance of every module shares: a "PROPERTIES"
// element holding one "VALUE" element (attributes "name" and "val") per key, the form the
// framework's properties files have, so files written by earlier versions still read.
//
// The file is untrusted input. It is read only when it is a regular file (after links) of at
// most maximumBytes (see SettingsText), and only in the shape above (an empty file holds no
// key): an entry of any other shape is skipped and the rest still read; of a key given twice,
// only the first is read. Of a file the XML reader refuses (cut short, text after the closing
// tag, a merge-conflict block, a byte of another encoding), every entry that reads on its own is
// kept, and of a value that does not read whole or that the damage cut off, every line that
// reads on its own when its key holds one record per line (lineKeys). A file that is refused,
// or that had entries skipped, repeated or recovered, is damaged: the next write keeps a copy
// aside (a ".damaged" sibling, never deleted) and writes a file with every key that could be
// read. A settings file that is a link (dotfiles kept in a repository) stays one, also while
// its target does not exist yet: writes change the file it leads to, in that file's folder, and
// keep its mode, owner and other names (see SafeFileWriter::replace); a file its owner made
// read-only is not written.
//
// Reading takes no lock (every write replaces the file whole, through a temporary file, so a
// reader sees one version or the other; only a file with other names is written in place,
// where a reader may find it part written, and reads it again). There is one way to write: update, which re-reads the
// file under a lock file beside it in the user's folder, lets the caller change the values as
// they are on disk now and writes the result, so instances do not undo each other's changes.
// The lock is taken with a timeout that may be 0 (never wait). A file the reader would refuse
// (larger than maximumBytes) is never written. Temporary files a killed writer left beside the
// file (or beside the file its links lead to) are deleted under the lock once they are old
// enough. Any thread; never throws.
class SettingsFile
{
public:
    // The largest file read or written. It holds 10,000 favourites named with 100 characters
    // beyond ASCII each (every such character written as a reference of up to 9 bytes: about
    // 9.1 MB), with room to spare.
    static constexpr size_t maximumBytes = 16 << 20;
    // How old a temporary file of the writer must be before a write takes it for one a killed
    // writer left behind, and deletes it.
    static constexpr juce::int64 leftoverTemporaryAgeMilliseconds = 30000;

    using Values = SettingsText::Values;
    using Keys = SettingsText::Keys;

    // lineKeys: the keys whose values hold one record per line, each line standing on its own,
    // so that the complete lines of one cut short are worth keeping.
    explicit SettingsFile (juce::File location, Keys lineKeys = {}) noexcept;
    ~SettingsFile();

    // Where the settings of this product live for the current user.
    static juce::File defaultLocation();

    // What a file's bytes hold: every key read, and whether anything was skipped or only
    // recovered. Nothing when the text as a whole is refused (too large, no PROPERTIES in it).
    using Contents = SettingsText::Contents;
    static std::optional<Contents> parse (const void* data, size_t size, const Keys& lineKeys = {});
    // The bytes a write gives the file for these keys: the XML declaration and one VALUE element
    // per key, as the framework's properties files have them (characters beyond ASCII as UTF-8
    // rather than references). Characters XML 1.0 cannot carry are left out; parse gives back
    // every other character.
    static juce::MemoryBlock serialise (const Values& values);

    // Reads the file again. True when it was read whole or does not exist (then no key has a
    // value); false when it is damaged (keys that could be read are taken all the same) or
    // cannot be read (nothing changes here).
    bool reload() noexcept;

    // The values as last read or written, and their generation: a number that changes whenever
    // they do (and only then), so a caller may keep what it derived from them until it changes.
    struct Snapshot
    {
        Values values;
        juce::uint64 generation = 0;
    };
    Snapshot snapshot() const;

    // The value of a key; empty when absent.
    juce::String getValue (const juce::String& key) const;

    // What became of an update: the problem (none when the values were written, or when the
    // change left them as they were), the generation of the values kept here afterwards and,
    // when the write set a damaged file aside, where that went.
    struct Written
    {
        WriteProblem problem = WriteProblem::none;
        juce::uint64 generation = 0;
        juce::File setAside;
        SettingsText::LeftOut leftOut; // what the file set aside held that could not be read

        bool succeeded() const noexcept { return problem == WriteProblem::none; }
    };

    // Changes the values as one step that no other instance's write comes between: the values
    // as they are on disk now (with their generation) go through change, and the result is
    // written. Waits up to lockTimeout milliseconds for another instance's write; nothing
    // changes, on disk or here, when the file could not be locked, read or written.
    Written update (const std::function<void (Values& values, juce::uint64 generation)>& change, int lockTimeout) noexcept;

    // The last read found the file damaged (or something else than a file at its path).
    bool isDamaged() const;
    // What the last read of a damaged file could not read of it.
    SettingsText::LeftOut getLeftOut() const;
    // Why the last read could not read the file or follow its links: unreadable (no permission,
    // an input/output error), linkLoop or brokenLink; none when it was read, damaged or missing.
    WriteProblem getReadProblem() const;
    // A problem of the last read or update as words a user reads (see WriteProblems::describe),
    // naming the file or folder at fault where one is: the folder a link leads into that cannot
    // be written, not the folder of the link.
    juce::String describe (WriteProblem problem) const;
    // A file as a user is shown it: below the home folder as "~/...".
    static juce::String shownPath (const juce::File& file);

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
        WriteProblem problem = WriteProblem::none; // why it could not be read or followed
        juce::File fault;                          // the file or folder at fault for that
    };

    // What tells one version of the file on disk from another without reading it.
    struct Identity
    {
        bool known = false;
        juce::uint64 device = 0, inode = 0;
        juce::int64 size = 0, modified = 0, changed = 0;

        bool operator== (const Identity& other) const noexcept
        {
            return known == other.known && device == other.device && inode == other.inode && size == other.size
                   && modified == other.modified && changed == other.changed;
        }
    };

    Identity identityOnDisk() const;
    // Holds the file at the path open and takes its identity as that of knownBytes; forgets both
    // when the file changed meanwhile. Under lock.
    void pin();
    void unpin();
    // The file as it is on disk now.
    Disk readDisk();
    // Takes what the disk holds as the values kept here.
    void take (const Disk& disk);
    // Keeps what a read could not read, and why.
    void noteRead (const Disk& disk);
    // Keeps the file or folder at fault for the problem of a write, and gives the problem.
    WriteProblem fault (WriteProblem problem, const juce::File& at);
    // Under the lock file: sets the damaged file aside when needed (setAside: where it went) and
    // writes the values.
    WriteProblem writeLocked (const Disk& disk, const Values& newValues, juce::File& setAside);
    // Deletes the temporary files of this file's writer that no write is making any more.
    void removeLeftoverTemporaries() const;
    void setValues (Values newValues);

    const juce::File file;
    const Keys lineKeys;
    Values values;
    juce::uint64 generation = 1;
    bool damaged = false;
    SettingsText::LeftOut leftOut;            // what the last read of a damaged file could not read
    WriteProblem readProblem = WriteProblem::none, writeProblem = WriteProblem::none;
    juce::File readFault, writeFault;         // the file or folder at fault for each
    juce::MemoryBlock knownBytes; // the file's bytes as this instance read or wrote them last
    Disk knownDisk;               // what knownBytes hold
    Identity knownIdentity;       // the file knownBytes were read from or written to, while pinned
    int pinnedFile = -1;          // that file, held open (POSIX)
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
