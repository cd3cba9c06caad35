// Stars as a musician clicks them, through the bundle in a window, with the settings of a HOME
// of the test's own: another process holding the settings lock, another instance changing or
// deleting what this window shows. The test reads the host's output along and, at a step it
// names, does what the other instance does, then lets the host go on.

#include "EditorWindowRun.h"

#include <cstdlib>
#include <functional>

using namespace editorwindow;

namespace
{
const char* const presetText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Categories</key>"
                               "<array><string>for leads</string></array></dict></plist>\n";

// The browser's spots at the size the editor opens at: the USER folder, and the star and the
// middle of the first and second preset rows.
const juce::String userFolder = "0.15,0.32", favouritesFolder = "0.15,0.376", firstStar = "0.372,0.23", secondStar = "0.372,0.306";
const juce::Rectangle<float> firstStarArea { 0.35f, 0.2f, 0.045f, 0.06f };

struct Home
{
    Home()
    {
        folder = juce::File ("~").getNonexistentChildFile ("favourites-window", {});
        folder.createDirectory();
        presets().createDirectory();
        settings().getParentDirectory().createDirectory();
    }

    ~Home() { folder.deleteRecursively(); }

    juce::File presets() const { return folder.getChildFile ("Documents/TORVIN/TORVIN Cobalt Drift/Presets"); }
    juce::File settings() const { return folder.getChildFile (".config/TORVIN/TORVIN Cobalt Drift.settings"); }
    juce::File lock() const { return settings().getSiblingFile (settings().getFileName() + ".lock"); }
    juce::File shot (const juce::String& name) const { return folder.getChildFile (name + ".png"); }
    juce::File go() const { return folder.getChildFile ("go"); }

    void keep (const juce::String& favourites) const
    {
        settings().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"favourites\" val=\""
                                    + favourites.replace ("\n", "&#10;") + "\"/>\n</PROPERTIES>\n");
    }

    juce::String kept() const
    {
        const auto text = settings().loadFileAsString();
        return text.fromFirstOccurrenceOf ("name=\"favourites\" val=\"", false, false).upToFirstOccurrenceOf ("\"", false, false)
            .replace ("&#10;", "\n");
    }

    juce::File folder;
    int fileSizeLimitKiB = 0; // when set, the host may write no larger file (a nearly full disk)
};

