#include <gtest/gtest.h>

#include "dsp/CobaltDriftParameterList.h"
#include "dsp/parameters/ParameterText.h"
#include "dsp/parameters/SyncRateParameter.h"

#include <cmath>
#include <optional>

namespace
{
const Parameter& byId (const ParameterList& list, const std::string& id)
{
    for (const auto* parameter : list.inOrder)
        if (parameter->id == id)
            return *parameter;
    throw std::runtime_error ("no parameter " + id);
}

struct ReadRow
{
    const char* id;
    const char* text;
    std::optional<float> value; // nothing: the text names no value
};
} // namespace

TEST (ParameterTextRule, EveryUnitSpellingReadsAsTheParametersOwnUnit)
{
    const CobaltDriftParameterList list;
    const std::vector<ReadRow> rows {
        // Times: ms and s, any case, with or without a blank; a bare number is in the parameter's own unit.
        { "Attack", "20", 20.0f }, { "Attack", "20ms", 20.0f }, { "Attack", "20 MS", 20.0f }, { "Attack", "1.0s", 1000.0f },
        { "Attack", "1s", 1000.0f }, { "Attack", ".5 S", 500.0f }, { "Release", "1.0s", 1000.0f }, { "Release", "+250ms", 250.0f },
        // A rate shown as a period reads a period; Hz and kHz read a frequency.
        { "Lfo1FreeRate", "999ms", 1000.0f / 999.0f }, { "Lfo1FreeRate", "2.0s", 0.5f }, { "Lfo1FreeRate", "250", 4.0f },
        { "Lfo1FreeRate", "4 Hz", 4.0f }, { "Lfo1FreeRate", "0.01khz", 10.0f }, { "Lfo1FreeRate", "0ms", 40.0f },
        { "Lfo1FreeRate", "1000s", 0.015625f },
        // Frequencies.
        { "Cutoff", "2k", 2000.0f }, { "Cutoff", "1.5kHz", 1500.0f }, { "Cutoff", "1.5 KHZ", 1500.0f }, { "Cutoff", "440hz", 440.0f },
        { "Cutoff", "6000", 6000.0f }, { "Cutoff", "50k", 20000.0f },
        // Levels, percentages, angles.
        { "OutputGain", "-3 dB", -3.0f }, { "OutputGain", "-3dB", -3.0f }, { "OutputGain", "-6", -6.0f }, { "OutputGain", "-99", -12.0f },
        { "EffectDryWet", "25%", 25.0f }, { "EffectDryWet", "25 %", 25.0f }, { "EffectDryWet", "150", 100.0f },
        { "Stereo", "90\xc2\xb0", 90.0f }, { "Stereo", "-45 deg", -45.0f }, { "Stereo", "1e3", 180.0f },
        { "Waveform", ".50", 0.5f }, { "Waveform", "1.", 1.0f }, { "Waveform", "5e-1", 0.5f },
        // A decimal comma reads as a point, with or without a unit.
        { "Waveform", "0,5", 0.5f }, { "Attack", "1,5", 1.5f }, { "Attack", "0,02s", 20.0f }, { "Attack", "0,02 S", 20.0f },
        { "Cutoff", "1,5kHz", 1500.0f }, { "OutputGain", "-1,5 dB", -1.5f }, { "EffectDryWet", ",5%", 0.5f },
        { "Lfo1FreeRate", "2,5 Hz", 2.5f }, { "SequencerLength", "4,4", 4.0f }, { "Attack", "1,5,5", std::nullopt },
        { "Attack", "1.5,5", std::nullopt }, { "Attack", ",", std::nullopt },
        // The minus sign, the dashes and hyphens text tools type in its place, and the small and
        // full-width forms, before the number and in its exponent.
        { "OutputGain", "\xe2\x88\x92" "6 dB", -6.0f }, { "OutputGain", "\xe2\x80\x93" "3dB", -3.0f },
        { "OutputGain", "\xe2\x80\x92" "1,5", -1.5f }, { "Stereo", "\xe2\x80\x90" "45\xc2\xb0", -45.0f },
        { "Stereo", "\xe2\x80\x91" "45", -45.0f }, { "Stereo", "\xef\xb9\xa3" "90", -90.0f }, { "Stereo", "\xef\xbc\x8d" "90", -90.0f },
        { "Waveform", "5e\xe2\x88\x92" "1", 0.5f }, { "OutputGain", "\xe2\x88\x92\xe2\x88\x92" "6", std::nullopt },
        { "OutputGain", "\xe2\x80\x94" "6", std::nullopt },
        // Lists: an item's own text (any case, blanks), an equal ratio or note length, or a bare position.
        // Ratios take a bare number as that ratio to 1, to the digits typed; one not listed names nothing.
        { "Ratio", "1:3", 5.0f }, { "Ratio", "2:6", 5.0f }, { "Ratio", "2", 8.0f }, { "Ratio", "3", 9.0f }, { "Ratio", "1", 7.0f },
        { "Ratio", "0.5", 6.0f }, { "Ratio", "0,5", 6.0f }, { "Ratio", ".50", 6.0f }, { "Ratio", "8", 14.0f }, { "Ratio", "2.0", 8.0f },
        { "Ratio", "0.33", 5.0f }, { "Ratio", "0,143", 1.0f }, { "Ratio", "0.125", 0.0f }, { "Ratio", "5e-1", 6.0f },
        { "Ratio", "1,5", std::nullopt }, { "Ratio", "3:2", std::nullopt }, { "Ratio", "0.4", std::nullopt },
        { "Ratio", "9", std::nullopt }, { "Ratio", "99", std::nullopt }, { "Ratio", "0", std::nullopt }, { "Ratio", "-2", std::nullopt },
        { "Ratio", "2 st", std::nullopt },
        { "Lfo1SyncRate", "1/4", 12.0f }, { "Lfo1SyncRate", "1/8 T", 16.0f }, { "Lfo1SyncRate", "1/4.", 9.0f },
        { "Lfo1SyncRate", "1/8D", 13.0f }, { "Lfo1SyncRate", "1/2T", 10.0f }, { "Lfo1SyncRate", "3/8", 9.0f },
        { "Lfo1SyncRate", "1bar", 7.0f }, { "Lfo1SyncRate", "4 Bars", 5.0f }, { "Lfo1SyncRate", "3", 3.0f },
        { "SequencerStepsPerBeat", "1/8t", 6.0f }, { "SequencerStepsPerBeat", "4bars", 0.0f }, { "SequencerStepsPerBeat", "1/4", 4.0f },
        { "SequencerStepsPerBeat", "2", 2.0f },
        { "Lfo1Destination1", "none", 0.0f }, { "Lfo1Destination1", "1", 1.0f },
        { "SequencerSnap", "on", 1.0f }, { "SequencerSnap", "OFF", 0.0f }, { "SequencerSnap", "0.6", 1.0f }, { "SequencerSnap", "7", 1.0f },
        { "SequencerLength", "4.4", 4.0f }, { "SequencerLength", "40", 16.0f },
        // Units that are not the parameter's own, and notes not in the list, name nothing.
        { "Attack", "20 dB", std::nullopt }, { "Cutoff", "2 ms", std::nullopt }, { "EffectDryWet", "25 Hz", std::nullopt },
        { "Lfo1SyncRate", "1/5", std::nullopt }, { "Ratio", "1:9", std::nullopt }, { "Ratio", "1/4", std::nullopt },
        { "SequencerSnap", "maybe", std::nullopt }, { "SequencerLength", "4 st", std::nullopt },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (row.id) + " \"" + row.text + "\"");
        const auto value = byId (list, row.id).valueFromText (row.text);
        ASSERT_EQ (value.has_value(), row.value.has_value());
        if (row.value)
        {
            EXPECT_NEAR (*value, *row.value, std::abs (*row.value) * 1.0e-5f);
        }
    }
}

