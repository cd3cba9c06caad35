#pragma once

#include "HostFixture.h"
#include "Vst3EditController.h"

#include <gtest/gtest.h>

#include <map>

namespace hosttest
{
// A host's edits through the module's own edit controller, by parameter title and value text.
class ControllerEdits
{
public:
    explicit ControllerEdits (cdhost::Vst3EditController& pluginToEdit) : plugin (pluginToEdit)
    {
        for (const auto& info : plugin.parameters())
            ids[cdhost::Vst3EditController::title (info)] = info.id;
    }

    // Sets the parameter of that title to the value its text reads as, as a host's edit does.
    void operator() (const juce::String& title, const juce::String& text)
    {
        const auto value = plugin.valueFor (ids[title], text);
        ASSERT_TRUE (value.has_value()) << title << " " << text;
        plugin.editController().setParamNormalized (ids[title], *value);
    }

private:
    cdhost::Vst3EditController& plugin;
    std::map<juce::String, Steinberg::Vst::ParamID> ids;
};

// Sets the processor up for stereo in and out at 48 kHz in blocks of at most blockSize, and
// activates the component.
inline void activateStereo (cdhost::Vst3EditController& plugin, Steinberg::Vst::IAudioProcessor& processor, int blockSize)
{
    Steinberg::Vst::SpeakerArrangement stereo = Steinberg::Vst::SpeakerArr::kStereo;
    processor.setBusArrangements (&stereo, 1, &stereo, 1);
    Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, blockSize, 48000.0 };
    ASSERT_EQ (processor.setupProcessing (setup), Steinberg::kResultOk);
    ASSERT_EQ (plugin.audioComponent().setActive (true), Steinberg::kResultOk);
}

// The module through its own interfaces with a host's component handler, which reads the
// latency through the processor interface it is given here. All of it is undone when this goes:
// processing stopped, the component inactive, the handler gone, the interface released.
template <typename Handler>
class HandledPlugin
{
public:
    explicit HandledPlugin (Handler& handlerToUse) : handler (handlerToUse), plugin (bundle()), set (plugin)
    {
        if (! plugin.isReady())
            return;
        plugin.audioComponent().queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &handler.processor);
        if (handler.processor != nullptr)
            plugin.editController().setComponentHandler (&handler);
    }

    ~HandledPlugin()
    {
        if (handler.processor == nullptr)
            return;
        handler.processor->setProcessing (false);
        plugin.audioComponent().setActive (false);
        plugin.editController().setComponentHandler (nullptr);
        handler.processor->release();
        handler.processor = nullptr;
    }

    HandledPlugin (const HandledPlugin&) = delete;
    HandledPlugin& operator= (const HandledPlugin&) = delete;

    // Fails the test unless the module loaded; then sets it up and activates it as
    // activateStereo does.
    void activateStereo (int blockSize)
    {
        ASSERT_NE (handler.processor, nullptr) << "the module did not load";
        hosttest::activateStereo (plugin, *handler.processor, blockSize);
    }

    cdhost::Vst3EditController& module() { return plugin; }
    Steinberg::Vst::IAudioProcessor& processor() { return *handler.processor; }
    // The host's edits through the controller, by parameter title and value text.
    ControllerEdits& edits() { return set; }

private:
    Handler& handler;
    cdhost::Vst3EditController plugin;
    ControllerEdits set;
};
} // namespace hosttest
