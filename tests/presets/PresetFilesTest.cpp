/*
 * Tests the helpers that turn preset names into file names and back. They check which names may
 * become files, judged by character, by a leading dot and by UTF-8 byte length (including the
 * longer temporary name a save writes first). They also check how list names come from file names,
 * how folders are made and files are found ignoring case, and where the user data folder is
 * placed, including how the desktop's documents entry is read. Several tests make and delete real
 * folders under the home folder or change the working folder, and each cleans up at its end.
 */
#include "presets/PresetFiles.h"
#include "platform/SafeFileWriter.h"

#include <gtest/gtest.h>

// Each row pairs a label for the failure message with a name the one-argument check must refuse:
// empty and dot names, path separators and drive colons, characters reserved by some file systems,
// control characters, and a name one character past the 100 accepted at the end.
TEST (PresetFilesTest, PresetNamesThatCannotBecomeFileNamesAreRefused)
{
    const std::pair<const char*, juce::String> unsafe[] = {
        { "empty", "" },
        { "dot", "." },
        { "dot dot", ".." },
        { "slash", "a/b" },
        { "parent path", "../evil" },
        { "absolute path", "/tmp/evil" },
        { "backslash", "a\\b" },
        { "less", "a<b" },
        { "greater", "a>b" },
        { "colon", "C:evil" },
        { "quote", "a\"b" },
        { "pipe", "a|b" },
        { "question", "a?b" },
        { "star", "a*b" },
        { "line feed", "a\nb" },
        { "tab", "a\tb" },
        { "escape", "a\x1b" "b" },
        { "delete", juce::String::charToString (0x7f) },
        { "101 characters", juce::String::repeatedString ("x", 101) },
    };

    // Streaming the label into the expectation names the failing row in the test output.
    for (const auto& [name, text] : unsafe)
        EXPECT_FALSE (isSafePresetName (text)) << name;

    // The one-argument form accepts dots anywhere, even leading; non-ASCII literals go through
    // CharPointer_UTF8 so their bytes are read as UTF-8 rather than as plain characters.
    for (const auto* safe : { "My Preset", "Foo.Bar", ".hidden", "Ünïcödé Bäss", "a..b", "x" })
        EXPECT_TRUE (isSafePresetName (juce::CharPointer_UTF8 (safe))) << safe;

    // Together with the 101-character row above, this pins the length limit at exactly 100
    // characters.
    EXPECT_TRUE (isSafePresetName (juce::String::repeatedString ("x", 100)));
}

TEST (PresetFilesTest, ListNamesComeFromFileNames)
{
    // The list name is the file name without its last extension, upper-cased: "Foo.Bar.cdprs"
    // keeps "Foo.Bar", a name that is only ".cdprs" is kept whole, and a file with no extension
    // keeps its full name.
    const std::pair<const char*, const char*> rows[] = {
        { "/docs/Presets/My Preset.cdprs", "MY PRESET" },
        { "/docs/Presets/.cdprs", ".CDPRS" },
        { "/docs/Presets/Foo.Bar.cdprs", "FOO.BAR" },
        { "/docs/Presets/plain", "PLAIN" },
    };

    for (const auto& [path, name] : rows)
        EXPECT_EQ (presetNameFromFile (juce::File (path)), juce::String (name)) << path;
}

TEST (PresetFilesTest, FoldersAreMadeOnlyWhereNothingElseStands)
{
    const auto root = juce::File ("~").getChildFile ("cobalt-folders-test");
    // Deleting first removes leftovers from a run that stopped early, so every check starts from
    // an empty root.
    root.deleteRecursively();

    // Both missing levels, a and then b, are created by one call.
    EXPECT_TRUE (ensureFolderExists (root.getChildFile ("a/b")));
    EXPECT_TRUE (root.getChildFile ("a/b").isDirectory());

    root.getChildFile ("file").replaceWithText ("x");
    // A plain file already standing at the path makes the call fail rather than be replaced; a
    // default File with no path fails too.
    EXPECT_FALSE (ensureFolderExists (root.getChildFile ("file")));
    EXPECT_FALSE (ensureFolderExists (juce::File()));

    root.getChildFile ("a/b/Mixed Case.cdprs").replaceWithText ("x");
    // The lookup ignores case in the name asked for but returns the file spelt as it is on disk.
    EXPECT_EQ (findFileIgnoringCase (root.getChildFile ("a/b"), "MIXED CASE.CDPRS").getFileName(), "Mixed Case.cdprs");
    // No match gives a default-constructed File.
    EXPECT_EQ (findFileIgnoringCase (root.getChildFile ("a/b"), "Other.cdprs"), juce::File());
    // Only the immediate parent counts: a/b/x is directly inside a/b but not inside a.
    EXPECT_TRUE (isDirectlyInside (root.getChildFile ("a/b/x"), root.getChildFile ("a/b")));
    EXPECT_FALSE (isDirectlyInside (root.getChildFile ("a/b/x"), root.getChildFile ("a")));

    root.deleteRecursively();
}

