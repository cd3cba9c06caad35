#pragma once

#include "dsp/parameters/ParameterList.h"
#include "editor/shell/ContainerBuilder.h"
#include "ui/containers/UIContainer.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <typeinfo>
#include <vector>

namespace containers
{
// One descriptor the builder turns into a container of a known class.
struct BuildRow
{
    const char* name;
    int index;
    ControlDescriptor descriptor;
    const std::type_info& type;
    bool polledAfterAttach;
};

// Builds each row's container from list and checks it: its class, its
// parameter (the record at the row's index; none for a simple button, whose
// parameter is output-only where a simple button takes a Parameter), no
// delegate, and, once laid out and attached to state, whether it polls.
// more, when given, checks what is particular to a kind.
inline void expectBuildRows (const std::vector<BuildRow>& rows, const ParameterList& list, juce::AudioProcessorValueTreeState& state,
                             const std::function<void (UIContainer&, const BuildRow&)>& more = {})
{
    ContainerBuilder builder;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto container = builder.build (row.descriptor, row.index, list);
        ASSERT_NE (container, nullptr);
        EXPECT_EQ (typeid (*container), row.type);
        EXPECT_EQ (container->parameter, row.descriptor.typeCode == ContainerType::simpleButton ? nullptr : list.get (row.index));
        if (more)
            more (*container, row);
        EXPECT_EQ (container->delegate, nullptr);
        container->setBounds (0, 0, 240, 160);
        container->attach (state);
        EXPECT_EQ (container->polled, row.polledAfterAttach);
    }
}
} // namespace containers
