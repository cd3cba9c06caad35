/*
 * Turns one control of the product design into its UI container, or into null. The index overload
 * resolves the main and linked parameter records from the ParameterList and hands them to the
 * typed overload. That overload picks the container class by type code and checks that enough
 * parameters are linked before it indexes into them. A design fault is logged and returns null,
 * and that control gets no container. Each container receives the settable or the output view of
 * the main record, whichever it takes. A failed cast reaches the container as null.
 */
#include "editor/shell/ContainerBuilder.h"

#include "dsp/parameters/ParameterList.h"
#include "ui/containers/ADSRContainer.h"
#include "ui/containers/CurveSequencerContainer.h"
#include "ui/containers/DisplayViewContainers.h"
#include "ui/containers/DoubleFilterContainer.h"
#include "ui/containers/DoubleSliderContainer.h"
#include "ui/containers/DropdownListContainer.h"
#include "ui/containers/FilterContainer.h"
#include "ui/containers/FreezeXYControlContainer.h"
#include "ui/containers/KnobContainer.h"
#include "ui/containers/LEDContainer.h"
#include "ui/containers/MultibandCompressorContainer.h"
#include "ui/containers/MutableContainer.h"
#include "ui/containers/OnOffContainer.h"
#include "ui/containers/OnOffGroupContainers.h"
#include "ui/containers/PeakMeterContainer.h"
#include "ui/containers/PhaserViewContainer.h"
#include "ui/containers/RadioContainer.h"
#include "ui/containers/SampleViewContainer.h"
#include "ui/containers/SimpleButtonContainer.h"
#include "ui/containers/SimpleCurveContainer.h"
#include "ui/containers/SliderContainer.h"
#include "ui/containers/StepSequencerContainer.h"
#include "ui/containers/TableViewContainers.h"
#include "ui/containers/WaveshaperViewContainer.h"
#include "ui/containers/WingsViewContainer.h"
#include "ui/containers/XYControlContainer.h"
#include "ui/containers/XYMidiContainer.h"

namespace
{
void reportDesignError (const juce::String& what)
{
    juce::Logger::writeToLog ("Design error: " + what);
}

// A null parameter is described as "(none)", so a message can still be built when the main index
// resolved to nothing.
juce::String describe (const ParameterBase* parameter, std::int32_t typeCode)
{
    return "control " + (parameter != nullptr ? juce::String (parameter->id) : juce::String ("(none)")) + " of type "
           + juce::String (typeCode);
}

// Whether the descriptor links at least count parameters; logs the design error when not.
bool links (const std::vector<ParameterBase*>& linked, size_t count, const ParameterBase* parameter, std::int32_t typeCode)
{
    // For example, an XY pad with no links has 0 < 1. It logs "links 0 parameters; it needs at
    // least 1" and returns false before linked[0] is read.
    if (linked.size() >= count)
        return true;
    reportDesignError (describe (parameter, typeCode) + " links " + juce::String ((int) linked.size())
                       + " parameters; it needs at least " + juce::String ((int) count));
    return false;
}

Parameter* asParameter (ParameterBase* record)
{
    // The dynamic_cast gives null for a record that is not a Parameter, such as an output-only
    // one.
    return dynamic_cast<Parameter*> (record);
}

// Each linked parameter as a settable one (null where it is output-only).
std::vector<Parameter*> settable (const std::vector<ParameterBase*>& linked)
{
    std::vector<Parameter*> result;
    result.reserve (linked.size());
    // Null entries keep their place, so result[k] always matches linked[k] and the containers can
    // rely on positions.
    for (auto* p : linked)
        result.push_back (dynamic_cast<Parameter*> (p));
    return result;
}
} // namespace

