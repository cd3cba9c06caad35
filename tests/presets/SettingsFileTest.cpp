#include "platform/FileSizeLimit.h"
#include "platform/SafeFileWriter.h"
#include "platform/UserFileLock.h"
#include "presets/FavouritesText.h"
#include "presets/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include <thread>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
struct SettingsFileTest : ::testing::Test
{
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    // Below this run's own HOME: test processes run side by side, and a name picked as free in a
    // shared temporary folder can be picked by another process before either makes it.
    juce::File folder = juce::File ("~").getNonexistentChildFile ("settings", {});
    juce::File file = folder.getChildFile ("TORVIN Cobalt Drift.settings");
};

// Sets one key through the file's one way of writing.
SettingsFile::Written set (SettingsFile& settings, const juce::String& key, const juce::String& value, int lockTimeout = 1000)
{
    return settings.update ([&] (SettingsFile::Values& values, juce::uint64) { values[key] = value; }, lockTimeout);
}

// Appends to one key's value as it is on disk; the value written, or nothing when it was not.
std::optional<juce::String> append (SettingsFile& settings, const juce::String& key, const juce::String& more)
{
    juce::String value;
    const auto written = settings.update ([&] (SettingsFile::Values& values, juce::uint64)
                                          { value = values[key] += more; }, 0);
    return written.succeeded() ? std::optional<juce::String> (value) : std::nullopt;
}
} // namespace

// Files written by earlier versions (the framework's properties file) read as they did.
TEST_F (SettingsFileTest, ReadsEarlierFilesAndKeepsOtherKeys)
{
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                       "  <VALUE name=\"favourites\" val=\"FACTORY/A &amp; B&#10;USER/C&#10;\"/>\n"
                                       "  <VALUE name=\"other\" val=\"kept\"/>\n</PROPERTIES>\n"));
    SettingsFile settings (file);
    EXPECT_EQ (settings.getValue ("favourites"), "FACTORY/A & B\nUSER/C\n");
    EXPECT_EQ (settings.getValue ("missing"), "");

    ASSERT_TRUE (set (settings, "favourites", "USER/D\n").succeeded());

    SettingsFile reread (file);
    EXPECT_EQ (reread.getValue ("favourites"), "USER/D\n");
    EXPECT_EQ (reread.getValue ("other"), "kept");
}

// A hostile file, or one with nothing readable in it, changes no value and is not overwritten
// by reading it.
TEST_F (SettingsFileTest, RefusedFilesChangeNothing)
{
    SettingsFile settings (file);
    EXPECT_TRUE (settings.reload());
    ASSERT_TRUE (set (settings, "favourites", "USER/A\n").succeeded());
    const auto generation = settings.snapshot().generation;

    const std::pair<const char*, const char*> rows[] = {
        { "reference past U+10FFFF", "<PROPERTIES><VALUE name=\"favourites\" val=\"&#x80FD5D;\"/></PROPERTIES>" },
        { "entity of its own", "<!DOCTYPE p [<!ENTITY x \"X\">]><PROPERTIES><VALUE name=\"favourites\" val=\"&x;\"/></PROPERTIES>" },
        { "another root", "<OTHER><VALUE name=\"favourites\" val=\"X\"/></OTHER>" },
        { "binary", "\xff\xfe\x00\x01" },
    };

    for (const auto& [name, text] : rows)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (file.replaceWithData (text, std::strlen (text)));
        EXPECT_FALSE (settings.reload());
        EXPECT_EQ (settings.getValue ("favourites"), "USER/A\n");
        EXPECT_EQ (settings.snapshot().generation, generation);
        juce::MemoryBlock stored;
        ASSERT_TRUE (file.loadFileAsData (stored));
        EXPECT_EQ (stored, juce::MemoryBlock (text, std::strlen (text)));
    }
}

