#pragma once

#include "dsp/maths/AudioMemory.h"
#include "dsp/maths/SampleBuffer.h"

#include <atomic>
#include <cstdint>
#include <memory>

// A linear value ramp that turns each new target into a ramp of a given
// length and renders it block by block into its own buffer. A host's
// automation points move it too: on straight lines from point to point (the
// host's curve), and by a jump to a point's value smoothed over the usual
// ramp length. The value is the curve plus what is left of the smoothing, so
// a line that follows a jump leaves the smoothing to run its course, wherever
// the next point falls.
//
// Threads: setTarget and announceTarget may run on any thread, also while the
// audio thread renders. They never touch the running ramp: the new target is
// handed over whole through one atomic word (or the change counter) and the
// audio thread starts the new ramp from where the old one stands, in latch or
// render. Everything else belongs to the audio thread.
//
// A ramp the audio thread renders lives in AudioMemory (new puts it there).
class ParameterRamp : public AudioMemory::Object
{
public:
    // Length of the buffer: no render may ask for more samples.
    static constexpr std::uint64_t capacity = (std::uint64_t) SampleBuffer::defaultLength;
    // The bit that marks a setTarget not yet taken over, in a word that holds
    // its value's bits (0-31) and its length (32-62).
    static constexpr std::uint64_t freshBit = std::uint64_t { 1 } << 63;

    // A ramp standing at 0 (the ramp of a parameter holder).
    ParameterRamp();
    // A ramp standing at startValue (target and endValue both startValue).
    explicit ParameterRamp (float startValue);

    ParameterRamp (const ParameterRamp&) = delete;
    ParameterRamp& operator= (const ParameterRamp&) = delete;

    // Any thread. Asks for a ramp of length samples to value (length 0 jumps);
    // with roundToInt the ramp goes to the nearest whole number while target
    // keeps value. The ramp starts at the audio thread's next latch or render.
    void setTarget (float value, std::uint64_t length, bool roundToInt) noexcept;

    // Any thread. The deferred path: stores value as target and counts the
    // change; the next latch starts a ramp of the length latch is given.
    void announceTarget (float value) noexcept;

    // Audio thread. Takes over whatever setTarget or announceTarget handed
    // over; an announced target ramps over length samples (0 jumps).
    void latch (std::uint64_t length) noexcept;

    // Audio thread. Takes over a pending setTarget, then fills the first n
    // samples of the buffer (n <= capacity) and returns it. Sets changed to
    // true when it wrote the buffer, leaves it alone otherwise.
    float* render (std::uint64_t n, bool& changed) noexcept;

    // Audio thread. The same render in parts, so that points can act inside
    // it: beginStretch takes over a pending setTarget for a stretch of n
    // samples (n <= capacity), renderUntil renders it up to (not including)
    // sample `end` of the stretch, where lineTo and jumpTo then act, and
    // finishStretch renders the rest and returns the buffer, as render does.
    void beginStretch (std::uint64_t n) noexcept;
    void renderUntil (std::uint64_t end) noexcept;
    float* finishStretch (bool& changed) noexcept;
    // A stretch was begun and not yet finished.
    bool inStretch() const noexcept { return stretchLength > 0; }

    // Audio thread, or any thread while no render runs: takes over anything
    // pending and stands at once where it is going: what is left of a ramp to
    // a target or of a jump's smoothing is dropped; a host's line runs on.
    void settle() noexcept;

    // Audio thread. A host's automation point at the next sample to render; both
    // drop what setTarget left pending (the point replaces it). lineTo goes on a
    // straight line from the curve's last value to value, reached on the
    // samples-th sample (0 counts as 1: the next sample has it); what is left of
    // a jump's smoothing goes on under the line. jumpTo sets the curve to value
    // from the next sample on and smooths the jump over smoothingSamples,
    // starting one step on from the last value rendered; a value the curve
    // already stands at changes nothing, and a point that goes on at the slope
    // of a line that has just arrived continues it.
    void lineTo (float value, std::uint64_t samples, bool roundToInt) noexcept;
    void jumpTo (float value, std::uint64_t smoothingSamples, bool roundToInt) noexcept;

