/*
 * Tests the control editor overlay, which shows up to two rows, each editing one host parameter
 * through a text field with a unit label, an OK button and a default button. Each entry pairs a
 * host parameter with a ControlEditorEntry naming the kernel parameter, and optionally a custom
 * default, unit, display range and conversion functions. Text is parsed on Return or OK, written
 * to the host, and the overlay is hidden. Text that gives no acceptable value leaves the parameter
 * unchanged, keeps the overlay open and shows a reason label under the refusing row. Values are
 * read back as plain values through HostParameters.
 */
#include "tests/editor/EditorTestSupport.h"

#include "dsp/CobaltDriftParameterList.h"
#include "dsp/parameters/Parameter.h"
#include "editor/header/ControlEditorOverlay.h"
#include "processor/HostParameters.h"

using editortest::click;

namespace
{
// A kernel parameter with its host parameter, outside any processor.
struct TestParameter
{
    // parameter is declared before host, so it is built first and createHostParameter is handed a
    // constructed parameter; reordering the members would break that.
    TestParameter (const char* id, ParameterSpec spec, float defaultValue)
        : parameter (0, id, spec, defaultValue, 0), host (HostParameters::createHostParameter (parameter))
    {
    }

    // Both go through HostParameters in the parameter's own range, e.g. 2 on a 0 to 10 rate.
    float value() const { return HostParameters::getPlainValue (*host); }
    void set (float v) { HostParameters::setPlainValueNotifyingHost (*host, v); }

    Parameter parameter;
    std::unique_ptr<juce::RangedAudioParameter> host;
};

// Conversion functions in the form ControlEditorEntry takes: they change the value in place
// through the pointer and ignore the other arguments.
void doubleIt (float, float, float* v, std::uint64_t) { *v *= 2.0f; }
void halveIt (float, float, float* v, std::uint64_t) { *v *= 0.5f; }
} // namespace

TEST (ControlEditor, UnitsByParameterKind)
{
    struct Row
    {
        int kind, flags;
        juce::String unit;
    };

    using namespace ParameterKind;
    // Code point 0xb0, the degree sign, which both angle kinds show.
    const auto degree = juce::String::charToString (0xb0);
    // Kinds 12 and above have no name and no unit.
    const std::vector<Row> rows {
        { plain, 0, "" }, { integer, 0, "" }, { onOff, 0, "" }, { 12, 0, "" }, { 13, 0, "" }, { percentage, 0, "%" },
        { seconds, 0, "s" }, { milliseconds, 0, "ms" }, { angle, 0, degree }, { degrees, 0, degree },
        { rate, ParameterFlag::rateInHz, "Hz" }, { rate, 0, "ms" }, { logFrequency, 0, "Hz" }, { semitones, 0, "st" },
        { decibels, 0, "dB" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.kind);
        // A rate shows Hz only with the rateInHz flag; without it a rate is shown as a period in
        // ms.
        EXPECT_EQ (ControlEditorParameter::unitFor (row.kind, row.flags), row.unit);
    }

    // shortestText drops a needless fraction: 500 has no ".0", while 0.1 and -12.5 keep theirs.
    EXPECT_EQ (ControlEditorParameter::shortestText (500.0f), "500");
    EXPECT_EQ (ControlEditorParameter::shortestText (0.1f), "0.1");
    EXPECT_EQ (ControlEditorParameter::shortestText (-12.5f), "-12.5");
}

