/*
 * Loads a VST3 plug-in through JUCE's hosting, renders an audio buffer through it offline, and
 * reads and writes its state and audio files. loadPlugin creates and prepares the instance and
 * builds HostedPlugin::ids, which pairs each parameter index with the string id recovered from the
 * component state by matching hashes. parameter, setParameterFromText and render look parameters
 * up through that list. render feeds the input in blocks, split at automation points, locates and
 * transport stops, while TransportPlayHead reports positions computed by tempoAt and beatsAt. The
 * component state is the payload that JUCE's VST3 host wraps as base64 in XML; componentStateOf
 * and restoreComponentState unwrap it and wrap it again.
 */
#include "PluginHost.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

namespace cdhost
{
namespace
{
// The transport the host plays: 4/4 along the options' tempo map, its beat
// position rounded to 1/ppqGrid beat when ppqGrid is above 0 (the sample
// position and the time in seconds stay exact), or left out.
class TransportPlayHead : public juce::AudioPlayHead
{
public:
    // Holds a reference to the options, which must outlive the play head; render keeps both on its
    // stack.
    TransportPlayHead (const RenderOptions& o, double rate) : options (o), sampleRate (rate) {}

    juce::int64 samplePosition = 0;
    bool playing = true;

    // Everything is derived from samplePosition. At 48000 Hz, position 96000 is 2 s; at a steady
    // 120 bpm that is beat 4.0, and the last bar starts at beat 4. With ppqGrid 4, a beat of 4.13
    // rounds to 4.25.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const double seconds = (double) samplePosition / sampleRate;
        info.setBpm (tempoAt (options, seconds));
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds (seconds);
        if (options.reportBeats)
        {
            double ppq = beatsAt (options, seconds);
            if (options.ppqGrid > 0)
                ppq = std::round (ppq * options.ppqGrid) / options.ppqGrid;
            info.setPpqPosition (ppq);
            // Bars are always four beats long, matching the fixed 4/4 signature.
            info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
        }
        info.setIsPlaying (playing);
        return info;
    }

private:
    const RenderOptions& options;
    double sampleRate;
};

// JUCE-made VST3 plug-ins publish each parameter under a 31-bit hash of its
// string id; the string ids themselves travel in the plug-in's state.
juce::String hostedIdFor (const juce::String& stringId)
{
    // Keeps the low 31 bits of JUCE's string hash, written as decimal, which is the form
    // loadPlugin compares with getParameterID.
    return juce::String ((juce::uint32) stringId.hashCode() & 0x7fffffffu);
}

// The VST3 host wraps the component state as base64 in its own XML.
const char* const hostStateTag = "VST3PluginState";
const char* const componentTag = "IComponent";

// The bare component state: the base64 text inside the IComponent child of the host's XML. It is
// the host state unchanged when that state is not such XML or has no IComponent child.
juce::MemoryBlock componentStateOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);

    juce::MemoryBlock componentState = hostState;
    if (auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        if (auto* component = wrapper->getChildByName (componentTag))
        {
            componentState.reset();
            componentState.fromBase64Encoding (component->getAllSubText());
        }
    }
    return componentState;
}

// Collects the id attribute of each direct child of the component state's XML, in document order;
// an empty list when that state is not XML.
juce::StringArray stringIdsFromState (juce::AudioPluginInstance& instance)
{
    juce::StringArray ids;
    const auto componentState = componentStateOf (instance);
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize()))
        for (auto* child : xml->getChildIterator())
            if (child->hasAttribute ("id"))
                ids.add (child->getStringAttribute ("id"));
    return ids;
}
} // namespace

// ids is filled in the same order as getParameters, so an id's position in it is its parameter's
// index.
juce::AudioProcessorParameter* HostedPlugin::parameter (const juce::String& id) const
{
    const int index = ids.indexOf (id);
    if (index < 0 || instance == nullptr)
        return nullptr;
    return instance->getParameters()[index];
}

