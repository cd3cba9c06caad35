#include "HostState.h"

#include "processor/StateTree.h"

#include <cmath>
#include <limits>
#include <map>

namespace HostState
{
juce::ValueTree makeRestoredTree (const juce::XmlElement& element, juce::AudioProcessorValueTreeState& state)
{
    std::map<juce::String, float> saved;
    for (const auto* child : element.getChildWithTagNameIterator (StateTree::parameterType.toString()))
    {
        const auto id = child->getStringAttribute (StateTree::idAttribute);
        auto* parameter = state.getParameter (id);
        float value = 0.0f;
        if (parameter == nullptr || ! parseFiniteNumber (child->getStringAttribute (StateTree::valueAttribute), value))
            continue;

        const auto& range = parameter->getNormalisableRange();
        saved[id] = juce::jlimit (range.start, range.end, value);
    }

    auto tree = state.copyState();
    tree.removeAllProperties (nullptr);
    for (const auto& attribute : { StateTree::presetNameAttribute, StateTree::modifiedAttribute })
        if (element.hasAttribute (attribute))
            tree.setProperty (attribute, element.getStringAttribute (attribute), nullptr);

    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);
        const auto id = child.getProperty (StateTree::idAttribute).toString();
        auto* parameter = state.getParameter (id);
        if (! child.hasType (StateTree::parameterType) || parameter == nullptr)
        {
            tree.removeChild (i, nullptr);
            continue;
        }

        const auto found = saved.find (id);
        const auto value = found != saved.end() ? found->second : parameter->convertFrom0to1 (parameter->getDefaultValue());
        child.setProperty (StateTree::valueAttribute, value, nullptr);
    }

    return tree;
}

bool parseRandomSeed (const juce::String& text, std::uint32_t& seed)
{
    if (text.isEmpty() || text.length() > 10 || ! text.containsOnly ("0123456789"))
        return false;
    const auto value = text.getLargeIntValue();
    if (value < 0 || value > (juce::int64) std::numeric_limits<std::uint32_t>::max())
        return false;
    seed = (std::uint32_t) value;
    return true;
}
} // namespace HostState
