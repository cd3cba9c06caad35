/*
 * Tests the processor's host state block: a round trip of random parameter values into a new
 * instance, the block's layout and root attributes, and how a restore treats a missing preset, the
 * modified flag, damaged blocks, bad numbers, editor memory and the random seed. The helpers in
 * the anonymous namespace take plain values by id, build blocks from parsed XML or from raw text,
 * and move parameters off their defaults so that a restore that changed nothing would show. Each
 * test builds its own RecordingProcessor, so no test depends on another's state.
 */
#include "ProcessorTestSupport.h"
#include "processor/HostParameters.h"
#include "processor/HostState.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// Every host parameter's current plain value, by id.
std::map<juce::String, float> plainValues (PluginProcessor& processor)
{
    std::map<juce::String, float> values;
    // Only RangedAudioParameter entries are kept, keyed by paramID, so comparing two maps compares
    // every ranged parameter's value and also their ids and count.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->paramID] = HostParameters::getPlainValue (*ranged);
    return values;
}

juce::MemoryBlock stateOf (PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::MemoryBlock blockFromXml (const juce::String& xml)
{
    juce::MemoryBlock block;
    // The parse result is dereferenced directly, so callers pass only well-formed XML; malformed
    // text goes through blockFromText instead.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}

// A block in the framework's layout around any text.
juce::MemoryBlock blockFromText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    // Writes the magic, the UTF-8 byte count, the text and a closing zero byte. For a 10-byte text
    // the block is 8 + 10 + 1 = 19 bytes and the length field holds 10, which is size - 9, as
    // checked in BlockIsBinaryXmlWithPresetNameAndModifiedFlag.
    out.writeInt ((int) HostState::blockMagic);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

void setNormalised (PluginProcessor& processor, const juce::String& id, float normalised)
{
    // Takes a normalised value in 0..1, not a plain one.
    processor.parameterState.getParameter (id)->setValueNotifyingHost (normalised);
}

// Parameters whose values differ from the defaults, so a restore that ignores the block shows.
void moveAwayFromDefaults (PluginProcessor& processor)
{
    setNormalised (processor, "Amount", 0.8f);
    setNormalised (processor, "Cutoff", 0.3f);
    setNormalised (processor, "Ratio", 1.0f);
    setNormalised (processor, "SequencerSnap", 1.0f);
}
} // namespace

TEST (ProcessorState, RandomValuesSurviveANewInstance)
{
    // A fixed seed makes the chosen parameters and values the same on every run.
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> unit { 0.0f, 1.0f };

    RecordingProcessor source;
    auto& parameters = source.getParameters();
    // Guards the range of pick below, which runs from 0 to 80 for 81 parameters.
    ASSERT_EQ (parameters.size(), 81);

    std::uniform_int_distribution<int> pick { 0, parameters.size() - 1 };
    // Picks may repeat, so fewer than 20 distinct parameters may change.
    for (int i = 0; i < 20; ++i)
        parameters[pick (rng)]->setValueNotifyingHost (unit (rng));
    // Sets the flag explicitly, so the restore is checked to carry true and not just the default
    // false.
    source.presetManager->markModified();

    const auto block = stateOf (source);
    RecordingProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    const auto expected = plainValues (source);
    const auto actual = plainValues (restored);
    for (const auto& [id, value] : expected)
    {
        SCOPED_TRACE (id);
        auto* parameter = restored.parameterState.getParameter (id);
        // Equal within the 0.001 normalised grid of the parameters that have one.
        EXPECT_NEAR (parameter->convertTo0to1 (actual.at (id)), parameter->convertTo0to1 (value), 0.0011f);
        // Only ids that the kernel's list knows are checked there; the check shows that the
        // restore reached the kernel as well as the host parameters.
        if (const auto* kernelParameter = restored.kernel->parameters->findParameter (id.toStdString()))
        {
            EXPECT_FLOAT_EQ (restored.getParameterValue (kernelParameter->index), actual.at (id));
        }
    }
    EXPECT_TRUE (restored.presetManager->isModified());
    EXPECT_EQ (restored.getProgramName (0), source.getProgramName (0));

    // Saving again without changes gives the same block.
    EXPECT_EQ (stateOf (restored), block);
}

TEST (ProcessorState, BlockIsBinaryXmlWithPresetNameAndModifiedFlag)
{
    RecordingProcessor processor;
    const auto block = stateOf (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // The 8-byte header plus the closing zero make 9 bytes, so anything above 9 holds at least one
    // byte of text.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), HostState::blockMagic);
    // The length field counts only the text, not the header or the closing zero byte.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Parameters"));
    // Attribute order is checked as well: PresetName comes first, HasPresetBeenModified second.
    EXPECT_EQ (xml->getAttributeName (0), "PresetName");
    EXPECT_EQ (xml->getAttributeName (1), "HasPresetBeenModified");
    EXPECT_EQ (xml->getStringAttribute ("PresetName"), processor.getProgramName (0));
    // A new instance starts unmodified, so its block carries "0".
    EXPECT_EQ (xml->getStringAttribute ("HasPresetBeenModified"), "0");
    // One PARAM child per host parameter, the same 81 as in the round trip test.
    EXPECT_EQ (xml->getNumChildElements(), 81);

    // A parameter change marks the preset modified, and the block says so.
    setNormalised (processor, "Amount", 0.25f);
    const auto changedBlock = stateOf (processor);
    const auto changed = juce::AudioProcessor::getXmlFromBinary (changedBlock.getData(), (int) changedBlock.getSize());
    EXPECT_EQ (changed->getStringAttribute ("HasPresetBeenModified"), "1");
}

TEST (ProcessorState, WithoutALoadedPresetTheBlockNamesDefaultAndRestoresIt)
{
    RecordingProcessor processor;
    // The test treats an empty name as leaving no preset loaded, and the block then names Default.
    processor.presetManager->loadPresetByName ({}, false);
    const auto block = stateOf (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    EXPECT_EQ (xml->getStringAttribute ("PresetName"), "Default");

    // The library's lookup ignores case, so the block reselects the DEFAULT preset.
    RecordingProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    // The library reports its own spelling, but the name read from the block is kept as written.
    EXPECT_EQ (restored.presetManager->getLoadedPresetName(), "DEFAULT");
    EXPECT_EQ (restored.presetManager->getRestoredPresetName(), "Default");
}

TEST (ProcessorState, RestoredModifiedFlagWinsOverTheRestoreItself)
{
    // The restore itself changes Amount, which would mark the preset modified; running both flag
    // values shows that the flag read from the block decides in each case.
    for (const bool modified : { true, false })
    {
        SCOPED_TRACE (modified);
        RecordingProcessor processor;
        const auto block = blockFromXml (juce::String ("<Parameters PresetName=\"Default\" HasPresetBeenModified=\"")
                                         + (modified ? "1" : "0") + "\"><PARAM id=\"Amount\" value=\"75\"/></Parameters>");
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.presetManager->isModified(), modified);
        // Index 2 is read as Amount's kernel slot, as in the thread test; 75 is a plain value, not
        // a normalised one.
        EXPECT_NEAR (processor.getParameterValue (2), 75.0f, 1.0e-3f);
    }
}

TEST (ProcessorState, HostileBlocksLeaveThePreviousValues)
{
    RecordingProcessor processor;
    moveAwayFromDefaults (processor);
    const auto before = plainValues (processor);
    // Serves as a valid source for header bytes and for the blocks edited below.
    const auto good = stateOf (processor);

    std::mt19937 rng { 1234 };
    std::vector<std::pair<std::string, juce::MemoryBlock>> rows;
    rows.push_back ({ "empty", {} });

    juce::MemoryBlock randomBytes (4096);
    for (size_t i = 0; i < randomBytes.getSize(); ++i)
        randomBytes[i] = (char) (rng() & 0xff);
    rows.push_back ({ "random bytes", randomBytes });

    auto randomAfterHeader = randomBytes;
    // Copies in a valid magic and length, so the reader gets past the header check and meets
    // random text.
    randomAfterHeader.copyFrom (good.getData(), 0, 8);
    rows.push_back ({ "random bytes after a valid header", randomAfterHeader });

    // A header alone, with no text and no closing byte.
    rows.push_back ({ "eight bytes", juce::MemoryBlock (good.getData(), 8) });
    // Half a block: the length field claims more bytes than the block holds.
    rows.push_back ({ "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2) });

    auto zeroLength = good;
    // Overwrites the four length bytes at offset 4 with zeros.
    zeroLength.copyFrom ("\0\0\0\0", 4, 4);
    rows.push_back ({ "length field 0", zeroLength });

    auto negativeLength = good;
    // The field is little-endian, so 0x80 in its fourth byte is the top byte, and the field reads
    // as a negative int.
    negativeLength.copyFrom ("\0\0\0\x80", 4, 4);
    rows.push_back ({ "length field with the top bit set", negativeLength });

    // Well-formed XML whose root is not Parameters, so no PARAM in it may be applied.
    rows.push_back ({ "another root", blockFromXml ("<Other><PARAM id=\"Amount\" value=\"10\"/></Other>") });
    rows.push_back ({ "entity declarations",
                      blockFromText ("<!DOCTYPE p [<!ENTITY a \"10\">]><Parameters><PARAM id=\"Amount\" value=\"&a;\"/></Parameters>") });
    rows.push_back ({ "unclosed element", blockFromText ("<Parameters><PARAM id=\"Amount\" value=\"10\"") });
    rows.push_back ({ "processing instruction then text",
                      blockFromText ("<Parameters><?x?>a<PARAM id=\"Amount\" value=\"10\"/></Parameters>") });
    rows.push_back ({ "reference running into the end", blockFromText ("<Parameters><PARAM id=\"Amount\" value=\"10\"/>&#x6") });
    rows.push_back ({ "name past U+10FFFF",
                      blockFromText ("<Parameters PresetName=\"&#x80FD5D;\"><PARAM id=\"Amount\" value=\"10\"/></Parameters>") });
    // 32 nested a elements inside the Parameters root give 33 levels.
    rows.push_back ({ "33 levels deep", blockFromText ("<Parameters><PARAM id=\"Amount\" value=\"10\"/>"
                                                       + juce::String::repeatedString ("<a>", 32) + juce::String::repeatedString ("</a>", 32)
                                                       + "</Parameters>") });

    for (const auto& [name, block] : rows)
    {
        SCOPED_TRACE (name);
        // Every row must leave the values that were moved away from the defaults in place, so a
        // partial or default-resetting restore fails here.
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (plainValues (processor), before);
    }

    // Null data with a non-zero size.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (plainValues (processor), before);
}

TEST (ProcessorState, InvalidValuesTakeDefaultsAndOutOfRangeValuesAreClamped)
{
    RecordingProcessor processor;
    moveAwayFromDefaults (processor);
    const auto block = blockFromXml ("<Parameters>"
                                     "<PARAM id=\"Amount\" value=\"nan\"/>"
                                     "<PARAM id=\"Cutoff\" value=\"inf\"/>"
                                     "<PARAM id=\"Ratio\" value=\"12abc\"/>"
                                     "<PARAM id=\"OutputGain\" value=\"1e30\"/>"
                                     "<PARAM id=\"Fine\" value=\"-400\"/>"
                                     "<PARAM id=\"Attack\" value=\" 250 \"/>"
                                     "<PARAM id=\"NoSuchParameter\" value=\"1\"/>"
                                     "<PARAM value=\"3\"/>"
                                     "</Parameters>");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    const auto values = plainValues (processor);
    // NaN does not keep the moved 0.8 normalised value; the parameter falls back to the value
    // expected here.
    EXPECT_EQ (values.at ("Amount"), 0.0f);
    EXPECT_NEAR (values.at ("Cutoff"), 6000.0f, 60.0f);
    EXPECT_EQ (values.at ("Ratio"), 7.0f);
    // SequencerSnap is absent from the block and does not keep the 1.0 it was moved to.
    EXPECT_EQ (values.at ("SequencerSnap"), 0.0f);
    // 1e30 is finite but out of range, so it is clamped to the top of the range, 6, rather than
    // rejected.
    EXPECT_EQ (values.at ("OutputGain"), 6.0f);
    EXPECT_EQ (values.at ("Fine"), -50.0f);
    // Spaces around the number are accepted here.
    EXPECT_NEAR (values.at ("Attack"), 250.0f, 1.0e-3f);
    for (const auto& [id, value] : values)
        EXPECT_TRUE (std::isfinite (value)) << id;
    // The unknown id and the element without an id add no nodes to the tree, which keeps one child
    // per parameter.
    EXPECT_EQ (processor.parameterState.state.getNumChildren(), 81);
}

TEST (ProcessorState, NumbersAreReadWhole)
{
    struct Row
    {
        const char* text;
        bool accepted;
        float value;
    };
    // Every case must be read in whole: a trailing character, a comma, an embedded space, a
    // non-finite value or a result beyond float range is refused. The last three rows carry
    // exponents far past float range.
    for (const auto& row : { Row { "0.5", true, 0.5f }, Row { "-12", true, -12.0f }, Row { "1e3", true, 1000.0f },
                             Row { "", false, 0 }, Row { "nan", false, 0 }, Row { "-inf", false, 0 },
                             Row { "1,5", false, 0 }, Row { "7 8", false, 0 }, Row { "1e39", false, 0 },
                             Row { "1e9999999999", false, 0 }, Row { "0.5e4294967297", false, 0 }, Row { "2e4294967299", false, 0 } })
    {
        SCOPED_TRACE (row.text);
        float value = 0.0f;
        EXPECT_EQ (HostState::parseFiniteNumber (row.text, value), row.accepted);
        // The value is only checked when the text is accepted; on refusal its content is not part
        // of the contract.
        if (row.accepted)
        {
            EXPECT_EQ (value, row.value);
        }
    }
}

TEST (ProcessorState, EditorMemoryIsNotPartOfTheState)
{
    RecordingProcessor processor;
    EXPECT_EQ (processor.editorPageIndex, 0);
    EXPECT_FALSE (processor.editorSizeSaved);
    EXPECT_EQ (processor.editorWidth, -1.0f);
    EXPECT_EQ (processor.editorHeight, -1.0f);

    processor.editorPageIndex = 2;
    processor.editorSizeSaved = true;
    processor.editorWidth = 900.0f;
    processor.editorHeight = 500.0f;
    const auto block = stateOf (processor);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    // A restore into the same instance leaves the editor fields as they were set.
    EXPECT_EQ (processor.editorPageIndex, 2);
    EXPECT_EQ (processor.editorWidth, 900.0f);

    RecordingProcessor reloaded;
    reloaded.setStateInformation (block.getData(), (int) block.getSize());
    // A new instance keeps its initial values, which shows the block carries no editor fields.
    EXPECT_EQ (reloaded.editorPageIndex, 0);
    EXPECT_FALSE (reloaded.editorSizeSaved);
    EXPECT_EQ (reloaded.editorWidth, -1.0f);
}

TEST (ProcessorState, EachInstanceKeepsItsRandomSeedAndAStateWithoutOneGetsANewSeed)
{
    RecordingProcessor first, second;
    const auto seedOf = [] (RecordingProcessor& p) { return p.kernel->randomSeed.load(); };
    // Each new instance draws its own seed.
    EXPECT_NE (seedOf (first), seedOf (second));

    // The seed travels with the state, as a root attribute beside the others.
    const auto block = stateOf (first);
    RecordingProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (seedOf (restored), seedOf (first));

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    struct Row
    {
        const char* name;
        const char* seed; // null: no attribute, as from an older version
        bool kept;
    };
    // Only a plain decimal in the unsigned 32-bit range is kept; a missing, empty, signed, padded,
    // suffixed or too large value makes the instance draw a new seed.
    const Row rows[] = { { "no seed", nullptr, false },        { "empty", "", false },
                         { "negative", "-1", false },          { "beyond 32 bits", "4294967296", false },
                         { "not a number", "12abc", false },   { "padded", " 5", false },
                         { "the largest", "4294967295", true } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Edits a copy, so every row starts from the first instance's saved root.
        auto edited = *xml;
        edited.removeAttribute ("RandomSeed");
        if (row.seed != nullptr)
            edited.setAttribute ("RandomSeed", row.seed);
        // Moves Amount off the saved value, so the check below proves the edited block was
        // applied.
        setNormalised (restored, "Amount", 0.1f);
        const auto editedBlock = blockFromXml (edited.toString());
        restored.setStateInformation (editedBlock.getData(), (int) editedBlock.getSize());

        // The rest of the state is read all the same.
        EXPECT_EQ (plainValues (restored), plainValues (first));
        // The kept row must take the exact largest value; the others must not end up with the
        // first instance's seed.
        if (row.kept)
            EXPECT_EQ (seedOf (restored), 4294967295u);
        else
            EXPECT_NE (seedOf (restored), seedOf (first));
        // The next restore starts from the first instance's seed again.
        restored.setStateInformation (block.getData(), (int) block.getSize());
    }
}
