#pragma once

#include "editor/shell/DesignRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

// One screen of controls: places its sections in weighted rows. A row's
// height is the smallest height weight among its entries; a new row starts
// at the left edge of its anchor entry, below it. Message thread.
class Page : public juce::Component
{
public:
    // Makes every entry's section a visible child and sums the weights.
    Page (std::vector<PageEntry> pageEntries, std::string pageName);
    ~Page() override;

    void resized() override;

    std::vector<PageEntry> entries;
    // Shown on the page selector's tab.
    std::string name;
    // The largest sum of width weights over the rows.
    float totalWidth = 0.0f;
    // The sum of the rows' smallest height weights.
    float totalHeight = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
