/*
 * Implements the base of every parameter control. The constructor puts an upper-cased title into a
 * label, and resized sizes that label as the top strip. The margins and body bounds come from the
 * shared layout unit. paint draws the optional separator ticks and the title icon. A right click
 * anywhere inside, including on child widgets through ChildPresses, asks the delegate to open the
 * control editor for the main parameter. The static helpers find the processor, the kernel's live
 * slots and the host parameter behind a state, and write host values inside a change gesture.
 */
#include "UIContainer.h"

#include "processor/HostParameters.h"
#include "processor/PluginProcessor.h"
#include "ui/lookandfeel/IconPath.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>
#include <cmath>

// Only ASCII a to z change, so multi-byte UTF-8 sequences pass through byte for byte.
std::string upperCased (std::string text)
{
    for (auto& c : text)
        if (c >= 'a' && c <= 'z')
            c = (char) (c - 'a' + 'A');
    return text;
}

std::string titleFromParameterId (const std::string& id)
{
    std::string result;
    // The result is at most 2n - 1 bytes, because every character after the first may get one
    // blank before it.
    result.reserve (id.size() * 2);
    for (std::size_t i = 0; i < id.size(); ++i)
    {
        const auto c = id[i];
        // Each capital after the first gets its own blank, so "LFORate" gives "L F O RATE". Digits
        // never add a blank.
        if (i > 0 && c >= 'A' && c <= 'Z')
            result.push_back (' ');
        result.push_back (c);
    }
    return upperCased (std::move (result));
}

//==============================================================================
UIContainer::UIContainer (std::string titleText)
    : title (upperCased (std::move (titleText))),
      titleLabel (std::make_unique<juce::Label> (juce::String(), juce::String()))
{
    iconPath.setUsingNonZeroWinding (true);
    // The label shows the stored upper-cased copy, not the argument, decoded as UTF-8 with its
    // explicit byte length.
    titleLabel->setText (juce::String::fromUTF8 (title.c_str(), (int) title.size()), juce::dontSendNotification);
    titleLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*titleLabel);

    // Presses on any widget inside reach this container's mouseDown.
    addMouseListener (&childPresses, true);
}

UIContainer::UIContainer (ParameterBase* mainParameter, std::string titleText)
    : UIContainer (std::move (titleText))
{
    // Set after the delegating constructor has built the title and registered the child-press
    // listener.
    parameter = mainParameter;
}

UIContainer::~UIContainer()
{
    // Pairs with the registration in the constructor. childPresses is a member, so it is detached
    // before it is destroyed.
    removeMouseListener (&childPresses);
}

void UIContainer::ChildPresses::mouseDown (const juce::MouseEvent& event)
{
    // The container's own presses arrive through its mouseDown already; listening
    // to itself as well would send each of them twice.
    if (event.eventComponent != &owner)
        owner.mouseDown (event.getEventRelativeTo (&owner));
}

void UIContainer::setParameter (ParameterBase* newParameter)
{
    parameter = newParameter;
}

void UIContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
}

void UIContainer::setDimmed (bool shouldBeDimmed)
{
    dimmed = shouldBeDimmed;
    // While dimmed, the title is white at the palette's dimmed alpha. Otherwise it is plain white.
    titleLabel->setColour (juce::Label::textColourId, shouldBeDimmed ? Palette::withAlphaByte (Palette::white, Palette::dimmedAlpha) : Palette::white);
    repaint();
}

void UIContainer::refresh()
{
    repaint();
}

//==============================================================================
float UIContainer::layoutUnit()
{
    return getLayoutUnit();
}

float UIContainer::getTitleHeight() const
{
    return hasTitle ? getUIFont().getHeight() * 1.2f : 0.0f;
}

float UIContainer::getLeftMargin() const { return marginFlags.left ? layoutUnit() : 0.0f; }
float UIContainer::getRightMargin() const { return marginFlags.right ? layoutUnit() : 0.0f; }
// The top and bottom margins are twice the side margins.
float UIContainer::getTopMargin() const { return marginFlags.top ? 2.0f * layoutUnit() : 0.0f; }
float UIContainer::getBottomMargin() const { return marginFlags.bottom ? 2.0f * layoutUnit() : 0.0f; }

juce::Rectangle<int> UIContainer::getBodyBounds() const
{
    const auto left = getLeftMargin();
    const auto top = getTopMargin();
    // This uses the titleHeight field set by resized, not getTitleHeight. For example, at 200 x
    // 100 with titleHeight 24 and u = 1 it gives x 1, y 26, width 198, height 100 - 24 - 2 - 2 =
    // 72.
    return { (int) left,
             (int) (titleHeight + top),
             (int) ((float) getWidth() - left - getRightMargin()),
             (int) ((float) getHeight() - titleHeight - top - getBottomMargin()) };
}

void UIContainer::setTitle (std::string text)
{
    title = upperCased (std::move (text));
    titleLabel->setText (juce::String::fromUTF8 (title.c_str(), (int) title.size()), juce::dontSendNotification);
}

