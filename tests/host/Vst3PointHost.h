#pragma once

#include "Vst3EditController.h"
#include "Vst3ProcessCall.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace hosttest
{
// One parameter's automation lane as a host keeps it: the corners of a line
// in normalised values, by sample. Two corners one sample apart make a jump.
struct AutomationLane
{
    juce::String parameter;
    std::vector<std::pair<juce::int64, double>> corners;

    double valueAt (juce::int64 sample) const
    {
        if (corners.empty())
            return 0.0;
        if (sample <= corners.front().first)
            return corners.front().second;
        for (size_t i = 1; i < corners.size(); ++i)
        {
            const auto& [end, to] = corners[i];
            if (sample < end)
            {
                const auto& [start, from] = corners[i - 1];
                return from + (to - from) * (double) (sample - start) / (double) (end - start);
            }
        }
        return corners.back().second;
    }

    // The line runs on through sample with a slope: between two corners of different values.
    bool slopesThrough (juce::int64 sample) const
    {
        for (size_t i = 1; i < corners.size(); ++i)
            if (corners[i - 1].first < sample && sample < corners[i].first)
                return corners[i - 1].second != corners[i].second;
        return false;
    }
};

// The points of one parameter in one block.
class PointQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit PointQueue (Steinberg::Vst::ParamID parameterId) : id (parameterId) {}

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset, Steinberg::Vst::ParamValue& value) override
    {
        if (index < 0 || (size_t) index >= points.size())
            return Steinberg::kResultFalse;
        std::tie (offset, value) = points[(size_t) index];
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 offset, Steinberg::Vst::ParamValue value, Steinberg::int32& index) override
    {
        index = (Steinberg::int32) points.size();
        points.emplace_back (offset, value);
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Steinberg::Vst::ParamID id;
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
};

// The changes of one block: one queue per parameter.
class PointChanges : public Steinberg::Vst::IParameterChanges
{
public:
    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index >= 0 && (size_t) index < queues.size() ? &queues[(size_t) index] : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override
    {
        index = (Steinberg::int32) queues.size();
        queues.emplace_back (id);
        return &queues.back();
    }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    void clear() { queues.clear(); }

private:
    std::vector<PointQueue> queues;
};

// A host on the bundle's own VST3 interfaces that sends automation points
// inside blocks: each corner of a lane in the block it falls in, at its
// offset, and while the lane slopes its value on the block's last sample.
// The transport plays from sample 0 at 120 bpm in 4/4 with exact positions.
class Vst3PointHost
{
public:
    // How a block's points frame it: the lane's value on the block's last sample while it
    // slopes; or every lane's value at offset 0 and at offset = the block's length (the next
    // block's first sample), with the corners between, in every block.
    enum class BlockEnds
    {
        lastSample,
        startAndLength
    };

