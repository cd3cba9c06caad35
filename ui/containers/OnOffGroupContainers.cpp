/*
 * Lays toggles out as a grid in OnOffGroupContainerBase and builds them in two ways: one
 * OnOffContainer per parameter, or one BitFlagsContainer per bit of a single integer parameter.
 * Each toggle keeps its own listener and pending state, and the group only forwards attach,
 * colour, dimming and refresh. Bit toggles share one host value: each reads, sets or clears only
 * its mask and writes the whole value back. The bit-flags group also sets or clears every bit from
 * the extra cell.
 */
#include "OnOffGroupContainers.h"

#include "processor/HostParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
// Whole values a float holds exactly; bit masks never reach past them.
constexpr float maxWholeValue = 16777215.0f;

// The nearest whole number, within what the bits can hold (0 for a value that is not a number).
std::int32_t wholeValue (float v)
{
    // NaN and infinities give 0, so every bit reads as clear.
    if (! std::isfinite (v))
        return 0;
    // Clamped before the cast so the int32 conversion stays in range; 5.6 gives 6, which sets bits
    // 1 and 2.
    return (std::int32_t) std::lround (std::clamp (v, -maxWholeValue, maxWholeValue));
}
} // namespace

OnOffGroupContainerBase::OnOffGroupContainerBase (std::vector<Parameter*> parameters, std::string titleText, std::vector<std::string>)
    : UIContainer (parameters.empty() ? nullptr : parameters.front(), std::move (titleText))
{
    polled = true;
}

OnOffGroupContainerBase::~OnOffGroupContainerBase()
{
    toggles.clear();
    if (extraCell != nullptr)
        extraCell->buttonDelegate = nullptr;
    extraCell.reset();
}

void OnOffGroupContainerBase::addToggle (std::unique_ptr<OnOffContainer> toggle)
{
    addAndMakeVisible (*toggle);
    // Each toggle loses its title and margins, so its cell's bounds go wholly to the button.
    toggle->removeTitle();
    toggle->marginFlags = { false, false, false, false };
    toggle->resized();
    toggles.push_back (std::move (toggle));
}

std::vector<UIContainer*> OnOffGroupContainerBase::cells() const
{
    std::vector<UIContainer*> result;
    for (auto& t : toggles)
        result.push_back (t.get());
    if (extraCell != nullptr)
        result.push_back (extraCell.get());
    return result;
}

void OnOffGroupContainerBase::resized()
{
    UIContainer::resized();
    const auto all = cells();
    if (all.empty())
        return;

    // More visible cells than there are, or no columns, are clamped to what exists.
    const auto count = visibleCount != 0 ? std::min<std::uint64_t> (visibleCount, all.size()) : (std::uint64_t) all.size();
    // With 5 cells, columnCount 2 and visibleCount 0, count is 5, columns 2 and rows 3; cell 4,
    // the last visible, starts in column 0 and spans both columns.
    const auto columns = std::max<std::uint64_t> (1, std::min (columnCount, count));
    const auto rows = (count + columns - 1) / columns;

    const auto u = layoutUnit();
    const auto left = getLeftMargin();
    const auto top = getTopMargin();
    // Cells start half a layout unit in and are one unit narrower and shorter than their slot,
    // which leaves one unit between neighbours.
    const auto x0 = u / 2.0f + left;
    const auto y0 = top + titleHeight + u / 2.0f;
    const auto cellWidth = ((float) getWidth() - left - getRightMargin()) / (float) columns;
    const auto rowHeight = ((float) getHeight() - top - getBottomMargin() - titleHeight) / (float) rows;

    std::uint64_t c = 0, r = 0;
    for (std::uint64_t k = 0; k < all.size(); ++k)
    {
        // The last visible cell takes the rest of its row.
        const auto span = k + 1 == count ? columns - c : 1;
        all[k]->setBounds ((int) ((float) c * cellWidth + x0),
                           (int) ((float) r * rowHeight + y0),
                           std::max (0, (int) ((float) span * cellWidth - u)),
                           std::max (0, (int) (rowHeight - u)));
        all[k]->setVisible (k < count);
        if (++c == columns)
        {
            c = 0;
            ++r;
        }
    }
}

void OnOffGroupContainerBase::attach (juce::AudioProcessorValueTreeState& state)
{
    for (auto& t : toggles)
        t->attach (state);
}

void OnOffGroupContainerBase::setColour (juce::Colour colour)
{
    accentColour = colour;
    for (auto& t : toggles)
        t->setColour (colour);
    if (extraCell != nullptr)
        extraCell->setColour (colour);
}