namespace
{
// Something other than a good settings file at the path, made the way a user or a broken tool
// leaves it.
struct HostileSettings
{
    const char* name;
    std::function<void (const juce::File&)> make;
    bool keepsOtherKeys; // the file's own other key can still be read
};

const char* const otherKeys = "<PROPERTIES><VALUE name=\"other\" val=\"kept\"/>";

std::vector<HostileSettings> hostileSettings()
{
    return {
        { "text then nested elements in a value (the 68-byte file)",
          [] (const juce::File& f) { f.replaceWithText ("<PROPERTIES><VALUE name=\"k\"><a>t<b><c/></b></a></VALUE></PROPERTIES>"); }, false },
        { "an entry of another shape beside a good one",
          [] (const juce::File& f) { f.replaceWithText (juce::String (otherKeys) + "<VALUE name=\"k\">t<b/></VALUE><VALUE name=\"x\"><y/></VALUE><X/></PROPERTIES>"); }, true },
        { "a control character reference",
          [] (const juce::File& f) { f.replaceWithText (juce::String (otherKeys) + "<VALUE name=\"favourites\" val=\"USER/A&#1;\"/></PROPERTIES>"); }, true },
        { "a key given twice (the second's stars would be lost at the next write)",
          [] (const juce::File& f) { f.replaceWithText (juce::String (otherKeys) + "<VALUE name=\"favourites\" val=\"USER/B&#10;\"/>"
                                                        + "<VALUE name=\"favourites\" val=\"USER/C&#10;\"/></PROPERTIES>"); }, true },
        { "a FIFO", [] (const juce::File& f) { ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); }, false },
        { "a link to /dev/zero", [] (const juce::File& f) { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (f, true)); }, false },
        { "a folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); }, false },
        { "larger than the limit",
          [] (const juce::File& f) { f.replaceWithText (juce::String (otherKeys) + juce::String::repeatedString (" ", (int) SettingsFile::maximumBytes) + "</PROPERTIES>"); },
          false },
    };
}
} // namespace

// Each opens at once (nothing blocks, nothing runs without end), reads what it can, and the next
// write sets the damaged file aside whole and writes a readable file with every key known.
TEST_F (SettingsFileTest, HostileFilesAreReadSafelyAndSetAsideAtTheNextWrite)
{
    for (const auto& row : hostileSettings())
    {
        SCOPED_TRACE (row.name);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        row.make (file);

        SettingsFile settings (file);
        EXPECT_TRUE (settings.isDamaged());
        EXPECT_EQ (settings.getValue ("other"), row.keepsOtherKeys ? "kept" : "");

        ASSERT_TRUE (set (settings, "favourites", "USER/A\n").succeeded());

        const auto aside = folder.getChildFile (file.getFileName() + ".damaged");
        EXPECT_TRUE (aside.exists() || aside.isSymbolicLink()) << "the damaged file was not kept";

        SettingsFile reread (file);
        EXPECT_FALSE (reread.isDamaged());
        EXPECT_EQ (reread.getValue ("favourites"), "USER/A\n");
        EXPECT_EQ (reread.getValue ("other"), row.keepsOtherKeys ? "kept" : "");
    }
}

// A file damaged in the ways a user's tools damage it (a copy cut short, a merge of a dotfiles
// repository) keeps every entry that reads on its own, and of the favourites cut short every
// complete line. The next write keeps what was recovered and sets the damaged bytes aside whole.
TEST_F (SettingsFileTest, ADamagedFileKeepsWhatCanBeRead)
{
    const SettingsFile::Keys lineKeys { "favourites", "favouriteClicks" };
    const SettingsFile::Values whole { { "favouriteClicks", "1767000000000 + FACTORY/SHAKY\n1767000000001 + FACTORY/WOBBY\n" },
                                       { "favourites", "FACTORY/SHAKY\nFACTORY/WOBBY\n" },
                                       { "other", "kept" } };
    const auto good = SettingsFile::serialise (whole).toString();
    const auto favouritesLine = good.fromFirstOccurrenceOf ("  <VALUE name=\"favourites\"", true, false).upToFirstOccurrenceOf ("\n", true, false);
    auto without = [&whole] (std::initializer_list<const char*> keys)
    {
        auto values = whole;
        for (const auto* key : keys)
            values.erase (key);
        return values;
    };
    auto withOneFavourite = without ({ "other" });
    withOneFavourite["favourites"] = "FACTORY/SHAKY\n";

    struct Row
    {
        const char* name;
        juce::String text;
        SettingsFile::Values expected;
    };

    for (const auto& row : {
             Row { "cut in the last value", good.upToLastOccurrenceOf ("val=\"ke", true, false), without ({ "other" }) },
             Row { "cut in the second favourite", good.substring (0, good.indexOf (favouritesLine) + favouritesLine.indexOf ("FACTORY/WO") + 10), withOneFavourite },
             Row { "cut after a closing quote", good.upToLastOccurrenceOf ("\"kept\"", true, false), whole },
             Row { "text after the closing tag", good + ">>>>>>> theirs\n", whole },
             Row { "a merge-conflict block",
                   good.replace (favouritesLine, "<<<<<<< ours\n" + favouritesLine + "=======\n  <VALUE name=\"favourites\" val=\"USER/THEIRS&#10;\"/>\n"
                                                     + "  <VALUE name=\"theirs\" val=\"1\"/>\n>>>>>>> theirs\n"),
                   [&] { auto v = whole; v["theirs"] = "1"; return v; }() },
             Row { "a processing instruction then text", "<PROPERTIES><?x?>a<VALUE name=\"favourites\" val=\"X\"/></PROPERTIES>", { { "favourites", "X" } } },
             Row { "a reference running into the end", "<PROPERTIES><VALUE name=\"favourites\" val=\"X\"/>&#x6", { { "favourites", "X" } } },
         })
    {
        SCOPED_TRACE (row.name);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (file.replaceWithData (row.text.toRawUTF8(), row.text.getNumBytesAsUTF8()));

        SettingsFile settings (file, lineKeys);
        EXPECT_TRUE (settings.isDamaged());
        EXPECT_EQ (settings.snapshot().values, row.expected);

        const auto written = set (settings, "new", "1");
        ASSERT_TRUE (written.succeeded());
        EXPECT_EQ (written.setAside, file.getSiblingFile (file.getFileName() + ".damaged"));
        EXPECT_EQ (written.setAside.loadFileAsString(), row.text);

        auto expected = row.expected;
        expected["new"] = "1";
        SettingsFile reread (file);
        EXPECT_FALSE (reread.isDamaged());
        EXPECT_EQ (reread.snapshot().values, expected);
    }
}

