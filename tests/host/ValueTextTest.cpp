/*
 * Checks the bundle's edit controller the way a host's parameter field uses it: text typed in
 * becomes a normalised value, and a value becomes the text shown. Controller indexes the bundle's
 * parameter infos by their title, so each test can name a parameter and reach its ID. The first
 * test turns eleven evenly spaced values of each parameter into text and reads that text back. The
 * second checks units, case, spacing and alternative spellings, and also checks that text with no
 * matching value is refused.
 */
#include "HostFixture.h"
#include "Vst3EditController.h"

#include <cmath>
#include <map>

// What a DAW's parameter field does with typed text: the edit controller's text-to-value and
// value-to-text calls on the bundle, as a host makes them.

namespace
{
// Holds one edit controller on the bundle and a title-to-info map built from its parameter list.
struct Controller
{
    Controller() : vst3 (hosttest::bundle())
    {
        // If the controller is not ready the map stays empty, which is why each test asserts
        // isReady before it uses the map.
        if (vst3.isReady())
            for (const auto& info : vst3.parameters())
                infos[cdhost::Vst3EditController::title (info)] = info;
    }

    // at() throws std::out_of_range for a title the bundle does not list, so a misspelt ID in a
    // row fails that test instead of reading some other parameter.
    Steinberg::Vst::ParamID id (const juce::String& title) const { return infos.at (title).id; }
    std::optional<double> valueFor (const juce::String& title, const juce::String& text) const { return vst3.valueFor (id (title), text); }
    juce::String textFor (const juce::String& title, double normalised) const { return vst3.textFor (id (title), normalised); }

    cdhost::Vst3EditController vst3;
    std::map<juce::String, Steinberg::Vst::ParameterInfo> infos;
};
} // namespace

TEST (ValueTexts, EveryShownTextOfEveryParameterReadsBackAsItsValue)
{
    const Controller controller;
    ASSERT_TRUE (controller.vst3.isReady());
    // Two parameters with the same title would share one map entry and lower this count.
    ASSERT_EQ (controller.infos.size(), 81u) << "80 parameters and Bypass";

    int failures = 0, rows = 0;
    for (const auto& [title, info] : controller.infos)
    {
        for (int k = 0; k <= 10; ++k)
        {
            ++rows;
            // k runs from 0 to 10, giving v = 0.0, 0.1, …, 1.0, so both ends of every range are
            // covered.
            const auto v = k / 10.0;
            const auto shown = controller.textFor (title, v);
            const auto back = controller.valueFor (title, shown);
            SCOPED_TRACE (title + " at " + juce::String (v) + " shows \"" + shown + "\"");

            bool same = back.has_value();
            // For a stepped parameter the read-back may snap to the step the text names. With
            // stepCount 4, v = 0.3 shows the step at 0.25, and |0.25 − 0.3| × 4 = 0.2 ≤ 1 passes.
            if (same && info.stepCount > 0)
                // One step: the text names the step nearest the value.
                same = std::abs (*back - v) * info.stepCount <= 1.0 + 1.0e-9;
            else if (same)
                // As precise as the text: the value read back shows the same text.
                same = controller.textFor (title, *back) == shown;

            EXPECT_TRUE (same) << "read back as " << (back ? controller.textFor (title, *back) : juce::String ("refused"));
            // Counted beside the EXPECT so that the summary line reports every mismatch, not only
            // the first.
            failures += same ? 0 : 1;
        }
    }

    std::cout << "value texts read back: " << rows << " rows, " << failures << " failures\n";
    // 81 titles × 11 values = 891 rows; a title missing from the map would leave fewer.
    EXPECT_EQ (rows, 81 * 11);
}

