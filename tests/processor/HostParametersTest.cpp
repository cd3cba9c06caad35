/*
 * Tests how HostParameters turns the kernel's parameter table into host parameters, and how values
 * set on the host side reach the kernel and the preset manager. Test parameters come from two
 * places: the processor's published list, and single `Parameter` objects built here and passed
 * through `createHostParameter`. Several tests pin exact float behaviour. Grid rounding must match
 * `std::round` on 0.001 steps, and conversions must not depend on earlier calls, including calls
 * from a second thread. Automation points left unapplied must produce the same state as points
 * that are applied. The user-edit flag is checked to be per thread and nestable.
 */
#include "ProcessorTestSupport.h"
#include "dsp/CobaltDriftParameterList.h"
#include "dsp/maths/NoteScale.h"
#include "dsp/parameters/ParameterText.h"
#include "processor/HostParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Counts `parameterValueChanged` calls so a test can check how many notifications a setter sent;
// gesture calls are ignored.
struct ChangeCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}
    int changes = 0;
};

// Custom in-place conversion, start + n³·(end − start); over 1..1000, 0.5 gives 1 + 0.125·999 =
// 125.875.
void cubeFromNormalised (float start, float end, float* values, std::uint64_t n)
{
    for (std::uint64_t i = 0; i < n; ++i)
        values[i] = start + values[i] * values[i] * values[i] * (end - start);
}

void cubeToNormalised (float start, float end, float* values, std::uint64_t n)
{
    for (std::uint64_t i = 0; i < n; ++i)
        values[i] = std::cbrt ((values[i] - start) / (end - start));
}

// Converts a plain value to normalised before asking for text, so text rows can be written in the
// table's own units.
juce::String textAt (juce::RangedAudioParameter& parameter, float plainValue)
{
    return parameter.getText (parameter.convertTo0to1 (plainValue), 0);
}
} // namespace

TEST (HostParameters, PublishesTheKernelTableInOrderWithIdsDefaultsAndTypes)
{
    CobaltDriftProcessor processor;
    const auto& table = processor.kernel->parameters->inOrder;
    const auto& published = processor.getParameters();
    // The table has 80 entries and the processor publishes 81, one more for the bypass; adding a
    // parameter means changing both counts.
    ASSERT_EQ (table.size(), 80u);
    ASSERT_EQ (published.size(), 81);
    EXPECT_EQ (table.front()->id, "SourceChannel");
    EXPECT_EQ (table.back()->id, "SequencerDestination2");

    // The processor's own bypass comes last, off by default, and is the one hosts switch.
    auto* bypass = dynamic_cast<juce::AudioParameterBool*> (published.getLast());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->paramID, "Bypass");
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_FALSE (bypass->get());
    EXPECT_EQ (processor.getBypassParameter(), bypass);

    // Published index i must match table index i, so the table order is the order hosts see.
    for (int i = 0; i < (int) table.size(); ++i)
    {
        const auto& source = *table[(size_t) i];
        SCOPED_TRACE (source.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (published[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->paramID, juce::String (source.id));
        EXPECT_EQ (parameter->getName (100), juce::String (source.id));
        EXPECT_EQ (parameter->getVersionHint(), 1);

        // The default is turned back into plain units so it can be compared with the table's
        // default.
        const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        if (source.kind == ParameterKind::integer)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (parameter), nullptr);
            // Integer defaults are truncated; 2.99 would give 2, as the single-parameter test
            // below also expects.
            EXPECT_EQ (defaultValue, std::trunc (source.defaultValue));
        }
        else if (source.kind == ParameterKind::onOff)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
            // Any non-zero default counts as on.
            EXPECT_EQ (defaultValue, source.defaultValue != 0.0f ? 1.0f : 0.0f);
        }
        else
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
            // Within the 0.001 normalised grid.
            EXPECT_NEAR (parameter->getDefaultValue(), parameter->convertTo0to1 (source.defaultValue), 0.0006f);
        }
    }
}

