#pragma once

#include "dsp/parameters/ParameterBufferList.h"
#include "dsp/parameters/ParameterList.h"
#include "dsp/kernel/TransportState.h"
#include "dsp/maths/AudioMemory.h"

#include <algorithm>
#include <atomic>
#include <cmath>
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

    // A kernel's own fields are written every block: the object lives in pages that are written
    // when it is made and left writable by a fork (see AudioMemory).
    static void* operator new (std::size_t bytes);
    static void operator delete (void* kernel, std::size_t bytes) noexcept;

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
    // Whether the kernel follows the smoothed parameter at index sample by sample, so
    // that its points act inside a process call; one it reads once per call (at the
    // call's first sample) needs the host block cut at its points.
    virtual bool followsPointsWithinCall (std::int32_t index) const noexcept;
    // Points kept per block: every smoothed parameter's automation points of one host block.
    static constexpr int pointCapacity = 1024;
    // Audio thread, before the process calls of one host block: the points of
    // the last block that were not reached take effect now, and the block's
    // points are counted from the first sample of the next process call.
    void beginPoints() noexcept;
    // Audio thread, after beginPoints, in the order of their samples: a host's
    // automation point of a smoothed parameter, acting `offset` samples after the
    // block's first sample, inside whichever process call renders that sample (the
    // call is not cut there). value in host units. With lineSamples above 0 the
    // parameter goes on a straight line to value, reached on the lineSamples-th
    // sample counted from offset; with 0 it jumps there, smoothed over
    // rampSamples, and a line after it leaves the smoothing to run its course.
    // False (the point is dropped) for a parameter without a ramp, an unknown
    // index, a value that is no number, or a full block. With inKernelUnits the
    // value is already the ramp's own (a logarithmic frequency's note, within
    // its range), which spares the conversion from Hz.
    bool addPoint (std::int32_t index, float value, std::uint32_t offset, std::uint32_t lineSamples,
                   bool inKernelUnits = false) noexcept;
    // The same for a parameter of this kernel's list, found already (as a host's points come:
    // one each, and its record known before the block).
    bool addPoint (Parameter& parameter, float value, std::uint32_t offset, std::uint32_t lineSamples,
                   bool inKernelUnits = false) noexcept;
    // Audio thread, between two process calls: the points not yet reached take effect now, in order.
    void applyPointsNow() noexcept;
    // Audio thread, between two process calls: every smoothed parameter stands
    // at once where it is going: whatever was set before the next sample (what
    // setParameter left pending, the points on that sample) without its
    // smoothing; a host's line runs on, and later points act on their samples.
    void settleParameters() noexcept;

    // While no process call runs (prepare): every smoothed parameter that stands fills its
    // buffer now (see ParameterRamp::fillWhileStanding), so the first block does not.
    void fillStandingRamps() noexcept;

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
    // One slot per parameter index (empty when its outputSlotCount is 0). The audio thread
    // writes slots, flags, shown values and points: they live in AudioMemory.
    std::vector<AudioMemory::Vector<std::atomic<float>>> outputSlots;
    // One flag per parameter index: a routing currently modulates it.
    AudioMemory::Vector<std::atomic<bool>> modulatedFlags;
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

protected:
    // Audio thread, in a concrete kernel's process: renders the next n samples
    // (n <= 4096) of every smoothed parameter, with each point of the block on
    // its sample, and hands each its values: each (parameter, values, changed),
    // changed as ParameterRamp::render gives it.
    template <typename Each>
    void renderParameterRamps (std::uint64_t n, Each&& each) noexcept
    {
        // Only the ramps with a point inside the stretch render it in parts,
        // up to each point; the others (all of them, mostly) render it whole,
        // and one whose buffer already holds where it stands is handed over
        // as it is, unrendered.
        if (pointCursor < points.size())
            applyPointsOfStretch (n);
        else
            pointPosition += n;
        for (auto* p : rampedParameters)
        {
            auto& ramp = *p->holder.ramp;
            bool changed = false;
            float* values = ramp.inStretch() ? ramp.finishStretch (changed)
                            : ramp.holdsFilled (n) ? ramp.getBuffer()
                                                   : ramp.render (n, changed);
            each (*p, values, changed);
        }
    }

private:
    // One automation point of the current block.
    struct ParameterPoint
    {
        // A parameter with a ramp (addPoint keeps no other), bound for the kernel's life.
        Parameter* parameter;
        std::uint32_t offset;
        float value;
        std::uint32_t lineSamples;
        bool inKernelUnits;
    };

    // Begins a stretch of n samples on each ramp with a point of the block within it, and
    // applies the points up to the stretch's last sample; the next stretch follows it.
    void applyPointsOfStretch (std::uint64_t n) noexcept;
    // Applies the points up to and including sample `last` of the block, between two renders.
    void applyPointsUntil (std::uint64_t last) noexcept;
    // One point to its ramp, at the sample the ramp has reached.
    void applyPoint (const ParameterPoint& point) noexcept;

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
    AudioMemory::Vector<ShownValue> shownValues;
    // The parameters with a ramp, in list order (filled by bindParameters).
    std::vector<Parameter*> rampedParameters;

    // The points of the current block in the order of their samples (pointCapacity
    // reserved at construction), the next one to apply, and the block's sample
    // the next render starts at.
    AudioMemory::Vector<ParameterPoint> points;
    std::size_t pointCursor = 0;
    std::uint64_t pointPosition = 0;
};

// Inline: a host's every automation point of a smoothed parameter comes this way.
inline bool DSPKernel::addPoint (Parameter& p, float value, std::uint32_t offset, std::uint32_t lineSamples, bool inKernelUnits) noexcept
{
    if (p.holder.ramp == nullptr || p.hasFlag (ParameterFlag::jump) || std::isnan (value) || points.size() >= (std::size_t) pointCapacity)
        return false;

    // The points come in the order of their samples; one out of order acts on its predecessor's.
    if (! points.empty())
        offset = std::max (offset, points.back().offset);
    points.push_back ({ &p, offset, value, lineSamples, inKernelUnits });
    return true;
}

// Inline: every host block begins so, mostly with no point left over.
inline void DSPKernel::beginPoints() noexcept
{
    if (pointCursor < points.size())
        applyPointsNow();
    points.clear();
    pointCursor = 0;
    pointPosition = 0;
}
