/*
 * Lays out the product's editor as data. Small helpers build cells, columns and page entries, and
 * the constructor fills the sections with them, groups the sections into three pages and sets up
 * the enable conditions and visibility switches. The pages hold raw pointers to sections owned
 * here, and the getters hand out raw pointers to members, so they are all valid only while the
 * design lives. Control details come from cobaltDriftControlDescriptors, and the logo comes from
 * embedded SVG.
 */
#include "editor/product/CobaltDriftDesign.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include "dsp/CobaltDriftParameterList.h"
#include "editor/product/CobaltDriftControls.h"

#include <CobaltDriftEditorImages.h>

namespace
{
namespace I = CobaltDriftIndex;

// The sections' colours.
constexpr std::uint32_t effectColour = Palette::argb::accent;
constexpr std::uint32_t outputColour = Palette::argb::light;
constexpr std::uint32_t lfo1Colour = Palette::argb::secondAccent;
constexpr std::uint32_t lfo2Colour = Palette::argb::orange;
constexpr std::uint32_t envelopeColour = Palette::argb::coral;
// The sequencer shares the effect section's accent colour.
constexpr std::uint32_t sequencerColour = Palette::argb::accent;

// extra names further controls placed in the same cell as index, as the LFOs' synced rates are.
SectionCell cell (std::int32_t index, float heightWeight, std::vector<std::int32_t> extra = {})
{
    SectionCell c;
    c.controlIndex = index;
    c.heightWeight = heightWeight;
    c.extraControlIndices = std::move (extra);
    return c;
}

SectionColumn column (float weight, std::vector<SectionCell> cells)
{
    SectionColumn c;
    c.weight = weight;
    c.cells = std::move (cells);
    return c;
}

PageEntry entry (Section* section, float widthWeight)
{
    PageEntry e;
    e.section = section;
    e.widthWeight = widthWeight;
    return e;
}

// An LFO section: meter, shape and offset, mode and targets, rate and amounts. The free
// rate's cell also holds the synced rate; a visibility switch shows one of them.
std::unique_ptr<Section> lfoSection (const char* title, std::uint32_t colour, std::int32_t base)
{
    // Maps an LFO 1 index onto this section's LFO by its distance from Lfo1SyncMode. With base
    // Lfo1SyncMode it is the identity. With base Lfo2SyncMode, Lfo1Meter maps to Lfo2Meter as long
    // as LFO 2's parameters follow LFO 1's in the same order and spacing.
    const auto at = [base] (std::int32_t lfo1Index) { return lfo1Index - I::Lfo1SyncMode + base; };
    return std::make_unique<Section> (
        std::vector<SectionColumn> {
            column (0.2f, { cell (at (I::Lfo1Meter), 3.0f) }),
            column (1.0f, { cell (at (I::Lfo1Waveform), 2.0f), cell (at (I::Lfo1SyncOffset), 1.0f) }),
            column (1.0f, { cell (at (I::Lfo1SyncMode), 1.0f), cell (at (I::Lfo1Destination1), 1.0f),
                            cell (at (I::Lfo1Destination2), 1.0f) }),
            column (1.0f, { cell (at (I::Lfo1FreeRate), 1.0f, { at (I::Lfo1SyncRate) }), cell (at (I::Lfo1Amount1), 1.0f),
                            cell (at (I::Lfo1Amount2), 1.0f) }),
        },
        title, colour);
}
} // namespace

