/*
 * Tests reading and writing preset documents. A fixture holds the parameter list, a parser and a
 * default state tree, writes a state to text and reads text back over the defaults. Round trips
 * cover every parameter; fixed texts then check the written layout, number formatting, categories,
 * missing keys, clamping and rejection of bad values, documents that are not presets, entity and
 * size limits, and pack information. Reading starts from the default tree, so whatever a document
 * lacks or gets wrong keeps its default value.
 */
#include "PresetTestSupport.h"

#include "presets/PresetDocument.h"
#include "presets/PresetParser.h"

#include <cmath>
#include <random>

using namespace presettest;

namespace
{
// Parameters with labels, stored as text, integer or on/off are compared exactly after a round
// trip; all others within a relative tolerance.
bool isChoice (const Parameter& p)
{
    return ! p.labels.empty() || p.hasFlag (ParameterFlag::storedAsText) || p.kind == ParameterKind::integer
           || p.kind == ParameterKind::onOff;
}

struct ParserFixture : ::testing::Test
{
    // The opened document may be null for text that is refused, which readPreset accepts (see
    // 648).
    PresetData read (const juce::String& text)
    {
        auto document = PresetDocument::open (text);
        return parser.readPreset (defaults, document.get(), &parameters);
    }

    juce::String write (const juce::ValueTree& state, const std::vector<juce::String>& categories = {})
    {
        return parser.writePreset (state, &parameters, categories)->toString();
    }

    CobaltDriftParameterList parameters;
    PresetParser parser;
    // Declared after parameters so that the list is already built when the default tree is made
    // from it.
    juce::ValueTree defaults = makeDefaultStateTree (parameters);
};

// Wraps a body in the smallest plist root and dict that a preset needs.
juce::String dictWith (const juce::String& body)
{
    return "<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}
} // namespace

// Every choice parameter at every one of its positions, and every number parameter at its
// ends, its default and values in between, survives writing and reading back.
TEST_F (ParserFixture, EveryParameterSurvivesARoundTrip)
{
    // A fixed seed makes the random values, and any failure, repeat on every run.
    std::mt19937 rng { 1234 };
    int widestChoice = 0;

    for (const auto* p : parameters.inOrder)
        if (isChoice (*p))
            widestChoice = std::max (widestChoice, (int) (p->maxValue - p->minValue) + 1);

    // There must be enough rounds for the widest choice to reach all of its positions, up to
    // destination index 22 used at 513.
    ASSERT_GE (widestChoice, 23);

    for (int round = 0; round < widestChoice; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto state = defaults.createCopy();

        for (const auto* p : parameters.inOrder)
        {
            float value;

            if (isChoice (*p))
            {
                const auto count = (int) (p->maxValue - p->minValue) + 1;
                // round % count cycles through positions, so for example a two-position switch
                // alternates 0 and 1 while a 23-position choice visits each position once.
                value = p->minValue + (float) (round % count);
            }
            else
            {
                const float picks[] = { p->minValue, p->maxValue, p->defaultValue,
                                        p->minValue + (p->maxValue - p->minValue) * 0.123456789f };
                std::uniform_real_distribution<float> anywhere (p->minValue, p->maxValue);
                // Rounds 0 to 3 take the minimum, the maximum, the default and an uneven point
                // between; later rounds draw uniformly from the range.
                value = round < 4 ? picks[round] : anywhere (rng);
            }

            // State children are found by their "id" property, and the value is set on that child.
            state.getChildWithProperty ("id", juce::String (p->id)).setProperty ("value", value, nullptr);
        }

        const auto data = read (write (state));
        ASSERT_TRUE (data.valid);

        for (const auto* p : parameters.inOrder)
        {
            SCOPED_TRACE (p->id);
            const auto written = valueIn (state, p->id);
            const auto readBack = valueIn (data.state, p->id);

            if (isChoice (*p))
                EXPECT_EQ (readBack, written);
            else
                EXPECT_LE (std::abs (readBack - written), std::abs (written) * 5.0e-6f);
        }
    }
}

TEST_F (ParserFixture, ChoicesAreWrittenAsTheirTexts)
{
    auto state = defaults.createCopy();
    // Choices are set by position, yet the file must hold their label text: Ratio at position 10
    // is written "4:1", matching the read at 595.
    state.getChildWithProperty ("id", "Ratio").setProperty ("value", 10, nullptr);
    state.getChildWithProperty ("id", "Lfo1SyncRate").setProperty ("value", 8, nullptr);
    state.getChildWithProperty ("id", "SequencerStepsPerBeat").setProperty ("value", 6, nullptr);
    state.getChildWithProperty ("id", "SequencerDestination2").setProperty ("value", 22, nullptr);

    const auto text = write (state);

    // The exact layout matters: CRLF line ends, keys indented by four spaces, and a number
    // parameter written as a real (Cutoff's default is 6000).
    EXPECT_TRUE (text.contains ("<key>Ratio</key>\r\n    <string>4:1</string>"));
    EXPECT_TRUE (text.contains ("<key>Lfo1SyncRate</key>\r\n    <string>1/2</string>"));
    EXPECT_TRUE (text.contains ("<key>SequencerStepsPerBeat</key>\r\n    <string>1/8T</string>"));
    EXPECT_TRUE (text.contains ("<key>SequencerDestination2</key>\r\n    <string>EnvelopeAmount2</string>"));
    EXPECT_TRUE (text.contains ("<key>Cutoff</key>\r\n    <real>6000</real>"));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<plist version=\"1.0\">\r\n  <dict>\r\n"));
    // With no categories given, the key is left out entirely.
    EXPECT_FALSE (text.contains ("Categories"));
}

