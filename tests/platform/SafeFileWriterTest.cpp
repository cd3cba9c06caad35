#include "platform/FileSizeLimit.h"
#include "platform/SafeFileWriter.h"

#include <gtest/gtest.h>

namespace
{
struct SafeFileWriterTest : ::testing::Test
{
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    // Everything in the folder but the named file: temporaries a failed write left behind.
    juce::StringArray othersThan (const juce::String& name) const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            if (entry.getFile().getFileName() != name)
                names.add (entry.getFile().getFileName());

        return names;
    }

    juce::File folder = juce::File ("~").getNonexistentChildFile ("writer", {});
};

juce::MemoryBlock bytesOf (size_t size, char fill)
{
    juce::MemoryBlock block (size);
    block.fillWith ((juce::uint8) fill);
    return block;
}
} // namespace

// A write the file-size limit cuts short fails and names the reason; the file it was to
// replace keeps every byte, and no temporary stays. One that fits replaces it.
TEST_F (SafeFileWriterTest, AShortWriteLeavesTheOldFileAndSaysWhy)
{
    struct Row
    {
        const char* what;
        size_t oldSize, newSize;
        WriteProblem expected;
    };

    const rlim_t limit = 4096;

    for (const auto& row : { Row { "a file past the limit over a smaller one", 1000, 9252, WriteProblem::fileTooLarge },
                             Row { "a file past the limit over a larger one", 5000, 4280, WriteProblem::fileTooLarge },
                             Row { "a new file past the limit", 0, 4097, WriteProblem::fileTooLarge },
                             Row { "a file of the limit exactly", 1000, 4096, WriteProblem::none },
                             Row { "a file under the limit over a larger one", 5000, 100, WriteProblem::none } })
    {
        SCOPED_TRACE (row.what);
        const auto target = folder.getChildFile ("target.cdprs");
        target.deleteFile();
        const auto old = bytesOf (row.oldSize, 'o');

        if (row.oldSize > 0)
        {
            ASSERT_TRUE (target.replaceWithData (old.getData(), old.getSize()));
        }

        const auto written = bytesOf (row.newSize, 'n');
        const auto problem = filelimit::inChildWithFileSizeLimit (limit, [&]
                                                                  { return (int) SafeFileWriter::replace (target, written.getData(), written.getSize()); });
        ASSERT_GE (problem, 0);
        EXPECT_EQ ((WriteProblem) problem, row.expected) << WriteProblems::describe ((WriteProblem) problem);

        juce::MemoryBlock now;

        if (row.expected == WriteProblem::none)
            EXPECT_TRUE (target.loadFileAsData (now) && now == written);
        else if (row.oldSize > 0)
            EXPECT_TRUE (target.loadFileAsData (now) && now == old);
        else
            EXPECT_FALSE (target.exists());

        EXPECT_EQ (othersThan (target.getFileName()), juce::StringArray());
    }

    EXPECT_EQ (WriteProblems::describe (WriteProblem::fileTooLarge), "the file is too large to be written here");
    EXPECT_EQ (WriteProblems::describe (WriteProblem::diskFull), "the disk is full");
    EXPECT_TRUE (WriteProblems::describe (WriteProblem::overQuota).contains ("quota"));
}

// When the last step fails (a folder stands at the target's path) nothing else changes.
TEST_F (SafeFileWriterTest, AFailedRenameRemovesTheTemporary)
{
    const auto target = folder.getChildFile ("target.cdprs");
    ASSERT_TRUE (target.getChildFile ("inside").create());

    EXPECT_NE (SafeFileWriter::replace (target, "abc", 3), WriteProblem::none);
    EXPECT_TRUE (target.getChildFile ("inside").existsAsFile());
    EXPECT_EQ (othersThan (target.getFileName()), juce::StringArray());
}

// Following links ends at the regular file they lead to, relative to each link's own folder;
// links that lead to anything else (a loop, a device, a folder, nothing) are not followed.
TEST_F (SafeFileWriterTest, FollowsLinksToTheFileTheyName)
{
    const auto real = folder.getChildFile ("repository/settings.real");
    ASSERT_TRUE (real.create());
    const auto first = folder.getChildFile ("first");
    const auto second = folder.getChildFile ("links/second");
    ASSERT_TRUE (second.getParentDirectory().createDirectory());
    ASSERT_EQ (::symlink ("../repository/settings.real", second.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (second.getFullPathName().toRawUTF8(), first.getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (SafeFileWriter::followLinksToFile (first), real);
    EXPECT_EQ (SafeFileWriter::followLinksToFile (real), real);

    for (const auto* target : { "loop", "/dev/zero", "repository", "missing" })
    {
        const auto link = folder.getChildFile ("to-" + juce::File::createLegalFileName (juce::String (target).replaceCharacter ('/', '-')));
        ASSERT_EQ (::symlink (juce::String (target) == "loop" ? link.getFileName().toRawUTF8() : target, link.getFullPathName().toRawUTF8()), 0);
        EXPECT_EQ (SafeFileWriter::followLinksToFile (link), link) << target;
    }
}