// The lock is this user's own: one held (a stuck instance) makes a write give up after its
// timeout, never a read wait, and settings of another user (another HOME) are not held up.
TEST_F (SettingsFileTest, AHeldLockDelaysOnlyThisUsersWrites)
{
    SettingsFile settings (file);
    ASSERT_TRUE (set (settings, "favourites", "USER/A\n").succeeded());

    const UserFileLock stuck (settings.getLockFile(), 0);
    ASSERT_TRUE (stuck.isLocked());

    EXPECT_TRUE (settings.reload());
    EXPECT_EQ (settings.getValue ("favourites"), "USER/A\n");

    EXPECT_EQ (set (settings, "favourites", "USER/B\n", 50).problem, WriteProblem::busy);
    EXPECT_FALSE (append (settings, "favourites", "USER/C\n").has_value());
    EXPECT_EQ (settings.getValue ("favourites"), "USER/A\n") << "a change not written was kept";

    const auto otherUser = folder.getChildFile ("other-home").getChildFile ("TORVIN Cobalt Drift.settings");
    SettingsFile other (otherUser);
    EXPECT_TRUE (set (other, "favourites", "USER/D\n").succeeded());
}

// Two instances changing the file in turn keep each other's changes.
TEST_F (SettingsFileTest, UpdatesMergeWithWhatIsOnDisk)
{
    SettingsFile a (file), b (file);
    ASSERT_TRUE (set (a, "mine", "a").succeeded());
    ASSERT_TRUE (set (b, "yours", "b").succeeded());

    EXPECT_EQ (append (a, "list", "1"), juce::String ("1"));
    EXPECT_EQ (append (b, "list", "2"), juce::String ("12"));

    SettingsFile reread (file);
    EXPECT_EQ (reread.getValue ("mine"), "a");
    EXPECT_EQ (reread.getValue ("yours"), "b");
    EXPECT_EQ (reread.getValue ("list"), "12");
}

