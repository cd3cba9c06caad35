#include "HostState.h"

#include <cmath>
#include <limits>
#include <map>

namespace HostState
{
namespace
{
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idAttribute { "id" };
const juce::Identifier valueAttribute { "value" };
const juce::Identifier presetNameAttribute { "PresetName" };
const juce::Identifier modifiedAttribute { "HasPresetBeenModified" };
} // namespace

juce::ValueTree makeRestoredTree (const juce::XmlElement& element, juce::AudioProcessorValueTreeState& state)
{
    std::map<juce::String, float> saved;
    for (const auto* child : element.getChildWithTagNameIterator (paramType.toString()))
    {
        const auto id = child->getStringAttribute (idAttribute);
        auto* parameter = state.getParameter (id);
        float value = 0.0f;
        if (parameter == nullptr || ! parseFiniteNumber (child->getStringAttribute (valueAttribute), value))
            continue;

        const auto& range = parameter->getNormalisableRange();
        saved[id] = juce::jlimit (range.start, range.end, value);
    }

    auto tree = state.copyState();
    tree.removeAllProperties (nullptr);
    for (const auto& attribute : { presetNameAttribute, modifiedAttribute })
        if (element.hasAttribute (attribute))
            tree.setProperty (attribute, element.getStringAttribute (attribute), nullptr);

    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);
        const auto id = child.getProperty (idAttribute).toString();
        auto* parameter = state.getParameter (id);
        if (! child.hasType (paramType) || parameter == nullptr)
        {
            tree.removeChild (i, nullptr);
            continue;
        }

        const auto found = saved.find (id);
        const auto value = found != saved.end() ? found->second : parameter->convertFrom0to1 (parameter->getDefaultValue());
        child.setProperty (valueAttribute, value, nullptr);
    }

    return tree;
}
} // namespace HostState
