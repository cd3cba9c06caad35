/*
 * Builds the processor that the container tests run on: a parameter list filling every TestIndex
 * record, a kernel over that list and an EffectProcessor wrapping both. The list constructor sizes
 * byIndex to recordCount. It then registers host parameters through the add and addSwitch helpers
 * and registers output-only records last through addOutputWithSlots. The kernel binds the list
 * before applying defaults. On bus 0 it copies at most two input channels to the output after the
 * base kernel has run.
 */
#include "tests/ui/containers/TestContainerProcessor.h"

#include "dsp/parameters/ParameterText.h"
#include "presets/PresetManager.h"

#include <string>

namespace
{
using namespace ParameterKind;
using ParameterFlag::jump;

// A 20 to 20000 Hz range whose normalised mapping is replaced by the logarithmic frequency
// functions, so the host's 0..1 range is spread logarithmically.
ParameterSpec logFrequencyDescription()
{
    ParameterSpec record (20, 20000, logFrequency, {});
    record.normalisedToValue = logFrequencyFromNormalised;
    record.valueToNormalised = logFrequencyToNormalised;
    return record;
}

ParameterSpec choiceDescription (std::vector<std::string> labels)
{
    // An integer range from 0 to one less than the label count, flagged as jump. For example,
    // three labels give 0..2.
    ParameterSpec record (0, (float) labels.size() - 1, integer, { jump });
    record.labels = std::move (labels);
    return record;
}
} // namespace

TestContainerParameterList::TestContainerParameterList()
{
    namespace I = TestIndex;
    // Every record index starts null, so addOutputWithSlots can reach a record by index right
    // after addOutput has placed it.
    byIndex.resize (I::recordCount, nullptr);

    // The last argument is the number of output slots through which a parameter publishes its live
    // value. Rows with 1 get one slot, and rows with 0 get none.
    auto add = [this] (std::int32_t index, const std::string& id, const ParameterSpec& record, float defaultValue, std::int32_t slots)
    { addParameter (new Parameter (index, id, record, defaultValue, slots)); };
    // Switches are 0..1 on/off jump parameters with no slot, and their default is 1 when on.
    auto addSwitch = [&add] (std::int32_t index, const std::string& id, bool on)
    { add (index, id, ParameterSpec (0, 1, onOff, { jump }), on ? 1.0f : 0.0f, 0); };
    auto addOutputWithSlots = [this] (std::int32_t index, const std::string& id, std::int32_t slots)
    {
        addOutput (index, id);
        byIndex[(size_t) index]->outputSlotCount = slots;
    };

    add (I::Level, "Level", ParameterSpec (0, 1, plain, {}), 0.5f, 1);
    add (I::Depth, "Depth", ParameterSpec (0, 1, plain, {}), 0.25f, 1);
    add (I::Spread, "Spread", ParameterSpec (-1, 1, plain, {}), 0.0f, 1);
    add (I::Freeze, "Freeze", ParameterSpec (0, 1, plain, { jump }), 0.0f, 0);
    addSwitch (I::Hold, "Hold", true);

    // Each filter takes four consecutive indices from its base: cutoff, Res, Gain and Enable.
    // Filter 1 defaults to 1000 Hz, 3 dB and on; filter 2 defaults to 200 Hz, 0 dB and off.
    for (int f = 0; f < 2; ++f)
    {
        const auto base = f == 0 ? I::Filter1Cutoff : I::Filter2Cutoff;
        const auto name = "Filter" + std::to_string (f + 1);
        add (base, name + "Cutoff", logFrequencyDescription(), f == 0 ? 1000.0f : 200.0f, 1);
        add (base + 1, name + "Res", ParameterSpec (-24, 24, decibels, {}), f == 0 ? 3.0f : 0.0f, 1);
        add (base + 2, name + "Gain", ParameterSpec (-24, 24, decibels, {}), 0.0f, 1);
        addSwitch (base + 3, name + "Enable", f == 0);
    }
    add (I::PhaserFrequency, "PhaserFrequency", logFrequencyDescription(), 440.0f, 1);
    add (I::LowCut, "LowCut", logFrequencyDescription(), 100.0f, 1);
    add (I::HighCut, "HighCut", logFrequencyDescription(), 8000.0f, 1);

    add (I::Mode, "Mode", choiceDescription ({ "A", "B", "C" }), 0.0f, 0);
    add (I::Choice, "Choice", choiceDescription ({ "One", "Two", "Three", "Four", "Five" }), 1.0f, 0);
    addSwitch (I::Switch1, "Switch1", true);
    addSwitch (I::Switch2, "Switch2", false);
    addSwitch (I::Switch3, "Switch3", true);
    addSwitch (I::Switch4, "Switch4", false);
    // Built with a bare range of 0..255 and a default of 5 instead of a ParameterSpec, and with no
    // slot count.
    addParameter (new Parameter (I::Flags, "Flags", 0, 255, 5, { jump }));
    addParameter (new Parameter (I::SmallFlags, "SmallFlags", 0, 15, 0, { jump }));

    add (I::Threshold, "Threshold", ParameterSpec (-60, 0, decibels, {}), -20.0f, 1);
    add (I::Ratio, "Ratio", ParameterSpec (1, 20, plain, {}), 4.0f, 0);
    add (I::Attack, "Attack", ParameterSpec (1, 5000, milliseconds, {}), 10.0f, 1);
    add (I::Decay, "Decay", ParameterSpec (1, 5000, milliseconds, {}), 200.0f, 0);
    add (I::Sustain, "Sustain", ParameterSpec (0, 1, plain, {}), 0.7f, 0);
    add (I::Release, "Release", ParameterSpec (1, 5000, milliseconds, {}), 300.0f, 0);
    add (I::AmpVelocity, "AmpVelocity", ParameterSpec (0, 1, plain, {}), 0.5f, 0);
    add (I::Curve, "Curve", ParameterSpec (-1, 1, plain, {}), 0.0f, 1);
    add (I::NoSlot, "NoSlot", ParameterSpec (0, 1, plain, {}), 0.5f, 0);

    addSwitch (I::Reverse, "Reverse", false);
    add (I::DisplayGain, "DisplayGain", ParameterSpec (-24, 24, decibels, {}), 0.0f, 0);
    add (I::Cursor1, "Cursor1", ParameterSpec (0, 100, percentage, {}), 10.0f, 0);
    add (I::Cursor2, "Cursor2", ParameterSpec (0, 100, percentage, {}), 50.0f, 0);
    add (I::Cursor3, "Cursor3", ParameterSpec (0, 100, percentage, {}), 90.0f, 0);
    add (I::SampleMode, "SampleMode", choiceDescription ({ "Loop", "Once", "Slice" }), 0.0f, 0);
    addSwitch (I::ThirdCursor, "ThirdCursor", true);
    add (I::SampleAmount, "SampleAmount", ParameterSpec (0, 100, percentage, {}), 50.0f, 0);

    const char* bands[] = { "Low", "Mid", "High" };
    for (int b = 0; b < 3; ++b)
    {
        // Each band has two indices with threshold first. For example, b = 1 gives MidThreshold at
        // 43 and MidRatio at 44.
        add (I::LowThreshold + 2 * b, std::string (bands[b]) + "Threshold", ParameterSpec (-60, 0, decibels, {}), -20.0f, 0);
        add (I::LowRatio + 2 * b, std::string (bands[b]) + "Ratio", ParameterSpec (1, 20, plain, {}), 2.0f, 0);
    }
    // Steps 1 to 17 land at step(k), which is 47 to 63, with ids "Step1" to "Step17".
    for (int k = 1; k <= I::stepCount; ++k)
        add (I::step (k), "Step" + std::to_string (k), ParameterSpec (0, 1, plain, {}), 0.5f, 0);

    // Output-only records with the slot counts the containers read: 1, 5, 6, 4 and 0.
    addOutputWithSlots (I::Meter, "Meter", 1);
    addOutputWithSlots (I::CompressorLive, "CompressorLive", 5);
    addOutputWithSlots (I::BandsLive, "BandsLive", 6);
    addOutputWithSlots (I::WingsLive, "WingsLive", 4);
    addOutputWithSlots (I::SilentOutput, "SilentOutput", 0);
}

