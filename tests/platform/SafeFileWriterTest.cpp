#include "platform/FileSizeLimit.h"
#include "platform/SafeFileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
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
        const auto problem = filelimit::withFileSizeLimit (limit, [&]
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
                             Row { "to-missing-folder", real.getChildFile ("nowhere/not-yet.settings"), WriteProblem::brokenLink },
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

// A write keeps the file as its user set it up: its permissions and owner, its other names (a
// hard link in a dotfiles folder is written through, and one cut short keeps its old bytes at
// every name), and a file its owner made read-only is refused, whoever runs the write.
TEST_F (SafeFileWriterTest, AWriteKeepsWhatTheUserSetUp)
{
    const auto statOf = [] (const juce::File& file)
    {
        struct stat info {};
        EXPECT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
        return info;
    };

    struct Row
    {
        const char* name;
        mode_t mode;
        bool hardLinked;
        rlim_t fileSizeLimit; // 0: none
        WriteProblem problem;
    };

    const auto longer = bytesOf (8192, 'n');

    for (const auto& row : { Row { "private", 0600, false, 0, WriteProblem::none },
                             Row { "shared with the group", 0660, false, 0, WriteProblem::none },
                             Row { "read-only", 0444, false, 0, WriteProblem::readOnly },
                             Row { "read-only for its owner alone", 0464, false, 0, WriteProblem::readOnly },
                             Row { "hard-linked", 0640, true, 0, WriteProblem::none },
                             Row { "hard-linked, cut short", 0644, true, 4096, WriteProblem::fileTooLarge } })
    {
        SCOPED_TRACE (row.name);
        const auto target = folder.getChildFile ("settings.xml");
        const auto otherName = folder.getChildFile ("dotfiles/settings.xml");
        target.deleteFile();
        otherName.getParentDirectory().deleteRecursively();
        ASSERT_TRUE (target.replaceWithText ("old bytes"));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), row.mode), 0);

        // Another owner, kept where this process may give it (as root).
        const bool root = ::geteuid() == 0;

        if (root)
        {
            ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), 4321, 4321), 0);
        }

        if (row.hardLinked)
        {
            ASSERT_TRUE (otherName.getParentDirectory().createDirectory());
            ASSERT_EQ (::link (target.getFullPathName().toRawUTF8(), otherName.getFullPathName().toRawUTF8()), 0);
        }

        const auto problem = row.fileSizeLimit > 0 ? (WriteProblem) filelimit::withFileSizeLimit (row.fileSizeLimit, [&]
                                                     { return (int) SafeFileWriter::replace (target, longer.getData(), longer.getSize()); })
                                                   : SafeFileWriter::replace (target, longer.getData(), longer.getSize());
        EXPECT_EQ (problem, row.problem);

        const bool written = row.problem == WriteProblem::none;
        juce::MemoryBlock now;
        ASSERT_TRUE (target.loadFileAsData (now));
        EXPECT_EQ (now, written ? longer : juce::MemoryBlock ("old bytes", 9));

        const auto info = statOf (target);
        EXPECT_EQ (info.st_mode & 07777, row.mode);

        if (root)
        {
            EXPECT_EQ (info.st_uid, 4321u);
        }

        if (row.hardLinked)
        {
            EXPECT_EQ (statOf (otherName).st_ino, info.st_ino) << "the names were split";
            EXPECT_EQ (info.st_nlink, 2u);
        }

        EXPECT_EQ (othersThan (target.getFileName()), row.hardLinked ? juce::StringArray ("dotfiles") : juce::StringArray());
    }
}