std::unique_ptr<UIContainer> ContainerBuilder::build (ParameterBase* parameter,
                                                      std::string label,
                                                      std::int32_t typeCode,
                                                      std::vector<ParameterBase*> linked,
                                                      std::vector<std::string> itemTexts,
                                                      std::vector<float> values)
{
    // Both casts are taken from the same record. A container built from one of them gets null when
    // the record is not of that kind.
    auto* main = dynamic_cast<Parameter*> (parameter);
    auto* output = dynamic_cast<ParameterUI*> (parameter);

    switch (typeCode)
    {
        case ContainerType::fader:
            return std::make_unique<SliderContainer> (main, std::move (label), std::move (itemTexts));

        case ContainerType::doubleSlider:
            if (! links (linked, 1, parameter, typeCode))
                return nullptr;
            return std::make_unique<DoubleSliderContainer> (main, asParameter (linked[0]), std::move (label), std::move (values));

        case ContainerType::knob:
        {
            auto knob = std::make_unique<KnobContainer> (main, std::move (label), std::move (itemTexts));
            // Only the first link is read, and only as a ParameterUI; any further links are
            // ignored.
            if (! linked.empty())
                knob->activityParameter = dynamic_cast<ParameterUI*> (linked.front());
            return knob;
        }

        case ContainerType::waveformKnob:
            // The first item text is the icon name, so an empty list cannot draw the waveform.
            if (itemTexts.empty())
            {
                reportDesignError (describe (parameter, typeCode) + " has no icon name");
                return nullptr;
            }
            return std::make_unique<WaveformKnobContainer> (main, std::move (label), std::move (itemTexts));

        case ContainerType::onOff:
            return std::make_unique<OnOffContainer> (main, std::move (label), std::move (itemTexts));

        case ContainerType::onOffGroup:
        {
            auto parameters = settable (linked);
            // The main parameter goes first, so the group's order is the main parameter, then
            // linked[0], linked[1] and so on.
            parameters.insert (parameters.begin(), main);
            return std::make_unique<OnOffGroupContainer> (std::move (parameters), std::move (label), std::move (itemTexts));
        }

        case ContainerType::bitFlags:
            return std::make_unique<BitFlagsGroupContainer> (main, std::move (label), std::move (itemTexts));

        case ContainerType::simpleButton:
            return std::make_unique<SimpleButtonContainer> (main, std::move (label));

        case ContainerType::xyPad:
            if (! links (linked, 1, parameter, typeCode))
                return nullptr;
            return std::make_unique<XYControlContainer<XYControlView>> (main, asParameter (linked[0]), std::move (label));

        case ContainerType::freezeXYPad:
            if (! links (linked, 2, parameter, typeCode))
                return nullptr;
            return std::make_unique<FreezeXYControlContainer> (main, asParameter (linked[0]), asParameter (linked[1]), std::move (label));

        case ContainerType::xyMidiPad:
            // One linked parameter: a pad without a hold switch, held for good.
            if (! links (linked, 1, parameter, typeCode))
                return nullptr;
            // A second link is optional and becomes the hold switch when present. Links beyond two
            // are ignored.
            return std::make_unique<XYMidiContainer> (main, asParameter (linked[0]), linked.size() > 1 ? asParameter (linked[1]) : nullptr,
                                                      std::move (label));

        case ContainerType::filter:
            if (! links (linked, 1, parameter, typeCode))
                return nullptr;
            return std::make_unique<FilterContainer> (main, asParameter (linked[0]), std::move (label));

        case ContainerType::doubleFilter:
        {
            // The main record is put in front so that FilterParameterSet::sort sees every
            // parameter. There is no count check here; the split into two sets is entirely up to
            // sort.
            linked.insert (linked.begin(), parameter);
            const auto sets = FilterParameterSet::sort (linked);
            return std::make_unique<DoubleFilterContainer> (sets.first, sets.second, std::move (label));
        }

        case ContainerType::radio:
            return std::make_unique<RadioContainer> (main, std::move (label), std::move (itemTexts));

        case ContainerType::peakMeter:
            // The meter, LED, scope, granulizer, wings, compressor and sample views take the
            // output view, which is null when the main record is settable only.
            return std::make_unique<PeakMeterContainer> (output, std::move (label));

        case ContainerType::led:
            return std::make_unique<LEDContainer> (output, std::move (label));

        case ContainerType::dropdown:
            // The dropdown takes the untyped record, so it accepts either kind of parameter.
            return std::make_unique<DropdownListContainer> (parameter, std::move (label), std::move (itemTexts), std::move (values));

        case ContainerType::oscilloscope:
            return std::make_unique<MultiOscilloscopeContainer> (output, std::move (label));

        case ContainerType::granulizer:
            return std::make_unique<GranulizerViewContainer> (output, std::move (label));

        case ContainerType::stepSequencer:
            // No minimum applies, so the step sequencer gets however many links the design gives,
            // nulls included.
            return std::make_unique<StepSequencerContainer> (main, settable (linked), std::move (label));

        case ContainerType::curveSequencer:
            // The main parameter counts as one step. With a stepCount of 16, 14 links give 15 < 16
            // and are refused.
            if (linked.size() + 1 < (size_t) CurveSequencerContainer::stepCount)
            {
                reportDesignError (describe (parameter, typeCode) + " links " + juce::String ((int) linked.size())
                                   + " parameters; it needs at least 15");
                return nullptr;
            }
            // The links are passed as untyped records; the container does its own casting.
            return std::make_unique<CurveSequencerContainer> (main, std::move (linked), std::move (label));

        case ContainerType::waveshaper:
            // The window takes two parameters or none: one alone is left out.
            if (linked.size() == 1)
                reportDesignError (describe (parameter, typeCode) + " links 1 parameter; it needs none or two");
            return std::make_unique<WaveshaperViewContainer> (main, std::move (label),
                                                              linked.size() >= 2 ? dynamic_cast<Parameter*> (linked[0]) : nullptr,
                                                              linked.size() >= 2 ? dynamic_cast<Parameter*> (linked[1]) : nullptr);

        case ContainerType::phaserDisplay:
            if (! links (linked, 1, parameter, typeCode))
                return nullptr;
            return std::make_unique<PhaserViewContainer> (main, asParameter (linked[0]), std::move (label));

        case ContainerType::modeDependent:
        {
            // The main parameter plus at least two links, all passed settable in the same order as
            // the onOff group.
            if (! links (linked, 2, parameter, typeCode))
                return nullptr;
            auto all = settable (linked);
            all.insert (all.begin(), main);
            return std::make_unique<MutableContainer> (std::move (all), std::move (label));
        }

        case ContainerType::envelope:
            // The envelope takes any number of links, with no minimum.
            return std::make_unique<ADSRContainer> (main, settable (linked), std::move (label));

        case ContainerType::wings:
            return std::make_unique<WingsViewContainer> (output, std::move (label));

        case ContainerType::wavetable:
            if (! links (linked, 1, parameter, typeCode))
                return nullptr;
            // A link that is not settable reaches the wavetable view as null; the count check does
            // not check kinds.
            return std::make_unique<WavetableViewContainer> (main, dynamic_cast<Parameter*> (linked[0]), std::move (label));

        case ContainerType::tableWaveshaper:
            if (! links (linked, 2, parameter, typeCode))
                return nullptr;
            return std::make_unique<TableWaveshaperViewContainer> (main, dynamic_cast<Parameter*> (linked[0]),
                                                                   dynamic_cast<Parameter*> (linked[1]), std::move (label));

        case ContainerType::simpleCurve:
            // Only the first two linked parameters are used.
            return std::make_unique<SimpleCurveContainer> (main, std::move (label),
                                                           linked.size() >= 1 ? dynamic_cast<ParameterUI*> (linked[0]) : nullptr,
                                                           linked.size() >= 2 ? dynamic_cast<Parameter*> (linked[1]) : nullptr);

        case ContainerType::compressor:
            if (! links (linked, 2, parameter, typeCode))
                return nullptr;
            return std::make_unique<CompressorViewContainer> (output, std::move (label), dynamic_cast<Parameter*> (linked[0]),
                                                              dynamic_cast<Parameter*> (linked[1]));

        case ContainerType::multibandCompressor:
            // Two links are needed per band, and all of them are passed on settable, in order.
            if (! links (linked, 2 * MultibandCompressorContainer::bandCount, parameter, typeCode))
                return nullptr;
            return std::make_unique<MultibandCompressorContainer> (output, settable (linked), std::move (label));

        case ContainerType::doubleCompressor:
            return std::make_unique<DoubleCompressorViewContainer> (output, std::move (label));

        case ContainerType::sampleView:
            // One link per bound is needed, and all of them are passed on settable.
            if (! links (linked, SampleViewContainer::boundCount, parameter, typeCode))
                return nullptr;
            return std::make_unique<SampleViewContainer> (output, settable (linked), std::move (label));

        default:
            // Codes outside the named kinds.
            return nullptr;
    }
}

std::unique_ptr<UIContainer> ContainerBuilder::build (const ControlDescriptor& descriptor, std::int32_t index, const ParameterList& parameters)
{
    // An index that names nothing gives a null main parameter. The build still goes on, and the
    // containers receive null.
    auto* main = parameters.get (index);
    std::vector<ParameterBase*> linked;
    linked.reserve (descriptor.linkedIndices.size());
    for (auto linkedIndex : descriptor.linkedIndices)
    {
        auto* record = parameters.get (linkedIndex);
        // Any linked index that cannot be resolved drops the whole control rather than passing a
        // gap.
        if (record == nullptr)
        {
            reportDesignError (describe (main, descriptor.typeCode) + " links index " + juce::String (linkedIndex)
                               + ", which names no parameter");
            return nullptr;
        }
        linked.push_back (record);
    }
    // The label, item texts and values are copied out of the descriptor, because the typed
    // overload takes them by value; only the freshly built link list is moved.
    return build (main, descriptor.label, descriptor.typeCode, std::move (linked), descriptor.itemTexts, descriptor.values);
}