TEST (PresetFilesTest, UserFolderLiesInTheDocumentsFolder)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // The call creates the folder as well as naming it: two fixed folder levels under the
    // documents folder, then the given subfolder.
    const auto folder = getUserDataFolder ("Presets");

    EXPECT_EQ (folder, documents.getChildFile ("TORVIN/TORVIN Cobalt Drift/Presets"));
    EXPECT_TRUE (folder.isDirectory());
    // An empty subfolder name gives the product folder itself.
    EXPECT_EQ (getUserDataFolder ({}), documents.getChildFile ("TORVIN/TORVIN Cobalt Drift"));
    documents.getChildFile ("TORVIN").deleteRecursively();
}

// The desktop's folder list names the documents folder by an absolute path or by "$HOME/...";
// anything else falls back to ~/Documents, never to a folder below the host's working folder.
TEST (PresetFilesTest, OnlyAbsoluteOrHomeDocumentsEntriesCount)
{
    const auto home = juce::File ("~");
    const auto list = home.getChildFile (".config/user-dirs.dirs");
    const auto working = home.getChildFile ("cobalt-working");
    const auto absolute = working.getChildFile ("absolute docs");
    // "reldocs" exists below the working folder so that a relative entry, if it were honoured,
    // would resolve to a real folder and the checks at 120 and 121 would catch it.
    ASSERT_TRUE (working.getChildFile ("reldocs").createDirectory());
    ASSERT_TRUE (home.getChildFile ("My Docs").createDirectory());
    ASSERT_TRUE (absolute.createDirectory());
    const auto previousWorking = juce::File::getCurrentWorkingDirectory();
    // Changing the working folder makes a relative entry resolve below "cobalt-working", where it
    // can be detected.
    ASSERT_TRUE (working.setAsCurrentWorkingDirectory());

    struct Row
    {
        const char* entry;
        juce::File documents;
    };
    // Quoted or unquoted relative entries and "." all fall back to ~/Documents; "$HOME" is
    // expanded; "ABSOLUTE" is a placeholder filled in at 114 because that path is only known at
    // run time.
    const Row rows[] = {
        { "XDG_DOCUMENTS_DIR=\".\"", home.getChildFile ("Documents") },
        { "XDG_DOCUMENTS_DIR=\"reldocs\"", home.getChildFile ("Documents") },
        { "XDG_DOCUMENTS_DIR=reldocs", home.getChildFile ("Documents") },
        { "XDG_DOCUMENTS_DIR=\"$HOME/My Docs\"", home.getChildFile ("My Docs") },
        { "XDG_DOCUMENTS_DIR=\"ABSOLUTE\"", absolute },
    };

    for (const auto& row : rows)
    {
        const auto entry = juce::String (row.entry).replace ("ABSOLUTE", absolute.getFullPathName());
        SCOPED_TRACE (entry);
        ASSERT_TRUE (list.getParentDirectory().createDirectory());
        // A desktop entry comes first in each file, so the reader has to pick the documents line
        // out of several.
        ASSERT_TRUE (list.replaceWithText ("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" + entry + "\n"));

        EXPECT_EQ (getUserDataFolder ("Presets"), row.documents.getChildFile ("TORVIN/TORVIN Cobalt Drift/Presets"));
        EXPECT_FALSE (working.getChildFile ("TORVIN").exists()) << "a folder was made below the working folder";
        EXPECT_FALSE (working.getChildFile ("reldocs/TORVIN").exists()) << "a folder was made below the working folder";
        // Each row's folder is removed so the next row cannot pass because of an earlier row's
        // folder.
        row.documents.getChildFile ("TORVIN").deleteRecursively();
    }

    // Restores the working folder and removes the list file and the folders made for this test.
    previousWorking.setAsCurrentWorkingDirectory();
    list.deleteFile();
    home.getChildFile ("My Docs").deleteRecursively();
    working.deleteRecursively();
}

