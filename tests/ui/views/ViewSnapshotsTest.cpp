/*
 * Builds each view in a fixed state, paints it over the dark palette background through the GUI
 * test bench, writes the picture under views/ and then checks a few pixels or counts
 * accent-coloured pixels. Views with parameters are wired to a ViewTestProcessor, whose parameter
 * defaults decide labels such as the filter readout, and presses come from mouseEventAt. Spans,
 * flags, atomics and sample buffers are handed to views by pointer, so each is a local kept alive
 * until its snapshot is taken. The fixture sets the editor metrics to the default size so layout
 * matches the editor.
 */
#include "tests/ui/GuiTestBench.h"
#include "tests/ui/views/ViewTestSupport.h"
#include "ui/views/CompressorWindow.h"
#include "ui/views/DecorativeShapes.h"
#include "ui/views/DoubleCompressorWindow.h"
#include "ui/views/DoubleSliderView.h"
#include "ui/views/FilterView.h"
#include "ui/views/FreezeXYControlView.h"
#include "ui/views/GranulizerView.h"
#include "ui/views/MultiCurvesComponent.h"
#include "ui/views/MultibandCompressorBandView.h"
#include "ui/views/SampleView.h"
#include "ui/views/SimpleCurveView.h"
#include "ui/views/TableWaveshaperWindow.h"
#include "ui/views/WaveshaperWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace
{
// Every picture is painted over this colour, so comparing a pixel against it finds areas a view
// left untouched.
const juce::Colour background = Palette::dark;

// Paints the component over the dark background, writes it as views/<name>.png
// under the build folder and returns the picture.
juce::Image snapshot (juce::Component& component, const juce::String& name)
{
    const auto image = gui::render (component, background);
    gui::writeSnapshot (image, "views/" + name);
    return image;
}

// Near in colour, over the opaque pictures these tests take.
bool near (juce::Colour a, juce::Colour b, int tolerance = 12)
{
    return gui::coloursNear (a, b, tolerance);
}

bool isAccent (juce::Colour c)
{
    // Uses the accent colour with a wide tolerance of 40, so antialiased edges of accent shapes
    // still count.
    return near (c, juce::Colour (0xff00b8f8), 40);
}
} // namespace

class ViewSnapshotsTest : public gui::GuiTest
{
protected:
    // LayoutMetrics of the default editor size.
    gui::ScopedEditorMetrics metrics { 330.0f };
};

TEST_F (ViewSnapshotsTest, XYPads)
{
    ViewTestProcessor processor;
    ParameterSpan xSpan (0.0f, 100.0f, "X"), ySpan (-1.0f, 1.0f, "Y");
    // Wires a pad to both spans and to the X and Y parameters, whose ranges match the spans.
    const auto attach = [&] (XYControlView& view)
    {
        view.setSize (200, 200);
        view.xSpan = &xSpan;
        view.ySpan = &ySpan;
        view.xParameter = &processor.parameter ("X");
        view.yParameter = &processor.parameter ("Y");
    };

    XYControlView pad;
    attach (pad);
    // A left press at (150, 60) should put the handle under the pointer, which the pixel check
    // below looks for.
    pad.mouseDown (mouseEventAt (pad, 150.0f, 60.0f));
    const auto dragged = snapshot (pad, "xy-control-dragging");
    // Handle centre in the accent colour.
    EXPECT_TRUE (isAccent (dragged.getPixelAt (150, 60)));

    XYMidiView midi;
    attach (midi);
    // Fills are off both always and while dragging, so only the crosshair marks the point.
    midi.showFills = false;
    midi.fillsOnlyWhileDragging = false;
    // In the 200 by 200 view, 0.25 and 0.5 place the crosshair at (50, 100).
    midi.xProportion = 0.25f;
    midi.yProportion = 0.5f;
    const auto crosshair = snapshot (midi, "xy-midi");
    EXPECT_TRUE (isAccent (crosshair.getPixelAt (50, 100)));
    EXPECT_GT (crosshair.getPixelAt (50, 20).getBrightness(), background.getBrightness()); // the crosshair's vertical bar

    FreezeXYControlView freeze;
    attach (freeze);
    freeze.stopParameter = &processor.parameter ("Stop");
    // resized() is run by hand once the stop parameter is attached, before the press.
    freeze.resized();
    freeze.mouseDown (mouseEventAt (freeze, 140.0f, 60.0f));
    const auto frozen = snapshot (freeze, "freeze-xy");
    EXPECT_TRUE (near (frozen.getPixelAt (100, 100), juce::Colours::white)); // the centre square
}