TEST (HostParameters, ValueTextsComeFromTheKernelTable)
{
    CobaltDriftProcessor processor;
    auto& state = processor.parameterState;
    struct Row
    {
        const char* id;
        float value;
        const char* text;
    };
    // Each row pairs a plain value with the text the kernel table gives. For `Ratio` the value is
    // a choice index: 0, 7 and 14 read "1:8", "1:1" and "8:1".
    for (const auto& row : { Row { "Ratio", 7, "1:1" }, Row { "Ratio", 0, "1:8" }, Row { "Ratio", 14, "8:1" },
                             Row { "Lfo1SyncRate", 8, "1/2" }, Row { "Lfo1SyncRate", 7, "1bar" },
                             Row { "SequencerStepsPerBeat", 4, "1/4" }, Row { "Lfo2Destination1", 0, "None" },
                             Row { "Amount", 50, "50%" }, Row { "Attack", 1000, "1.0s" }, Row { "OutputGain", -6, "-6dB" },
                             Row { "SequencerSnap", 1, "On" } })
    {
        SCOPED_TRACE (std::string (row.id) + " " + row.text);
        auto* parameter = state.getParameter (row.id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (textAt (*parameter, row.value), row.text);
    }

    // A host that types a choice's text back gets that choice.
    auto* ratio = state.getParameter ("Ratio");
    // `getValueForText` returns a normalised value, which is turned back into the choice index to
    // compare: "1:1" gives 7 and "3:1" gives 9.
    EXPECT_EQ (ratio->convertFrom0to1 (ratio->getValueForText ("1:1")), 7.0f);
    EXPECT_EQ (ratio->convertFrom0to1 (ratio->getValueForText ("3:1")), 9.0f);
}

TEST (HostParameters, KindsBecomeIntegerOnOffOrGriddedContinuousParameters)
{
    // The spec's range of -0.5..7.9 with a default of 2.99 is expected to become an integer range
    // of 0..7 holding 2.
    Parameter integer (0, "Integer", ParameterSpec (-0.5f, 7.9f, ParameterKind::integer, {}), 2.99f, 0);
    const auto integerHost = HostParameters::createHostParameter (integer);
    auto* asInt = dynamic_cast<juce::AudioParameterInt*> (integerHost.get());
    ASSERT_NE (asInt, nullptr);
    EXPECT_EQ (asInt->getRange().getStart(), 0);
    EXPECT_EQ (asInt->getRange().getEnd(), 7);
    EXPECT_EQ (asInt->get(), 2);

    // An on/off default of 0.5 is expected to read as on.
    Parameter onOff (1, "OnOff", ParameterSpec (0.0f, 1.0f, ParameterKind::onOff, {}), 0.5f, 0);
    const auto onOffHost = HostParameters::createHostParameter (onOff);
    auto* asBool = dynamic_cast<juce::AudioParameterBool*> (onOffHost.get());
    ASSERT_NE (asBool, nullptr);
    EXPECT_TRUE (asBool->get());

    // A spec with its own conversion functions becomes a float parameter whose normalised values
    // lie on the 0.001 grid.
    ParameterSpec cubicSpec (1.0f, 1000.0f, ParameterKind::milliseconds, {});
    cubicSpec.normalisedToValue = cubeFromNormalised;
    cubicSpec.valueToNormalised = cubeToNormalised;
    Parameter cubic (2, "Cubic", cubicSpec, 10.0f, 0);
    const auto cubicHost = HostParameters::createHostParameter (cubic);
    ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (cubicHost.get()), nullptr);

    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> value { 1.0f, 1000.0f };
    // Fifty random plain values must each convert to a normalised value within 1e-3 of a multiple
    // of 0.001.
    for (int i = 0; i < 50; ++i)
    {
        const auto normalised = cubicHost->convertTo0to1 (value (rng));
        EXPECT_NEAR (normalised * 1000.0f, std::round (normalised * 1000.0f), 1.0e-3f);
    }

    // The input 0.12345 is expected to snap to 0.123 before the cubic is applied: 1 + 0.123³·999 ≈
    // 2.859.
    auto expected = 0.123f;
    cubeFromNormalised (1.0f, 1000.0f, &expected, 1);
    EXPECT_FLOAT_EQ (cubicHost->convertFrom0to1 (0.12345f), expected);

    // Without conversion functions the mapping is linear and not snapped: -12 + 18·0.12345 =
    // -9.7779.
    Parameter linear (3, "Linear", ParameterSpec (-12.0f, 6.0f, ParameterKind::decibels, {}), 0.0f, 0);
    const auto linearHost = HostParameters::createHostParameter (linear);
    EXPECT_FLOAT_EQ (linearHost->convertFrom0to1 (0.12345f), -12.0f + 18.0f * 0.12345f);
}

