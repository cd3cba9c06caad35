/*
 * Reads property-list preset documents into a copy of the default parameter tree, writes such a
 * tree back out as a property list, and reads a document's categories and pack description. Every
 * reader finds the one "dict" through findDict and walks its children, remembering the last "key"
 * text and applying it to the value elements that follow. readPreset matches each key to a tree
 * child by its "id" property, and to a parameter when a list is given. Numbers pass through
 * sanitise, and choice texts through positionOfChoiceText. writePreset reverses this with
 * formatNumber and choiceTextOf, and the three hooks are empty here.
 */
#include "presets/PresetParser.h"

#include "dsp/parameters/ParameterList.h"
#include "platform/SafeXmlReader.h"

#include <charconv>
#include <cmath>

namespace
{
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

// The document's "dict" element, or null unless the document element is a "plist" whose first
// child element is a "dict".
const juce::XmlElement* findDict (const juce::XmlElement* document)
{
    // Only the first child element is checked, so a plist whose "dict" is not its first child
    // gives null, which every reader treats as a document that did not parse.
    if (document == nullptr || ! document->hasTagName ("plist"))
        return nullptr;

    const auto* dict = document->getFirstChildElement();
    return dict != nullptr && dict->hasTagName ("dict") ? dict : nullptr;
}

// The text of an element's first child node; empty without one.
juce::String textOf (const juce::XmlElement& element)
{
    // For an element such as a "key" with plain text, the first child is one text node; a nested
    // element in that place gives empty text rather than its content.
    const auto* first = element.getFirstChildElement();
    return first != nullptr && first->isTextElement() ? first->getText() : juce::String();
}

// Tells an empty "string" element from one with text, so readPreset and readCategories skip it
// rather than read an empty text.
bool hasChildNode (const juce::XmlElement& element)
{
    return element.getFirstChildElement() != nullptr;
}

bool isWholeKind (const Parameter& parameter)
{
    return parameter.kind == ParameterKind::integer || parameter.kind == ParameterKind::onOff
           || ! parameter.labels.empty() || parameter.hasFlag (ParameterFlag::storedAsText);
}

// A value from a document made valid for its parameter: clamped, and rounded for whole kinds.
float sanitise (const Parameter& parameter, double value)
{
    // Rounding comes before clamping: for a whole kind with range 0..4, the value 4.6 rounds to 5
    // and is then clamped to 4.
    if (isWholeKind (parameter))
        value = std::round (value);

    return (float) juce::jlimit ((double) parameter.minValue, (double) parameter.maxValue, value);
}

// The position of a choice text for a parameter kept as text in presets, or -1.
int positionOfChoiceText (const Parameter& parameter, const juce::String& text)
{
    // A labelled parameter matches the text against each label and returns the label's index. Any
    // other parameter tries every whole value from trunc(minValue) up to maxValue, e.g. -2, -1, 0,
    // 1, 2 for the range -2..2.
    if (! parameter.labels.empty())
    {
        for (size_t i = 0; i < parameter.labels.size(); ++i)
            if (text == juce::String (parameter.labels[i]))
                return (int) i;

        return -1;
    }

    for (auto v = (int) std::trunc (parameter.minValue); (float) v <= parameter.maxValue; ++v)
        if (text == juce::String (parameter.getText ((float) v)))
            return v;

    return -1;
}

// The choice text that stands for a value of a parameter kept as text in presets.
juce::String choiceTextOf (const Parameter& parameter, double value)
{
    // Falls back to the default before truncating, because converting a non-finite double to an
    // index is undefined.
    if (! std::isfinite (value))
        value = parameter.defaultValue;

    if (! parameter.labels.empty())
    {
        const auto last = (double) parameter.labels.size() - 1.0;
        // The value is truncated, then clamped to the label range: with three labels, 7.9 gives
        // index 2 and -1.5 gives index 0.
        const auto index = (size_t) juce::jlimit (0.0, last, std::trunc (value));
        return juce::String (parameter.labels[index]);
    }

    const auto index = juce::jlimit (std::trunc ((double) parameter.minValue), std::trunc ((double) parameter.maxValue),
                                     std::trunc (value));
    return juce::String (parameter.getText ((float) index));
}

juce::XmlElement* appendTextElement (juce::XmlElement& parent, const juce::String& tag, const juce::String& text)
{
    auto* element = parent.createNewChildElement (tag);
    element->addTextElement (text);
    return element;
}
} // namespace

//==============================================================================
PresetParser::PresetParser (std::vector<juce::String> keys) : stringKeys (std::move (keys)) {}

PresetParser::~PresetParser() = default;

