/*
 * Parses a byte buffer as XML into a juce::XmlElement tree with expat, and refuses anything beyond
 * plain elements, attributes and text. parseDocument checks the size and the UTF-8 before expat
 * sees a byte, then wires TreeBuilder's static callbacks to a parser with the builder as user
 * data. Those callbacks build the tree. A document type, entity declaration, skipped entity,
 * processing instruction, nesting too deep, too many attributes, an unusual name or a thrown
 * exception marks the builder refused and stops the parser, and the result is then null.
 * parseNumber separately turns text into a finite double.
 */
#include "platform/SafeXmlReader.h"

#include <cstring>

#include <expat.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <vector>

namespace
{
bool isAsciiLetter (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Names XmlElement accepts without complaint; expat has already checked them against XML's rules.
bool isPlainName (const XML_Char* name) noexcept
{
    // Only ASCII names pass: the first character a letter, '_' or ':', and later ones also digits,
    // '-' or '.'. So "preset" and "a.b-2" pass, while "2x" or a name with an accented letter is
    // refused although XML allows it.
    if (name == nullptr || ! (isAsciiLetter (*name) || *name == '_' || *name == ':'))
        return false;

    for (auto* c = name + 1; *c != 0; ++c)
        if (! (isAsciiLetter (*c) || (*c >= '0' && *c <= '9') || *c == '_' || *c == ':' || *c == '-' || *c == '.'))
            return false;

    return true;
}

juce::String textOf (const char* utf8, size_t size)
{
    return juce::String::fromUTF8 (utf8, (int) size);
}

// Builds the element tree from expat's callbacks. Children wait in a list per open element
// and are attached when it closes, front to back, so a long list costs no more than a short one.
class TreeBuilder
{
public:
    explicit TreeBuilder (XML_Parser p) : parser (p) {}

    // No exception may unwind through expat's frames: running out of memory refuses the document.
    static void XMLCALL startElement (void* user, const XML_Char* name, const XML_Char** attributes)
    {
        // user is the builder that parseDocument registered with XML_SetUserData, which outlives
        // the parse.
        auto& builder = *static_cast<TreeBuilder*> (user);
        try
        {
            builder.open (name, attributes);
        }
        catch (...)
        {
            builder.refuse();
        }
    }

    static void XMLCALL endElement (void* user, const XML_Char*)
    {
        auto& builder = *static_cast<TreeBuilder*> (user);
        try
        {
            builder.close();
        }
        catch (...)
        {
            builder.refuse();
        }
    }

    static void XMLCALL characterData (void* user, const XML_Char* text, int length)
    {
        auto& builder = *static_cast<TreeBuilder*> (user);
        try
        {
            // One run of text may arrive over several calls, so the pieces gather in pendingText
            // until the next start or end tag flushes them.
            if (! builder.refused && length > 0)
                builder.pendingText.append (text, (size_t) length);
        }
        catch (...)
        {
            builder.refuse();
        }
    }

    // Any document type declaration ends the parse: no entity of the document's own is ever defined.
    static void XMLCALL startDoctype (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*> (user)->refuse();
    }

    static void XMLCALL entityDeclaration (void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                           const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*> (user)->refuse();
    }

    static void XMLCALL skippedEntity (void* user, const XML_Char*, int)
    {
        static_cast<TreeBuilder*> (user)->refuse();
    }

    // Nothing we write holds one, and none has a meaning here.
    static void XMLCALL processingInstruction (void* user, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*> (user)->refuse();
    }

    std::unique_ptr<juce::XmlElement> takeRoot()
    {
        // root is set only when the outermost element closes, so a parse stopped early yields null
        // even without this check.
        return refused ? nullptr : std::move (root);
    }

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    void refuse()
    {
        // XML_StopParser with XML_FALSE cannot be resumed, so XML_Parse returns an error status
        // and parseDocument gives null. The flag also makes the callbacks expat still delivers do
        // nothing.
        if (! refused)
        {
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }
    }

    void open (const XML_Char* name, const XML_Char** attributes)
    {
        if (refused)
            return;

        // Text before this tag belongs to the parent, so it is flushed first to keep its place
        // among the parent's children.
        flushText();

        // stack.size() is the number of elements already open, so at most maximumDepth elements
        // can be nested.
        if ((int) stack.size() >= SafeXmlReader::maximumDepth || ! isPlainName (name))
            return refuse();

        auto element = std::make_unique<juce::XmlElement> (juce::String (juce::CharPointer_UTF8 (name)));

        // expat gives a null-terminated array of name and value pairs, so i / 2 counts the pairs.
        // The pair at index maximumAttributes is refused, which allows at most maximumAttributes
        // attributes.
        for (int i = 0; attributes[i] != nullptr; i += 2)
        {
            // Each attribute costs a search of the ones before it.
            if (i / 2 >= SafeXmlReader::maximumAttributes || ! isPlainName (attributes[i]))
                return refuse();

            const auto* value = attributes[i + 1];
            element->setAttribute (juce::Identifier (attributes[i]),
                                   textOf (value, std::char_traits<char>::length (value)));
        }

        stack.push_back ({ std::move (element), {} });
    }

    void close()
    {
        if (refused || stack.empty())
            return;

        flushText();
        auto closing = std::move (stack.back());
        stack.pop_back();

        // Prepending the children from last to first leaves them in document order. For children
        // A, B, C, prepending C, then B, then A gives A B C.
        for (auto child = closing.children.rbegin(); child != closing.children.rend(); ++child)
            closing.element->prependChildElement (child->release());

        // An empty stack means the outermost element just closed and becomes the document's root.
        if (stack.empty())
            root = std::move (closing.element);
        else
            stack.back().children.push_back (std::move (closing.element));
    }

    void flushText()
    {
        if (pendingText.empty())
            return;

        // A run of only spaces, tabs and line breaks (indentation between tags) is dropped. Other
        // text becomes a text child of the open element, and with no open element it is dropped.
        const bool onlyWhiteSpace = pendingText.find_first_not_of (" \t\r\n") == std::string::npos;

        if (! onlyWhiteSpace && ! stack.empty())
            stack.back().children.push_back (
                std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (textOf (pendingText.data(), pendingText.size()))));

        pendingText.clear();
    }

    XML_Parser parser;
    std::vector<OpenElement> stack;
    std::string pendingText;
    std::unique_ptr<juce::XmlElement> root;
    bool refused = false;
};

struct ParserDeleter
{
    void operator() (XML_Parser parser) const noexcept { XML_ParserFree (parser); }
};
} // namespace

