/*
 * Checks that the plain-form settings reader accepts exactly the inputs the table marks plain and,
 * whenever it accepts, gives the same key-value pairs as the XML reader given the same bytes. Rows
 * cover output of SettingsFile::serialise, framework-style text with a byte-order mark and CRLF
 * breaks, odd white space and character references, and forms the plain reader must decline. A
 * declined input puts no demand on the XML reader.
 */
#include "presets/SettingsFile.h"
#include "presets/SettingsText.h"

#include <gtest/gtest.h>

#include <string>

// The reader of the plain form takes what this product and the framework before it write, and
// gives exactly what the XML reader gives; anything else it leaves to the XML reader.
TEST (SettingsText, ThePlainReaderAgreesWithTheXmlReader)
{
    // The values hold quotes, an ampersand, angle brackets, tab, CR, LF and non-ASCII bytes, so
    // the round trip goes through the writer's escaping.
    const auto written = SettingsFile::serialise ({ { "favourites", "FACTORY/SHAKY\nUSER/A \"quoted\" & <marked> \xe6\x97\xa5\t\r\n" },
                                                    { "other", "\xc2\x85\x7f\xef\xbf\xbd\xf0\x9f\x98\x80 kept" } });

    struct Row
    {
        const char* name;
        std::string text;
        // Whether readPlain must return a value; false rows test only that it declines.
        bool plain;
    };

    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    for (const auto& row : {
             // Copies the serialised block by pointer and size, so every byte reaches both readers
             // unchanged, including non-ASCII ones.
             Row { "as this product writes it", std::string ((const char*) written.getData(), written.getSize()), true },
             Row { "as the framework wrote it, line breaks and all",
                   "\xef\xbb\xbf" + declaration + "\r\n<PROPERTIES>\r\n  <VALUE name=\"favourites\"\r\n         val=\"FACTORY/SHAKY&#10;\"/>\r\n</PROPERTIES>\r\n",
                   true },
             Row { "white space and references of every kind",
                   "<PROPERTIES >\n\t<VALUE\n name = \"a\tb\"\n val=\"x\r\ny\rz\n&apos;&gt;>&#x1F600;&#0065;&#xa;&#10;\"\n/>\n</PROPERTIES >", true },
             Row { "no values", declaration + "<PROPERTIES></PROPERTIES>", true },
             Row { "an upper-case X in a reference", "<PROPERTIES><VALUE name=\"a\" val=\"&#X41;\"/></PROPERTIES>", false },
             Row { "single quotes", "<PROPERTIES><VALUE name='a' val='b'/></PROPERTIES>", false },
             Row { "the value before the name", "<PROPERTIES><VALUE val=\"b\" name=\"a\"/></PROPERTIES>", false },
             Row { "a key given twice", "<PROPERTIES><VALUE name=\"a\" val=\"1\"/><VALUE name=\"a\" val=\"2\"/></PROPERTIES>", false },
             Row { "an empty name", "<PROPERTIES><VALUE name=\"\" val=\"1\"/></PROPERTIES>", false },
             Row { "a comment", "<PROPERTIES><!-- x --><VALUE name=\"a\" val=\"1\"/></PROPERTIES>", false },
             Row { "an end tag", "<PROPERTIES><VALUE name=\"a\" val=\"1\"></VALUE></PROPERTIES>", false },
             Row { "U+FFFE as it stands", "<PROPERTIES><VALUE name=\"a\" val=\"\xef\xbf\xbe\"/></PROPERTIES>", false },
             Row { "a reference to U+0001", "<PROPERTIES><VALUE name=\"a\" val=\"&#1;\"/></PROPERTIES>", false },
             Row { "a reference past U+10FFFF", "<PROPERTIES><VALUE name=\"a\" val=\"&#x110000;\"/></PROPERTIES>", false },
             Row { "a control character", "<PROPERTIES><VALUE name=\"a\" val=\"\x01\"/></PROPERTIES>", false },
             Row { "text after the end", "<PROPERTIES></PROPERTIES>x", false },
             Row { "white space before the declaration", " " + declaration + "<PROPERTIES></PROPERTIES>", false },
         })
    {
        SCOPED_TRACE (row.name);
        const auto plain = SettingsText::readPlain (row.text.data(), row.text.size());
        // The XML reader is given SettingsFile::maximumBytes as its size bound.
        const auto xml = SettingsText::readXml (row.text.data(), row.text.size(), SettingsFile::maximumBytes);
        EXPECT_EQ (plain.has_value(), row.plain);

        if (plain.has_value())
        {
            // ASSERT rather than EXPECT, since the dereferences below need a value; a failure ends
            // the whole test here, not just this row.
            ASSERT_TRUE (xml.has_value());
            // The XML result must also report itself complete, not merely hold some values.
            EXPECT_TRUE (xml->complete);
            EXPECT_EQ (*plain, xml->values);
        }
    }
}
