/*
 * Turns a control descriptor into the UI container that shows it. The descriptor overload resolves
 * the main parameter and every linked index through the ParameterList, then hands them to the
 * lower-level build, which switches on the type code. Each handled code makes exactly one
 * container class; the main parameter goes to it cast either to Parameter (controls the user
 * changes) or to ParameterUI (displays). A failed cast gives a null pointer, which is passed on as
 * it is. Design errors are written to the log and give a null result, as do unhandled codes, so
 * callers must handle a null container.
 */
#include "ContainerBuilder.h"

#include "dsp/ParameterList.h"
#include "ui/containers/CurveSequencerContainer.h"
#include "ui/containers/DisplayViewContainers.h"
#include "ui/containers/DropdownListContainer.h"
#include "ui/containers/KnobContainer.h"
#include "ui/containers/LEDContainer.h"
#include "ui/containers/OnOffContainer.h"
#include "ui/containers/OnOffGroupContainers.h"
#include "ui/containers/PeakMeterContainer.h"
#include "ui/containers/RadioContainer.h"
#include "ui/containers/SimpleButtonContainer.h"
#include "ui/containers/SliderContainer.h"
#include "ui/containers/StepSequencerContainer.h"
#include "ui/containers/TableViewContainers.h"

namespace
{
void reportDesignError (const juce::String& what)
{
    juce::Logger::writeToLog ("Design error: " + what);
}

// Builds the subject of every design-error message, e.g. "control X of type 27"; it prints
// "(none)" when the main parameter could not be found, so errors about a missing main parameter
// can still be reported.
juce::String describe (const ParameterBase* parameter, std::int32_t typeCode)
{
    return "control " + (parameter != nullptr ? juce::String (parameter->id) : juce::String ("(none)")) + " of type "
           + juce::String (typeCode);
}

// Whether the descriptor links at least count parameters; reports it when not.
bool linksAtLeast (const std::vector<ParameterBase*>& linked, std::size_t count, const ParameterBase* parameter, std::int32_t typeCode)
{
    // For example, one linked parameter where two are needed logs "... links 1 parameters; it
    // needs at least 2" and returns false, and the caller then returns no container.
    if (linked.size() >= count)
        return true;
    reportDesignError (describe (parameter, typeCode) + " links " + juce::String ((int) linked.size())
                       + " parameters; it needs at least " + juce::String ((int) count));
    return false;
}

// Each linked parameter as a Parameter (null for one of the other kind).
std::vector<Parameter*> asParameters (const std::vector<ParameterBase*>& linked)
{
    std::vector<Parameter*> result;
    result.reserve (linked.size());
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
    // Each cast is null when the parameter is not of that type, or is null itself; the case
    // decides which of the two the container receives.
    auto* main = dynamic_cast<Parameter*> (parameter);
    auto* output = dynamic_cast<ParameterUI*> (parameter);

    switch (typeCode)
    {
        case 0:
            return std::make_unique<SliderContainer> (main, std::move (label), std::move (itemTexts));

        case 2:
        {
            auto knob = std::make_unique<KnobContainer> (main, std::move (label), std::move (itemTexts));
            // Only the first linked parameter is used, and it is optional; it ends up null when
            // that parameter is not a ParameterUI.
            if (! linked.empty())
                knob->activityParameter = dynamic_cast<ParameterUI*> (linked.front());
            return knob;
        }

        case 3:
            // The waveform knob needs at least one item text; an empty list is a design error, not
            // a knob without an icon.
            if (itemTexts.empty())
            {
                reportDesignError (describe (parameter, typeCode) + " has no icon name");
                return nullptr;
            }
            return std::make_unique<WaveformKnobContainer> (main, std::move (label), std::move (itemTexts));

        case 4:
            return std::make_unique<OnOffContainer> (main, std::move (label), std::move (itemTexts));

        case 5:
        {
            auto parameters = asParameters (linked);
            // The main parameter goes in front, so the group sees it at index 0 followed by the
            // linked ones in descriptor order.
            parameters.insert (parameters.begin(), main);
            return std::make_unique<OnOffGroupContainer> (std::move (parameters), std::move (label), std::move (itemTexts));
        }

        case 6:
            return std::make_unique<BitFlagsGroupContainer> (main, std::move (label), std::move (itemTexts));

        case 7:
            return std::make_unique<SimpleButtonContainer> (main, std::move (label));

        case 13:
            return std::make_unique<RadioContainer> (main, std::move (label), std::move (itemTexts));

        case 14:
            return std::make_unique<PeakMeterContainer> (output, std::move (label));

        case 15:
            return std::make_unique<LEDContainer> (output, std::move (label));

        case 16:
            return std::make_unique<DropdownListContainer> (parameter, std::move (label), std::move (itemTexts), std::move (values));

        case 17:
            return std::make_unique<MultiOscilloscopeContainer> (output, std::move (label));

        case 18:
            return std::make_unique<GranulizerViewContainer> (output, std::move (label));

        case 19:
            return std::make_unique<StepSequencerContainer> (main, asParameters (linked), std::move (label));

        case 20:
            // Counts the main parameter as well: main plus linked must number at least stepCount.
            // Writing the sum on the left keeps the unsigned comparison free of subtraction.
            if (linked.size() + 1 < (size_t) CurveSequencerContainer::stepCount)
            {
                reportDesignError (describe (parameter, typeCode) + " links " + juce::String ((int) linked.size())
                                   + " parameters; it needs at least 15");
                return nullptr;
            }
            // Unlike the step sequencer, the curve sequencer is given the linked parameters as
            // ParameterBase, without conversion.
            return std::make_unique<CurveSequencerContainer> (main, std::move (linked), std::move (label));

        case 26:
            if (! linksAtLeast (linked, 1, parameter, typeCode))
                return nullptr;
            // linksAtLeast has already checked the size, so indexing is in range; the cast itself
            // can still give null.
            return std::make_unique<WavetableViewContainer> (main, dynamic_cast<Parameter*> (linked[0]), std::move (label));

        case 27:
            if (! linksAtLeast (linked, 2, parameter, typeCode))
                return nullptr;
            return std::make_unique<TableWaveshaperViewContainer> (main, dynamic_cast<Parameter*> (linked[0]),
                                                                   dynamic_cast<Parameter*> (linked[1]), std::move (label));

        case 29:
            if (! linksAtLeast (linked, 2, parameter, typeCode))
                return nullptr;
            return std::make_unique<CompressorViewContainer> (output, std::move (label), dynamic_cast<Parameter*> (linked[0]),
                                                              dynamic_cast<Parameter*> (linked[1]));

        case 31:
            return std::make_unique<DoubleCompressorViewContainer> (output, std::move (label));

        default:
            // Codes of kinds this editor does not build, and codes outside 0..32.
            return nullptr;
    }
}

std::unique_ptr<UIContainer> ContainerBuilder::build (const ControlDescriptor& descriptor, std::int32_t index, const ParameterList& parameters)
{
    // main may be null here; describe prints "(none)" for it, and the lower-level build passes
    // null casts on to the container.
    auto* main = parameters.get (index);
    std::vector<ParameterBase*> linked;
    linked.reserve (descriptor.linkedIndices.size());
    for (auto linkedIndex : descriptor.linkedIndices)
    {
        auto* record = parameters.get (linkedIndex);
        // One linked index that names no parameter rejects the whole control, rather than building
        // it with a gap.
        if (record == nullptr)
        {
            reportDesignError (describe (main, descriptor.typeCode) + " links index " + juce::String (linkedIndex)
                               + ", which names no parameter");
            return nullptr;
        }
        linked.push_back (record);
    }
    // label, itemTexts and values are copied out of the const descriptor into the by-value
    // parameters; only the freshly built linked vector is moved.
    return build (main, descriptor.label, descriptor.typeCode, std::move (linked), descriptor.itemTexts, descriptor.values);
}
