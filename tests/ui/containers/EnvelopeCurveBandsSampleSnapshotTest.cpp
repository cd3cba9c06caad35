#include "tests/ui/containers/TestProcessorFixture.h"

#include "ui/containers/ADSRContainer.h"
#include "ui/containers/MultibandCompressorContainer.h"
#include "ui/containers/MutableContainer.h"
#include "ui/containers/SampleViewContainer.h"
#include "ui/containers/SimpleCurveContainer.h"
#include "ui/containers/WaveshaperViewContainer.h"
#include "ui/containers/WingsViewContainer.h"

#include <cmath>

namespace containers
{
namespace
{
std::string polarityText (std::int32_t v) { return v != 0 ? "Bipolar" : "Unipolar"; }
} // namespace

// Each of these containers once, at the default editor size, with values
// that show every part of it. Look at the pictures after a drawing change.
TEST_F (TestProcessorTest, EnvelopeCurveBandsModeSampleWingsAndShaperSnapshots)
{
    gui::ScopedEditorMetrics metrics (gui::referenceEditorHeight);

    // Envelope: attack short, decay long, sustain high, release medium, and a velocity fader.
    setPlain (T::Attack, 800.0f);
    setPlain (T::Decay, 2500.0f);
    setPlain (T::Sustain, 0.7f);
    setPlain (T::Release, 2000.0f);
    ADSRContainer envelope (kernelParameter (T::Attack),
                            { kernelParameter (T::Decay), kernelParameter (T::Sustain), kernelParameter (T::Release), kernelParameter (T::AmpVelocity) },
                            "Envelope");
    envelope.setBounds (0, 0, 360, 200);
    envelope.attach (parameterState());
    gui::writeSnapshot (envelope, "container-envelope");
    EXPECT_EQ (envelope.sliders[4]->title, "VELOCITY");

    // Curve: bent, bipolar, with a readout dot; a selector over a two-valued parameter with texts.
    ParameterSpec polaritySpec (0, 1, ParameterKind::onOff, {});
    polaritySpec.valueToText = polarityText;
    Parameter polarity (90, "CurvePolarity", polaritySpec, 1.0f, 0);
    setPlain (T::Curve, 0.6f);
    SimpleCurveContainer curve (kernelParameter (T::Curve), "Curve", output (T::Meter), &polarity);
    curve.setBounds (0, 0, 240, 200);
    curve.attach (parameterState());
    curve.view->bipolar = true;
    curve.enableSelector->buttons[1]->setToggleState (true, juce::dontSendNotification);
    slot (T::Meter)->store (0.5f);
    curve.refresh();
    gui::writeSnapshot (curve, "container-simple-curve");

    // Bands: lower and upper thresholds of one range per band (the view places both by the upper one's range).
    const std::vector<Parameter*> bandLinks { kernelParameter (T::LowThreshold), kernelParameter (T::MidThreshold),
                                              kernelParameter (T::HighThreshold), kernelParameter (T::Threshold),
                                              kernelParameter (T::Filter1Res), kernelParameter (T::Filter1Gain) };
    setPlain (T::LowThreshold, -45.0f);
    setPlain (T::MidThreshold, -15.0f);
    setPlain (T::HighThreshold, -50.0f);
    setPlain (T::Threshold, -35.0f);
    setPlain (T::Filter1Res, -6.0f);
    setPlain (T::Filter1Gain, 18.0f);
    MultibandCompressorContainer bands (output (T::BandsLive), bandLinks, "Multiband");
    bands.setBounds (0, 0, 480, 220);
    bands.attach (parameterState());
    const float levels[] = { -20.0f, -8.0f, -40.0f, -30.0f, 4.0f, 10.0f };
    for (int i = 0; i < 6; ++i)
        slot (T::BandsLive)[i].store (levels[i]);
    bands.refresh();
    gui::writeSnapshot (bands, "container-multiband");

    // Mode-dependent: a fader, a knob and the toggle as rows with value texts.
    MutableContainer mode ({ kernelParameter (T::Level), kernelParameter (T::Depth), kernelParameter (T::Hold) }, "Mode");
    const MutableContainer::ModeTable table { { "Volume",
                                                { { "Gain", { 0.0f, -24.0f, 24.0f, " dB", nullptr, nullptr }, -1 },
                                                  { "Pan", { 0.0f, -100.0f, 100.0f, "", nullptr, nullptr }, -1 },
                                                  { "On", { 1.0f, 0.0f, 1.0f, "", nullptr, nullptr }, -1 } } } };
    mode.modeTable = &table;
    mode.rows = { { mode.fader1.get(), 2.0f }, { mode.knob2.get(), 2.0f }, { mode.onOffToggle.get(), 1.0f } };
    for (auto& row : mode.rows)
        row.component->setVisible (true);
    mode.setBounds (0, 0, 150, 320);
    mode.attach (parameterState());
    mode.parameterChanged ("Level", 0.75f);
    mode.parameterChanged ("Depth", 0.25f);
    mode.refresh();
    gui::writeSnapshot (mode, "container-mode-dependent");
    EXPECT_EQ (mode.fader1->lookAndFeel.valueTextOverride, "12.0 dB");

    // Sample view: two channels of a decaying tone, cursors at 10, 50 and 90 %, third cursor in mode 0.
    std::vector<float> left (8000), right (8000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        const auto decay = std::exp (-(float) i / 2500.0f);
        left[i] = decay * std::sin ((float) i * 0.05f);
        right[i] = 0.6f * decay * std::sin ((float) i * 0.031f);
    }
    std::vector<Parameter*> sampleLinks;
    for (int i = T::Reverse; i <= T::SampleAmount; ++i)
        sampleLinks.push_back (kernelParameter (i));
    SampleViewContainer sample (output (T::Meter), sampleLinks, "Sample");
    const float* channels[] = { left.data(), right.data() };
    for (size_t c = 0; c < 2; ++c)
    {
        auto& row = *sample.sampleView->window->waveforms[c];
        row.samples = channels[c];
        row.numSamples = left.size();
    }
    sample.setBounds (0, 0, 480, 200);
    sample.attach (parameterState());
    for (auto& row : sample.sampleView->window->waveforms)
        row->recomputePoints();
    sample.refresh();
    gui::writeSnapshot (sample, "container-sample-view");

    // Wings: the upper pair half open, the lower closed, two frequencies, inside a parent.
    juce::Component stage;
    stage.setBounds (0, 0, 480, 240);
    WingsViewContainer wings (output (T::WingsLive), "");
    stage.addAndMakeVisible (wings);
    wings.setBounds (0, 0, 480, 240);
    wings.attach (parameterState());
    auto* live = slot (T::WingsLive);
    live[0].store (0.5f);
    live[2].store (450.0f);
    live[3].store (100.0f);
    wings.refresh();
    gui::writeSnapshot (stage, "container-wings");
    stage.removeChildComponent (&wings);

    // Waveshaper window with both parameters.
    WaveshaperViewContainer shaper (kernelParameter (T::Level), "Shaper", kernelParameter (T::Depth), kernelParameter (T::Spread));
    shaper.window->shape = 3;
    shaper.window->drive = 3.0f;
    shaper.setBounds (0, 0, 240, 240);
    shaper.attach (parameterState());
    gui::writeSnapshot (shaper, "container-waveshaper");
}
} // namespace containers
