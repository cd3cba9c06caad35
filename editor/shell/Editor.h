#pragma once

#include "dsp/maths/AudioMemory.h"
#include "editor/shell/ClickShield.h"
#include "editor/shell/ContainerBuilder.h"
#include "editor/header/ControlEditorOverlay.h"
#include "editor/shell/DesignRecords.h"
#include "editor/shell/PluginDesign.h"
#include "editor/header/PluginHeader.h"
#include "editor/shell/RightButtonGuard.h"
#include "ui/containers/PageSelector.h"
#include "ui/containers/UIContainer.h"
#include "ui/containers/UIContainerDelegate.h"
#include "ui/lookandfeel/CommonLookAndFeel.h"
#include "ui/lookandfeel/TooltipLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class PluginProcessor;
class PresetManager;

// The generic editor window: builds one parameter container per control descriptor of a
// design, binds it to the parameter state and places it into the section that lists it,
// adds the header bar, the page selector and the overlays, and keeps the window in step with
// the engine through one refresh timer (enable and visibility rules, polled containers, preset
// name, undo and redo). A product editor derives from it.
//
// Threads: everything runs on the message thread except parameterChanged, which runs on
// whichever thread changed the parameter (the audio thread included): it only stores into the
// rule records' atomics and allocates nothing, locks nothing and touches no component. The
// editor's own fields that it writes live in AudioMemory with the editor.
class Editor : public juce::AudioProcessorEditor,
               public AudioMemory::Object,
               public juce::AudioProcessorValueTreeState::Listener,
               public PluginHeaderDelegate,
               public UIContainerDelegate,
               public PageSelectorDelegate,
               public juce::Timer,
               private juce::ValueTree::Listener
{
public:
    // When the editor begins to hear parameter changes, which may come on another thread at once.
    enum class Listening
    {
        fromConstructor, // at the end of this constructor
        fromDerived      // when a derived editor that hears them too (parameterChanged) has built its
                         // own part and calls startListening, from its constructor
    };

    // Takes the design and the builder; the builder is gone when the constructor returns.
    Editor (PluginProcessor& processor, std::unique_ptr<PluginDesign> design, std::unique_ptr<ContainerBuilder> builder,
            Listening listening = Listening::fromConstructor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    // May run before construction ends (the resize limits lay the window out). Stores the size
    // as the user's (the size the next window opens at) only once the editor has been painted,
    // and never a size the editor gave itself to fit the screen: a size the window passes
    // through while it attaches, or a host's before the first paint, is nobody's choice.
    void resized() override;
    // The host's content scale: the editor is fitted to the screen again at the next tick.
    void setScaleFactor (float newScale) override;

    // Any thread: records a new rule input for the next tick.
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    // Message thread, at the design's refresh rate.
    void timerCallback() override;
    // Tab moves between the text fields only (see TextFieldTraverser).
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // PluginHeaderDelegate
    void selectDirectory (PresetDirectory* directory) override;
    void loadPreset (const PresetKey& preset) override;
    bool savePreset (const PresetKey& preset) override;
    bool savePresetAs (juce::String name, std::vector<juce::String> categories) override;
    bool deletePreset (const PresetKey& preset) override;
    void setCategoryFilter (std::vector<juce::String> categories) override;
    void setSearchText (juce::String text) override;
    void favouriteToggled (const PresetKey& preset) override;
    void randomise() override;
    void undo() override;
    void redo() override;
    void presetBrowserClosed() override;

    // UIContainerDelegate: shows the control editor for the first two entries the parameter
    // state knows; nothing when there are none.
    void showControlEditor (std::vector<ControlEditorEntry> entries) override;
    // PageSelectorDelegate: shows the page at that position; a position outside the pages
    // changes nothing.
    void pageSelected (int page) override;

    // Hides the control editor: what it shows belongs to values that are being replaced.
    void closeControlEditor();
    // A right-click beside the open control editor, at a point of the editor: it goes to the
    // control there, as it would have with the control editor closed.
    void rightClickBesideControlEditor (const juce::MouseEvent& event);

    // The header's and the browser's lists from the library's filter, and the browser's
    // selection from the library's selected preset.
    void refreshPresetList();
    // Loads every rule input from the parameter state and applies every rule.
    void initialiseRules();
    // Applies the rules whose inputs changed.
    void applyRules();

    // The container of a parameter index, or null.
    UIContainer* containerAt (std::int32_t index) const;
    // The window size from the design size and the main display's user-area width (none when
    // there is no main display): the design size, narrowed to 80 % of the display, same ratio.
    static juce::Point<float> initialSize (std::int32_t designWidth, std::int32_t designHeight, std::optional<float> displayWidth);

    // Parameter index -> container; owns the containers.
    std::map<std::int32_t, std::unique_ptr<UIContainer>> containers;
    // The processor that created the editor; not owned.
    PluginProcessor& pluginProcessor;
    std::unique_ptr<PluginDesign> design;
    std::unique_ptr<ControlEditorOverlay> controlEditorOverlay;
    // The processor's preset library; not owned.
    PresetManager* presetManager = nullptr;
    // The design's header bar; not owned.
    PluginHeader* header = nullptr;
    // Shown only with two or more pages.
    std::unique_ptr<PageSelector> pageSelector;
    // The enable rules in application order: the sections' first, then the design's. Not owned.
    std::vector<EnableConditionGroup*> ruleGroups;
    // The design's visibility switches, asked once at construction. Not owned.
    std::vector<VisibilitySwitch*> visibilitySwitches;
    // Set as the constructor's last step.
    bool constructed = false;
    // The window's resize grip, in a band of its own under the pages and overlays, so that it
    // covers no control; null until the constructor adds it.
    std::unique_ptr<juce::ResizableCornerComponent> resizeGrip;

    // The grip's side (and the band's height) in pixels for a window windowHeight pixels high.
    static int resizeGripSize (float windowHeight);
    // The largest size, in the editor's own pixels, at which an editor of the given size that
    // covers onScreen on the screen (its scale included) stays inside workArea: with its top-left
    // corner where it is (anchored, as a drag of the grip keeps it), or anywhere in the area.
    static juce::Point<int> largestSizeInside (juce::Rectangle<int> onScreen, juce::Point<int> size, juce::Rectangle<int> workArea,
                                               bool anchored);

protected:
    // Listens to every parameter that a control or a rule reads, then reads the values the rules
    // start from, so that no change in between is missed. Once, from a constructor (see Listening).
    void startListening();
    // Removes this editor from every parameter it listens to. A derived editor calls it first
    // in its destructor, so no listener call reaches a half-destroyed object; idempotent.
    void stopListening();

private:
    // What a change of one parameter feeds: the first condition of each group that reads it,
    // and the first switch.
    struct RuleInputs
    {
        std::vector<std::pair<EnableConditionGroup*, EnableCondition*>> conditions;
        VisibilitySwitch* visibilitySwitch = nullptr;
    };

    void buildContainers (ContainerBuilder& builder);
    void colourDestinationLists (const std::vector<Parameter*>& destinationLists);
    void placeOverlays();
    // Adds the resize grip; places it and keeps its band free of pages and overlays.
    void addResizeGrip();
    void keepCornerClear();
    // The work area of the display the editor's window is on; none while it is not showing.
    std::optional<juce::Rectangle<int>> workArea() const;
    // Lets the grip grow the editor only as far as the work area lets it (pressed), or up to the
    // design's limit again (released).
    void limitGripToScreen (bool pressed);
    // Gives the editor the user's size, made smaller where the work area is too small for it at
    // the editor's scale (never below the smallest size); stores nothing.
    void fitUserSizeInsideScreen();
    void collectRules();
    void applySize();
    void applyEnableRule (EnableConditionGroup& group);
    void applyVisibilityRule (VisibilitySwitch& visibilitySwitch);
    void showPage (int page);
    PresetSnapshot selectedPreset() const;

    // Parameter id -> kernel parameter index, for the ids this editor listens to.
    std::map<juce::String, std::int32_t> indexOfId;
    // By kernel parameter index.
    std::vector<RuleInputs> ruleInputs;
    std::vector<juce::String> listenedIds;
    // Any thread: the parameter state was replaced whole (a preset, a host's saved state).
    void valueTreeRedirected (juce::ValueTree&) override;

    // The look of every child without one of its own: the framework's, but the menus of text
    // fields open inside this editor, at its scale.
    CommonLookAndFeel ownLookAndFeel;
    // Once the pointer comes over any part of the editor, this editor owns the height that
    // what the pointer does there (a click, a drag, the keys typed after) reads.
    struct HeightFollower : juce::MouseListener
    {
        explicit HeightFollower (juce::Component& e) : editor (e) {}
        void mouseEnter (const juce::MouseEvent&) override { follow(); }
        void mouseMove (const juce::MouseEvent&) override { follow(); }
        void follow()
        {
            LayoutMetrics::heightOwner = &editor;
            LayoutMetrics::currentHeight = (float) editor.getHeight();
        }
        juce::Component& editor;
    };
    HeightFollower heightFollower { *this };
    // Hears the mouse events of every component inside the editor.
    RightButtonGuard rightButtonGuard;
    // The tooltips of the controls inside (a preset name the header shows cut), inside the
    // editor at its scale; the look-and-feel is declared first, so it outlives the window.
    TooltipLookAndFeel tooltipLookAndFeel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    // Over every other child; takes the rest of a click that closed what it landed on.
    ClickShield clickShield;
    ClickShield::Watcher clickWatcher { clickShield };
    // Set by valueTreeRedirected, taken by the timer.
    std::atomic<bool> stateReplaced { false };
    // Set by the first paint: from then on a new size is the user's.
    bool painted = false;
    // The tick gives the editor the user's size, fitted to the screen (see fitUserSizeInsideScreen):
    // at the first tick after the first paint and after a new scale.
    bool fitPending = true;
    // Set while the editor sizes itself (see fitUserSizeInsideScreen).
    bool sizingItself = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