// The limit holds a realistic worst case: 10,000 favourites named with 100 characters beyond
// ASCII each, as earlier versions wrote them (every such character a reference of 9 bytes). The
// writer refuses what the reader would refuse, and says so; the file on disk stays as it was,
// readable, and nothing of the refused change stays behind to be written later.
TEST_F (SettingsFileTest, NothingIsWrittenThatTheReaderWouldRefuse)
{
    std::vector<FavouritesText::Entry> entries;

    for (int i = 0; i < 10000; ++i)
    {
        juce::String name;

        for (int k = 0; k < 100; ++k)
            name << juce::String::charToString ((juce::juce_wchar) (0x1f300 + (k < 4 ? (i >> (4 * k)) & 0xf : 0xb5)));

        entries.emplace_back ("USER", name);
    }

    // As earlier versions wrote it, through the framework's writer: 9.1 MB.
    juce::XmlElement earlier ("PROPERTIES");
    auto* favourites = earlier.createNewChildElement ("VALUE");
    favourites->setAttribute ("name", "favourites");
    favourites->setAttribute ("val", FavouritesText::build (entries));
    auto* other = earlier.createNewChildElement ("VALUE");
    other->setAttribute ("name", "other");
    other->setAttribute ("val", "kept");
    ASSERT_TRUE (earlier.writeTo (file));
    EXPECT_GT (file.getSize(), 9000000);

    SettingsFile settings (file);
    EXPECT_FALSE (settings.isDamaged());
    EXPECT_EQ (FavouritesText::parse (settings.getValue ("favourites")).size(), entries.size());

    // Written again, and read back whole.
    const auto many = append (settings, "favourites", "USER/ONE MORE\n");
    ASSERT_TRUE (many.has_value());
    SettingsFile reread (file);
    EXPECT_FALSE (reread.isDamaged());
    EXPECT_EQ (reread.getValue ("favourites"), *many);
    EXPECT_EQ (FavouritesText::parse (*many).size(), entries.size() + 1);

    // Bytes that are not UTF-8 (a file name, and so a preset name, can hold any) are not
    // written as they stand: the reader would refuse the whole file.
    ASSERT_TRUE (set (settings, "odd", juce::String (juce::CharPointer_UTF8 ("A\xff\xc3 B"))).succeeded());
    EXPECT_FALSE (SettingsFile (file).isDamaged());

    const auto tooMuch = juce::String::repeatedString ("x", (int) SettingsFile::maximumBytes);
    EXPECT_EQ (settings.update ([&] (SettingsFile::Values& values, juce::uint64) { values["favourites"] += tooMuch; }, 0).problem,
               WriteProblem::tooLarge);
    EXPECT_EQ (settings.getValue ("favourites"), *many) << "the refused value was kept";
    EXPECT_EQ (set (settings, "big", tooMuch).problem, WriteProblem::tooLarge);

    SettingsFile after (file);
    EXPECT_FALSE (after.isDamaged());
    EXPECT_EQ (after.getValue ("favourites"), *many);
    EXPECT_EQ (after.getValue ("other"), "kept");
    EXPECT_EQ (after.getValue ("big"), "");
}

// A write that cannot succeed says so, for root too: a plain file stands where the folder goes.
TEST_F (SettingsFileTest, AFailedWriteReportsFailure)
{
    const auto blocked = folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    SettingsFile settings (blocked.getChildFile ("TORVIN Cobalt Drift.settings"));
    EXPECT_EQ (set (settings, "favourites", "USER/A\n").problem, WriteProblem::noFolder);
    EXPECT_EQ (settings.getValue ("favourites"), "");
    EXPECT_TRUE (blocked.existsAsFile());
}

// The generation changes with the values and only with them: what a caller derived from the
// values stays good across reads of the same bytes and writes that change nothing.
TEST_F (SettingsFileTest, TheGenerationFollowsTheValues)
{
    SettingsFile a (file), b (file);
    ASSERT_TRUE (set (a, "favourites", "USER/A\n").succeeded());
    const auto written = a.snapshot().generation;

    EXPECT_TRUE (a.reload());
    EXPECT_EQ (a.snapshot().generation, written);
    EXPECT_EQ (set (a, "favourites", "USER/A\n").generation, written);

    ASSERT_TRUE (set (b, "favourites", "USER/B\n").succeeded());
    EXPECT_TRUE (a.reload());
    EXPECT_NE (a.snapshot().generation, written);
    EXPECT_EQ (a.getValue ("favourites"), "USER/B\n");
}

// Temporaries of this file's writer that a killed write left behind go at the next write once
// they are old enough; a fresh one (a write under way) and other files stay.
TEST_F (SettingsFileTest, LeftoverTemporariesGoAtTheNextWrite)
{
    const auto make = [this] (const char* name, juce::int64 ageMilliseconds)
    {
        const auto f = folder.getChildFile (name);
        EXPECT_TRUE (f.replaceWithText ("<PROPERTIES/>"));
        EXPECT_TRUE (f.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds (ageMilliseconds)));
        return f;
    };

    const auto old = make (".TORVIN Cobalt Drift_temp0a1b2c3d.settings", 2 * 3600 * 1000);
    const auto fresh = make (".TORVIN Cobalt Drift_temp00000001.settings", 0);
    const auto otherProducts = make (".TORVIN Other_temp0a1b2c3d.settings", 2 * 3600 * 1000);
    const auto notATemporary = make (".TORVIN Cobalt Drift_tempered.settings", 2 * 3600 * 1000);

    SettingsFile settings (file);
    ASSERT_TRUE (set (settings, "favourites", "USER/A\n").succeeded());

    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (fresh.exists());
    EXPECT_TRUE (otherProducts.exists());
    EXPECT_TRUE (notATemporary.exists());
}

