/*
 * Hands out the start and byte count of the zip archive compiled into the module as binary data.
 */
#include "presets/FactoryPresets.h"

#include <CobaltDriftFactoryPresets.h>

namespace FactoryPresets
{
const void* getArchiveData() noexcept
{
    return CobaltDriftFactoryPresets::FactoryPresets_zip;
}

std::size_t getArchiveSize() noexcept
{
    return (std::size_t) CobaltDriftFactoryPresets::FactoryPresets_zipSize;
}
} // namespace FactoryPresets
