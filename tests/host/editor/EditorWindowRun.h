#pragma once

// Running the test host's editor command from a test: the host opens the bundle's editor in a
// window on the X display and runs the steps; the test reads back what it printed and the
// screenshots it wrote.

#include "../HostFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace editorwindow
{
struct HostRun
{
    int exitCode = -1;
    juce::String output;

    // The values of every line starting with key, in order.
    juce::StringArray values (const juce::String& key) const
    {
        juce::StringArray found, lines;
        lines.addLines (output);
        for (const auto& line : lines)
            if (line.startsWith (key + ": "))
                found.add (line.fromFirstOccurrenceOf (": ", false, false).trim());
        return found;
    }
};

// Runs the host's editor command with the steps, the plug-in printing every failing assertion
// of its own code, and the environment's NAME=value settings added; exit code 4 when there is
// no display, 128 plus the signal's number when one ended the host (which then printed the
// backtrace of every thread).
inline HostRun runEditor (const juce::StringArray& steps, const juce::StringArray& environment = {})
{
    HostRun run;
    if (std::getenv ("DISPLAY") == nullptr)
    {
        run.exitCode = 4;
        return run;
    }
    juce::StringArray command { "env", "COBALT_PRINT_ASSERTIONS=1" };
    command.addArray (environment);
    command.addArray ({ hosttest::hostTool().getFullPathName(), "editor", hosttest::bundle().getFullPathName() });
    command.addArray (steps);
    juce::ChildProcess process;
    if (! process.start (hosttest::throughShell (command), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (300000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

// The host's steps that press these keys, one after the other.
inline juce::StringArray keys (std::initializer_list<const char*> names)
{
    juce::StringArray steps;
    for (auto* name : names)
        steps.addArray ({ "--key", name });
    return steps;
}

// Where the screenshots go: one folder per screen size.
inline juce::File shotFolder (const juce::String& screen)
{
    return juce::File (COBALT_SNAPSHOT_DIR).getChildFile ("host-editor").getChildFile (screen);
}

// The share of pixels that differ by more than a little between two screenshots of one size,
// within an area given in fractions of their size (the whole picture by default).
inline double differingShare (const juce::File& a, const juce::File& b,
                              juce::Rectangle<float> area = { 0.0f, 0.0f, 1.0f, 1.0f })
{
    const auto ia = juce::ImageFileFormat::loadFrom (a), ib = juce::ImageFileFormat::loadFrom (b);
    if (! ia.isValid() || ia.getBounds() != ib.getBounds())
        return 1.0;
    const auto pixels = area.transformedBy (juce::AffineTransform::scale ((float) ia.getWidth(), (float) ia.getHeight()))
                            .toNearestInt().getIntersection (ia.getBounds());
    if (pixels.isEmpty())
        return 1.0;
    long differing = 0;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
        {
            const auto ca = ia.getPixelAt (x, y), cb = ib.getPixelAt (x, y);
            const auto d = std::abs (ca.getRed() - cb.getRed()) + std::abs (ca.getGreen() - cb.getGreen())
                         + std::abs (ca.getBlue() - cb.getBlue());
            differing += d > 24 ? 1 : 0;
        }
    return (double) differing / (double) (pixels.getWidth() * pixels.getHeight());
}

// Two pixel colours match within a small tolerance per channel.
inline bool colourNear (juce::Colour a, juce::Colour b, int tolerance = 24)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// The rows and columns where two screenshots differ, in pixels: those where at least
// `atLeast` pixels differ (a text field's blinking caret, a line of text high, is no pop-up).
inline juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b, int atLeast = 1)
{
    std::vector<int> columns ((size_t) a.getWidth()), rows ((size_t) a.getHeight());
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! colourNear (a.getPixelAt (x, y), b.getPixelAt (x, y)))
                ++columns[(size_t) x], ++rows[(size_t) y];

    auto span = [atLeast] (const std::vector<int>& counts) {
        const auto first = std::find_if (counts.begin(), counts.end(), [atLeast] (int n) { return n >= atLeast; });
        if (first == counts.end())
            return juce::Range<int>();
        const auto last = std::find_if (counts.rbegin(), counts.rend(), [atLeast] (int n) { return n >= atLeast; });
        return juce::Range<int> ((int) (first - counts.begin()), (int) (counts.rend() - last));
    };
    const auto xs = span (columns), ys = span (rows);
    return { xs.getStart(), ys.getStart(), xs.getLength(), ys.getLength() };
}

// The user preset folder of the HOME the tests run in (the host's, too).
inline juce::File userPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("TORVIN").getChildFile ("TORVIN Cobalt Drift").getChildFile ("Presets");
}

// The screenshots of one test, in a folder of their own for each screen.
struct Shots
{
    juce::File folder;

    juce::String operator() (const juce::String& name) const { return folder.getChildFile (name + ".png").getFullPathName(); }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name + ".png"); }
};
} // namespace editorwindow

// Runs the host with the steps; skips the test where it cannot run (no display, or a
// plug-in without an editor), fails it on a host error or an assertion.
#define RUN_EDITOR_OR_SKIP(run, ...)                                                               \
    const auto run = editorwindow::runEditor (__VA_ARGS__);                                         \
    SKIP_OR_EXPECT_CLEAN_RUN (run)

// Skips the test where the host could not run (no display, or a plug-in without an editor);
// otherwise fails it on a host error or an assertion.
#define SKIP_OR_EXPECT_CLEAN_RUN(run)                                                              \
    if (run.exitCode == 4)                                                                          \
        GTEST_SKIP() << "no X display: test.sh runs these tests under xvfb-run";                    \
    if (run.exitCode == 3)                                                                          \
        GTEST_SKIP() << "the plug-in has no editor";                                                \
    ASSERT_EQ (run.exitCode, 0) << run.output;                                                      \
    EXPECT_FALSE (run.output.contains ("assertion failed")) << run.output

// Skips the test without a display or an editor; otherwise the shots' folder for this screen.
#define SHOTS_OR_SKIP(shots, name)                                                                 \
    const auto probe = editorwindow::runEditor ({});                                                \
    if (probe.exitCode == 3 || probe.exitCode == 4)                                                 \
        GTEST_SKIP() << "no display or no editor";                                                  \
    const editorwindow::Shots shots { editorwindow::shotFolder (probe.values ("screen")[0]).getChildFile (name) }