std::unique_ptr<HostedPlugin> loadPlugin (const juce::File& bundle, double sampleRate, int blockSize, int channels,
                                          juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no plug-in at " + bundle.getFullPathName();
        return nullptr;
    }

    auto moduleFile = bundle;
#if JUCE_WINDOWS
    // JUCE's Windows hosting scans the module file inside the bundle, not the bundle folder.
    if (bundle.isDirectory())
    {
        const auto inner = bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
        if (inner.existsAsFile())
            moduleFile = inner;
    }
#endif

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // Only the first type found in the module is instantiated.
    format.findAllTypesForFile (types, moduleFile.getFullPathName());
    if (types.isEmpty())
    {
        error = "not a loadable VST3 plug-in: " + bundle.getFullPathName();
        return nullptr;
    }

    auto plugin = std::make_unique<HostedPlugin>();
    plugin->instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (plugin->instance == nullptr)
    {
        if (error.isEmpty())
            error = "the plug-in could not be instantiated";
        return nullptr;
    }

    auto& instance = *plugin->instance;
    // Any channel count other than 1 asks for stereo on both the input and the output bus.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! instance.setBusesLayout (layout))
    {
        error = "the plug-in refuses a " + set.getDescription() + " layout";
        return nullptr;
    }

    // The rate and block size are set before prepareToPlay; render later compares them with
    // getBlockSize and getSampleRate.
    instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);

    // Map every hosted parameter to its string id.
    juce::StringArray known = stringIdsFromState (instance);
    // Hash to string id. If two string ids share a hash, the later one wins.
    std::map<juce::String, juce::String> byHash;
    for (const auto& id : known)
        byHash[hostedIdFor (id)] = id;

    // A parameter that is not a hosted VST3 parameter, or whose hash matches no known id, gets an
    // empty id, so ids keeps the length and order of getParameters.
    for (auto* p : instance.getParameters())
    {
        juce::String id;
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
        {
            const auto it = byHash.find (hosted->getParameterID());
            if (it != byHash.end())
                id = it->second;
        }
        plugin->ids.add (id);
    }
    return plugin;
}

// Text starting with @ is a normalised value, checked before the parameter lookup; other text goes
// through the parameter's own getValueForText. For example, "@0.25" sets 0.25, "@1.5" fails as out
// of range, and "@abc" fails as not a number.
bool setParameterFromText (HostedPlugin& plugin, const juce::String& id, const juce::String& text, juce::String& error)
{
    float normalised = 0.0f;
    if (text.startsWithChar ('@'))
    {
        const auto number = text.substring (1).trim();
        if (! number.containsOnly ("0123456789.-+eE") || number.isEmpty())
        {
            error = "not a number: " + text;
            return false;
        }
        normalised = number.getFloatValue();
        // The negated range check also rejects NaN, since every comparison with NaN is false.
        if (! (normalised >= 0.0f && normalised <= 1.0f))
        {
            error = "normalised value out of 0..1: " + text;
            return false;
        }
    }

    auto* p = plugin.parameter (id);
    if (p == nullptr)
    {
        error = "unknown parameter id: " + id;
        return false;
    }

    if (! text.startsWithChar ('@'))
    {
        if (text.trim().isEmpty())
        {
            error = "empty value for " + id;
            return false;
        }
        // getValueForText decides how the text maps onto 0..1; only a non-finite result is
        // rejected here.
        normalised = p->getValueForText (text);
        if (! std::isfinite (normalised))
        {
            error = "value not understood for " + id + ": " + text;
            return false;
        }
    }

    // Clamps any value the parameter mapped outside 0..1 back into range.
    p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    return true;
}

// Each point in tempoChanges is where its tempo is reached; render requires the points to rise in
// time. With ramp set, the tempo moves linearly from the previous point to this one; otherwise it
// jumps there. For example, tempo 120 and a ramped point of 140 at 10 s give 130 at 5 s.
double tempoAt (const RenderOptions& options, double seconds)
{
    // Before bar 1 the map's starting tempo holds.
    double from = 0.0, bpm = options.tempo;
    for (const auto& point : options.tempoChanges)
    {
        if (seconds < point.seconds)
            return point.ramp && seconds > from ? bpm + (point.bpm - bpm) * (seconds - from) / (point.seconds - from) : bpm;
        from = point.seconds;
        bpm = point.bpm;
    }
    return bpm;
}

