// The audio thread inside the plug-in's own process calls, with the host moving a parameter every
// 2 ms, the editor open, closed and open again: the host counts the allocations and mutex locks
// made on that thread inside the calls (see the host's --audio-calls). None allocates; the only
// locks are the framework's own, the same with the editor open as closed: the processor's
// callback lock once a block, and for each point that changes a parameter the parameter's
// listener lock and the parameter tree's listener lock. The editor's controls read what the
// parameters hold on their own timer and register nothing the audio thread calls.

#include "EditorWindowRun.h"

using namespace editorwindow;

namespace
{
struct Counted
{
    long blocks = -1, points = -1, allocations = -1, locks = -1;
};

Counted parse (const juce::String& text)
{
    juce::StringArray words;
    words.addTokens (text, " ", {});
    Counted counted;
    for (int i = 0; i + 1 < words.size(); i += 2)
    {
        const auto value = words[i + 1].getLargeIntValue();
        if (words[i] == "blocks")
            counted.blocks = (long) value;
        else if (words[i] == "points")
            counted.points = (long) value;
        else if (words[i] == "allocations")
            counted.allocations = (long) value;
        else if (words[i] == "locks")
            counted.locks = (long) value;
    }
    return counted;
}
} // namespace

TEST (AudioThreadInWindow, ProcessAllocatesNothingAndTakesOnlyTheFrameworksLocksEditorOpenOrClosed)
{
    constexpr int blocks = 300;
    const auto count = juce::String (blocks);
    RUN_EDITOR_OR_SKIP (run, { "--audio-calls", count, "--close", "--audio-calls", count, "--reopen", "--audio-calls", count });

    const auto lines = run.values ("audio calls");
    ASSERT_EQ (lines.size(), 3) << run.output;
    if (lines[0] == "not counted")
        GTEST_SKIP() << "a sanitizer build of the host counts nothing";

    const char* const when[] = { "editor open", "editor closed", "editor open again" };
    std::vector<Counted> runs;
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (when[i]);
        const auto counted = parse (lines[i]);
        ASSERT_EQ (counted.blocks, blocks) << run.output;
        // 256 samples at 48 kHz with a point every 96 samples.
        EXPECT_GE (counted.points, blocks * 2);
        EXPECT_EQ (counted.allocations, 0) << lines[i];
        // The callback lock, and two for each point at most (a point whose value a parameter
        // already holds notifies nobody).
        EXPECT_GE (counted.locks, blocks) << lines[i];
        EXPECT_LE (counted.locks, blocks + 2 * counted.points) << lines[i];
        runs.push_back (counted);
    }
    // The host draws the same points each time: the editor adds no lock and takes none away.
    EXPECT_EQ (runs[0].locks, runs[1].locks);
    EXPECT_EQ (runs[1].locks, runs[2].locks);
}
