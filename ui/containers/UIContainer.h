#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"
#include "dsp/maths/AudioMemory.h"
#include "dsp/parameters/Parameter.h"
#include "ui/containers/ControlEditorEntry.h"
#include "ui/containers/UIContainerDelegate.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class IconPath;
class PluginProcessor;

// A parameter id as a title: a blank before every upper-case letter but the
// first, then everything upper-cased ("Lfo1SyncRate" gives "LFO1 SYNC RATE").
// Bytes outside ASCII pass unchanged.
std::string titleFromParameterId (const std::string& id);

// A string upper-cased byte by byte (a to z only; other bytes unchanged).
std::string upperCased (std::string text);

// Base of every parameter control: an upper-case title over one or more
// widgets bound to one parameter, or a fixed group of them, in the parameter
// state. The editor sets the delegate and the separator flags, attaches the
// container once, calls refresh from its timer while polled is set and
// setDimmed from its enable rules. Clients configure it by writing the public
// fields and then calling resized. Message thread, except where a kind's
// listener callback says otherwise. A container that listens to parameters stores what the
// audio thread hands it in its own fields: containers live in AudioMemory.
class UIContainer : public juce::Component, public AudioMemory::Object
{
public:
    explicit UIContainer (std::string titleText);
    UIContainer (ParameterBase* mainParameter, std::string titleText);
    ~UIContainer() override;

    using juce::Component::setColour;

    // The editor calls it on a container the design built itself.
    virtual void setParameter (ParameterBase* newParameter);
    // Binds the widgets to the parameter state; once, before any mouse event.
    virtual void attach (juce::AudioProcessorValueTreeState& state) = 0;
    // Stores the accent colour; repaints nothing.
    virtual void setColour (juce::Colour colour);
    // Stores the flag, greys the title while dimmed and repaints.
    virtual void setDimmed (bool shouldBeDimmed);
    // One editor timer tick (60 Hz) while polled is set; the base repaints.
    virtual void refresh();
    // The words the control shows for the parameter's values 0, 1, 2, ...; the control editor
    // shows and takes them. The base shows none.
    virtual std::vector<juce::String> choiceNames() const { return {}; }

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The title strip's height: the UI font's height x 1.2 while hasTitle, else 0.
    float getTitleHeight() const;
    // u, 2u or 0 by the margin flags; u = max (1, scaled stroke unit).
    float getLeftMargin() const;
    float getRightMargin() const;
    float getTopMargin() const;
    float getBottomMargin() const;
    // The area under the title, inside the margins, in whole pixels.
    juce::Rectangle<int> getBodyBounds() const;

    // Stores the text upper-cased and shows it.
    void setTitle (std::string text);
    // Takes the title strip away: hasTitle false, titleHeight 0, label hidden, layout redone.
    void removeTitle();

    // The layout unit of containers and sections: max (1, scale x stroke unit).
    static float layoutUnit();

    // The processor behind a parameter state, or null for any other processor.
    static PluginProcessor* processorOf (juce::AudioProcessorValueTreeState& state);
    // The kernel's output slot of a parameter (slotCount values), or null.
    static std::atomic<float>* outputSlotOf (juce::AudioProcessorValueTreeState& state, const ParameterBase* record);
    // The kernel's modulated flag of a parameter, or null.
    static const std::atomic<bool>* modulatedFlagOf (juce::AudioProcessorValueTreeState& state, const ParameterBase* record);
    // The host parameter of a kernel parameter, or null when it has none.
    static juce::RangedAudioParameter* hostParameterOf (juce::AudioProcessorValueTreeState& state, const ParameterBase* record);

    // One user action on a host parameter: a new undo transaction when asked
    // (and the state has an undo manager), then the plain value written inside
    // a change gesture. Nothing happens without a parameter; returns whether the value changed.
    static bool writeHostValue (juce::AudioProcessorValueTreeState* state,
                                juce::RangedAudioParameter* hostParameter,
                                float plainValue,
                                bool startTransaction);

    //==============================================================================
    // Receives right-click requests; not owned.
    UIContainerDelegate* delegate = nullptr;
    // Entry 0: left separator tick; entry 1: right one.
    std::vector<bool> separatorFlags { false, false };
    // The editor's timer calls refresh only while set.
    bool polled = false;
    // The main parameter; not owned; may be null.
    ParameterBase* parameter = nullptr;
    bool dimmed = false;
    // Kinds poll the kernel's live values only while set.
    bool liveDisplay = true;
    juce::Colour accentColour { Palette::accent };
    // Free for subclasses.
    float reservedSize = 24.0f;
    // Set by resized while hasTitle; kinds lay out below it.
    float titleHeight = 24.0f;
    bool hasTitle = true;
    // Upper-cased title text.
    std::string title;
    // Optional title-strip icon; owned.
    std::unique_ptr<IconPath> icon;
    // The icon's path at the current size; rebuilt by paint after resized cleared it.
    juce::Path iconPath;

    struct MarginFlags
    {
        bool left = true, right = true, top = true, bottom = true;
    };
    MarginFlags marginFlags;

    // The title; owned.
    std::unique_ptr<juce::Label> titleLabel;

private:
    // Hands the presses on child widgets to the container's mouseDown.
    struct ChildPresses : juce::MouseListener
    {
        explicit ChildPresses (UIContainer& c) : owner (c) {}
        void mouseDown (const juce::MouseEvent& event) override;
        UIContainer& owner;
    };
    ChildPresses childPresses { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UIContainer)
};
