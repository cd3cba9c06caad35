// A second instance's save, through the bundle in a window: the file another instance (or the
// user) put into the user folder after this instance listed it is not replaced without a
// question. The host is read along: once it reports the window open (the instance has listed
// its presets), the test puts the file there, then lets the host go on.

#include "../HostFixture.h"

#include <cstdlib>
#include <functional>

namespace
{
struct ReadAlongRun
{
    int exitCode = -1;
    juce::String output;
};

// Runs the editor with HOME at home; when the host reports its window open, calls atOpen and
// then makes the file go (which the steps wait for).
ReadAlongRun runReadingAlong (const juce::File& home, const juce::File& go, const juce::StringArray& steps,
                              const std::function<void()>& atOpen)
{
    ReadAlongRun run;
    juce::StringArray command { "env", "HOME=" + home.getFullPathName(), "COBALT_PRINT_ASSERTIONS=1",
                                hosttest::hostTool().getFullPathName(), "editor", hosttest::bundle().getFullPathName() };
    command.addArray (steps);
    juce::ChildProcess process;
    if (! process.start (hosttest::throughShell (command), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    // A byte at a time: a larger read waits until it is full.
    bool opened = false;
    juce::MemoryOutputStream early;
    char byte = 0;
    while (! opened && process.readProcessOutput (&byte, 1) == 1)
    {
        early.writeByte (byte);
        opened = byte == '\n' && early.toString().contains ("open: ");
    }
    run.output = early.toString();

    if (opened)
    {
        atOpen();
        go.replaceWithText ("go");
    }

    run.output += process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

juce::File presetFolderOf (const juce::File& home)
{
    return home.getChildFile ("Documents/TORVIN/TORVIN Cobalt Drift/Presets");
}
} // namespace

TEST (EditorInHostSecondInstance, ASaveDoesNotReplaceAnotherInstancesFileWithoutAQuestion)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display: test.sh runs these tests under xvfb-run";

    const auto shots = juce::File (COBALT_SNAPSHOT_DIR).getChildFile ("host-editor").getChildFile ("second-instance");
    shots.createDirectory();

    // SAVE AS... on the browser's bottom row, then the dialog's SAVE (the name is the loaded
    // preset's, SUBTLE LOWER VOICE).
    const auto stepsFor = [&] (const juce::File& go, const juce::String& shotName)
    {
        return juce::StringArray { "--wait-for", go.getFullPathName(), "--browser", "--click", "0.38,0.94", "--click", "0.37,0.685",
                                   "--shot", shots.getChildFile (shotName + ".png").getFullPathName() };
    };

    struct Row
    {
        const char* name;
        bool otherFileFirst; // another instance saved the name after this one listed the folder
    };

    for (const auto& row : { Row { "nothing there: the save goes through", false }, Row { "another instance's file", true } })
    {
        SCOPED_TRACE (row.name);
        const auto home = juce::File::createTempFile ("cobalt-second-instance");
        ASSERT_TRUE (home.createDirectory());
        const auto go = home.getChildFile ("go");
        const auto target = presetFolderOf (home).getChildFile ("Subtle Lower Voice.cdprs");
        const juce::String theirs ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Amount</key><real>43</real></dict></plist>\n");

        const auto run = runReadingAlong (home, go, stepsFor (go, row.otherFileFirst ? "question" : "saved"), [&]
        {
            if (row.otherFileFirst)
            {
                presetFolderOf (home).createDirectory();
                target.replaceWithData (theirs.toRawUTF8(), theirs.getNumBytesAsUTF8());
            }
        });

        if (run.exitCode == 3)
            GTEST_SKIP() << "the plug-in has no editor";
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_FALSE (run.output.contains ("assertion failed")) << run.output;

        const auto saved = juce::RangedDirectoryIterator (presetFolderOf (home), false, "*.cdprs");
        juce::StringArray files;
        for (const auto& entry : saved)
            files.add (entry.getFile().getFileName());

        if (row.otherFileFirst)
        {
            EXPECT_EQ (files, juce::StringArray ("Subtle Lower Voice.cdprs"));
            EXPECT_EQ (target.loadFileAsString(), theirs) << "the other instance's preset was replaced without a question";
        }
        else
        {
            // The clicks reach the dialog: without a file in the way, the preset is saved.
            EXPECT_EQ (files, juce::StringArray ("SUBTLE LOWER VOICE.cdprs")) << run.output;
        }

        home.deleteRecursively();
    }
}
