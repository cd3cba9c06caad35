#pragma once

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <cstdint>

namespace cdhost
{
// One realtime process call of n stereo samples in place of a host playing a song at 120 bpm in
// 4/4 from its sample `start`, with the parameter changes given (or none). Allocates nothing:
// fit for an audio thread.
inline Steinberg::tresult processPlayingStereo (Steinberg::Vst::IAudioProcessor& processor, float** inputs, float** outputs, int n,
                                                std::int64_t start, double sampleRate, Steinberg::Vst::IParameterChanges* changes)
{
    Steinberg::Vst::ProcessContext context {};
    context.state = Steinberg::Vst::ProcessContext::kPlaying | Steinberg::Vst::ProcessContext::kTempoValid
                    | Steinberg::Vst::ProcessContext::kTimeSigValid | Steinberg::Vst::ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = sampleRate;
    context.projectTimeSamples = start;
    context.tempo = 120.0;
    context.projectTimeMusic = (double) start / sampleRate * 2.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;

    Steinberg::Vst::AudioBusBuffers inputBus {}, outputBus {};
    inputBus.numChannels = outputBus.numChannels = 2;
    inputBus.channelBuffers32 = inputs;
    outputBus.channelBuffers32 = outputs;

    Steinberg::Vst::ProcessData data {};
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = n;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.inputParameterChanges = changes;
    data.processContext = &context;
    return processor.process (data);
}
} // namespace cdhost