TEST (HostParameters, GridRoundsAsTheStandardRoundingDoes)
{
    // Bit for bit the step std::round gives: halves away from zero, zero's sign kept,
    // on and around every half step, and past the range a step fits in.
    const auto expected = [] (float x) { return std::round (x / 0.001f) * 0.001f; };
    // Compares bitwise so that -0 and 0 count as different; any two NaNs count as equal.
    const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0 || (std::isnan (a) && std::isnan (b)); };
    std::vector<float> inputs { 0.0f, -0.0f, 1.0e-30f, -1.0e-30f, 0.0004999f, -0.0004999f, 8388.6075f, -8388.6085f, 1.0e30f, -1.0e30f,
                                std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), std::nanf ("") };
    // For each k from -1100 to 1100 this adds five neighbouring floats around the half step (k +
    // 0.5)·0.001 (two below it, the half step itself, two above) and also the step k·0.001,
    // covering -1.1..1.1.
    for (int k = -1100; k <= 1100; ++k)
    {
        const auto half = ((float) k + 0.5f) * 0.001f;
        auto x = std::nextafter (std::nextafter (half, -2.0f), -2.0f);
        for (int i = 0; i < 5; ++i, x = std::nextafter (x, 2.0f))
            inputs.push_back (x);
        inputs.push_back ((float) k * 0.001f);
    }
    // Every mismatch is counted, but only the first nine are reported individually.
    int wrong = 0;
    for (const auto x : inputs)
        if (! same (HostParameters::roundToGrid (x), expected (x)) && ++wrong < 10)
            ADD_FAILURE() << "at " << x;
    EXPECT_EQ (wrong, 0);
}

TEST (HostParameters, ConversionsGiveTheSameValuesWhateverWasConvertedBefore)
{
    // A logarithmic range, converted back and forth in the orders a host's
    // points and the parameter's listeners convert: each result is the
    // conversion of its own input, also while two threads convert at once.
    ParameterSpec spec (20.0f, 20000.0f, ParameterKind::logFrequency, {});
    spec.normalisedToValue = logFrequencyFromNormalised;
    spec.valueToNormalised = logFrequencyToNormalised;
    Parameter cutoff (0, "Cutoff", spec, 1000.0f, 0);
    const auto host = HostParameters::createHostParameter (cutoff);

    // The expected forward conversion snaps the input to the grid and then applies the log
    // function.
    const auto from = [] (float normalised) {
        auto x = HostParameters::roundToGrid (normalised);
        logFrequencyFromNormalised (20.0f, 20000.0f, &x, 1);
        return x;
    };
    // The expected inverse applies the log inverse and then snaps the result to the grid.
    const auto to = [] (float plain) {
        logFrequencyToNormalised (20.0f, 20000.0f, &plain, 1);
        return HostParameters::roundToGrid (plain);
    };
    const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };

    juce::AudioProcessorParameter& asSet = *host;
    // The input list repeats values and includes 0.2501, which sits next to 0.25, so any result
    // that depended on the previous input would show up as a mismatch.
    for (float x : { 0.25f, 0.25f, 0.2501f, 0.7f, 0.0f, 1.0f, 0.7f, 0.25f })
    {
        EXPECT_TRUE (same (host->convertFrom0to1 (x), from (x))) << x;
        EXPECT_TRUE (same (host->convertTo0to1 (host->convertFrom0to1 (x)), to (from (x)))) << x;
        EXPECT_TRUE (same (host->convertTo0to1 (440.0f), to (440.0f)));

        // The value a setting reads back, right after it and after other values' conversions.
        asSet.setValue (x);
        EXPECT_TRUE (same (asSet.getValue(), to (from (x)))) << x;
        host->convertFrom0to1 (0.9f);
        host->convertTo0to1 (20000.0f);
        EXPECT_TRUE (same (asSet.getValue(), to (from (x)))) << x;
    }
    // A NaN must give NaN exactly when the reference does, and the next conversion must still be
    // correct.
    EXPECT_TRUE (std::isnan (host->convertFrom0to1 (std::nanf (""))) == std::isnan (from (std::nanf (""))));
    EXPECT_TRUE (same (host->convertFrom0to1 (0.5f), from (0.5f))) << "after a NaN";

    const std::array<float, 2> inputs { 0.125f, 0.875f };
    const std::array<float, 2> expected { from (inputs[0]), from (inputs[1]) };
    std::atomic<int> wrong { 0 };
    // Two threads convert the same two inputs in opposite phase, so each thread's calls interleave
    // with the other's. Mismatches are counted in an atomic.
    const auto convert = [&] (int first) {
        for (int i = 0; i < 20000; ++i)
        {
            const auto k = (std::size_t) ((i + first) % 2);
            if (! same (host->convertFrom0to1 (inputs[k]), expected[k]))
                ++wrong;
        }
    };
    std::thread other (convert, 1);
    convert (0);
    other.join();
    EXPECT_EQ (wrong.load(), 0);
}

