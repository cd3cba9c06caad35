/*
 * Checks SafeXmlReader from outside, through its parse and parseNumber calls and the
 * juce::XmlElement trees it returns. A table of inputs must each be refused whole with a null
 * result. A document with a prolog, comments, entities, character references and CDATA must come
 * back as the expected tree. The depth and attribute limits must accept input exactly at their
 * values, and number strings must be read whole or refused. The helpers build documents of a
 * chosen depth or attribute count.
 */
#include "platform/SafeXmlReader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Passes the pointer and size rather than a C string, so rows with an embedded zero byte reach the
// reader at their full length.
std::unique_ptr<juce::XmlElement> parse (const std::string& text)
{
    return SafeXmlReader::parse (text.data(), text.size());
}

// nested (3) gives "<a><a><a></a></a></a>", a document exactly three elements deep.
std::string nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// withAttributes (2) gives `<a n0="1" n1="1"/>`; each name carries its index, so no attribute
// repeats.
std::string withAttributes (int count)
{
    std::string text = "<a";
    for (int i = 0; i < count; ++i)
        text += " n" + std::to_string (i) + "=\"1\"";
    return text + "/>";
}
} // namespace

// Each row would be read by a lenient parser (some of them hang or over-read it); all are refused whole.
TEST (SafeXmlReader, RefusesWhatIsNotPlainWellFormedXml)
{
    // Each row pairs a label, shown by SCOPED_TRACE on failure, with the input; the zero-byte row
    // is built with an explicit length of 10 so the string keeps the byte and what follows it.
    const std::pair<const char*, std::string> rows[] = {
        { "processing instruction then text", "<plist><?x?>a</plist>" },
        { "processing instruction", "<a><b/><?x y?></a>" },
        { "hexadecimal reference running into the end", "<a>&#x6" },
        { "reference past U+10FFFF", "<plist><dict><key>Categories</key><array><string>&#x80FD5D;</string></array></dict></plist>" },
        { "reference to a surrogate", "<a>&#xD800;</a>" },
        { "reference to zero", "<a>&#0;</a>" },
        { "reference to a control character", "<a>&#1;</a>" },
        { "unknown entity", "<a>&nbsp;</a>" },
        { "document type", "<!DOCTYPE a><a/>" },
        { "entity declaration", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>" },
        { "external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/passwd\">]><a>&e;</a>" },
        { "overlong UTF-8", "<a>\xc0\xaf</a>" },
        { "UTF-8 surrogate", "<a>\xed\xa0\x80</a>" },
        { "UTF-8 past U+10FFFF", "<a>\xf4\x90\x80\x80</a>" },
        { "cut UTF-8 sequence", "<a>\xe2\x82</a>" },
        { "Latin-1 byte", "<a>caf\xe9</a>" },
        { "declared Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xe9</a>" },
        { "zero byte", std::string ("<a>x\0y</a>", 10) },
        { "33 levels", nested (33) },
        { "257 attributes", withAttributes (257) },
        { "non-ASCII tag name", "<caf\xc3\xa9/>" },
        { "duplicate attribute", "<a x=\"1\" x=\"2\"/>" },
        { "unclosed", "<a><b></a>" },
        { "text after the root", "<a/>junk" },
        { "second root", "<a/><b/>" },
        { "text alone", "just some text" },
        { "empty", "" },
    };

    for (const auto& [name, text] : rows)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (parse (text), nullptr);
    }

    // A null pointer with a nonzero length must be refused rather than read.
    EXPECT_EQ (SafeXmlReader::parse (nullptr, 10), nullptr);
    // The run of x characters alone is maximumBytes long, so the whole document is seven bytes
    // over that count.
    const std::string huge = "<a>" + std::string (SafeXmlReader::maximumBytes, 'x') + "</a>";
    EXPECT_EQ (parse (huge), nullptr);
}