TEST (ParameterTextRule, GarbageNamesNoValueAndTheReasonGivesAnExampleThatReadsBack)
{
    const CobaltDriftParameterList list;
    for (const auto* parameter : list.inOrder)
    {
        SCOPED_TRACE (parameter->id);
        for (const char* garbage : { "abc", "", "   ", "1e999", "-1e999", "NaN", "nan", "inf", "-", "--5", "+-5", ".", "0x10", "5 5", "ms",
                                     "\xe2\x88\x92", "+\xe2\x88\x92" "5" })
            EXPECT_FALSE (parameter->valueFromText (garbage).has_value()) << "\"" << garbage << "\"";

        // The first example in the reason is the default's own text, so it must read back as the
        // default; a second one shows the decimals' form and must read as well.
        const auto reason = parameter->expectedText();
        const auto examples = reason.substr (reason.find ("e.g. ") == std::string::npos ? reason.size() : reason.find ("e.g. ") + 5);
        if (! examples.empty())
        {
            const auto or_ = examples.find (" or ");
            const auto value = parameter->valueFromText (examples.substr (0, or_));
            ASSERT_TRUE (value.has_value()) << reason;
            EXPECT_EQ (parameter->getText (*value), parameter->getText (parameter->defaultValue)) << reason;
            if (or_ != std::string::npos)
            {
                const auto decimal = examples.substr (or_ + 4);
                EXPECT_NE (decimal.find ('.'), std::string::npos) << reason;
                EXPECT_TRUE (parameter->valueFromText (decimal).has_value()) << reason;
            }
        }
    }

    EXPECT_EQ (byId (list, "Attack").expectedText(), "a time, e.g. 5ms or 2.5ms");
    EXPECT_EQ (byId (list, "Cutoff").expectedText(), "a frequency, e.g. 6000Hz or 1.5kHz");
    EXPECT_EQ (byId (list, "Ratio").expectedText(), "a ratio N:1 or 1:N with N from 1 to 8, e.g. 1:1 or 0.5");
    EXPECT_EQ (byId (list, "Lfo1SyncRate").expectedText(), "a note length, e.g. 1/2");
}

TEST (ParameterTextRule, AListOfUnevenRatiosReadsNumbersToTheDigitsTypedAndNamesItsRatios)
{
    ParameterSpec spec (0, 3, ParameterKind::integer, {});
    spec.labels = { "1:2", "1:1", "3:2", "5:3" };
    const Parameter ratios (0, "Ratios", spec, 1, 0);

    // "2" stands for 1.5 up to 2.5: 5:3 is the nearest ratio in there; "2.0" for 1.95 up to 2.05.
    const std::vector<ReadRow> rows { { "Ratios", "1.5", 2.0f },      { "Ratios", "6:4", 2.0f },          { "Ratios", "1.67", 3.0f },
                                      { "Ratios", "1.7", 3.0f },      { "Ratios", "2", 3.0f },            { "Ratios", "2.0", std::nullopt },
                                      { "Ratios", "1.6", std::nullopt }, { "Ratios", "3", std::nullopt } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const auto value = ratios.valueFromText (row.text);
        ASSERT_EQ (value.has_value(), row.value.has_value());
        if (row.value)
        {
            EXPECT_EQ (*value, *row.value);
        }
    }
    EXPECT_EQ (ratios.expectedText(), "one of the ratios 1:2, 1:1, 3:2, 5:3, e.g. 1:1 or 0.5");
}
