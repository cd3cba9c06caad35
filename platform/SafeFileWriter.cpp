#include "platform/SafeFileWriter.h"

#include <cstring>

#if defined(_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <cerrno>
 #include <cstdio>
 #include <unistd.h>
#endif

namespace
{
const char* const temporaryMarker = "_temp";
constexpr int temporaryDigits = 8;
static_assert (SafeFileWriter::temporaryNameExtraBytes == 1 + 5 + temporaryDigits, "a dot, the marker and the digits");

// Renames in one step, replacing the target when replace is set; never deletes it first.
bool renameFile (const juce::File& from, const juce::File& to, bool replace)
{
   #if defined(_WIN32)
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(), flags) != 0;
   #else
    if (! replace)
    {
        // A hard link fails when the name is taken; folders and some file systems take none.
        if (::link (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
        {
            // Should the old name stay, both name the same file: nothing is lost.
            ::unlink (from.getFullPathName().toRawUTF8());
            return true;
        }

        if (errno == EEXIST || to.exists() || to.isSymbolicLink())
            return false;
    }

    return ::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
   #endif
}
} // namespace

namespace SafeFileWriter
{
bool replaceWithBytes (const juce::File& target, const void* data, size_t size) noexcept
{
    try
    {
        if (target == juce::File())
            return false;

        const auto temporaryFile = temporaryFileFor (target);

        if (temporaryFile == juce::File())
            return false;

        juce::TemporaryFile temporary (target, temporaryFile);

        {
            juce::FileOutputStream out (temporary.getFile());

            if (! out.openedOk() || ! out.write (data, size))
                return false;

            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        return renameFile (temporary.getFile(), target, true);
    }
    catch (...)
    {
        return false;
    }
}

juce::File temporaryFileFor (const juce::File& target)
{
    static juce::CriticalSection randomLock;
    static juce::Random random;
    const auto prefix = "." + target.getFileNameWithoutExtension() + temporaryMarker;
    const auto extension = target.getFileExtension();

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        juce::uint32 bits = 0;

        {
            const juce::ScopedLock sl (randomLock);
            bits = (juce::uint32) random.nextInt();
        }

        const auto candidate = target.getSiblingFile (prefix + juce::String::toHexString ((juce::int64) bits).paddedLeft ('0', temporaryDigits)
                                                      + extension);

        if (! candidate.exists() && ! candidate.isSymbolicLink())
            return candidate;
    }

    return {};
}

bool isTemporaryFileName (const juce::String& fileName, const juce::String& extension)
{
    if (! fileName.startsWithChar ('.') || ! fileName.endsWithIgnoreCase (extension))
        return false;

    const auto stem = fileName.dropLastCharacters (extension.length());
    const auto digits = stem.getLastCharacters (temporaryDigits);

    return stem.length() >= 1 + (int) std::strlen (temporaryMarker) + temporaryDigits
           && stem.dropLastCharacters (temporaryDigits).endsWith (temporaryMarker)
           && digits.containsOnly ("0123456789abcdef");
}

juce::File moveAside (const juce::File& source, const juce::String& suffix) noexcept
{
    try
    {
        const auto base = source.getFileName() + suffix;

        for (int attempt = 1; attempt < 100; ++attempt)
        {
            const auto aside = source.getSiblingFile (attempt == 1 ? base : base + "-" + juce::String (attempt));

            if (aside.exists() || aside.isSymbolicLink())
                continue;

            if (renameFile (source, aside, false))
                return aside;

            if (! source.exists() && ! source.isSymbolicLink())
                return {};
        }
    }
    catch (...)
    {
    }

    return {};
}
} // namespace SafeFileWriter