TEST (PresetParserNumbers, FormatLikePrintfG)
{
    // formatNumber follows printf's %g: six significant digits, trailing zeros dropped, and
    // exponent form below 1e-4 or from 1e6 up, so 1234567 gives "1.23457e+06" and 0.00001 gives
    // "1e-05".
    const std::pair<float, const char*> rows[] = { { 0.0f, "0" },         { 85.0f, "85" },       { 0.5f, "0.5" },
                                                   { 20000.0f, "20000" }, { -180.0f, "-180" },   { 0.1f, "0.1" },
                                                   { 1234567.0f, "1.23457e+06" }, { 0.0682199f, "0.0682199" },
                                                   { 15628.6f, "15628.6" },       { 0.00001f, "1e-05" } };

    for (const auto& [value, text] : rows)
        EXPECT_EQ (PresetParser::formatNumber (value), juce::String (text));
}

TEST_F (ParserFixture, CategoriesAreLowerCasedBothWays)
{
    // Mixed-case categories come back lower case, and the key is written ahead of the first
    // parameter, Algorithm.
    const auto text = write (defaults, { "For Vocals", "Sequence" });
    auto document = PresetDocument::open (text);

    EXPECT_EQ (parser.readCategories (document.get()), (std::vector<juce::String> { "for vocals", "sequence" }));
    EXPECT_TRUE (text.indexOf ("Categories") < text.indexOf ("Algorithm"));

    auto none = PresetDocument::open (dictWith ("<key>Cutoff</key><real>1000</real>"));
    // A document without a Categories key gives an empty list.
    EXPECT_TRUE (parser.readCategories (none.get()).empty());
}

// One key of a file changes one value; every other parameter keeps its default.
TEST_F (ParserFixture, MissingKeysKeepTheirDefaults)
{
    const auto data = read (dictWith ("<key>Cutoff</key><real>1000</real>"));

    ASSERT_TRUE (data.valid);
    EXPECT_EQ (valueIn (data.state, "Cutoff"), 1000.0f);

    for (const auto* p : parameters.inOrder)
    {
        if (p->id == "Cutoff")
            continue;

        EXPECT_EQ (valueIn (data.state, p->id), p->defaultValue) << p->id;
    }
}

