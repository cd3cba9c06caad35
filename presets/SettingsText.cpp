#include "presets/SettingsText.h"

#include "platform/SafeXmlReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace SettingsText
{
namespace
{
const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const juce::Identifier nameAttribute { "name" };
const juce::Identifier valueAttribute { "val" };

// A damaged text is looked at element by element, each possibly through the XML reader: a
// hostile one of millions of tags would cost seconds. A settings file holds a handful of keys.
constexpr int mostElementsRecovered = 1000;

using Entry = std::pair<juce::String, juce::String>;

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

const char* skipSpace (const char* p, const char* end) noexcept
{
    while (p < end && isSpace (*p))
        ++p;

    return p;
}

// Whether the text at p starts with the literal; p moves past it when it does.
bool take (const char*& p, const char* end, std::string_view literal) noexcept
{
    if ((size_t) (end - p) < literal.size() || std::memcmp (p, literal.data(), literal.size()) != 0)
        return false;

    p += literal.size();
    return true;
}

void appendUtf8 (std::string& out, juce::uint32 c)
{
    if (c < 0x80)
    {
        out += (char) c;
    }
    else if (c < 0x800)
    {
        out += (char) (0xc0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += (char) (0xe0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (c >> 18));
        out += (char) (0x80 | ((c >> 12) & 0x3f));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
}

// The character a reference stands for, read from just after its '&' to past its ';'; nothing
// for one an XML reader without a document type refuses.
std::optional<juce::uint32> readReference (const char*& p, const char* end)
{
    static const std::pair<std::string_view, char> named[] = { { "amp;", '&' }, { "lt;", '<' }, { "gt;", '>' },
                                                               { "quot;", '"' }, { "apos;", '\'' } };

    // Most are numeric: names beyond ASCII as the framework's writer kept them.
    if (! take (p, end, "#"))
    {
        for (const auto& [text, c] : named)
            if (take (p, end, text))
                return (juce::uint32) c;

        return std::nullopt;
    }

    const bool hex = take (p, end, "x");
    const auto* const first = p;
    juce::uint32 value = 0;

    for (; p < end && *p != ';'; ++p)
    {
        const auto c = (unsigned char) *p;
        const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) c) : (c >= '0' && c <= '9' ? c - '0' : -1);

        // Stopped before it could overflow: nothing past U+10FFFF is a character.
        if (digit < 0 || (value = value * (hex ? 16u : 10u) + (juce::uint32) digit) > 0x10ffff)
            return std::nullopt;
    }

    if (p == first || p == end || ! isXmlCharacter (value))
        return std::nullopt;

    ++p;
    return value;
}

// The bytes an attribute value holds as they stand: printable ASCII but the quote, '&' and '<';
// every byte of a character beyond ASCII (the text is valid UTF-8) but EF, the lead byte of
// U+FFFE and U+FFFF, which XML forbids.
const std::array<bool, 256> plainBytes = []
{
    std::array<bool, 256> table {};

    for (int b = 0x20; b < 0x100; ++b)
        table[(size_t) b] = b != '"' && b != '&' && b != '<' && b != 0xef;

    return table;
}();

// Reads an attribute value from just after its opening quote to past its closing one, as an
// XML reader gives it: references resolved, each white space character a space (a CR and LF
// pair one); false for anything an XML reader refuses or that has no closing quote.
bool readValue (const char*& p, const char* end, std::string& out)
{
    out.clear();
    const auto* run = p;

    while (p < end)
    {
        const auto byte = (unsigned char) *p;

        if (plainBytes[byte])
        {
            ++p;
            continue;
        }

        out.append (run, (size_t) (p - run));

        if (byte == '"')
        {
            ++p;
            return true;
        }

        if (byte == '&')
        {
            const auto c = readReference (++p, end);

            if (! c.has_value())
                return false;

            appendUtf8 (out, *c);
        }
        else if (byte == '\t' || byte == '\n' || byte == '\r')
        {
            out += ' ';

            if (++p < end && byte == '\r' && *p == '\n')
                ++p;
        }
        else if (byte == 0xef && ! (end - p >= 3 && (unsigned char) p[1] == 0xbf && ((unsigned char) p[2] & 0xfe) == 0xbe))
        {
            out += (char) byte;
            ++p;
        }
        else
        {
            return false;
        }

        run = p;
    }

    return false;
}

juce::String fromUtf8 (const std::string& bytes)
{
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

// One VALUE element in the plain form, read from its '<' to past its end (p moves there): its
// key and value; nothing when it has another form. The text is valid UTF-8.
std::optional<Entry> readPlainElement (const char*& p, const char* end, std::string& scratch)
{
    if (! take (p, end, "<VALUE"))
        return std::nullopt;

    Entry entry;

    for (auto* part : { &entry.first, &entry.second })
    {
        const auto* before = p;
        p = skipSpace (p, end);

        if (p == before || ! take (p, end, part == &entry.first ? "name" : "val"))
            return std::nullopt;

        p = skipSpace (p, end);

        if (! take (p, end, "="))
            return std::nullopt;

        p = skipSpace (p, end);

        if (! take (p, end, "\"") || ! readValue (p, end, scratch))
            return std::nullopt;

        *part = fromUtf8 (scratch);
    }

    p = skipSpace (p, end);

    if (! take (p, end, "/>") || entry.first.isEmpty())
        return std::nullopt;

    return entry;
}

// The key and value of an element of the settings' shape: a VALUE with a non-empty name, a
// value and no content.
std::optional<Entry> entryOf (const juce::XmlElement& element)
{
    auto name = element.getStringAttribute (nameAttribute);

    if (! element.hasTagName (valueTag) || name.isEmpty() || element.getFirstChildElement() != nullptr
        || ! element.hasAttribute (valueAttribute))
        return std::nullopt;

    return Entry { std::move (name), element.getStringAttribute (valueAttribute) };
}

// The key and value of one VALUE element standing alone from p to end, in any form the XML
// reader takes.
std::optional<Entry> readElement (const char* p, const char* end, std::string& scratch)
{
    const auto size = (size_t) (end - p);

    if (! SafeXmlReader::isValidUtf8 (p, size))
        return std::nullopt;

    if (auto q = p; auto entry = readPlainElement (q, end, scratch))
        if (skipSpace (q, end) == end)
            return entry;

    const auto element = SafeXmlReader::parse (p, size, size);
    return element != nullptr ? entryOf (*element) : std::nullopt;
}

const char* const lineFeeds[] = { "&#10;", "&#xA;", "&#xa;" };

// The line feed reference that starts at p, if one does: its length, else 0.
size_t lineFeedAt (const char* p, const char* end) noexcept
{
    for (const auto* lineFeed : lineFeeds)
        if (const auto length = std::strlen (lineFeed); (size_t) (end - p) >= length && std::memcmp (p, lineFeed, length) == 0)
            return length;

    return 0;
}

// Of a VALUE element of a key of lineKeys from p to end (the plain form up to its value's
// opening quote) whose value does not read as a whole: each line that does read on its own
// (valid UTF-8, nothing an XML reader refuses), each ended by a line feed. A line that does not,
// and the last line when the value's closing quote is missing (the element was cut off), are
// counted in leftOut. Nothing when the element has another form or another key.
std::optional<Entry> readLines (const char* p, const char* end, const Keys& lineKeys, std::string& scratch, LeftOut& leftOut)
{
    const auto opening = [&p, end] (std::string_view attribute)
    {
        const auto* before = p;
        p = skipSpace (p, end);
        return p != before && take (p, end, attribute) && take (p = skipSpace (p, end), end, "=") && take (p = skipSpace (p, end), end, "\"");
    };

    if (! take (p, end, "<VALUE") || ! opening ("name"))
        return std::nullopt;

    const auto* nameEnd = std::find (p, end, '"');

    if (nameEnd == end || ! SafeXmlReader::isValidUtf8 (p, (size_t) (nameEnd - p)) || ! readValue (p, end, scratch) || p != nameEnd + 1)
        return std::nullopt;

    auto name = fromUtf8 (scratch);

    if (lineKeys.count (name) == 0 || ! opening ("val"))
        return std::nullopt;

    const auto* const valueEnd = std::find (p, end, '"');
    std::string value, line;
    size_t linesLeftOut = 0;

    for (const char* lineStart = p; lineStart < valueEnd;)
    {
        auto* lineEnd = lineStart;

        while (lineEnd < valueEnd && (*lineEnd != '&' || lineFeedAt (lineEnd, valueEnd) == 0))
            ++lineEnd;

        const bool ended = lineEnd < valueEnd;
        line.assign (lineStart, lineEnd).push_back ('"');
        const auto* q = line.data();

        if (lineEnd > lineStart)
        {
            if ((ended || valueEnd < end) && SafeXmlReader::isValidUtf8 (line.data(), line.size()) && readValue (q, line.data() + line.size(), scratch)
                && q == line.data() + line.size())
                value.append (scratch).push_back ('\n');
            else
                ++linesLeftOut;
        }

        lineStart = ended ? lineEnd + lineFeedAt (lineEnd, valueEnd) : valueEnd;
    }

    if (linesLeftOut > 0)
        leftOut.lines[name] += linesLeftOut;

    return Entry { std::move (name), fromUtf8 (value) };
}

// The key and value of a VALUE element that the damage cut off at end: its value when the cut
// falls after the value's closing quote; for a key of lineKeys, the lines of its value that read
// on their own and that a line feed ends (see readLines).
std::optional<Entry> readCutElement (const char* p, const char* end, const Keys& lineKeys, std::string& scratch, LeftOut& leftOut)
{
    const auto closed = std::string (p, end) + "/>";

    if (auto entry = readElement (closed.data(), closed.data() + closed.size(), scratch))
        return entry;

    return readLines (p, end, lineKeys, scratch, leftOut);
}

// The first '<' from p that starts a tag of that name, comments passed over; end when there is
// none.
const char* findTag (const char* p, const char* end, std::string_view name)
{
    while (p < end)
    {
        p = std::find (p, end, '<');

        if (auto q = p; take (q, end, "<!--"))
        {
            const std::string_view closing ("-->");
            const auto* close = std::search (q, end, closing.begin(), closing.end());
            p = close == end ? end : close + closing.size();
            continue;
        }

        if ((size_t) (end - p) > name.size() + 1 && std::memcmp (p + 1, name.data(), name.size()) == 0)
            if (const auto after = p[name.size() + 1]; isSpace (after) || after == '>' || after == '/')
                return p;

        if (p < end)
            ++p;
    }

    return end;
}

// Past the '>' that ends the tag starting at p (quoted text passed over); nullptr when a '<' or
// the end of the text comes first.
const char* endOfTag (const char* p, const char* end) noexcept
{
    char quote = 0;

    for (++p; p < end; ++p)
    {
        if (*p == '<')
            return nullptr;

        if (quote != 0)
        {
            if (*p == quote)
                quote = 0;
        }
        else if (*p == '"' || *p == '\'')
        {
            quote = *p;
        }
        else if (*p == '>')
        {
            return p + 1;
        }
    }

    return nullptr;
}
} // namespace

bool isXmlCharacter (juce::uint32 c) noexcept
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
           || (c >= 0x10000 && c <= 0x10ffff);
}

std::optional<Values> readPlain (const void* data, size_t size)
{
    if (data == nullptr || ! SafeXmlReader::isValidUtf8 (data, size))
        return std::nullopt;

    const auto* p = static_cast<const char*> (data);
    const auto* const end = p + size;
    take (p, end, "\xef\xbb\xbf");
    take (p, end, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    p = skipSpace (p, end);

    if (! take (p, end, "<PROPERTIES") || ! take (p = skipSpace (p, end), end, ">"))
        return std::nullopt;

    Values values;
    std::string scratch;

    for (;;)
    {
        p = skipSpace (p, end);

        if (take (p, end, "</PROPERTIES"))
        {
            if (! take (p = skipSpace (p, end), end, ">") || skipSpace (p, end) != end)
                return std::nullopt;

            return values;
        }

        auto entry = readPlainElement (p, end, scratch);

        // A key given twice is for the XML reader to judge.
        if (! entry.has_value() || ! values.emplace (std::move (*entry)).second)
            return std::nullopt;
    }
}

std::optional<Contents> readXml (const void* data, size_t size, size_t largestSize)
{
    const auto document = SafeXmlReader::parse (data, size, largestSize);

    if (document == nullptr || ! document->hasTagName (fileTag))
        return std::nullopt;

    Contents contents;

    for (const auto* element = document->getFirstChildElement(); element != nullptr; element = element->getNextElement())
    {
        // Nothing this product writes keeps a value any other way, nor a key twice: a repeated
        // key makes the file damaged, so that it is set aside whole (with both values) rather
        // than written again with one of them.
        if (auto entry = entryOf (*element); entry.has_value() && contents.values.count (entry->first) == 0)
        {
            contents.values.emplace (std::move (*entry));
        }
        else
        {
            contents.complete = false;
            ++contents.leftOut.entries;
        }
    }

    return contents;
}

std::optional<Contents> recover (const void* data, size_t size, const Keys& lineKeys)
{
    if (data == nullptr)
        return std::nullopt;

    const auto* p = static_cast<const char*> (data);
    const auto* const end = p + size;

    if ((p = findTag (p, end, fileTag)) == end)
        return std::nullopt;

    Contents contents;
    contents.complete = false;
    std::string scratch;
    const auto* from = p + 1;

    for (int looked = 0; looked < mostElementsRecovered && (p = findTag (from, end, valueTag)) < end; ++looked)
    {
        std::optional<Entry> entry;
        const auto* close = endOfTag (p, end);

        if (close == nullptr)
        {
            close = std::find (p + 1, end, '<');
            entry = readCutElement (p, close, lineKeys, scratch, contents.leftOut);
        }
        else
        {
            // An element written with an end tag ends there, when only white space stands between.
            if (close[-2] != '/')
                if (auto q = skipSpace (close, end); take (q, end, "</VALUE") && take (q = skipSpace (q, end), end, ">"))
                    close = q;

            entry = readElement (p, close, scratch);

            // One line that does not read (a byte of another encoding, a NUL) hides no other.
            if (! entry.has_value())
                entry = readLines (p, close, lineKeys, scratch, contents.leftOut);
        }

        if (! entry.has_value() || contents.values.count (entry->first) > 0)
            ++contents.leftOut.entries;

        if (entry.has_value())
            contents.values.emplace (std::move (*entry));

        from = close;
    }

    return contents;
}
} // namespace SettingsText
