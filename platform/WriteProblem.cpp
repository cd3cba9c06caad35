/*
 * Sorts write problems into ones that may pass and ones that last, and gives each the words a user
 * reads; both functions are plain lookups with no state.
 */
#include "platform/WriteProblem.h"

namespace WriteProblems
{
bool mayPass (WriteProblem problem) noexcept
{
    // Three problems count as passing: busy, notWritten and noMemory; every other one, diskFull
    // and overQuota included, counts as lasting.
    return problem == WriteProblem::busy || problem == WriteProblem::notWritten || problem == WriteProblem::noMemory;
}

juce::String describe (WriteProblem problem)
{
    // Every enumerator has its own case, and none gives the empty text.
    switch (problem)
    {
        case WriteProblem::none:         return {};
        case WriteProblem::busy:         return "the settings file was busy";
        case WriteProblem::noFolder:     return "the settings folder cannot be made";
        case WriteProblem::noPermission: return "you have no permission to write the settings folder";
        case WriteProblem::unreadable:   return "the settings file cannot be read";
        case WriteProblem::tooLarge:     return "there are too many favourites";
        case WriteProblem::notWritten:   return "the settings file cannot be written";
        case WriteProblem::noStore:      return "nothing keeps favourites here";
        case WriteProblem::noMemory:     return "there was not enough memory";
        case WriteProblem::brokenLink:   return "the file is a link into a folder that does not exist";
        case WriteProblem::linkLoop:     return "the file is a link that leads round in a circle";
        case WriteProblem::readOnly:     return "the file is read-only";
        case WriteProblem::diskFull:     return "the disk is full";
        case WriteProblem::overQuota:    return "your disk quota is used up";
        case WriteProblem::fileTooLarge: return "the file is too large to be written here";
    }

    // Reached only by a value outside the named enumerators, such as one cast from an integer; it
    // reads as a failed write.
    return "the settings file cannot be written";
}
} // namespace WriteProblems
