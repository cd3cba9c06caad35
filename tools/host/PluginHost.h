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

struct RenderOptions
{
    int blockSize = 512;
    double tempo = 120.0;
    std::vector<AutomationPoint> automation;
    // Above 0, the beat position the host reports is rounded to the nearest
    // 1/ppqGrid beat, as some hosts do (Ardour: 1920); the sample position stays exact.
    int ppqGrid = 0;
    // Where the transport stands at the render's first sample, seconds.
    double startSeconds = 0.0;
};

struct RenderResult
{
    juce::AudioBuffer<float> output;
    int latencySamples = 0;   // as last reported by the plug-in
    double realTimeFactor = 0.0; // seconds of audio per second of processing
};

// Runs input through the plug-in in blocks, with a playing 4/4 transport at
// the given tempo starting at startSeconds. A block with an automation point
// inside is split there (as Ardour does), so the change reaches the plug-in
// at that sample whatever the block size. Returns false with a message on a
// bad automation point.
bool render (HostedPlugin& plugin, const juce::AudioBuffer<float>& input, double sampleRate,
             const RenderOptions& options, RenderResult& result, juce::String& error);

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
