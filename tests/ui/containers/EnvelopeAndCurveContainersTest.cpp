/*
 * Tests for the envelope and curve containers: layout, right-click requests, how fader moves reach
 * the drawn shape, and undo. The envelope puts its faders in equal columns between its margins and
 * lays its shape over the first four. A fifth fader is inset and titled only when it is the
 * velocity parameter. A right click names the parameter of the column under the pointer. The curve
 * container places a two-button selector in the body's corner, and shows switch, live value and
 * readout dot only at the next refresh. Each drag or move must end up as one write and one undo
 * step.
 */
#include "tests/ui/containers/ContainerTestSupport.h"

#include "ui/containers/ADSRContainer.h"
#include "ui/containers/SimpleCurveContainer.h"

namespace containers
{
namespace
{
// Value texts for the two-valued switch; the selector test checks the short form derived from
// them.
std::string onOffText (std::int32_t v) { return v != 0 ? "Bipolar" : "Unipolar"; }

// A parameter the state does not know, for layouts and titles.
struct LooseParameter
{
    // Defaults to a plain 0 to 100 range, and the parameter starts at the spec's minimum.
    LooseParameter (std::string id, ParameterSpec spec = ParameterSpec (0, 100, ParameterKind::plain, {}))
        : parameter (90, std::move (id), spec, spec.minValue, 0)
    {
    }
    Parameter parameter;
};
} // namespace

//==============================================================================
TEST_F (ContainerTest, EnvelopeFadersShareTheWidthAndTheShapeCoversTheFirstFour)
{
    // The state does not know these parameters, so only layout and titles can be checked with
    // them.
    LooseParameter attack ("EnvAttack"), decay ("EnvDecay"), sustain ("EnvSustain"), release ("EnvRelease"),
        velocity ("EnvVelocityDepth"), extra ("EnvCurve");
    struct Row
    {
        const char* name;
        std::vector<Parameter*> linked;
        std::string fifthTitle;
    };
    // Four faders; five with the velocity id, where the fifth fader takes the VELOCITY title; and
    // five with another id, where it gets no title.
    const Row rows[] = {
        { "four", { &decay.parameter, &sustain.parameter, &release.parameter }, "" },
        { "fifth with Velocity", { &decay.parameter, &sustain.parameter, &release.parameter, &velocity.parameter }, "VELOCITY" },
        { "fifth without it", { &decay.parameter, &sustain.parameter, &release.parameter, &extra.parameter }, "" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ADSRContainer c (&attack.parameter, row.linked, "Envelope");
        c.setBounds (0, 0, 400, 200);
        // n is 4 or 5, depending on the row.
        const auto n = (float) c.sliders.size();
        const auto left = c.getLeftMargin();
        const auto available = 400.0f - left - c.getRightMargin();
        EXPECT_FALSE (c.hasTitle);
        for (size_t i = 0; i < 4; ++i)
        {
            // Fader i starts at i times available / n past the left margin, truncated to int; for
            // example, with n = 5 fader 2 starts two fifths of the way across.
            EXPECT_EQ (c.sliders[i]->getX(), (int) ((float) i * available / n + left));
            EXPECT_EQ (c.sliders[i]->getWidth(), (int) (available / n));
            EXPECT_FALSE (c.sliders[i]->hasTitle);
        }
        EXPECT_EQ (c.shape->getX(), (int) left);
        // The shape spans the first four columns, whether there are four or five faders.
        EXPECT_EQ (c.shape->getWidth(), (int) (4.0f * available / n));
        // As the last child, the shape is drawn above the faders.
        EXPECT_EQ (c.getIndexOfChildComponent (c.shape.get()), c.getNumChildComponents() - 1) << "the shape lies above the faders";
        if (c.sliders.size() == 5)
        {
            // The inset is 0.075 × 400 / 5 = 6 pixels.
            const auto inset = 0.075f * 400.0f / 5.0f;
            EXPECT_EQ (c.sliders[4]->title, row.fifthTitle);
            // The fifth fader moves right by the inset and narrows by the same amount.
            EXPECT_EQ (c.sliders[4]->getX(), (int) (4.0f * available / 5.0f + left + inset));
            EXPECT_EQ (c.sliders[4]->getWidth(), (int) (available / 5.0f - inset));
        }
    }
}

TEST_F (ContainerTest, EnvelopeRightClickNamesTheColumnsParameter)
{
    // Attack plus three linked faders gives four columns of 100 pixels across the 400 pixel width.
    ADSRContainer c (kernelParameter (I::Attack), { kernelParameter (I::Release), kernelParameter (I::EffectDryWet), kernelParameter (I::Amount) },
                     "");
    c.setBounds (0, 0, 400, 200);
    c.attach (parameterState());
    EditorRequests delegate;
    c.delegate = &delegate;
    // Columns by the container's width: the third is 200..300, the last reaches its right edge.
    gui::click (c, { 201.0f, 100.0f }, gui::Button::right);
    gui::click (c, { 399.0f, 100.0f }, gui::Button::right);
    gui::click (c, { 150.0f, 100.0f }, gui::Button::left);
    ASSERT_EQ (delegate.requests.size(), 2u);
    // The label is the parameter's id as it stands.
    EXPECT_EQ (delegate.requests[0].at (0).label, "EffectDryWet") << "the id, unchanged";
    EXPECT_EQ (delegate.requests[0].at (0).parameter, kernelParameter (I::EffectDryWet));
    EXPECT_EQ (delegate.requests[1].at (0).parameter, kernelParameter (I::Amount));
}

TEST_F (ContainerTest, EnvelopeShapeFollowsItsFadersAndAMoveIsOneUndoStep)
{
    // Linear ranges: attack, decay, sustain and release all 0..100.
    setPlain (I::Amount, 20.0f);
    setPlain (I::EffectDryWet, 80.0f);
    forgetHistory();
    ADSRContainer c (kernelParameter (I::Amount), { kernelParameter (I::EffectDryWet), kernelParameter (I::SequencerRandomness) }, "");
    c.setBounds (0, 0, 300, 150);
    c.attach (parameterState());
    EXPECT_FLOAT_EQ (c.shape->attack, 0.2f);
    EXPECT_FLOAT_EQ (c.shape->decay, 0.8f);
    EXPECT_EQ (c.shape->sustain, 0.0f) << "three faders: no sustain or release fader to read";
    EXPECT_EQ (c.shape->release, 0.0f);

    // Counts host writes to the sustain column's parameter.
    WriteCounter counter (host (I::SequencerRandomness));
    auto& shapeRepaints = RepaintCounter::install (*c.shape);
    {
        // As a drag moves it: inside the slider's drag notifications (the parameter's gesture).
        const juce::Slider::ScopedDragNotification drag (*c.sliders[2]->slider);
        // Sent synchronously, so the shape and the parameter change before the block closes.
        c.sliders[2]->slider->setValue (50.0, juce::sendNotificationSync);
    }
    EXPECT_FLOAT_EQ (c.shape->sustain, 0.5f) << "the middle of a linear fader";
    EXPECT_GT (shapeRepaints.repaints, 0);
    EXPECT_FLOAT_EQ (plain (I::SequencerRandomness), 50.0f);
    // One move writes the parameter exactly once.
    EXPECT_EQ (counter.writes, 1);
    flushState();
    ASSERT_TRUE (undoManager().canUndo());
    undoManager().undo();
    EXPECT_FALSE (undoManager().canUndo()) << "one move, one undo step";
    // Undo restores the value of 0 it had before the move.
    EXPECT_EQ (plain (I::SequencerRandomness), 0.0f);
    // Messages are pumped and a refresh runs before the shape is checked.
    gui::pumpMessages();
    c.refresh();
    EXPECT_EQ (c.shape->sustain, 0.0f) << "the undone value reaches the shape on the editor's tick";
}

//==============================================================================
TEST_F (ContainerTest, CurveSelectorSitsInTheBodysCornerWithShortTexts)
{
    // A two-valued switch from 0 to 1 whose value texts come from onOffText.
    ParameterSpec bipolarSpec (0, 1, ParameterKind::onOff, {});
    bipolarSpec.valueToText = onOffText;
    LooseParameter curve ("CurveShape", ParameterSpec (-1, 1, ParameterKind::plain, {})), bipolar ("CurveBipolar", bipolarSpec);
    // There is no live output, but the switch parameter makes the container build the selector.
    SimpleCurveContainer c (&curve.parameter, "Curve", nullptr, &bipolar.parameter);
    c.setBounds (0, 0, 300, 200);
    ASSERT_NE (c.enableSelector, nullptr);
    ASSERT_EQ (c.enableSelector->buttons.size(), 2u);
    const auto body = c.getBodyBounds();
    EXPECT_EQ (c.view->getBounds(), body);
    const auto& s = *c.enableSelector;
    // The selector takes 20 % of the body's width and half its height, and sits in the
    // bottom-right corner within 1 pixel.
    EXPECT_EQ (s.getWidth(), (int) (0.2f * (float) body.getWidth()));
    EXPECT_EQ (s.getHeight(), (int) (0.5f * (float) body.getHeight()));
    EXPECT_NEAR (s.getRight(), body.getRight(), 1);
    EXPECT_NEAR (s.getBottom(), body.getBottom(), 1);
    EXPECT_FALSE (s.hasTitle);
    // The second button shows a shortened form of the text for value 1.
    EXPECT_EQ (s.lookAndFeel.toggleText (*s.buttons[1]), "Bip");

    SimpleCurveContainer plain (&curve.parameter, "Curve", nullptr, nullptr);
    // Without a switch there is no selector, and the container is still polled.
    EXPECT_EQ (plain.enableSelector, nullptr);
    EXPECT_TRUE (plain.polled);
}

TEST_F (ContainerTest, CurveShowsSwitchLiveValueAndDotAtTheNextRefresh)
{
    // The switch is on before the attach, so the view starts out bipolar.
    setPlain (I::SequencerSnap, 1.0f);
    SimpleCurveContainer c (kernelParameter (I::Fine), "Curve", output (I::Lfo1Meter), kernelParameter (I::SequencerSnap));
    c.setBounds (0, 0, 200, 150);
    c.attach (parameterState());
    EXPECT_TRUE (c.view->bipolar) << "the switch's value at attach";
    EXPECT_EQ (c.view->curveParameter, &host (I::Fine));
    // The live value comes from Fine's own slot and the dot from the meter output's slot.
    EXPECT_EQ (c.view->liveSource, slot (I::Fine));
    EXPECT_EQ (c.view->livePointsSource, slot (I::Lfo1Meter));
    c.refresh();
    // Installed after the first refresh, so only the changes in the rows are counted.
    auto& repaints = RepaintCounter::install (*c.view);

    struct Row
    {
        const char* name;
        std::function<void()> change;
        bool repaint, bipolar;
        float liveValue, dot;
    };
    // The rows are cumulative: each starts from the state the previous row left. The dot therefore
    // stays at 0.4 until the last row moves it to -0.5. Setting Fine's plain value in the last row
    // leaves liveValue at 50, because that value comes from the slot.
    const Row rows[] = {
        { "nothing changed", [] {}, false, true, 0.0f, 0.0f },
        { "switch off", [this] { setPlain (I::SequencerSnap, 0.0f); }, true, false, 0.0f, 0.0f },
        { "readout moves", [this] { slot (I::Lfo1Meter)->store (0.4f); }, true, false, 0.0f, 0.4f },
        { "live value 1.3 is the range end", [this] { slot (I::Fine)->store (1.3f); }, true, false, 50.0f, 0.4f },
        { "curve value and readout at once", [this] { setPlain (I::Fine, 10.0f); slot (I::Lfo1Meter)->store (-0.5f); }, true, false, 50.0f, -0.5f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        repaints.repaints = 0;
        const auto before = c.view->bipolar;
        row.change();
        // The change must not reach the view before the refresh.
        EXPECT_EQ (c.view->bipolar, before) << "nothing shown before the refresh";
        c.refresh();
        // In the last row two things change, yet there is still only one repaint.
        EXPECT_EQ (repaints.repaints, row.repaint ? 1 : 0) << "at most one repaint per tick";
        EXPECT_EQ (c.view->bipolar, row.bipolar);
        EXPECT_FLOAT_EQ (c.view->liveValue, row.liveValue);
        // points[0] holds the readout dot.
        EXPECT_FLOAT_EQ (c.view->points[0], row.dot);
    }
}

TEST_F (ContainerTest, CurveDragIsOneUndoStep)
{
    SimpleCurveContainer c (kernelParameter (I::Fine), "Curve", nullptr, nullptr);
    c.setBounds (0, 0, 200, 150);
    c.attach (parameterState());
    // Fine's default value becomes the view's default value during the attach.
    EXPECT_FLOAT_EQ (c.view->defaultValue, 0.0f);
    WriteCounter counter (host (I::Fine));
    // The drag runs from the centre to 20 pixels right of it and 20 pixels down.
    const auto centre = c.view->getLocalBounds().getCentre().toFloat();
    gui::mouseDown (*c.view, centre);
    gui::mouseDrag (*c.view, centre + juce::Point<float> (20.0f, 20.0f));
    gui::mouseUp (*c.view, centre + juce::Point<float> (20.0f, 20.0f));
    EXPECT_GT (plain (I::Fine), 0.0f);
    // The whole drag writes the parameter once.
    EXPECT_EQ (counter.writes, 1);
    flushState();
    ASSERT_TRUE (undoManager().canUndo());
    undoManager().undo();
    EXPECT_FALSE (undoManager().canUndo());
    // Undo restores the default of 0.
    EXPECT_EQ (plain (I::Fine), 0.0f);
}
} // namespace containers