void OnOffGroupContainerBase::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    for (auto& t : toggles)
        t->setDimmed (shouldBeDimmed);
    if (extraCell != nullptr)
        extraCell->setDimmed (shouldBeDimmed);
}

void OnOffGroupContainerBase::refresh()
{
    for (auto& t : toggles)
        t->refresh();
}

//==============================================================================
OnOffGroupContainer::OnOffGroupContainer (std::vector<Parameter*> parameters, std::string titleText, std::vector<std::string> itemTexts)
    : OnOffGroupContainerBase (parameters, std::move (titleText), itemTexts)
{
    // Toggle k takes parameters[k] and, when present, item text k as its single text for both
    // states; a null parameter still gets a toggle, which stays unbound.
    for (std::size_t k = 0; k < parameters.size(); ++k)
    {
        std::vector<std::string> texts;
        if (k < itemTexts.size())
            texts.push_back (itemTexts[k]);
        addToggle (std::make_unique<OnOffContainer> (parameters[k], std::string(), std::move (texts)));
    }
}

//==============================================================================
BitFlagsContainer::BitFlagsContainer (Parameter* flagsParameter, std::int32_t bitMask, std::vector<std::string> itemTexts)
    : OnOffContainer (flagsParameter, std::string(), std::move (itemTexts)),
      mask (bitMask)
{
    // Until attach, the toggle shows its bit of the default.
    const auto initial = flagsParameter != nullptr && (wholeValue (flagsParameter->defaultValue) & mask) != 0;
    // Overrides the base's whole-value default with this bit; posting as well makes state.latest
    // match, so a click before attach flips from what is shown.
    button->setToggleState (initial, juce::dontSendNotification);
    state.post (initial);
}

void BitFlagsContainer::parameterChanged (const juce::String&, float newValue)
{
    state.post ((wholeValue (newValue) & mask) != 0);
}

void BitFlagsContainer::toggle()
{
    // Each click opens its own undo transaction before writing, so bits toggled in turn undo one
    // at a time.
    if (parameterState != nullptr && parameterState->undoManager != nullptr)
        parameterState->undoManager->beginNewTransaction();

    // The toggle's own state decides, not the bit of the current value.
    const auto wasOn = state.latest();
    state.post (! wasOn);
    if (hostParameter == nullptr)
        return;

    // The value is truncated after clamping: with a host value of 5 and mask 2, turning the bit on
    // gives 5 | 2 = 7, and turning it off from 7 gives 7 & ~2 = 5.
    auto v = (std::int32_t) std::clamp (HostParameters::getPlainValue (*hostParameter), -maxWholeValue, maxWholeValue);
    v = wasOn ? (v & ~mask) : (v | mask);
    writeHostValue (parameterState, hostParameter, (float) v, false);
}

//==============================================================================
BitFlagsGroupContainer::BitFlagsGroupContainer (Parameter* flagsParameter, std::string titleText, std::vector<std::string> itemTexts)
    : OnOffGroupContainerBase ({ flagsParameter }, std::move (titleText), itemTexts)
{
    const auto bits = flagsParameter != nullptr ? bitCountFor (flagsParameter->maxValue) : 0;
    for (int i = 0; i < bits; ++i)
    {
        // A bit without its text shows no label rather than "ON"/"OFF".
        std::vector<std::string> texts { (std::size_t) i < itemTexts.size() ? itemTexts[(std::size_t) i] : std::string() };
        // Every bit toggle binds the same parameter, with masks 1 << i for i from 0 to bits − 1.
        addToggle (std::make_unique<BitFlagsContainer> (flagsParameter, (std::int32_t) 1 << i, std::move (texts)));
    }
}

int BitFlagsGroupContainer::bitCountFor (float maximum)
{
    // A maximum of 7 gives log2 8 = 3 bits (masks 1, 2, 4), and 10 gives log2 11 ≈ 3.46, truncated
    // to 3; a maximum below 1 or not finite gives none.
    if (! std::isfinite (maximum) || maximum < 1.0f)
        return 0;
    return std::min (24, (int) std::log2 ((double) maximum + 1.0));
}

void BitFlagsGroupContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    OnOffGroupContainerBase::attach (state);
    hostParameter = hostParameterOf (state, parameter);
}

void BitFlagsGroupContainer::simpleButtonClicked (SimpleButtonContainer*)
{
    if (hostParameter == nullptr)
        return;
    // Compares the plain value with the range end exactly: with end 7, a value of 7 writes 0, and
    // any other value, such as 3, writes 7.
    const auto end = hostParameter->getNormalisableRange().end;
    writeHostValue (nullptr, hostParameter, HostParameters::getPlainValue (*hostParameter) == end ? 0.0f : end, false);
}
