#pragma once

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
} // namespace hosttest
