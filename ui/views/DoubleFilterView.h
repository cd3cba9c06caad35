#pragma once

#include "ui/views/FilterResponse.h"
#include "ui/views/ParameterSpan.h"
#include "ui/views/UIView.h"

#include <array>
#include <atomic>
#include <memory>

class Parameter;

// A low-pass (A) and a high-pass (B) filter drawn together over a
// logarithmic frequency axis, each with a draggable handle, a readout and,
// when its group has one, an on/off switch that the owning container makes
// and hands over (setSwitches). The container sets the host parameters,
// parameter state, enabled flags and live pointers at attach.
// Message thread, except configure (any thread).
class DoubleFilterView : public UIView
{
public:
    // Frequency (Hz), resonance (dB), gain (dB, may be null), switch (may be null).
    using FilterGroup = std::array<Parameter*, 4>;
    enum GroupEntry { frequencyEntry = 0, resonanceEntry = 1, gainEntry = 2, switchEntry = 3 };

    DoubleFilterView (const FilterGroup& groupA, const FilterGroup& groupB);
    ~DoubleFilterView() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The frequency parameters map in note space; any other linearly.
    virtual void setValueFromProportion (float p, juce::RangedAudioParameter* parameter, const ParameterSpan* span);
    // target = (v - start) / (end - start), unclamped (0 for an empty span).
    virtual void valueToProportion (float v, std::atomic<float>* target, const ParameterSpan* span);

    // Shows the switches of filter A and B (either may be null; not owned: they must outlive
    // their place in this view) and lays them out over the readouts' row.
    void setSwitches (juce::Component* switchOfA, juce::Component* switchOfB);

    // A listened parameter changed (any thread): stores what it moves and sets needsRepaint.
    void configure (const juce::String& parameterId, float value);
    // Editor timer: takes changed live values; repaints (handles and response rebuilt) when needed.
    void refreshLiveValue();

    // Which filter a press at (x, y) drags: 0 = A, 1 = B, -1 = none. With
    // both enabled the strictly nearer handle wins and a tie takes B.
    static int chooseFilter (juce::Point<int> press, juce::Point<int> handleOfA, juce::Point<int> handleOfB, bool aEnabled, bool bEnabled) noexcept;
    // "1000 Hz\n3.0 dB" for the given values, clamped to the axis.
    static juce::String readoutText (float frequency, float resonance);

    std::array<std::unique_ptr<ParameterSpan>, 4> spansA, spansB;
    std::array<juce::RangedAudioParameter*, 4> hostA {}, hostB {};
    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    FilterGroup sourcesA {}, sourcesB {};
    // Last dragged or changed position (x, y), 0..1.
    std::array<std::atomic<float>, 2> proportionA {}, proportionB {};
    std::atomic<bool> enabledA { false }, enabledB { false };
    float minFrequency = FilterAxis::minFrequency;
    std::int64_t octaves = FilterAxis::octaves;
    float rangeDb = FilterAxis::rangeDb;
    std::atomic<bool> needsRepaint { false };
    // The owning container's switches; null where a filter has none.
    juce::Component* switchA = nullptr;
    juce::Component* switchB = nullptr;
    std::unique_ptr<juce::Label> labelA, labelB;
    bool dragging = false;
    bool draggingA = false;
    juce::Point<int> handleA, handleB;
    juce::Path responsePath, handlePathA, handlePathB, livePath;
    // Live A frequency (note units), resonance, gain, then the same for B.
    std::array<const std::atomic<float>*, 6> liveValues {};
    std::array<float, 6> shownLive {};
    bool hovered = false;
    juce::Point<int> pointer;
    bool nearestIsA = true;
    juce::Colour handleColourA { juce::Colours::transparentBlack }, handleColourB { juce::Colours::transparentBlack };
    std::int32_t typeA = 0, typeB = 1;

private:
    float hostValue (const std::array<juce::RangedAudioParameter*, 4>& host, int entry, float fallback) const;
    // Handle centres from the current host values.
    void updateHandles();
    void applyDrag (const juce::MouseEvent& e);
    void updateLabel (juce::Label& label, bool enabled, float frequency, float resonance);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleFilterView)
};
