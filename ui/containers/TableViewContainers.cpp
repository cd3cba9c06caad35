/*
 * Lays out a curve window with a vertical slider for the main parameter along its right strip, a
 * horizontal slider for the first linked parameter along its bottom strip, and a 2D/3D toggle in
 * the corner between them. The base class builds these and wires them to the state on attach, but
 * each subclass adds them as children through addChildren once its window is built. On each tick
 * refresh asks the window to pull from its producer and then refreshes both sliders. The
 * waveshaper variant adds a symmetry switch bound to a second linked parameter; the wavetable
 * variant passes dimming on to the window and the sliders.
 */
#include "TableViewContainers.h"

#include <algorithm>

TableCurveViewContainer::TableCurveViewContainer (Parameter* main, Parameter* firstLinked, std::string titleText,
                                                  std::unique_ptr<TableCurveWindow> curveWindow, float rightStrip, float bottomStrip)
    : UIContainer (main, titleText),
      modeButton (std::make_unique<juce::ToggleButton> (juce::String())),
      window (std::move (curveWindow)),
      verticalSlider (std::make_unique<SliderContainer> (main, titleText, std::vector<std::string> {})),
      horizontalSlider (std::make_unique<SliderContainer> (firstLinked, titleText, std::vector<std::string> {})),
      mainParameter (main),
      linkedParameter (firstLinked),
      rightStripFraction (rightStrip),
      bottomStripFraction (bottomStrip)
{
    polled = true;
    hasTitle = false;
    titleHeight = 0.0f;
    // The container shows no title and its sliders drop theirs too, so the window and strips fill
    // the area inside the margins.
    titleLabel->setVisible (false);

    verticalSlider->removeTitle();
    horizontalSlider->removeTitle();

    modeLookAndFeel.onText = "3D";
    modeLookAndFeel.offText = "2D";
    modeLookAndFeel.accentColour = accentColour;
    modeLookAndFeel.dimmed = dimmed;

    // The toggle starts from the window's current mode without firing onClick.
    modeButton->setToggleState (window->threeD, juce::dontSendNotification);
    modeButton->onClick = [this] { modeButtonClicked(); };
    modeButton->setLookAndFeel (&modeLookAndFeel);

    verticalSlider->marginFlags = { true, false, false, false };
    verticalSlider->resized();
    horizontalSlider->marginFlags = { false, false, false, false };
    horizontalSlider->slider->setSliderStyle (juce::Slider::LinearHorizontal);
    horizontalSlider->lookAndFeel.centredFill = false;
    horizontalSlider->resized();
}

TableCurveViewContainer::~TableCurveViewContainer()
{
    modeButton->setLookAndFeel (nullptr);
}

void TableCurveViewContainer::addChildren()
{
    addAndMakeVisible (*window);
    addAndMakeVisible (*verticalSlider);
    addAndMakeVisible (*horizontalSlider);
    addAndMakeVisible (*modeButton);
}

void TableCurveViewContainer::modeButtonClicked()
{
    const auto threeD = modeButton->getToggleState();
    // The mode goes to the external flag first, when one is set, so whatever produces the tables
    // sees the same mode as the window.
    if (externalModeFlag != nullptr)
        *externalModeFlag = threeD;
    window->threeD = threeD;
    // The producer's flag, when there is one, makes the next refresh take the
    // tables again; the curves of the old mode go now in any case.
    if (window->tablesChanged != nullptr)
        *window->tablesChanged = true;
    window->stackPath.clear();
    window->currentPath.clear();
    window->repaint();
}

void TableCurveViewContainer::resized()
{
    UIContainer::resized();
    const auto left = getLeftMargin();
    const auto top = getTopMargin();
    const auto w = (float) getWidth() - left - getRightMargin();
    const auto h = (float) getHeight() - top - getBottomMargin();
    const auto m = rightStripFraction * w;
    // Both strips are fractions of the inner width: with an inner width of 480, the waveshaper's
    // 0.06 and 0.05 give a right strip of 28.8 pixels and a bottom strip of 24.
    const auto o = bottomStripFraction * w;
    // Negative sizes from small areas are clamped to zero.
    const auto size = [] (float v) { return std::max (0, (int) v); };

    window->setBounds ((int) left, (int) top, size (w - m), size (h - o));
    verticalSlider->setBounds ((int) (w + left - m), (int) top, size (m), size (h - o));
    // The bottom row sits one left margin below the window; the toggle starts half a margin right
    // of the vertical slider's left edge and is one margin narrower than the strip.
    horizontalSlider->setBounds ((int) left, (int) (h + top - o + left), size (w - m), size (o));
    modeButton->setBounds ((int) (0.5f * left + w + left - m), (int) (h + top - o + left), size (m - left), size (o));
}

void TableCurveViewContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    window->parameterState = &state;
    verticalSlider->attach (state);
    horizontalSlider->attach (state);
    window->verticalParameter = hostParameterOf (state, mainParameter);
    window->horizontalParameter = hostParameterOf (state, linkedParameter);
    window->livePosition = outputSlotOf (state, mainParameter);
    window->liveSecond = outputSlotOf (state, linkedParameter);
}

void TableCurveViewContainer::refresh()
{
    // The window pulls its tables before the sliders show their values.
    window->refreshFromProducer();
    verticalSlider->refresh();
    horizontalSlider->refresh();
}

void TableCurveViewContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
    modeLookAndFeel.accentColour = colour;
    window->curveColour = colour;
    verticalSlider->setColour (colour);
    horizontalSlider->setColour (colour);
}

void TableCurveViewContainer::mouseDown (const juce::MouseEvent& event)
{
    // Only a right-click with a delegate opens the control editor; other presses are ignored here.
    if (! event.mods.isRightButtonDown() || delegate == nullptr)
        return;

    std::vector<ControlEditorEntry> entries;
    // Entries follow the order main, then linked. A null parameter adds no entry, and with neither
    // present no editor opens.
    for (auto* p : { mainParameter, linkedParameter })
        if (p != nullptr)
        {
            const auto label = titleFromParameterId (p->id);
            entries.emplace_back (juce::String::fromUTF8 (label.c_str(), (int) label.size()), p);
        }
    if (! entries.empty())
        delegate->showControlEditor (std::move (entries));
}

//==============================================================================
TableWaveshaperViewContainer::TableWaveshaperViewContainer (Parameter* main, Parameter* firstLinked, Parameter* secondLinked,
                                                            std::string titleText)
    : TableCurveViewContainer (main, firstLinked, std::move (titleText), std::make_unique<TableWaveshaperWindow>(), 0.06f, 0.05f),
      symmetryButton (std::make_unique<OnOffContainer> (secondLinked, "jouj", std::vector<std::string> { "Asym", "Sym" }))
{
    symmetryButton->removeTitle();
    addChildren();
    addAndMakeVisible (*symmetryButton);
}

TableWaveshaperViewContainer::~TableWaveshaperViewContainer() = default;

void TableWaveshaperViewContainer::resized()
{
    TableCurveViewContainer::resized();
    const auto w = (float) getWidth() - getLeftMargin() - getRightMargin();
    const auto h = (float) getHeight() - getTopMargin() - getBottomMargin();
    // Both offsets follow the height, so the switch keeps its place in the window's corner.
    symmetryButton->setBounds ((int) (0.04f * h), (int) (0.05f * h), std::max (0, (int) (0.08f * w)), std::max (0, (int) (0.12f * h)));
}

void TableWaveshaperViewContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    TableCurveViewContainer::attach (state);
    // The symmetry switch binds to its own parameter after the base wiring.
    symmetryButton->attach (state);
}

void TableWaveshaperViewContainer::setColour (juce::Colour colour)
{
    TableCurveViewContainer::setColour (colour);
    symmetryButton->setColour (colour);
    modeButton->setLookAndFeel (&modeLookAndFeel);
}

void TableWaveshaperViewContainer::refresh()
{
    TableCurveViewContainer::refresh();
    symmetryButton->refresh();
}

//==============================================================================
WavetableViewContainer::WavetableViewContainer (Parameter* main, Parameter* firstLinked, std::string titleText)
    : TableCurveViewContainer (main, firstLinked, std::move (titleText), std::make_unique<WavetableWindow>(), 0.11f, 0.09f)
{
    addChildren();
}

void WavetableViewContainer::setDimmed (bool shouldBeDimmed)
{
    // Dimming goes to the toggle's look-and-feel, the window and both sliders; the window repaints
    // at once to show it.
    UIContainer::setDimmed (shouldBeDimmed);
    modeLookAndFeel.dimmed = shouldBeDimmed;
    window->dimmed = shouldBeDimmed;
    window->repaint();
    verticalSlider->setDimmed (shouldBeDimmed);
    horizontalSlider->setDimmed (shouldBeDimmed);
}
