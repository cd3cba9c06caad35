#include "tests/ui/containers/ContainerTestSupport.h"
#include "tests/ui/containers/TestProcessorFixture.h"

#include "editor/shell/ContainerBuilder.h"
#include "tests/editor/shell/ContainerBuilderRows.h"
#include "ui/containers/ADSRContainer.h"
#include "ui/containers/CurveSequencerContainer.h"
#include "ui/containers/DoubleFilterContainer.h"
#include "ui/containers/DoubleSliderContainer.h"
#include "ui/containers/DropdownListContainer.h"
#include "ui/containers/FilterContainer.h"
#include "ui/containers/FreezeXYControlContainer.h"
#include "ui/containers/KnobContainer.h"
#include "ui/containers/LEDContainer.h"
#include "ui/containers/MultibandCompressorContainer.h"
#include "ui/containers/MutableContainer.h"
#include "ui/containers/OnOffContainer.h"
#include "ui/containers/PeakMeterContainer.h"
#include "ui/containers/PhaserViewContainer.h"
#include "ui/containers/RadioContainer.h"
#include "ui/containers/SampleViewContainer.h"
#include "ui/containers/SimpleButtonContainer.h"
#include "ui/containers/SimpleCurveContainer.h"
#include "ui/containers/SliderContainer.h"
#include "ui/containers/WaveshaperViewContainer.h"
#include "ui/containers/WingsViewContainer.h"
#include "ui/containers/XYControlContainer.h"
#include "ui/containers/XYMidiContainer.h"

#include <map>
#include <typeinfo>

