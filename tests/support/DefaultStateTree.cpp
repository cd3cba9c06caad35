/*
 * Builds the default parameter tree. It copies the list's parameter pointers, sorts them by id,
 * and appends one child per parameter holding its id and default value.
 */
#include "DefaultStateTree.h"

#include "processor/StateTree.h"

#include <algorithm>
#include <vector>

juce::ValueTree makeDefaultStateTree (const ParameterList& parameters)
{
    std::vector<const Parameter*> sorted (parameters.inOrder.begin(), parameters.inOrder.end());
    // Sorting makes the child order independent of the list's order.
    std::sort (sorted.begin(), sorted.end(), [] (auto* a, auto* b) { return juce::String (a->id).compare (b->id) < 0; });

    juce::ValueTree state (StateTree::rootType);
    for (const auto* parameter : sorted)
        state.appendChild (juce::ValueTree (StateTree::parameterType, { { StateTree::idAttribute, juce::String (parameter->id) },
                                                                       { StateTree::valueAttribute, parameter->defaultValue } }),
                           nullptr);
    return state;
}
