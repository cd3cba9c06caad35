#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <vector>

// A minimal VST3 host: loads a bundle the way a DAW does (JUCE's VST3 hosting),
// maps the plug-in's string parameter ids onto the hosted parameters, renders
// audio through it with a playing transport, and moves its state in and out.
// Everything here runs on the message thread of a console application.
namespace cdhost
{
// A loaded plug-in with its parameters by string id.
struct HostedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    // One entry per hosted parameter, in host order; empty where the id is unknown.
    juce::StringArray ids;

    // The hosted parameter with this string id, or nullptr.
    juce::AudioProcessorParameter* parameter (const juce::String& id) const;
};

// Loads the first plug-in in a .vst3 bundle and prepares it for stereo (or
// mono, when channels is 1) processing at the given rate and block size.
// Returns nullptr and sets error on failure.
std::unique_ptr<HostedPlugin> loadPlugin (const juce::File& bundle, double sampleRate, int blockSize,
                                          int channels, juce::String& error);

// Sets a parameter from its text as the plug-in would parse it (e.g. "50",
// "1:1"); a text starting with '@' sets the normalised value directly.
// Returns false with a message for an unknown id or an unusable value.
bool setParameterFromText (HostedPlugin& plugin, const juce::String& id, const juce::String& text,
                           juce::String& error);

// One timed parameter change during a render.
struct AutomationPoint
{
    double seconds = 0.0;
    juce::String id;
    juce::String text;
};

// A change in the host's tempo map.
struct TempoPoint
{
    // Transport time of the change, seconds after bar 1 (above 0).
    double seconds = 0.0;
    double bpm = 120.0;
    // The tempo moves evenly from the previous point (or from bar 1) to bpm,
    // reaching it at seconds, instead of jumping there.
    bool ramp = false;
};

// A move of the transport during a render, as a locate or a loop's return.
struct Locate
{
    // Render time at which the transport moves, seconds.
    double atSeconds = 0.0;
    // Transport time it moves to, seconds (negative: before bar 1).
    double toSeconds = 0.0;
};

struct RenderOptions
{
    int blockSize = 512;
    // The tempo from the start of the timeline up to the first tempo change.
    double tempo = 120.0;
    // The rest of the tempo map, by time. The host reports one tempo per
    // block (the tempo at its first sample) and the beat position there as
    // its own integration of the map, so a change inside a block reaches the
    // plug-in on the next block.
    std::vector<TempoPoint> tempoChanges;
    std::vector<AutomationPoint> automation;
    // Above 0, the beat position the host reports is rounded to the nearest
    // 1/ppqGrid beat, as some hosts do (Ardour: 1920); the sample position stays exact.
    int ppqGrid = 0;
    // False: the host reports its sample position and tempo but no beat position.
    bool reportBeats = true;
    // Where the transport stands at the render's first sample, seconds;
    // negative for a count-in before bar 1.
    double startSeconds = 0.0;
    // Moves of the transport, by render time.
    std::vector<Locate> locates;
    // Samples of silence run through the plug-in before the render, in
    // blocks of blockSize, with the transport stopped at startSeconds: a
    // host's idle cycles before playback starts.
    int idleSamples = 0;
    // False: a host that does not call the plug-in while its transport
    // stands; it waits the idle samples' duration in wall-clock time instead.
    bool callsWhileStopped = true;
    // The transport stands (at startSeconds) for the render's first samples,
    // with the input running through (live input), and starts rolling here.
    int stoppedSamples = 0;
    // At or above 0 (and after stoppedSamples): the transport stops at this
    // sample of the render and stands where it stopped, with the input
    // running on through it (live input).
    int stopAtSample = -1;
    // False: the plug-in is given no play head at all (as some batch hosts run it).
    bool playHead = true;
};

// The tempo of the options' map at a transport time, BPM.
double tempoAt (const RenderOptions& options, double seconds);
// The exact beat position of a transport time under the options' map (0 at
// bar 1, negative before it), as the host reports it before rounding.
double beatsAt (const RenderOptions& options, double seconds);

struct RenderResult
{
    juce::AudioBuffer<float> output;
    // The latency the plug-in reported when the render started, before its first call: what a
    // host compensates an export with.
    int latencySamples = 0;
    double realTimeFactor = 0.0; // seconds of audio per second of processing
};

// Runs input through the plug-in in blocks, with a playing 4/4 transport
// following the options' tempo map from startSeconds. A block with an
// automation point or a locate inside is split there (as Ardour does at
// automation and at a loop's end), so the change reaches the plug-in at that
// sample whatever the block size. The transport stops at the end; a host that
// calls while stopped shows the plug-in the stop in one call without samples.
// Returns false with a message on a bad automation point or tempo map.
bool render (HostedPlugin& plugin, const juce::AudioBuffer<float>& input, double sampleRate,
             const RenderOptions& options, RenderResult& result, juce::String& error);

// The latency the plug-in module reports now (IAudioProcessor::getLatencySamples), asked
// directly as a host does when an export or playback starts; the hosting layer's own copy
// follows the plug-in's word only through the message loop.
int reportedLatency (HostedPlugin& plugin);

// The plug-in's state as the host stores it in a project.
juce::MemoryBlock saveState (HostedPlugin& plugin);
// Restores a state saved by saveState.
void restoreState (HostedPlugin& plugin, const juce::MemoryBlock& state);
// The component part of the saved state: the bytes the plug-in module itself
// wrote (its own state and whatever its framework appends).
juce::MemoryBlock saveComponentState (HostedPlugin& plugin);
// Hands the plug-in module these bytes as its component state, as a host
// restoring a project does (no controller state).
void restoreComponentState (HostedPlugin& plugin, const juce::MemoryBlock& componentState);

// Reads a WAV/AIFF file; returns false with a message when it cannot.
bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error);
// Writes a 32-bit float WAV file; returns false with a message when it cannot.
bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                     juce::String& error);
} // namespace cdhost
