// Fuzzing harness of the host-state reader: any bytes as the state block a host
// hands back, read as far as restoring it reads them.

#include "processor/HostStateBlock.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto element = HostState::parseBlock (data, (int) size);

    if (element == nullptr || ! element->hasTagName ("Parameters"))
        return 0;

    for (const auto* child : element->getChildWithTagNameIterator ("PARAM"))
    {
        (void) child->getStringAttribute ("id").hashCode();
        float value = 0.0f;

        if (HostState::parseFiniteNumber (child->getStringAttribute ("value"), value) && ! std::isfinite (value))
            __builtin_trap();
    }

    // The preset library looks the restored name up in upper case.
    (void) element->getStringAttribute ("PresetName").toUpperCase();
    (void) element->getBoolAttribute ("HasPresetBeenModified");
    return 0;
}
