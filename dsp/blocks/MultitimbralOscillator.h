#pragma once

#include "dsp/blocks/Oscillator.h"

#include <memory>
#include <vector>

namespace TorvinDSP
{
// One member of an oscillator group.
struct OscillatorSpec
{
    // OscillatorWaveform, 0..6.
    int waveform = waveformCosine;
    // OscillatorWarp, 0..2.
    int type = warpNone;
};

struct MultitimbralOscillatorParameters : OscillatorParameters
{
    // Position 0..1 across the list of oscillators; read from its buffer (the
    // value only when there is no buffer at all).
    ParameterInput waveform;
};

// Several oscillators sharing one cycle-position generator.
template <typename Parameters>
class OscillatorGroup : public MultiChannelProcessBlock<Parameters>
{
public:
    // Builds one Oscillator for each OscillatorSpec, in order. Message thread.
    explicit OscillatorGroup (const std::vector<OscillatorSpec>& oscillatorSpecs) : specs (oscillatorSpecs)
    {
        for (const auto& spec : specs)
            oscillators.push_back (std::make_unique<Oscillator> (spec.waveform, spec.type));
        // The channels run from one frequency buffer and stay in step.
        generator.setRampSharing (true);
    }

    // Stores both and prepares every oscillator, then the generator. Message thread.
    void prepare (int newNumChannels, double newSampleRate) override
    {
        ProcessBlock::prepare (newNumChannels, newSampleRate);
        for (auto& oscillator : oscillators)
            oscillator->prepare (this->numChannels, this->sampleRate);
        generator.prepare (this->numChannels, this->sampleRate);
    }

    // Resets every oscillator, then the generator.
    void reset() noexcept override
    {
        for (auto& oscillator : oscillators)
            oscillator->reset();
        generator.reset();
    }

    // Does nothing; subclasses combine the oscillators.
    void process (float*, int, int, const Parameters&) noexcept override {}

    int getNumOscillators() const noexcept { return (int) oscillators.size(); }
    // Oscillator i, 0 .. getNumOscillators() - 1 (for setup on the message thread).
    Oscillator& getOscillator (int i) noexcept { return *oscillators[(size_t) i]; }

protected:
    std::vector<OscillatorSpec> specs;
    std::vector<std::unique_ptr<Oscillator>> oscillators;
    Phasor generator;
};

// Blends neighbouring oscillators of the group by a per-sample waveform
// position: a continuous morph across the list, all sharing one cycle position.
class MultitimbralOscillator : public OscillatorGroup<MultitimbralOscillatorParameters>
{
public:
    // Needs at least two specs for a blend.
    explicit MultitimbralOscillator (const std::vector<OscillatorSpec>& oscillatorSpecs);

    // Writes the blended output of channel into buffer.
    void process (float* buffer, int numSamples, int channel, const MultitimbralOscillatorParameters& parameters) noexcept override;

    // The top part of the waveform range raises the oscillators' warp amount
    // instead of crossfading further.
    bool shapeFromWaveform = false;

private:
    SampleBuffer positions, copy, waveformPosition, shape;
};
} // namespace TorvinDSP