TEST (ControlEditor, RateShownAsAPeriodAndCustomRanges)
{
    ControlEditorOverlay overlay;
    overlay.setSize (720, 298);

    TestParameter rate ("Rate", ParameterSpec (0.0f, 10.0f, ParameterKind::rate, {}), 1.0f);
    // 2 on a rate without rateInHz is shown as its period: 1000 / 2 = 500 ms.
    rate.set (2.0f);
    overlay.setEntries ({ { rate.host.get(), ControlEditorEntry ("RATE", &rate.parameter) } });
    overlay.setVisible (true);

    auto& row = *overlay.rows[0];
    EXPECT_EQ (row.valueEditor.getText(), "500");
    EXPECT_EQ (row.unitLabel.getText(), "ms");
    EXPECT_EQ (row.nameLabel.getText(), "RATE");

    // Typing 250 ms goes back the other way: 1000 / 250 = 4.
    row.valueEditor.setText ("250", true);
    row.valueEditor.onReturnKey();
    EXPECT_NEAR (rate.value(), 4.0f, 1.0e-4f);
    EXPECT_FALSE (overlay.isVisible()) << "Return commits and closes like OK";

    TestParameter level ("Level", ParameterSpec (0.0f, 1.0f, ParameterKind::plain, {}), 0.5f);
    level.set (0.3f);
    // MIX shows the 0 to 1 parameter on a 0 to 100 scale: 0.3 appears as 30 and typing 25 writes
    // 0.25. TWICE passes halveIt as the to-normalised function and doubleIt as the from-normalised
    // one, so 0.3 appears as 0.6 and typing 0.8 writes 0.4.
    overlay.setEntries ({ { level.host.get(), ControlEditorEntry ("MIX", &level.parameter, 0.75f, "pc", 0.0f, 100.0f, nullptr, nullptr) },
                          { level.host.get(), ControlEditorEntry ("TWICE", &level.parameter, 0.1f, "", 0.0f, 1.0f, halveIt, doubleIt) } });
    overlay.setVisible (true);

    EXPECT_EQ (overlay.rows[0]->valueEditor.getText(), "30");
    EXPECT_EQ (overlay.rows[0]->unitLabel.getText(), "pc");
    EXPECT_EQ (overlay.rows[1]->valueEditor.getText(), "0.6") << "the from-normalised function converts for display";
    EXPECT_EQ (overlay.rows[1]->unitLabel.getText(), "") << "an empty custom unit falls back to the parameter's";

    overlay.rows[0]->valueEditor.setText ("25", true);
    click (overlay.rows[0]->okButton);
    EXPECT_NEAR (level.value(), 0.25f, 1.0e-6f);

    // Each OK hid the overlay, so it is shown again before the next row is used.
    overlay.setVisible (true);
    overlay.rows[1]->valueEditor.setText ("0.8", true);
    click (overlay.rows[1]->okButton);
    EXPECT_NEAR (level.value(), 0.4f, 1.0e-6f) << "the to-normalised function converts what is typed";

    overlay.setVisible (true);
    click (overlay.rows[0]->defaultButton);
    EXPECT_NEAR (level.value(), 0.75f, 1.0e-6f) << "the custom default is written as it stands";
    EXPECT_FALSE (overlay.isVisible());
}

TEST (ControlEditor, TextThatIsNoFiniteNumberWritesNothing)
{
    ControlEditorOverlay overlay;
    overlay.setSize (720, 298);
    TestParameter rate ("Rate", ParameterSpec (0.0f, 10.0f, ParameterKind::rate, {}), 1.0f);
    TestParameter flat ("Flat", ParameterSpec (0.0f, 1.0f, ParameterKind::plain, {}), 0.5f);
    rate.set (2.0f);
    flat.set (0.5f);

    struct Row
    {
        const char* name;
        juce::String text;
        bool flatRange;
    };

    // Every text here fails to parse except the last: 3 parses, but FLAT's range from 2 to 2 has
    // no width, and it is refused as well.
    const std::vector<Row> rows {
        { "letters", "abc", false }, { "empty", "", false }, { "overflow", "1e999", false }, { "nan", "nan", false },
        { "infinity", "inf", false }, { "trailing junk", "12abc", false },
        { "range without width", "3", true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);

        // Entries are set again for each row, so every row starts from a freshly filled overlay.
        if (row.flatRange)
            overlay.setEntries ({ { flat.host.get(), ControlEditorEntry ("FLAT", &flat.parameter, 0.0f, "", 2.0f, 2.0f, nullptr, nullptr) } });
        else
            overlay.setEntries ({ { rate.host.get(), ControlEditorEntry ("RATE", &rate.parameter) } });

        overlay.setVisible (true);
        overlay.rows[0]->valueEditor.setText (row.text, true);
        click (overlay.rows[0]->okButton);

        // Both parameters are checked in each row, so a stray write to the one not shown fails the
        // row too.
        EXPECT_TRUE (overlay.isVisible());
        EXPECT_FLOAT_EQ (rate.value(), 2.0f);
        EXPECT_FLOAT_EQ (flat.value(), 0.5f);
    }
}