namespace
{
// Runs f on a thread of its own that, when it runs as root, gives up the capabilities that let
// root write what it may not (so file modes bind as they do for a user); false when they could
// not be given up.
bool runBoundByFileModes (const std::function<void()>& f)
{
    bool bound = true;
    std::thread thread ([&]
    {
        if (::geteuid() == 0)
        {
            __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
            __user_cap_data_struct data[2] {};
            const auto overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

            // Capabilities belong to the thread: the rest of the process keeps them.
            bound = ::syscall (SYS_capget, &header, data) == 0;
            data[0].effective &= ~overrides;
            data[0].permitted &= ~overrides;
            bound = bound && ::syscall (SYS_capset, &header, data) == 0;
        }

        if (bound)
            f();
    });
    thread.join();
    return bound;
}
} // namespace

// A lock file this user may not write (left read-only, owned by another user after a run with
// more rights) still locks; where nothing can be written (a read-only folder) the reason given
// is the real one, not a busy file.
TEST_F (SettingsFileTest, AReadOnlyLockFileStillLocksAndAReadOnlyFolderSaysSo)
{
    SettingsFile settings (file);
    ASSERT_TRUE (set (settings, "favourites", "USER/A\n").succeeded());
    ASSERT_EQ (::chmod (settings.getLockFile().getFullPathName().toRawUTF8(), 0444), 0);

    struct Row
    {
        const char* name;
        bool folderReadOnly;
        bool lockFileThere;
        WriteProblem expected;
    };

    const Row rows[] = {
        { "a read-only lock file", false, true, WriteProblem::none },
        { "a read-only folder holding the lock file", true, true, WriteProblem::noPermission },
        { "a read-only folder without a lock file", true, false, WriteProblem::noPermission },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);

        if (! row.lockFileThere)
        {
            ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
            ASSERT_TRUE (settings.getLockFile().deleteFile());
        }

        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), row.folderReadOnly ? 0555 : 0755), 0);
        SettingsFile::Written written;
        ASSERT_TRUE (runBoundByFileModes ([&] { written = set (settings, "favourites", juce::String ("USER/") + row.name + "\n", 50); }))
            << "cannot run bound by file modes";
        EXPECT_EQ (written.problem, row.expected) << WriteProblems::describe (written.problem);
        EXPECT_EQ (SettingsFile (file).getValue ("favourites") == juce::String ("USER/") + row.name + "\n", row.expected == WriteProblem::none);
    }

    EXPECT_TRUE (WriteProblems::describe (WriteProblem::noPermission).contains ("permission"));
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
}

// A star that would make the file larger than this process may write (a nearly full disk
// acts the same) is refused with the reason, and the file keeps every byte it had, also a
// damaged one, which stays where it was rather than set aside.
TEST_F (SettingsFileTest, AWriteCutShortLeavesTheFileAsItWas)
{
    juce::String favourites;

    for (int i = 0; i < 99; ++i)
        favourites << "USER/A preset with a long name, number " << i << "\n";

    for (const auto* trailing : { "", ">>>>>>> theirs\n" })
    {
        SCOPED_TRACE (trailing);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());

        {
            SettingsFile settings (file);
            ASSERT_TRUE (set (settings, "favourites", favourites).succeeded());
        }

        ASSERT_TRUE (file.appendText (trailing));
        juce::MemoryBlock before;
        ASSERT_TRUE (file.loadFileAsData (before));
        ASSERT_GT (before.getSize(), 4096u);

        const auto problem = filelimit::withFileSizeLimit (4096, [&]
        {
            SettingsFile settings (file);
            return (int) set (settings, "favourites", favourites + "USER/One more\n").problem;
        });

        EXPECT_EQ ((WriteProblem) problem, WriteProblem::fileTooLarge);
        juce::MemoryBlock after;
        EXPECT_TRUE (file.loadFileAsData (after) && after == before);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "the file and its lock, nothing else";
    }
}

