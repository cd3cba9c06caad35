/*
 * Builds a fixed test design over the processor's real parameter indices. The constructor makes
 * the three sections, the rules and the rate switch once and owns them. getPages rebuilds its Page
 * wrappers on each call and hands back raw pointers. createControlDescriptors, getConditionGroups
 * and getVisibilitySwitches return the same set each time, with faulty adding more. The pages
 * point at the owned sections, so the sections must outlive every page from getPages.
 */
#pragma once

#include "dsp/CobaltDriftParameterList.h"
#include "editor/shell/Page.h"
#include "editor/shell/PluginDesign.h"
#include "editor/shell/Section.h"

#include <memory>
#include <vector>

namespace shelltest
{
namespace I = CobaltDriftIndex;

// A small design over the real processor's parameters: page "MAIN" with an effect section
// (algorithm, amount, ratio, fine) and an LFO section (mode, free and synced rate sharing a
// cell, offset, a destination list, meter), page "MORE" with an envelope section. Rules: the
// algorithm dims ratio and fine unless it is 0 or 1; the LFO mode switches the rates and dims
// the offset while free; an amount of exactly 1 keeps the dry/wet control bright. With
// faulty set, it also holds a control linking a missing index and rules naming an index
// without a control.
struct ShellTestDesign : PluginDesign
{
    // Any page count other than 1 gives both pages.
    explicit ShellTestDesign (bool withFaults = false, int pageCount = 2)
        : PluginDesign (720, 330, 0.8f, 1.5f), faulty (withFaults), pagesWanted (pageCount)
    {
        // The second value in each cell is its height weight, so every cell in these columns gets
        // an equal share.
        SectionColumn effectColumn { { { I::Algorithm, 1.0f, 0.0f, 1.0f, {} }, { I::Amount, 1.0f, 0.0f, 1.0f, {} } }, 1.0f };
        SectionColumn tuneColumn { { { I::Ratio, 1.0f, 0.0f, 1.0f, {} }, { I::Fine, 1.0f, 0.0f, 1.0f, {} }, { I::EffectDryWet, 1.0f, 0.0f, 1.0f, {} } }, 1.0f };
        effect = std::make_unique<Section> (std::vector<SectionColumn> { effectColumn, tuneColumn }, "Effect", effectColour);

        SectionColumn modeColumn { { { I::Lfo1SyncMode, 1.0f, 0.0f, 1.0f, {} }, { I::Lfo1Meter, 1.0f, 0.0f, 1.0f, {} } }, 1.0f };
        // The synced rate is an extra control in the free rate's cell, so the two share one place.
        SectionColumn rateColumn { { { I::Lfo1FreeRate, 1.0f, 0.0f, 1.0f, { I::Lfo1SyncRate } }, { I::Lfo1SyncOffset, 1.0f, 0.0f, 1.0f, {} } }, 1.0f };
        // The route column is weighted 1.5, wider than the other two columns at 1.0.
        SectionColumn routeColumn { { { I::Lfo1Destination1, 1.0f, 0.0f, 1.0f, {} } }, 1.5f };
        lfo = std::make_unique<Section> (std::vector<SectionColumn> { modeColumn, rateColumn, routeColumn }, "Lfo 1", lfoColour);
        // The LFO section holds this group itself, so getConditionGroups does not list it.
        lfo->conditionGroup = std::make_unique<EnableConditionGroup> (std::vector<EnableCondition> { { I::Lfo1SyncMode, { 1 } } },
                                                                      std::vector<std::int32_t> { I::Lfo1SyncOffset });

        SectionColumn envelopeColumn { { { I::EnvelopeGain, 1.0f, 0.0f, 1.0f, {} }, { I::EnvelopeAttack, 1.0f, 0.0f, 1.0f, {} } }, 1.0f };
        envelope = std::make_unique<Section> (std::vector<SectionColumn> { envelopeColumn }, "Envelope", envelopeColour);

        // Ratio and fine take their enabled state from this rule, which holds when the algorithm
        // value is 0 or 1.
        algorithmRule = std::make_unique<EnableConditionGroup> (std::vector<EnableCondition> { { I::Algorithm, { 0, 1 } } },
                                                                std::vector<std::int32_t> { I::Ratio, I::Fine });
        amountRule = std::make_unique<EnableConditionGroup> (std::vector<EnableCondition> { { I::Amount, { 1 } } },
                                                             std::vector<std::int32_t> { I::EffectDryWet });
        // Two conditions on one parameter: a change reaches the first only.
        twinRule = std::make_unique<EnableConditionGroup> (std::vector<EnableCondition> { { I::Amount, { 5 } }, { I::Amount, { 7 } } },
                                                           std::vector<std::int32_t> {});
        twinRule->anyMode = true;
        // There is one list of shown indices for each mode value: 0 and 2 show the free rate, and
        // 1 shows the synced rate.
        rateSwitch = std::make_unique<VisibilitySwitch> (I::Lfo1SyncMode, std::vector<std::vector<std::int32_t>> { { I::Lfo1FreeRate }, { I::Lfo1SyncRate }, { I::Lfo1FreeRate } });
        if (faulty)
        {
            // Cutoff has no descriptor, so this rule names a missing control next to Ratio, which
            // exists.
            missingTargetRule = std::make_unique<EnableConditionGroup> (std::vector<EnableCondition> { { I::Algorithm, { 0 } } },
                                                                        std::vector<std::int32_t> { I::Cutoff, I::Ratio });
            // Cutoff never has a control, and Stereo gets a descriptor only in the faulty case.
            missingTargetSwitch = std::make_unique<VisibilitySwitch> (I::Algorithm, std::vector<std::vector<std::int32_t>> { { I::Cutoff }, { I::Stereo } });
        }
    }

