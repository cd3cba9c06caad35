#pragma once

#include "editor/shell/DesignRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ParameterBase;
class ParameterList;
class UIContainer;

// Turns a control descriptor into a parameter container: picks the class by
// the type code and casts the parameters to what it takes. The result is
// neither attached nor placed. A descriptor the class cannot be built from
// (a code not served, too few linked parameters or item texts, a linked
// index outside the parameter list) gives null and a log line naming the
// design error; nothing throws. Message thread.
class ContainerBuilder
{
public:
    ContainerBuilder() = default;
    virtual ~ContainerBuilder() = default;

    ContainerBuilder (const ContainerBuilder&) = delete;
    ContainerBuilder& operator= (const ContainerBuilder&) = delete;

    // Every ContainerType code; any other code gives null.
    virtual std::unique_ptr<UIContainer> build (ParameterBase* parameter,
                                                std::string label,
                                                std::int32_t typeCode,
                                                std::vector<ParameterBase*> linked,
                                                std::vector<std::string> itemTexts,
                                                std::vector<float> values);

    // The container of the descriptor at index, with its main and linked
    // parameters taken from the list by index (an index outside it gives null).
    std::unique_ptr<UIContainer> build (const ControlDescriptor& descriptor, std::int32_t index, const ParameterList& parameters);
};
