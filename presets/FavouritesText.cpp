#include "presets/FavouritesText.h"

#include "presets/PresetNameCase.h"

#include <algorithm>

namespace FavouritesText
{
const char* const escapedMarker = "%escaped";

namespace
{
bool isControl (juce::juce_wchar c) noexcept
{
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0);
}

bool needsEscaping (const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '/' || c == '"' || isControl (c))
            return true;
    }

    return false;
}

juce::String escape (const juce::String& name)
{
    juce::String out;
    out.preallocateBytes (name.getNumBytesAsUTF8() + 8);

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '%' || c == '/' || c == '"' || isControl (c))
            out << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
        else
            out << juce::String::charToString (c);
    }

    return out;
}

int hexValue (juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::getHexDigitValue (c);
}

juce::String unescape (const juce::String& text)
{
    juce::String out;
    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        const auto c = p.getAndAdvance();

        if (c == '%')
        {
            auto q = p;
            const auto high = hexValue (q.getAndAdvance());
            const auto low = q.isEmpty() ? -1 : hexValue (q.getAndAdvance());

            if (high >= 0 && low >= 0)
            {
                out << juce::String::charToString ((juce::juce_wchar) (high * 16 + low));
                p = q;
                continue;
            }
        }

        out << juce::String::charToString (c);
    }

    return out;
}
} // namespace

std::vector<Entry> parse (const juce::String& text)
{
    juce::StringArray lines;
    lines.addTokens (text, "\n", {});

    const bool escaped = ! lines.isEmpty() && lines[0] == escapedMarker;
    std::vector<Entry> entries;

    for (int i = escaped ? 1 : 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        const auto slash = line.indexOfChar ('/');

        // Exactly one "/": names never hold one unescaped.
        if (slash < 0 || line.indexOfChar (slash + 1, '/') >= 0)
            continue;

        auto directory = line.substring (0, slash);
        auto name = line.substring (slash + 1);

        if (escaped)
        {
            directory = unescape (directory);
            name = unescape (name);
        }

        entries.emplace_back (std::move (directory), std::move (name));
    }

    return entries;
}

juce::String build (const std::vector<Entry>& entries)
{
    const bool escaped = std::any_of (entries.begin(), entries.end(), [] (const Entry& e)
                                      { return needsEscaping (e.first) || needsEscaping (e.second); });
    juce::String text;

    if (escaped)
        text << escapedMarker << "\n";

    for (const auto& [directory, name] : entries)
        text << (escaped ? escape (directory) : directory) << "/" << (escaped ? escape (name) : name) << "\n";

    return text;
}

juce::String merge (const juce::String& stored, const std::vector<Entry>& added, const std::vector<Entry>& removed)
{
    // A stored key names a listed preset when it matches the list's names, even in the case
    // mapping of an earlier version; a change rewrites such a key in today's form.
    const auto names = [] (const Entry& storedEntry, const Entry& listed)
    { return storedNameMatches (storedEntry.first, listed.first) && storedNameMatches (storedEntry.second, listed.second); };
    const auto namedBy = [&names] (const std::vector<Entry>& list, const Entry& storedEntry)
    { return std::any_of (list.begin(), list.end(), [&] (const Entry& listed) { return names (storedEntry, listed); }); };
    const auto contains = [] (const std::vector<Entry>& list, const Entry& entry)
    { return std::find (list.begin(), list.end(), entry) != list.end(); };

    std::vector<Entry> entries;

    for (auto& entry : parse (stored))
        if (! namedBy (removed, entry) && ! namedBy (added, entry) && ! contains (entries, entry))
            entries.push_back (std::move (entry));

    for (const auto& entry : added)
        if (! contains (entries, entry))
            entries.push_back (entry);

    return build (entries);
}
} // namespace FavouritesText
