/*
 * Adapts the shared Editor to this product. After the base builds containers from
 * CobaltDriftDesign, configureContainers adjusts their looks, lists, meters and the curve
 * sequencer. Five parameters (Intensity, sequencer length, steps per beat, randomness and snap)
 * pass from parameterChanged, which may run on another thread, to timerCallback through pairs of
 * an atomic value and a changed flag. The timer then recolours the Amount knob and passes the
 * sequencer settings and the playing step to SequencerFeed. The constructor starts listening only
 * after configuring and reads the stored values after that, and the destructor stops listening
 * before the members go.
 */
#include "editor/product/CobaltDriftEditor.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include "dsp/CobaltDriftParameterList.h"
#include "editor/product/AlgorithmIcons.h"
#include "editor/product/CobaltDriftDesign.h"
#include "processor/CobaltDriftProcessor.h"
#include "ui/containers/CurveSequencerContainer.h"
#include "ui/containers/DropdownListContainer.h"
#include "ui/containers/PeakMeterContainer.h"
#include "ui/containers/RadioContainer.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace I = CobaltDriftIndex;

// The eight modulation Target lists; both the arrow hiding and the item colouring loop over them.
constexpr std::int32_t destinationLists[] = { I::Lfo1Destination1, I::Lfo1Destination2, I::Lfo2Destination1, I::Lfo2Destination2,
                                              I::EnvelopeDestination1, I::EnvelopeDestination2, I::SequencerDestination1,
                                              I::SequencerDestination2 };
constexpr std::int32_t untitled[] = { I::Step01Value, I::SequencerMeter, I::Lfo1Meter, I::Lfo1Waveform, I::Lfo1SyncMode,
                                      I::Lfo2Meter, I::EnvelopeMeter, I::Lfo2Waveform, I::Lfo2SyncMode };
constexpr std::int32_t meters[] = { I::SequencerMeter, I::Lfo1Meter, I::Lfo2Meter, I::EnvelopeMeter };

// How far the letters of an Intensity choice not taken move from its colour towards white.
constexpr float unchosenTextLift = 0.25f;

// An index outside the colour list takes its nearest end, so any value still gets a colour; for
// example, with three colours an index of 5 gives the last one.
juce::Colour intensityColour (int index)
{
    const auto& colours = CobaltDriftEditor::intensityColours;
    return juce::Colour (colours[(size_t) std::clamp (index, 0, (int) colours.size() - 1)]);
}
} // namespace

CobaltDriftEditor::CobaltDriftEditor (CobaltDriftProcessor& owner)
    : Editor (owner, std::make_unique<CobaltDriftDesign>(), std::make_unique<ContainerBuilder>(), Listening::fromDerived),
      kernel (owner.productKernel)
{
    // Null when the container at Step01Value is not a curve sequencer; then no feed is made and
    // the timer handles only the Intensity colour.
    sequencer = dynamic_cast<CurveSequencerContainer*> (containerAt (I::Step01Value));
    if (sequencer != nullptr)
        sequencerFeed = std::make_unique<SequencerFeed> (*sequencer);
    configureContainers();
    // From here on parameterChanged may store into this editor's members, on another thread;
    // the values they start from are read after, so that no change in between is missed.
    startListening();
    readStoredValues();
}

CobaltDriftEditor::~CobaltDriftEditor()
{
    // No listener call may reach this editor while its members go.
    stopListening();
    // Without this the reset button would still point at this editor after it is gone.
    if (auto* reset = dynamic_cast<SimpleButtonContainer*> (containerAt (I::SequencerReset)))
        reset->buttonDelegate = nullptr;
}

