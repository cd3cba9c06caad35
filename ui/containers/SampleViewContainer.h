#pragma once

#include "ui/containers/PendingValue.h"
#include "ui/containers/UIContainer.h"
#include "ui/views/SampleView.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// A zoomable sample display bound to eight parameters: reverse switch,
// display gain (dB), start, end and loop cursor positions (percent), mode,
// loop-cursor switch and amount (percent). Dragging a cursor writes its
// parameter (no undo step of its own, like any continuous drag). The
// listener callback (any thread) only stores the converted value in the
// parameter's slot; refresh applies the slots and serves the view's
// pending zoom reset, repaints and row changes. Polled.
class SampleViewContainer : public UIContainer,
                            public SampleControlViewDelegate,
                            public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr size_t boundCount = 8;
    enum Entry { reverse = 0, gain, startCursor, endCursor, loopCursor, mode, loopSwitch, amount };

    // linked: the eight bound parameters in the order above (missing ones are unbound).
    SampleViewContainer (ParameterUI* display, std::vector<Parameter*> linked, std::string name);
    ~SampleViewContainer() override;

    void resized() override;
    // Registers for the eight ids and pushes their current values into the view.
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void refresh() override;

    // Cursor drags (message thread): the cursor's parameter = position x 100.
    void startPositionChanged (float position) override;
    void endPositionChanged (float position) override;
    void loopPositionChanged (float position) override;

    // Any thread: stores the converted value of a bound parameter for the next refresh.
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    // What the view gets for entry k at parameter value v (rounded switches, gain factor, proportions).
    static float convert (size_t entry, float v) noexcept;
    // Shows a converted value of entry k in the view.
    void apply (size_t entry, float value);

    // The file chooser for audio files, made on first use (title, desktop folder, the view's formats).
    juce::FileChooser& getFileChooser();

    std::unique_ptr<SampleView> sampleView;
    std::array<Parameter*, boundCount> bound {};
    juce::RangedAudioParameter* firstCursorHost = nullptr;
    juce::RangedAudioParameter* secondCursorHost = nullptr;
    juce::RangedAudioParameter* thirdCursorHost = nullptr;
    std::int32_t modeValue = 0;
    std::int32_t loopCursorEnabled = 0;
    float amountValue = 0.0f;

private:
    void updateLoopCursor();
    void writeCursor (juce::RangedAudioParameter* host, float position);

    std::array<juce::String, boundCount> ids;
    // One slot per bound parameter, made before any listener is registered.
    std::array<PendingValue<float>, boundCount> pendingValues;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::AudioProcessorValueTreeState* parameterState = nullptr;
};