TEST_F (ViewSnapshotsTest, FilterViews)
{
    ViewTestProcessor processor;
    ParameterSpan frequencySpan (20.0f, 20000.0f, "FreqA"), resonanceSpan (-24.0f, 24.0f, "ResA");
    FilterView filter;
    filter.setSize (330, 150);
    filter.xSpan = &frequencySpan;
    filter.ySpan = &resonanceSpan;
    // ResA is set before the view is attached; FreqA keeps its default of 1000, which gives the
    // readout checked below.
    processor.set ("ResA", 12.0f);
    filter.xParameter = &processor.parameter ("FreqA");
    filter.yParameter = &processor.parameter ("ResA");
    const auto image = snapshot (filter, "filter");
    EXPECT_EQ (filter.readout->getText(), "F: 1000Hz / Q: 12.00dB");
    // Passband (0 dB line at mid-height) filled under the curve on the left, nothing above it on the right.
    EXPECT_TRUE (isAccent (image.getPixelAt (20, 80)));
    EXPECT_TRUE (near (image.getPixelAt (320, 40), background));
}

TEST_F (ViewSnapshotsTest, DoubleSlider)
{
    ViewTestProcessor processor;
    DoubleSliderView view;
    view.setSize (330, 40);
    view.lowerParameter = &processor.parameter ("FreqA");
    view.upperParameter = &processor.parameter ("FreqB");
    processor.set ("FreqA", 200.0f);
    processor.set ("FreqB", 5000.5f);
    // Thumb positions are given directly as proportions, 0.3 and 0.7 of 330 pixels (about 99 and
    // 231), while the labels are checked against the parameter values set above.
    view.lowerProportion = 0.3f;
    view.upperProportion = 0.7f;
    const auto image = snapshot (view, "double-slider");
    // x = 50 lies left of the lower thumb, 165 inside the band and 300 right of the upper thumb,
    // each sampled 4 pixels from the top.
    EXPECT_TRUE (near (image.getPixelAt (50, 4), juce::Colour (0xff54bd61)));
    EXPECT_TRUE (near (image.getPixelAt (165, 4), juce::Colour (0xff00b8f8)));
    EXPECT_TRUE (near (image.getPixelAt (300, 4), juce::Colour (0xffff6759)));
    EXPECT_EQ (view.lowerLabel->getText(), "200 Hz");
    // 5000.5 Hz rounds up to 5001.
    EXPECT_EQ (view.upperLabel->getText(), "5001 Hz");
}

