/*
 * Tests the filter display containers. DoubleFilterContainer is checked for its two handle shades,
 * for the on/off switches it hands to its view, and for host changes that show only at the next
 * refresh. It is also checked for clicks that make one write, for a right-click editor request,
 * and for binding when some of a filter's parameters are absent. PhaserViewContainer is checked
 * for its grid and notch maths, for drags that move the frequency in notes as one write and one
 * undo step, and for writing nothing when it has no width or no host parameter.
 */
#include "tests/ui/containers/TestProcessorFixture.h"

#include "dsp/maths/NoteScale.h"
#include "ui/containers/DoubleFilterContainer.h"
#include "ui/containers/OnOffContainer.h"
#include "ui/containers/PhaserViewContainer.h"

#include <cmath>

namespace containers
{
using FilterDisplayTest = TestProcessorTest;

namespace
{
// Builds one filter's parameter set. Any of the four may be null: the second test passes nulls to
// leave a filter without resonance, gain or switch.
FilterParameterSet setOf (Parameter* frequency, Parameter* resonance, Parameter* gain, Parameter* enable)
{
    FilterParameterSet set;
    set.frequency = frequency;
    set.resonance = resonance;
    set.gain = gain;
    set.enable = enable;
    return set;
}
} // namespace

//==============================================================================
TEST_F (FilterDisplayTest, DoubleFilterShadesSwitchesAndRightClick)
{
    DoubleFilterContainer filters (setOf (kernelParameter (T::Filter1Cutoff), kernelParameter (T::Filter1Res), kernelParameter (T::Filter1Gain), kernelParameter (T::Filter1Enable)),
                                   setOf (kernelParameter (T::Filter2Cutoff), kernelParameter (T::Filter2Res), kernelParameter (T::Filter2Gain), kernelParameter (T::Filter2Enable)),
                                   "Filters");
    auto& view = *filters.view;
    EXPECT_EQ (view.handleColourA, juce::Colour (0xff2ac3f9)) << "lighter shade of the default accent";
    EXPECT_EQ (view.handleColourB, juce::Colour (0xff0099ce)) << "darker shade";
    ASSERT_NE (filters.switchA, nullptr);
    ASSERT_NE (filters.switchB, nullptr);
    EXPECT_EQ (view.switchA, filters.switchA.get()) << "shown in the view";
    EXPECT_EQ (view.switchB, filters.switchB.get());
    EXPECT_EQ (filters.switchA->accentColour, juce::Colour (0xff2ac3f9));
    EXPECT_EQ (filters.switchB->accentColour, juce::Colour (0xff0099ce));
    EXPECT_EQ (DoubleFilterContainer::darkerShade (juce::Colour (0x80ffffff)), juce::Colour (0x80d4d4d4)) << "alpha kept";

    placed (filters, 400, 200).attach (parameterState());
    filters.refresh();
    // After attach and refresh, filter 1 reads as on and filter 2 as off, taken from the parameter
    // values at that point.
    EXPECT_TRUE (view.enabledA.load());
    EXPECT_FALSE (view.enabledB.load());
    EXPECT_FALSE (filters.switchB->button->getToggleState());
    // With every parameter of both sets given, every live-value entry is bound.
    for (size_t i = 0; i < view.liveValues.size(); ++i)
        EXPECT_NE (view.liveValues[i], nullptr) << i;

    // The high-pass switch, from the host: flag and button follow at the next refresh.
    setPlain (T::Filter2Enable, 1.0f);
    // The enabled flag is already set before any refresh, while the button still shows off.
    EXPECT_TRUE (view.enabledB.load());
    EXPECT_FALSE (filters.switchB->button->getToggleState()) << "the listener touches no component";
    filters.refresh();
    EXPECT_TRUE (filters.switchB->button->getToggleState()) << "the switches are refreshed with the rest";

    // A click on the switch is one write and one undo step.
    forgetHistory();
    WriteCounter writes (host (T::Filter1Enable));
    filters.switchA->button->triggerClick();
    gui::pumpMessages (0);
    EXPECT_EQ (writes.writes, 1);
    // Filter 1's switch was on, so one click turns its parameter to 0.
    EXPECT_EQ (plain (T::Filter1Enable), 0.0f);
    EXPECT_EQ (undoSteps(), 1);

    EditorRequests editor;
    filters.delegate = &editor;
    // The right click yields one request that lists only the two cutoffs, filter 2's before filter
    // 1's, with upper-case labels.
    gui::click (filters, { 20.0f, 60.0f }, gui::Button::right);
    ASSERT_EQ (editor.requests.size(), 1u);
    ASSERT_EQ (editor.requests[0].size(), 2u) << "frequencies only";
    EXPECT_EQ (editor.requests[0][0].parameter, kernelParameter (T::Filter2Cutoff)) << "filter 2 first";
    EXPECT_EQ (editor.requests[0][0].label, "FILTER2 CUTOFF");
    EXPECT_EQ (editor.requests[0][1].parameter, kernelParameter (T::Filter1Cutoff));
}

TEST_F (FilterDisplayTest, DoubleFilterBindsEveryRangeThatExists)
{
    // Filter 1 without gain or switch, filter 2 with a lone gain: each range is bound on its own.
    DoubleFilterContainer filters (setOf (kernelParameter (T::Filter1Cutoff), kernelParameter (T::Filter1Res), nullptr, nullptr),
                                   setOf (kernelParameter (T::Filter2Cutoff), nullptr, kernelParameter (T::Filter2Gain), nullptr), "Filters");
    auto& view = *filters.view;
    EXPECT_EQ (filters.switchA, nullptr);
    EXPECT_EQ (filters.switchB, nullptr);
    EXPECT_EQ (view.switchA, nullptr);
    EXPECT_EQ (view.switchB, nullptr);
    placed (filters, 400, 200).attach (parameterState());
    // Each host entry is bound or left null on its own: filter 2's gain is found even though its
    // resonance is absent.
    EXPECT_EQ (view.hostB[DoubleFilterView::gainEntry], &host (T::Filter2Gain));
    EXPECT_EQ (view.hostB[DoubleFilterView::resonanceEntry], nullptr);
    EXPECT_EQ (view.hostA[DoubleFilterView::gainEntry], nullptr);
    EXPECT_TRUE (view.enabledA.load() && view.enabledB.load()) << "a filter without a switch is on";
    // The six live values run frequency, resonance, gain for filter 1 (0 to 2), then the same for
    // filter 2 (3 to 5). Entries 2 and 4 are therefore the missing gain and resonance.
    EXPECT_EQ (view.liveValues[2], nullptr);
    EXPECT_EQ (view.liveValues[4], nullptr);
    EXPECT_EQ (view.liveValues[5], slot (T::Filter2Gain));

    // The first refresh may repaint, so the counter is reset before a second refresh, which must
    // find nothing new.
    auto& repaints = RepaintCounter::install (view);
    filters.refresh();
    repaints.repaints = 0;
    filters.refresh();
    EXPECT_EQ (repaints.repaints, 0) << "nothing changed";

    struct Row
    {
        const char* name;
        std::function<void()> change;
    };
    // Each change, whether to a host parameter or to a live-value slot, must cause no repaint by
    // itself and exactly one at the next refresh.
    const Row rows[] = {
        { "filter 2's lone gain", [this] { setPlain (T::Filter2Gain, 6.0f); } },
        { "filter 1's cutoff", [this] { setPlain (T::Filter1Cutoff, 5000.0f); } },
        { "a live value", [this] { slot (T::Filter1Res)->store (2.0f); } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        repaints.repaints = 0;
        row.change();
        EXPECT_EQ (repaints.repaints, 0);
        filters.refresh();
        EXPECT_EQ (repaints.repaints, 1);
    }
    // A cutoff of 5000 on the 20..20000 scale gives (5000 - 20) / 19980 ≈ 0.249.
    EXPECT_NEAR (view.proportionA[0].load(), (5000.0f - 20.0f) / 19980.0f, 1e-3f);

    // Dragging filter 1's handle to the left edge: one undo step.
    forgetHistory();
    gui::render (filters);
    gui::mouseDown (view, view.handleA.toFloat());
    // Dragging the handle to x = 0 takes the cutoff to the bottom of its range, 20, as one undo
    // step.
    gui::mouseDrag (view, { 0.0f, (float) view.handleA.y });
    gui::mouseUp (view, { 0.0f, (float) view.handleA.y });
    EXPECT_NEAR (plain (T::Filter1Cutoff), 20.0f, 0.5f);
    EXPECT_EQ (undoSteps(), 1);
}

//==============================================================================
TEST_F (FilterDisplayTest, PhaserGridAndNotchPlaces)
{
    struct Row
    {
        float frequency, proportion;
    };
    // The points include 30000 and 5, beyond 20000 and below 20, which clamp to 1 and 0.
    for (auto row : { Row { 1000.0f, 0.5617f }, Row { 20.0f, 0.0199f }, Row { 10000.0f, 0.8806f }, Row { 20000.0f, 0.9766f },
                      Row { 30000.0f, 1.0f }, Row { 5.0f, 0.0f } })
    {
        SCOPED_TRACE (row.frequency);
        EXPECT_NEAR (PhaserViewContainer::gridProportion (row.frequency, 13, 138), row.proportion, 1e-4f);
    }

    // One notch sits on its note; a depth of 24 leaves the spread as it is, each further 25 divides it by ten.
    EXPECT_NEAR (PhaserViewContainer::notchProportion (0, 1, 75.5f, 24.0f, 13, 138), 0.5f, 1e-6f);
    // spreadAt gives how far notch 0 of two sits from the centre 0.5. At depth 24 that is 1.3 *
    // atanh(0.5) / 125 ≈ 0.00571, and at depth 49 it is a tenth of that.
    const auto spreadAt = [] (float depth) { return PhaserViewContainer::notchProportion (0, 2, 75.5f, depth, 13, 138) - 0.5f; };
    EXPECT_NEAR (spreadAt (24.0f), 1.3f * std::atanh (0.5f) / 125.0f, 1e-6f);
    EXPECT_NEAR (spreadAt (49.0f), spreadAt (24.0f) / 10.0f, 1e-6f);
}

TEST_F (FilterDisplayTest, PhaserDragMovesTheFrequencyByNotes)
{
    PhaserViewContainer phaser (kernelParameter (T::Level), kernelParameter (T::PhaserFrequency), "Phaser");
    // polled starts false.
    EXPECT_FALSE (phaser.polled);
    placed (phaser, 254, 100).attach (parameterState());
    // After attach, the frequency host parameter is resolved.
    EXPECT_EQ (phaser.frequencyHost, &host (T::PhaserFrequency));

    struct Row
    {
        const char* name;
        float dragX;
        float expectedNote;
    };
    const auto start = frequencyToNote (plain (T::PhaserFrequency));
    // 254 pixels are 127 notes: 2 pixels a note.
    const Row rows[] = { { "up an octave", 24.0f, start + 12.0f }, { "down two octaves", -48.0f, start - 24.0f } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Each row starts from 440 Hz with a cleared history and a fresh counter, so the rows do
        // not depend on each other.
        setPlain (T::PhaserFrequency, 440.0f);
        forgetHistory();
        WriteCounter writes (host (T::PhaserFrequency));
        gui::mouseDown (phaser, { 100.0f, 50.0f });
        gui::mouseDrag (phaser, { 100.0f + row.dragX, 50.0f });
        gui::mouseUp (phaser, { 100.0f + row.dragX, 50.0f });
        EXPECT_NEAR (frequencyToNote (plain (T::PhaserFrequency)), row.expectedNote, 0.1f);
        // The drag makes one write with no begin-gesture call, yet it is still counted as one undo
        // step.
        EXPECT_EQ (writes.writes, 1);
        EXPECT_EQ (writes.gestureStarts, 0) << "no change gesture";
        EXPECT_EQ (undoSteps(), 1);
    }

    // No right-click editor, and no write from the right button.
    EditorRequests editor;
    phaser.delegate = &editor;
    const auto before = plain (T::PhaserFrequency);
    // A right-button drag across most of the width must neither open an editor nor move the
    // frequency.
    gui::mouseDown (phaser, { 10.0f, 10.0f }, gui::Button::right);
    gui::mouseDrag (phaser, { 200.0f, 10.0f }, gui::Button::right);
    EXPECT_TRUE (editor.requests.empty());
    EXPECT_EQ (plain (T::PhaserFrequency), before);
}

TEST_F (FilterDisplayTest, PhaserWithoutWidthOrHostParameterWritesNothing)
{
    struct Row
    {
        const char* name;
        int width;
        bool stray;
    };
    // A kernel parameter the parameter state does not know.
    Parameter stray (99, "NoSuchFrequency", ParameterSpec (20, 20000, ParameterKind::logFrequency, {}), 440, 0);
    // Row 1 has a host parameter but zero width. Row 2 has width, but its kernel parameter, id 99,
    // matches nothing in the state. In both rows the drag must leave the frequency unchanged and
    // finite, and out of the undo history.
    for (auto row : { Row { "width 0", 0, false }, Row { "no host parameter", 200, true } })
    {
        SCOPED_TRACE (row.name);
        PhaserViewContainer phaser (nullptr, row.stray ? &stray : kernelParameter (T::PhaserFrequency), "Phaser");
        placed (phaser, row.width, 100).attach (parameterState());
        forgetHistory();
        const auto before = plain (T::PhaserFrequency);
        gui::mouseDown (phaser, { 0.0f, 10.0f });
        gui::mouseDrag (phaser, { 100.0f, 10.0f });
        gui::mouseUp (phaser, { 100.0f, 10.0f });
        EXPECT_EQ (plain (T::PhaserFrequency), before);
        EXPECT_TRUE (std::isfinite (plain (T::PhaserFrequency)));
        EXPECT_EQ (undoSteps(), 0);
    }
}
} // namespace containers
