/*
 * Turns a parsed host state element into one plain value per parameter of an
 * AudioProcessorValueTreeState, and into a replacement tree built from those values.
 * restoredValues gathers the values and makeRestoredTree writes them into a copy of the state's
 * current tree, so the result keeps the live tree's children and order whatever the element holds.
 * parseRandomSeed reads the stored seed text on its own.
 */
#include "HostState.h"

#include "processor/StateTree.h"

#include <cmath>
#include <limits>
#include <map>

namespace HostState
{
std::map<juce::String, float> restoredValues (const juce::XmlElement& element, juce::AudioProcessorValueTreeState& state)
{
    std::map<juce::String, float> values;
    // A child whose id names no parameter, or whose value is not a finite number, is skipped and
    // falls to the default pass below; when two children share an id, the later one wins.
    for (const auto* child : element.getChildWithTagNameIterator (StateTree::parameterType.toString()))
    {
        const auto id = child->getStringAttribute (StateTree::idAttribute);
        auto* parameter = state.getParameter (id);
        float value = 0.0f;
        if (parameter == nullptr || ! parseFiniteNumber (child->getStringAttribute (StateTree::valueAttribute), value))
            continue;

        const auto& range = parameter->getNormalisableRange();
        // Clamped into the parameter's plain range: with a range of 0 to 1, a stored 1.5 becomes
        // 1.0.
        values[id] = juce::jlimit (range.start, range.end, value);
    }

    // Every ranged parameter the element gave no usable value gets its default in plain units; the
    // identity check keeps only parameters the state itself finds under that id.
    for (auto* parameter : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (values.count (ranged->paramID) == 0 && state.getParameter (ranged->paramID) == ranged)
                values[ranged->paramID] = ranged->convertFrom0to1 (ranged->getDefaultValue());
    return values;
}

juce::ValueTree makeRestoredTree (const juce::XmlElement& element, juce::AudioProcessorValueTreeState& state)
{
    const auto values = restoredValues (element, state);

    auto tree = state.copyState();
    // The copy supplies child order and types; its root properties are dropped so that only the
    // two preset attributes come back, and only from the element.
    tree.removeAllProperties (nullptr);
    for (const auto& attribute : { StateTree::presetNameAttribute, StateTree::modifiedAttribute })
        if (element.hasAttribute (attribute))
            tree.setProperty (attribute, element.getStringAttribute (attribute), nullptr);

    // Walks backwards so that removing child i leaves the indices still to visit unchanged.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);
        const auto id = child.getProperty (StateTree::idAttribute).toString();
        const auto found = values.find (id);
        // Children that are not parameters, or whose id has no value, leave the tree.
        if (! child.hasType (StateTree::parameterType) || found == values.end())
        {
            tree.removeChild (i, nullptr);
            continue;
        }

        child.setProperty (StateTree::valueAttribute, found->second, nullptr);
    }

    return tree;
}

bool parseRandomSeed (const juce::String& text, std::uint32_t& seed)
{
    // No sign or other characters, and at most ten digits (as many as 2^32 - 1 has); a ten-digit
    // text such as "4294967296" passes here and is refused by the range check below.
    if (text.isEmpty() || text.length() > 10 || ! text.containsOnly ("0123456789"))
        return false;
    const auto value = text.getLargeIntValue();
    if (value < 0 || value > (juce::int64) std::numeric_limits<std::uint32_t>::max())
        return false;
    seed = (std::uint32_t) value;
    return true;
}
} // namespace HostState