namespace containers
{
using BuilderTest = ContainerTest;

// Each row is a descriptor of name, type code, linked indices, texts, separator flags and values,
// plus the index of its main record. Only the simple button, waveshaper and mode-dependent rows
// expect no polling after attach.
TEST_F (BuilderTest, CodesMakeTheirClasses)
{
    auto& list = *processor().kernel->parameters;

    // The curve sequencer row links 15 step values and then 16 step curves, 31 records in all. A
    // list of nine step values is refused further down.
    std::vector<std::int32_t> sequencerLinks;
    for (int k = 1; k < 16; ++k)
        sequencerLinks.push_back (I::stepValue (k));
    for (int k = 0; k < 16; ++k)
        sequencerLinks.push_back (I::stepCurve (k));

    const std::vector<BuildRow> rows = {
        { "0 fader", I::EffectDryWet, { "Dry/Wet", 0, {}, {}, { false, false }, {} }, typeid (SliderContainer), true },
        { "2 knob", I::Amount, { "Amount", 2, {}, {}, { false, false }, {} }, typeid (KnobContainer), true },
        // Polled all the same: a bound knob shows its parameter's value on the editor's tick.
        { "2 knob without slot", I::EffectSmooth, { "Smooth", 2, {}, {}, { false, false }, {} }, typeid (KnobContainer), true },
        { "3 waveform knob", I::Waveform, { "Waveform", 3, {}, { "waveform|sin|tri|saw|sqr" }, { false, false }, {} }, typeid (WaveformKnobContainer), true },
        { "4 on/off", I::SequencerSnap, { "Grid", 4, {}, { "SNAP ON", "SNAP OFF" }, { false, false }, {} }, typeid (OnOffContainer), true },
        { "7 simple button", I::SequencerReset, { "Reset", 7, {}, {}, { false, false }, {} }, typeid (SimpleButtonContainer), false },
        { "13 radio", I::SourceChannel, { "Tracking Channel", 13, {}, { "L", "R", "L+R" }, { false, false }, {} }, typeid (RadioContainer), true },
        { "14 meter", I::Lfo1Meter, { "METER", 14, {}, {}, { false, false }, {} }, typeid (PeakMeterContainer), true },
        { "15 LED", I::EnvelopeMeter, { "", 15, {}, {}, { false, false }, {} }, typeid (LEDContainer), true },
        { "16 drop-down", I::Lfo1Destination1, { "Target", 16, {}, { "None", "Amount" }, { false, true }, {} }, typeid (DropdownListContainer), true },
        { "20 curve sequencer", I::Step01Value, { "", 20, sequencerLinks, {}, { false, false }, {} }, typeid (CurveSequencerContainer), true },
        { "21 waveshaper", I::Amount, { "Shaper", 21, { I::Ratio, I::Fine }, {}, { false, false }, {} }, typeid (WaveshaperViewContainer), false },
        { "21 waveshaper without parameters", I::Amount, { "Shaper", 21, {}, {}, { false, false }, {} }, typeid (WaveshaperViewContainer), false },
        { "23 mode-dependent", I::Amount, { "", 23, { I::Ratio, I::Fine }, {}, { false, false }, {} }, typeid (MutableContainer), false },
        { "24 envelope", I::Amount, { "", 24, { I::Attack, I::Release, I::EffectSmooth }, {}, { false, false }, {} }, typeid (ADSRContainer), true },
        { "24 envelope without slot", I::EffectSmooth, { "", 24, { I::Attack }, {}, { false, false }, {} }, typeid (ADSRContainer), true },
        { "25 wings", I::Lfo1Meter, { "", 25, {}, {}, { false, false }, {} }, typeid (WingsViewContainer), true },
        { "28 simple curve", I::Amount, { "Curve", 28, { I::Lfo1Meter, I::SequencerSnap, I::Fine }, {}, { false, false }, {} }, typeid (SimpleCurveContainer), true },
        { "30 multiband", I::Lfo1Meter, { "", 30, { I::Attack, I::Release, I::Ratio, I::Fine, I::Amount, I::Cutoff }, {}, { false, false }, {} }, typeid (MultibandCompressorContainer), true },
        { "32 sample view", I::Lfo1Meter, { "", 32, { I::Stereo, I::OutputGain, I::Amount, I::EffectDryWet, I::Fine, I::Algorithm, I::SequencerSnap, I::Intensity }, {}, { false, false }, {} }, typeid (SampleViewContainer), true },
    };
    // Only the simple curve row gets the extra check, and the cast is sound because the class
    // check for that row already ran.
    expectBuildRows (rows, list, parameterState(), [this] (UIContainer& container, const BuildRow& row)
    {
        if (row.descriptor.typeCode != ContainerType::simpleCurve)
            return;
        auto& curve = dynamic_cast<SimpleCurveContainer&> (container);
        // Of the three links, the first (an output-only meter) becomes the readout and the second
        // becomes the enable switch; Fine, the third, is ignored.
        EXPECT_EQ (curve.readoutParameter, output (I::Lfo1Meter));
        EXPECT_EQ (curve.enableParameter, kernelParameter (I::SequencerSnap)) << "a third linked parameter is not used";
    });
}

TEST_F (BuilderTest, KnobActivityAndWaveformIcon)
{
    ContainerBuilder builder;
    // The knob overload takes its first linked record as the activity source only when that record
    // is output-only. A linked Ratio leaves it null.
    auto knob = builder.build (record (I::Amount), "Amount", 2, { record (I::Lfo1Meter) }, {}, {});
    EXPECT_EQ (dynamic_cast<KnobContainer&> (*knob).activityParameter, output (I::Lfo1Meter));
    auto notOutput = builder.build (record (I::Amount), "Amount", 2, { record (I::Ratio) }, {}, {});
    EXPECT_EQ (dynamic_cast<KnobContainer&> (*notOutput).activityParameter, nullptr) << "a linked parameter that is not output-only";

    // With a waveform knob the first text is taken as the icon name rather than an item, and the
    // extra "x" is not kept either. itemTexts therefore stays empty.
    auto wave = builder.build (record (I::Waveform), "Waveform", 3, {}, { "waveform|sin|saw", "x" }, {});
    auto& waveKnob = dynamic_cast<WaveformKnobContainer&> (*wave);
    EXPECT_TRUE (waveKnob.lookAndFeel.itemTexts.empty());
    EXPECT_EQ (waveKnob.lookAndFeel.iconName, "waveform|sin|saw");
}

// Codes 33, -2 and -1 give null even when links and texts are supplied, so the refusal depends on
// the code alone.
TEST_F (BuilderTest, CodesNotBuiltAndDesignErrorsGiveNull)
{
    ContainerBuilder builder;
    auto& list = *processor().kernel->parameters;
    for (int code : { 33, -2, -1 })
    {
        SCOPED_TRACE (code);
        EXPECT_EQ (builder.build (record (I::Amount), "X", code, { record (I::Ratio), record (I::Fine) }, { "a" }, {}), nullptr);
    }

    // Nine step values, against the 31 links the valid sequencer row used, is too few and the
    // sequencer is refused.
    std::vector<ParameterBase*> shortList;
    for (int k = 1; k < 10; ++k)
        shortList.push_back (record (I::stepValue (k)));
    EXPECT_EQ (builder.build (record (I::Step01Value), "", 20, shortList, {}, {}), nullptr) << "too few step parameters";
    // With no texts there is no icon name, so the waveform knob is refused rather than built
    // without one.
    EXPECT_EQ (builder.build (record (I::Waveform), "Waveform", 3, {}, {}, {}), nullptr) << "a waveform knob without an icon name";

    // Kinds that read a fixed number of linked parameters refuse fewer.
    std::vector<ParameterBase*> seven;
    // Seven step records act as a pool. Each row takes a prefix one shorter than what its kind
    // reads: the valid rows above gave two, six and eight links.
    for (int k = 0; k < 7; ++k)
        seven.push_back (record (I::stepValue (k)));
    const struct
    {
        const char* name;
        int code;
        size_t links;
    } shortRows[] = { { "mode-dependent with one", 23, 1 }, { "multiband with five", 30, 5 }, { "sample view with seven", 32, 7 } };
    for (const auto& row : shortRows)
    {
        SCOPED_TRACE (row.name);
        const std::vector<ParameterBase*> links (seven.begin(), seven.begin() + (std::ptrdiff_t) row.links);
        // The inner check wants null; the outer one wants the builder to refuse by returning, not
        // by throwing on the short list.
        EXPECT_NO_THROW (EXPECT_EQ (builder.build (record (I::Lfo1Meter), "", row.code, links, {}, {}), nullptr));
    }
    // A waveshaper with one linked parameter gets a window without parameters.
    auto shaper = builder.build (record (I::Amount), "", 21, { record (I::Ratio) }, {}, {});
    // The waveshaper still builds with one link, unlike the kinds above. The valid row used two,
    // so with one its window gets no vertical source.
    ASSERT_NE (shaper, nullptr);
    EXPECT_EQ (dynamic_cast<WaveshaperViewContainer&> (*shaper).window->verticalSource, nullptr);

    // A linked index of 85 lies outside the product list. The list overload returns null for it
    // instead of throwing.
    const ControlDescriptor outOfRange ("Amount", 2, { 85 }, {}, { false, false }, {});
    EXPECT_NO_THROW (EXPECT_EQ (builder.build (outOfRange, I::Amount, list), nullptr)) << "a linked index outside the list";

    std::map<std::int32_t, ControlDescriptor> design;
    // operator[] default-constructs a descriptor and inserts it, hence a size of 1. Its type code
    // is -1, which the loop above showed builds nothing.
    EXPECT_EQ (design[44].typeCode, -1) << "an index without a descriptor gets none";
    EXPECT_EQ (design.size(), 1u);
    // A default descriptor has two false separator flags and the colour given here, so a design
    // may leave both unset.
    EXPECT_EQ (design[44].separatorFlags, (std::vector<bool> { false, false }));
    EXPECT_EQ (design[44].colour, 0xff000000u);
}

TEST_F (BuilderTest, DropdownTakesItemTextsAndColourWords)
{
    ContainerBuilder builder;
    // A colour travels in the float values: floatFromColour packs it, and the builder turns it
    // back into the item colour list.
    const auto green = DropdownListContainer::floatFromColour (juce::Colour (0xff54bd61));
    auto built = builder.build (record (I::Lfo1Destination1), "Target", 16, {}, { "None", "SequencerAmount" }, { green });
    auto& list = dynamic_cast<DropdownListContainer&> (*built);
    EXPECT_EQ (list.itemTexts.size(), 2);
    // "SequencerAmount" is split at its capital and upper-cased. Only item 1 is checked, so
    // nothing here pins down how "None" is shown.
    EXPECT_EQ (list.itemTexts[1], "SEQUENCER AMOUNT") << "a destination by its readable name";
    ASSERT_EQ (list.itemColourList.size(), 1u);
    EXPECT_EQ (list.itemColourList[0], juce::Colour (0xff54bd61));
}

//==============================================================================
// The kinds the product's table has no parameters for, over the test processor.
using TestBuilderTest = TestProcessorTest;

// Runs the same table checks over the test processor's list with no kind-specific callback. The
// phaser is the only row here that expects no polling.
TEST_F (TestBuilderTest, PadAndFilterCodesMakeTheirClasses)
{
    ContainerBuilder builder;
    const std::vector<BuildRow> rows = {
        { "1 double slider", T::LowCut, { "Band", 1, { T::HighCut }, {}, { false, false }, { 1.0f } }, typeid (DoubleSliderContainer), true },
        { "8 XY pad", T::Level, { "Pad", 8, { T::Depth }, {}, { false, false }, {} }, typeid (XYControlContainer<XYControlView>), true },
        { "9 freeze pad", T::Level, { "Freeze", 9, { T::Depth, T::Freeze }, {}, { false, false }, {} }, typeid (FreezeXYControlContainer), true },
        { "10 MIDI pad with hold", T::Level, { "Pad", 10, { T::Depth, T::Hold }, {}, { false, false }, {} }, typeid (XYMidiContainer), true },
        { "10 MIDI pad without hold", T::Level, { "Pad", 10, { T::Depth }, {}, { false, false }, {} }, typeid (XYMidiContainer), true },
        { "11 filter", T::Filter1Cutoff, { "Filter", 11, { T::Filter1Res }, {}, { false, false }, {} }, typeid (FilterContainer), true },
        { "12 double filter", T::Filter1Cutoff, { "Filters", 12, { T::Filter2Cutoff }, {}, { false, false }, {} }, typeid (DoubleFilterContainer), true },
        { "22 phaser", T::Level, { "Phaser", 22, { T::PhaserFrequency }, {}, { false, false }, {} }, typeid (PhaserViewContainer), false },
    };
    expectBuildRows (rows, parameters(), parameterState());

    // The hold button exists only when a second link is given. Code 10 with a single link still
    // builds, as the next call shows.
    auto withHold = builder.build (record (T::Level), "Pad", 10, { record (T::Depth), record (T::Hold) }, {}, {});
    EXPECT_NE (dynamic_cast<XYMidiContainer&> (*withHold).holdButton, nullptr);
    auto withoutHold = builder.build (record (T::Level), "Pad", 10, { record (T::Depth) }, {}, {});
    EXPECT_EQ (dynamic_cast<XYMidiContainer&> (*withoutHold).holdButton, nullptr);
    auto freeze = builder.build (record (T::Level), "Freeze", 9, { record (T::Depth), record (T::Freeze) }, {}, {});
    // The freeze pad's second link becomes the view's stop source, compared by pointer with the
    // kernel's parameter.
    EXPECT_EQ (dynamic_cast<FreezeXYControlContainer&> (*freeze).view->stopSource, kernelParameter (T::Freeze));
    auto phaser = builder.build (record (T::Level), "Phaser", 22, { record (T::PhaserFrequency) }, {}, {});
    EXPECT_EQ (dynamic_cast<PhaserViewContainer&> (*phaser).frequencyParameter, kernelParameter (T::PhaserFrequency));
    // Values pass through unchanged. The table row gave one value for this kind, and here two are
    // kept as given.
    auto slider = builder.build (record (T::LowCut), "Band", 1, { record (T::HighCut) }, {}, { 2.0f, 3.0f });
    EXPECT_EQ (dynamic_cast<DoubleSliderContainer&> (*slider).values, (std::vector<float> { 2.0f, 3.0f }));
}

TEST_F (TestBuilderTest, PadAndFilterCodesRefuseShortLinkedLists)
{
    ContainerBuilder builder;
    struct Row
    {
        int code;
        std::vector<int> linked;
    };
    // Each code here has fewer links than it reads. Freeze needs two, so { T::Depth } alone is
    // also refused, while codes 1, 8, 10, 11 and 22 fail with none.
    const Row rows[] = { { 1, {} }, { 8, {} }, { 9, {} }, { 9, { T::Depth } }, { 10, {} }, { 11, {} }, { 22, {} } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.code);
        std::vector<ParameterBase*> linked;
        for (auto index : row.linked)
            linked.push_back (record (index));
        EXPECT_NO_THROW (EXPECT_EQ (builder.build (record (T::Level), "X", row.code, linked, {}, {}), nullptr));
    }

