/*
 * Builds the product's processor: a preset manager over the factory archive, stereo input and
 * output buses, and the product kernel handed to EffectProcessor. The editor and plugin entry
 * points turn exceptions into null.
 */
#include "CobaltDriftProcessor.h"

#include "editor/product/CobaltDriftEditor.h"
#include "presets/FactoryPresets.h"

namespace
{
std::unique_ptr<PresetManager> createPresetManager()
{
    return std::make_unique<PresetManager> ("cdprs",
                                            FactoryPresets::getArchiveData(),
                                            FactoryPresets::getArchiveSize(),
                                            FactoryPresets::defaultPresetName,
                                            new PresetParser());
}
} // namespace

juce::AudioProcessor::BusesProperties CobaltDriftProcessor::createBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

// Base classes are built before members, so kernel already holds the CobaltDriftDSPKernel made
// above when productKernel is bound, and the static_cast matches its real type.
CobaltDriftProcessor::CobaltDriftProcessor()
    : EffectProcessor (std::make_unique<CobaltDriftDSPKernel>(), createPresetManager(), createBuses()),
      productKernel (static_cast<CobaltDriftDSPKernel&> (*kernel))
{
}

juce::AudioProcessorEditor* CobaltDriftProcessor::createEditor()
{
    // A host asking for a window gets none rather than an exception.
    try
    {
        return new CobaltDriftEditor (*this);
    }
    catch (...)
    {
        return nullptr;
    }
}

// If construction throws, a host loading the plugin gets null instead of an exception.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    try
    {
        return new CobaltDriftProcessor();
    }
    catch (...)
    {
        return nullptr;
    }
}
