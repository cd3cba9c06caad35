/*
 * Lays sixteen sequencer steps over a grid that spans the body, binding each step to a step-value
 * parameter and, only when exactly 32 parameters arrive, to a step-curve parameter as well. The
 * container owns the steps, and the grid keeps raw pointers to them. On each polled tick, refresh
 * takes a step's change flag, repaints the step and feeds its value back through stepValueChanged,
 * which sets the end level of the step before it; steps that did not change advance their playing
 * highlight instead. Layout divides the width among the active steps, while the right-click lookup
 * divides it among the grid's visible steps.
 */
#include "CurveSequencerContainer.h"

#include "dsp/parameters/ParameterNames.h"

#include <algorithm>
#include <cmath>

CurveSequencerContainer::CurveSequencerContainer (Parameter* firstStepValue, std::vector<ParameterBase*> linked, std::string name)
    : UIContainer (firstStepValue, std::move (name)),
      grid (std::make_unique<CurveSequencerGrid>())
{
    // Marks the container as polled so that refresh runs on every tick; the change flags and
    // highlights are advanced only there.
    polled = true;

    std::vector<ParameterBase*> all;
    all.reserve (linked.size() + 1);
    all.push_back (firstStepValue);
    all.insert (all.end(), linked.begin(), linked.end());
    // Only an exact count of 32 treats the second half as curves. With 20 parameters, for example,
    // the steps take the first 16 as values and get no curve sources.
    const auto withCurves = all.size() == 2 * stepCount;
    valueBandFraction = withCurves ? 0.88f : 1.0f;

    for (int i = 0; i < stepCount; ++i)
    {
        // A record that is not a Parameter, or an index past the end of the list, leaves the
        // step's value source null.
        auto* valueSource = (size_t) i < all.size() ? dynamic_cast<Parameter*> (all[(size_t) i]) : nullptr;
        auto* curveSource = withCurves ? dynamic_cast<Parameter*> (all[(size_t) (i + stepCount)]) : nullptr;
        auto newStep = std::make_unique<CurveSequencerStep> (i, valueSource, curveSource);
        newStep->delegate = this;
        newStep->bodyFraction = valueBandFraction;
        // The raw pointer is taken before the move; the object itself does not move, so the grid's
        // pointer stays valid for as long as steps owns it.
        grid->steps.push_back (newStep.get());
        addAndMakeVisible (*newStep);
        steps.push_back (std::move (newStep));
    }

    grid->bodyFraction = valueBandFraction;
    addAndMakeVisible (*grid);
}

CurveSequencerContainer::~CurveSequencerContainer()
{
    // The grid's pointers are cleared before the steps are destroyed, so the grid never holds
    // pointers to deleted steps.
    grid->steps.clear();
    steps.clear();
}

void CurveSequencerContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    grid->parameterState = &state;
    for (auto& s : steps)
        s->attach (state);
}

void CurveSequencerContainer::advanceHighlight (CurveSequencerStep& s)
{
    const auto n = s.flashLength;
    const auto k = (float) s.flashFrame;
    // The alpha falls linearly from 0.8 to 0. For a length of 10, frame 0 gives 0.8, frame 5 gives
    // 0.4 and frame 10 gives 0. A length of zero or less gives 0.
    s.flashAlpha = n > 0.0f ? std::min (std::max ((n - k) * 0.8f / n, 0.0f), 0.8f) : 0.0f;
    // At frame 11 of a length of 10, n - k is -1, so the highlight switches off and its frame
    // rewinds for the next trigger.
    if (n - k < 0.0f)
    {
        s.flashAlpha = 0.0f;
        s.flashActive = false;
        s.flashFrame = 0;
    }
    else
    {
        ++s.flashFrame;
    }
}

void CurveSequencerContainer::refresh()
{
    for (auto& s : steps)
    {
        // The acquire exchange consumes each flagged change exactly once. A step that changed
        // skips its highlight advance on that tick.
        if (s->needsRepaint.exchange (false, std::memory_order_acquire))
        {
            s->repaint();
            s->footer->repaint();
            if (s->delegate != nullptr)
                s->delegate->stepValueChanged (s->stepIndex, s->value.load (std::memory_order_relaxed));
        }
        else if (! s->dimmed && s->flashActive)
        {
            advanceHighlight (*s);
            s->repaint();
        }
    }
}

// Example: with length 8, step 0's previous step is 7 and step 5's is 4. An out-of-range index on
// either side does nothing.
void CurveSequencerContainer::stepValueChanged (std::int32_t stepIndex, float value)
{
    const auto active = std::min (std::max (length, 1), stepCount);
    const auto previous = stepIndex > 0 ? stepIndex - 1 : active - 1;
    if (previous < 0 || previous >= stepCount || stepIndex < 0 || stepIndex >= stepCount)
        return;

    auto& before = step (previous);
    // A following step of curve kind 3 (listed as "FALL" by curveKindNames) pins the previous
    // step's end at 1, whatever its value.
    before.endLevel = step (stepIndex).curveKind.load (std::memory_order_relaxed) == 3 ? 1.0f : value;
    before.repaint();
}

