/*
 * Exercises the editing behaviour of the parameter-driven views by calling their mouse,
 * drag-and-drop and refresh handlers directly and reading back what was written to a
 * ViewTestProcessor. Most views are wired by hand, setting spans, parameters and parameterState as
 * their container would, and AttachedPad does this for the XY views. Besides the writes, the tests
 * check when nothing may be written: right-button gestures, presses before attachment, releases
 * that restore a rest position and calls from threads that may only store. The sample view tests
 * use recording delegates to see what reaches the owner and which file gets loaded.
 */
#include "tests/ui/GuiTestBench.h"
#include "tests/ui/views/ViewTestSupport.h"
#include "dsp/maths/NoteScale.h"
#include "ui/views/DoubleSliderView.h"
#include "ui/views/FilterResponse.h"
#include "ui/views/FreezeXYControlView.h"
#include "ui/views/MultibandCompressorBandView.h"
#include "ui/views/SampleView.h"
#include "ui/views/SimpleCurveView.h"
#include "ui/views/TableWaveshaperWindow.h"
#include "ui/views/XYControlView.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace
{
// An XY view attached to X (0..100) and Y (-1..1) as its container would.
template <typename View>
struct AttachedPad
{
    // The 100 by 200 size makes one pixel one X unit and 0.01 Y units, with Y running from +1 at
    // the top to -1 at the bottom.
    explicit AttachedPad (ViewTestProcessor& processor) : xSpan (0.0f, 100.0f, "X"), ySpan (-1.0f, 1.0f, "Y")
    {
        view.setSize (100, 200);
        view.xSpan = &xSpan;
        view.ySpan = &ySpan;
        view.xParameter = &processor.parameter ("X");
        view.yParameter = &processor.parameter ("Y");
        view.parameterState = &processor.state;
        view.readParameterValues();
    }

    ParameterSpan xSpan, ySpan;
    View view;
};
} // namespace

class DoubleSliderViewTest : public gui::GuiTest
{
};

class FreezeXYControlViewTest : public gui::GuiTest
{
};

class MultibandCompressorBandViewTest : public gui::GuiTest
{
};

class SampleViewTest : public gui::GuiTest
{
};

class SimpleCurveViewTest : public gui::GuiTest
{
};

class TableCurveWindowTest : public gui::GuiTest
{
};

class XYControlViewTest : public gui::GuiTest
{
};

TEST_F (XYControlViewTest, DragClampsReleaseRestsAndHoldKeeps)
{
    ViewTestProcessor processor;
    AttachedPad<XYControlView> pad (processor);
    auto& view = pad.view;

    view.mouseDown (mouseEventAt (view, 50.0f, 100.0f));
    EXPECT_TRUE (view.dragging);
    // Pixel 50 across a 100-pixel width is X 50 directly.
    EXPECT_FLOAT_EQ (processor.value ("X"), 50.0f);
    // A drag past the top-left corner is clamped to X 0 and Y +1.
    view.mouseDrag (mouseEventAt (view, -30.0f, -50.0f));
    EXPECT_FLOAT_EQ (processor.value ("X"), 0.0f);
    EXPECT_FLOAT_EQ (processor.value ("Y"), 1.0f);

    view.mouseDrag (mouseEventAt (view, 75.0f, 150.0f));
    // Without a hold, releasing returns both to rest, which here writes X 0 and Y -1, the bottom
    // of each range.
    view.mouseUp (mouseEventAt (view, 75.0f, 150.0f));
    EXPECT_FALSE (view.dragging);
    EXPECT_FLOAT_EQ (processor.value ("X"), 0.0f);
    EXPECT_FLOAT_EQ (processor.value ("Y"), -1.0f);

    // With editing set the position stays after release: 75 gives X 75, and 150 of 200 pixels down
    // gives Y -0.5.
    view.editing = true;
    view.mouseDown (mouseEventAt (view, 75.0f, 150.0f));
    view.mouseUp (mouseEventAt (view, 75.0f, 150.0f));
    EXPECT_FLOAT_EQ (processor.value ("X"), 75.0f);
    EXPECT_FLOAT_EQ (processor.value ("Y"), -0.5f);
}