juce::String PresetParser::formatNumber (float value)
{
    // Like printf's %g, but independent of the C locale's decimal separator.
    char buffer[32];
    // General format with precision 6 gives, for example, "0.5" for 0.5 and "1.23457e+06" for
    // 1234567. to_chars writes no terminator, so the length comes from result.ptr.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), (double) value, std::chars_format::general, 6);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

std::optional<double> PresetParser::parseNumber (const juce::String& text)
{
    return SafeXmlReader::parseNumber (text);
}

PresetData PresetParser::readPreset (juce::ValueTree defaultState, const juce::XmlElement* document, ParameterList* parameters)
{
    PresetData data;
    // The copy is returned even for an invalid document, so a caller always gets a full tree of
    // defaults.
    data.state = defaultState.createCopy();

    const auto* dict = findDict (document);

    if (dict == nullptr)
        return data;

    data.valid = true;
    // The key is not cleared after use, so every value element up to the next "key" is applied
    // under the same key.
    juce::String key;

    for (const auto* element : dict->getChildIterator())
    {
        if (element->hasTagName ("key"))
        {
            key = textOf (*element);
            continue;
        }

        const bool isNumber = element->hasTagName ("real") || element->hasTagName ("integer");
        const bool isString = element->hasTagName ("string") && hasChildNode (*element);

        // Elements before the first key are skipped, and so are arrays, other tags and empty
        // "string" elements.
        if (key.isEmpty() || ! (isNumber || isString))
            continue;

        const auto text = textOf (*element);

        // Collected before the tree lookup, so a string key needs no matching tree child.
        if (isString && std::find (stringKeys.begin(), stringKeys.end(), key) != stringKeys.end())
            data.strings[key] = text;

        auto child = data.state.getChildWithProperty (idProperty, key);

        if (! child.isValid())
            continue;

        // With a list given, the parameter found here decides clamping for numbers and choice
        // handling for strings.
        const auto* parameter = parameters != nullptr ? parameters->findParameter (key.toStdString()) : nullptr;

        if (isNumber)
        {
            const auto number = parseNumber (text);

            // With a parameter list, a number for an id the list does not know is dropped; without
            // a list it is written as read, unclamped.
            if (! number.has_value() || (parameters != nullptr && parameter == nullptr))
                continue;

            const auto value = parameter != nullptr ? sanitise (*parameter, *number) : (float) *number;
            child.setProperty (valueProperty, value, nullptr);
        }
        else if (parameter != nullptr && (! parameter->labels.empty() || parameter->hasFlag (ParameterFlag::storedAsText)))
        {
            // An unknown choice text keeps the default rather than jumping to the first choice.
            if (const auto position = positionOfChoiceText (*parameter, text); position >= 0)
                child.setProperty (valueProperty, sanitise (*parameter, position), nullptr);
        }
    }

    return data;
}

std::unique_ptr<juce::XmlElement> PresetParser::writePreset (juce::ValueTree state, ParameterList* parameters,
                                                             const std::vector<juce::String>& categories)
{
    auto plist = std::make_unique<juce::XmlElement> ("plist");
    plist->setAttribute ("version", "1.0");
    // Order inside the dict: categories, then the addExtraEntries hook, then one key per tree
    // child.
    auto* dict = plist->createNewChildElement ("dict");

    if (! categories.empty())
    {
        appendTextElement (*dict, "key", "Categories");
        auto* array = dict->createNewChildElement ("array");

        for (const auto& category : categories)
            appendTextElement (*array, "string", category.toLowerCase());
    }

    addExtraEntries (*dict);

    for (const auto& child : state)
    {
        const auto id = child.getProperty (idProperty).toString();
        // A child without a value property converts to 0 here.
        const auto value = (double) child.getProperty (valueProperty);
        const auto* parameter = parameters != nullptr ? parameters->findParameter (id.toStdString()) : nullptr;

        appendTextElement (*dict, "key", id);

        // Choice parameters are written as texts. Other non-finite values are written as the
        // parameter's default, or 0 when the id has no parameter.
        if (parameter != nullptr && (! parameter->labels.empty() || parameter->hasFlag (ParameterFlag::storedAsText)))
            appendTextElement (*dict, "string", choiceTextOf (*parameter, value));
        else if (std::isfinite (value))
            appendTextElement (*dict, "real", formatNumber ((float) value));
        else
            appendTextElement (*dict, "real", formatNumber (parameter != nullptr ? parameter->defaultValue : 0.0f));
    }

    return plist;
}

void PresetParser::addExtraEntries (juce::XmlElement&) {}

void PresetParser::addExtraState (juce::ValueTree&) {}

void PresetParser::restoreExtraState (const juce::XmlElement&) {}

std::vector<juce::String> PresetParser::readCategories (const juce::XmlElement* document)
{
    std::vector<juce::String> categories;
    const auto* dict = findDict (document);

    if (dict == nullptr)
        return categories;

    juce::String key;

    for (const auto* element : dict->getChildIterator())
    {
        if (element->hasTagName ("key"))
        {
            key = textOf (*element);
        }
        else if (element->hasTagName ("array") && key == "Categories")
        {
            for (const auto* item : element->getChildIterator())
                if (hasChildNode (*item))
                    categories.push_back (textOf (*item).toLowerCase());

            // Only the first "Categories" array is read. Items without a child node are skipped,
            // not listed as empty categories.
            break;
        }
    }

    return categories;
}

PackInfo PresetParser::readPackInfo (const juce::XmlElement* document)
{
    PackInfo info;
    const auto* dict = findDict (document);

    if (dict == nullptr)
        return info;

    juce::String key;
    // The desktop description wins whichever comes first: a plain description after it is ignored,
    // and one before it is overwritten.
    bool haveDesktopDescription = false;

    for (const auto* element : dict->getChildIterator())
    {
        if (element->hasTagName ("key"))
        {
            key = textOf (*element);
            continue;
        }

        if (! element->hasTagName ("string"))
            continue;

        const auto text = textOf (*element);

        if (key == "PackName")
        {
            info.name = text;
        }
        else if (key == "PackDescription")
        {
            if (! haveDesktopDescription)
                info.description = text;
        }
        else if (key == "PackDescription_desktop")
        {
            info.description = text;
            haveDesktopDescription = true;
        }
        else if (key == "WebURL")
        {
            // A pack file may name any address; only web pages are ever offered for opening.
            const auto address = text.trim();

            if (address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://"))
                info.webUrl = juce::URL (address);
        }
    }

    return info;
}