TEST (ControlEditor, ReadsTypedUnitsAndSaysWhatItExpectedWhenItRefuses)
{
    // Uses the full parameter list so units and ranges come from the real parameters; one host is
    // made per parameter and kept by id.
    const CobaltDriftParameterList list;
    std::map<std::string, std::unique_ptr<juce::RangedAudioParameter>> hosts;
    for (auto* parameter : list.inOrder)
        hosts[parameter->id] = HostParameters::createHostParameter (*parameter);

    ControlEditorOverlay overlay;
    overlay.setSize (720, 298);
    // The rows exist before any entries are set; this row is reused by every open below.
    auto& row = *overlay.rows[0];

    // Finds the parameter by id, the last match winning, and shows it alone; an unknown id leaves
    // parameter null.
    const auto open = [&] (const std::string& id) {
        Parameter* parameter = nullptr;
        for (auto* p : list.inOrder)
            if (p->id == id)
                parameter = p;
        overlay.setEntries ({ { hosts[id].get(), ControlEditorEntry (juce::String (id), parameter) } });
        overlay.setVisible (true);
    };

    struct Row
    {
        const char* id;
        const char* text;
        float value;
    };
    // Every unit beside the field may be typed with the number; a number out of range is clamped.
    for (const auto& typed : { Row { "Attack", "20ms", 20.0f }, Row { "Attack", "1.0 s", 1000.0f }, Row { "OutputGain", "-3dB", -3.0f },
                               Row { "Cutoff", "1.5k", 1500.0f }, Row { "EffectDryWet", "25%", 25.0f },
                               Row { "Cutoff", "1500Hz", 1500.0f }, Row { "Lfo1FreeRate", "250ms", 4.0f },
                               Row { "Lfo1FreeRate", "0", 40.0f }, Row { "OutputGain", "12", 6.0f },
                               Row { "Ratio", "1:3", 5.0f }, Row { "Ratio", "3", 9.0f }, Row { "Ratio", "0,5", 6.0f },
                               Row { "Lfo1SyncRate", "1/8 T", 16.0f }, Row { "SequencerStepsPerBeat", "1/8t", 6.0f } })
    {
        // Worked cases: "1.0 s" is stored as 1000 ms; "250ms" on Lfo1FreeRate is stored as 4 =
        // 1000 / 250; "1.5k" reads as 1500; "0,5" reads the comma as a decimal point and lands on
        // 6, the same value as 1:2; "0" and "12" are clamped to 40 and 6.
        SCOPED_TRACE (std::string (typed.id) + " \"" + typed.text + "\"");
        open (typed.id);
        row.valueEditor.setText (typed.text, true);
        // Return must accept each of these and close the overlay, as OK does.
        row.valueEditor.onReturnKey();
        EXPECT_FALSE (overlay.isVisible());
        // Within a step of the host's grid (a thousandth of the control's travel) where it has one.
        EXPECT_NEAR (HostParameters::getPlainValue (*hosts[typed.id]), typed.value, std::abs (typed.value) * 0.01f);
    }

    // A ratio the knob does not offer is refused, and the reason names the ratios it does.
    open ("Ratio");
    editortest::setText (row.valueEditor, "3:2");
    row.valueEditor.onReturnKey();
    EXPECT_TRUE (row.isShowingRejected());
    EXPECT_EQ (overlay.reasonLabel.getText(), "Expected a ratio N:1 or 1:N with N from 1 to 8, e.g. 1:1 or 0.5");
    // 6 is what the "0,5" row stored; the refusal writes nothing.
    EXPECT_FLOAT_EQ (HostParameters::getPlainValue (*hosts["Ratio"]), 6.0f) << "1:2 stays";

    // Garbage keeps the editor open with its red frame and says, under the row, what it expected.
    HostParameters::setPlainValueNotifyingHost (*hosts["Attack"], 20.0f);
    open ("Attack");
    EXPECT_FALSE (overlay.reasonLabel.isVisible());
    // "20 dB" is a valid number with a unit that is not a time, and "-" and "--5" are a bare and a
    // doubled sign; all get the same time reason.
    for (const char* garbage : { "abc", "", "1e999", "NaN", "-", "--5", "20 dB" })
    {
        SCOPED_TRACE (garbage);
        editortest::setText (row.valueEditor, garbage);
        row.valueEditor.onReturnKey();
        EXPECT_TRUE (overlay.isVisible());
        EXPECT_TRUE (row.isShowingRejected());
        EXPECT_TRUE (overlay.reasonLabel.isVisible());
        EXPECT_EQ (overlay.reasonLabel.getText(), "Expected a time, e.g. 5ms or 2.5ms");
        EXPECT_GE (overlay.reasonLabel.getY(), row.getBottom()) << "the reason stands under the row";
        EXPECT_FLOAT_EQ (HostParameters::getPlainValue (*hosts["Attack"]), 20.0f);
    }

    editortest::type (row.valueEditor, "2");
    EXPECT_FALSE (overlay.reasonLabel.isVisible()) << "the next edit clears the reason with the red frame";

    // With two rows the reason stands under the row that refused, a long one on two lines.
    Parameter* attack = nullptr;
    Parameter* cutoff = nullptr;
    for (auto* p : list.inOrder)
        (p->id == "Attack" ? attack : p->id == "Cutoff" ? cutoff : p) = p;
    overlay.setEntries ({ { hosts["Attack"].get(), ControlEditorEntry ("ATTACK", attack) },
                          { hosts["Cutoff"].get(), ControlEditorEntry ("CUTOFF", cutoff) } });
    overlay.setVisible (true);
    // Only the second row refuses, so the reason must move to that row's column.
    editortest::setText (overlay.rows[1]->valueEditor, "loud");
    overlay.rows[1]->valueEditor.onReturnKey();
    EXPECT_EQ (overlay.reasonLabel.getText(), "Expected a frequency, e.g. 6000Hz or 1.5kHz");
    EXPECT_EQ (overlay.reasonLabel.getX(), overlay.rows[1]->getX());
    // At least two font heights tall, so the frequency reason wraps onto a second line in the
    // narrow row.
    EXPECT_GE (overlay.reasonLabel.getHeight(), 2 * (int) overlay.reasonLabel.getFont().getHeight());
    gui::writeSnapshot (overlay, "control-editor-reason-two-rows");
}

