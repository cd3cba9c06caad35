#pragma once

#include "ui/containers/OnOffContainer.h"
#include "ui/containers/UIContainer.h"
#include "ui/views/DoubleFilterView.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The parameters of one filter of a double filter; any of them may be null.
struct FilterParameterSet
{
    Parameter* frequency = nullptr;
    Parameter* resonance = nullptr;
    Parameter* gain = nullptr;
    Parameter* enable = nullptr;

    // Sorts parameters into two filters by kind: logarithmic frequencies,
    // decibel values whose id holds "Res" (resonance) or not (gain), and
    // switches. The first of a kind goes to filter 1, every later one to
    // filter 2 (so the last wins); other kinds and output-only records are ignored.
    static std::pair<FilterParameterSet, FilterParameterSet> sort (const std::vector<ParameterBase*>& parameters);
};

// Two filters (a low-pass and a high-pass) in one DoubleFilterView: the
// summed response, a handle per filter, and an "LP" / "HP" switch for each
// filter that has an enable parameter. Every range that exists is bound on
// its own, so a filter with a missing parameter still shows what it has. The
// listener callback (any thread) only stores into the view; refresh shows
// it, with the switches, on the next tick. Polled.
class DoubleFilterContainer : public UIContainer,
                              public juce::AudioProcessorValueTreeState::Listener
{
public:
    DoubleFilterContainer (const FilterParameterSet& filter1, const FilterParameterSet& filter2, std::string name);
    ~DoubleFilterContainer() override;

    void resized() override;
    // A right click asks for the control editor with the frequencies, filter 2's first.
    void mouseDown (const juce::MouseEvent& event) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    // The accent; filter 1 ("LP") takes a lighter and filter 2 ("HP") a darker shade of it. No repaint.
    void setColour (juce::Colour colour) override;
    // Takes changed live values, applies the switches' pending states and repaints what changed.
    void refresh() override;

    // Any thread: moves the matching handle or switch state and flags the view.
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    // Channels x 0.8333333, truncated; alpha kept.
    static juce::Colour darkerShade (juce::Colour colour);
    // Each channel 255 - (255 - channel) x 0.8333333, truncated; alpha kept.
    static juce::Colour lighterShade (juce::Colour colour);

    // An on/off switch over the parameter showing text whether on or off, without title or margins; null without a parameter.
    static std::unique_ptr<OnOffContainer> createSwitch (Parameter* parameter, const juce::String& text);

    std::unique_ptr<DoubleFilterView> view;
    // Filter 1's "LP" and filter 2's "HP" switch, shown in the view; null where a filter has no enable parameter.
    std::unique_ptr<OnOffContainer> switchA, switchB;

private:
    // The ids of the view's eight ranges, null ones empty; filter 1's four, then filter 2's.
    std::vector<juce::String> listenedIds;
    juce::AudioProcessorValueTreeState* parameterState = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleFilterContainer)
};