// A name that starts with a dot would be saved as a hidden file, which the list never shows.
TEST (PresetFilesTest, NamesOfHiddenFilesAreRefusedForSaving)
{
    for (const auto* name : { ".hidden", ".", "..x" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (isSafePresetName (name, "cdprs"));
        // The message form must agree with the yes/no form: it is empty exactly when a name is
        // accepted.
        EXPECT_FALSE (presetNameProblem (name, "cdprs").isEmpty());
    }

    EXPECT_EQ (presetNameProblem (".hidden", "cdprs"), "A name cannot start with a dot.");
    // Only a leading dot is refused; a dot inside the name is fine.
    EXPECT_TRUE (isSafePresetName ("Not.hidden", "cdprs"));
}

// File names are limited to 255 bytes of UTF-8, the dot and the extension included, and a save
// first writes a temporary file whose name is 14 bytes longer: a name is accepted only when that
// name fits too, and every accepted name saves (a real file in a real folder).
TEST (PresetFilesTest, FileNamesAreMeasuredInUtf8BytesAndEveryAcceptedNameSaves)
{
    // Repeats a UTF-8 sequence so that the byte length, not the character count, decides each row.
    const auto repeated = [] (const char* utf8, int times) { return juce::String::repeatedString (juce::CharPointer_UTF8 (utf8), times); };
    const auto cjk = "\xe6\x97\xa5"; // three bytes
    struct Row
    {
        const char* name;
        juce::String text;
        bool safe;
    };
    // Worked through: 78 three-byte characters are 234 bytes, plus ".cdprs" gives 240, and with
    // the temporary's 14 extra bytes that is 254, within 255; at 79 the temporary needs 257. 58
    // emoji give 238 bytes, and 252 with the temporary; 59 give 256.
    const Row rows[] = {
        { "78 x 3 + 6 = 240 bytes", repeated (cjk, 78), true },
        { "79 x 3 + 6 = 243 bytes: its temporary would have 257", repeated (cjk, 79), false },
        { "83 x 3 + 6 = 255 bytes", repeated (cjk, 83), false },
        { "90 x 3 + 6 = 276 bytes (90 characters)", repeated (cjk, 90), false },
        { "58 emoji: 232 + 6 bytes", repeated ("\xf0\x9f\x98\x80", 58), true },
        { "59 emoji: 236 + 6 bytes", repeated ("\xf0\x9f\x98\x80", 59), false },
        { "100 ASCII characters", juce::String::repeatedString ("x", 100), true },
    };
    // A name nobody uses yet, so the real saves below run in a fresh, empty folder.
    const auto folder = juce::File ("~").getNonexistentChildFile ("long-names", {});
    ASSERT_TRUE (folder.createDirectory());
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (isSafePresetName (row.text, "cdprs"), row.safe);
        EXPECT_EQ (presetNameProblem (row.text, "cdprs").isEmpty(), row.safe);
        if (row.safe)
        {
            // Every name the check accepts is actually saved, proving that acceptance never lets
            // through a name the file system rejects.
            EXPECT_TRUE (SafeFileWriter::replaceWithBytes (folder.getChildFile (row.text + ".cdprs"), "x", 1));
        }
    }
    // These two saves test the file system itself: if 79 characters also saved, the limit assumed
    // above would be stricter than the file system needs.
    EXPECT_TRUE (SafeFileWriter::replaceWithBytes (folder.getChildFile (repeated (cjk, 78) + ".cdprs"), "x", 1));
    EXPECT_FALSE (SafeFileWriter::replaceWithBytes (folder.getChildFile (repeated (cjk, 79) + ".cdprs"), "x", 1))
        << "the file system takes longer names than this test expects";
    // Without an extension the same 240-byte cap holds: 80 x 3 = 240 passes, and 81 x 3 = 243
    // fails.
    EXPECT_TRUE (isSafePresetName (repeated (cjk, 80), {})) << "240 bytes without an extension";
    EXPECT_FALSE (isSafePresetName (repeated (cjk, 81), {}));
    folder.deleteRecursively();
}
