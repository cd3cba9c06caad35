// A fresh instance, loaded through the framework's own hosting as hosts built on it load one, is
// not "modified" after what such hosts do before anything is touched: prepare and render (again at
// another rate), hand every parameter its own value back (as a value and as a gesture's), choose
// the one program, take the state and give it back, change to mono buses at a large block, move
// every parameter and put it back, render offline after a reset.

#include "HostFixture.h"

#include <functional>

namespace
{
// Whether the plug-in's own state, inside the hosting layer's, marks its preset modified.
bool marksModified (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    juce::MemoryBlock component;
    if (xml != nullptr)
        if (const auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    // The component's state is the plug-in's own binary form: read it as the plug-in does.
    const auto own = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    EXPECT_NE (own, nullptr) << "no readable component state in the host's state";
    return own != nullptr && own->getBoolAttribute ("HasPresetBeenModified");
}

void renderSilence (juce::AudioPluginInstance& instance, int blocks)
{
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i)
    {
        audio.clear();
        instance.processBlock (audio, midi);
    }
}
} // namespace

TEST (FreshInstance, IsNotModifiedByWhatAHostDoesAtLoad)
{
    const auto plugin = hosttest::load();
    ASSERT_NE (plugin, nullptr);
    auto& instance = *plugin->instance;

    struct Step
    {
        const char* name;
        std::function<void()> run;
        bool modifies = false;
    };

    const Step steps[] = {
        { "loaded", [] {} },
        { "rendered", [&] { renderSilence (instance, 8); } },
        { "prepared again at another rate", [&] {
             instance.releaseResources();
             instance.prepareToPlay (44100.0, 512);
             renderSilence (instance, 8);
         } },
        { "every parameter given its own value", [&] {
             for (auto* parameter : instance.getParameters())
                 parameter->setValue (parameter->getValue());
             renderSilence (instance, 8);
         } },
        { "every parameter given its own value as a gesture", [&] {
             for (auto* parameter : instance.getParameters())
                 parameter->setValueNotifyingHost (parameter->getValue());
             renderSilence (instance, 8);
         } },
        { "the program chosen", [&] {
             instance.setCurrentProgram (instance.getCurrentProgram());
             renderSilence (instance, 8);
         } },
        { "the state given back", [&] {
             juce::MemoryBlock state;
             instance.getStateInformation (state);
             instance.setStateInformation (state.getData(), (int) state.getSize());
             renderSilence (instance, 8);
         } },
        { "mono buses at a large block", [&] {
             instance.releaseResources();
             auto layout = instance.getBusesLayout();
             layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
             layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
             EXPECT_TRUE (instance.setBusesLayout (layout));
             instance.prepareToPlay (44100.0, 8192);
             juce::AudioBuffer<float> audio (1, 8192);
             juce::MidiBuffer midi;
             audio.clear();
             instance.processBlock (audio, midi);
         } },
        { "every parameter moved through its range and put back, as a host reading its texts may", [&] {
             for (auto* parameter : instance.getParameters())
             {
                 const auto start = parameter->getValue();
                 for (int i = 0; i <= 20; ++i)
                 {
                     parameter->setValue ((float) i / 20.0f);
                     juce::ignoreUnused (parameter->getCurrentValueAsText());
                 }
                 parameter->setValue (start);
             }
             juce::AudioBuffer<float> audio (1, 8192);
             juce::MidiBuffer midi;
             audio.clear();
             instance.processBlock (audio, midi);
         } },
        { "non-realtime and reset", [&] {
             instance.setNonRealtime (true);
             instance.reset();
             renderSilence (instance, 8);
         } },
        // What a user does does mark it: the check above can see the flag.
        { "a parameter left at another value", [&] {
             auto* parameter = instance.getParameters()[2];
             parameter->setValue (parameter->getValue() < 0.5f ? 0.9f : 0.1f);
             renderSilence (instance, 8);
         },
          true },
    };

    // Each step renders after its calls: what the host handed over reaches the plug-in there.
    for (const auto& step : steps)
    {
        step.run();
        EXPECT_EQ (marksModified (instance), step.modifies) << step.name;
    }
}