TEST_F (XYControlViewTest, RightButtonChangesNothing)
{
    ViewTestProcessor processor;
    AttachedPad<XYControlView> pad (processor);
    auto& view = pad.view;
    // The undo manager's stored units are counted first, to show that the right-button gesture
    // adds no transaction.
    const auto transactions = processor.undoManager.getNumberOfUnitsTakenUpByStoredCommands();

    view.mouseDown (mouseEventAt (view, 10.0f, 10.0f, true));
    view.mouseDrag (mouseEventAt (view, 90.0f, 190.0f, true));
    EXPECT_FALSE (view.dragging);
    view.mouseUp (mouseEventAt (view, 90.0f, 190.0f, true));
    // The processor still holds its starting values, X 50 and Y 0.
    EXPECT_FLOAT_EQ (processor.value ("X"), 50.0f);
    EXPECT_FLOAT_EQ (processor.value ("Y"), 0.0f);
    EXPECT_EQ (processor.undoManager.getNumberOfUnitsTakenUpByStoredCommands(), transactions);

    // A right-button release still ends a left drag, without writing.
    view.mouseDown (mouseEventAt (view, 20.0f, 20.0f));
    view.mouseUp (mouseEventAt (view, 20.0f, 20.0f, true));
    EXPECT_FALSE (view.dragging);
    EXPECT_FLOAT_EQ (processor.value ("X"), 20.0f);
}

TEST_F (XYControlViewTest, ReleasingTheHoldWritesTheRestPositionOnTheNextRefresh)
{
    ViewTestProcessor processor;
    AttachedPad<XYMidiView> pad (processor);
    auto& view = pad.view;
    view.showFills = false;
    view.fillsOnlyWhileDragging = false;
    view.editing = true;
    // Rest sits at the middle of both ranges, so releasing the hold should write X 50 and Y 0.
    view.xRest = view.yRest = 0.5f;
    processor.set ("X", 90.0f);
    processor.set ("Y", 0.8f);

    // Listener thread: only stores.
    std::thread ([&view] { view.setEditing (false); }).join();
    EXPECT_FLOAT_EQ (processor.value ("X"), 90.0f);
    // The view already shows its rest position while the processor still holds 90.
    EXPECT_FLOAT_EQ (view.xProportion, 0.5f);

    // The next refresh, on the test's own thread, performs the write.
    view.refresh();
    EXPECT_FLOAT_EQ (processor.value ("X"), 50.0f);
    EXPECT_FLOAT_EQ (processor.value ("Y"), 0.0f);

    // A Y value of 0.5 within -1 to 1 is proportion 0.75; a change to an unknown parameter is
    // ignored.
    view.parameterValueChanged ("Y", 0.5f);
    EXPECT_FLOAT_EQ (view.yProportion, 0.75f);
    view.parameterValueChanged ("Other", 0.9f);
    EXPECT_FLOAT_EQ (view.yProportion, 0.75f);
}

TEST_F (FreezeXYControlViewTest, StopFollowsThePressAndReleaseWritesNoPosition)
{
    ViewTestProcessor processor;
    AttachedPad<FreezeXYControlView> pad (processor);
    auto& view = pad.view;
    // Painting before the stop parameter is attached must not touch it.
    auto image = view.createComponentSnapshot (view.getLocalBounds());
    view.stopParameter = &processor.parameter ("Stop");

    view.mouseDown (mouseEventAt (view, 80.0f, 40.0f));
    // The press raises Stop to 1 and places X at 80 as a plain press would.
    EXPECT_FLOAT_EQ (processor.value ("Stop"), 1.0f);
    EXPECT_FLOAT_EQ (processor.value ("X"), 80.0f);
    image = view.createComponentSnapshot (view.getLocalBounds());
    // The label shows the time for proportion 0.8, the pressed X.
    EXPECT_EQ (view.timeLabel->getText(), FreezeXYControlView::timeText (0.8f));

    view.mouseUp (mouseEventAt (view, 80.0f, 40.0f));
    // Release drops Stop to 0 but leaves X at 80; only the view's own proportion returns to 0.
    EXPECT_FLOAT_EQ (processor.value ("Stop"), 0.0f);
    EXPECT_FLOAT_EQ (processor.value ("X"), 80.0f);
    EXPECT_FLOAT_EQ (view.xProportion, 0.0f);
    image = view.createComponentSnapshot (view.getLocalBounds());
    // After the repaint that follows release, the time label is empty.
    EXPECT_TRUE (view.timeLabel->getText().isEmpty());
}