TEST (ControlEditor, LayoutForNoneOneTwoAndMoreEntries)
{
    ControlEditorOverlay overlay;
    overlay.setSize (720, 298);
    TestParameter a ("A", ParameterSpec (0.0f, 100.0f, ParameterKind::percentage, {}), 50.0f);

    overlay.setEntries ({});
    // With no entries the content area is empty, but the row components still exist, only hidden.
    EXPECT_TRUE (overlay.contentBounds.isEmpty());
    EXPECT_FALSE (overlay.rows[0]->isVisible());

    overlay.setEntries ({ { a.host.get(), ControlEditorEntry ("A", &a.parameter) } });
    // One entry: 288 px is left on each side, so the content is 144 wide.
    EXPECT_EQ (overlay.contentBounds.getWidth(), 720 - 2 * 288);
    EXPECT_TRUE (overlay.rows[0]->isVisible());
    EXPECT_FALSE (overlay.rows[1]->isVisible());

    const std::pair<juce::RangedAudioParameter*, ControlEditorEntry> entry { a.host.get(), ControlEditorEntry ("A", &a.parameter) };
    overlay.setEntries ({ entry, entry, entry });
    EXPECT_EQ (overlay.entries.size(), 2u) << "the first two of a longer list";
    // Two entries: 432 wide, 216 per row, row 1 starting at 144 + 216 = 360; 104 is (298 - 90) / 2
    // and 144 is (720 - 432) / 2, so the content is centred.
    EXPECT_EQ (overlay.contentBounds, juce::Rectangle<int> (144, 104, 432, 90));
    EXPECT_EQ (overlay.rows[1]->getBounds(), juce::Rectangle<int> (360, 104, 216, 90));
    EXPECT_EQ (overlay.rows[0]->getBounds(), juce::Rectangle<int> (144, 104, 216, 90));

    // The two-row and one-row layouts are snapshotted from the same overlay in turn.
    editortest::snapshot (overlay, "control-editor-two");
    overlay.setEntries ({ entry });
    editortest::snapshot (overlay, "control-editor-one");
}