TEST (ValueTexts, UnitsAreOptionalInAnyCaseAndSpacingAndGarbageIsRefused)
{
    const Controller controller;
    ASSERT_TRUE (controller.vst3.isReady());

    // The musician's spelling reads as the value the parameter's own text names.
    struct Spelling
    {
        const char* id;
        const char* typed;
        const char* shown;
    };
    // Each row types text, reads back a value, and compares the text that value shows. The shown
    // text need not echo what was typed: Release "5" shows "10ms", and Ratio "3" shows "3:1".
    for (const auto& row : { Spelling { "Attack", "1.0s", "1.0s" }, Spelling { "Attack", "1s", "1.0s" },
                             Spelling { "Attack", "1 S", "1.0s" }, Spelling { "Attack", "20ms", "20ms" },
                             Spelling { "Attack", "20 MS", "20ms" }, Spelling { "Attack", "20", "20ms" },
                             Spelling { "Release", "1.0s", "1.0s" }, Spelling { "Release", "5", "10ms" },
                             Spelling { "Lfo1FreeRate", "999ms", "999ms" }, Spelling { "Lfo1FreeRate", "2.0s", "2.0s" },
                             Spelling { "Lfo1FreeRate", "0.5 Hz", "2.0s" }, Spelling { "Lfo1FreeRate", "0ms", "25ms" },
                             Spelling { "OutputGain", "-3 dB", "-3dB" }, Spelling { "OutputGain", "-3db", "-3dB" },
                             Spelling { "OutputGain", "-3", "-3dB" }, Spelling { "OutputGain", "+40", "6dB" },
                             Spelling { "EffectDryWet", "25%", "25%" }, Spelling { "EffectDryWet", "25 %", "25%" },
                             Spelling { "Stereo", "90\xc2\xb0", "90\xc2\xb0" }, Spelling { "Stereo", "90 deg", "90\xc2\xb0" },
                             Spelling { "Ratio", "1:3", "1:3" }, Spelling { "Ratio", "3", "3:1" }, Spelling { "Ratio", "0,5", "1:2" }, Spelling { "Ratio", "2 : 6", "1:3" },
                             Spelling { "Lfo1SyncRate", "1/4", "1/4" }, Spelling { "Lfo1SyncRate", "1/8 T", "1/12" },
                             Spelling { "Lfo1SyncRate", "1/4.", "3/8" }, Spelling { "Lfo1SyncRate", "3", "16bars" },
                             Spelling { "Lfo1SyncRate", "2 bars", "2bars" }, Spelling { "SequencerStepsPerBeat", "1/8T", "1/8T" },
                             Spelling { "SequencerStepsPerBeat", "1/8 t", "1/8T" }, Spelling { "SequencerStepsPerBeat", "4bars", "4 bars" },
                             Spelling { "Lfo1Destination1", "NONE", "None" }, Spelling { "SequencerSnap", "on", "On" },
                             Spelling { "Bypass", "ON", "On" }, Spelling { "Bypass", "0", "Off" } })
    {
        const auto typed = juce::String::fromUTF8 (row.typed);
        SCOPED_TRACE (juce::String (row.id) + " \"" + typed + "\"");
        const auto value = controller.valueFor (row.id, typed);
        ASSERT_TRUE (value.has_value());
        EXPECT_EQ (controller.textFor (row.id, *value), juce::String::fromUTF8 (row.shown));
    }

    // Frequencies: k and kHz read as the same value as the number of Hz, within the host's grid.
    struct SameAs
    {
        const char* id;
        const char* typed;
        const char* plain;
    };
    // Compares the normalised values of two spellings rather than their texts, so the check is on
    // where each one lands on the host's grid.
    for (const auto& row : { SameAs { "Cutoff", "2k", "2000" }, SameAs { "Cutoff", "1.5kHz", "1500Hz" },
                             SameAs { "Cutoff", "1.5 KHZ", "1500 hz" }, SameAs { "Cutoff", "0.44k", "440" },
                             SameAs { "Lfo1FreeRate", "4 Hz", "250ms" } })
    {
        SCOPED_TRACE (juce::String (row.id) + " \"" + row.typed + "\"");
        const auto typed = controller.valueFor (row.id, row.typed);
        const auto plain = controller.valueFor (row.id, row.plain);
        ASSERT_TRUE (typed.has_value() && plain.has_value());
        EXPECT_DOUBLE_EQ (*typed, *plain);
    }
    // The top of the Cutoff range round-trips exactly, and "2k" is not read as 2 or 20.
    EXPECT_EQ (controller.textFor ("Cutoff", *controller.valueFor ("Cutoff", "20000")), "20000Hz");
    EXPECT_NE (controller.textFor ("Cutoff", *controller.valueFor ("Cutoff", "2k")), "20Hz");

    // A ratio the list does not hold is refused, not taken as some other ratio.
    for (const char* notListed : { "3:2", "1,5", "9" })
    {
        SCOPED_TRACE (notListed);
        EXPECT_FALSE (controller.valueFor ("Ratio", notListed).has_value());
    }

    // Garbage: the host hears a refusal, so the parameter keeps its value.
    for (const char* id : { "Attack", "Cutoff", "Ratio", "Lfo1SyncRate", "Lfo1Destination1", "SequencerSnap", "Bypass", "Step01Value" })
        for (const char* garbage : { "abc", "", "1e999", "NaN", "-", "--5", "inf", "12 parsecs" })
        {
            SCOPED_TRACE (juce::String (id) + " \"" + garbage + "\"");
            EXPECT_FALSE (controller.valueFor (id, garbage).has_value());
        }
}
