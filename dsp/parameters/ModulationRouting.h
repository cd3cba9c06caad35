#pragma once

#include "dsp/parameters/Parameter.h"

#include <cstdint>
#include <string>
#include <vector>

class ParameterBufferList;

// One routing slot of a modulation source.
struct ModulationRouting
{
    // Position of the chosen entry in the source's ModulationDestinations (0 = "None").
    std::int32_t destination = 0;
    // Per-sample amount in the amount parameter's host units (-100..100); refreshed every block.
    const float* amount = nullptr;
    // The amount is read from its buffer (always, in this product).
    bool useBuffer = true;
};

// One destination a modulation source can reach, and how to modulate it.
struct ModulationDestination
{
    // The entry drives nothing in the kernel ("None").
    bool internalTarget = true;
    // The channel whose private copy is modulated.
    std::uint64_t channel = 0;
    // The destination's parameter id, or "None".
    std::string name;
    // Factor on source * amount when the entry has no conversion functions.
    float depth = 1.0f;
    // The destination holds Hz and is modulated in note units.
    bool fromFrequency = false;
    // Carried, never read.
    bool reserved = false;
    // Where the destination's per-sample buffer comes from; not owned.
    ParameterBufferList* bufferList = nullptr;
    // A buffer modulated instead of the list's copy; not owned.
    float* directBuffer = nullptr;
    // The modulated result is clamped to this range (kernel units).
    float rangeMin = 0.0f, rangeMax = 1.0f;
    // The destination takes whole numbers (or positions in its target's values).
    bool integer = false;
    // The destination parameter's conversions; modulation then works on the normalised value.
    ConversionFunction normalisedToValue = nullptr;
    ConversionFunction valueToNormalised = nullptr;
    // The destination holds note units and is modulated in Hz.
    bool logarithmic = false;
    // The destination parameter; not owned, null for "None". Only its index and values are read.
    Parameter* target = nullptr;
};

// The destinations of one modulation source, "None" first. Level 0 (LFO 1)
// has 11 entries, level 1 (LFO 2) 15, level 2 (envelope) 19, level 3
// (sequencer) 23: a source reaches only the sources listed before it.
class ModulationDestinations
{
public:
    // Lowest and highest level.
    static constexpr int firstLevel = 0, lastLevel = 3;

    // The entries of level (clamped into 0..3), names only, all other fields at their defaults.
    explicit ModulationDestinations (int level);

    // The destination names of level (clamped into 0..3), in order.
    static std::vector<std::string> namesForLevel (int level);

    std::size_t size() const noexcept { return entries.size(); }
    // The entry at position, or null outside the list.
    ModulationDestination* entryAt (std::int64_t position) noexcept;
    const ModulationDestination* entryAt (std::int64_t position) const noexcept;
    // The entry names in order (the labels of a destination choice).
    std::vector<std::string> names() const;

    std::vector<ModulationDestination> entries;
};

// The names of the four destination lists, one per level (clamped into 0..3),
// built once and shared by every instance. Never bound to any kernel: each
// parameter list and kernel keeps its own copies to bind.
const ModulationDestinations& sharedModulationDestinations (int level);

// True when the first n values are all equal (also for n = 0).
bool isConstantBuffer (const float* buffer, std::uint64_t n) noexcept;

// Audio thread. Adds source * amount of routing, scaled to the chosen
// destination of list, onto that destination's per-sample buffer (n samples,
// n <= 4096), then clamps it into the destination's range. scratch holds at
// least n floats and may be overwritten. A destination outside the list, without
// buffer, or an amount or source that is 0 throughout leaves everything alone.
void applyModulation (ModulationRouting routing, std::uint64_t n, const float* source, float* scratch,
                      ModulationDestinations* list, float depthScale) noexcept;
