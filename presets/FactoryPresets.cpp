#include "presets/FactoryPresets.h"

#include <CobaltDriftPresetData.h>

namespace FactoryPresets
{
const void* getArchiveData() noexcept
{
    return CobaltDriftPresetData::FactoryPresets_zip;
}

std::size_t getArchiveSize() noexcept
{
    return (std::size_t) CobaltDriftPresetData::FactoryPresets_zipSize;
}
} // namespace FactoryPresets
