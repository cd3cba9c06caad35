#include "presets/FavouritesText.h"

#include "presets/PresetNameCase.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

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
    // On the UTF-8 bytes: "/", '"' and the ASCII controls are single bytes, and the controls
    // U+0080 to U+009F are 0xc2 followed by 0x80 to 0x9f. Names are checked by the ten
    // thousand: a table finds the few bytes that need a look.
    static const auto noted = []
    {
        std::array<bool, 256> table {};
        for (int b = 1; b < 0x20; ++b)
            table[(size_t) b] = true;
        for (const int b : { 0x7f, (int) '/', (int) '"', 0xc2 })
            table[(size_t) b] = true;
        return table;
    }();

    for (auto* p = reinterpret_cast<const unsigned char*> (name.toRawUTF8()); *p != 0; ++p)
        if (noted[*p] && (*p != 0xc2 || (p[1] >= 0x80 && p[1] < 0xa0)))
            return true;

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
    if (! text.containsChar ('%'))
        return text;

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

juce::String fromBytes (const char* begin, const char* end)
{
    return juce::String (juce::CharPointer_UTF8 (begin), juce::CharPointer_UTF8 (end));
}

// Calls use with each list name a stored name can stand for (storedNameMatches): the name
// itself and, when it holds no ASCII lower-case letter but letters beyond ASCII, its upper-cased
// form; stops at the first that use answers true.
template <typename Use>
bool anyListNameFor (const juce::String& stored, Use&& use)
{
    if (use (stored))
        return true;

    if (! mayChangeInUpperCase (stored.toRawUTF8()))
        return false;

    bool beyondAscii = false;

    // UTF-8 bytes: an ASCII letter never stands inside the bytes of another character.
    for (auto* p = stored.toRawUTF8(); *p != 0; ++p)
    {
        const auto byte = (unsigned char) *p;

        if (byte >= 'a' && byte <= 'z')
            return false;

        beyondAscii = beyondAscii || byte >= 0x80;
    }

    if (! beyondAscii)
        return false;

    const auto upper = upperCaseName (stored);
    return ! sameText (upper, stored) && use (upper);
}

// A hash of UTF-8 bytes, without decoding characters, a word at a time.
juce::uint64 hashOfBytes (const char* p) noexcept
{
    return (juce::uint64) std::hash<std::string_view>() (std::string_view (p));
}

juce::uint64 hashOfBytes (const Entry& entry) noexcept
{
    return (hashOfBytes (entry.first.toRawUTF8()) * 1099511628211ull) ^ hashOfBytes (entry.second.toRawUTF8());
}

// Pairs hashed by their bytes.
struct BytesHash
{
    size_t operator() (const Entry& entry) const noexcept { return (size_t) hashOfBytes (entry); }
};

using EntrySet = std::unordered_set<Entry, BytesHash>;

// Whether the stored pair names one of the listed pairs.
bool namesOneOf (const Entry& stored, const EntrySet& listed)
{
    // A change names a few pairs: comparing with each costs less than hashing every stored pair.
    if (listed.size() <= 16)
        return std::any_of (listed.begin(), listed.end(), [&] (const Entry& entry)
                            { return storedNameMatches (stored.second, entry.second) && storedNameMatches (stored.first, entry.first); });

    return anyListNameFor (stored.first, [&] (const juce::String& directory)
    {
        return anyListNameFor (stored.second, [&] (const juce::String& name) { return listed.count ({ directory, name }) > 0; });
    });
}
} // namespace

std::vector<Entry> parse (const juce::String& text)
{
    std::vector<Entry> entries;
    const auto* p = text.toRawUTF8();
    const auto* const end = p + std::strlen (p);
    bool firstLine = true, escaped = false;
    // Most pairs name one of a few directories: each directory's text is made once.
    juce::String directory;

    for (const char* lineEnd = p; p < end; p = lineEnd + 1)
    {
        lineEnd = static_cast<const char*> (std::memchr (p, '\n', (size_t) (end - p)));

        if (lineEnd == nullptr)
            lineEnd = end;

        const auto length = (size_t) (lineEnd - p);

        if (std::exchange (firstLine, false) && length == std::strlen (escapedMarker) && std::memcmp (p, escapedMarker, length) == 0)
        {
            escaped = true;
            continue;
        }

        // Exactly one "/": names never hold one unescaped.
        const auto* slash = static_cast<const char*> (std::memchr (p, '/', length));

        if (slash == nullptr || std::memchr (slash + 1, '/', (size_t) (lineEnd - slash - 1)) != nullptr)
            continue;

        const auto directoryBytes = (size_t) (slash - p);

        if (directoryBytes != directory.getNumBytesAsUTF8() || std::memcmp (p, directory.toRawUTF8(), directoryBytes) != 0)
            directory = fromBytes (p, slash);

        auto name = fromBytes (slash + 1, lineEnd);

        if (escaped)
            entries.emplace_back (unescape (directory), unescape (name));
        else
            entries.emplace_back (directory, std::move (name));
    }

    return entries;
}

juce::String build (const std::vector<Entry>& entries)
{
    const bool escaped = std::any_of (entries.begin(), entries.end(), [] (const Entry& e)
                                      { return needsEscaping (e.first) || needsEscaping (e.second); });

    // On the bytes: appending to a String measures all of it at every line.
    std::string text;

    if (escaped)
        text.append (escapedMarker).append ("\n");

    for (const auto& [directory, name] : entries)
        text.append ((escaped ? escape (directory) : directory).toRawUTF8())
            .append ("/")
            .append ((escaped ? escape (name) : name).toRawUTF8())
            .append ("\n");

    return fromBytes (text.data(), text.data() + text.size());
}