TEST (HostParameters, EveryGridValueOfTheProductsRangesConvertsAsItsOwnFunctions)
{
    // Each continuous parameter that converts through functions of its own, at every
    // step of the grid and between steps: the value a host's point sets, and the value
    // the parameter then reads back (as a set parameter too), are those its functions
    // give one value at a time.
    CobaltDriftParameterList list;
    const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    int ranges = 0;
    for (const auto* parameter : list.inOrder)
    {
        // Skips whole-number kinds and any parameter that lacks either of its own conversion
        // functions.
        if (parameter->normalisedToValue == nullptr || parameter->valueToNormalised == nullptr
            || parameter->kind == ParameterKind::integer || parameter->kind == ParameterKind::onOff)
            continue;
        SCOPED_TRACE (parameter->id);
        ++ranges;
        const auto host = HostParameters::createHostParameter (*parameter);
        // The reference forward conversion clamps to 0..1, snaps to the grid, applies the
        // parameter's function, then snaps to a legal value of the host range.
        const auto from = [&] (float normalised) {
            auto x = HostParameters::roundToGrid (std::clamp (normalised, 0.0f, 1.0f));
            parameter->normalisedToValue (parameter->minValue, parameter->maxValue, &x, 1);
            return host->getNormalisableRange().snapToLegalValue (x);
        };
        // The reference inverse snaps to a legal value first, applies the inverse function, and
        // then snaps the result to the grid.
        const auto to = [&] (float plain) {
            auto x = host->getNormalisableRange().snapToLegalValue (plain);
            parameter->valueToNormalised (parameter->minValue, parameter->maxValue, &x, 1);
            return HostParameters::roundToGrid (x);
        };
        int wrong = 0;
        // Tests every grid step, plus ±0.0004 around it. These offsets are under half a step, so
        // each input should round to the same step.
        for (int k = 0; k <= 1000; ++k)
            for (const float offset : { 0.0f, -0.0004f, 0.0004f })
            {
                const auto x = (float) k * 0.001f + offset;
                const auto plain = host->convertFrom0to1 (x);
                const auto readBack = host->convertTo0to1 (plain);
                juce::AudioProcessorParameter& asSet = *host;
                asSet.setValue (x);
                if (! same (plain, from (x)) || ! same (readBack, to (plain)) || ! same (asSet.getValue(), readBack))
                    ADD_FAILURE() << "at " << x << ": " << plain << " reads back as " << readBack << ", not " << from (x) << ", " << to (plain)
                                  << (++wrong > 5 ? " (and more)" : "");
                // Once more than five mismatches are found, the inner loop stops.
                if (wrong > 5)
                    break;
            }
    }
    // At least two parameters must qualify, so the test cannot pass vacuously.
    EXPECT_GE (ranges, 2);
}