// Runs the editor with HOME at home and the steps; when a line of the host's output starts with
// at (when given), calls atLine, then makes home's go file (which the steps may wait for).
HostRun runWithHome (const Home& home, const juce::StringArray& steps, const juce::String& at = {},
                     const std::function<void()>& atLine = {})
{
    HostRun run;
    if (std::getenv ("DISPLAY") == nullptr)
    {
        run.exitCode = 4;
        return run;
    }

    juce::StringArray command;

    if (home.fileSizeLimitKiB > 0)
        command.addArray ({ "bash", "-c", "trap '' XFSZ; ulimit -f " + juce::String (home.fileSizeLimitKiB) + "; exec \"$@\"", "bash" });

    command.addArray ({ "env", "HOME=" + home.folder.getFullPathName(), "COBALT_PRINT_ASSERTIONS=1",
                        hosttest::hostTool().getFullPathName(), "editor", hosttest::bundle().getFullPathName() });
    command.addArray (steps);
    juce::ChildProcess process;
    if (! process.start (hosttest::throughShell (command), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    if (at.isNotEmpty())
    {
        // A byte at a time: a larger read waits until it is full.
        juce::MemoryOutputStream line;
        char byte = 0;
        while (process.readProcessOutput (&byte, 1) == 1)
        {
            run.output += juce::String::charToString ((juce::juce_wchar) (unsigned char) byte);
            if (byte != '\n')
            {
                line.writeByte (byte);
                continue;
            }
            const auto started = line.toString().startsWith (at);
            line.reset();
            if (started)
            {
                atLine();
                home.go().replaceWithText ("go");
                break;
            }
        }
    }

    run.output += process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

#define RUN_WITH_HOME_OR_SKIP(run, ...)                                                            \
    const auto run = runWithHome (__VA_ARGS__);                                                     \
    SKIP_OR_EXPECT_CLEAN_RUN (run)

bool onScreenSize (const HostRun& run)
{
    return run.values ("open")[0] == "720x330";
}

// Whether the editor opens at the size the spots are for on this screen (asked once).
bool opensAtDesignSize()
{
    static const bool opens = [] { return onScreenSize (runEditor ({})); }();
    return opens;
}

#define SKIP_UNLESS_AT_DESIGN_SIZE()                                                                 \
    if (std::getenv ("DISPLAY") == nullptr || ! opensAtDesignSize())                                \
    GTEST_SKIP() << "needs an X display where the editor opens at 720x330 (the spots are for that size)"
} // namespace

// Another process holds the settings lock while the musician stars A1: the window is never held
// (the click only records the star), the star shows at once, and it is written once the lock is
// free.
TEST (FavouritesInWindow, AStarWithTheLockHeldNeverFreezesTheWindow)
{
    SKIP_UNLESS_AT_DESIGN_SIZE();
    const Home home;
    home.presets().getChildFile ("A1.cdprs").replaceWithText (presetText);
    // The holder lets go once the window showed the star.
    juce::ChildProcess holder;
    ASSERT_TRUE (holder.start (juce::StringArray { "flock", home.lock().getFullPathName(), "sh", "-c",
                                                   "while [ ! -e \"$0\" ]; do sleep 0.02; done", home.shot ("starred").getFullPathName() }));
    for (int waited = 0; ! home.lock().exists() && waited < 5000; waited += 10)
        juce::Thread::sleep (10);

    // Until the settings are written: no file keeps them before the star.
    RUN_WITH_HOME_OR_SKIP (run, home, { "--browser", "--click", userFolder, "--shot", home.shot ("before").getFullPathName(),
                                        "--click", firstStar, "--shot", home.shot ("starred").getFullPathName(),
                                        "--wait-for", home.settings().getFullPathName() });
    holder.waitForProcessToFinish (10000);

    const auto stalls = run.values ("stall");
    ASSERT_EQ (stalls.size(), 2) << run.output;
    std::cout << "longest stall of the star click with the lock held: " << stalls[1] << " ms\n";
    EXPECT_LT (stalls[1].getDoubleValue(), 100.0) << "the click waited for the lock";
    EXPECT_GT (differingShare (home.shot ("before"), home.shot ("starred"), firstStarArea), 0.05) << "the star does not show";
    EXPECT_EQ (home.kept(), "USER/A1\n") << "the star was not written once the lock was free";
}

// The settings keep A1 alone. While the window shows its star, another instance takes it away
// (the text left empty), or the key or the whole file goes: closing and opening the browser shows
// no star, and the next star (A2) writes only itself.
TEST (FavouritesInWindow, ARescanShowsThatAnotherInstanceTookTheLastStarAway)
{
    SKIP_UNLESS_AT_DESIGN_SIZE();
    struct Row
    {
        const char* name;
        std::function<void (const Home&)> takeAway;
    };

    const Row rows[] = {
        { "the text left empty", [] (const Home& home) { home.keep (""); } },
        { "the key gone", [] (const Home& home) { home.settings().replaceWithText ("<PROPERTIES><VALUE name=\"other\" val=\"kept\"/></PROPERTIES>"); } },
        { "the file deleted", [] (const Home& home) { home.settings().deleteFile(); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const Home home;
        for (const auto* name : { "A1", "A2" })
            home.presets().getChildFile (juce::String (name) + ".cdprs").replaceWithText (presetText);
        home.keep ("USER/A1\n");

        RUN_WITH_HOME_OR_SKIP (run, home, { "--browser", "--click", userFolder, "--shot", home.shot ("shown").getFullPathName(),
                                            "--wait-for", home.go().getFullPathName(), "--browser", "--browser", "--click", userFolder,
                                            "--shot", home.shot ("reopened").getFullPathName(), "--click", secondStar },
                               "shot: ", [&] { row.takeAway (home); });

        EXPECT_GT (differingShare (home.shot ("shown"), home.shot ("reopened"), firstStarArea), 0.05) << "A1 still shows its star";
        EXPECT_EQ (home.kept(), "USER/A2\n");
    }
}

// Another instance (a second host process, same user) stars A1 and A2 while this window is open:
// the browser shows both stars when it opens next, and at once when it is open already.
TEST (FavouritesInWindow, StarsAnotherProcessGaveShowWhenTheBrowserOpensAndWhileItIsOpen)
{
    SKIP_UNLESS_AT_DESIGN_SIZE();
    const juce::Rectangle<float> secondStarArea { 0.35f, 0.276f, 0.045f, 0.06f };

    // The steps before the other instance stars, with the picture without stars last, and after.
    struct Row
    {
        const char* name;
        bool closeFirst;
    };

    for (const auto& row : { Row { "the browser opened next", true }, Row { "the browser open", false } })
    {
        SCOPED_TRACE (row.name);
        const Home home;
        for (const auto* name : { "A1", "A2" })
            home.presets().getChildFile (juce::String (name) + ".cdprs").replaceWithText (presetText);

        const auto ready = home.shot (row.closeFirst ? "closed" : "before");
        juce::StringArray steps { "--browser", "--click", userFolder, "--shot", home.shot ("before").getFullPathName() };
        if (row.closeFirst)
            steps.addArray ({ "--browser", "--shot", ready.getFullPathName() });
        steps.addArray ({ "--wait-for", home.go().getFullPathName() });
        if (row.closeFirst)
            steps.add ("--browser");
        steps.addArray ({ "--shot", home.shot ("after").getFullPathName() });

        HostRun other;
        RUN_WITH_HOME_OR_SKIP (run, home, steps, "shot: " + ready.getFullPathName(), [&] {
            other = runWithHome (home, { "--browser", "--click", userFolder, "--click", firstStar, "--click", secondStar });
        });
        ASSERT_EQ (other.exitCode, 0) << other.output;
        ASSERT_EQ (home.kept(), "USER/A1\nUSER/A2\n") << "the other instance wrote no stars";

        EXPECT_GT (differingShare (home.shot ("before"), home.shot ("after"), firstStarArea), 0.05) << "A1's star does not show";
        EXPECT_GT (differingShare (home.shot ("before"), home.shot ("after"), secondStarArea), 0.05) << "A2's star does not show";
    }
}

// Another instance deletes P4 while this window lists it: a click on its star is refused, the
// list is read again (the row goes), and the settings keep no star for a preset that is gone.
TEST (FavouritesInWindow, AStarForAPresetAnotherInstanceDeletedIsRefused)
{
    SKIP_UNLESS_AT_DESIGN_SIZE();
    const Home home;
    for (const auto* name : { "A1", "P4" })
        home.presets().getChildFile (juce::String (name) + ".cdprs").replaceWithText (presetText);

    RUN_WITH_HOME_OR_SKIP (run, home, { "--browser", "--click", userFolder, "--shot", home.shot ("listed").getFullPathName(),
                                        "--wait-for", home.go().getFullPathName(), "--click", secondStar, "--shot", home.shot ("clicked").getFullPathName() },
                           "shot: ", [&] { home.presets().getChildFile ("P4.cdprs").deleteFile(); });

    EXPECT_FALSE (home.kept().contains ("P4")) << home.kept();
    // The second row (P4) is empty now: it matches the empty space below the rows.
    EXPECT_GT (differingShare (home.shot ("listed"), home.shot ("clicked"), { 0.35f, 0.28f, 0.6f, 0.05f }), 0.05) << "P4 is still listed";
}

// A1, starred, is deleted while another process holds the settings lock past the time a star is
// tried for: no notice about the star of a preset that is gone, and once the lock is free its key
// goes, so a preset saved later under the name has no star.
TEST (FavouritesInWindow, ADeletedPresetsStarGoesEvenWhileTheLockIsHeld)
{
    SKIP_UNLESS_AT_DESIGN_SIZE();
    const Home home;
    home.presets().getChildFile ("A1.cdprs").replaceWithText (presetText);
    home.presets().getChildFile ("B2.cdprs").replaceWithText (presetText);
    home.keep ("USER/A1\n");
    juce::ChildProcess holder;
    ASSERT_TRUE (holder.start (juce::StringArray { "flock", home.lock().getFullPathName(), "sh", "-c",
                                                   "while [ ! -e \"$0\" ]; do sleep 0.02; done", home.shot ("waited").getFullPathName() }));
    for (int waited = 0; ! home.lock().exists() && waited < 5000; waited += 10)
        juce::Thread::sleep (10);

    // A1 loads, DELETE along the bottom row, the question's DELETE; then past the 5 seconds a star
    // is tried for.
    RUN_WITH_HOME_OR_SKIP (run, home, { "--browser", "--click", userFolder, "--click", "0.6,0.23", "--click", "0.63,0.94",
                                        "--click", "0.4,0.6", "--shot", home.shot ("deleted").getFullPathName(), "--wait", "5600",
                                        "--shot", home.shot ("waited").getFullPathName(), "--wait", "2500" });
    holder.waitForProcessToFinish (10000);

    ASSERT_FALSE (home.presets().getChildFile ("A1.cdprs").exists()) << "nothing was deleted";
    EXPECT_LT (differingShare (home.shot ("deleted"), home.shot ("waited")), 0.01) << "a notice about the star of a preset that is gone";
    EXPECT_EQ (home.kept(), "") << "the deleted preset's key stayed";
}

// A name whose file name leaves no room for the save's temporary name (79 CJK characters, 243
// bytes with the extension) is refused by the dialog before SAVE, which says why; 78 characters
// are a name that saves.
TEST (FavouritesInWindow, TheSaveAsDialogRefusesANameThatCannotBeSaved)
{
    SKIP_UNLESS_AT_DESIGN_SIZE();
    const auto cjk = [] (int count) { return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe6\x97\xa5"), count); };

    struct Row
    {
        const char* name;
        int characters;
        bool saves;
    };

    juce::File refusedShot, acceptedShot;

    for (const auto& row : { Row { "79 characters", 79, false }, Row { "78 characters", 78, true } })
    {
        SCOPED_TRACE (row.name);
        const Home home;
        {
            // Written in place: the framework's own replacing goes through a longer temporary name.
            juce::FileOutputStream out (home.presets().getChildFile (cjk (row.characters) + ".cdprs"));
            ASSERT_TRUE (out.openedOk());
            out.writeText (presetText, false, false, nullptr);
        }
        const auto before = home.presets().getChildFile (cjk (row.characters) + ".cdprs").getLastModificationTime();
        juce::Thread::sleep (1100);
        const auto shot = juce::File ("~").getChildFile (juce::String (row.characters) + "-dialog.png");

        // The preset loads, SAVE AS... fills in its name, SAVE, then the question's REPLACE.
        RUN_WITH_HOME_OR_SKIP (run, home, { "--browser", "--click", userFolder, "--click", "0.6,0.23", "--click", "0.38,0.94",
                                            "--shot", shot.getFullPathName(), "--click", "0.372,0.658", "--click", "0.397,0.573" });

        const auto after = home.presets().getChildFile (cjk (row.characters) + ".cdprs").getLastModificationTime();
        EXPECT_EQ (after != before, row.saves) << run.output;
        (row.saves ? acceptedShot : refusedShot) = shot;
    }

    // The refused name's dialog says why in place of its title.
    EXPECT_GT (differingShare (refusedShot, acceptedShot, { 0.3f, 0.37f, 0.4f, 0.06f }), 0.02) << "the dialog did not say why";
}

// In FAVOURITES, with A1, A2 and A3 starred: a double-click on A1's star, and a click there with
// a second click 0.3 s later ("put it back"), change A1 alone. The row whose star was taken away
// stays, hollow, so the second press lands on it and not on A2 sliding up under the pointer.
TEST (FavouritesInWindow, ASecondClickInFavouritesLandsOnTheSameRow)
{
    SKIP_UNLESS_AT_DESIGN_SIZE();
    const Home home;

    for (const auto* name : { "A1", "A2", "A3" })
        home.presets().getChildFile (juce::String (name) + ".cdprs").replaceWithText (presetText);

    home.keep ("USER/A1\nUSER/A2\nUSER/A3\n");
    const auto sortedKept = [&home]
    {
        auto lines = juce::StringArray::fromLines (home.kept().trimEnd());
        lines.sort (false);
        return lines.joinIntoString ("\n");
    };

    RUN_WITH_HOME_OR_SKIP (run, home, { "--browser", "--click", favouritesFolder, "--shot", home.shot ("favourites").getFullPathName(),
                                        "--double-click", firstStar, "--wait", "1000",
                                        "--click", firstStar, "--wait", "600", "--shot", home.shot ("hollow").getFullPathName(),
                                        "--click", firstStar, "--shot", home.shot ("starred-again").getFullPathName() });
    EXPECT_EQ (sortedKept(), "USER/A1\nUSER/A2\nUSER/A3");
    EXPECT_GT (differingShare (home.shot ("favourites"), home.shot ("hollow"), firstStarArea), 0.05) << "the row went or its star did not change";
    // Under the pointer the star is drawn lighter, but filled again.
    EXPECT_GT (differingShare (home.shot ("hollow"), home.shot ("starred-again"), firstStarArea), 0.05) << "the second click missed A1";

    // Kept for a look at what the window showed.
    const auto shots = juce::File (COBALT_SNAPSHOT_DIR).getChildFile ("favourites-window");
    shots.createDirectory();

    for (const auto* name : { "favourites", "hollow", "starred-again" })
        home.shot (name).copyFileTo (shots.getChildFile (juce::String (name) + ".png"));
}

// The disk has room for less than the settings would take (here a file-size limit on the
// host): a star is refused at once with the reason, and the settings keep every byte they had.
TEST (FavouritesInWindow, AStarTheDiskCannotTakeSaysWhyAndLosesNothing)
{
    SKIP_UNLESS_AT_DESIGN_SIZE();
    Home home;
    home.presets().getChildFile ("A1.cdprs").replaceWithText (presetText);
    juce::String many;

    for (int i = 0; i < 2000; ++i)
        many << "USER/A preset kept from an earlier session, number " << i << "\n";

    home.keep (many);
    const auto before = home.settings().loadFileAsString();
    ASSERT_GT (before.getNumBytesAsUTF8(), 110u * 1024u);
    home.fileSizeLimitKiB = 100;

    RUN_WITH_HOME_OR_SKIP (run, home, { "--browser", "--click", userFolder, "--shot", home.shot ("before").getFullPathName(),
                                        "--click", firstStar, "--shot", home.shot ("refused").getFullPathName() });
    EXPECT_EQ (home.settings().loadFileAsString(), before) << "the settings changed";
    EXPECT_EQ (home.settings().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 2) << "the settings, the lock and nothing else";
    EXPECT_GT (differingShare (home.shot ("before"), home.shot ("refused")), 0.02) << "no notice";

    const auto shots = juce::File (COBALT_SNAPSHOT_DIR).getChildFile ("favourites-window");
    shots.createDirectory();
    home.shot ("refused").copyFileTo (shots.getChildFile ("disk-cannot-take-the-star.png"));
}

// A settings file a dotfiles merge left with a marker after its closing tag: the window shows the
// kept star, the browser says once that the file was damaged (the notice goes with its OK, and
// does not come back when the browser opens again), the damaged bytes are kept aside whole and
// the settings file holds what was recovered.
TEST (FavouritesInWindow, ADamagedSettingsFileIsToldOnceAndKeepsItsStar)
{
    SKIP_UNLESS_AT_DESIGN_SIZE();
    const Home home;
    home.presets().getChildFile ("A1.cdprs").replaceWithText (presetText);
    const juce::String damaged ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"favourites\" val=\"USER/A1&#10;\"/>\n"
                                "  <VALUE name=\"other\" val=\"kept\"/>\n</PROPERTIES>\n>>>>>>> theirs\n");
    ASSERT_TRUE (home.settings().replaceWithData (damaged.toRawUTF8(), damaged.getNumBytesAsUTF8()));
    const auto ok = "0.5,0.66";

    RUN_WITH_HOME_OR_SKIP (run, home, { "--browser", "--wait", "300", "--shot", home.shot ("notice").getFullPathName(), "--click", ok,
                                        "--click", userFolder, "--shot", home.shot ("told").getFullPathName(), "--browser", "--browser",
                                        "--click", userFolder, "--wait", "300", "--shot", home.shot ("again").getFullPathName() });

    EXPECT_GT (differingShare (home.shot ("notice"), home.shot ("told")), 0.05) << "no notice, or it did not go";
    EXPECT_LT (differingShare (home.shot ("told"), home.shot ("again")), 0.01) << "told twice";
    EXPECT_EQ (home.settings().getSiblingFile (home.settings().getFileName() + ".damaged").loadFileAsString(), damaged);
    EXPECT_EQ (home.kept(), "USER/A1\n");
    EXPECT_TRUE (home.settings().loadFileAsString().contains ("<VALUE name=\"other\" val=\"kept\"/>"));

    const auto shots = juce::File (COBALT_SNAPSHOT_DIR).getChildFile ("favourites-window");
    shots.createDirectory();
    home.shot ("notice").copyFileTo (shots.getChildFile ("damaged-settings-notice.png"));
    home.shot ("told").copyFileTo (shots.getChildFile ("damaged-settings-star-kept.png"));
}
