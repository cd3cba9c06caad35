/*
 * Exercises the multiband compressor, wings and waveshaper view containers on the test processor
 * fixture. Each container is built from kernel parameters or an output record and then attached to
 * the parameter state. Tests drive it the way the editor does, by storing into the kernel's output
 * slots, writing plain host values or sending mouse events, and then calling refresh. They check
 * which host parameters and slot pointers each child view received, where the children sit, which
 * views repaint, and how many steps undoSteps counts.
 */
#include "tests/ui/containers/TestProcessorFixture.h"

#include "ui/containers/MultibandCompressorContainer.h"
#include "ui/containers/WaveshaperViewContainer.h"
#include "ui/containers/WingsViewContainer.h"

namespace containers
{
class BandsTest : public TestProcessorTest
{
protected:
    // Links every kernel parameter from LowThreshold to HighRatio in index order. The tests expect
    // thresholds and ratios to alternate, so band k takes the pair at LowThreshold + 2k and
    // LowRatio + 2k.
    std::unique_ptr<MultibandCompressorContainer> make (int liveIndex)
    {
        std::vector<Parameter*> linked;
        for (int i = T::LowThreshold; i <= T::HighRatio; ++i)
            linked.push_back (kernelParameter (i));
        auto c = std::make_unique<MultibandCompressorContainer> (output (liveIndex), linked, "Bands");
        c->setBounds (0, 0, 600, 200);
        c->attach (parameterState());
        return c;
    }
};

TEST_F (BandsTest, EachBandEditsItsPairAndReadsItsTwoLiveValues)
{
    auto c = make (T::BandsLive);
    ASSERT_EQ (c->bands.size(), 3u);
    const char* names[] = { "LOW", "MID", "HIGH" };
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE (names[k]);
        auto& band = *c->bands[(size_t) k];
        EXPECT_EQ (band.title, names[k]);
        EXPECT_EQ (band.getBounds(), juce::Rectangle<int> (200 * k, 0, 200, 200));
        EXPECT_EQ (band.view->lowerParameter, &host (T::LowThreshold + 2 * k));
        EXPECT_EQ (band.view->upperParameter, &host (T::LowRatio + 2 * k));
        // Each band reads two consecutive floats of the one slot, starting 2k floats in: LOW reads
        // [0,1], MID reads [2,3] and HIGH reads [4,5].
        EXPECT_EQ (band.liveValues, slot (T::BandsLive) + 2 * k);
        EXPECT_EQ (band.view->getBounds(), band.getBodyBounds());
    }

    // Slots too short for a band give it no live values rather than a pointer past the slot.
    struct Row
    {
        const char* name;
        int live;
    };
    // The row names give each record's slot length. Four values cover LOW at 0 and MID at 2, but
    // not HIGH, which would need values 4 and 5, so only HIGH gets null there.
    for (auto row : { Row { "one slot", T::Meter }, Row { "no slot", T::SilentOutput }, Row { "four slots", T::WingsLive } })
    {
        SCOPED_TRACE (row.name);
        auto shortSlot = make (row.live);
        EXPECT_EQ (shortSlot->bands[0]->liveValues, row.live == T::WingsLive ? slot (T::WingsLive) : nullptr);
        EXPECT_EQ (shortSlot->bands[1]->liveValues, row.live == T::WingsLive ? slot (T::WingsLive) + 2 : nullptr);
        EXPECT_EQ (shortSlot->bands[2]->liveValues, nullptr);
        EXPECT_NO_FATAL_FAILURE (shortSlot->refresh());
    }

    // Fewer than six linked parameters make only the complete bands.
    MultibandCompressorContainer partial (output (T::BandsLive), { kernelParameter (T::LowThreshold), kernelParameter (T::LowRatio), kernelParameter (T::MidThreshold) }, "");
    // Three parameters hold one full threshold and ratio pair; the lone third parameter makes no
    // band.
    EXPECT_EQ (partial.bands.size(), 1u);
}

