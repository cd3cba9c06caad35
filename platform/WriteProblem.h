#pragma once

#include <juce_core/juce_core.h>

// Why a write of a user file did not happen, and how the user is told.
enum class WriteProblem
{
    none,
    busy,         // another instance held the lock
    noFolder,     // the folder could not be made
    noPermission, // the folder or the lock file cannot be written by this user (read-only, another owner)
    unreadable,   // the file could not be read (its other contents would be lost)
    tooLarge,     // the file would be larger than its reader takes
    notWritten,   // writing failed for another reason (an input/output error)
    diskFull,     // the disk has no room left
    overQuota,    // the user's disk quota is used up
    fileTooLarge, // the file is larger than this process or the file system may write
    noStore,      // nothing keeps the data here
    brokenLink,   // the file is a link into a folder that does not exist
    linkLoop,     // the file is a link that leads round in a circle
    readOnly,     // the file's owner made it read-only
    noMemory      // there was not enough memory
};

namespace WriteProblems
{
// Whether the same write may succeed later without anything changing here: another instance
// lets the lock go, space is freed. A problem that lasts is not tried again.
bool mayPass (WriteProblem problem) noexcept;

// The reason as words a user reads, lower case and without a full stop ("the settings file
// was busy"); empty for none.
juce::String describe (WriteProblem problem);
} // namespace WriteProblems