TEST (SafeXmlReader, ReadsTheTreeTheFrameworkWouldRead)
{
    const auto root = parse ("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- note -->\r\n"
                             "<plist version=\"1.0\">\r\n  <dict>\r\n    <key>A &amp; B &lt;&gt;&quot;&apos;</key>\r\n"
                             "    <string>caf\xc3\xa9 &#233;&#x1F600;</string>\r\n"
                             "    <string><![CDATA[<raw>]]></string>\r\n    <empty/>\r\n  </dict>\r\n</plist>\r\n");
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("plist"));
    EXPECT_EQ (root->getStringAttribute ("version"), "1.0");
    // The CRLF and indentation around dict must not count as child elements of plist.
    ASSERT_EQ (root->getNumChildElements(), 1);

    const auto* dict = root->getChildByName ("dict");
    ASSERT_NE (dict, nullptr);
    // White space between elements is no node; comments are skipped.
    ASSERT_EQ (dict->getNumChildElements(), 4);
    // All five predefined entities must expand in element text.
    EXPECT_EQ (dict->getChildElement (0)->getAllSubText(), "A & B <>\"'");
    // Literal UTF-8 bytes plus decimal and hexadecimal character references, compared with a
    // juce::String read from UTF-8 bytes.
    EXPECT_EQ (dict->getChildElement (1)->getAllSubText(), juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 \xc3\xa9\xf0\x9f\x98\x80")));
    // CDATA content is kept as text and not parsed as markup.
    EXPECT_EQ (dict->getChildElement (2)->getAllSubText(), "<raw>");
    EXPECT_EQ (dict->getChildElement (3)->getFirstChildElement(), nullptr);
    // The key's text is held as a text child element, not as a string on the key itself.
    EXPECT_TRUE (dict->getChildElement (0)->getFirstChildElement()->isTextElement());

    // Attribute values keep characters written as references.
    const auto state = parse ("<Parameters PresetName=\"a&#10;b\tc\"/>");
    ASSERT_NE (state, nullptr);
    // The reference comes back as a newline, while the literal tab in the value becomes a space.
    EXPECT_EQ (state->getStringAttribute ("PresetName"), "a\nb c");
}

TEST (SafeXmlReader, LimitsHoldExactlyAtTheirEdges)
{
    // Exactly at the limits the documents are accepted, which pairs with the 33-level and
    // 257-attribute rows refused above.
    EXPECT_NE (parse (nested (SafeXmlReader::maximumDepth)), nullptr);
    EXPECT_NE (parse (withAttributes (SafeXmlReader::maximumAttributes)), nullptr);

    // A long flat list keeps its order.
    std::string list = "<a>";
    // A flat list this wide checks that the depth and attribute limits do not also cap the number
    // of siblings; the first and last index check the order.
    for (int i = 0; i < 20000; ++i)
        list += "<b i=\"" + std::to_string (i) + "\"/>";
    const auto root = parse (list + "</a>");
    ASSERT_NE (root, nullptr);
    ASSERT_EQ (root->getNumChildElements(), 20000);
    EXPECT_EQ (root->getChildElement (0)->getIntAttribute ("i"), 0);
    EXPECT_EQ (root->getChildElement (19999)->getIntAttribute ("i"), 19999);
}

TEST (SafeXmlReader, NumbersAreReadWholeOrNotAtAll)
{
    struct Row
    {
        const char* text;
        bool accepted;
        double value;
    };

    // Accepted rows allow spaces around the number, a leading plus and a missing leading digit;
    // exponents too large for a finite value, non-finite words, hexadecimal, trailing or inner
    // junk, bare signs and empty text are refused.
    const Row rows[] = {
        { "0.5", true, 0.5 },          { "-12", true, -12.0 },      { "1.5e3", true, 1500.0 },
        { " 7 ", true, 7.0 },          { "+2", true, 2.0 },         { ".25", true, 0.25 },
        { "1e+06", true, 1.0e6 },      { "0.0682199", true, 0.0682199 },
        { "1e9999999999", false, 0 },  { "0.5e4294967297", false, 0 }, { "2e4294967299", false, 0 },
        { "1e999", false, 0 },         { "-1e999", false, 0 },      { "nan", false, 0 },
        { "inf", false, 0 },           { "-infinity", false, 0 },   { "0x10", false, 0 },
        { "12abc", false, 0 },         { "1,5", false, 0 },         { "7 8", false, 0 },
        { "+", false, 0 },             { "++1", false, 0 },         { "", false, 0 },
        { "e5", false, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const auto value = SafeXmlReader::parseNumber (row.text);
        ASSERT_EQ (value.has_value(), row.accepted);
        if (row.accepted)
        {
            // Exact equality: an accepted value must equal the double the compiler reads from the
            // same literal.
            EXPECT_EQ (*value, row.value);
        }
    }
}