TEST_F (BandsTest, OnlyTheBandWhoseValuesChangedRepaints)
{
    auto c = make (T::BandsLive);
    // This first refresh shows the starting values before any counter exists, so each row below
    // counts only the repaints its own change causes.
    c->refresh();
    std::vector<RepaintCounter*> counters;
    // The counters sit on each band's view rather than on the container, so repaints are counted
    // band by band.
    for (auto& band : c->bands)
        counters.push_back (&RepaintCounter::install (*band->view));

    struct Row
    {
        const char* name;
        std::function<void()> change;
        std::vector<int> repaints;
    };
    // Rows run in order and slot values are never reset, so changes accumulate. In each band's
    // pair the first value is the marker and the second the bar, as indices 0, 3 and 5 show.
    const Row rows[] = {
        { "nothing changed", [] {}, { 0, 0, 0 } },
        { "MID's bar level", [this] { slot (T::BandsLive)[3].store (-12.0f); }, { 0, 1, 0 } },
        { "LOW's marker and HIGH's bar", [this] { slot (T::BandsLive)[0].store (-3.0f); slot (T::BandsLive)[5].store (-40.0f); }, { 1, 0, 1 } },
        { "HIGH's threshold", [this] { setPlain (T::HighThreshold, -30.0f); }, { 0, 0, 1 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        for (auto* counter : counters)
            counter->repaints = 0;
        row.change();
        c->refresh();
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ (counters[k]->repaints, row.repaints[k]) << "band " << k;
    }
    // LOW's marker and MID's bar still hold the -3 and -12 stored by earlier rows, since no later
    // row overwrote them.
    EXPECT_EQ (c->bands[0]->view->markerLevel, -3.0f);
    EXPECT_EQ (c->bands[1]->view->barLevel, -12.0f);
}

TEST_F (BandsTest, RightClickOnABandSendsItsTwoParametersOnce)
{
    auto c = make (T::BandsLive);
    EditorRequests delegate;
    c->delegate = &delegate;
    c->refresh();
    gui::click (*c->bands[1], { 50.0f, 100.0f }, gui::Button::right);
    // This second click goes to the container component itself, whose own record is output-only.
    gui::click (*c, { 300.0f, 100.0f }, gui::Button::right);
    ASSERT_EQ (delegate.requests.size(), 1u) << "the container's own output-only parameter sends nothing";
    ASSERT_EQ (delegate.requests[0].size(), 2u);
    EXPECT_EQ (delegate.requests[0][0].label, "MID THRESHOLD");
    EXPECT_EQ (delegate.requests[0][0].parameter, kernelParameter (T::MidThreshold));
    EXPECT_EQ (delegate.requests[0][1].label, "MID RATIO");
}

TEST_F (BandsTest, ADragOnABandIsOneUndoStep)
{
    auto c = make (T::BandsLive);
    auto& view = *c->bands[0]->view;
    // The upper parameter (ratio 1..20 at 2) places the lines; grab near the top, above both.
    const juce::Point<float> from (20.0f, 2.0f), to (20.0f, 40.0f);
    gui::mouseDown (view, from);
    gui::mouseDrag (view, to);
    gui::mouseUp (view, to);
    // The ratio must leave its start of 2 yet stay under its maximum of 20.
    EXPECT_LT (plain (T::LowRatio), 20.0f);
    EXPECT_NE (plain (T::LowRatio), 2.0f);
    EXPECT_EQ (undoSteps(), 1);
}

//==============================================================================
TEST (WingsPitchText, NoteDeviationAndFrequency)
{
    struct Row
    {
        float frequency;
        const char* text;
    };
    // The deviation is in semitones from the nearest note, with A4 at 440 Hz. For example, 450 Hz
    // lies 12·log2(450/440) ≈ 0.389 above A4, printed +0.39, and 430 Hz lies ≈ 0.398 below it,
    // printed -0.40. Zero and negative frequencies give the same note text and 0.00, while the Hz
    // line keeps the value as given.
    const Row rows[] = {
        { 450.0f, "A4\n+0.39\n450.0Hz" },
        { 100.0f, "G2\n+0.35\n100.0Hz" },
        { 440.0f, "A4\n0.00\n440.0Hz" },
        { 7.8f, "B-1\n+0.19\n7.8Hz" },
        { 0.0f, "C-126\n0.00\n0.0Hz" },
        { -20.0f, "C-126\n0.00\n-20.0Hz" },
        { 430.0f, "A4\n-0.40\n430.0Hz" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.frequency);
        EXPECT_EQ (WingsViewContainer::pitchText (row.frequency), row.text);
    }
}

TEST_F (TestProcessorTest, WingsReadOpeningsAndFrequenciesOnlyFromSlotsThatHoldThem)
{
    struct Row
    {
        const char* name;
        int live;
        bool wings, frequencies;
    };
    // Openings are slot values 0 and 1 and frequencies are values 2 and 3, as the next test stores
    // them. The four- and five-value records get both pointers; the one-value and missing slots
    // get neither.
    for (auto row : { Row { "four slots", T::WingsLive, true, true }, Row { "one slot", T::Meter, false, false },
                      Row { "no slot", T::SilentOutput, false, false }, Row { "five slots", T::CompressorLive, true, true } })
    {
        SCOPED_TRACE (row.name);
        WingsViewContainer c (output (row.live), "");
        c.attach (parameterState());
        EXPECT_EQ (c.wingValues, row.wings ? slot (row.live) : nullptr);
        EXPECT_EQ (c.frequencyValues, row.frequencies ? slot (row.live) + 2 : nullptr);
        EXPECT_NO_FATAL_FAILURE (c.refresh());
    }
}

TEST_F (TestProcessorTest, WingsMoveAndReadoutsChangeOnlyWithTheirValues)
{
    juce::Component parent;
    parent.setBounds (0, 0, 400, 300);
    WingsViewContainer c (output (T::WingsLive), "");
    // Laid out alone first: no parent to measure, the container's own height serves.
    c.setBounds (0, 0, 400, 200);
    // Laid out alone, the label is 0.18 of the container's own 200 pixels, which is 36.
    EXPECT_EQ (c.leftLabel->getHeight(), (int) (0.18f * 200.0f));
    parent.addAndMakeVisible (c);
    c.resized();
    // Inside the 300-pixel parent the label grows to (int)(0.18·300) = 54. It sits at the
    // container's bottom, at y = 200 - 54 = 146, and is one quarter of the 400 width wide.
    EXPECT_EQ (c.leftLabel->getBounds(), juce::Rectangle<int> (0, 200 - (int) (0.18f * 300.0f), 100, (int) (0.18f * 300.0f)));
    EXPECT_EQ (c.rightLabel->getX(), 300);
    c.attach (parameterState());
    c.refresh();
    // A left-side wing spans from 100 + 100·opening up to x 199. Opening 0 gives x 100 and width
    // 99, opening 1 leaves x 199 and width 1, and opening 0.5 gives x 150 and width 49, as the end
    // of the test checks.
    EXPECT_EQ (c.wings[0]->getBounds(), juce::Rectangle<int> (100, 0, 99, 200)) << "opening 0: a quarter of the width";
    EXPECT_EQ (c.wings[1]->getBounds(), juce::Rectangle<int> (200, 0, 100, 200));

    auto& repaints = RepaintCounter::install (c);
    auto* live = slot (T::WingsLive);
    struct Row
    {
        const char* name;
        std::function<void()> change;
        bool repaint;
        const char* left;
    };
    // Rows accumulate on one slot and the left readout follows value 2. Wings 0 and 1 follow value
    // 0, wings 2 and 3 follow value 1, and each wing's pulse equals its opening.
    const Row rows[] = {
        { "frequency 450 Hz", [live] { live[2].store (450.0f); }, true, "A4\n+0.39\n450.0Hz" },
        { "nothing changed", [] {}, false, "A4\n+0.39\n450.0Hz" },
        { "upper wings fully open", [live] { live[0].store (1.0f); }, true, "A4\n+0.39\n450.0Hz" },
        { "lower wings half open, frequency 100 Hz", [live] { live[1].store (0.5f); live[2].store (100.0f); }, true, "G2\n+0.35\n100.0Hz" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        repaints.repaints = 0;
        row.change();
        c.refresh();
        EXPECT_EQ (repaints.repaints > 0, row.repaint);
        EXPECT_EQ (c.leftLabel->getText(), row.left);
    }
    EXPECT_EQ (c.wings[0]->getBounds(), juce::Rectangle<int> (199, 0, 1, 200)) << "opening 1: at the centre";
    EXPECT_EQ (c.wings[0]->pulse, 1.0f);
    EXPECT_EQ (c.wings[2]->getBounds(), juce::Rectangle<int> (150, 0, 49, 200));
    EXPECT_EQ (c.wings[3]->pulse, 0.5f);
    // Slot value 3 is never stored, so the right readout keeps its empty text.
    EXPECT_EQ (c.rightLabel->getText(), "") << "the second frequency never changed";
    parent.removeChildComponent (&c);
}

//==============================================================================
TEST_F (TestProcessorTest, WaveshaperHandsItsWindowBothParametersOrNone)
{
    WaveshaperViewContainer without (kernelParameter (T::Level), "Shaper", nullptr, nullptr);
    WaveshaperViewContainer with (kernelParameter (T::Level), "Shaper", kernelParameter (T::Depth), kernelParameter (T::Spread));
    WaveshaperViewContainer half (kernelParameter (T::Level), "Shaper", kernelParameter (T::Depth), nullptr);
    for (auto* c : { &without, &with, &half })
        placed (*c).attach (parameterState());
    // The window gets the parameter state even when it has no parameters to bind.
    EXPECT_EQ (without.window->parameterState, &parameterState());
    EXPECT_EQ (without.window->verticalParameter, nullptr);
    EXPECT_EQ (half.window->verticalParameter, nullptr) << "one parameter alone is not used";
    EXPECT_EQ (with.window->verticalParameter, &host (T::Depth));
    EXPECT_EQ (with.window->horizontalParameter, &host (T::Spread));
    const auto left = with.getLeftMargin(), top = with.getTopMargin();
    // The window fills the container inside its four margins; for example, a left margin of 10
    // gives x 10 and a width of 290 less the right margin.
    EXPECT_EQ (with.window->getBounds(), juce::Rectangle<int> ((int) left, (int) top, (int) (300 - left - with.getRightMargin()),
                                                               (int) (200 - top - with.getBottomMargin())));

    with.setColour (juce::Colour (0xffffa600));
    with.setDimmed (true);
    EXPECT_EQ (with.window->curveColour, juce::Colour (0xffffa600));
    EXPECT_TRUE (with.window->curveDimmed);

    // A drag moves both parameters in one undo step; without parameters it writes nothing.
    gui::mouseDown (*without.window, { 100.0f, 100.0f });
    // The count below is taken before the next drag, so it covers only the parameterless window.
    gui::mouseDrag (*without.window, { 140.0f, 60.0f });
    EXPECT_EQ (undoSteps(), 0);
    gui::mouseDown (*with.window, { 100.0f, 100.0f });
    gui::mouseDrag (*with.window, { 140.0f, 90.0f });
    gui::mouseUp (*with.window, { 140.0f, 90.0f });
    // The 40-pixel horizontal move must take Spread off 0 within the one recorded step.
    EXPECT_NE (plain (T::Spread), 0.0f);
    EXPECT_EQ (undoSteps(), 1);
}
} // namespace containers
