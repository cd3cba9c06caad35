/*
 * Unit tests for each basic container on the GUI bench's processor fixture, plus pure helpers such
 * as title making and meter geometry. A typical test builds a container from a kernel parameter or
 * output record, sizes it with placed and attaches it to the parameter state. It then changes
 * values through parameterChanged, setPlain, output slots or simulated input. Widgets change only
 * on refresh, as on the editor's tick. RepaintCounter counts repaints and WriteCounter counts host
 * writes and gestures. flushState comes before any undo, so the parameter tree records pending
 * changes and undo steps can be counted.
 */
#include "tests/ui/containers/ContainerTestSupport.h"

#include "ui/containers/DropdownListContainer.h"
#include "ui/containers/KnobContainer.h"
#include "ui/containers/LEDContainer.h"
#include "ui/containers/OnOffContainer.h"
#include "ui/containers/PageSelector.h"
#include "ui/containers/PeakMeterContainer.h"
#include "ui/containers/RadioContainer.h"
#include "ui/containers/SimpleButtonContainer.h"
#include "ui/containers/SliderContainer.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace containers
{
namespace
{
// Gives a default size of 120 by 90 and returns the container, so attach can follow in one
// expression.
template <typename C>
C& placed (C& container, int w = 120, int h = 90)
{
    container.setBounds (0, 0, w, h);
    return container;
}
} // namespace

//==============================================================================
TEST (ContainerTitles, FromParameterIds)
{
    struct Row
    {
        const char* name;
        std::string id, title;
    };
    // Words split before each capital and are upper-cased, and a digit stays with the word before
    // it. Non-ASCII bytes are copied through unchanged, while the ASCII letters around them are
    // split and upper-cased as usual.
    const Row rows[] = {
        { "two words", "EffectDryWet", "EFFECT DRY WET" },
        { "digit stays with its word", "Lfo1SyncRate", "LFO1 SYNC RATE" },
        { "one word", "Amount", "AMOUNT" },
        { "empty", "", "" },
        { "leading capital only", "A", "A" },
        { "bytes outside ASCII pass unchanged", "Gr\xc3\xbc\xc3\x9f" "Wert", "GR\xc3\xbc\xc3\x9f WERT" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (titleFromParameterId (row.id), row.title);
    }
}

//==============================================================================
TEST_F (ContainerTest, RightClickAsksTheDelegateForTheControlEditor)
{
    OnOffContainer titled (kernelParameter (I::SequencerSnap), "Grid", { "SNAP ON", "SNAP OFF" });
    OnOffContainer untitled (kernelParameter (I::SequencerSnap), "", {});
    PeakMeterContainer meter (output (I::Lfo1Meter), "");
    for (UIContainer* c : { (UIContainer*) &titled, (UIContainer*) &untitled, (UIContainer*) &meter })
        placed (*c).attach (parameterState());

    EditorRequests delegate;
    gui::click (titled, { 5.0f, 5.0f }, gui::Button::right);
    EXPECT_TRUE (delegate.requests.empty()) << "no delegate: nothing happens";

    titled.delegate = untitled.delegate = meter.delegate = &delegate;
    gui::click (titled, { 5.0f, 5.0f }, gui::Button::left);
    EXPECT_TRUE (delegate.requests.empty()) << "a left click is the widget's";

    // A right click anywhere in the container, here in the body, asks the delegate, with one
    // request per click.
    gui::click (titled, { 10.0f, 40.0f }, gui::Button::right);
    gui::click (untitled, { 5.0f, 5.0f }, gui::Button::right);
    gui::click (meter, { 5.0f, 5.0f }, gui::Button::right);
    ASSERT_EQ (delegate.requests.size(), 3u);
    // A titled container labels its entry with its title in upper case; an untitled one falls back
    // to the title made from the parameter id.
    EXPECT_EQ (delegate.requests[0].at (0).label, "GRID");
    EXPECT_EQ (delegate.requests[0].at (0).parameter, kernelParameter (I::SequencerSnap));
    EXPECT_FALSE (delegate.requests[0].at (0).customRange);
    EXPECT_EQ (delegate.requests[1].at (0).label, "SEQUENCER SNAP");
    EXPECT_EQ (delegate.requests[2].at (0).parameter, nullptr) << "an output-only parameter is no Parameter";
}

TEST_F (ContainerTest, MarginsTitleAndBodyFollowTheLayoutUnit)
{
    gui::ScopedEditorMetrics metrics (495.0f);
    const auto u = getLayoutUnit();
    // The unit must exceed 1 so that u and 2u stay distinct in the integer bounds checked below.
    ASSERT_GT (u, 1.0f);

    OnOffContainer c (kernelParameter (I::SequencerSnap), "Grid", {});
    placed (c, 100, 80).resized();
    EXPECT_FLOAT_EQ (c.titleHeight, getUIFont().getHeight() * 1.2f);
    // The body is inset by u at each side, starts title + 2u from the top and stops 2u from the
    // bottom. With u = 2 and a 14-pixel title it would be (2, 18, 96, 58).
    EXPECT_EQ (c.getBodyBounds(), juce::Rectangle<int> ((int) u, (int) (c.titleHeight + 2 * u), (int) (100 - 2 * u), (int) (80.0f - c.titleHeight - 2 * u - 2 * u)));

    c.marginFlags = { false, true, false, true };
    c.removeTitle();
    EXPECT_EQ (c.getTitleHeight(), 0.0f);
    // With these margin flags and no title, the body starts at the origin and loses u of its width
    // and 2u of its height.
    EXPECT_EQ (c.getBodyBounds(), juce::Rectangle<int> (0, 0, (int) (100 - u), (int) (80 - 2 * u)));
    EXPECT_EQ (c.button->getBounds(), c.getBodyBounds());
}

//==============================================================================
TEST_F (ContainerTest, OnOffShowsRoundedStateWritesOneUndoStepPerClick)
{
    OnOffContainer snap (kernelParameter (I::SequencerSnap), "Grid", { "SNAP ON", "SNAP OFF" });
    // The two item texts become the on and off labels.
    EXPECT_EQ (snap.lookAndFeel.onText, "SNAP ON");
    EXPECT_EQ (snap.lookAndFeel.offText, "SNAP OFF");
    placed (snap).attach (parameterState());

    struct Row
    {
        float value;
        bool on;
    };
    // The shown state rounds the value, so 0.4 shows off and 0.6 shows on.
    for (auto row : { Row { 1.0f, true }, Row { 0.4f, false }, Row { 0.6f, true }, Row { 0.0f, false } })
    {
        SCOPED_TRACE (row.value);
        snap.parameterChanged ("SequencerSnap", row.value);
        snap.refresh();
        EXPECT_EQ (snap.button->getToggleState(), row.on);
    }

    // parameterChanged changed only what the container shows. The host value is asserted as 0, so
    // the click's effect is known.
    ASSERT_EQ (plain (I::SequencerSnap), 0.0f);
    WriteCounter counter (host (I::SequencerSnap));
    gui::click (*snap.button, { 10.0f, 10.0f });
    EXPECT_EQ (plain (I::SequencerSnap), 1.0f);
    // One click is one host write inside one begin/end gesture pair.
    EXPECT_EQ (counter.writes, 1);
    EXPECT_EQ (counter.gestureStarts, 1);
    EXPECT_EQ (counter.gestureEnds, 1);

    // flushState lets the undo manager record the click before undo is tried.
    flushState();
    ASSERT_TRUE (undoManager().canUndo());
    undoManager().undo();
    EXPECT_FALSE (undoManager().canUndo()) << "one click, one undo step";
    EXPECT_EQ (plain (I::SequencerSnap), 0.0f);
    snap.refresh();
    EXPECT_FALSE (snap.button->getToggleState()) << "undo shows at the next refresh";
}

TEST_F (ContainerTest, OnOffWithoutHostParameterWritesNothing)
{
    // A kernel parameter the parameter state does not know.
    Parameter stray (99, "NoSuchSwitch", ParameterSpec (0, 1, ParameterKind::onOff, {}), 0, 0);
    // Id 99 is absent from the state, so attach finds no host parameter and clicks write nothing.
    OnOffContainer c (&stray, "Stray", { "ON" });
    EXPECT_EQ (c.lookAndFeel.offText, "ON") << "one item text serves both states";
    placed (c).attach (parameterState());
    EXPECT_EQ (c.hostParameter, nullptr);
    gui::click (*c.button, { 10.0f, 10.0f });
    flushState();
    EXPECT_FALSE (undoManager().canUndo());
}

//==============================================================================
TEST_F (ContainerTest, RadioSelectsByValueAndWritesTheClickedButton)
{
    RadioContainer channel (kernelParameter (I::SourceChannel), "Tracking Channel", { "L", "R", "L+R" });
    ASSERT_EQ (channel.buttons.size(), 3u);
    setPlain (I::SourceChannel, 0.0f);
    placed (channel).attach (parameterState());
    channel.refresh();
    EXPECT_TRUE (channel.buttons[0]->getToggleState());

    setPlain (I::SourceChannel, 2.0f);
    // setPlain alone leaves the buttons as they were; they change at the next refresh.
    EXPECT_FALSE (channel.buttons[2]->getToggleState());
    channel.refresh();
    EXPECT_TRUE (channel.buttons[2]->getToggleState());
    EXPECT_FALSE (channel.buttons[0]->getToggleState());

    // Positions -1, 3 and 7 lie outside three buttons, so the last valid selection, 2, stays on.
    for (int bad : { -1, 3, 7 })
    {
        SCOPED_TRACE (bad);
        channel.parameterChanged ("SourceChannel", (float) bad);
        channel.refresh();
        EXPECT_TRUE (channel.buttons[2]->getToggleState()) << "a position outside the buttons is ignored";
    }

    // The history is emptied so that the single undo below takes back only the click.
    flushState();
    undoManager().clearUndoHistory();
    WriteCounter counter (host (I::SourceChannel));
    gui::click (*channel.buttons[1], { 5.0f, 5.0f });
    EXPECT_EQ (plain (I::SourceChannel), 1.0f);
    EXPECT_EQ (counter.writes, 1) << "the button the group switched off writes nothing";
    EXPECT_EQ (counter.gestureStarts, 1);
    flushState();
    // One undo restores 2, the value before the click.
    undoManager().undo();
    EXPECT_FALSE (undoManager().canUndo());
    EXPECT_EQ (plain (I::SourceChannel), 2.0f);
    channel.refresh();
    EXPECT_TRUE (channel.buttons[2]->getToggleState());

    // Keyboard and accessibility switch a button on without a mouse.
    channel.buttons[0]->setToggleState (true, juce::sendNotification);
    EXPECT_EQ (plain (I::SourceChannel), 0.0f);

    // The button that is on already writes nothing new.
    counter.writes = 0;
    gui::click (*channel.buttons[0], { 5.0f, 5.0f });
    EXPECT_EQ (counter.writes, 0);
}

TEST_F (ContainerTest, NormalisedRadioRoundsHalvesAwayAndWritesFractions)
{
    RadioContainer radio (kernelParameter (I::Intensity), "Intensity", { "LIGHT", "MEDIUM", "EXTREME" });
    radio.normalised = true;
    struct Row
    {
        float value;
        int position;
    };
    // The position is value·(n - 1) rounded with halves away from zero. With three buttons, 0.25
    // gives 0.5 and rounds to 1, 0.75 gives 1.5 and rounds to 2, and 0.24 gives 0.48 and rounds to
    // 0.
    for (auto row : { Row { 0.0f, 0 }, Row { 0.24f, 0 }, Row { 0.25f, 1 }, Row { 0.74f, 1 }, Row { 0.75f, 2 }, Row { 1.0f, 2 } })
    {
        SCOPED_TRACE (row.value);
        EXPECT_EQ (radio.positionOf (row.value), row.position);
    }
    // Button i writes i / (n - 1), so with three buttons button 1 writes 0.5.
    EXPECT_FLOAT_EQ (radio.valueOf (0), 0.0f);
    EXPECT_FLOAT_EQ (radio.valueOf (1), 0.5f);
    EXPECT_FLOAT_EQ (radio.valueOf (2), 1.0f);

    RadioContainer single (kernelParameter (I::Intensity), "One", { "ONLY" });
    single.normalised = true;
    // With one button, n - 1 is 0.
    EXPECT_EQ (single.valueOf (0), 0.0f) << "one button writes 0, not 0 / 0";
}

TEST_F (ContainerTest, RadioWithoutItemTextsTakesTheTextFunction)
{
    RadioContainer ratio (kernelParameter (I::Ratio), "Ratio", {});
    ASSERT_EQ (ratio.buttons.size(), 15u);
    // With no item texts, Ratio takes its 15 buttons from the parameter's text function, and
    // button 7 shows the parameter's own text for 7.
    EXPECT_EQ (ratio.buttons[7]->getButtonText(), juce::String (kernelParameter (I::Ratio)->valueToText (7)));

    RadioContainer nothing (kernelParameter (I::SourceChannel), "No texts", {});
    EXPECT_TRUE (nothing.buttons.empty()) << "no item texts and no text function: no buttons";
}

TEST_F (ContainerTest, RadioLayoutRowAndSquareColumn)
{
    RadioContainer radio (kernelParameter (I::SourceChannel), "Tracking Channel", { "L", "R", "L+R" });
    radio.setBounds (0, 0, 300, 200);
    radio.horizontal = true;
    radio.resized();
    const auto g = 0.5f * getLineThickness();
    const auto u = getLayoutUnit();
    // Three buttons in a row share 300 less u at each side and g between neighbours, so button 1
    // sits at bw + g + u. With u = 4 and g = 1, bw = 290/3 ≈ 96.7 and x = 101.
    const auto bw = (300.0f - 2 * u - 2 * g) / 3.0f;
    EXPECT_EQ (radio.buttons[1]->getX(), (int) (bw + g + u));
    EXPECT_EQ (radio.buttons[1]->getWidth(), (int) bw);
    EXPECT_EQ (radio.buttons[1]->getY(), (int) (radio.titleHeight + 2 * u));

    radio.horizontal = false;
    radio.squareButtons = true;
    radio.setBounds (0, 0, 300, 60);
    // Square buttons in a column are as wide as the body is high (60 less the title) and are
    // centred across the 300 width.
    const auto h = 60.0f - radio.titleHeight;
    EXPECT_EQ (radio.buttons[0]->getWidth(), (int) h) << "a square column is no wider than the body is high";
    EXPECT_EQ (radio.buttons[0]->getX(), (int) ((300.0f - h) / 2.0f));
}

//==============================================================================
TEST_F (ContainerTest, DropdownShowsRoundedIndexAndWritesChoicesAndArrowSteps)
{
    DropdownListContainer list (kernelParameter (I::SourceChannel), "Channel", { "LeftOnly", "Right", "Both" }, {});
    // Item texts are split at capitals as titles are, but are not upper-cased.
    EXPECT_EQ (list.itemTexts[0], "Left Only");
    setPlain (I::SourceChannel, 0.0f);
    placed (list, 200, 60).attach (parameterState());
    list.refresh();
    EXPECT_EQ (list.itemLabel->getText(), "Left Only");

    // 1.6 rounds to index 2, and since combo ids are index + 1 that is id 3.
    list.parameterChanged ("SourceChannel", 1.6f);
    list.refresh();
    EXPECT_EQ (list.currentIndex, 2);
    EXPECT_EQ (list.itemLabel->getText(), "Both");
    EXPECT_EQ (list.comboBox->getSelectedId(), 3);

    list.parameterChanged ("SourceChannel", 5.0f);
    list.refresh();
    EXPECT_EQ (list.itemLabel->getText(), "") << "an index beyond the items shows an empty label";

    // The test starts at the last item with an empty history, so the arrow writes below are the
    // only steps.
    setPlain (I::SourceChannel, 2.0f);
    list.refresh();
    flushState();
    undoManager().clearUndoHistory();
    WriteCounter counter (host (I::SourceChannel));
    list.nextButton->triggerClick();
    // pumpMessages runs the message loop, since juce::Button::triggerClick delivers its click as a
    // message.
    gui::pumpMessages();
    EXPECT_EQ (plain (I::SourceChannel), 0.0f) << "next on the last item wraps to the first";
    // Flushing and refreshing first makes the list start the next arrow from index 0.
    flushState();
    list.refresh();
    list.previousButton->triggerClick();
    gui::pumpMessages();
    EXPECT_EQ (plain (I::SourceChannel), 2.0f) << "previous on the first wraps to the last";
    EXPECT_EQ (counter.writes, 2);
    flushState();
    // One undo takes back only the previous-arrow write, leaving index 0.
    undoManager().undo();
    EXPECT_EQ (plain (I::SourceChannel), 0.0f) << "each arrow step is its own undo step";
    list.refresh();

    counter.writes = 0;
    // Id 2 is index 1.
    list.comboBox->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (plain (I::SourceChannel), 1.0f);
    list.refresh();
    list.comboBox->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (counter.writes, 1) << "choosing the item already selected writes nothing";
}

TEST_F (ContainerTest, DropdownRebuildKeepsTheSelection)
{
    DropdownListContainer list (kernelParameter (I::SourceChannel), "Channel", { "L", "R", "L+R" }, {});
    placed (list, 200, 60).attach (parameterState());
    setPlain (I::SourceChannel, 2.0f);
    list.refresh();
    flushState();
    undoManager().clearUndoHistory();

    list.setColour (juce::Colour (0xff54bd61));
    list.setDimmed (true);
    list.setColour (juce::Colour (0xffffa600));
    // Colour and dimming changes rebuild the items; 50 pumped messages let anything queued run
    // before the selection and history are checked.
    gui::pumpMessages (50);
    flushState();
    EXPECT_EQ (plain (I::SourceChannel), 2.0f);
    EXPECT_EQ (list.comboBox->getSelectedId(), 3);
    EXPECT_FALSE (undoManager().canUndo()) << "rebuilding the items writes nothing";
    // While dimmed, the label text takes the last colour at alpha 0x66.
    EXPECT_EQ (list.itemLabel->findColour (juce::Label::textColourId), juce::Colour (0xffffa600).withAlpha ((juce::uint8) 0x66));
}

TEST_F (ContainerTest, DropdownItemColoursAndPictures)
{
    const auto green = juce::Colour (0xff54bd61);
    const auto orange = juce::Colour (0xffffa600);
    // The fourth argument holds item colours packed as floats. Two colours for three items still
    // turn item colours on.
    DropdownListContainer list (kernelParameter (I::SourceChannel),
                                "Channel",
                                { "L", "R", "L+R" },
                                { DropdownListContainer::floatFromColour (green), DropdownListContainer::floatFromColour (orange) });
    EXPECT_TRUE (list.useItemColours);
    // floatFromColour keeps the 32-bit ARGB word in a float, and colourFromFloat reads back the
    // exact colour.
    EXPECT_EQ (DropdownListContainer::colourFromFloat (DropdownListContainer::floatFromColour (juce::Colour (0xff00b8f8))),
               juce::Colour (0xff00b8f8)) << "the ARGB word survives the float";

    placed (list, 200, 60).attach (parameterState());
    std::vector<juce::Image> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.emplace_back (juce::Image::ARGB, 8, 8, true);
    // Pictures replace the item texts with index numbers, so item 1 reads "1", and switch the
    // look-and-feel to image items.
    list.setItemImages (pictures);
    ASSERT_EQ (list.comboBox->getNumItems(), 3);
    EXPECT_EQ (list.comboBox->getItemText (1), "1");
    EXPECT_TRUE (list.lookAndFeel.imageItems);
    list.setColour (juce::Colours::red);
    EXPECT_EQ (list.comboBox->getNumItems(), 3) << "a colour change leaves the pictures alone";

    list.showArrows = false;
    list.resized();
    const auto t = getLineThickness();
    // Without arrows, the label spans the whole width less two line thicknesses at each side.
    EXPECT_EQ (list.itemLabel->getX(), (int) (2 * t));
    EXPECT_EQ (list.itemLabel->getWidth(), (int) (200 - 4 * t));
}

//==============================================================================
TEST_F (ContainerTest, SliderBindsAndPollsTheLiveValue)
{
    SliderContainer fader (kernelParameter (I::EffectDryWet), "Dry/Wet", {});
    placed (fader, 60, 160).attach (parameterState());
    // Attaching binds the slider to the host parameter and turns polling on.
    ASSERT_NE (fader.attachment, nullptr);
    EXPECT_TRUE (fader.polled);
    EXPECT_DOUBLE_EQ (fader.slider->getValue(), plain (I::EffectDryWet));

    // A synchronous slider change reaches the host parameter at once.
    fader.slider->setValue (75.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain (I::EffectDryWet), 75.0f);

    auto& counter = RepaintCounter::install (fader);
    auto* live = slot (I::EffectDryWet);
    ASSERT_NE (live, nullptr);
    struct Row
    {
        const char* name;
        float value;
        int repaints;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each changed live value brings a repaint. Each NaN row repaints as well, since NaN compares
    // unequal even to itself.
    const Row rows[] = { { "new value", 0.3f, 1 }, { "same value", 0.3f, 0 }, { "another", 0.4f, 1 }, { "NaN", nan, 1 }, { "NaN again", nan, 1 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        live->store (row.value);
        counter.repaints = 0;
        fader.refresh();
        EXPECT_EQ (counter.repaints, row.repaints);
    }
    live->store (0.4f);
    fader.refresh();
    // The look-and-feel's modulated value is the last live value.
    EXPECT_FLOAT_EQ (fader.lookAndFeel.modulatedValue, 0.4f);

    // Setting only the kernel's modulated flag must repaint once and turn the modulation display
    // on.
    processor().kernel->getModulatedFlag (I::EffectDryWet)->store (true);
    counter.repaints = 0;
    fader.refresh();
    EXPECT_EQ (counter.repaints, 1) << "the modulated flag alone changes the ring";
    EXPECT_TRUE (fader.lookAndFeel.showModulation);

    // EffectSmooth has no output slot, so the fader has no live value but is still polled.
    SliderContainer noSlot (kernelParameter (I::EffectSmooth), "Smooth", {});
    noSlot.attach (parameterState());
    EXPECT_TRUE (noSlot.polled) << "a bound fader shows its parameter's value on the editor's tick";
    EXPECT_EQ (noSlot.liveValue, nullptr);
}

TEST_F (ContainerTest, KnobIgnoresMarginsAndDecaysItsActivityDot)
{
    KnobContainer knob (kernelParameter (I::Amount), "Amount", {});
    knob.activityParameter = output (I::Lfo1Meter);
    placed (knob, 100, 120).attach (parameterState());
    // The knob takes the full width with no margin, just below the title.
    EXPECT_EQ (knob.slider->getX(), 0);
    EXPECT_EQ (knob.slider->getWidth(), 100);
    EXPECT_EQ (knob.slider->getY(), (int) knob.getTitleHeight());

    auto* activity = slot (I::Lfo1Meter);
    auto& counter = RepaintCounter::install (knob);
    // After 0.5 is stored, the level reads 0.5 on the first refresh and then falls to 0.2725,
    // 0.0336 and 0. Each refresh zeroes the slot.
    const float expected[] = { 0.5f, 0.2725f, 0.0336f, 0.0f };
    activity->store (0.5f);
    for (auto level : expected)
    {
        SCOPED_TRACE (level);
        knob.refresh();
        EXPECT_NEAR (knob.activityLevel, level, 1e-3f);
        EXPECT_EQ (activity->load(), 0.0f) << "the value is consumed";
    }
    counter.repaints = 0;
    knob.refresh();
    EXPECT_EQ (counter.repaints, 0) << "the dot rests";

    // 7 is clamped to 1. The next refresh, with the slot zeroed, starts the fall again.
    activity->store (7.0f);
    knob.refresh();
    EXPECT_EQ (knob.activityLevel, 1.0f) << "the level stays within 0..1";
    knob.refresh();
    EXPECT_LT (knob.activityLevel, 1.0f);
}

namespace
{
// A pointer event without a button over the slider at a time of its own.
juce::MouseEvent pointerOver (juce::Slider& slider, juce::Point<float> at, juce::Time time)
{
    // The event comes from the main mouse source with no modifiers and no clicks, and is not
    // dragged. Both event and origin component are the slider, and both its times are time.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &slider, &slider, time, at,
                             time, 0, false);
}

// Notches of a mouse wheel turned up, as the X server reports them, 30 ms apart.
void turnWheel (juce::Slider& slider, int notches, juce::Time& clock)
{
    juce::MouseWheelDetails up {};
    up.deltaY = 50.0f / 256.0f;
    for (int i = 0; i < notches; ++i)
    {
        // Each notch advances the clock by 30 ms and stamps its event with it, so the slider sees
        // a timed series of notches.
        clock += juce::RelativeTime::milliseconds (30);
        slider.mouseWheelMove (pointerOver (slider, { 50.0f, 50.0f }, clock), up);
    }
}
} // namespace

TEST_F (ContainerTest, WheelTurnIsOneGestureAndOneUndoStepHoweverItEnds)
{
    struct Row
    {
        const char* name;
        std::function<void (std::unique_ptr<KnobContainer>&)> end;
    };
    const Row rows[] = {
        // The rest is the slider's own timer: the messages run until its gesture ends.
        { "the wheel rests",
          [] (std::unique_ptr<KnobContainer>& knob) {
              // Polls in 20 ms steps, for up to 10 s, while the slider still reports a wheel
              // gesture.
              for (int waited = 0; knob->slider->isInWheelGesture() && waited < 10000; waited += 20)
                  gui::pumpMessages (20);
          } },
        { "a press on the knob", [] (std::unique_ptr<KnobContainer>& knob) { gui::mouseDown (*knob->slider, { 50.0f, 50.0f }); } },
        { "the pointer leaves",
          [] (std::unique_ptr<KnobContainer>& knob) {
              knob->slider->mouseExit (pointerOver (*knob->slider, { 200.0f, 50.0f }, juce::Time::getCurrentTime()));
          } },
        { "the window closes", [] (std::unique_ptr<KnobContainer>& knob) { knob.reset(); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Each row starts from 35, with an empty history and a new knob.
        setPlain (I::Amount, 35.0f);
        forgetHistory();
        auto knob = std::make_unique<KnobContainer> (kernelParameter (I::Amount), "Amount", std::vector<std::string> {});
        placed (*knob, 100, 120).attach (parameterState());
        WriteCounter counter (host (I::Amount));

        juce::Time clock = juce::Time::getCurrentTime();
        turnWheel (*knob->slider, 10, clock);
        // Ten notches take 35 to about 64, close to 2.9 per notch.
        EXPECT_NEAR (plain (I::Amount), 64.0f, 0.5f) << "ten notches of the framework's step";
        EXPECT_EQ (counter.gestureStarts, 1) << "one gesture for the whole turn";
        EXPECT_EQ (counter.gestureEnds, 0);

        row.end (knob);
        EXPECT_EQ (counter.gestureEnds, 1) << "the host hears the gesture end";
        // A knob that still exists gets a mouseUp, which also releases the press row's mouse-down.
        if (knob != nullptr)
            gui::mouseUp (*knob->slider, { 50.0f, 50.0f });

        flushState();
        ASSERT_TRUE (undoManager().canUndo());
        undoManager().undo();
        EXPECT_FLOAT_EQ (plain (I::Amount), 35.0f) << "one undo takes the whole turn back";
        EXPECT_FALSE (undoManager().canUndo());
    }
}

TEST_F (ContainerTest, WaveformKnobTakesItsIconName)
{
    // The first item text becomes the icon name and the rest are dropped, leaving no item texts.
    WaveformKnobContainer knob (kernelParameter (I::Waveform), "Waveform", { "waveform|sin|tri|saw|sqr", "ignored" });
    EXPECT_TRUE (knob.lookAndFeel.drawsIcon);
    EXPECT_EQ (knob.lookAndFeel.iconName, "waveform|sin|tri|saw|sqr");
    EXPECT_TRUE (knob.lookAndFeel.itemTexts.empty());
    EXPECT_EQ (knob.slider->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
}

//==============================================================================
TEST_F (ContainerTest, MeterRepaintsOnlyOnChangeOrWhileBlinking)
{
    PeakMeterContainer meter (output (I::Lfo1Meter), "Meter");
    placed (meter, 40, 100).attach (parameterState());
    // Lfo1Meter's slot holds one live level.
    EXPECT_EQ (meter.view->liveLevelCount, 1);
    auto& counter = RepaintCounter::install (meter);
    auto* live = slot (I::Lfo1Meter);

    live->store (0.5f);
    meter.refresh();
    EXPECT_EQ (counter.repaints, 1);
    EXPECT_EQ (meter.view->shownLevels[0], 0.5f);
    for (int tick = 0; tick < 3; ++tick)
        meter.refresh();
    EXPECT_EQ (counter.repaints, 1) << "a still value repaints nothing";

    meter.view->stereo = true;
    meter.refresh();
    EXPECT_EQ (counter.repaints, 2) << "switching to stereo repaints once";
    EXPECT_EQ (meter.view->shownLevels[1], -1.0f) << "a one-value slot has no second level to read";

    meter.view->blink = true;
    const auto frames = meter.view->frameCounter;
    for (int tick = 0; tick < 4; ++tick)
        meter.refresh();
    // Two repaints so far plus one per blinking tick makes 6, and the frame counter advances once
    // per tick.
    EXPECT_EQ (counter.repaints, 6) << "a blinking meter repaints every tick";
    EXPECT_EQ (meter.view->frameCounter, frames + 4);
}

TEST (PeakMeterGeometry, BarsAndDisplayValues)
{
    PeakMeterView view;
    view.stereo = true;
    // Two stereo bars across 100 pixels: the left one starts at 20 and the right one at 51.
    const auto left = view.barAcross (0, 2, 100, 1.0f);
    const auto right = view.barAcross (1, 2, 100, 1.0f);
    EXPECT_FLOAT_EQ (left.x, 20.0f);
    EXPECT_FLOAT_EQ (left.f, 29.0f);
    EXPECT_FLOAT_EQ (right.x, 51.0f);

    struct Row
    {
        const char* name;
        bool decibels, bipolar, inverted;
        float level, from, to;
    };
    // filledSpan maps the display value onto a 100-pixel bar. Bipolar fills from the middle, 50,
    // by the value times 50, so -0.5 spans 50 to 75 and 2 is held to the upper half. Inverted
    // swaps empty and full, and decibel values of both 20 and 40 fill the bar.
    const Row rows[] = {
        { "unipolar 0: background only", false, false, false, 0.0f, 0.0f, 0.0f },
        { "inverted 0: full bar", false, false, true, 0.0f, 0.0f, 100.0f },
        { "inverted 1: empty", false, false, true, 1.0f, 100.0f, 100.0f },
        { "bipolar -0.5: quarter below the middle", false, true, false, -0.5f, 50.0f, 75.0f },
        { "bipolar 2: upper half", false, true, false, 2.0f, 0.0f, 50.0f },
        { "decibels 20: full", true, false, false, 20.0f, 0.0f, 100.0f },
        { "decibels 40: full", true, false, false, 40.0f, 0.0f, 100.0f },
        { "decibels 73.33: half", true, false, false, 73.333f, 0.0f, 50.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        view.decibels = row.decibels;
        view.bipolar = row.bipolar;
        view.inverted = row.inverted;
        const auto span = view.filledSpan (view.displayValue (row.level), 100.0f);
        EXPECT_NEAR (span.getStart(), row.from, 0.01f);
        EXPECT_NEAR (span.getEnd(), row.to, 0.01f);
    }
}

TEST_F (ContainerTest, LedFollowsOrDecays)
{
    LEDContainer led (output (I::Lfo1Meter), "LED");
    placed (led, 30, 30).attach (parameterState());
    auto* live = slot (I::Lfo1Meter);
    auto& counter = RepaintCounter::install (led);

    live->store (0.3f);
    led.refresh();
    led.refresh();
    EXPECT_EQ (led.view->levels[0], 0.3f);
    // In follow mode the level copies the slot and repaints only on change.
    EXPECT_EQ (counter.repaints, 1) << "following: repaint on change only";

    // Decay mode, starting from a level of 0.
    led.view->decay = true;
    led.view->levels[0] = 0.0f;
    live->store (-0.5f);
    counter.repaints = 0;
    led.refresh();
    EXPECT_EQ (counter.repaints, 0) << "a negative value is ignored at rest";

    live->store (1.0f);
    // A stored 1 shows at once, then decays to 0.88, 0.5198 and 0 on the following refreshes.
    const float expected[] = { 1.0f, 0.88f, 0.5198f, 0.0f };
    for (auto level : expected)
    {
        SCOPED_TRACE (level);
        led.refresh();
        EXPECT_NEAR (led.view->levels[0], level, 1e-3f);
    }
    EXPECT_EQ (live->load(), 0.0f) << "decay mode consumes the value";
    counter.repaints = 0;
    led.refresh();
    EXPECT_EQ (counter.repaints, 0);

    EXPECT_EQ (LEDContainer::decayedLevel (0.0f, 5.0f), 1.0f) << "larger values are held at 1";
}

//==============================================================================
TEST_F (ContainerTest, SimpleButtonTellsItsDelegate)
{
    struct Delegate : SimpleButtonContainerDelegate
    {
        void simpleButtonClicked (SimpleButtonContainer* c) override { clicked.push_back (c); }
        std::vector<SimpleButtonContainer*> clicked;
    } delegate;

    // A button with no parameter shows its title as the button text rather than as a container
    // title.
    SimpleButtonContainer reset (nullptr, "Reset");
    EXPECT_FALSE (reset.hasTitle);
    EXPECT_EQ (reset.button->getButtonText(), "Reset");
    placed (reset, 80, 30);
    // This click comes before any delegate is set, so it is not recorded.
    gui::click (*reset.button, { 5.0f, 5.0f });
    reset.buttonDelegate = &delegate;
    gui::click (*reset.button, { 5.0f, 5.0f });
    ASSERT_EQ (delegate.clicked.size(), 1u);
    EXPECT_EQ (delegate.clicked[0], &reset);
}

TEST_F (ContainerTest, PageSelectorTabsAndClicks)
{
    struct Delegate : PageSelectorDelegate
    {
        void pageSelected (int index) override { pages.push_back (index); }
        std::vector<int> pages;
    } delegate;

    PageSelector selector (&delegate);
    selector.setBounds (0, 0, 720, 30);
    selector.setPages ({ "EFFECT", "LFO / ENV", "SEQUENCER" }, 1);
    ASSERT_EQ (selector.buttons.size(), 3u);
    EXPECT_TRUE (selector.buttons[1]->getToggleState());
    EXPECT_EQ (selector.buttons[2]->getButtonText(), "SEQUENCER");
    // Each tab is 239 wide and sits at x = 1 + 239·i, giving 1, 240 and 479 across 720.
    const int xs[] = { 1, 240, 479 };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (selector.buttons[(size_t) i]->getX(), xs[i]);
        EXPECT_EQ (selector.buttons[(size_t) i]->getWidth(), 239);
    }

    // Clicking the tab that is already selected still reports it, so two clicks give two reports.
    gui::click (*selector.buttons[2], { 5.0f, 5.0f });
    gui::click (*selector.buttons[2], { 5.0f, 5.0f });
    EXPECT_EQ (delegate.pages, (std::vector<int> { 2, 2 }));

    PageSelector none (nullptr);
    none.setBounds (0, 0, 2, 10);
    // At 2 pixels wide the tabs get no width, and the out-of-range selection 5 turns no tab on.
    none.setPages ({ "A", "B" }, 5);
    EXPECT_EQ (none.buttons[0]->getWidth(), 0);
    EXPECT_FALSE (none.buttons[0]->getToggleState() || none.buttons[1]->getToggleState());
}
} // namespace containers