    Vst3PointHost (const juce::File& bundle, double rate, int maximumBlock) : plugin (bundle), sampleRate (rate)
    {
        if (! plugin.isReady())
            return;
        for (const auto& info : plugin.parameters())
            parameters[cdhost::Vst3EditController::title (info)] = info;

        plugin.audioComponent().queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor);
        if (processor == nullptr)
            return;
        Steinberg::Vst::SpeakerArrangement stereo = Steinberg::Vst::SpeakerArr::kStereo;
        processor->setBusArrangements (&stereo, 1, &stereo, 1);
        plugin.audioComponent().activateBus (Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, true);
        plugin.audioComponent().activateBus (Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, true);
        Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, maximumBlock, rate };
        ready = processor->setupProcessing (setup) == Steinberg::kResultOk
                && plugin.audioComponent().setActive (true) == Steinberg::kResultOk;
        if (ready)
            processor->setProcessing (true);
    }

    ~Vst3PointHost()
    {
        if (processor == nullptr)
            return;
        if (ready)
        {
            processor->setProcessing (false);
            plugin.audioComponent().setActive (false);
        }
        processor->release();
    }

    bool isReady() const { return ready; }

    // Deactivates and activates the processor again, as a host does between two exports.
    bool reactivate()
    {
        if (! ready)
            return false;
        processor->setProcessing (false);
        plugin.audioComponent().setActive (false);
        ready = plugin.audioComponent().setActive (true) == Steinberg::kResultOk;
        if (ready)
            processor->setProcessing (true);
        return ready;
    }

    // setupProcessing at another rate while the component stays active and processing, as
    // some hosts do between two blocks; true when the component takes it.
    bool setUpAt (double rate, int maximumBlock)
    {
        Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, maximumBlock, rate };
        if (processor->setupProcessing (setup) != Steinberg::kResultOk)
            return false;
        sampleRate = rate;
        return true;
    }

    // The latency the component reports now (IAudioProcessor::getLatencySamples).
    int latency() const { return (int) processor->getLatencySamples(); }

    // The parameter's default, normalised (0 for an unknown title).
    double defaultOf (const juce::String& title) const
    {
        const auto found = parameters.find (title);
        return found != parameters.end() ? found->second.defaultNormalizedValue : 0.0;
    }

    // Renders input in blocks of blockSize with the lanes' points; false when a call fails.
    bool render (const juce::AudioBuffer<float>& input, int blockSize, const std::vector<AutomationLane>& lanes, juce::AudioBuffer<float>& output,
                 BlockEnds ends = BlockEnds::lastSample)
    {
        const auto length = input.getNumSamples();
        output.setSize (2, length);
        std::vector<float> in[2] { std::vector<float> ((size_t) blockSize), std::vector<float> ((size_t) blockSize) };
        std::vector<float> out[2] { std::vector<float> ((size_t) blockSize), std::vector<float> ((size_t) blockSize) };
        float* inputs[] { in[0].data(), in[1].data() };
        float* outputs[] { out[0].data(), out[1].data() };
        PointChanges changes;

        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            for (int c = 0; c < 2; ++c)
                std::copy_n (input.getReadPointer (std::min (c, input.getNumChannels() - 1), start), n, in[c].data());

            changes.clear();
            for (const auto& lane : lanes)
                addPoints (changes, lane, start, n, ends);
            if (! process (inputs, outputs, n, start, changes))
                return false;

            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, start, out[c].data(), n);
        }
        return true;
    }

    // One process call of n stereo samples at the song's sample `start`, with the changes given.
    bool process (float** inputs, float** outputs, int n, juce::int64 start, PointChanges& changes)
    {
        return cdhost::processPlayingStereo (*processor, inputs, outputs, n, start, sampleRate, &changes) == Steinberg::kResultOk;
    }

    // The parameter's id for the host (0 for an unknown title).
    Steinberg::Vst::ParamID idOf (const juce::String& title) const
    {
        const auto found = parameters.find (title);
        return found != parameters.end() ? found->second.id : 0;
    }

private:
    void addPoints (PointChanges& changes, const AutomationLane& lane, int start, int n, BlockEnds ends) const
    {
        const auto found = parameters.find (lane.parameter);
        if (found == parameters.end())
            return;

        std::vector<std::pair<int, double>> points;
        if (ends == BlockEnds::startAndLength)
            points.emplace_back (0, lane.valueAt (start));
        for (const auto& [sample, value] : lane.corners)
            if (sample >= start + (ends == BlockEnds::startAndLength ? 1 : 0) && sample < start + n)
                points.emplace_back ((int) (sample - start), value);
        const auto last = (juce::int64) start + n - 1;
        if (ends == BlockEnds::startAndLength)
            points.emplace_back (n, lane.valueAt (start + n));
        else if (lane.slopesThrough (last))
            points.emplace_back (n - 1, lane.valueAt (last));
        if (points.empty())
            return;

        Steinberg::int32 index = 0;
        auto* queue = changes.addParameterData (found->second.id, index);
        for (const auto& [offset, value] : points)
            queue->addPoint (offset, value, index);
    }

    cdhost::Vst3EditController plugin;
    double sampleRate;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    std::map<juce::String, Steinberg::Vst::ParameterInfo> parameters;
    bool ready = false;
};
} // namespace hosttest
