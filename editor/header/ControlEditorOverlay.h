#pragma once

#include "editor/header/ControlEditorParameter.h"
#include "editor/common/Overlay.h"

#include <functional>
#include <memory>
#include <vector>

// The overlay in which exact values are typed: one row per parameter of the clicked control,
// side by side (at most two). Message thread.
class ControlEditorOverlay : public Overlay,
                             public ControlEditorParameterDelegate
{
public:
    // rowCount rows are created, hidden, with the overlay as their delegate.
    explicit ControlEditorOverlay (int rowCount = 2);
    ~ControlEditorOverlay() override;

    // Binds the rows to the first entries (as many as there are rows), hides the others and lays
    // them out; shows nothing itself.
    void setEntries (std::vector<std::pair<juce::RangedAudioParameter*, ControlEditorEntry>> newEntries);

    void editFinished() override;
    // Shows the reason under the row that refused a value, in a light tint of its frame's red.
    void rejectionChanged (ControlEditorParameter& row, const juce::String& reason) override;
    // A right-click beside the content goes to onRightClickBeside (when set); any other click
    // beside it closes the overlay, as on every overlay.
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::vector<std::unique_ptr<ControlEditorParameter>> rows;
    std::vector<std::pair<juce::RangedAudioParameter*, ControlEditorEntry>> entries;
    // The editor's height over its design height, set by the editor before it lays the overlay
    // out. Below 1 the content keeps the size it has at the design size (as far as the overlay
    // holds it): smaller, its texts would no longer be legible.
    float editorScale = 1.0f;
    // Why the last value typed was refused, under its row; hidden while nothing is refused.
    juce::Label reasonLabel;
    // Takes a right-click beside the content: the editor hands it to the control there.
    std::function<void (const juce::MouseEvent&)> onRightClickBeside;

private:
    void placeReason();

    ControlEditorParameter* rejectedRow = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlEditorOverlay)
};