TEST (HostParameters, APointTargetKnowsWhatASettingStores)
{
    // Each continuous parameter on its grid: the plain value a setting stores is the
    // parameter's own conversion, bit for bit, and it holds a value it was set to, not
    // one it was moved away from since.
    CobaltDriftParameterList list;
    const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0 || (std::isnan (a) && std::isnan (b)); };
    int targets = 0;
    for (const auto* parameter : list.inOrder)
    {
        const auto host = HostParameters::createHostParameter (*parameter);
        // Parameters without a point target are skipped.
        const auto* target = HostParameters::pointTargetOf (*host);
        if (target == nullptr)
            continue;
        SCOPED_TRACE (parameter->id);
        ++targets;
        int wrong = 0;
        // Inputs run slightly past both ends of 0..1, and the 0.0011 spacing also gives values off
        // the grid.
        for (int k = -20; k <= 1020 && wrong < 5; ++k)
            for (const float x : { (float) k * 0.001f, (float) k * 0.001f + 0.0004f, (float) k * 0.0011f - 0.0005f })
            {
                // The other value is picked from the opposite half, so it is sure to differ from
                // x.
                const auto other = x < 0.5f ? 0.9f : 0.1f;
                // This `holds` call comes before the setting and its result is unused. The checks
                // that follow need `holds(x)` to be true right after `setValue(x)` and false once
                // the value has moved.
                target->holds (x);
                host->setValue (x);
                const bool heldWhenSet = target->holds (x);
                host->setValue (other);
                const bool heldWhenMoved = target->holds (x);
                if (! same (target->plainOf (x), host->convertFrom0to1 (x)) || ! heldWhenSet || heldWhenMoved)
                    ADD_FAILURE() << "at " << x << ": " << target->plainOf (x) << " / " << host->convertFrom0to1 (x) << ", held when set " << heldWhenSet << ", when moved " << heldWhenMoved << (++wrong >= 5 ? " (and more)" : "");
            }
        // For NaN, `plainOf` must match `convertFrom0to1` (NaN pairs count as equal), and `holds`
        // must report false.
        EXPECT_TRUE (same (target->plainOf (std::nanf ("")), host->convertFrom0to1 (std::nanf (""))));
        EXPECT_FALSE (target->holds (std::nanf ("")));
    }
    EXPECT_GE (targets, 2);
}