// Settings kept in a repository and linked in: writes change the file the link leads to, in
// its own folder, and the link stays a link.
TEST_F (SettingsFileTest, AWriteThroughALinkKeepsTheLink)
{
    const auto real = folder.getChildFile ("dotfiles/settings.xml");
    ASSERT_TRUE (real.getParentDirectory().createDirectory());
    ASSERT_TRUE (real.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                       "  <VALUE name=\"other\" val=\"kept\"/>\n</PROPERTIES>\n"));
    ASSERT_EQ (::symlink ("dotfiles/settings.xml", file.getFullPathName().toRawUTF8()), 0);

    SettingsFile settings (file);
    EXPECT_EQ (settings.getValue ("other"), "kept");
    ASSERT_TRUE (set (settings, "favourites", "USER/A\n").succeeded());
    ASSERT_TRUE (set (settings, "favourites", "USER/B\n").succeeded());

    EXPECT_TRUE (file.isSymbolicLink());
    EXPECT_EQ (SettingsFile (real).getValue ("favourites"), "USER/B\n");
    EXPECT_EQ (SettingsFile (real).getValue ("other"), "kept");
    EXPECT_EQ (SettingsFile (file).getValue ("favourites"), "USER/B\n");

    // A damaged target is set aside beside itself, the link still leading to the new one.
    ASSERT_TRUE (real.replaceWithText ("not settings"));
    SettingsFile again (file);
    ASSERT_TRUE (set (again, "favourites", "USER/C\n").succeeded());
    EXPECT_TRUE (file.isSymbolicLink());
    EXPECT_TRUE (real.getSiblingFile ("settings.xml.damaged").existsAsFile());
    EXPECT_EQ (SettingsFile (real).getValue ("favourites"), "USER/C\n");
}

// A link made before the file it names (a dotfiles repository set up first): the first write
// makes that file, and the link stays. A link into a folder that does not exist, or one that
// leads round in a circle, is refused with the reason and changes nothing.
TEST_F (SettingsFileTest, ALinkToAFileNotMadeYetIsWrittenThrough)
{
    ASSERT_TRUE (folder.getChildFile ("dotfiles").createDirectory());

    struct Row
    {
        const char* name;
        const char* target;
        WriteProblem problem;
    };

    for (const auto& row : { Row { "relative", "dotfiles/settings.xml", WriteProblem::none },
                             Row { "absolute", nullptr, WriteProblem::none },
                             Row { "into a missing folder", "missing/settings.xml", WriteProblem::brokenLink },
                             Row { "a circle", "TORVIN Cobalt Drift.settings", WriteProblem::linkLoop } })
    {
        SCOPED_TRACE (row.name);
        folder.getChildFile ("dotfiles/settings.xml").deleteFile();
        file.deleteFile();
        const auto target = row.target != nullptr ? juce::String (row.target) : folder.getChildFile ("dotfiles/settings.xml").getFullPathName();
        ASSERT_EQ (::symlink (target.toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);

        SettingsFile settings (file);
        EXPECT_EQ (set (settings, "favourites", "USER/A\n").problem, row.problem);
        EXPECT_TRUE (file.isSymbolicLink());
        EXPECT_EQ (juce::String (file.getNativeLinkedTarget()), target);

        if (row.problem == WriteProblem::none)
            EXPECT_EQ (SettingsFile (folder.getChildFile ("dotfiles/settings.xml")).getValue ("favourites"), "USER/A\n");
        else
            EXPECT_FALSE (folder.getChildFile ("missing").exists());
    }
}

// One line of a record that does not read (a byte of another encoding, as an editor saving
// Latin-1 writes it, or a NUL) hides no other: every other line is kept, the bad one is counted
// as left out and stays in the damaged copy that the next write keeps aside.
TEST_F (SettingsFileTest, OneUnreadableLineHidesNoOther)
{
    const SettingsFile::Keys lineKeys { "favourites", "favouriteClicks" };
    juce::String favourites, clicks;

    for (int i = 0; i < 22; ++i)
        favourites << "FACTORY/PRESET " << i << "\n";

    for (int i = 0; i < 3; ++i)
        clicks << "176700000000" << i << " + FACTORY/PRESET " << i << "\n";

    const auto good = SettingsFile::serialise ({ { "favouriteClicks", clicks }, { "favourites", favourites }, { "other", "kept" } }).toString();

    struct Row
    {
        const char* name;
        const char* key;
        const char* line;     // the line made unreadable
        std::string replaced; // its bytes in the damaged file
    };

    for (const auto& row : { Row { "a Latin-1 byte in a favourite", "favourites", "FACTORY/PRESET 7", std::string ("FACTORY/PRESET 7\xe9") },
                             Row { "a NUL in a favourite", "favourites", "FACTORY/PRESET 7", std::string ("FACTORY/PRE\0SET 7", 17) },
                             Row { "a control character in the last favourite", "favourites", "FACTORY/PRESET 21", "FACTORY/PRESET 21&#1;" },
                             Row { "a Latin-1 byte in a click", "favouriteClicks", "1767000000001 + FACTORY/PRESET 1",
                                   std::string ("1767000000001 + FACTORY/PRESET 1\xe9") } })
    {
        SCOPED_TRACE (row.name);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());

        std::string bytes (good.toRawUTF8());
        const auto at = bytes.find (juce::String (row.line + juce::String ("&#10;")).toStdString());
        ASSERT_NE (at, std::string::npos);
        bytes.replace (at, std::strlen (row.line), row.replaced);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

        SettingsFile settings (file, lineKeys);
        EXPECT_TRUE (settings.isDamaged());
        const auto expected = [&] (const char* key, const juce::String& value)
        {
            return juce::String (key) == row.key ? value.replace (juce::String (row.line) + "\n", "") : value;
        };
        EXPECT_EQ (settings.getValue ("favourites"), expected ("favourites", favourites));
        EXPECT_EQ (settings.getValue ("favouriteClicks"), expected ("favouriteClicks", clicks));
        EXPECT_EQ (settings.getValue ("other"), "kept");
        EXPECT_EQ (settings.getLeftOut().lines, (std::map<juce::String, size_t> { { row.key, 1 } }));
        EXPECT_EQ (settings.getLeftOut().entries, 0u);

        const auto written = set (settings, "new", "1");
        ASSERT_TRUE (written.succeeded());
        EXPECT_EQ (written.leftOut.lines, settings.getLeftOut().lines);
        juce::MemoryBlock aside;
        ASSERT_TRUE (written.setAside.loadFileAsData (aside));
        EXPECT_EQ (aside, juce::MemoryBlock (bytes.data(), bytes.size())) << "the bad line is not kept";

        SettingsFile reread (file, lineKeys);
        EXPECT_FALSE (reread.isDamaged());
        EXPECT_EQ (FavouritesText::parse (reread.getValue ("favourites")).size(), juce::String (row.key) == "favourites" ? 21u : 22u);
    }
}

