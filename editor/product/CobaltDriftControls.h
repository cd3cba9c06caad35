#pragma once

#include "editor/shell/DesignRecords.h"

#include <cstdint>
#include <map>

// The product's 54 controls by parameter index: the label, the container
// kind, the linked parameters, the item texts and the separator ticks of
// each. The 31 step parameters without an entry (44, 46..75) are edited
// through the curve sequencer at 45. A new map on every call; message thread.
std::map<std::int32_t, ControlDescriptor> cobaltDriftControlDescriptors();