TEST_F (DoubleSliderViewTest, BandDragNarrowsAgainstTheEdgeAndRightClicksDoNothing)
{
    ViewTestProcessor processor;
    DoubleSliderView view;
    view.setSize (200, 30);
    view.lowerSpan = std::make_unique<ParameterSpan> (20.0f, 20000.0f, "FreqA");
    view.upperSpan = std::make_unique<ParameterSpan> (20.0f, 20000.0f, "FreqB");
    // A drag before attach writes nothing and does not crash.
    view.mouseDown (mouseEventAt (view, 100.0f, 10.0f));
    view.mouseUp (mouseEventAt (view, 100.0f, 10.0f));

    view.lowerParameter = &processor.parameter ("FreqA");
    view.upperParameter = &processor.parameter ("FreqB");
    view.parameterState = &processor.state;
    view.lowerProportion = 0.2f;
    // On 200 pixels the band runs from pixel 40 to 120, so a press at 80 lands between its ends.
    view.upperProportion = 0.6f;

    view.mouseDown (mouseEventAt (view, 80.0f, 10.0f));
    EXPECT_EQ (view.dragMode, DoubleSliderView::dragBoth);
    // Moving 40 pixels left shifts both ends by 0.2: lower reaches 0 and upper 0.4, and the
    // written frequencies follow the spans.
    view.mouseDrag (mouseEventAt (view, 40.0f, 10.0f));
    EXPECT_FLOAT_EQ (view.lowerProportion, 0.0f);
    EXPECT_NEAR (view.upperProportion, 0.4f, 1.0e-6f);
    EXPECT_NEAR (processor.value ("FreqA"), 20.0f, 0.01f);
    EXPECT_NEAR (processor.value ("FreqB"), frequencyAtProportion (0.4f, view.upperSpan->start, view.upperSpan->end), 0.05f);
    // A further drag left cannot move lower past 0, so the band narrows until upper meets it at 0.
    view.mouseDrag (mouseEventAt (view, -100.0f, 10.0f));
    EXPECT_FLOAT_EQ (view.upperProportion, 0.0f);
    view.mouseUp (mouseEventAt (view, -100.0f, 10.0f));
    EXPECT_EQ (view.dragMode, DoubleSliderView::noDrag);

    const auto lower = processor.value ("FreqA");
    // A right-button press, drag and release leave no drag mode and the lower frequency as it was.
    view.mouseDown (mouseEventAt (view, 150.0f, 10.0f, true));
    view.mouseDrag (mouseEventAt (view, 180.0f, 10.0f, true));
    view.mouseUp (mouseEventAt (view, 180.0f, 10.0f, true));
    EXPECT_EQ (view.dragMode, DoubleSliderView::noDrag);
    EXPECT_FLOAT_EQ (processor.value ("FreqA"), lower);
}

TEST_F (MultibandCompressorBandViewTest, ThresholdsStayInOrderAndMoveTogetherFromBetween)
{
    ViewTestProcessor processor;
    MultibandCompressorBandView view;
    view.setSize (40, 600); // 10 px per dB over -60..0
    view.lowerParameter = &processor.parameter ("Lower");
    view.upperParameter = &processor.parameter ("Upper");
    view.parameterState = &processor.state;

    // Grab the upper line (-20 dB at y 200) and pull it to -50 dB.
    view.mouseDown (mouseEventAt (view, 20.0f, 200.0f));
    // A press on one line starts a single drag entry.
    ASSERT_EQ (view.dragEntries.size(), 1u);
    view.mouseDrag (mouseEventAt (view, 20.0f, 500.0f));
    EXPECT_NEAR (processor.value ("Upper"), -50.0f, 0.01f);
    // Pulling the upper line below -40 dB takes the lower threshold with it, so the upper never
    // sits under the lower.
    EXPECT_NEAR (processor.value ("Lower"), -50.0f, 0.01f);
    view.mouseUp (mouseEventAt (view, 20.0f, 500.0f));
    EXPECT_TRUE (view.dragEntries.empty());

    processor.set ("Lower", -40.0f);
    processor.set ("Upper", -20.0f);
    view.mouseDown (mouseEventAt (view, 20.0f, 300.0f)); // -30 dB, between
    // A press between the lines starts one drag entry for each.
    EXPECT_EQ (view.dragEntries.size(), 2u);
    // 50 pixels up is +5 dB for both: -20 becomes -15 and -40 becomes -35.
    view.mouseDrag (mouseEventAt (view, 20.0f, 250.0f));
    EXPECT_NEAR (processor.value ("Upper"), -15.0f, 0.01f);
    EXPECT_NEAR (processor.value ("Lower"), -35.0f, 0.01f);
}

