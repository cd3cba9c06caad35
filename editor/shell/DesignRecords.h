#pragma once

#include "dsp/maths/AudioMemory.h"
#include "ui/lookandfeel/LayoutMetrics.h"
#include "editor/shell/ContainerType.h"
#include "ui/containers/ControlEditorEntry.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Section;
class UIContainer;

// The records a design describes its window with: controls, the layout of
// pages and sections, enable and visibility rules, and the request a
// container sends to open the control editor (ControlEditorEntry, with the
// containers). Plain values; message thread.

// A rule input that the editor's parameter listener writes on any thread (the audio
// thread included) and its timer reads: an atomic that copies by value, so the
// records stay plain values to build and copy. Lock-free and allocation-free.
template <typename T>
struct SharedValue
{
    SharedValue (T initial = {}) noexcept : value (initial) {}
    SharedValue (const SharedValue& other) noexcept : value (other.load()) {}
    SharedValue& operator= (const SharedValue& other) noexcept
    {
        value.store (other.load());
        return *this;
    }
    SharedValue& operator= (T newValue) noexcept
    {
        value.store (newValue);
        return *this;
    }
    operator T() const noexcept { return load(); }
    T load() const noexcept { return value.load(); }
    T exchange (T newValue) noexcept { return value.exchange (newValue); }

    std::atomic<T> value;
};

// One control of the design, keyed by parameter index in the design's map.
struct ControlDescriptor
{
    // The default descriptor (ContainerType::none): the index gets no control.
    ControlDescriptor() = default;
    ControlDescriptor (std::string labelText,
                       std::int32_t code,
                       std::vector<std::int32_t> linked,
                       std::vector<std::string> items,
                       std::vector<bool> separators,
                       std::vector<float> numbers)
        : label (std::move (labelText)),
          typeCode (code),
          linkedIndices (std::move (linked)),
          itemTexts (std::move (items)),
          separatorFlags (std::move (separators)),
          values (std::move (numbers))
    {
    }

    // Shown upper-cased as the container's title; may be empty.
    std::string label;
    // The kind of container to build (a ContainerType code); ContainerType::none: no control.
    std::int32_t typeCode = ContainerType::none;
    // Further parameters the control drives or shows, in the container's order.
    std::vector<std::int32_t> linkedIndices;
    // Button captions, choice texts or an icon key.
    std::vector<std::string> itemTexts;
    // Entry 0: separator tick on the left edge; entry 1: on the right edge.
    std::vector<bool> separatorFlags { false, false };
    // Numbers for the kinds that take them (a colour is its ARGB word bit-cast into the float).
    std::vector<float> values;
    // ARGB; the editor writes the colour of the section that places the control.
    std::uint32_t colour = Palette::argb::black;
    // A container the design built itself; not owned here (the editor takes it).
    UIContainer* prebuiltContainer = nullptr;
};

// One section placed on a page.
struct PageEntry
{
    // Not owned.
    Section* section = nullptr;
    float widthWeight = 1.0f;
    std::int32_t row = 0;
    float heightWeight = 1.0f;
    // An earlier entry whose left edge and bottom edge start this entry's row.
    std::int32_t anchorEntry = 0;
};

// One cell of a section column.
struct SectionCell
{
    // The parameter index whose container fills the cell.
    std::int32_t controlIndex = -1;
    // Vertical extent, in the column's weight units.
    float heightWeight = 1.0f;
    // Space above the cell, same units.
    float gapAbove = 0.0f;
    // Fraction of the column width.
    float widthFactor = 1.0f;
    // Containers that share the cell's bounds; the visibility rules show at most one.
    std::vector<std::int32_t> extraControlIndices;
};

// One column of a section: cells stacked from top to bottom.
struct SectionColumn
{
    std::vector<SectionCell> cells;
    // The column's share of the section's width.
    float weight = 1.0f;
};

// One test of an enable rule.
struct EnableCondition
{
    std::int32_t parameterIndex = -1;
    std::vector<std::int32_t> acceptedValues;
    // The parameter's last value as an integer; written by the editor's listener on any thread.
    SharedValue<std::int32_t> currentValue { 0 };
};

// An enable rule: while it does not hold, its targets are shown dimmed. The editor's listener
// writes its values and flags on the audio thread too: rules live in AudioMemory.
struct EnableConditionGroup : AudioMemory::Object
{
    EnableConditionGroup (const std::vector<EnableCondition>& tests, std::vector<std::int32_t> targetIndices)
        : conditions (tests.begin(), tests.end()), targets (std::move (targetIndices))
    {
    }

    AudioMemory::Vector<EnableCondition> conditions;
    // Control indices of the containers the rule dims.
    std::vector<std::int32_t> targets;
    // false: every condition must hold; true: at least one.
    bool anyMode = false;
    // A current value changed; the editor's timer clears it, then applies the rule.
    SharedValue<bool> dirty { false };
};

// A visibility rule: a choice parameter selects which group of containers shows.
struct VisibilitySwitch : AudioMemory::Object
{
    VisibilitySwitch (std::int32_t index, std::vector<std::vector<std::int32_t>> indexGroups)
        : parameterIndex (index), groups (std::move (indexGroups))
    {
    }

    std::int32_t parameterIndex;
    // Control indices, one list per choice value, in choice order.
    std::vector<std::vector<std::int32_t>> groups;
    // Set by the editor's listener on any thread after currentValue; cleared by its timer.
    SharedValue<bool> dirty { false };
    SharedValue<std::int32_t> currentValue { 0 };
};