// Values in a file are untrusted: each row is one key with one value element.
TEST_F (ParserFixture, HostileValuesAreSanitised)
{
    // Rows use Cutoff, whose range is 20 to 20000 and default 6000. Non-finite values, unparseable
    // text, trailing junk, hexadecimal, empty text and a string for a number parameter all keep
    // 6000, while values out of range are clamped to the nearest end.
    struct Row
    {
        const char* name;
        const char* id;
        const char* element;
        float expected;
    };

    // Choices are rounded and clamped (Algorithm: 1.6 gives 2, 7 gives 2, -3 gives 0). Text
    // matches its label, and unknown Ratio text gives 7. A destination is named by text: Cutoff is
    // position 6, while an unknown name or a later source's parameter gives 0. The last three rows
    // have exponents that would wrap to small values if kept in 32 bits.
    const Row rows[] = {
        { "nan", "Cutoff", "<real>nan</real>", 6000.0f },
        { "inf", "Cutoff", "<real>inf</real>", 6000.0f },
        { "minus inf", "Cutoff", "<real>-inf</real>", 6000.0f },
        { "overflowing exponent", "Cutoff", "<real>1e999</real>", 6000.0f },
        { "not a number", "Cutoff", "<real>abc</real>", 6000.0f },
        { "trailing junk", "Cutoff", "<real>12abc</real>", 6000.0f },
        { "hexadecimal", "Cutoff", "<real>0x10</real>", 6000.0f },
        { "empty", "Cutoff", "<real></real>", 6000.0f },
        { "above range", "Cutoff", "<real>50000</real>", 20000.0f },
        { "below range", "Cutoff", "<real>-5</real>", 20.0f },
        { "padded", "Cutoff", "<real> 1000 </real>", 1000.0f },
        { "exponent form", "Cutoff", "<real>1.5e3</real>", 1500.0f },
        { "integer element", "Amount", "<integer>42</integer>", 42.0f },
        { "choice rounded", "Algorithm", "<real>1.6</real>", 2.0f },
        { "choice above range", "Algorithm", "<real>7</real>", 2.0f },
        { "choice below range", "Algorithm", "<real>-3</real>", 0.0f },
        { "switch rounded", "SequencerSnap", "<real>0.7</real>", 1.0f },
        { "list position as number", "Lfo1SyncRate", "<real>8.4</real>", 8.0f },
        { "text choice", "Ratio", "<string>4:1</string>", 10.0f },
        { "unknown text choice", "Ratio", "<string>9:9</string>", 7.0f },
        { "destination", "Lfo1Destination1", "<string>Cutoff</string>", 6.0f },
        { "unknown destination", "Lfo1Destination1", "<string>Nowhere</string>", 0.0f },
        { "destination of a later source", "Lfo1Destination1", "<string>Lfo2Amount1</string>", 0.0f },
        { "text for a number parameter", "Cutoff", "<string>1000</string>", 6000.0f },
        { "exponent past every double", "Cutoff", "<real>1e9999999999</real>", 6000.0f },
        { "exponent that wraps to 5", "Cutoff", "<real>0.5e4294967297</real>", 6000.0f },
        { "exponent that wraps to 2000", "Cutoff", "<real>2e4294967299</real>", 6000.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto data = read (dictWith (juce::String ("<key>") + row.id + "</key>" + row.element));
        ASSERT_TRUE (data.valid);
        EXPECT_EQ (valueIn (data.state, row.id), row.expected);
    }
}

TEST_F (ParserFixture, ValuesWithoutAKeyOrParameterAreIgnored)
{
    // A value with no key before it and a value under an unknown key are skipped without stopping
    // the read, so Amount is still applied.
    const auto data = read (dictWith ("<real>5</real><key>NoSuchParameter</key><real>5</real><key>Amount</key><real>5</real>"));

    EXPECT_EQ (valueIn (data.state, "Amount"), 5.0f);
    EXPECT_FALSE (data.state.getChildWithProperty ("id", "NoSuchParameter").isValid());
}

// Documents that are not a preset give the plain default tree and say so.
TEST_F (ParserFixture, DocumentsThatAreNoPresetAreInvalid)
{
    // Each row must yield valid == false, an unchanged default tree and no categories, including
    // the bad category code point, which fails the whole document rather than just dropping that
    // category.
    const std::pair<const char*, juce::String> rows[] = {
        { "malformed", "<plist><dict><key>Amount</key><real>5</real>" },
        { "not xml", "just some text" },
        { "other root", "<svg><dict><key>Amount</key><real>5</real></dict></svg>" },
        { "no dict", "<plist version=\"1.0\"><array/></plist>" },
        { "empty", "" },
        { "processing instruction then text", "<plist><?x?>a</plist>" },
        { "reference running into the end", "<a>&#x6" },
        { "category past U+10FFFF", dictWith ("<key>Categories</key><array><string>&#x80FD5D;</string></array><key>Amount</key><real>5</real>") },
        { "entity of its own", "<!DOCTYPE plist [<!ENTITY v \"5\">]>" + dictWith ("<key>Amount</key><real>&v;</real>") },
    };

    for (const auto& [name, text] : rows)
    {
        SCOPED_TRACE (name);
        const auto data = read (text);
        EXPECT_FALSE (data.valid);
        EXPECT_TRUE (data.state.isEquivalentTo (defaults));
        EXPECT_TRUE (parser.readCategories (PresetDocument::open (text).get()).empty());
    }

    // A null document is simply invalid.
    EXPECT_FALSE (parser.readPreset (defaults, nullptr, &parameters).valid);
}

TEST (PresetDocumentTest, RefusesEntitiesAndOversizedTexts)
{
    // Nested entity definitions would expand a tiny text into a large one; the document is
    // refused, and so is the lower-case spelling.
    const juce::String bomb ("<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">"
                             "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><plist><dict><key>&b;</key></dict></plist>");
    EXPECT_EQ (PresetDocument::open (bomb), nullptr);
    EXPECT_EQ (PresetDocument::open (bomb.replace ("ENTITY", "entity")), nullptr);

    // Each "<key>x</key>" is 12 characters, so maxFileBytes / 12 + 1 copies alone exceed the size
    // limit.
    const auto huge = dictWith (juce::String::repeatedString ("<key>x</key>", (int) PresetDocument::maxFileBytes / 12 + 1));
    EXPECT_EQ (PresetDocument::open (huge), nullptr);
    // The same shape at a small size opens, so the refusal above comes from the size.
    EXPECT_NE (PresetDocument::open (dictWith ("<key>x</key>")), nullptr);
}

TEST (PresetPackInfoTest, ReadsNameDescriptionAndOnlyWebLinks)
{
    PresetParser parser;

    struct Row
    {
        const char* name;
        const char* body;
        const char* packName;
        const char* description;
        const char* url;
    };

    // The desktop description replaces the short one whichever comes first, and the pack name
    // stays empty when absent. Only http and https links are kept; other schemes and bare paths
    // give an empty URL.
    const Row rows[] = {
        { "desktop text after", "<key>PackName</key><string>Drums</string><key>PackDescription</key><string>short</string>"
                                "<key>PackDescription_desktop</key><string>long</string>", "Drums", "long", "" },
        { "desktop text before", "<key>PackDescription_desktop</key><string>long</string>"
                                 "<key>PackDescription</key><string>short</string>", "", "long", "" },
        { "https link", "<key>WebURL</key><string>https://example.com/pack</string>", "", "", "https://example.com/pack" },
        { "http link", "<key>WebURL</key><string>http://example.com</string>", "", "", "http://example.com" },
        { "script link", "<key>WebURL</key><string>javascript:alert(1)</string>", "", "", "" },
        { "file link", "<key>WebURL</key><string>file:///etc/passwd</string>", "", "", "" },
        { "program", "<key>WebURL</key><string>/usr/bin/xterm</string>", "", "", "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto document = PresetDocument::open (dictWith (row.body));
        const auto info = parser.readPackInfo (document.get());
        EXPECT_EQ (info.kind, 3);
        EXPECT_EQ (info.name, juce::String (row.packName));
        EXPECT_EQ (info.description, juce::String (row.description));
        EXPECT_EQ (info.webUrl.toString (false), juce::String (row.url));
    }

    // A null document still gives the same kind, with an empty name.
    const auto empty = parser.readPackInfo (nullptr);
    EXPECT_EQ (empty.kind, 3);
    EXPECT_TRUE (empty.name.isEmpty());
}