// Integrates the tempo over time. With tempo 120 and a ramped point of 140 at 10 s, the full
// stretch gives 10 × 130 / 60 ≈ 21.67 beats at 10 s. At 5 s the loop breaks at once, and the
// partial stretch gives 5 × 125 / 60 ≈ 10.42 beats.
double beatsAt (const RenderOptions& options, double seconds)
{
    // Each stretch of the map adds its length times its mean tempo: the tempo
    // itself where it holds, the mean of the two ends along a ramp.
    double from = 0.0, bpm = options.tempo, beats = 0.0;
    for (const auto& point : options.tempoChanges)
    {
        if (seconds < point.seconds)
            break;
        beats += (point.seconds - from) * (point.ramp ? (bpm + point.bpm) * 0.5 : bpm) / 60.0;
        from = point.seconds;
        bpm = point.bpm;
    }
    // The last partial stretch uses the mean of its starting tempo and the current tempo. That is
    // exact along a linear ramp and equals the held tempo otherwise.
    return beats + (seconds - from) * ((bpm + tempoAt (options, seconds)) * 0.5) / 60.0;
}

// The steps run in order: validate the inputs, prepare again if needed, idle while stopped,
// process the input in sub-blocks, then optionally make one empty call while stopped.
// result.output covers the output channels over the whole input length.
bool render (HostedPlugin& plugin, const juce::AudioBuffer<float>& input, double sampleRate,
             const RenderOptions& options, RenderResult& result, juce::String& error)
{
    auto& instance = *plugin.instance;
    // A block size below 1 is raised to 1.
    const int blockSize = juce::jmax (1, options.blockSize);
    // processBlock uses one buffer for input and output, so the work block has channels for the
    // larger bus.
    const int channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    const int total = input.getNumSamples();

    auto automation = options.automation;
    // Sorted by time so the loop applies the points through one forward index; std::sort keeps no
    // order among points with the same time.
    std::sort (automation.begin(), automation.end(),
               [] (const AutomationPoint& a, const AutomationPoint& b) { return a.seconds < b.seconds; });
    for (const auto& point : automation)
        if (plugin.parameter (point.id) == nullptr)
        {
            error = "unknown parameter id: " + point.id;
            return false;
        }
    // Each change must come after the one before it, the first after 0 s, and each tempo must be
    // positive; the negated comparisons also reject NaN.
    for (size_t i = 0; i < options.tempoChanges.size(); ++i)
    {
        const auto& change = options.tempoChanges[i];
        if (! (change.seconds > (i > 0 ? options.tempoChanges[i - 1].seconds : 0.0)) || ! (change.bpm > 0.0))
        {
            error = "tempo changes need positive tempos at rising times after bar 1";
            return false;
        }
    }
    auto locates = options.locates;
    std::sort (locates.begin(), locates.end(), [] (const Locate& a, const Locate& b) { return a.atSeconds < b.atSeconds; });

    // A host never hands a plug-in more samples than it was prepared for:
    // prepare again when this render needs longer blocks or another rate.
    if (blockSize > instance.getBlockSize() || sampleRate != instance.getSampleRate())
    {
        instance.releaseResources();
        instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance.prepareToPlay (sampleRate, blockSize);
    }
    // What the host compensates this pass with: the latency at its start, before its first call.
    result.latencySamples = reportedLatency (plugin);

    // The play head on the stack is given to the instance only when the options ask for one, and
    // is cleared before render returns.
    TransportPlayHead playHead (options, sampleRate);
    instance.setPlayHead (options.playHead ? &playHead : nullptr);
    // The transport's sample minus the render's, until the next locate.
    auto transportOffset = (juce::int64) std::llround (options.startSeconds * sampleRate);

    result.output.setSize (instance.getTotalNumOutputChannels(), total);
    result.output.clear();
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    size_t nextPoint = 0;
    double processingSeconds = 0.0;

    // The sample of the render at which a point or a locate takes effect
    // (the first one at or after its time).
    const auto sampleOf = [sampleRate] (const AutomationPoint& point) { return std::ceil (point.seconds * sampleRate); };
    const auto locateSample = [sampleRate] (const Locate& locate) { return std::ceil (locate.atSeconds * sampleRate); };
    size_t nextLocate = 0;

    // During the optional idle period the transport reports stopped at the start position.
    playHead.playing = false;
    playHead.samplePosition = transportOffset;
    // Without calls while stopped, the idle period is only waited out in real time: 24000 idle
    // samples at 48000 Hz sleep 500 ms.
    if (! options.callsWhileStopped && options.idleSamples > 0)
        juce::Thread::sleep ((int) std::ceil (1000.0 * options.idleSamples / sampleRate));
    // With calls while stopped, the idle samples go to the plug-in as silent blocks of at most
    // blockSize each, the last one shorter.
    for (int done = 0; options.callsWhileStopped && done < options.idleSamples; done += block.getNumSamples())
    {
        block.setSize (channels, juce::jmin (blockSize, options.idleSamples - done), false, false, true);
        block.clear();
        midi.clear();
        instance.processBlock (block, midi);
    }
    playHead.playing = true;

    // start advances by each sub-block's length. blockEnd marks the end of the current host block,
    // so splits at points, locates or stops never move where host blocks end.
    for (int start = 0, blockEnd = 0; start < total; start += block.getNumSamples())
    {
        if (start >= blockEnd)
            blockEnd = juce::jmin (start + blockSize, total);

        // Points due by now take effect here; a point later in this host
        // block ends this call there, and the rest of the block follows it.
        while (nextPoint < automation.size() && sampleOf (automation[nextPoint]) <= start)
        {
            const auto& point = automation[nextPoint++];
            if (! setParameterFromText (plugin, point.id, point.text, error))
                return false;
        }
        // A locate sets the transport to toSeconds at the current sample, counted from the end of
        // the stopped stretch. At 48000 Hz with stoppedSamples 0, a locate at render sample 96000
        // to 10 s sets the offset to 480000 − 96000 = 384000. That sample then reports transport
        // sample 480000.
        while (nextLocate < locates.size() && locateSample (locates[nextLocate]) <= start)
        {
            const auto& locate = locates[nextLocate++];
            transportOffset = (juce::int64) std::llround (locate.toSeconds * sampleRate) - juce::jmax (0, start - options.stoppedSamples);
        }
        // A sub-block ends at the host block's end or sooner: at the end of the stopped stretch,
        // at stopAtSample, or at the next point or locate. Each of these then falls on a
        // sub-block's first sample.
        int end = blockEnd;
        if (start < options.stoppedSamples)
            end = juce::jmin (end, options.stoppedSamples);
        if (start < options.stopAtSample)
            end = juce::jmin (end, options.stopAtSample);
        if (nextPoint < automation.size())
            end = (int) juce::jmin ((double) end, sampleOf (automation[nextPoint]));
        if (nextLocate < locates.size())
            end = (int) juce::jmin ((double) end, locateSample (locates[nextLocate]));
        const int n = end - start;

        block.setSize (channels, n, false, false, true);
        block.clear();
        // Each input channel of the plug-in takes the matching input channel, or the input's last
        // channel when the input has fewer, so a mono file feeds both channels of a stereo
        // plug-in.
        for (int ch = 0; ch < instance.getTotalNumInputChannels(); ++ch)
            block.copyFrom (ch, 0, input, juce::jmin (ch, input.getNumChannels() - 1), start, n);

        // A negative stopAtSample never stops the transport; before stoppedSamples the transport
        // reports not playing.
        const bool stopped = options.stopAtSample >= 0 && start >= options.stopAtSample;
        playHead.playing = start >= options.stoppedSamples && ! stopped;
        // The position is the offset plus the samples played since the stopped stretch ended,
        // frozen at stopAtSample once stopped.
        playHead.samplePosition = transportOffset + juce::jmax (0, (stopped ? options.stopAtSample : start) - options.stoppedSamples);
        midi.clear();
        // Only processBlock is timed, for the real-time factor.
        const auto t0 = juce::Time::getHighResolutionTicks();
        instance.processBlock (block, midi);
        processingSeconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - t0);

        // Only the first n samples of the block belong to this sub-block's output.
        for (int ch = 0; ch < result.output.getNumChannels(); ++ch)
            result.output.copyFrom (ch, start, block, ch, 0, n);
    }

    // The pass ends as the transport stops. A host that calls the plug-in while stopped shows
    // it the stop with its next call (here one without samples): from then on the framework's
    // wrapper takes a change of a parameter for an edit, not for a stream of automation it would
    // hold back until the next block.
    if (options.callsWhileStopped)
    {
        playHead.playing = false;
        block.setSize (channels, 0, false, false, true);
        midi.clear();
        instance.processBlock (block, midi);
    }
    // The play head lives on this function's stack, so the instance must not keep it.
    instance.setPlayHead (nullptr);
    // Audio seconds per second of processing: 10 s of input processed in 0.5 s gives 20; 0 when
    // nothing was timed.
    result.realTimeFactor = processingSeconds > 0.0 ? ((double) total / sampleRate) / processingSeconds : 0.0;
    return true;
}