    ~ShellTestDesign() override
    {
        // The pages are dropped in the body, before any member or the base is destroyed, so no
        // page outlives the sections it points at.
        pageStore.clear();
    }

    std::vector<Page*> getPages() override
    {
        // Clearing first means each call replaces the earlier pages, and pointers from a previous
        // call stop pointing at live pages.
        pageStore.clear();
        if (pagesWanted == 1)
        {
            pageStore.push_back (std::make_unique<Page> (std::vector<PageEntry> { { effect.get(), 1.0f, 0, 1.0f, 0 }, { lfo.get(), 1.5f, 0, 1.0f, 0 } }, "MAIN"));
        }
        else
        {
            pageStore.push_back (std::make_unique<Page> (std::vector<PageEntry> { { effect.get(), 1.0f, 0, 1.0f, 0 }, { lfo.get(), 1.5f, 0, 1.0f, 0 } }, "MAIN"));
            pageStore.push_back (std::make_unique<Page> (std::vector<PageEntry> { { envelope.get(), 1.0f, 0, 1.0f, 0 } }, "MORE"));
        }
        std::vector<Page*> result;
        for (auto& page : pageStore)
            result.push_back (page.get());
        return result;
    }

    std::map<std::int32_t, ControlDescriptor> createControlDescriptors() override
    {
        const std::vector<bool> noTicks { false, false };
        std::map<std::int32_t, ControlDescriptor> d;
        d[I::Algorithm] = ControlDescriptor ("Algorithm", 16, {}, { "0", "1", "2" }, noTicks, {});
        d[I::Amount] = ControlDescriptor ("Amount", 2, {}, {}, noTicks, {});
        d[I::Ratio] = ControlDescriptor ("Ratio", 2, {}, {}, noTicks, {});
        d[I::Fine] = ControlDescriptor ("Fine", 2, {}, {}, noTicks, {});
        d[I::EffectDryWet] = ControlDescriptor ("Dry/Wet", 2, {}, {}, { true, false }, {});
        d[I::Lfo1SyncMode] = ControlDescriptor ("Mode", 13, {}, { "FREE", "SYNC" }, noTicks, {});
        d[I::Lfo1Meter] = ControlDescriptor ("", 14, {}, {}, noTicks, {});
        // The third argument lists linked indices, and here the free rate links the LFO meter.
        d[I::Lfo1FreeRate] = ControlDescriptor ("Rate", 2, { I::Lfo1Meter }, {}, noTicks, {});
        d[I::Lfo1SyncRate] = ControlDescriptor ("Rate", 16, {}, {}, noTicks, {});
        d[I::Lfo1SyncOffset] = ControlDescriptor ("Offset", 2, {}, {}, noTicks, {});
        d[I::Lfo1Destination1] = ControlDescriptor ("Destination", 16, {}, {}, noTicks, {});
        d[I::EnvelopeGain] = ControlDescriptor ("Gain", 2, {}, {}, noTicks, {});
        d[I::EnvelopeAttack] = ControlDescriptor ("Attack", 0, {}, {}, noTicks, {});
        // Built and kept, but no section lists it.
        d[I::OutputGain] = ControlDescriptor ("Output", 2, {}, {}, noTicks, {});
        if (faulty)
            d[I::Stereo] = ControlDescriptor ("Stereo", 2, { 999 }, {}, noTicks, {});
        return d;
    }

    std::vector<EnableConditionGroup*> getConditionGroups() override
    {
        // The three base rules are always returned, and the missing-target rule is added only in
        // the faulty case, because only then is it built.
        std::vector<EnableConditionGroup*> groups { algorithmRule.get(), amountRule.get(), twinRule.get() };
        if (missingTargetRule != nullptr)
            groups.push_back (missingTargetRule.get());
        return groups;
    }

    std::vector<VisibilitySwitch*> getVisibilitySwitches() override
    {
        // The rate switch always comes first, and the faulty switch follows only when it was
        // built.
        std::vector<VisibilitySwitch*> switches { rateSwitch.get() };
        if (missingTargetSwitch != nullptr)
            switches.push_back (missingTargetSwitch.get());
        return switches;
    }

    std::vector<juce::String> getPresetCategories() override { return { "Voice", "Robot", "Space" }; }

    static constexpr std::uint32_t effectColour = 0xff00b8f8;
    static constexpr std::uint32_t lfoColour = 0xff54bd61;
    static constexpr std::uint32_t envelopeColour = 0xffffa600;

    // Set once in the constructor, and read again by createControlDescriptors on every call.
    bool faulty;
    int pagesWanted;
    std::unique_ptr<Section> effect, lfo, envelope;
    std::unique_ptr<EnableConditionGroup> algorithmRule, amountRule, twinRule, missingTargetRule;
    std::unique_ptr<VisibilitySwitch> rateSwitch, missingTargetSwitch;
    // Holds the pages from the latest getPages call, as that call's return value points into it.
    std::vector<std::unique_ptr<Page>> pageStore;
};
} // namespace shelltest
