#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

// Reads files from folders that anyone may have put anything into (the user's preset and
// settings folders, the shared folder): only a regular file, after following links, and only
// up to a limit. A FIFO, a device (a link to /dev/zero), a socket or a folder at the path is
// never opened for reading in a way that could block or run without end: the type is checked
// before opening, the file is opened without blocking and checked again on the open handle
// (something may have been swapped in between), and no more than the limit is ever read.
// Never throws; any thread; no shared state.
class SafeFileReader
{
public:
    enum class Status
    {
        read,       // bytes holds the whole file
        missing,    // nothing at the path (or a link to nothing)
        notRegular, // a folder, FIFO, device or socket: not opened
        tooLarge,   // a regular file larger than the limit: not read
        failed      // could not be opened or read, or memory ran out
    };

    struct Result
    {
        Status status = Status::failed;
        // A vector, not a MemoryBlock: its allocation reports running out of memory.
        std::vector<char> bytes;

        bool ok() const noexcept { return status == Status::read; }
    };

    // The whole file when it is a regular file of at most maxBytes.
    static Result read (const juce::File& file, size_t maxBytes) noexcept;

    // What is at the path, after following links, without opening it: read stands for a
    // regular file of any size, missing, notRegular or failed (no permission to look).
    static Status inspect (const juce::File& file) noexcept;

    struct ListedFile
    {
        juce::File file;
        juce::String name;   // the file's name within the folder
        bool isLink = false; // a link to the regular file (POSIX)
    };

    // The regular files (after links) directly inside folder whose names end with suffix (with
    // the file system's own case rule; ".cdprs" alone counts), hidden ones included, in the order
    // the file system lists them. Decided from the folder's entries and, for links and file
    // systems that do not give a type, from their status: no file is opened.
    static std::vector<ListedFile> listRegularFiles (const juce::File& folder, const juce::String& suffix) noexcept;

private:
    SafeFileReader() = delete;
};
