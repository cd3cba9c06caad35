#include "CobaltDriftProcessor.h"

CobaltDriftProcessor::CobaltDriftProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

CobaltDriftProcessor::~CobaltDriftProcessor() = default;

const juce::String CobaltDriftProcessor::getName() const
{
    return "TORVIN Cobalt Drift";
}

void CobaltDriftProcessor::prepareToPlay (double, int) {}
void CobaltDriftProcessor::releaseResources() {}

bool CobaltDriftProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo())
           && layouts.getMainInputChannelSet() == out;
}

void CobaltDriftProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    for (int ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CobaltDriftProcessor();
}
