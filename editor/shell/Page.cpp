#include "editor/shell/Page.h"

#include "editor/shell/Section.h"

#include <algorithm>
#include <map>

Page::Page (std::vector<PageEntry> pageEntries, std::string pageName)
    : entries (std::move (pageEntries)), name (std::move (pageName))
{
    std::map<std::int32_t, float> rowWidths;
    std::map<std::int32_t, float> rowHeights;
    for (const auto& entry : entries)
    {
        if (entry.section != nullptr)
            addAndMakeVisible (*entry.section);

        rowWidths[entry.row] += entry.widthWeight;
        auto height = rowHeights.find (entry.row);
        if (height == rowHeights.end())
            rowHeights.emplace (entry.row, entry.heightWeight);
        else if (entry.heightWeight < height->second)
            height->second = entry.heightWeight;
    }

    for (const auto& row : rowWidths)
        totalWidth = std::max (totalWidth, row.second);
    for (const auto& row : rowHeights)
        totalHeight += row.second;
}

Page::~Page() = default;

void Page::resized()
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    float x = 0.0f, y = 0.0f;
    std::int32_t previousRow = 0;
    std::vector<float> leftEdges, bottomEdges;
    leftEdges.reserve (entries.size());
    bottomEdges.reserve (entries.size());

    for (const auto& entry : entries)
    {
        if (entry.row != previousRow)
        {
            // The row starts under its anchor entry. (Adding the anchor's bottom edge to the
            // current row's top would push a third row down by the first row's height again.)
            // An anchor that names no entry placed so far starts the row at the left edge, below everything placed.
            const auto anchor = entry.anchorEntry;
            if (anchor >= 0 && (std::size_t) anchor < leftEdges.size())
            {
                x = leftEdges[(std::size_t) anchor];
                y = bottomEdges[(std::size_t) anchor];
            }
            else
            {
                juce::Logger::writeToLog ("Page \"" + juce::String (name) + "\": row anchor " + juce::String (anchor) + " names no earlier entry");
                x = 0.0f;
                for (auto bottom : bottomEdges)
                    y = std::max (y, bottom);
            }
            previousRow = entry.row;
        }

        const auto w = totalWidth > 0.0f ? width * entry.widthWeight / totalWidth : 0.0f;
        const auto h = totalHeight > 0.0f ? height * entry.heightWeight / totalHeight : 0.0f;
        if (entry.section != nullptr)
            entry.section->setBounds ((int) x, (int) y, (int) w, (int) h);

        leftEdges.push_back (x);
        bottomEdges.push_back (y + h);
        x += w;
    }
}
