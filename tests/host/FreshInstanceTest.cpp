// A fresh instance, loaded through the framework's own hosting as hosts built on it load one, is
// not "modified" after what such hosts do before anything is touched: prepare and render (again at
// another rate), hand every parameter its own value back (as a value and as a gesture's), choose
// the one program, take the state and give it back, render offline after a reset.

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
    EXPECT_GT (component.getSize(), 0u) << "no component state in the host's state";
    return component.toString().contains ("HasPresetBeenModified=\"1\"");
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
        { "non-realtime and reset", [&] {
             instance.setNonRealtime (true);
             instance.reset();
             renderSilence (instance, 8);
         } },
    };

    // Each step renders after its calls: what the host handed over reaches the plug-in there.
    for (const auto& step : steps)
    {
        step.run();
        EXPECT_FALSE (marksModified (instance)) << step.name;
    }
}