//==============================================================================
bool SafeXmlReader::isValidUtf8 (const void* data, size_t sizeInBytes) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    size_t i = 0;

    while (i < sizeInBytes)
    {
        // Mostly ASCII: eight bytes at a time while none has its top bit set.
        if (sizeInBytes - i >= 8)
        {
            juce::uint64 eight;
            std::memcpy (&eight, bytes + i, 8);

            // The mask picks each byte's top bit; zero means all eight bytes are ASCII.
            if ((eight & 0x8080808080808080ull) == 0)
            {
                i += 8;
                continue;
            }
        }

        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int length = 0;
        unsigned int codePoint = 0;

        // 0xc0 and 0xc1 are excluded because they could only start overlong two-byte forms. Leads
        // above 0xf4 are excluded because they would exceed U+10FFFF.
        if (lead >= 0xc2 && lead <= 0xdf)
        {
            length = 2;
            codePoint = lead & 0x1fu;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            codePoint = lead & 0x0fu;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            codePoint = lead & 0x07u;
        }
        else
        {
            return false;
        }

        // A sequence cut off by the end of the buffer is invalid.
        if (sizeInBytes - i < (size_t) length)
            return false;

        for (int k = 1; k < length; ++k)
        {
            const auto next = bytes[i + (size_t) k];

            if ((next & 0xc0u) != 0x80u)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        // smallest is indexed by length and rejects overlong forms. E0 80 80 decodes to 0, below
        // 0x800, and is refused. ED A0 80 decodes to 0xD800, a surrogate, and is refused too.
        const unsigned int smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };

        if (codePoint < smallest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += (size_t) length;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> SafeXmlReader::parse (const void* data, size_t sizeInBytes, size_t largestSize) noexcept
{
    try
    {
        return parseDocument (data, sizeInBytes, largestSize);
    }
    catch (...)
    {
        return nullptr;
    }
}

std::unique_ptr<juce::XmlElement> SafeXmlReader::parseDocument (const void* data, size_t sizeInBytes, size_t largestSize)
{
    // Empty, oversized or malformed-UTF-8 input is refused before any parser is created.
    if (data == nullptr || sizeInBytes == 0 || sizeInBytes > largestSize || ! isValidUtf8 (data, sizeInBytes))
        return nullptr;

    // The encoding given here overrides whatever the document declares.
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return nullptr;

    TreeBuilder builder (parser.get());
    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (parser.get(), TreeBuilder::startElement, TreeBuilder::endElement);
    XML_SetCharacterDataHandler (parser.get(), TreeBuilder::characterData);
    XML_SetStartDoctypeDeclHandler (parser.get(), TreeBuilder::startDoctype);
    XML_SetEntityDeclHandler (parser.get(), TreeBuilder::entityDeclaration);
    XML_SetSkippedEntityHandler (parser.get(), TreeBuilder::skippedEntity);
    XML_SetProcessingInstructionHandler (parser.get(), TreeBuilder::processingInstruction);
    // Parameter entities are never parsed, so no external or internal subset is expanded.
    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    // The whole buffer goes in one call marked final. A non-OK status comes from malformed XML or
    // from a refuse() stop.
    if (XML_Parse (parser.get(), static_cast<const char*> (data), (int) sizeInBytes, XML_TRUE) != XML_STATUS_OK)
        return nullptr;

    return builder.takeRoot();
}

std::unique_ptr<juce::XmlElement> SafeXmlReader::parse (const juce::MemoryBlock& bytes) noexcept
{
    return parse (bytes.getData(), bytes.getSize());
}

std::optional<double> SafeXmlReader::parseNumber (const juce::String& text)
{
    // Surrounding white space is trimmed, so " 2.5 " gives 2.5.
    const auto whole = text.trim().toStdString();
    const auto* begin = whole.data();
    const auto* end = begin + whole.size();

    // from_chars takes no plus sign; a plus before a digit or point is a plain positive number.
    if (end - begin >= 2 && *begin == '+' && (std::isdigit ((unsigned char) begin[1]) || begin[1] == '.'))
        ++begin;

    double value = 0.0;
    const auto result = std::from_chars (begin, end, value, std::chars_format::general);

    // Input that is empty, has trailing characters ("1.5x"), overflows ("1e999" sets ec) or parses
    // as "inf" or "nan" gives no value. "+-1" also fails, because its plus is not skipped and
    // from_chars rejects it.
    if (begin == end || result.ec != std::errc() || result.ptr != end || ! std::isfinite (value))
        return std::nullopt;

    return value;
}