    // While no render runs (the message thread preparing, say): a ramp that stands (nothing
    // pending, no smoothing, no line) fills its whole buffer with its value, so that renders
    // after it, whatever their length, need no fill until it moves.
    void fillWhileStanding() noexcept;
    // Audio thread. True when a render of n samples would write nothing: the
    // ramp stands at endValue, nothing is pending, and its buffer already holds
    // endValue over (at least) n samples. render then only hands back the buffer.
    bool holdsFilled (std::uint64_t n) const noexcept
    {
        return constantFilled && filledLength >= n && remaining == 0 && lineRemaining == 0
            && (pending.load (std::memory_order_relaxed) & freshBit) == 0;
    }

    // The rendered values; valid for the samples of the last render.
    float* getBuffer() noexcept { return buffer.data(); }
    // The last render filled its buffer with one value (endValue), so its values need no scan.
    bool renderedConstant() const noexcept { return constantFilled; }

    // The value the next block starts from (audio thread).
    float currentValue() const noexcept
    {
        return (float) remaining * step + (lineRemaining > 0 ? (float) (lineRemaining - 1) * lineStep : 0.0f) + endValue;
    }

    // The latest value asked for (unrounded). Any thread.
    std::atomic<float> target { 0.0f };
    // Audio thread: the value at which the current ramp ends.
    float endValue = 0.0f;
    // Audio thread: the smoothing's fall per sample; r samples before its end it adds r * step.
    float step = 0.0f;
    // Audio thread: samples left in the smoothing; 0 when it has ended.
    std::uint64_t remaining = 0;
    // Audio thread: the value the smoothing started from; no value of it lies beyond.
    float rampStart = 0.0f;
    // Audio thread: the host's line to endValue: its fall per sample and the
    // samples it still moves on, the last of them reaching endValue (0: the
    // curve stands at endValue).
    float lineStep = 0.0f;
    std::uint64_t lineRemaining = 0;
    // Counts announced targets (announceTarget); latch compares it with seenCounter.
    std::atomic<std::int32_t> changeCounter { 0 };
    // Audio thread: the changeCounter value last taken over.
    std::int32_t seenCounter = 0;
    // Audio thread: the buffer already holds endValue over (at least) filledLength samples.
    bool constantFilled = false;
    std::uint64_t filledLength = 0;

private:
    void takePending() noexcept;
    void start (float value, std::uint64_t length) noexcept;
    // Renders count samples from where the ramp stands into out and moves it on.
    void renderSpan (float* out, std::uint64_t count) noexcept;
    // The curve's value on the last sample rendered (without the smoothing).
    float curveBefore() const noexcept;

    // A setTarget not yet taken over: value bits, length and a fresh bit in one word.
    std::atomic<std::uint64_t> pending { 0 };
    SampleBuffer buffer { SampleBuffer::defaultLength };
    // The value of the last sample rendered, and how far the curve moved on it.
    float lastValue = 0.0f;
    float lastCurveStep = 0.0f;
    // The stretch being rendered: its length and how far it is written.
    std::uint64_t stretchLength = 0;
    std::uint64_t stretchRendered = 0;
};

// The value store of one parameter: a ramp for smoothed parameters, a plain
// value for those that jump. Owned by exactly one Parameter.
struct RampHolder
{
    // Present exactly when the parameter ramps (it lacks the jump flag).
    std::unique_ptr<ParameterRamp> ramp;
    // The kernel value of a parameter without ramp; for one with a ramp, the
    // last target read through currentValue. Any thread.
    std::atomic<float> value { 0.0f };
    // Targets are rounded to whole numbers (halves away from zero).
    bool roundToInt = false;

    // The last value asked for (the ramp's target, copied into value). Any thread.
    float currentValue() noexcept;
};

// The parameter ramp length at sampleRate: 20 ms as the single-precision
// 0.02 widened, floored (881 samples at 44.1 kHz, 959 at 48 kHz); 0 for a
// rate that is not a positive finite number.
std::uint64_t rampLengthForSampleRate (double sampleRate) noexcept;

// Nearest whole number, halves away from zero, as an int32; NaN gives 0 and
// values beyond the int32 range give its ends.
std::int32_t roundToInt32 (float value) noexcept;
