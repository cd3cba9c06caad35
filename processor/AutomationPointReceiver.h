#pragma once

// Takes every automation point a host sends with a block, at its own sample.
// The VST3 wrapper offers each point of every parameter queue here before it
// sets the parameter to the queue's last point, as it always did; a processor
// that implements this applies the points at their samples in the block that
// follows, so a change lands where the host placed it whatever the block length.
//
// Threads: the host's audio thread, inside its process call, before the block
// is rendered. Neither call may allocate or lock.
class AutomationPointReceiver
{
public:
    virtual ~AutomationPointReceiver() = default;

    // Every process call, before its points: the coming block has numSamples
    // samples (0 when the host only hands over parameter changes).
    virtual void beginAutomationPoints (int numSamples) noexcept = 0;

    // One point of the coming block: the processor's parameter index (-1 for
    // none of its own), the point's sample in the block and its normalised value.
    virtual void receiveAutomationPoint (int parameterIndex, int sampleOffset, double value) noexcept = 0;
};
