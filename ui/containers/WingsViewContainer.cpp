/*
 * Shows four wing shapes and two pitch labels that follow the kernel's live output slot. attach
 * picks the openings and frequencies out of the slot. Each polled refresh compares them with
 * cached copies and, on a change, rewrites the labels or moves the wings. placeWings turns the
 * openings into wing bounds, pairing wings 0 and 1 with the first opening and wings 2 and 3 with
 * the second.
 */
#include "WingsViewContainer.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>
#include <cmath>

WingsViewContainer::WingsViewContainer (ParameterUI* liveParameter, std::string name)
    : UIContainer (liveParameter, std::move (name)),
      leftLabel (std::make_unique<juce::Label>()),
      rightLabel (std::make_unique<juce::Label>()),
      labelFont (getLightFont())
{
    // Set so the editor's timer calls refresh.
    polled = true;
    leftLabel->setColour (juce::Label::textColourId, Palette::secondAccent);
    leftLabel->setJustificationType (juce::Justification::left);
    rightLabel->setColour (juce::Label::textColourId, Palette::accent);
    rightLabel->setJustificationType (juce::Justification::right);
    for (auto* label : { leftLabel.get(), rightLabel.get() })
    {
        addAndMakeVisible (*label);
        // The order, left then right, matches frequencyValues entries 0 and 1 in refresh.
        labels.push_back (label);
    }
    for (std::int32_t i = 0; i < 4; ++i)
    {
        auto wing = std::make_unique<WingShape>();
        wing->wingIndex = i;
        addAndMakeVisible (*wing);
        wings.push_back (std::move (wing));
    }
}

WingsViewContainer::~WingsViewContainer() = default;

juce::String WingsViewContainer::pitchText (float frequency)
{
    static const char* const names[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // A non-positive or non-finite frequency takes n = -1500, which shows as C of octave -126.
    const auto n = frequency > 0.0f && std::isfinite (frequency) ? 17.31234f * std::log (frequency * 0.1223122f) : -1500.0f;
    const auto k = (int) std::lround (n);
    const auto d = n - (float) k;
    // The double modulo keeps the index in 0..11 for negative k. For example, k = 69 gives
    // names[9] "A" and octave 69 / 12 - 1 = 4, and k = -1 gives "B" and octave -1.
    const auto name = juce::String (names[((k % 12) + 12) % 12]) + juce::String (k / 12 - 1);
    // Rounded to the two decimals shown first, so a hair below the note reads 0.00, not -0.00.
    const auto shown = std::round (d * 100.0f) / 100.0f;
    const auto deviation = shown == 0.0f ? juce::String ("0.00") : (shown > 0.0f ? "+" : "") + juce::String (shown, 2);
    return name + "\n" + deviation + "\n" + juce::String (frequency, 1) + "Hz";
}

void WingsViewContainer::resized()
{
    UIContainer::resized();
    // Without a parent the framework would measure the display instead.
    auto* owner = getParentComponent();
    // The strip is 18% of the parent's height. For example, a 200-pixel parent gives a 36-pixel
    // strip, labels on the bottom 36 pixels of the outer quarters, and a 10.8 font.
    const auto strip = 0.18f * (float) (owner != nullptr ? owner->getHeight() : getHeight());
    const auto w = getWidth();
    leftLabel->setBounds (0, (int) ((float) getHeight() - strip), w / 4, (int) strip);
    rightLabel->setBounds (w * 3 / 4, (int) ((float) getHeight() - strip), w / 4, (int) strip);
    labelFont.setHeight (0.3f * strip);
    for (auto* label : labels)
        label->setFont (labelFont);
    placeWings();
}

void WingsViewContainer::placeWings()
{
    const auto w = (float) getWidth();
    const auto q = w / 4.0f;
    const auto h = getHeight();
    const auto span = [h] (WingShape& wing, float a, float b)
    {
        const auto x1 = (int) a, x2 = (int) b;
        // min and abs give a valid rectangle whichever end is larger.
        wing.setBounds (std::min (x1, x2), 0, std::abs (x2 - x1), h);
    };
    // Openings outside 0..1 (or not numbers) would push the wings past the centre or the quarter marks.
    const auto limited = [] (float o) { return std::isfinite (o) ? std::clamp (o, 0.0f, 1.0f) : 0.0f; };
    const float openings[2] = { limited (openingA), limited (openingB) };
    for (size_t pair = 0; pair < 2; ++pair)
    {
        auto& outer = *wings[2 * pair];
        auto& inner = *wings[2 * pair + 1];
        for (auto* wing : { &outer, &inner })
        {
            wing->pulse = openings[pair];
            wing->alternate = active;
        }
        // With w = 400 and opening 0, the outer wing spans 100 to 199 and the inner one 200 to
        // 300. At opening 1 the outer shrinks to 199 to 200 and the inner to nothing. Both pairs
        // share these spans.
        span (outer, w / 2.0f - 1.0f, q * (1.0f + openings[pair]));
        span (inner, q * (3.0f - openings[pair]), w / 2.0f);
    }
}

void WingsViewContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    const auto* live = outputSlotOf (state, parameter);
    const auto slots = parameter != nullptr ? parameter->outputSlotCount : 0;
    // Fewer than 2 slot values leave the wings still, and fewer than 4 leave the labels untouched.
    wingValues = live != nullptr && slots >= 2 ? live : nullptr;
    frequencyValues = live != nullptr && slots >= 4 ? live + 2 : nullptr;
}

void WingsViewContainer::refresh()
{
    if (frequencyValues != nullptr)
        for (size_t i = 0; i < 2; ++i)
        {
            const auto f = frequencyValues[i].load (std::memory_order_relaxed);
            // Only a changed frequency rebuilds its label text.
            if (f != frequencyCache[i])
            {
                frequencyCache[i] = f;
                labels[i]->setText (pitchText (f), juce::dontSendNotification);
            }
        }

    auto changed = false;
    if (wingValues != nullptr)
    {
        const auto a = wingValues[0].load (std::memory_order_relaxed);
        const auto b = wingValues[1].load (std::memory_order_relaxed);
        if (a != openingA)
        {
            openingA = a;
            changed = true;
        }
        if (b != openingB)
        {
            openingB = b;
            changed = true;
        }
    }
    // active is compared with lastActive each tick, because placeWings hands it to every wing.
    if (active != lastActive)
    {
        lastActive = active;
        changed = true;
    }
    if (changed)
    {
        // Wings move and repaint only on a change, which keeps idle ticks cheap.
        placeWings();
        repaint();
    }
}
