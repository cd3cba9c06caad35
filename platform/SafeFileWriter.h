#pragma once

#include "platform/WriteProblem.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

// Writing files that other instances may read at any moment: the new bytes go to a temporary
// file beside the target, which then takes the target's place in one step, so a reader sees
// the old version or the new one, never a half-written file or none, and a failed write
// leaves the old version in place. Never throws; any thread.
namespace SafeFileWriter
{
// Replaces whatever stands at target (a file, or a link, which is replaced rather than
// followed) with a regular file holding the bytes, all of them and flushed to the disk before
// the file takes target's place. Every short or failed write, flush or close is a failure: the
// temporary file is removed and target stays exactly as it was. A regular file at target keeps
// what its user set up: the new file takes its permissions, and its owner and group where this
// process may give them; one its owner may not write (made read-only) is not written
// (readOnly); one with other names (hard links) is written in place, so that every name keeps
// naming it, and a write that fails part way puts its old bytes back (a reader may find it part
// written meanwhile, and a write killed part way may leave it so); keptAside, a second name the
// caller gave it (see keepAside), is not among the names kept. What went wrong (none when the
// file was written): a full disk, a used-up quota, a file larger than this process may write,
// no permission, a read-only file, or notWritten for anything else.
WriteProblem replace (const juce::File& target, const void* data, size_t size, const juce::File& keptAside = {}) noexcept;

// replace, true when it succeeded.
bool replaceWithBytes (const juce::File& target, const void* data, size_t size) noexcept;

// Where a write to a path lands so that its links stay links (dotfiles kept in a repository and
// linked in): the file they lead to, each link's target taken relative to the folder the link
// really is in, also when the last one names a file that does not exist yet in a folder that
// does. The path itself when it is no link, or when its links end at something other than a
// regular file (a folder, a device), which a write then replaces as it stands. The problem, when
// the links go round in a circle or on past 32 links (linkLoop: no file) or the last leads into a
// folder that does not exist (brokenLink: the file it names there, which nothing may write). A
// write to the file never replaces or moves anything but a regular file there.
struct WriteTarget
{
    juce::File file;
    WriteProblem problem = WriteProblem::none;
};
WriteTarget writeTarget (const juce::File& path);

// The temporary file replaceWithBytes writes before it takes target's place: a hidden sibling
// named "." + target's name without its extension + "_temp" + eight lower-case hexadecimal
// digits + target's extension (".Bass_temp0a1b2c3d.cdprs"), not there yet. A writer killed
// part way leaves it behind.
juce::File temporaryFileFor (const juce::File& target);

// How many bytes longer the temporary file's name is than the target's: a target name can be
// at most this much shorter than the file system's limit, or no write of it can succeed.
constexpr int temporaryNameExtraBytes = 14;

// Whether a file name has the form temporaryFileFor gives, for a target with that extension
// (".cdprs", compared ignoring case).
bool isTemporaryFileName (const juce::String& fileName, const juce::String& extension);

// Moves what stands at source (whatever it is) to a new sibling named after it with the
// suffix, numbered when that name is taken; never replaces anything. The place it went to, or
// an empty File when it could not be moved.
juce::File moveAside (const juce::File& source, const juce::String& suffix) noexcept;

// Keeps what stands at source under such a sibling too, never replacing anything: a regular
// file as a second name of itself (a copy where the file system takes none, or where the file
// has other names already, since it is then written in place), so that it stays at source
// until a write replaces it there (replace, told of the name); anything else (a folder, a FIFO,
// a link to a device) is moved, as moveAside does (and a regular file too on Windows). The
// place it went to, or an empty File when it could not be kept.
juce::File keepAside (const juce::File& source, const juce::String& suffix) noexcept;

// Deletes the temporary files (see temporaryFileFor) that writes to the targets left behind and
// that are at least minimumAgeMilliseconds old (a write killed part way leaves its temporary;
// one still under way is younger): beside the file each target's links lead to, named after
// that file, where the writer makes them. Temporaries of other names stay.
void removeLeftoverTemporaries (const std::vector<juce::File>& targets, juce::int64 minimumAgeMilliseconds) noexcept;
} // namespace SafeFileWriter
