/*
 * Tests ContainerBuilder, which turns a control's type code, parameter index, linked parameters,
 * item texts and colours into a UI container for the processor's parameter list. One build
 * overload takes a ControlDescriptor plus an index into the list. The other takes the parameter
 * record, name, code, linked records, texts and colours directly. The tests map each supported
 * code to its container class and check how linked parameters, icon names, item texts and colours
 * are taken up. They also pin that unbuilt codes and malformed designs give null rather than
 * throwing.
 */
#include "ui/ContainerTestSupport.h"

#include "editor/ContainerBuilder.h"
#include "ui/containers/CurveSequencerContainer.h"
#include "ui/containers/DropdownListContainer.h"
#include "ui/containers/KnobContainer.h"
#include "ui/containers/LEDContainer.h"
#include "ui/containers/OnOffContainer.h"
#include "ui/containers/PeakMeterContainer.h"
#include "ui/containers/RadioContainer.h"
#include "ui/containers/SimpleButtonContainer.h"
#include "ui/containers/SliderContainer.h"

#include <map>
#include <typeinfo>

namespace containers
{
using BuilderTest = ContainerTest;

TEST_F (BuilderTest, CodesMakeTheirClasses)
{
    ContainerBuilder builder;
    auto& list = *processor().kernel->parameters;

    // These are the curve sequencer's links: fifteen step values after the first, then sixteen
    // step curves, 31 in all.
    std::vector<std::int32_t> sequencerLinks;
    for (int k = 1; k < 16; ++k)
        sequencerLinks.push_back (I::stepValue (k));
    for (int k = 0; k < 16; ++k)
        sequencerLinks.push_back (I::stepCurve (k));

    struct Row
    {
        const char* name;
        int index;
        ControlDescriptor descriptor;
        const std::type_info& type;
        // Whether attach leaves the container polling; in the rows, the knob without a slot and
        // the simple button stay unpolled.
        bool polledAfterAttach;
    };
    // Each row's name begins with the type code it tests, which is also the descriptor's second
    // field.
    const Row rows[] = {
        { "0 fader", I::EffectDryWet, { "Dry/Wet", 0, {}, {}, { false, false }, {} }, typeid (SliderContainer), true },
        { "2 knob", I::Amount, { "Amount", 2, {}, {}, { false, false }, {} }, typeid (KnobContainer), true },
        { "2 knob without slot", I::EffectSmooth, { "Smooth", 2, {}, {}, { false, false }, {} }, typeid (KnobContainer), false },
        { "3 waveform knob", I::Waveform, { "Waveform", 3, {}, { "waveform|sin|tri|saw|sqr" }, { false, false }, {} }, typeid (WaveformKnobContainer), true },
        { "4 on/off", I::SequencerSnap, { "Grid", 4, {}, { "SNAP ON", "SNAP OFF" }, { false, false }, {} }, typeid (OnOffContainer), true },
        { "7 simple button", I::SequencerReset, { "Reset", 7, {}, {}, { false, false }, {} }, typeid (SimpleButtonContainer), false },
        { "13 radio", I::SourceChannel, { "Tracking Channel", 13, {}, { "L", "R", "L+R" }, { false, false }, {} }, typeid (RadioContainer), true },
        { "14 meter", I::Lfo1Meter, { "METER", 14, {}, {}, { false, false }, {} }, typeid (PeakMeterContainer), true },
        { "15 LED", I::EnvelopeMeter, { "", 15, {}, {}, { false, false }, {} }, typeid (LEDContainer), true },
        { "16 drop-down", I::Lfo1Destination1, { "Target", 16, {}, { "None", "Amount" }, { false, true }, {} }, typeid (DropdownListContainer), true },
        { "20 curve sequencer", I::Step01Value, { "", 20, sequencerLinks, {}, { false, false }, {} }, typeid (CurveSequencerContainer), true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto container = builder.build (row.descriptor, row.index, list);
        ASSERT_NE (container, nullptr);
        EXPECT_EQ (typeid (*container), row.type);
        // The reset button's parameter is output-only, and a simple button takes a Parameter.
        EXPECT_EQ (container->parameter, row.descriptor.typeCode == 7 ? nullptr : list.get (row.index));
        // build itself sets no delegate; each container starts with none.
        EXPECT_EQ (container->delegate, nullptr);
        container->attach (parameterState());
        EXPECT_EQ (container->polled, row.polledAfterAttach);
    }
}

TEST_F (BuilderTest, KnobActivityAndWaveformIcon)
{
    ContainerBuilder builder;
    // The first linked record becomes the knob's activity parameter only when it is output-only; a
    // settable one such as Ratio leaves the field null.
    auto knob = builder.build (record (I::Amount), "Amount", 2, { record (I::Lfo1Meter) }, {}, {});
    EXPECT_EQ (dynamic_cast<KnobContainer&> (*knob).activityParameter, output (I::Lfo1Meter));
    auto notOutput = builder.build (record (I::Amount), "Amount", 2, { record (I::Ratio) }, {}, {});
    EXPECT_EQ (dynamic_cast<KnobContainer&> (*notOutput).activityParameter, nullptr) << "a linked parameter that is not output-only";

    // Of the two texts, only the first becomes the icon name, and the waveform knob keeps no item
    // texts.
    auto wave = builder.build (record (I::Waveform), "Waveform", 3, {}, { "waveform|sin|saw", "x" }, {});
    auto& waveKnob = dynamic_cast<WaveformKnobContainer&> (*wave);
    EXPECT_TRUE (waveKnob.lookAndFeel.itemTexts.empty());
    EXPECT_EQ (waveKnob.lookAndFeel.iconName, "waveform|sin|saw");
}

TEST_F (BuilderTest, CodesNotBuiltAndDesignErrorsGiveNull)
{
    ContainerBuilder builder;
    auto& list = *processor().kernel->parameters;
    // Each code here, negatives included, gives null even when linked records and item texts are
    // supplied.
    for (int code : { 1, 8, 9, 10, 11, 12, 21, 22, 23, 24, 25, 28, 30, 32, 33, -2, -1 })
    {
        SCOPED_TRACE (code);
        EXPECT_EQ (builder.build (record (I::Amount), "X", code, { record (I::Ratio), record (I::Fine) }, { "a" }, {}), nullptr);
    }

    std::vector<ParameterBase*> shortList;
    // Nine step values, far fewer than the 31 links the working sequencer row passes, must give
    // null.
    for (int k = 1; k < 10; ++k)
        shortList.push_back (record (I::stepValue (k)));
    EXPECT_EQ (builder.build (record (I::Step01Value), "", 20, shortList, {}, {}), nullptr) << "too few step parameters";
    EXPECT_EQ (builder.build (record (I::Waveform), "Waveform", 3, {}, {}, {}), nullptr) << "a waveform knob without an icon name";

    // Index 85 lies outside the list; build must return null rather than throw.
    const ControlDescriptor outOfRange ("Amount", 2, { 85 }, {}, { false, false }, {});
    EXPECT_NO_THROW (EXPECT_EQ (builder.build (outOfRange, I::Amount, list), nullptr)) << "a linked index outside the list";

    // std::map::operator[] default-constructs a missing descriptor, so these checks pin
    // ControlDescriptor's default values.
    std::map<std::int32_t, ControlDescriptor> design;
    EXPECT_EQ (design[44].typeCode, -1) << "an index without a descriptor gets none";
    // Repeated lookups of key 44 reuse the one inserted entry.
    EXPECT_EQ (design.size(), 1u);
    EXPECT_EQ (design[44].separatorFlags, (std::vector<bool> { false, false }));
    EXPECT_EQ (design[44].colour, 0xff000000u);
}

TEST_F (BuilderTest, DropdownTakesItemTextsAndColourWords)
{
    ContainerBuilder builder;
    // The colour goes in as the float from floatFromColour and must come back out as the same
    // juce::Colour.
    const auto green = DropdownListContainer::floatFromColour (juce::Colour (0xff54bd61));
    auto built = builder.build (record (I::Lfo1Destination1), "Target", 16, {}, { "None", "SequencerAmount" }, { green });
    auto& list = dynamic_cast<DropdownListContainer&> (*built);
    EXPECT_EQ (list.itemTexts.size(), 2);
    // The camel-case text SequencerAmount is shown with a space between its two words.
    EXPECT_EQ (list.itemTexts[1], "Sequencer Amount");
    ASSERT_EQ (list.itemColourList.size(), 1u);
    EXPECT_EQ (list.itemColourList[0], juce::Colour (0xff54bd61));
}
} // namespace containers