void CurveSequencerContainer::resized()
{
    UIContainer::resized();
    const auto body = getBodyBounds();
    grid->setBounds (body);

    const auto active = std::min (std::max (length, 1), stepCount);
    // Each active step gets width w, placed at floor(w * i) with width ceil(w), so neighbours can
    // overlap by a pixel but never leave a gap. Example: a body 100 wide with 3 active steps gives
    // x = 0, 33, 66 and a width of 34. Steps past the active count are hidden.
    const auto w = (float) body.getWidth() / (float) active;
    for (int i = 0; i < stepCount; ++i)
    {
        auto& s = step (i);
        s.setBounds ((int) std::floor (w * (float) i) + body.getX(), body.getY(), (int) std::ceil (w), body.getHeight());
        s.setVisible (i < active);
    }
}

void CurveSequencerContainer::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown() || delegate == nullptr)
        return;

    const auto position = event.getEventRelativeTo (grid.get()).getPosition();
    const auto count = std::min (std::max (grid->visibleStepCount, 1), stepCount);
    const auto width = std::max (grid->getWidth(), 1);
    // Example: on a grid 160 wide with 16 visible steps, x = 55 maps to step 5. The width floor of
    // 1 avoids dividing by zero, and the clamp keeps points outside the grid on the first or last
    // step.
    const auto i = std::min (std::max ((int) std::floor ((float) position.x / (float) width * (float) count), 0), count - 1);
    auto& s = step (i);

    const auto band = (float) grid->getHeight() * grid->bodyFraction;
    // A point counts as the footer only below the value band. Example: height 100 and fraction
    // 0.88 give a band of 88, so y = 90 picks the curve source. With a fraction of 1, only points
    // below the grid qualify.
    const auto inFooter = band > 0.0f && (band - (float) position.y) / band < 0.0f;
    auto* chosen = inFooter ? s.curveSource : s.valueSource;
    if (chosen == nullptr)
        return;

    // Titled as a musician counts the steps: "STEP 5", "STEP 1 CURVE".
    const auto label = ParameterNames::readableName (chosen->id);
    std::vector<ControlEditorEntry> entries;
    entries.emplace_back (juce::String::fromUTF8 (label.c_str(), (int) label.size()), chosen);
    // A curve kind is shown and typed by the name of its shape, not its number.
    if (inFooter)
        entries.back().choiceTexts = curveKindNames();
    delegate->showControlEditor (std::move (entries));
}

std::vector<juce::String> CurveSequencerContainer::curveKindNames()
{
    return { "FLAT", "LINE", "RISE", "FALL", "EASE" };
}

int CurveSequencerContainer::beatGroupSize (float perBeat) noexcept
{
    // Tries floor(perBeat), then four and sixteen times it, and takes the first whole group of at
    // least 1, capped at 16. Example: 0.25 fails at once, then 4 × 0.25 gives 1; 3.5 gives 3;
    // 0.05, NaN or infinity fall through to 16, which gives a single colour.
    for (auto factor : { 1.0f, 4.0f, 16.0f })
    {
        const auto g = std::floor (factor * perBeat);
        if (g >= 1.0f && std::isfinite (g))
            return (int) std::min (g, (float) stepCount);
    }
    return stepCount;
}

void CurveSequencerContainer::updateStepColours()
{
    const auto a = accentColour;
    // Each channel is scaled by 0.7692308 and truncated, with alpha kept. A channel of 130 becomes
    // 100.
    const auto b = juce::Colour ((juce::uint8) (int) ((float) a.getRed() * 0.7692308f),
                                 (juce::uint8) (int) ((float) a.getGreen() * 0.7692308f),
                                 (juce::uint8) (int) ((float) a.getBlue() * 0.7692308f),
                                 a.getAlpha());
    const auto g = beatGroupSize (stepsPerBeat);
    for (int i = 0; i < stepCount; ++i)
    {
        // With a group size of 4, steps 0–3 and 8–11 take the accent and steps 4–7 and 12–15 the
        // darker shade.
        const auto colour = (i / g) % 2 == 0 ? a : b;
        auto& s = step (i);
        s.accentColour = colour;
        s.footer->accentColour = colour;
        s.footer->repaint();
        s.repaint();
    }
}

void CurveSequencerContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
    for (auto& s : steps)
    {
        s->accentColour = colour;
        s->footer->accentColour = colour;
        s->footer->repaint();
    }
    // This overrides the plain colour just given to the steps and footers with the alternating
    // beat colours, and repaints each step.
    updateStepColours();
}

void CurveSequencerContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    for (auto& s : steps)
    {
        // Dimmed steps stop advancing their highlights in refresh.
        s->dimmed = shouldBeDimmed;
        s->footer->dimmed = shouldBeDimmed;
        s->repaint();
        s->footer->repaint();
    }
    grid->dimmed = shouldBeDimmed;
    grid->repaint();
}

void CurveSequencerContainer::setGridEntries (std::vector<GridEntry> gridEntries)
{
    grid->setGridValues (std::move (gridEntries));
}

void CurveSequencerContainer::setStepDefaults (float gridDefault, float stepDefault)
{
    grid->centreValue = gridDefault;
    // The grid's labels are rebuilt from the new centre value before anything repaints.
    grid->updateLabels();
    for (auto& s : steps)
    {
        s->baseline = stepDefault;
        s->repaint();
    }
}