void UIContainer::removeTitle()
{
    hasTitle = false;
    titleHeight = 0.0f;
    titleLabel->setVisible (false);
    // resized is virtual, so the subclass relays its children without the strip. The base resized
    // then returns early, leaving titleHeight at 0.
    resized();
}

//==============================================================================
void UIContainer::resized()
{
    // Cleared before the hasTitle check, so paint rebuilds the icon at the new size even without a
    // title.
    iconPath.clear();
    if (! hasTitle)
        return;

    titleHeight = getTitleHeight();
    titleLabel->setBounds (0, 0, getWidth(), (int) titleHeight);
    // The text takes 0.8 of the strip, leaving room above and below it.
    titleLabel->setFont (getUIFont().withHeight (0.8f * titleHeight));
}

void UIContainer::paint (juce::Graphics& g)
{
    // The size checks let a shorter vector simply turn off the missing ticks.
    const auto leftTick = separatorFlags.size() > 0 && separatorFlags[0];
    const auto rightTick = separatorFlags.size() > 1 && separatorFlags[1];
    if (leftTick || rightTick)
    {
        const auto top = getTitleHeight();
        // The tick sits halfway down the area under the title. For example, height 100 with a 24
        // title gives d = 62.
        const auto d = top + ((float) getHeight() - top) * 0.5f;
        const auto l = 0.8f * layoutUnit();
        const auto w = (float) getWidth();
        juce::Path ticks;
        if (leftTick)
        {
            ticks.startNewSubPath (0.0f, d);
            ticks.lineTo (l, d);
        }
        if (rightTick)
        {
            ticks.startNewSubPath (w, d);
            ticks.lineTo (w - l, d);
        }
        g.setColour (accentColour);
        g.strokePath (ticks, juce::PathStrokeType (1.5f * getLineThickness(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (icon != nullptr)
    {
        // Built lazily on the first paint after resized, across the full width and the title
        // strip's height.
        if (iconPath.isEmpty())
            iconPath = icon->createPath (0.0f, 0.0f, (float) getWidth(), getTitleHeight());
        g.setColour (juce::Colours::white);
        g.strokePath (iconPath, juce::PathStrokeType (getLineThickness(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void UIContainer::mouseDown (const juce::MouseEvent& event)
{
    // Only right clicks act, and only when there is both a delegate and a main parameter.
    if (! event.mods.isRightButtonDown() || delegate == nullptr || parameter == nullptr)
        return;

    // An empty title falls back to the parameter id spelt out as a title.
    const auto label = title.empty() ? titleFromParameterId (parameter->id) : title;
    std::vector<ControlEditorEntry> entries;
    // The entry gets a null parameter when the main parameter is a ParameterBase but not a
    // Parameter.
    entries.emplace_back (juce::String::fromUTF8 (label.c_str(), (int) label.size()), dynamic_cast<Parameter*> (parameter));
    // choiceNames is virtual, so a subclass's value words reach the editor here.
    entries.back().choiceTexts = choiceNames();
    delegate->showControlEditor (std::move (entries));
}

//==============================================================================
PluginProcessor* UIContainer::processorOf (juce::AudioProcessorValueTreeState& state)
{
    return dynamic_cast<PluginProcessor*> (&state.processor);
}

std::atomic<float>* UIContainer::outputSlotOf (juce::AudioProcessorValueTreeState& state, const ParameterBase* record)
{
    auto* processor = processorOf (state);
    // A record with no output slots gives null, as does a processor that is not a PluginProcessor
    // or has no kernel.
    if (processor == nullptr || processor->kernel == nullptr || record == nullptr || record->outputSlotCount <= 0)
        return nullptr;
    return processor->kernel->getOutputSlot (record->index);
}

const std::atomic<bool>* UIContainer::modulatedFlagOf (juce::AudioProcessorValueTreeState& state, const ParameterBase* record)
{
    auto* processor = processorOf (state);
    if (processor == nullptr || processor->kernel == nullptr || record == nullptr)
        return nullptr;
    return processor->kernel->getModulatedFlag (record->index);
}

juce::RangedAudioParameter* UIContainer::hostParameterOf (juce::AudioProcessorValueTreeState& state, const ParameterBase* record)
{
    if (record == nullptr)
        return nullptr;
    // The lookup is by the record's id string. A state that has no such id gives null.
    return state.getParameter (juce::String::fromUTF8 (record->id.c_str(), (int) record->id.size()));
}

bool UIContainer::writeHostValue (juce::AudioProcessorValueTreeState* state,
                                  juce::RangedAudioParameter* hostParameter,
                                  float plainValue,
                                  bool startTransaction)
{
    if (hostParameter == nullptr)
        return false;

    // The undo transaction is opened before the gesture, so the write lands in the new
    // transaction.
    if (startTransaction && state != nullptr && state->undoManager != nullptr)
        state->undoManager->beginNewTransaction();

    hostParameter->beginChangeGesture();
    const auto changed = HostParameters::setPlainValueNotifyingHost (*hostParameter, plainValue);
    hostParameter->endChangeGesture();
    return changed;
}
