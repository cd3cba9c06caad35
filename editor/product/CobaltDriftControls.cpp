/*
 * Describes every control of the product in one table of rows and turns the table into a map of
 * ControlDescriptor keyed by parameter index. Each row names a parameter index, its label, its
 * container type, its item texts and its separator tick. Only the curve sequencer's row receives
 * the list of step parameters it edits; those step parameters get no row of their own. The table
 * and the map are built afresh on each call.
 */
#include "editor/product/CobaltDriftControls.h"

#include "dsp/CobaltDriftParameterList.h"

#include <string>
#include <vector>

namespace
{
// Which separator tick a control draws.
enum class Tick
{
    // left and right become the descriptor's pair of tick flags; each Target list ticks right and
    // the Amount knob listed after it ticks left.
    none,
    left,
    right
};

struct Row
{
    std::int32_t index;
    const char* label;
    ContainerType::Code type;
    std::vector<std::string> items;
    Tick tick;
};

// The step parameters the curve sequencer edits besides Step01Value itself: the values of steps 1
// to stepCount - 1, then the curves of all stepCount steps, 2 x stepCount - 1 indices in all.
std::vector<std::int32_t> sequencerLinkedIndices()
{
    using namespace CobaltDriftIndex;
    std::vector<std::int32_t> linked;
    for (std::int32_t k = 1; k < stepCount; ++k)
        linked.push_back (stepValue (k));
    for (std::int32_t k = 0; k < stepCount; ++k)
        linked.push_back (stepCurve (k));
    return linked;
}
} // namespace

std::map<std::int32_t, ControlDescriptor> cobaltDriftControlDescriptors()
{
    using namespace CobaltDriftIndex;
    using namespace ContainerType;
    const std::vector<std::string> lfoShapes { "sin", "tri", "saw", "isaw", "sqr", "rand" };
    const std::vector<std::string> syncModes { "Free", "Beat" };

    // The free and synced rates both carry the label "RATE"; the design puts them in one cell and
    // a visibility switch shows one at a time. Item texts are passed on in the order they are
    // listed here.
    const std::vector<Row> rows {
        { Algorithm, "Algorithm", dropdown, { "0", "1", "2" }, Tick::none },
        { SourceChannel, "Tracking Channel", radio, { "L", "R", "L+R" }, Tick::none },
        { Amount, "Amount", knob, {}, Tick::none },
        { Ratio, "Ratio", knob, {}, Tick::none },
        { Fine, "Fine", knob, {}, Tick::none },
        { Attack, "Attack", knob, {}, Tick::none },
        { Release, "Release", knob, {}, Tick::none },
        { EffectSmooth, "Smooth", knob, {}, Tick::none },
        { Waveform, "Waveform", waveformKnob, { "waveform|sin|tri|saw|sqr" }, Tick::none },
        { Stereo, "Stereo", knob, {}, Tick::none },
        { Intensity, "Intensity", radio, { "LIGHT", "MEDIUM", "EXTREME" }, Tick::none },
        { Cutoff, "Cutoff", knob, {}, Tick::none },
        { OutputGain, "Gain", knob, {}, Tick::none },
        { EffectDryWet, "Dry/Wet", fader, {}, Tick::none },

        { Lfo1SyncMode, "MODE", radio, syncModes, Tick::none },
        { Lfo1SyncRate, "RATE", knob, {}, Tick::none },
        { Lfo1SyncOffset, "OFFSET", knob, {}, Tick::none },
        { Lfo1FreeRate, "RATE", knob, {}, Tick::none },
        { Lfo1Waveform, "SHAPE", radio, lfoShapes, Tick::none },
        { Lfo1Meter, "METER", peakMeter, {}, Tick::none },
        { Lfo1Destination1, "Target", dropdown, {}, Tick::right },
        { Lfo1Amount1, "AMOUNT", knob, {}, Tick::left },
        { Lfo1Destination2, "Target", dropdown, {}, Tick::right },
        { Lfo1Amount2, "AMOUNT", knob, {}, Tick::left },

        { Lfo2SyncMode, "MODE", radio, syncModes, Tick::none },
        { Lfo2SyncRate, "RATE", knob, {}, Tick::none },
        { Lfo2SyncOffset, "OFFSET", knob, {}, Tick::none },
        { Lfo2FreeRate, "RATE", knob, {}, Tick::none },
        { Lfo2Waveform, "SHAPE", radio, lfoShapes, Tick::none },
        { Lfo2Meter, "METER", peakMeter, {}, Tick::none },
        { Lfo2Destination1, "Target", dropdown, {}, Tick::right },
        { Lfo2Amount1, "AMOUNT", knob, {}, Tick::left },
        { Lfo2Destination2, "Target", dropdown, {}, Tick::right },
        { Lfo2Amount2, "AMOUNT", knob, {}, Tick::left },

        { EnvelopeMeter, "METER", peakMeter, {}, Tick::none },
        { EnvelopeGain, "GAIN", fader, {}, Tick::none },
        { EnvelopeAttack, "ATTACK", knob, {}, Tick::none },
        { EnvelopeRelease, "RELEASE", knob, {}, Tick::none },
        { EnvelopeDestination1, "Target", dropdown, {}, Tick::right },
        { EnvelopeAmount1, "Amount", knob, {}, Tick::left },
        { EnvelopeDestination2, "Target", dropdown, {}, Tick::right },
        { EnvelopeAmount2, "Amount", knob, {}, Tick::left },

        { SequencerStepsPerBeat, "Resolution", knob, {}, Tick::none },
        { SequencerLength, "Length", knob, {}, Tick::none },
        { Step01Value, "", curveSequencer, {}, Tick::none },
        { SequencerSnap, "Grid", onOff, { "SNAP ON", "SNAP OFF" }, Tick::none },
        { SequencerRandomness, "Randomness", knob, {}, Tick::none },
        { SequencerSmooth, "Smooth", knob, {}, Tick::none },
        { SequencerMeter, "", peakMeter, {}, Tick::none },
        { SequencerReset, "Reset", simpleButton, {}, Tick::none },
        { SequencerDestination1, "Target", dropdown, {}, Tick::right },
        { SequencerAmount1, "Amount", knob, {}, Tick::left },
        { SequencerDestination2, "Target", dropdown, {}, Tick::right },
        { SequencerAmount2, "Amount", knob, {}, Tick::left },
    };

    std::map<std::int32_t, ControlDescriptor> descriptors;
    for (const auto& row : rows)
    {
        // Only the curve sequencer's row links other parameters; every other control gets an empty
        // list.
        auto linked = row.index == Step01Value ? sequencerLinkedIndices() : std::vector<std::int32_t>();
        // emplace leaves an existing key alone, so a repeated index would keep its first row; the
        // last argument is left empty for every control.
        descriptors.emplace (row.index,
                             ControlDescriptor (row.label, row.type, std::move (linked), row.items,
                                                { row.tick == Tick::left, row.tick == Tick::right }, {}));
    }
    return descriptors;
}
