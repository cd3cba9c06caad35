#include "platform/FileSizeLimit.h"
#include "platform/SafeFileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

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

// A write lands where a path's links lead: each target relative to the folder its link really
// is in (a linked folder on the way included), also on a file that does not exist yet. A link
// to anything but a regular file is replaced as it stands; a circle, and a target in a folder
// that does not exist, are refused.
TEST_F (SafeFileWriterTest, WritesLandWhereLinksLead)
{
    char* resolved = ::realpath (folder.getFullPathName().toRawUTF8(), nullptr);
    ASSERT_NE (resolved, nullptr);
    const juce::File real (juce::CharPointer_UTF8 { resolved });
    ::free (resolved);

    const auto link = [this] (const char* name, const juce::String& target)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_EQ (::symlink (target.toRawUTF8(), file.getFullPathName().toRawUTF8()), 0) << name;
    };

    ASSERT_TRUE (folder.getChildFile ("repository/settings.real").create());
    ASSERT_TRUE (folder.getChildFile ("nested/deeper").createDirectory());
    link ("links/second", "../repository/settings.real");
    link ("first", folder.getChildFile ("links/second").getFullPathName());
    link ("to-missing", "not-yet.settings");
    link ("chain-to-missing", "links/to-missing-there");
    link ("links/to-missing-there", "../repository/not-yet.settings");
    link ("linked", "nested/deeper");
    link ("nested/deeper/up", "../made-here.settings");
    link ("to-missing-folder", "nowhere/not-yet.settings");
    link ("loop", "loop");
    link ("ping", "pong");
    link ("pong", "ping");
    link ("to-device", "/dev/zero");
    link ("to-folder", "repository");

    struct Row
    {
        const char* path;
        juce::File expected;
        WriteProblem problem = WriteProblem::none;
    };

    for (const auto& row : { Row { "repository/settings.real", folder.getChildFile ("repository/settings.real") },
                             Row { "first", real.getChildFile ("repository/settings.real") },
                             Row { "new.settings", folder.getChildFile ("new.settings") },
                             Row { "to-missing", real.getChildFile ("not-yet.settings") },
                             Row { "chain-to-missing", real.getChildFile ("repository/not-yet.settings") },
                             Row { "linked/up", real.getChildFile ("nested/made-here.settings") },
                             Row { "to-missing-folder", {}, WriteProblem::brokenLink },
                             Row { "loop", {}, WriteProblem::linkLoop },
                             Row { "ping", {}, WriteProblem::linkLoop },
                             Row { "to-device", folder.getChildFile ("to-device") },
                             Row { "to-folder", folder.getChildFile ("to-folder") } })
    {
        SCOPED_TRACE (row.path);
        const auto target = SafeFileWriter::writeTarget (folder.getChildFile (row.path));
        EXPECT_EQ (target.file, row.expected);
        EXPECT_EQ (target.problem, row.problem);
    }
}
