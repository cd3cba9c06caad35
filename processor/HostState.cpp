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

std::unique_ptr<juce::XmlElement> parseBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != blockMagic)
        return {};

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    const auto available = std::min (length, sizeInBytes - 8);
    if (available > maximumTextBytes || ! juce::CharPointer_UTF8::isValidString (bytes + 8, available))
        return {};

    const auto text = juce::String::fromUTF8 (bytes + 8, available);

    // We never write a DTD; refusing one keeps entity expansion out of the parser.
    if (text.contains ("<!DOCTYPE") || text.contains ("<!ENTITY"))
        return {};

    return juce::XmlDocument::parse (text);
}

bool parseFiniteNumber (const juce::String& text, float& result)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;

    auto start = trimmed.getCharPointer();
    auto end = start;
    const auto value = juce::CharacterFunctions::readDoubleValue (end);
    if (end == start || ! end.isEmpty() || ! std::isfinite (value)
        || std::abs (value) > (double) std::numeric_limits<float>::max())
        return false;

    result = (float) value;
    return true;
}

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