TEST_F (TableCurveWindowTest, RefreshTakesProducerChangesAndClampsThePosition)
{
    WavetableWindow view;
    view.setSize (200, 100);
    // Four tables of 400 samples, every sample 0.25.
    std::vector<float> tables (4 * 400, 0.25f);
    std::int32_t count = 4;
    bool changed = true;
    // A live position of 5, past the last table.
    std::atomic<float> position { 5.0f };
    view.tableData = tables.data();
    view.tableCount = &count;
    view.tablesChanged = &changed;
    view.livePosition = &position;
    // The refresh reads the table count and clears the changed flag it was handed.
    view.refreshFromProducer();
    EXPECT_FALSE (changed);
    EXPECT_EQ (view.numTables, 4u);
    EXPECT_EQ (view.numCurves, 4u);
    // A live position past the end draws the last table instead of reading past it.
    const auto image = view.createComponentSnapshot (view.getLocalBounds());
    EXPECT_FALSE (view.currentPath.isEmpty());
    EXPECT_FALSE (view.stackPath.isEmpty());

    count = 9;
    changed = true;
    view.refreshFromProducer();
    // With 9 tables only 6 curves are kept.
    EXPECT_EQ (view.numCurves, 6u);
}

TEST_F (SimpleCurveViewTest, PointCountIsLimitedToTheArray)
{
    SimpleCurveView view;
    view.setSize (100, 100);
    std::array<std::atomic<float>, SimpleCurveView::maxPoints> live {};
    for (size_t i = 0; i < live.size(); ++i)
        live[i] = (float) i / 16.0f;
    view.livePointsSource = live.data();
    // 40 points are requested from a live array of maxPoints entries.
    view.numPoints = 40;
    view.refresh();
    // Point 15 holds 15/16, taken from the live array.
    EXPECT_FLOAT_EQ (view.points[15], 15.0f / 16.0f);
    const auto image = view.createComponentSnapshot (view.getLocalBounds());
    // Painting clears the repaint flag.
    EXPECT_FALSE (view.needsRepaint);
}

namespace
{
// Records every cursor position the view reports, one list per cursor.
struct RecordingControlDelegate : SampleControlViewDelegate
{
    void startPositionChanged (float p) override { starts.push_back (p); }
    void endPositionChanged (float p) override { ends.push_back (p); }
    void loopPositionChanged (float p) override { loops.push_back (p); }
    std::vector<float> starts, ends, loops;
};

struct RecordingDropDelegate : SampleFileDropDelegate
{
    // Counts each call, so a test can tell whether a file was opened, and accepts only readers
    // with at least one sample.
    bool canLoadFile (juce::AudioFormatReader& reader) override
    {
        ++asked;
        return reader.lengthInSamples > 0;
    }
    // Keeps the reader so the test can inspect what was loaded.
    void loadFile (std::unique_ptr<juce::AudioFormatReader> reader) override { loaded = std::move (reader); }
    int asked = 0;
    std::unique_ptr<juce::AudioFormatReader> loaded;
};

// Writes tone.wav into folder: 1000 stereo 16-bit samples at 44100 Hz of a sine at amplitude 0.5.
juce::File writeTestWav (const juce::File& folder)
{
    auto file = folder.getChildFile ("tone.wav");
    juce::AudioBuffer<float> buffer (2, 1000);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.5f * std::sin ((float) i * 0.05f));
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    // The writer is destroyed on return, which finishes the file before anything reads it.
    return file;
}
} // namespace

