#pragma once

#include "ui/containers/KnobContainer.h"
#include "ui/containers/OnOffContainer.h"
#include "ui/containers/PendingValue.h"
#include "ui/containers/RadioContainer.h"
#include "ui/containers/SliderContainer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// A fixed set of controls over the same three parameters (three faders,
// three knobs, a three-way scale selector, an on/off toggle), of which only
// those a client lists as rows are shown, in a column weighted by the rows.
// Each row's settings (from the client's mode table) turns a parameter
// change into the value text of the row's fader or knob. The listener
// callback (any thread) only stores the value in the parameter's slot;
// refresh applies the slots in index order. Message thread otherwise.
class MutableContainer : public UIContainer,
                         public juce::AudioProcessorValueTreeState::Listener
{
public:
    // How a row shows its value and opens the control editor.
    struct RowRange
    {
        float defaultValue = 0.0f;
        float start = 0.0f;
        float end = 1.0f;
        juce::String suffix;
        // The stored value to the value shown, in place (start, end, &value, 1); null: linear over start..end.
        ConversionFunction fromNormalised = nullptr;
        // Handed to the control editor unchanged.
        ConversionFunction toNormalised = nullptr;
    };

    struct RowSpec
    {
        std::string label;
        RowRange range;
        // The row dimmed while this row's parameter is 0; -1 for none.
        std::int32_t dimRow = -1;
    };

    struct Row
    {
        UIContainer* component = nullptr;
        float weight = 1.0f;
    };

    using ModeTable = std::map<std::string, std::vector<RowSpec>>;

    // parameters: three or more; missing ones leave their controls unbound.
    MutableContainer (std::vector<Parameter*> parameters, std::string name);
    ~MutableContainer() override;

    void paint (juce::Graphics&) override {}
    // Lays the rows out top to bottom by weight (clients call it after changing rows).
    void resized() override;
    // Right click: the control editor for the row under the pointer, as its settings describe it.
    void mouseDown (const juce::MouseEvent& event) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    // Applies the stored changes to their rows, then refreshes every row.
    void refresh() override;

    // Any thread: stores the value in the slot of the first parameter with this id.
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    // The value shown for value v under a row's settings.
    static float mappedValue (const RowSpec& spec, float v);
    // The current mode's row settings, or null without a table or mode.
    const std::vector<RowSpec>* currentSpecs() const;

    // Not owned; read only; null until a client sets it.
    const ModeTable* modeTable = nullptr;
    std::string currentMode { "Volume" };
    std::unique_ptr<SliderContainer> fader1, fader2, fader3;
    std::unique_ptr<KnobContainer> knob1, knob2, knob3;
    std::unique_ptr<RadioContainer> scaleSelector;
    std::unique_ptr<OnOffContainer> onOffToggle;
    // The controls setColour reaches (not fader3, which is never shown).
    std::vector<UIContainer*> children;
    // The controls shown, top to bottom; filled by a client.
    std::vector<Row> rows;
    std::vector<Parameter*> parameters;
    // One per parameter; null when the state lacks it.
    std::vector<juce::RangedAudioParameter*> hostParameters;

private:
    std::vector<juce::String> ids;
    // One slot per parameter, made at construction, before any listener exists.
    std::unique_ptr<PendingValue<float>[]> pendingChanges;
    juce::AudioProcessorValueTreeState* parameterState = nullptr;
};