// An empty file (made by the user, or by a tool that empties a file before it writes) holds no
// key: it is no damage, nothing is set aside, and the first write fills it.
TEST_F (SettingsFileTest, AnEmptyFileIsAnEmptySettingsFile)
{
    ASSERT_TRUE (file.create());
    SettingsFile settings (file);
    EXPECT_TRUE (settings.reload());
    EXPECT_FALSE (settings.isDamaged());

    const auto written = set (settings, "favourites", "USER/A\n");
    ASSERT_TRUE (written.succeeded());
    EXPECT_EQ (written.setAside, juce::File());
    EXPECT_EQ (SettingsFile (file).getValue ("favourites"), "USER/A\n");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2) << "the file and its lock, nothing else";
}

// Temporaries a killed write left beside the file a link leads to (where the writer makes them,
// named after that file) go at the next write as they do beside a plain file.
TEST_F (SettingsFileTest, LeftoverTemporariesBesideALinksTargetGo)
{
    const auto real = folder.getChildFile ("dotfiles/settings.xml");
    ASSERT_TRUE (real.getParentDirectory().createDirectory());
    ASSERT_EQ (::symlink ("dotfiles/settings.xml", file.getFullPathName().toRawUTF8()), 0);

    const auto make = [] (const juce::File& f, juce::int64 ageMilliseconds)
    {
        EXPECT_TRUE (f.replaceWithText ("<PROPERTIES/>"));
        EXPECT_TRUE (f.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds (ageMilliseconds)));
        return f;
    };

    const auto old = make (SafeFileWriter::temporaryFileFor (real), 2 * 3600 * 1000);
    const auto fresh = make (SafeFileWriter::temporaryFileFor (real), 0);
    const auto ofAnotherFile = make (SafeFileWriter::temporaryFileFor (real.getSiblingFile ("other.xml")), 2 * 3600 * 1000);

    SettingsFile settings (file);
    ASSERT_TRUE (set (settings, "favourites", "USER/A\n").succeeded());

    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (fresh.exists());
    EXPECT_TRUE (ofAnotherFile.exists());
    EXPECT_TRUE (file.isSymbolicLink());
}