void CobaltDriftEditor::configureContainers()
{
    // Each Intensity button in its own colour.
    if (auto* intensity = dynamic_cast<RadioContainer*> (containerAt (I::Intensity)))
    {
        // The buttons go back to the container's shared look before the old per-button looks are
        // freed, so that no button keeps a pointer to a destroyed LookAndFeel.
        for (auto& button : intensity->buttons)
            button->setLookAndFeel (&intensity->lookAndFeel);
        intensity->buttonLookAndFeels.clear();
        for (size_t i = 0; i < intensity->buttons.size(); ++i)
        {
            // Each button gets its own look, held in buttonLookAndFeels next to the buttons that
            // use it.
            auto look = std::make_unique<ButtonLookAndFeel>();
            look->accentColour = intensityColour ((int) i);
            // The choices not taken keep their colour in the frame; their letters, thin strokes
            // on the section's dark panel, are lifted a quarter of the way to white so that
            // they stand out from it at the smallest sizes too.
            look->useCustomColours = true;
            // The fill is the same colour whether or not the choice is taken, so only the text
            // colour marks the choice.
            look->onFillColour = look->offFillColour = look->accentColour;
            look->onTextColour = Palette::black;
            look->offTextColour = look->accentColour.interpolatedWith (Palette::white, unchosenTextLift);
            look->squareBox = false;
            look->dimmed = intensity->dimmed;
            intensity->buttons[i]->setLookAndFeel (look.get());
            intensity->buttonLookAndFeels.push_back (std::move (look));
        }
    }

    if (auto* channel = dynamic_cast<RadioContainer*> (containerAt (I::SourceChannel)))
    {
        channel->horizontal = true;
        channel->squareButtons = true;
        // resized lays the buttons out again under the new settings.
        channel->resized();
    }

    for (auto index : destinationLists)
        if (auto* list = dynamic_cast<DropdownListContainer*> (containerAt (index)))
        {
            list->showArrows = false;
            list->previousButton->setVisible (false);
            list->nextButton->setVisible (false);
            list->resized();
        }

    for (auto index : untitled)
        if (auto* container = containerAt (index))
            container->removeTitle();

    for (auto index : { I::SourceChannel, I::Intensity, I::SequencerSnap, I::SequencerReset })
        if (auto* container = containerAt (index))
        {
            // All four get the first two margin flags and none gets the third; only the reset
            // button gets the fourth.
            container->marginFlags = { true, true, false, index == I::SequencerReset };
            container->resized();
        }

    for (auto index : { I::Lfo1Waveform, I::Lfo2Waveform })
        if (auto* shapes = dynamic_cast<RadioContainer*> (containerAt (index)))
            shapes->lookAndFeel.iconMode = true;

    // Every list shows its items in the colour of its section.
    for (auto index : { (std::int32_t) I::Algorithm, destinationLists[0], destinationLists[1], destinationLists[2], destinationLists[3],
                        destinationLists[4], destinationLists[5], destinationLists[6], destinationLists[7] })
        if (auto* list = dynamic_cast<DropdownListContainer*> (containerAt (index)))
        {
            list->useItemColours = false;
            list->noItemColours = true;
            // The items are rebuilt in the list's accent colour. Item ids start at 1 because a
            // ComboBox keeps id 0 for no selection, and reselectSilently restores the selection
            // that clearing removed.
            list->clearItems();
            auto* menu = list->comboBox->getRootMenu();
            for (int i = 0; i < list->itemTexts.size(); ++i)
                menu->addColouredItem (i + 1, list->itemTexts[i], list->accentColour, true, false);
            list->reselectSilently();
        }

    for (auto index : meters)
        if (auto* meter = dynamic_cast<PeakMeterContainer*> (containerAt (index)))
        {
            meter->view->stereo = false;
            meter->view->decibels = false;
            meter->view->bipolar = index == I::Lfo1Meter || index == I::Lfo2Meter;
            meter->view->inverted = true;
            meter->view->repaint();
        }

    if (sequencer != nullptr)
    {
        // Fifteen lines at j / 14 span the curve evenly from 0 to 1 inclusive; for example, j = 7
        // gives 0.5.
        std::vector<GridEntry> lines;
        for (int j = 0; j < 15; ++j)
            lines.push_back ({ (float) j / 14.0f, {}, false, 0.4f });
        sequencer->setGridEntries (std::move (lines));
        // Both step defaults take the feed's default step value.
        sequencer->setStepDefaults (SequencerFeed::defaultStepValue, SequencerFeed::defaultStepValue);
    }

    if (auto* reset = dynamic_cast<SimpleButtonContainer*> (containerAt (I::SequencerReset)))
    {
        // Clicks on reset arrive in simpleButtonClicked; the destructor clears this pointer again.
        reset->buttonDelegate = this;
        reset->button->setButtonText (reset->button->getButtonText().toUpperCase());
    }

    // Words on buttons in capitals, like the titles beside them ("FREE", "BEAT"); the one not
    // chosen lifted toward white as the Intensity choices are.
    for (auto index : { I::Lfo1SyncMode, I::Lfo2SyncMode })
        if (auto* modes = dynamic_cast<RadioContainer*> (containerAt (index)))
        {
            modes->lookAndFeel.offTextLift = unchosenTextLift;
            for (auto& button : modes->buttons)
                button->setButtonText (button->getButtonText().toUpperCase());
        }

    // The item images follow the item order: picture kind i is used for Algorithm i.
    if (auto* algorithm = dynamic_cast<DropdownListContainer*> (containerAt (I::Algorithm)))
        algorithm->setItemImages ({ createAlgorithmIcon (0), createAlgorithmIcon (1), createAlgorithmIcon (2) });
}