// Asks the VST3 processor directly when the instance exposes one, and otherwise uses the
// instance's getLatencySamples; the queried interface is released after the read.
int reportedLatency (HostedPlugin& plugin)
{
    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            component = client.getIComponentPtr();
        }

        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.instance->getExtensions (visitor);
    if (visitor.component == nullptr)
        return plugin.instance->getLatencySamples();

    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    if (visitor.component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor) != Steinberg::kResultOk
        || processor == nullptr)
        return plugin.instance->getLatencySamples();
    const auto latency = (int) processor->getLatencySamples();
    processor->release();
    return latency;
}

// The whole host state in JUCE's VST3 wrapper format, in the form restoreState takes back.
juce::MemoryBlock saveState (HostedPlugin& plugin)
{
    juce::MemoryBlock state;
    plugin.instance->getStateInformation (state);
    return state;
}

void restoreState (HostedPlugin& plugin, const juce::MemoryBlock& state)
{
    plugin.instance->setStateInformation (state.getData(), (int) state.getSize());
}

juce::MemoryBlock saveComponentState (HostedPlugin& plugin)
{
    return componentStateOf (*plugin.instance);
}

// Rebuilds a wrapper holding only the IComponent child, so nothing else in a host state is passed
// in here.
void restoreComponentState (HostedPlugin& plugin, const juce::MemoryBlock& componentState)
{
    juce::XmlElement wrapper (hostStateTag);
    wrapper.createNewChildElement (componentTag)->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (wrapper, hostState);
    restoreState (plugin, hostState);
}

// Reads the whole file into audio and reports its rate. The length limit is 48000 × 60 × 30 =
// 86,400,000 samples, whatever the file's rate.
bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "cannot read audio file: " + file.getFullPathName();
        return false;
    }
    if (reader->lengthInSamples > (juce::int64) 48000 * 60 * 30 || reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = "unsupported audio file (1 or 2 channels, at most 30 minutes): " + file.getFullPathName();
        return false;
    }
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    // Both channel flags are set, so a stereo file fills both channels of audio.
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    sampleRate = reader->sampleRate;
    return true;
}

// Replaces any existing file with a 32-bit WAV at the given rate, with one channel per buffer
// channel.
bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                     juce::String& error)
{
    // JUCE's createOutputStream writes on from the end of an existing file, so the old file is
    // deleted first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    // When createWriterFor fails, the stream stays with the caller, which is why the unique_ptr
    // lets go of it only after a writer exists.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot create a WAV writer for " + file.getFullPathName();
        return false;
    }
    stream.release(); // the writer owns it now
    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
    {
        error = "writing failed: " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace cdhost