// A file that cannot be read or followed says why as soon as it is read, not only at a write;
// a refusal names what is at fault: the folder a link leads into, not the link's own folder.
TEST_F (SettingsFileTest, ReasonsNameWhatIsAtFault)
{
    const auto dotfiles = folder.getChildFile ("dotfiles");

    struct Row
    {
        const char* name;
        std::function<void()> make;
        WriteProblem read, write;
        juce::String reason;
    };

    const Row rows[] = {
        { "a circle of links", [&] { ASSERT_EQ (::symlink ("TORVIN Cobalt Drift.settings", file.getFullPathName().toRawUTF8()), 0); },
          WriteProblem::linkLoop, WriteProblem::linkLoop, "the file is a link that leads round in a circle" },
        { "a link into a missing folder", [&] { ASSERT_EQ (::symlink ("missing/settings.xml", file.getFullPathName().toRawUTF8()), 0); },
          WriteProblem::brokenLink, WriteProblem::brokenLink,
          "the file is a link into " + SettingsFile::shownPath (folder.getChildFile ("missing")) + ", a folder that does not exist" },
        { "a file no one may read", [&] { ASSERT_TRUE (file.replaceWithText ("<PROPERTIES/>")); ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0); },
          WriteProblem::unreadable, WriteProblem::unreadable, SettingsFile::shownPath (file) + " cannot be read" },
        { "a file made read-only", [&] { ASSERT_TRUE (file.replaceWithText ("<PROPERTIES/>")); ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0); },
          WriteProblem::none, WriteProblem::readOnly, SettingsFile::shownPath (file) + " is read-only" },
        { "a link into a read-only folder",
          [&] {
              ASSERT_TRUE (dotfiles.getChildFile ("settings.xml").replaceWithText ("<PROPERTIES/>"));
              ASSERT_EQ (::chmod (dotfiles.getFullPathName().toRawUTF8(), 0555), 0);
              ASSERT_EQ (::symlink ("dotfiles/settings.xml", file.getFullPathName().toRawUTF8()), 0);
          },
          WriteProblem::none, WriteProblem::noPermission, "you have no permission to write the folder " + SettingsFile::shownPath (dotfiles) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ::chmod (dotfiles.getFullPathName().toRawUTF8(), 0755);
        folder.deleteRecursively();
        ASSERT_TRUE (dotfiles.createDirectory());
        row.make();

        ASSERT_TRUE (runBoundByFileModes ([&]
        {
            SettingsFile settings (file);
            EXPECT_EQ (settings.getReadProblem(), row.read);
            EXPECT_EQ (set (settings, "favourites", "USER/A\n", 0).problem, row.write);
            EXPECT_EQ (settings.describe (row.write), row.reason);
        })) << "cannot run bound by file modes";
    }

    ::chmod (dotfiles.getFullPathName().toRawUTF8(), 0755);
}

// A settings file hard-linked into a dotfiles folder stays one file under both names through
// writes, also when it is damaged: the damaged bytes are kept aside, and the write reaches both.
TEST_F (SettingsFileTest, AHardLinkedFileIsWrittenThroughEveryName)
{
    const auto dotfiles = folder.getChildFile ("dotfiles/settings.xml");
    ASSERT_TRUE (dotfiles.getParentDirectory().createDirectory());
    ASSERT_TRUE (dotfiles.replaceWithText ("<PROPERTIES><VALUE name=\"other\" val=\"kept\"/></PROPERTIES>"));
    ASSERT_EQ (::link (dotfiles.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);

    for (const auto* damage : { "", ">>>>>>> theirs\n" })
    {
        SCOPED_TRACE (damage);
        ASSERT_TRUE (file.appendText (damage));
        const auto before = file.loadFileAsString();

        SettingsFile settings (file);
        const auto written = set (settings, "favourites", juce::String ("USER/") + (*damage != 0 ? "B" : "A") + "\n");
        ASSERT_TRUE (written.succeeded());

        struct stat ofFile {}, ofDotfiles {};
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &ofFile), 0);
        ASSERT_EQ (::stat (dotfiles.getFullPathName().toRawUTF8(), &ofDotfiles), 0);
        EXPECT_EQ (ofFile.st_ino, ofDotfiles.st_ino) << "the names were split";
        EXPECT_EQ (SettingsFile (dotfiles).getValue ("favourites"), settings.getValue ("favourites"));
        EXPECT_EQ (SettingsFile (dotfiles).getValue ("other"), "kept");

        EXPECT_EQ (written.setAside.loadFileAsString(), *damage != 0 ? before : juce::String());
    }
}