void CobaltDriftEditor::readStoredValues()
{
    // Reads the five relayed values from the parameter state with the same conversions
    // parameterChanged uses. The Intensity colour and the snap setting are applied at once; the
    // other three values are only stored in their members.
    auto& state = pluginProcessor.parameterState;
    const auto stored = [&state] (const char* id) { return (float) state.getParameterAsValue (id).getValue(); };

    // Intensity is rounded into the colour list's index range, and SequencerLength into
    // 1..stepCount.
    intensityIndex = SequencerFeed::roundedChoice (stored ("Intensity"), 0, (int) intensityColours.size() - 1);
    if (auto* amount = containerAt (I::Amount))
        amount->setColour (intensityColour (intensityIndex));

    sequencerLength = SequencerFeed::roundedChoice (stored ("SequencerLength"), 1, CurveSequencerContainer::stepCount);
    stepsPerBeat = SequencerFeed::stepsPerBeatOf (stored ("SequencerStepsPerBeat"));
    randomness = randomnessFraction (stored ("SequencerRandomness"));
    if (sequencer != nullptr)
        sequencer->grid->snapToGrid = stored ("SequencerSnap") != 0.0f;
}

// NaN gives 0; any other value is divided by 100 and held in 0..1, so 25 gives 0.25, 150 gives 1
// and -10 gives 0.
float CobaltDriftEditor::randomnessFraction (float percent) noexcept
{
    return std::isnan (percent) ? 0.0f : std::clamp (percent / 100.0f, 0.0f, 1.0f);
}

// May run off the message thread. Each branch stores its value relaxed and then sets its flag with
// release; the timer takes the flag with acquire, so it sees the value stored before the flag.
void CobaltDriftEditor::parameterChanged (const juce::String& parameterId, float newValue)
{
    Editor::parameterChanged (parameterId, newValue);

    // Comparing with literals allocates nothing.
    if (parameterId == "Intensity")
    {
        intensityIndex.store (SequencerFeed::roundedChoice (newValue, 0, (int) intensityColours.size() - 1), std::memory_order_relaxed);
        intensityChanged.store (true, std::memory_order_release);
    }
    else if (parameterId == "SequencerLength")
    {
        sequencerLength.store (SequencerFeed::roundedChoice (newValue, 1, CurveSequencerContainer::stepCount), std::memory_order_relaxed);
        sequencerLengthChanged.store (true, std::memory_order_release);
    }
    else if (parameterId == "SequencerStepsPerBeat")
    {
        stepsPerBeat.store (SequencerFeed::stepsPerBeatOf (newValue), std::memory_order_relaxed);
        stepsPerBeatChanged.store (true, std::memory_order_release);
    }
    else if (parameterId == "SequencerRandomness")
    {
        randomness.store (randomnessFraction (newValue), std::memory_order_relaxed);
        randomnessChanged.store (true, std::memory_order_release);
    }
    else if (parameterId == "SequencerSnap")
    {
        // A NaN counts as on.
        snapToGrid.store (newValue != 0.0f, std::memory_order_relaxed);
        snapChanged.store (true, std::memory_order_release);
    }
}

// The base tick comes first. The Intensity colour is handled even without a sequencer feed; the
// other four flags are only taken when a feed exists.
void CobaltDriftEditor::timerCallback()
{
    Editor::timerCallback();

    // Each flag is cleared before its value is read, so a change that lands meanwhile waits for the next tick.
    if (intensityChanged.exchange (false, std::memory_order_acquire))
        if (auto* amount = containerAt (I::Amount))
            amount->setColour (intensityColour (intensityIndex.load (std::memory_order_relaxed)));

    if (sequencerFeed == nullptr)
        return;

    if (sequencerLengthChanged.exchange (false, std::memory_order_acquire))
        sequencerFeed->setLength (sequencerLength.load (std::memory_order_relaxed));
    if (stepsPerBeatChanged.exchange (false, std::memory_order_acquire))
        sequencerFeed->setStepsPerBeat (stepsPerBeat.load (std::memory_order_relaxed));
    if (randomnessChanged.exchange (false, std::memory_order_acquire))
        sequencerFeed->setRandomness (randomness.load (std::memory_order_relaxed));
    if (snapChanged.exchange (false, std::memory_order_acquire))
        sequencer->grid->snapToGrid = snapToGrid.load (std::memory_order_relaxed);

    // On every tick, changed or not, the feed is handed the kernel's current playing step.
    sequencerFeed->followPlayingStep (kernel.playingStep.load (std::memory_order_relaxed));
}

void CobaltDriftEditor::simpleButtonClicked (SimpleButtonContainer*)
{
    // The reset works through the parameter state; without a feed the click does nothing.
    if (sequencerFeed != nullptr)
        sequencerFeed->resetSteps (pluginProcessor.parameterState);
}

juce::Image CobaltDriftEditor::createAlgorithmIcon (int kind)
{
    return AlgorithmIcons::createImage (kind);
}

// Returns a newly allocated editor through a raw pointer; whoever receives it owns it.
juce::AudioProcessorEditor* createCobaltDriftEditor (CobaltDriftProcessor& processor)
{
    return new CobaltDriftEditor (processor);
}
