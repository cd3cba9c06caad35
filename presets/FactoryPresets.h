#pragma once

#include <cstddef>

// The factory preset archive built into the module: a zip archive whose entries are
// "Presets/Factory/<name>.cdprs". Read-only data that lives as long as the module.
namespace FactoryPresets
{
const void* getArchiveData() noexcept;
std::size_t getArchiveSize() noexcept;

// The preset loaded at start-up.
constexpr const char* defaultPresetName = "Subtle Lower Voice";
} // namespace FactoryPresets