//==============================================================================
TestContainerKernel::TestContainerKernel()
{
    // The list must be bound before applyDefaults, which has nothing to set without it.
    bindParameters (std::make_unique<TestContainerParameterList>());
    applyDefaults();
}

void TestContainerKernel::parameterChanged (std::int32_t index, float)
{
    // Only the index is kept, and the value is ignored. The field is atomic, so it can be read
    // from another thread.
    lastJumpIndex = index;
}

void TestContainerKernel::process (std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex) noexcept
{
    // The base kernel runs on every call, and the copy below happens only for bus 0 when both
    // buffer sets exist.
    FilterDSPKernel::process (numSamples, startSample, busIndex);
    if (busIndex != 0 || inputs.empty() || outputs.empty())
        return;
    // At most two channels are copied, matching the stereo buses.
    for (int channel = 0; channel < numChannels && channel < 2; ++channel)
    {
        const auto* in = inputs[0][channel];
        auto* out = outputs[0][channel];
        // Null channels are skipped. So are in-place buffers, whose output already holds the
        // input. The copy covers samples startSample to startSample + numSamples - 1.
        if (in != nullptr && out != nullptr && in != out)
            for (auto i = startSample; i < startSample + numSamples; ++i)
                out[i] = in[i];
    }
}

//==============================================================================
TestContainerProcessor::TestContainerProcessor()
    : EffectProcessor (std::make_unique<TestContainerKernel>(),
                       std::make_unique<PresetManager> ("tcprs", nullptr, 0, std::string(), new PresetParser()),
                       BusesProperties()
                           .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}