TEST_F (SampleViewTest, DroppedWavReachesTheDelegateAndNothingElseIsOpened)
{
    // A fresh temporary name, turned into a directory next.
    const auto folder = juce::File::createTempFile ("sample-drop");
    ASSERT_TRUE (folder.createDirectory());
    const auto wav = writeTestWav (folder);
    const auto text = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    const auto fakeWav = folder.getChildFile ("broken.wav");
    ASSERT_TRUE (fakeWav.replaceWithText ("not a wave file"));

    RecordingControlDelegate controls;
    SampleView view (&controls);
    view.setSize (300, 100);
    // The wildcard lists the formats with commas between them and no trailing comma.
    EXPECT_TRUE (view.getAudioFileWildcard().contains ("*.wav"));
    EXPECT_TRUE (view.getAudioFileWildcard().contains ("*.flac"));
    EXPECT_FALSE (view.getAudioFileWildcard().endsWith (","));

    // No delegate: not interested, and a drop loads nothing.
    EXPECT_FALSE (view.isInterestedInFileDrag ({ wav.getFullPathName() }));
    // A drop with no delegate must load nothing and not crash.
    view.filesDropped ({ wav.getFullPathName() }, 10, 10);

    RecordingDropDelegate drop;
    view.fileDropDelegate = &drop;
    EXPECT_FALSE (view.isInterestedInFileDrag ({}));
    // A text file is rejected and a WAV accepted by name alone.
    EXPECT_FALSE (view.isInterestedInFileDrag ({ text.getFullPathName() }));
    EXPECT_TRUE (view.isInterestedInFileDrag ({ wav.getFullPathName() }));
    EXPECT_EQ (drop.asked, 0); // deciding interest opens no file

    view.filesDropped ({}, 10, 10);
    // An empty drop and a file named .wav that holds text both load nothing.
    view.filesDropped ({ fakeWav.getFullPathName() }, 10, 10);
    EXPECT_EQ (drop.loaded, nullptr);

    view.fileDragEnter ({ wav.getFullPathName() }, 10, 10);
    EXPECT_TRUE (view.fileDragOver);
    view.filesDropped ({ wav.getFullPathName() }, 10, 10);
    EXPECT_FALSE (view.fileDragOver);
    ASSERT_NE (drop.loaded, nullptr);
    EXPECT_EQ (drop.loaded->lengthInSamples, 1000);
    EXPECT_EQ (drop.loaded->numChannels, 2u);

    // The loaded reader holds the file, so it is released before the folder is deleted.
    drop.loaded.reset();
    folder.deleteRecursively();
}

TEST_F (SampleViewTest, CursorDragIsClampedAndReachesTheOwner)
{
    RecordingControlDelegate owner;
    SampleView view (&owner);
    view.setSize (300, 100);
    auto& start = *view.window->controls->cursors[SampleControlView::startCursor];
    // A press 2 pixels into the start cursor starts its drag.
    start.mouseDown (mouseEventAt (start, 2.0f, 50.0f));
    EXPECT_TRUE (start.dragging);
    // A drag far past the 300-pixel width reports a single start position, clamped to 1.
    start.mouseDrag (mouseEventAt (start, 900.0f, 50.0f));
    ASSERT_EQ (owner.starts.size(), 1u);
    EXPECT_FLOAT_EQ (owner.starts[0], 1.0f);
    start.mouseUp (mouseEventAt (start, 900.0f, 50.0f));
    EXPECT_FALSE (start.dragging);

    // A reversed row at view start 0 begins at the end of the sample and walks back.
    std::vector<float> samples (8000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (float) i / 8000.0f;
    auto& row = *view.window->waveforms[0];
    row.samples = samples.data();
    row.numSamples = samples.size();
    // Reversing recomputes the row from the samples set just before.
    view.setReversed (true);
    // The first column starts at position 8000, the sample's end, and later columns lie before it.
    EXPECT_FLOAT_EQ (row.positions[0], 8000.0f);
    EXPECT_LT (row.positions[1], row.positions[0]);
    EXPECT_FALSE (row.interpolated);
    // The first column's maximum is near 1, the value the ramp reaches at the sample's end.
    EXPECT_NEAR (row.maxima[0], 1.0f, 1.0e-3f);
}