CobaltDriftDesign::CobaltDriftDesign() : PluginDesign (720, 330, 0.8f, 1.5f)
{
    // parseXML gives null for text that does not parse, and getLogoSvg then returns that null.
    logo = juce::parseXML (juce::String::fromUTF8 (CobaltDriftEditorImages::CobaltDriftLogo_svg,
                                                   CobaltDriftEditorImages::CobaltDriftLogo_svgSize));

    // Column weights 1, 1, 1, 1, 1.4 share the width. In every column of every section here the
    // cells' height weights add up to 3, as 1 + 0.5 + 1.5, 1.5 + 1.5 and 1 + 2 do in this one.
    titleSection = std::make_unique<Section> (
        std::vector<SectionColumn> {
            column (1.0f, { cell (I::Algorithm, 1.0f), cell (I::SourceChannel, 0.5f), cell (I::EffectSmooth, 1.5f) }),
            column (1.0f, { cell (I::Attack, 1.5f), cell (I::Release, 1.5f) }),
            column (1.0f, { cell (I::Ratio, 1.5f), cell (I::Fine, 1.5f) }),
            column (1.0f, { cell (I::Waveform, 1.5f), cell (I::Stereo, 1.5f) }),
            column (1.4f, { cell (I::Intensity, 1.0f), cell (I::Amount, 2.0f) }),
        },
        "COBALT DRIFT", effectColour);
    outputSection = std::make_unique<Section> (
        std::vector<SectionColumn> {
            column (1.0f, { cell (I::Cutoff, 1.5f), cell (I::OutputGain, 1.5f) }),
            column (0.5f, { cell (I::EffectDryWet, 3.0f) }),
        },
        "OUTPUT", outputColour);
    // The page splits its width 5.5 to 1.7 between the two sections, through raw pointers to
    // sections this design owns.
    effectPage = std::make_unique<Page> (std::vector<PageEntry> { entry (titleSection.get(), 5.5f), entry (outputSection.get(), 1.7f) },
                                         "EFFECT");

    // Both LFO sections come from one template and differ only in title, colour and base index.
    lfo1Section = lfoSection ("LFO 1", lfo1Colour, I::Lfo1SyncMode);
    lfo2Section = lfoSection ("LFO 2", lfo2Colour, I::Lfo2SyncMode);
    envelopeSection = std::make_unique<Section> (
        std::vector<SectionColumn> {
            column (0.2f, { cell (I::EnvelopeMeter, 3.0f) }),
            column (0.6f, { cell (I::EnvelopeGain, 3.0f) }),
            column (1.0f, { cell (I::EnvelopeAttack, 1.0f), cell (I::EnvelopeDestination1, 1.0f), cell (I::EnvelopeDestination2, 1.0f) }),
            column (1.0f, { cell (I::EnvelopeRelease, 1.0f), cell (I::EnvelopeAmount1, 1.0f), cell (I::EnvelopeAmount2, 1.0f) }),
        },
        "ENVELOPE", envelopeColour);
    modulationPage = std::make_unique<Page> (
        std::vector<PageEntry> { entry (lfo1Section.get(), 3.0f), entry (lfo2Section.get(), 3.0f), entry (envelopeSection.get(), 2.6f) },
        "LFO / ENV");

    // The step curve takes 8 of the 11.3 total width weight; its cell at Step01Value stands for
    // all the step parameters linked to it.
    sequencerSection = std::make_unique<Section> (
        std::vector<SectionColumn> {
            column (1.0f, { cell (I::SequencerLength, 1.0f), cell (I::SequencerStepsPerBeat, 1.0f), cell (I::SequencerSnap, 0.65f),
                            cell (I::SequencerReset, 0.35f) }),
            column (0.3f, { cell (I::SequencerMeter, 3.0f) }),
            column (8.0f, { cell (I::Step01Value, 3.0f) }),
            column (1.0f, { cell (I::SequencerRandomness, 1.0f), cell (I::SequencerDestination1, 1.0f),
                            cell (I::SequencerDestination2, 1.0f) }),
            column (1.0f, { cell (I::SequencerSmooth, 1.0f), cell (I::SequencerAmount1, 1.0f), cell (I::SequencerAmount2, 1.0f) }),
        },
        "SEQUENCER", sequencerColour);
    sequencerPage = std::make_unique<Page> (std::vector<PageEntry> { entry (sequencerSection.get(), 1.0f) }, "SEQUENCER");

    using Condition = std::vector<EnableCondition>;
    using Indices = std::vector<std::int32_t>;
    using Groups = std::vector<Indices>;
    // Ratio, Fine, Waveform, Attack and Release are conditioned on Algorithm being 0 or 1; with
    // Algorithm at 2 they fail the condition.
    algorithmGroup = std::make_unique<EnableConditionGroup> (Condition { { I::Algorithm, { 0, 1 } } },
                                                             Indices { I::Ratio, I::Fine, I::Waveform, I::Attack, I::Release });
    // Each LFO's offset is conditioned on its sync mode being 1, the second of "Free" and "Beat".
    lfo1OffsetGroup = std::make_unique<EnableConditionGroup> (Condition { { I::Lfo1SyncMode, { 1 } } }, Indices { I::Lfo1SyncOffset });
    lfo2OffsetGroup = std::make_unique<EnableConditionGroup> (Condition { { I::Lfo2SyncMode, { 1 } } }, Indices { I::Lfo2SyncOffset });
    // One group of controls per mode value, counting from 0: the free rate, then the synced rate,
    // then the free rate again for a third value.
    lfo1RateSwitch = std::make_unique<VisibilitySwitch> ((std::int32_t) I::Lfo1SyncMode,
                                                         Groups { { I::Lfo1FreeRate }, { I::Lfo1SyncRate }, { I::Lfo1FreeRate } });
    lfo2RateSwitch = std::make_unique<VisibilitySwitch> ((std::int32_t) I::Lfo2SyncMode,
                                                         Groups { { I::Lfo2FreeRate }, { I::Lfo2SyncRate }, { I::Lfo2FreeRate } });
}

CobaltDriftDesign::~CobaltDriftDesign() = default;

// Raw pointers into this design's members; the order of the condition groups matches the member
// order.
std::vector<EnableConditionGroup*> CobaltDriftDesign::getConditionGroups()
{
    return { algorithmGroup.get(), lfo1OffsetGroup.get(), lfo2OffsetGroup.get() };
}

std::vector<VisibilitySwitch*> CobaltDriftDesign::getVisibilitySwitches()
{
    return { lfo1RateSwitch.get(), lfo2RateSwitch.get() };
}

std::vector<Page*> CobaltDriftDesign::getPages()
{
    return { effectPage.get(), modulationPage.get(), sequencerPage.get() };
}

std::map<std::int32_t, ControlDescriptor> CobaltDriftDesign::createControlDescriptors()
{
    return cobaltDriftControlDescriptors();
}

juce::XmlElement* CobaltDriftDesign::getLogoSvg()
{
    return logo.get();
}

std::vector<juce::String> CobaltDriftDesign::getPresetCategories()
{
    return { "For Basses", "For Leads", "For Vocals", "For Drums", "Sequence", "Experimental" };
}