TEST_F (ViewSnapshotsTest, ShapersAndCompressors)
{
    WaveshaperWindow shaper;
    shaper.setSize (200, 200);
    shaper.shape = 2;
    shaper.drive = 0.1f;
    EXPECT_GT (gui::countPixels (snapshot (shaper, "waveshaper"), isAccent), 100);

    // Four tables of 400 samples laid end to end in one buffer, table t holding t + 1 sine cycles.
    std::vector<float> tables;
    for (int t = 0; t < 4; ++t)
        for (int j = 0; j < 400; ++j)
            tables.push_back (std::sin (juce::MathConstants<float>::twoPi * (float) j / 400.0f * (float) (t + 1)));
    // count, changed and position are handed to each window by pointer, so they are declared
    // outside the loop and outlive both windows.
    std::int32_t count = 4;
    bool changed = true;
    std::atomic<float> position { 0.4f };
    for (bool stacked : { false, true })
    {
        std::unique_ptr<TableCurveWindow> window;
        if (stacked)
            window = std::make_unique<WavetableWindow>();
        else
            window = std::make_unique<TableWaveshaperWindow>();
        window->setSize (300, 200);
        window->tableData = tables.data();
        window->tableCount = &count;
        window->tablesChanged = &changed;
        window->livePosition = &position;
        // The changed flag is raised again before each window's refresh.
        changed = true;
        window->refreshFromProducer();
        const auto image = snapshot (*window, stacked ? "wavetable" : "table-waveshaper");
        // Only the stacked wavetable view is expected to draw more than 100 accent pixels; the
        // table waveshaper is expected to draw no more than that.
        EXPECT_EQ (gui::countPixels (image, isAccent) > 100, stacked);
    }

    CompressorWindow compressor;
    compressor.setSize (200, 200);
    compressor.threshold = -20.0f;
    compressor.slope = 0.25f;
    compressor.knee = 6.0f;
    compressor.level = 60.0f;
    compressor.makeUp = 3.0f;
    const auto comp = snapshot (compressor, "compressor");
    EXPECT_GT (gui::countPixels (comp, isAccent), 50);

    DoubleCompressorWindow twoThresholds;
    twoThresholds.setSize (200, 200);
    bool showLevel = true;
    twoThresholds.showLevel = &showLevel;
    twoThresholds.lowerThresholdTarget = -40.0f;
    twoThresholds.upperThresholdTarget = -15.0f;
    std::atomic<float> level { -20.0f };
    twoThresholds.liveLevel = &level;
    // refreshValues takes up the targets and the live level and must report a change.
    twoThresholds.refreshValues();
    EXPECT_TRUE (twoThresholds.changed);
    EXPECT_GT (gui::countPixels (snapshot (twoThresholds, "double-compressor"), isAccent), 50);

    ViewTestProcessor processor;
    MultibandCompressorBandView band;
    // A 60 by 200 column; the pixel at (30, 190) near its foot must show the expected colour for a
    // bar level of -30.
    band.setSize (60, 200);
    band.lowerParameter = &processor.parameter ("Lower");
    band.upperParameter = &processor.parameter ("Upper");
    bool yes = true, no = false;
    // The view reads these flags by pointer, so they are locals that outlive the snapshot.
    band.showThresholds = &yes;
    band.meterMuted = &no;
    band.thresholdsFaint = &no;
    band.barLevel = -30.0f;
    band.markerLevel = -10.0f;
    const auto bandImage = snapshot (band, "multiband-band");
    EXPECT_TRUE (near (bandImage.getPixelAt (30, 190), juce::Colour (0xff54bd61)));
}

TEST_F (ViewSnapshotsTest, SampleView)
{
    // The delegate ignores every position change and only satisfies SampleView's constructor.
    struct Owner : SampleControlViewDelegate
    {
        void startPositionChanged (float) override {}
        void endPositionChanged (float) override {}
        void loopPositionChanged (float) override {}
    } owner;
    SampleView view (&owner);
    view.setSize (400, 160);
    // Two 20000-sample channels under an exponential decay with a time constant of 6000 samples,
    // each with its own sine rate so the two rows differ.
    std::vector<float> left (20000), right (20000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        const auto envelope = std::exp (-(float) i / 6000.0f);
        left[i] = envelope * std::sin ((float) i * 0.01f);
        right[i] = envelope * std::sin ((float) i * 0.023f);
    }
    view.window->waveforms[0]->samples = left.data();
    view.window->waveforms[1]->samples = right.data();
    // Each row gets the sample count, then recomputePoints builds its drawing from the buffer and
    // count.
    for (auto& row : view.window->waveforms)
    {
        row->numSamples = left.size();
        row->recomputePoints();
    }
    // A start of 0.1 of 400 pixels puts the start cursor at x = 40, sampled below with a wide
    // tolerance of 60.
    view.setStartPosition (0.1f);
    view.setEndPosition (0.8f);
    view.setLoopPosition (0.4f);
    view.window->controls->showLoop = true;
    view.window->controls->loopFade = 0.5f;
    view.window->readHeads->headLines.push_back ({ 0.3f, 0.8f });
    view.window->readHeads->voiceMarkers.push_back ({ 1, 0.6f, 0.2f, 1.0f });
    const auto image = snapshot (view, "sample-view");
    EXPECT_TRUE (near (image.getPixelAt (40, 80), juce::Colour (0xffff6759), 60)); // the start cursor's edge
}

