#include "HostFixture.h"

#include <algorithm>

// The module's lifecycle through its own entry points (the test host's lifecycle command): hosts
// that load and unload it with instances made and released, and hosts and plug-in scanners
// that exit with an instance never released, while it reads its presets' categories in the
// background.
namespace
{
const juce::String scanEnd = "finished checking categories";

// 48 user presets (each factory preset twice): reading their categories takes a while.
void writeUserPresets()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                            .getChildFile ("Documents/TORVIN/TORVIN Cobalt Drift/Presets");
    ASSERT_TRUE (folder.createDirectory());
    int written = 0;

    for (int copy = 0; copy < 2; ++copy)
        for (const auto& file : juce::File (COBALT_SOURCE_DIR).getChildFile ("resources/presets").findChildFiles (juce::File::findFiles, false, "*.cdprs"))
            ASSERT_TRUE (file.copyFileTo (folder.getChildFile ("User " + juce::String (++written) + ".cdprs")));

    ASSERT_EQ (written, 48);
}

juce::StringArray lifecycle (const juce::StringArray& options, int& status)
{
    juce::StringArray args { "lifecycle", hosttest::bundle().getFullPathName() };
    args.addArray (options);
    juce::String output;
    status = hosttest::runHostTool (args, output);
    return juce::StringArray::fromLines (output.trim());
}
} // namespace

// An instance that the host terminates and never releases (a host that quits), or never even
// terminates (a plug-in scanner that exits, a host that unloads the module), must leave no
// thread of its own running into the exit or the unloading: terminate and leaving the module
// wait for the category scan, and the module's exit stops a scan that still runs before
// anything it uses goes. The exits fall before, during and after the scan, behind a clean-up of
// the host's own at exit.
TEST (ModuleLifecycle, AHostThatExitsWithoutReleasingLeavesNoScanRunning)
{
    writeUserPresets();

    struct Row
    {
        const char* name;
        const char* leave;
        const char* stageLine; // what the host prints once the instance is left at its stage
    };
    const Row rows[] = {
        { "terminated, never released", "terminated", "terminated: 1" },
        { "the module left, the instance never terminated", "module", "left the module: 1" },
        { "never terminated", "created", "left to the exit: 1" },
    };

    for (const auto& row : rows)
    {
        for (const int hold : { 0, 150, 300 })
        {
            SCOPED_TRACE (juce::String (row.name) + ", held " + juce::String (hold) + " ms");
            int status = -1;
            const auto lines = lifecycle ({ "--hold", juce::String (hold), "--leave", row.leave, "--exit-pause", "30" }, status);
            EXPECT_EQ (status, 0) << lines.joinIntoString ("\n");
            EXPECT_EQ (std::count (lines.begin(), lines.end(), scanEnd), 1) << lines.joinIntoString ("\n");

            // Stopped by terminate or by leaving the module: ended before the call returned.
            // Never stopped by the host: ended by the exit at the latest, which lets it write its end.
            const auto scanEnded = lines.indexOf (scanEnd);
            const auto stage = lines.indexOf (row.stageLine);
            EXPECT_GE (scanEnded, 0) << lines.joinIntoString ("\n");
            EXPECT_GE (stage, 0) << lines.joinIntoString ("\n");
            if (juce::String (row.leave) != "created" && scanEnded >= 0)
                EXPECT_LT (scanEnded, stage) << lines.joinIntoString ("\n");
        }
    }
}

TEST (ModuleLifecycle, LoadsAndUnloadsWithInstancesMadeAndReleased)
{
    writeUserPresets();
    int status = -1;
    const auto lines = lifecycle ({ "--loops", "6", "--hold", "20" }, status);
    EXPECT_EQ (status, 0) << lines.joinIntoString ("\n");

    // Every instance's scan ends (stopped by its release), and reports it once.
    juce::StringArray expected;
    for (int loop = 1; loop <= 6; ++loop)
        expected.addArray ({ "created: " + juce::String (loop), scanEnd, "released: " + juce::String (loop) });
    EXPECT_EQ (lines, expected);
}
