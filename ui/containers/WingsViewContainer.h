#pragma once

#include "ui/containers/UIContainer.h"
#include "ui/views/DecorativeShapes.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// Four wings that open and close with two live values of the kernel, and
// two pitch readouts (left green, right accent) of two live frequencies.
// The output-only parameter's slot holds the two openings, then the two
// frequencies in hertz. Polled; message thread only.
class WingsViewContainer : public UIContainer
{
public:
    WingsViewContainer (ParameterUI* liveParameter, std::string name);
    ~WingsViewContainer() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    // Takes the openings and the frequencies from the slot, as far as it holds them.
    void attach (juce::AudioProcessorValueTreeState& state) override;
    // New frequency texts and wing placement on a change; repaints only then.
    void refresh() override;

    // "A4\n+0.39\n450.0Hz" for 450 Hz: note name, deviation in semitones, frequency.
    static juce::String pitchText (float frequency);
    // Positions the wings for the current openings (w / 4 each side of the centre at 0, the centre at 1).
    void placeWings();

    // Handed to every wing; nothing here sets it.
    bool active = false;
    const std::atomic<float>* frequencyValues = nullptr;
    std::unique_ptr<juce::Label> leftLabel, rightLabel;
    std::vector<juce::Label*> labels;
    juce::Font labelFont;
    const std::atomic<float>* wingValues = nullptr;
    float openingA = 0.0f, openingB = 0.0f;
    float frequencyCache[2] = { 0.0f, 0.0f };
    std::vector<std::unique_ptr<WingShape>> wings;
    bool lastActive = false;
};
