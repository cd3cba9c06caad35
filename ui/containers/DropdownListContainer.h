#pragma once

#include "ui/containers/PendingValue.h"
#include "ui/containers/UIContainer.h"
#include "ui/lookandfeel/ComboBoxLookAndFeel.h"
#include "ui/lookandfeel/CustomArrowButton.h"

#include <memory>
#include <string>
#include <vector>

// A choice parameter as its current item (text or picture) between a
// "previous" and a "next" arrow; a click on the item opens a pop-up list of
// every item. The listener callback (any thread) only posts the new index;
// refresh shows it. A choice in the list or an arrow step writes the
// parameter as one undo step inside a change gesture; rebuilding the items
// never changes the selection or writes anything.
class DropdownListContainer : public UIContainer,
                              public juce::AudioProcessorValueTreeState::Listener
{
public:
    // itemColours: one ARGB word per item, bit-cast into the float; empty: every item in the accent colour.
    DropdownListContainer (ParameterBase* choiceParameter, std::string name, std::vector<std::string> texts, std::vector<float> itemColours);
    ~DropdownListContainer() override;

    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    // Rebuilds the items in the new colour (unless they have colours of their own or are pictures).
    void setColour (juce::Colour colour) override;
    void setDimmed (bool shouldBeDimmed) override;
    // Shows a pending index.
    void refresh() override;
    // The item texts in capitals; none while the items are pictures.
    std::vector<juce::String> choiceNames() const override;

    // Any thread: stores the rounded value as the pending index.
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    // Shows pictures instead of texts; the pop-up lists them with the texts 0, 1, 2, ...
    void setItemImages (std::vector<juce::Image> pictures);
    // Empties the pop-up list without touching the selection (no notification).
    void clearItems();
    // Selects the shown index in the combo box again without notification (after the items were rebuilt).
    void reselectSilently();

    // Steps with wrap-around and writes the new index.
    void stepBy (int delta);

    // An ARGB word carried in a descriptor's float.
    static juce::Colour colourFromFloat (float word) noexcept;
    // The float carrying an ARGB word.
    static float floatFromColour (juce::Colour colour) noexcept;

    // The shown item's text is never drawn smaller than this (pixels) to fit: capitals 7 pixels high.
    static constexpr float minimumItemTextHeight = 12.0f;

    // How the shown item's text is drawn in a label of that size at its font: on one line at the
    // font or smaller down to the minimum, else on two lines at the minimum, else shortened with
    // an ellipsis; never squeezed sideways. A margin at each side keeps it clear of the next control.
    struct ItemText
    {
        juce::Font font;
        juce::StringArray lines;
    };
    static ItemText layoutItemText (juce::Font font, const juce::String& text, int width, int height);
    // The margin (pixels) at each side of the shown item's text.
    static int itemTextMargin();

    // Source of the item texts; not owned; null when the parameter is not a Parameter.
    Parameter* choiceParameter = nullptr;
    // false: the arrows take no width (the client hides them).
    bool showArrows = true;
    // Each item in its own colour.
    bool useItemColours = false;
    // Set by a client to force every item into the accent colour.
    bool noItemColours = false;
    // Declared before the widgets, so it outlives them.
    ComboBoxLookAndFeel lookAndFeel;
    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    juce::RangedAudioParameter* hostParameter = nullptr;
    juce::StringArray itemTexts;
    std::vector<juce::Colour> itemColourList;
    std::vector<juce::Image> itemImages;
    // The index shown (message thread).
    int currentIndex = 0;
    // The index the listener received, not yet shown.
    PendingValue<int> pendingIndex { 0 };
    std::unique_ptr<juce::Label> itemLabel;
    std::unique_ptr<juce::ImageComponent> itemImage;
    std::unique_ptr<juce::ComboBox> comboBox;
    std::unique_ptr<CustomArrowButton> previousButton;
    std::unique_ptr<CustomArrowButton> nextButton;

private:
    void addItems (juce::Colour colour);
    void selectionChanged();
    juce::Colour shownColour() const noexcept;

    juce::String parameterId;
};
