#pragma once

#include "ui/containers/OnOffContainer.h"
#include "ui/containers/SimpleButtonContainer.h"
#include "ui/containers/UIContainer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A grid of on/off toggles under one title, in rows of columnCount cells; an
// optional extra button takes the cell after the last toggle. Forwards
// attach, colour, dimming and refresh to the toggles, which apply at refresh
// what their listeners left pending. A right-click on any toggle opens the
// control editor for the group's parameter. Message thread.
class OnOffGroupContainerBase : public UIContainer
{
public:
    OnOffGroupContainerBase (std::vector<Parameter*> parameters, std::string titleText, std::vector<std::string> itemTexts);
    ~OnOffGroupContainerBase() override;

    // The grid: count = visibleCount (or every cell), columns = min (columnCount, count);
    // the last visible cell spans the rest of its row; cells past count are hidden.
    void resized() override;
    // Attaches every toggle (not the extra cell).
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    void setDimmed (bool shouldBeDimmed) override;
    // Refreshes every toggle.
    void refresh() override;

    // The grid cells in order: the toggles, then the extra cell when set.
    std::vector<UIContainer*> cells() const;

    // Optional set-all/clear-all button; owned; its delegate is the group when it is a bit-flags group.
    std::unique_ptr<SimpleButtonContainer> extraCell;
    // The toggles in cell order; owned.
    std::vector<std::unique_ptr<OnOffContainer>> toggles;
    std::uint64_t columnCount = 2;
    // When non-zero, the number of cells laid out and shown.
    std::uint64_t visibleCount = 0;

protected:
    // Adds a toggle as the next cell: title hidden, no margins.
    void addToggle (std::unique_ptr<OnOffContainer> toggle);
};

// One toggle per parameter: the first parameter, then each linked one.
// Item text k labels toggle k (toggles past the texts show "ON"/"OFF").
class OnOffGroupContainer : public OnOffGroupContainerBase
{
public:
    OnOffGroupContainer (std::vector<Parameter*> parameters, std::string titleText, std::vector<std::string> itemTexts);
};

// One bit of an integer parameter as a toggle. Its listener (any thread)
// posts whether the bit is set; a click sets or clears the bit in the
// parameter's current value as one undo step.
class BitFlagsContainer : public OnOffContainer
{
public:
    BitFlagsContainer (Parameter* flagsParameter, std::int32_t bitMask, std::vector<std::string> itemTexts);

    // Any thread: stores whether (nearest integer of value) AND mask is non-zero.
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    // Flips the toggle's own state and writes the value with the bit set or cleared.
    void toggle() override;

    const std::int32_t mask;
};

// An integer parameter as one toggle per bit: bit count = log2 (maximum + 1),
// truncated (at most 24, the integers a float holds exactly). Item text i
// labels bit i; bits without a text show no label. As the extra cell's
// delegate it sets every bit when one is clear and clears all when all are set.
class BitFlagsGroupContainer : public OnOffGroupContainerBase,
                               public SimpleButtonContainerDelegate
{
public:
    BitFlagsGroupContainer (Parameter* flagsParameter, std::string titleText, std::vector<std::string> itemTexts);

    // The bits' attach, then the group's host parameter.
    void attach (juce::AudioProcessorValueTreeState& state) override;
    // Writes 0 when the value is the range end, else the range end; no undo transaction of its own.
    void simpleButtonClicked (SimpleButtonContainer* clicked) override;

    // The number of bit toggles a parameter with this maximum gets.
    static int bitCountFor (float maximum);

    // Null until attach, or when the state has no such parameter.
    juce::RangedAudioParameter* hostParameter = nullptr;
};
