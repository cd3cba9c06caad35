#pragma once

#include "editor/shell/Page.h"
#include "editor/shell/PluginDesign.h"
#include "editor/shell/Section.h"

#include <juce_core/juce_core.h>

#include <memory>

// The product's window: three pages ("EFFECT", "LFO / ENV", "SEQUENCER") of
// six sections holding the 54 controls, the rules that dim the algorithm's
// and the LFO offsets' knobs and switch each LFO's free and synced rate, the
// logo and six preset categories. Built once in the constructor; nothing
// changes afterwards. Message thread.
class CobaltDriftDesign : public PluginDesign
{
public:
    CobaltDriftDesign();
    ~CobaltDriftDesign() override;

    std::vector<EnableConditionGroup*> getConditionGroups() override;
    std::vector<VisibilitySwitch*> getVisibilitySwitches() override;
    std::vector<Page*> getPages() override;
    std::map<std::int32_t, ControlDescriptor> createControlDescriptors() override;
    // The logo drawing (kept by the design), or null when it did not parse.
    juce::XmlElement* getLogoSvg() override;
    std::vector<juce::String> getPresetCategories() override;

    // Members are destroyed in reverse: the pages before the sections they show.
    std::unique_ptr<juce::XmlElement> logo;
    std::unique_ptr<Section> titleSection;
    std::unique_ptr<Section> outputSection;
    std::unique_ptr<Page> effectPage;
    std::unique_ptr<Section> lfo1Section;
    std::unique_ptr<Section> lfo2Section;
    std::unique_ptr<Section> envelopeSection;
    std::unique_ptr<Page> modulationPage;
    std::unique_ptr<Section> sequencerSection;
    std::unique_ptr<Page> sequencerPage;
    // The rules, returned by the getters in this order.
    std::unique_ptr<EnableConditionGroup> algorithmGroup;
    std::unique_ptr<EnableConditionGroup> lfo1OffsetGroup;
    std::unique_ptr<EnableConditionGroup> lfo2OffsetGroup;
    std::unique_ptr<VisibilitySwitch> lfo1RateSwitch;
    std::unique_ptr<VisibilitySwitch> lfo2RateSwitch;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CobaltDriftDesign)
};
