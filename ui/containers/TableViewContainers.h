#pragma once

#include "ui/containers/OnOffContainer.h"
#include "ui/containers/SliderContainer.h"
#include "ui/containers/UIContainer.h"
#include "ui/lookandfeel/ButtonLookAndFeel.h"
#include "ui/views/TableWaveshaperWindow.h"

#include <memory>
#include <string>

// A window of curves read from a table, a vertical fader on its right for the
// main parameter, a horizontal fader under it for the first linked parameter
// and a "3D"/"2D" button in the corner between the two. No title. The mode is
// the window's alone: it is no parameter and is not saved. Message thread.
class TableCurveViewContainer : public UIContainer
{
public:
    ~TableCurveViewContainer() override;

    // Right-click: one control-editor row for the main and one for the first linked parameter.
    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;
    // Gives the window the state, both host parameters and both live slots; binds the faders.
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    // Takes the window's table changes and live values (repainting it on a change), then refreshes the faders.
    void refresh() override;

    // The window's mode follows the button; the cached curves are dropped and the window repaints.
    void modeButtonClicked();

    // Declared before the button, so it outlives it.
    ButtonLookAndFeel modeLookAndFeel;
    std::unique_ptr<juce::ToggleButton> modeButton;
    std::unique_ptr<TableCurveWindow> window;
    std::unique_ptr<SliderContainer> verticalSlider;
    std::unique_ptr<SliderContainer> horizontalSlider;
    // When set, receives the mode button's state; not owned.
    bool* externalModeFlag = nullptr;
    Parameter* mainParameter = nullptr;
    Parameter* linkedParameter = nullptr;
    // The right strip's width and the bottom strip's height, as fractions of the content width.
    const float rightStripFraction;
    const float bottomStripFraction;

protected:
    TableCurveViewContainer (Parameter* main, Parameter* firstLinked, std::string titleText,
                             std::unique_ptr<TableCurveWindow> curveWindow, float rightStrip, float bottomStrip);
    // Adds the children, in the order they overlap.
    void addChildren();
};

// Table waveshaper: starts flat ("2D") and has an "Asym"/"Sym" switch for
// the second linked parameter in the window's top-left corner.
class TableWaveshaperViewContainer : public TableCurveViewContainer
{
public:
    TableWaveshaperViewContainer (Parameter* main, Parameter* firstLinked, Parameter* secondLinked, std::string titleText);
    ~TableWaveshaperViewContainer() override;

    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    void refresh() override;

    std::unique_ptr<OnOffContainer> symmetryButton;
};

// Wavetable: starts stacked ("3D"); dims its window and faders with itself.
class WavetableViewContainer : public TableCurveViewContainer
{
public:
    WavetableViewContainer (Parameter* main, Parameter* firstLinked, std::string titleText);

    void setDimmed (bool shouldBeDimmed) override;
};