std::vector<Entry> mergeEntries (std::vector<Entry> entries, const std::vector<Entry>& added, const std::vector<Entry>& removed,
                                 bool storedHoldNoRepeats)
{
    EntrySet changed (added.begin(), added.end());
    changed.insert (removed.begin(), removed.end());

    std::vector<bool> keep (entries.size());

    for (size_t i = 0; i < entries.size(); ++i)
        keep[i] = ! namesOneOf (entries[i], changed);

    if (! storedHoldNoRepeats)
    {
        EntrySet seen;
        seen.reserve (entries.size());

        for (size_t i = 0; i < entries.size(); ++i)
            keep[i] = keep[i] && seen.insert (entries[i]).second;
    }

    std::vector<Entry> merged;
    merged.reserve (entries.size() + added.size());

    for (size_t i = 0; i < entries.size(); ++i)
        if (keep[i])
            merged.push_back (std::move (entries[i]));

    // A stored pair equal to an added one was taken out above: it comes back once, at the end.
    const auto firstAdded = merged.size();

    for (const auto& entry : added)
        if (std::find (merged.begin() + (std::ptrdiff_t) firstAdded, merged.end(), entry) == merged.end())
            merged.push_back (entry);

    return merged;
}

std::vector<bool> namedByStored (const std::vector<Entry>& stored, const std::vector<Entry>& listed)
{
    // The listed pairs sorted by the hash of their preset name's bytes: a stored pair finds the
    // few that may match without a copy of any name.
    std::vector<std::pair<juce::uint64, size_t>> byName;
    byName.reserve (listed.size());

    for (size_t i = 0; i < listed.size(); ++i)
        byName.emplace_back (hashOfBytes (listed[i].second.toRawUTF8()), i);

    std::sort (byName.begin(), byName.end());
    std::vector<bool> named (listed.size());

    for (const auto& entry : stored)
    {
        anyListNameFor (entry.second, [&] (const juce::String& name)
        {
            const auto hash = hashOfBytes (name.toRawUTF8());

            for (auto it = std::lower_bound (byName.begin(), byName.end(), std::make_pair (hash, (size_t) 0));
                 it != byName.end() && it->first == hash; ++it)
                if (const auto& candidate = listed[it->second]; sameText (candidate.second, name) && storedNameMatches (entry.first, candidate.first))
                    named[it->second] = true;

            return false;
        });
    }

    return named;
}

bool precedesByBytes (const Entry& a, const Entry& b) noexcept
{
    if (const auto order = std::strcmp (a.first.toRawUTF8(), b.first.toRawUTF8()); order != 0)
        return order < 0;

    return std::strcmp (a.second.toRawUTF8(), b.second.toRawUTF8()) < 0;
}
juce::String buildClicks (const std::vector<Click>& clicks)
{
    std::string text;

    for (const auto& click : clicks)
    {
        text += std::to_string (click.time);
        text += click.marked ? " + " : " - ";
        text += escape (click.entry.first).toStdString();
        text += '/';
        text += escape (click.entry.second).toStdString();
        text += '\n';
    }

    return fromBytes (text.data(), text.data() + text.size());
}

std::vector<Click> parseClicks (const juce::String& text, size_t newest)
{
    // On the UTF-8 bytes, as parse does: the record may hold thousands of lines. A line's time
    // and shape are checked first; only the lines kept become clicks, with their names.
    struct Line
    {
        juce::int64 time;
        const char *pair, *slash, *end;
        bool marked;

        // Later in time first, and of one time the later line.
        bool operator> (const Line& other) const noexcept { return time != other.time ? time > other.time : pair > other.pair; }
    };

    if (newest == 0)
        return {};

    std::vector<Line> kept;
    const auto* p = text.toRawUTF8();
    const auto* const end = p + std::strlen (p);

    for (const char* lineEnd = p; p < end; p = lineEnd + 1)
    {
        lineEnd = static_cast<const char*> (std::memchr (p, '\n', (size_t) (end - p)));

        if (lineEnd == nullptr)
            lineEnd = end;

        auto* last = lineEnd;

        if (last > p && last[-1] == '\r')
            --last;

        juce::int64 time = 0;
        auto* q = p;

        // At most 18 digits, which no signed 64-bit value overflows with; a line of more has
        // another shape.
        while (q < last && q - p < 18 && *q >= '0' && *q <= '9')
            time = time * 10 + (*q++ - '0');

        if (q == p || last - q < 3 || q[0] != ' ' || (q[1] != '+' && q[1] != '-') || q[2] != ' ')
            continue;

        const auto* pair = q + 3;
        const auto* slash = static_cast<const char*> (std::memchr (pair, '/', (size_t) (last - pair)));

        if (slash == nullptr || std::memchr (slash + 1, '/', (size_t) (last - slash - 1)) != nullptr)
            continue;

        const Line line { time, pair, slash, last, q[1] == '+' };

        // Once the bound is reached the kept lines are a heap whose front is the oldest of them.
        if (kept.size() < newest)
        {
            kept.push_back (line);

            if (kept.size() == newest)
                std::make_heap (kept.begin(), kept.end(), std::greater<>());
        }
        else if (line > kept.front())
        {
            std::pop_heap (kept.begin(), kept.end(), std::greater<>());
            kept.back() = line;
            std::push_heap (kept.begin(), kept.end(), std::greater<>());
        }
    }

    std::sort (kept.begin(), kept.end(), [] (const Line& a, const Line& b) { return a.pair < b.pair; });
    std::vector<Click> clicks;
    clicks.reserve (kept.size());

    for (const auto& line : kept)
        clicks.push_back ({ { unescape (fromBytes (line.pair, line.slash)), unescape (fromBytes (line.slash + 1, line.end)) }, line.time, line.marked });

    return clicks;
}
} // namespace FavouritesText