TEST (HostParameters, SetterSendsOnlyRealChanges)
{
    juce::AudioParameterInt integer (juce::ParameterID { "Integer", 1 }, "Integer", 0, 10, 3);
    juce::AudioParameterFloat continuous (juce::ParameterID { "Float", 1 }, "Float", 0.0f, 100.0f, 50.0f);
    ChangeCounter integerChanges, continuousChanges;
    integer.addListener (&integerChanges);
    continuous.addListener (&continuousChanges);

    // 3.0 and 3.3 both round to the held 3, so neither is a change. 4.6 rounds to 5, and 99 clamps
    // to 10, so exactly two notifications are sent.
    EXPECT_FALSE (HostParameters::setPlainValueNotifyingHost (integer, 3.0f));
    EXPECT_FALSE (HostParameters::setPlainValueNotifyingHost (integer, 3.3f));
    EXPECT_TRUE (HostParameters::setPlainValueNotifyingHost (integer, 4.6f));
    EXPECT_EQ (integer.get(), 5);
    EXPECT_TRUE (HostParameters::setPlainValueNotifyingHost (integer, 99.0f));
    EXPECT_EQ (integer.get(), 10);
    EXPECT_EQ (integerChanges.changes, 2);

    // 50 is already held and NaN is refused, so only the move to 25 notifies.
    EXPECT_FALSE (HostParameters::setPlainValueNotifyingHost (continuous, 50.0f));
    EXPECT_FALSE (HostParameters::setPlainValueNotifyingHost (continuous, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE (HostParameters::setPlainValueNotifyingHost (continuous, 25.0f));
    EXPECT_FLOAT_EQ (continuous.get(), 25.0f);
    EXPECT_EQ (continuousChanges.changes, 1);

    integer.removeListener (&integerChanges);
    continuous.removeListener (&continuousChanges);
}

TEST (HostParameters, AUserEditIsItsOwnThreadsAlone)
{
    // Host changes come on other threads while a user edit is open: they are not the user's.
    EXPECT_FALSE (HostParameters::isInUserEdit());
    {
        const HostParameters::ScopedUserEdit edit;
        EXPECT_TRUE (HostParameters::isInUserEdit());
        bool otherThread = true;
        // Another thread reads false while this thread has an edit open.
        std::thread ([&otherThread] { otherThread = HostParameters::isInUserEdit(); }).join();
        EXPECT_FALSE (otherThread);
        {
            // Leaving the nested scope must leave the outer edit still open.
            const HostParameters::ScopedUserEdit nested;
            EXPECT_TRUE (HostParameters::isInUserEdit());
        }
        EXPECT_TRUE (HostParameters::isInUserEdit());
    }
    EXPECT_FALSE (HostParameters::isInUserEdit());

    bool otherThread = false;
    // An edit opened on another thread is seen there but not here.
    std::thread ([&otherThread] {
        const HostParameters::ScopedUserEdit edit;
        otherThread = HostParameters::isInUserEdit();
    }).join();
    EXPECT_TRUE (otherThread);
    EXPECT_FALSE (HostParameters::isInUserEdit());
}

TEST (ProcessorBridge, EveryHostParameterReachesTheKernelInHostUnits)
{
    RecordingProcessor processor;
    auto& kernel = processor.recordingKernel();
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> unit { 0.0f, 1.0f };

    // Three rounds set every parameter to a random normalised value. Each kernel value is then
    // compared with the host's plain value, with a tolerance of 1e-4 scaled by max(1, |expected|).
    for (int round = 0; round < 3; ++round)
    {
        for (auto* source : kernel.parameters->inOrder)
        {
            SCOPED_TRACE (source->id);
            auto* parameter = processor.parameterState.getParameter (juce::String (source->id));
            parameter->setValueNotifyingHost (unit (rng));
            const auto plain = HostParameters::getPlainValue (*parameter);

            // Whole-number kinds are rounded by the kernel; list positions are kept as given.
            const bool rounds = (source->kind == ParameterKind::integer || source->kind == ParameterKind::onOff) && source->values.empty();
            const auto expected = rounds ? std::round (plain) : plain;
            EXPECT_NEAR (kernel.getParameterValue (source->index), expected, 1.0e-4f * std::max (1.0f, std::abs (expected)));
        }
    }
}

TEST (ProcessorBridge, KernelReceivesItsOwnUnits)
{
    RecordingProcessor processor;
    auto& kernel = processor.recordingKernel();
    auto& state = processor.parameterState;
    // Reads the target stored in the kernel parameter's ramp, i.e. the value the bridge last sent
    // it.
    const auto targetOf = [&kernel] (const char* id) { return kernel.parameters->findParameter (id)->holder.ramp->target.load(); };

    HostParameters::setPlainValueNotifyingHost (*state.getParameter ("Amount"), 50.0f);
    // A plain 50 for `Amount` is expected to arrive as 0.5.
    EXPECT_FLOAT_EQ (targetOf ("Amount"), 0.5f);

    HostParameters::setPlainValueNotifyingHost (*state.getParameter ("Stereo"), 90.0f);
    // A plain 90 for `Stereo` is expected to arrive as 0.25.
    EXPECT_NEAR (targetOf ("Stereo"), 0.25f, 1.0e-5f);

    auto* cutoff = state.getParameter ("Cutoff");
    HostParameters::setPlainValueNotifyingHost (*cutoff, 1000.0f);
    // Compares against the stored plain value rather than 1000, because the stored value lies on
    // the grid; the kernel receives it as a note.
    EXPECT_NEAR (targetOf ("Cutoff"), frequencyToNote (HostParameters::getPlainValue (*cutoff)), 1.0e-3f);

    HostParameters::setPlainValueNotifyingHost (*state.getParameter ("Lfo1SyncRate"), 9.0f);
    // A plain 9 for `Lfo1SyncRate` is expected to arrive as 0.375.
    EXPECT_FLOAT_EQ (targetOf ("Lfo1SyncRate"), 0.375f);

    // `Algorithm` does not go through a ramp; it arrives through the kernel's jump fields, with
    // index 0 and value 2.
    HostParameters::setPlainValueNotifyingHost (*state.getParameter ("Algorithm"), 2.0f);
    EXPECT_EQ (kernel.lastJumpIndex.load(), 0);
    EXPECT_EQ (kernel.lastJumpValue.load(), 2.0f);
}

TEST (ProcessorBridge, AnyParameterChangeMarksThePresetModified)
{
    RecordingProcessor processor;
    ASSERT_FALSE (processor.presetManager->isModified()) << "the start-up preset is as loaded";
    // Clears the name-changed flag left from start-up, so the later true can only come from the
    // `Fine` change.
    processor.presetManager->takeNameChanged();
    processor.parameterState.getParameter ("Fine")->setValueNotifyingHost (0.75f);
    EXPECT_TRUE (processor.presetManager->isModified());
    EXPECT_TRUE (processor.presetManager->takeNameChanged());
}

TEST (ProcessorBridge, AParameterPutBackLeavesThePresetAsLoadedAtTheNextTick)
{
    RecordingProcessor processor;
    auto& manager = *processor.presetManager;
    auto* fine = processor.parameterState.getParameter ("Fine");
    auto* cutoff = processor.parameterState.getParameter ("Cutoff");
    const auto fineAsLoaded = fine->getValue();

    fine->setValueNotifyingHost (0.75f);
    fine->setValueNotifyingHost (fineAsLoaded);
    EXPECT_TRUE (manager.isModified()) << "marked at once, compared on the message thread";
    manager.tick();
    EXPECT_FALSE (manager.isModified());

    // Moves `Cutoff` into the other half, so its new value surely differs from the loaded one.
    cutoff->setValueNotifyingHost (cutoff->getValue() < 0.5f ? 0.8f : 0.2f);
    manager.tick();
    EXPECT_TRUE (manager.isModified()) << "a value left elsewhere keeps the mark";
}

TEST (ProcessorBridge, ALastPointLeftAsItIsLeavesEveryListenerWhereSettingItWould)
{
    // Two processors take the same host points block by block, the way the VST3 wrapper
    // hands them over: one always sets the parameter to a queue's last point, the other
    // leaves it where receiveLastAutomationPoint says so. Between the points the parameter also moves
    // by other ways (a user's edit, a restored state, a first point on the very value it
    // holds). After every block both hold the same value, bit for bit, their trees'
    // listeners heard the same values, and an undo puts back the same value in both.
    struct Heard : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float value) override { values.push_back (value); }
        std::vector<float> values;
    };
    // One processor with a listener on `Cutoff`, plus a count of the blocks in which the point was
    // left unapplied.
    struct Side
    {
        RecordingProcessor processor;
        Heard heard;
        juce::RangedAudioParameter* cutoff = processor.parameterState.getParameter ("Cutoff");
        int left = 0;

        Side() { processor.prepareToPlay (48000.0, 64); processor.parameterState.addParameterListener ("Cutoff", &heard); }
        ~Side() { processor.parameterState.removeParameterListener ("Cutoff", &heard); }

        // Each block carries one point, on the last sample (63) of a 64-sample block. The leaving
        // side lets `receiveLastAutomationPoint` decide whether to skip; the other side reports
        // the point and then sets the value.
        void block (double point, bool mayLeave)
        {
            const auto index = cutoff->getParameterIndex();
            processor.beginAutomationPoints (64);
            bool leave = false;
            if (mayLeave)
                leave = processor.receiveLastAutomationPoint (index, 63, point);
            else
                processor.receiveAutomationPoint (index, 63, point);
            if (leave)
                ++left;
            else if (cutoff->getValue() != (float) point)
                cutoff->setValueNotifyingHost ((float) point);
            juce::AudioBuffer<float> audio (2, 64);
            audio.clear();
            juce::MidiBuffer midi;
            processor.processBlock (audio, midi);
        }
    };
    Side always, leaving;
    const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    // Compares the normalised value, the plain value, the tree's raw value, what the listeners
    // heard, and the preset's modified flag.
    const auto compare = [&] (const char* when) {
        SCOPED_TRACE (when);
        EXPECT_TRUE (same (always.cutoff->getValue(), leaving.cutoff->getValue()));
        EXPECT_TRUE (same (HostParameters::getPlainValue (*always.cutoff), HostParameters::getPlainValue (*leaving.cutoff)));
        EXPECT_TRUE (same (always.processor.parameterState.getRawParameterValue ("Cutoff")->load(),
                           leaving.processor.parameterState.getRawParameterValue ("Cutoff")->load()));
        EXPECT_EQ (always.heard.values, leaving.heard.values);
        EXPECT_EQ (always.processor.presetManager->isModified(), leaving.processor.presetManager->isModified());
    };
    const auto both = [&] (double point) { always.block (point, false); leaving.block (point, true); };
    // Sends points on a straight line from `from` towards `to`, stopping short of `to`. Over
    // 0.4..0.41 in 40 blocks each step is 0.00025, a quarter of a grid step, so many points fall
    // within one step.
    const auto sweep = [&] (double from, double to, int blocks) {
        for (int k = 0; k < blocks; ++k)
            both (from + (to - from) * k / blocks);
    };

    // First points on the very value the parameter holds from the start (nothing to
    // set, nobody told), then within its step (the tree's adapter tells of its first
    // change whatever it is).
    const auto start = (double) always.cutoff->getValue();
    both (start);
    both (start);
    // 0.0002 above the start still lies within the step that is held.
    both (start + 0.0002);
    compare ("first points");
    sweep (0.4, 0.41, 40);
    compare ("a slow line");

    // The user moves it, then the host's points come back to the step they held before.
    const auto held = always.cutoff->getValue();
    for (auto* side : { &always, &leaving })
    {
        // Opens a new undo transaction so the user's edit can be undone on its own.
        side->processor.undoManager.beginNewTransaction();
        HostParameters::setPlainValueNotifyingHost (*side->cutoff, 5000.0f);
        side->processor.parameterState.copyState();
    }
    compare ("a user's edit");
    both (held + 0.0001);
    compare ("back on the step held before the edit");
    // 0.003 over 12 blocks again moves 0.00025 per block.
    sweep (held, held + 0.003, 12);
    compare ("a line after the edit");

    // A restored state moves it elsewhere; the next point lies on the step last asked about.
    juce::MemoryBlock saved;
    // The state is saved from one side only, so both sides restore identical data.
    always.processor.getStateInformation (saved);
    for (auto* side : { &always, &leaving })
        side->cutoff->setValueNotifyingHost (0.9f);
    // Records the value last asked for before the restore; the next point, 0.0003 above it, lies
    // on that step.
    const auto last = leaving.cutoff->getValue();
    for (auto* side : { &always, &leaving })
        side->processor.setStateInformation (saved.getData(), (int) saved.getSize());
    compare ("a restored state");
    both (last + 0.0003);
    compare ("after the restore");

    for (auto* side : { &always, &leaving })
    {
        side->processor.parameterState.copyState();
        side->processor.undoManager.undo();
    }
    compare ("an undo");
    // More than 20 of the blocks must have left the value unapplied, so the leaving path is
    // actually exercised.
    EXPECT_GT (leaving.left, 20) << "points within a step leave the parameter as it is";
}