TEST_F (ViewSnapshotsTest, AnimatedAndDecorative)
{
    // A plain parent stacks the background and grain layers at full size so the picture shows
    // both.
    juce::Component granulizer;
    granulizer.setSize (300, 200);
    GranulizerViewBackground floor;
    GrainsComponent grains;
    for (auto* c : std::initializer_list<juce::Component*> { &floor, &grains })
    {
        c->setBounds (granulizer.getLocalBounds());
        granulizer.addAndMakeVisible (*c);
    }
    // The fixed seed gives the same 24 grains on every run, so the written picture stays
    // comparable between runs.
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int i = 0; i < 24; ++i)
        grains.grains.push_back ({ unit (rng) * 60000.0f, 20000.0f, (unit (rng) - 0.5f) * 20.0f, i % 4, unit (rng), 0.5f, unit (rng),
                                   i % 2 == 0, 0.3f });
    const auto grainImage = snapshot (granulizer, "granulizer");
    // At least 50 pixels must lie within 30 of this colour.
    EXPECT_GT (gui::countPixels (grainImage, [] (juce::Colour c) { return near (c, juce::Colour (0xff0083b1), 30); }), 50);

    MultiCurvesComponent curves;
    curves.setSize (300, 120);
    // After 500, a further 1000 while paused must leave the first curve unchanged and add nothing,
    // so 16 more gives an elapsed of 516.
    curves.advance (500.0f);
    const auto before = curves.curvePath (0, 0).getBounds();
    curves.paused = true;
    curves.advance (1000.0f);
    EXPECT_EQ (curves.curvePath (0, 0).getBounds(), before);
    curves.paused = false;
    curves.advance (16.0f);
    EXPECT_FLOAT_EQ (curves.elapsed, 516.0f);
    snapshot (curves, "multi-curves");

    SimpleCurveView simple;
    simple.setSize (150, 150);
    simple.bipolar = true;
    // Three live values are read through livePointsSource, and refresh takes them up before
    // painting.
    std::array<std::atomic<float>, 3> points {};
    points[0] = 0.5f;
    points[1] = 0.5f;
    points[2] = 2.0f;
    simple.livePointsSource = points.data();
    simple.numPoints = 3;
    simple.refresh();
    EXPECT_GT (gui::countPixels (snapshot (simple, "simple-curve"), isAccent), 50);

    ADSRShape adsr;
    adsr.setSize (200, 100);
    adsr.attack = 0.3f;
    adsr.decay = 0.5f;
    adsr.sustain = 0.6f;
    adsr.release = 0.4f;
    snapshot (adsr, "adsr");
    // The outline for the same values starts at the top-left corner (0, 0).
    const auto outline = ADSRShape::outline (0.3f, 0.5f, 0.6f, 0.4f, 200.0f, 100.0f).getBounds();
    EXPECT_FLOAT_EQ (outline.getX(), 0.0f);
    EXPECT_FLOAT_EQ (outline.getY(), 0.0f);

    juce::Component wings;
    wings.setSize (300, 150);
    // Even wings fill the left half and odd wings the right; each gets its index as its pulse.
    std::array<WingShape, 4> shapes;
    for (int i = 0; i < 4; ++i)
    {
        shapes[(size_t) i].wingIndex = i;
        shapes[(size_t) i].pulse = (float) i;
        shapes[(size_t) i].setBounds (i % 2 == 0 ? 0 : 150, 0, 150, 150);
        wings.addAndMakeVisible (shapes[(size_t) i]);
    }
    snapshot (wings, "wings");
    // Wing 0 is wing 1 mirrored.
    const auto right = WingShape::outline (1, 150.0f, 150.0f).getBounds();
    const auto left = WingShape::outline (0, 150.0f, 150.0f).getBounds();
    // Mirroring inside the 150-wide box: the left wing's x equals 150 minus the right wing's right
    // edge.
    EXPECT_NEAR (left.getX(), 150.0f - right.getRight(), 1.0e-3f);
}