    // A double filter needs nothing linked: what it lacks it leaves out.
    auto lone = builder.build (record (T::Level), "Filters", 12, {}, {}, {});
    ASSERT_NE (lone, nullptr);
    // The container builds, but with no logarithmic parameter among its inputs it has no main
    // parameter, even though T::Level was passed as the record.
    EXPECT_EQ (lone->parameter, nullptr) << "no logarithmic parameter, no main parameter";
}

// sort splits records into two filter sets by kind, and other kinds such as Mode, Meter and Level
// are skipped. In the first row the gain comes before the first frequency and still lands in set
// 1. In the second, with three frequencies, LowCut is dropped and Filter2Cutoff fills set 2.
TEST_F (TestBuilderTest, DoubleFilterSortsParametersByKind)
{
    struct Row
    {
        const char* name;
        std::vector<int> parameters;
        // The slots are ordered frequency, resonance, gain, enable, the same order the comparison
        // below reads.
        FilterParameterSet first, second;
    };
    // p gives the kernel parameter an index should land on. Sorted slots are compared by pointer
    // against these.
    const auto p = [this] (int index) { return kernelParameter (index); };
    const Row rows[] = {
        { "gain, frequency, resonance, frequency",
          { T::Filter1Gain, T::Filter1Cutoff, T::Filter1Res, T::Filter2Cutoff },
          { p (T::Filter1Cutoff), p (T::Filter1Res), p (T::Filter1Gain), nullptr },
          { p (T::Filter2Cutoff), nullptr, nullptr, nullptr } },
        { "three frequencies: the last one wins filter 2",
          { T::Filter1Cutoff, T::LowCut, T::Filter2Cutoff },
          { p (T::Filter1Cutoff), nullptr, nullptr, nullptr },
          { p (T::Filter2Cutoff), nullptr, nullptr, nullptr } },
        { "both complete filters, switches and other kinds mixed in",
          { T::Filter1Cutoff, T::Mode, T::Filter1Res, T::Filter1Gain, T::Filter1Enable, T::Meter, T::Filter2Cutoff,
            T::Filter2Res, T::Level, T::Filter2Gain, T::Filter2Enable },
          { p (T::Filter1Cutoff), p (T::Filter1Res), p (T::Filter1Gain), p (T::Filter1Enable) },
          { p (T::Filter2Cutoff), p (T::Filter2Res), p (T::Filter2Gain), p (T::Filter2Enable) } },
    };
    // The sets are compared slot by slot by pointer, with a null slot matching only null.
    const auto same = [] (const FilterParameterSet& a, const FilterParameterSet& b)
    { return a.frequency == b.frequency && a.resonance == b.resonance && a.gain == b.gain && a.enable == b.enable; };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        std::vector<ParameterBase*> records;
        for (auto index : row.parameters)
            records.push_back (record (index));
        const auto sets = FilterParameterSet::sort (records);
        EXPECT_TRUE (same (sets.first, row.first));
        EXPECT_TRUE (same (sets.second, row.second));
    }
}
} // namespace containers
