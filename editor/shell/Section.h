#pragma once

#include "editor/shell/DesignRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class LEDContainer;
class OnOffContainer;
class UIContainer;

// A titled, tinted panel that places parameter containers in weighted
// columns of cells. The design builds it; the editor hands it the
// containers it lists, calls finalise once and then only lays it out.
// Message thread.
class Section : public juce::Component
{
public:
    // colour is ARGB; the title is kept and shown upper-cased.
    Section (std::vector<SectionColumn> sectionColumns, std::string titleText, std::uint32_t sectionColour);
    ~Section() override;

    // The indices this section places: the title switch (when enabled), the
    // LED, then every cell's index followed by its extra indices, column by column.
    std::vector<std::int32_t> getControlIndices() const;
    // Adds a container (not owned) as a child; the title switch and LED lose
    // their own titles; any other is stored under its index (a later one replaces it).
    void addControl (std::int32_t index, UIContainer* container);
    // Once, after every container was added: gives each the section colour
    // and hides every cell's extra containers.
    void finalise();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The title's colour: the section colour, lightened where it would not stand out from the
    // section's tinted top enough to read.
    static juce::Colour titleColour (juce::Colour sectionColour);

    std::uint32_t colour;
    // Optional enable rule of the whole section; owned.
    std::unique_ptr<EnableConditionGroup> conditionGroup;
    std::string title;
    std::vector<SectionColumn> columns;
    std::unique_ptr<juce::Label> titleLabel;
    // The inner area, set by resized.
    juce::Rectangle<int> contentBounds;
    float titleHeight = 0.0f;
    // Containers by control index; not owned.
    std::map<std::int32_t, UIContainer*> containers;

    // A design may set these before the editor adds containers.
    std::int32_t titleSwitchIndex = -1;
    bool titleSwitchEnabled = false;
    std::int32_t ledIndex = -1;
    // Not owned.
    OnOffContainer* titleSwitch = nullptr;
    LEDContainer* titleLed = nullptr;

private:
    UIContainer* containerAt (std::int32_t index) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Section)
};
