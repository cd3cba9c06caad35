#pragma once

#include "presets/DirectoryKind.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class ParameterList;

// A preset as read from a document.
struct PresetData
{
    juce::ValueTree state;                          // copy of the default tree with the document's values written in
    std::map<juce::String, juce::String> strings;   // texts of the parser's string-valued keys found in the document
    bool valid = false;                             // the document parsed as a "plist" holding a "dict"
};

// Description of a pack folder ("packInfo.plist"), kept by its directory.
struct PackInfo
{
    int kind = DirectoryKind::folder; // the directory's DirectoryKind
    juce::String name;        // pack name
    juce::String description; // pack description
    juce::URL webUrl;         // web page of the pack; only ever an http or https address
};

// Reads and writes the property-list documents of presets and pack descriptions. Works on
// documents, not files: the caller reads and parses files (see PresetDocument) and passes the
// document element, and writes the result.
// Every value read is checked against its parameter: out-of-range numbers are clamped, whole
// kinds rounded, non-finite or non-numeric texts and unknown choice texts keep the default.
class PresetParser
{
public:
    // stringKeys: keys whose texts readPreset also collects in PresetData::strings.
    explicit PresetParser (std::vector<juce::String> stringKeys = {});
    virtual ~PresetParser();

    // The default tree with the document's values written in. A null document (one that did
    // not parse) gives the plain copy with valid false. Message thread.
    virtual PresetData readPreset (juce::ValueTree defaultState, const juce::XmlElement* document, ParameterList* parameters);

    // The "plist" document for a parameter tree: categories (lower-cased) first, then one key
    // per child of the tree in tree order, choices as their texts.
    virtual std::unique_ptr<juce::XmlElement> writePreset (juce::ValueTree state, ParameterList* parameters,
                                                           const std::vector<juce::String>& categories);

    // Hook called by writePreset after the categories; empty here.
    virtual void addExtraEntries (juce::XmlElement& dict);

    // The pack description of a document; kind folder and empty texts when it does not parse.
    virtual PackInfo readPackInfo (const juce::XmlElement* document);

    // Hooks of the saved host state; empty here.
    virtual void addExtraState (juce::ValueTree& state);
    virtual void restoreExtraState (const juce::XmlElement& element);

    // The categories of a preset document, lower-cased; empty when it has none. Any thread.
    std::vector<juce::String> readCategories (const juce::XmlElement* document);

    // Keys whose texts readPreset collects as plain strings.
    std::vector<juce::String> stringKeys;

    // The number text of a value in a preset: printf's %g with 6 significant digits.
    static juce::String formatNumber (float value);

    // A finite number read from a whole text, or nothing ("nan", "inf", "12abc", "" give nothing).
    static std::optional<double> parseNumber (const juce::String& text);

private:
    JUCE_DECLARE_NON_COPYABLE (PresetParser)
};
