#pragma once

#include "dsp/parameters/ParameterBufferList.h"
#include "dsp/parameters/ParameterList.h"
#include "dsp/kernel/TransportState.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A drawn random value for one parameter, in host units; applied by the processor.
struct RandomParameterValue
{
    Parameter* parameter;
    float value;
};

// The generic audio engine the processor drives: owns the parameter list,
// takes every parameter change (clamped, mapped into kernel units and
// ramped, or passed on at once through parameterChanged), draws random
// values, and keeps one output slot and modulated flag per parameter index
// for the user interface.
//
// Threads: setParameter (and so parameterChanged) on whichever thread
// changes a parameter; process, writeOutputValues on the audio thread;
// randomizeParameters on the message thread; output slots and flags are
// atomics written by the audio thread and polled by the editor.
class DSPKernel
{
public:
    DSPKernel();
    // Frees the output slots and flags and deletes the parameter list.
    virtual ~DSPKernel();

    DSPKernel (const DSPKernel&) = delete;
    DSPKernel& operator= (const DSPKernel&) = delete;

    // Re-initialises the concrete kernel's processing state.
    virtual void refresh() = 0;
    // Lets a kernel adjust a drawn random value, given the values drawn so far; returns value.
    virtual float filterRandomValue (std::map<std::int32_t, float> chosen, std::int32_t index, float value);
    // The parameter id a destination name binds to; returns name.
    virtual std::string mapParameterName (std::string name);
    // Called after the processor stored sampleRate, nyquist, numChannels and rampSamples.
    virtual void prepare();
    virtual void reset();
    // Audio thread; numSamples <= 4096. Runs a pending refresh and, on bus 0,
    // takes over the parameter targets. 0 samples returns at once.
    virtual void process (std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex) noexcept;
    // One complete MIDI message (at least as many bytes as its status needs).
    virtual void handleMidiEvent (const std::uint8_t* message, std::int64_t time, std::int32_t sampleOffset);
    // Receives the parameters that jump, in range (rounded for integer and on/off kinds).
    virtual void parameterChanged (std::int32_t index, float value) = 0;
    virtual std::int32_t getLatencySamples();
    // The longest latency getLatencySamples may report at the prepared sampleRate
    // (whatever the parameters); the current latency unless a kernel knows more.
    virtual std::int32_t getMaximumLatencySamples();
    // Any thread. value in host units; smoothed parameters ramp over
    // max (rampSamples, this->rampSamples) samples. NaN and unknown indices are ignored.
    virtual void setParameter (std::int32_t index, float value, std::uint64_t rampSamples);
    // Audio thread, between two process calls: a host's automation point. A
    // parameter with a ramp goes on a straight line from where it stands to
    // value (host units), reached on the samples-th sample of the next process
    // call, however short; one that jumps takes value at once, as setParameter gives it.
    void rampParameterTo (std::int32_t index, float value, std::uint64_t samples) noexcept;
    // Audio thread, between two process calls: every smoothed parameter stands at
    // the value last asked for at once (what setParameter left pending included).
    void settleParameters() noexcept;

    // Takes ownership of the list (once; a second list is discarded), makes
    // the output slots and flags and binds the destination lists the
    // parameters point at to this list's parameters.
    void bindParameters (std::unique_ptr<ParameterList> list);

    // Once per kernel (sets defaultsApplied): gives every host parameter its
    // default through setParameter and lets its ramp stand at it at once.
    // For the concrete kernel's constructor, before audio runs.
    void applyDefaults();

    // Any thread. The last value asked for, in host units (0 for an unknown index).
    float getParameterValue (std::int32_t index) const;

    // Audio thread, end of a block. While editorOpen: each listed parameter's
    // slot gets its value at the block's first sample, normalised to 0..1 over
    // its host range unless it has ParameterFlag::rawOutput (a log frequency
    // is read in note units and normalised in Hz), and the modulated flags
    // are raised for every destination a routing chooses.
    void writeOutputValues (ParameterBufferList& buffers, const ModulatableParameter* entries, std::size_t count) noexcept;
    template <typename Container>
    void writeOutputValues (ParameterBufferList& buffers, const Container& entries) noexcept
    {
        writeOutputValues (buffers, std::data (entries), std::size (entries));
    }

    // Message thread. Draws a value for every host parameter not excluded
    // (whole numbers for integer kinds, 0 or 1 for on/off) and marks the kernel dirty.
    std::vector<RandomParameterValue> randomizeParameters();

    // The output slot of index (outputSlotCount values), or null.
    std::atomic<float>* getOutputSlot (std::int64_t index) const noexcept;
    // The modulated flag of index, or null outside the list.
    std::atomic<bool>* getModulatedFlag (std::int64_t index) const noexcept;

    // Carried for kernels that want them; read by nothing here.
    bool optionA = false, optionB = false;
    // The host's position; written by the processor before every block.
    TransportState transport;
    // numChannels output channel pointers the MIDI kernel clears before a block, or null.
    float** mainOutput = nullptr;
    // 1 / nyquist.
    float inverseNyquist = 0.0f;
    // Half the sample rate, Hz.
    float nyquist = 0.0f;
    // Parameter ramp length in samples (20 ms), written with the list's copy when playback is prepared. Any thread.
    std::atomic<std::uint64_t> rampSamples { 0 };
    double sampleRate = 44100.0;
    std::int32_t numChannels = 2;
    // One slot per parameter index (null when its outputSlotCount is 0); owned.
    std::vector<std::unique_ptr<std::atomic<float>[]>> outputSlots;
    // One flag per parameter index: a routing currently modulates it; owned.
    std::vector<std::unique_ptr<std::atomic<bool>>> modulatedFlags;
    // Set by the editor while it is open; slots and flags are only written while set.
    std::atomic<bool> editorOpen { false };
    // The parameter records; owned, null until bindParameters.
    std::unique_ptr<ParameterList> parameters;
    bool bound = false;
    // The concrete kernel pushed every default once.
    bool defaultsApplied = false;
    // Set when the whole parameter state was replaced; the next process runs refresh first. Any thread.
    std::atomic<bool> dirty { false };
    // The seed a kernel's random modulation restarts from at every start of
    // playback, so that a render repeats; the processor keeps it in the saved
    // state. Any thread; a new one is taken at the next block.
    std::atomic<std::uint32_t> randomSeed { 1 };

private:
    // What a slot last showed: the kernel value it was worked out from (its bits) and the result.
    struct ShownValue
    {
        std::uint32_t inputBits = 0;
        float output = 0.0f;
        bool valid = false;
    };

    float valueOf (Parameter& parameter) const noexcept;
    // The kernel value a ramped parameter goes to for host value `value`
    // (a list parameter also keeps the position it was given).
    static float rampTarget (Parameter& parameter, float value) noexcept;
    Parameter* parameterAt (std::uint64_t index) const noexcept;
    float shownValue (Parameter& parameter, float kernelValue) const noexcept;

    // Filled by bindParameters, so the audio thread neither casts nor searches:
    // the records by index as parameters (null for other records), the
    // parameters that choose a modulation destination, and per index the
    // value its slot last showed.
    std::vector<Parameter*> boundParameters;
    std::vector<Parameter*> routingParameters;
    std::vector<ShownValue> shownValues;
};
