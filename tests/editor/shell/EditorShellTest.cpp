#include "tests/editor/shell/ShellTestDesign.h"

#include "tests/editor/EditorTestSupport.h"
#include "tests/ui/containers/ContainerTestSupport.h"
#include "editor/shell/Editor.h"
#include "processor/HostParameters.h"
#include "ui/containers/DropdownListContainer.h"
#include "support/AllocationCounter.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace I = CobaltDriftIndex;
using shelltest::ShellTestDesign;

namespace
{
class EditorShellTest : public gui::ProcessorGuiTest
{
protected:
    std::unique_ptr<Editor> open (bool faulty = false, int pages = 2)
    {
        auto design = std::make_unique<ShellTestDesign> (faulty, pages);
        testDesign = design.get();
        return std::make_unique<Editor> (processor(), std::move (design), std::make_unique<ContainerBuilder>());
    }

    void set (const char* id, float plainValue)
    {
        auto* parameter = parameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        HostParameters::setPlainValueNotifyingHost (*parameter, plainValue);
    }

    ShellTestDesign* testDesign = nullptr;
};
} // namespace

TEST_F (EditorShellTest, ConstructionBuildsPlacesAndColours)
{
    auto editor = open();

    // One container per descriptor with a type code: none for parameters the design leaves out.
    std::vector<std::int32_t> keys;
    for (const auto& [index, container] : editor->containers)
        keys.push_back (index);
    EXPECT_EQ (keys, (std::vector<std::int32_t> { I::Algorithm, I::Amount, I::Ratio, I::Fine, I::OutputGain, I::EffectDryWet,
                                                  I::Lfo1SyncMode, I::Lfo1SyncRate, I::Lfo1SyncOffset, I::Lfo1FreeRate, I::Lfo1Meter,
                                                  I::Lfo1Destination1, I::EnvelopeGain, I::EnvelopeAttack }));

    // Placed in the section that lists it, tinted with its colour; the colour goes into the
    // descriptor and the descriptors of its linked indices.
    EXPECT_EQ (editor->containerAt (I::Ratio)->getParentComponent(), testDesign->effect.get());
    EXPECT_EQ (editor->containerAt (I::Lfo1SyncRate)->getParentComponent(), testDesign->lfo.get());
    EXPECT_EQ (editor->containerAt (I::Amount)->accentColour, juce::Colour (ShellTestDesign::effectColour));
    EXPECT_EQ (editor->design->controls[I::Lfo1FreeRate].colour, ShellTestDesign::lfoColour);
    EXPECT_EQ (editor->design->controls[I::Lfo1Meter].colour, ShellTestDesign::lfoColour);
    EXPECT_EQ (editor->design->controls[I::EnvelopeGain].colour, ShellTestDesign::envelopeColour);
    EXPECT_EQ (editor->containerAt (I::OutputGain)->getParentComponent(), nullptr) << "built and kept, never shown";
    EXPECT_TRUE (editor->containerAt (I::EffectDryWet)->separatorFlags[0]);
    EXPECT_EQ (editor->containerAt (I::Amount)->delegate, editor.get());

    // The destination list shows each destination in the colour of the section that shows it:
    // "None" dark, Amount in the effect colour, a destination without a control black.
    auto* destinations = dynamic_cast<DropdownListContainer*> (editor->containerAt (I::Lfo1Destination1));
    ASSERT_NE (destinations, nullptr);
    EXPECT_TRUE (destinations->useItemColours);
    const auto names = processor().kernel->parameters->getParameter (I::Lfo1Destination1)->labels;
    ASSERT_EQ (destinations->itemTexts.size(), (int) names.size());
    ASSERT_GE (destinations->itemColourList.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE (names[i]);
        const auto expected = names[i] == "None"     ? juce::Colour (0xff1d1d1d)
                              : names[i] == "Amount" ? juce::Colour (ShellTestDesign::effectColour)
                              : names[i] == "Ratio"  ? juce::Colour (ShellTestDesign::effectColour)
                              : names[i] == "Cutoff" ? juce::Colour (0xff000000)
                                                     : destinations->itemColourList[i];
        EXPECT_EQ (destinations->itemColourList[i], expected);
    }
    EXPECT_EQ (destinations->comboBox->getNumItems(), (int) names.size());

    // Header, selector, first page shown, overlays present and hidden; the kernel knows.
    EXPECT_EQ (editor->header->presetNameButton.getButtonText().trimCharactersAtStart ("*"), processor().presetManager->getLoadedPresetName());
    EXPECT_TRUE (editor->pageSelector->isVisible());
    EXPECT_EQ (editor->pageSelector->getParentComponent(), editor.get());
    EXPECT_TRUE (testDesign->pageStore[0]->isVisible());
    EXPECT_FALSE (testDesign->pageStore[1]->isVisible());
    for (juce::Component* overlay : { (juce::Component*) editor->controlEditorOverlay.get(), (juce::Component*) editor->header->presetBrowser,
                                      (juce::Component*) editor->header->overlaysManager->aboutOverlay.get() })
    {
        EXPECT_EQ (overlay->getParentComponent(), editor.get());
        EXPECT_FALSE (overlay->isVisible());
    }
    EXPECT_GT (editor->getIndexOfChildComponent (editor->header->overlaysManager->aboutOverlay.get()),
               editor->getIndexOfChildComponent (editor->controlEditorOverlay.get()));
    EXPECT_TRUE (processor().kernel->editorOpen.load());
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 16);

    editor.reset();
    EXPECT_FALSE (processor().kernel->editorOpen.load());
    // Listeners are gone: changes after the editor closed reach nothing of it.
    set ("Algorithm", 2.0f);
    set ("Lfo1SyncMode", 1.0f);
}

TEST_F (EditorShellTest, DesignFaultsAreSkippedNotThrown)
{
    std::unique_ptr<Editor> editor;
    ASSERT_NO_THROW (editor = open (true));
    EXPECT_EQ (editor->containerAt (I::Stereo), nullptr) << "a control linking a missing index is left out";
    EXPECT_EQ (editor->containerAt (I::Cutoff), nullptr);

    // Rules naming indices without a control still act on the rest.
    set ("Algorithm", 1.0f);
    editor->timerCallback();
    EXPECT_TRUE (editor->containerAt (I::Ratio)->dimmed) << "the faulty rule accepts only 0";
    set ("Algorithm", 0.0f);
    editor->timerCallback();
    EXPECT_FALSE (editor->containerAt (I::Ratio)->dimmed);
}

TEST_F (EditorShellTest, Rules)
{
    auto editor = open();
    auto dimmed = [&] (std::int32_t index) { return editor->containerAt (index)->dimmed; };
    auto visible = [&] (std::int32_t index) { return editor->containerAt (index)->isVisible(); };

    // At opening: algorithm 0, LFO free, amount 0.
    EXPECT_FALSE (dimmed (I::Ratio));
    EXPECT_TRUE (visible (I::Lfo1FreeRate));
    EXPECT_FALSE (visible (I::Lfo1SyncRate));
    EXPECT_TRUE (dimmed (I::Lfo1SyncOffset));
    EXPECT_TRUE (dimmed (I::EffectDryWet));

    struct Row
    {
        const char* name;
        const char* id;
        float value;
        std::vector<std::int32_t> dimmedIndices, brightIndices, shown, hidden;
    };
    const Row rows[] = {
        { "algorithm 2 dims ratio and fine", "Algorithm", 2.0f, { I::Ratio, I::Fine }, { I::Amount }, {}, {} },
        { "algorithm 1 lights them again", "Algorithm", 1.0f, {}, { I::Ratio, I::Fine }, {}, {} },
        { "sync mode shows the synced rate and lights the offset", "Lfo1SyncMode", 1.0f, {}, { I::Lfo1SyncOffset }, { I::Lfo1SyncRate }, { I::Lfo1FreeRate } },
        { "free mode shows the free rate and dims the offset", "Lfo1SyncMode", 0.0f, { I::Lfo1SyncOffset }, {}, { I::Lfo1FreeRate }, { I::Lfo1SyncRate } },
        { "amount 1 is accepted", "Amount", 1.0f, {}, { I::EffectDryWet }, {}, {} },
        { "amount 1.7 truncates to 1 in the callback", "Amount", 1.7f, {}, { I::EffectDryWet }, {}, {} },
        { "amount 2 is not accepted", "Amount", 2.0f, { I::EffectDryWet }, {}, {}, {} },
        { "amount -0.9 truncates to 0", "Amount", -0.9f, { I::EffectDryWet }, {}, {}, {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Through the listener as any host change arrives, in the parameter's own units.
        editor->parameterChanged (row.id, row.value);
        editor->timerCallback();
        for (auto index : row.dimmedIndices)
            EXPECT_TRUE (dimmed (index)) << index;
        for (auto index : row.brightIndices)
            EXPECT_FALSE (dimmed (index)) << index;
        for (auto index : row.shown)
            EXPECT_TRUE (visible (index)) << index;
        for (auto index : row.hidden)
            EXPECT_FALSE (visible (index)) << index;
    }

    // A value beyond the switch's groups hides every container of the switch.
    editor->parameterChanged ("Lfo1SyncMode", 5.0f);
    editor->timerCallback();
    EXPECT_FALSE (visible (I::Lfo1FreeRate));
    EXPECT_FALSE (visible (I::Lfo1SyncRate));

    // Of two conditions on one parameter, a change reaches the first only; loading reaches both.
    const auto& twins = testDesign->twinRule->conditions;
    const auto secondBefore = twins[1].currentValue.load();
    editor->parameterChanged ("Amount", 63.0f);
    EXPECT_EQ (twins[0].currentValue.load(), 63);
    EXPECT_EQ (twins[1].currentValue.load(), secondBefore);
    set ("Amount", 63.0f);
    editor->initialiseRules();
    EXPECT_EQ (twins[1].currentValue.load(), 63);

    // A parameter no rule reads leaves every flag alone.
    editor->parameterChanged ("Cutoff", 100.0f);
    EXPECT_FALSE (testDesign->algorithmRule->dirty.load());
    EXPECT_FALSE (testDesign->amountRule->dirty.load());
    EXPECT_FALSE (testDesign->rateSwitch->dirty.load());
    EXPECT_FALSE (testDesign->lfo->conditionGroup->dirty.load());

    // Loading from the parameter state rounds instead: 1.7 is 2, which the amount rule refuses.
    set ("Amount", 1.7f);
    editor->timerCallback();
    editor->initialiseRules();
    EXPECT_EQ (testDesign->amountRule->conditions[0].currentValue.load(), 2);
    EXPECT_TRUE (dimmed (I::EffectDryWet));
}

// A parameter written on another thread only records the rule input there: nothing on screen
// changes until the next tick, and neither the listener nor the audio callback (which feeds
// the open editor's live values) allocates.
TEST_F (EditorShellTest, ChangesFromAnotherThreadApplyAtTheNextTick)
{
    auto editor = open();
    auto* algorithm = parameterState().getParameter ("Algorithm");
    auto* mode = parameterState().getParameter ("Lfo1SyncMode");

    processor().prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    long allocations = -1;
    std::thread worker ([&]
    {
        const auto algorithmValue = algorithm->convertTo0to1 (2.0f);
        const auto modeValue = mode->convertTo0to1 (1.0f);
        const juce::String algorithmId ("Algorithm"), modeId ("Lfo1SyncMode"), unusedId ("Cutoff");
        buffer.clear();
        AllocationCounter counter;
        editor->parameterChanged (algorithmId, 2.0f);
        editor->parameterChanged (modeId, 1.0f);
        editor->parameterChanged (unusedId, 1.0f);
        algorithm->setValueNotifyingHost (algorithmValue);
        processor().processBlock (buffer, midi);
        mode->setValueNotifyingHost (modeValue);
        processor().processBlock (buffer, midi);
        allocations = counter.count();
    });
    worker.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_FALSE (editor->containerAt (I::Ratio)->dimmed) << "no component changes in the callback";
    EXPECT_TRUE (editor->containerAt (I::Lfo1FreeRate)->isVisible());
    EXPECT_TRUE (testDesign->algorithmRule->dirty.load());

    editor->timerCallback();
    EXPECT_TRUE (editor->containerAt (I::Ratio)->dimmed);
    EXPECT_TRUE (editor->containerAt (I::Fine)->dimmed);
    EXPECT_FALSE (editor->containerAt (I::Lfo1FreeRate)->isVisible());
    EXPECT_TRUE (editor->containerAt (I::Lfo1SyncRate)->isVisible());
    EXPECT_FALSE (testDesign->algorithmRule->dirty.load());
}

TEST_F (EditorShellTest, InitialSizeFromTheMainDisplay)
{
    struct Row
    {
        const char* name;
        std::optional<float> displayWidth;
        float width, height;
    };
    const Row rows[] = {
        { "no main display", std::nullopt, 720.0f, 330.0f },
        { "large screen", 1280.0f, 720.0f, 330.0f },
        { "exactly 900", 900.0f, 720.0f, 330.0f },
        { "800 wide", 800.0f, 640.0f, 293.333f },
        { "600 wide, below the limits", 600.0f, 480.0f, 220.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto size = Editor::initialSize (720, 330, row.displayWidth);
        EXPECT_FLOAT_EQ (size.x, row.width);
        EXPECT_NEAR (size.y, row.height, 1.0e-3);
    }
}

// The room an editor has on the screen, in its own pixels: from its corner to the work area's
// far edges (a drag of the grip), or the whole area (anywhere in it), at its content scale.
TEST (EditorScreenRoom, LargestSizeInsideTheWorkAreaAtTheEditorsScale)
{
    struct Row
    {
        const char* name;
        juce::Rectangle<int> onScreen, workArea;
        bool anchored;
        juce::Point<int> expected;
    };
    const Row rows[] = {
        { "scale 1 at the origin", { 0, 0, 720, 330 }, { 0, 0, 1366, 768 }, true, { 1366, 768 } },
        { "scale 2 at the origin", { 0, 0, 1440, 660 }, { 0, 0, 1920, 1080 }, true, { 960, 540 } },
        { "scale 1.25 moved in", { 200, 100, 900, 413 }, { 0, 0, 1366, 768 }, true, { 932, 533 } },
        { "scale 2 anywhere", { 500, 300, 1440, 660 }, { 0, 0, 1366, 768 }, false, { 683, 384 } },
        { "a work area below a panel", { 0, 30, 720, 330 }, { 0, 30, 1920, 1050 }, true, { 1920, 1050 } },
        { "a second display", { 2000, 0, 1440, 660 }, { 1920, 0, 1366, 768 }, true, { 643, 384 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (Editor::largestSizeInside (row.onScreen, { 720, 330 }, row.workArea, row.anchored), row.expected);
    }
}

TEST_F (EditorShellTest, SizeLimitsLayoutAndReopening)
{
    auto editor = open();
    const auto expected = Editor::initialSize (720, 330, [] () -> std::optional<float> {
        if (const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            return (float) main->userArea.getWidth();
        return std::nullopt;
    }());
    EXPECT_EQ (editor->getWidth(), (int) expected.x);
    EXPECT_EQ (editor->getHeight(), (int) expected.y);

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 576);
    EXPECT_EQ (constrainer->getMinimumHeight(), 264);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1080);
    EXPECT_EQ (constrainer->getMaximumHeight(), 495);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 720.0 / 330.0, 1.0e-6);

    // A size before the first paint (the window attaching) is nobody's choice: it is not kept.
    const auto keptWidth = processor().editorWidth, keptHeight = processor().editorHeight;
    editor->setSize (600, 275);
    EXPECT_FLOAT_EQ (processor().editorWidth, keptWidth);
    EXPECT_FLOAT_EQ (processor().editorHeight, keptHeight);
    editor->createComponentSnapshot (editor->getLocalBounds());

    // A drag past the limits keeps the ratio inside them.
    editor->setBoundsConstrained ({ 0, 0, 2000, 700 });
    EXPECT_EQ (editor->getWidth(), 1080);
    EXPECT_EQ (editor->getHeight(), 495);

    // Layout at the largest size: header, tabs and page stack up; overlays cover all but the header.
    const auto s = 495.0f / LayoutMetrics::referenceHeight;
    const auto hh = s * LayoutMetrics::headerHeight;
    const auto hs = s * LayoutMetrics::pageSelectorHeight;
    EXPECT_FLOAT_EQ (LayoutMetrics::currentHeight, 495.0f);
    EXPECT_EQ (editor->header->getBounds(), juce::Rectangle<int> (0, 0, 1080, (int) hh));
    EXPECT_EQ (editor->pageSelector->getBounds(), juce::Rectangle<int> (0, (int) hh, 1080, (int) hs));
    // The resize grip keeps a band of its own along the bottom, under the pages and overlays.
    const auto grip = Editor::resizeGripSize (495.0f);
    EXPECT_EQ (grip, 18);
    EXPECT_EQ (editor->resizeGrip->getBounds(), juce::Rectangle<int> (1080 - grip, 495 - grip, grip, grip));
    EXPECT_EQ (testDesign->pageStore[0]->getBounds(), juce::Rectangle<int> (0, (int) (hs + hh), 1080, 495 - grip - (int) (hs + hh)));
    EXPECT_EQ (editor->header->presetBrowser->getBounds(), juce::Rectangle<int> (0, juce::roundToInt (hh), 1080, 495 - grip - juce::roundToInt (hh)));
    EXPECT_FLOAT_EQ (processor().editorWidth, 1080.0f);
    EXPECT_FLOAT_EQ (processor().editorHeight, 495.0f);

    const auto referenceHeight = LayoutMetrics::referenceHeight;
    editor->pageSelected (1);
    EXPECT_EQ (processor().editorPageIndex, 1);
    editor->pageSelected (2);
    editor->pageSelected (-1);
    EXPECT_EQ (processor().editorPageIndex, 1) << "a position outside the pages changes nothing";
    EXPECT_FALSE (testDesign->pageStore[0]->isVisible());
    EXPECT_TRUE (testDesign->pageStore[1]->isVisible());
    EXPECT_EQ (testDesign->envelope->getParentComponent(), testDesign->pageStore[1].get());
    EXPECT_TRUE (editor->pageSelector->buttons[1]->getToggleState());
    EXPECT_FALSE (editor->pageSelector->buttons[0]->getToggleState());

    // Reopened: same page, same size, the metrics of the first opening.
    editor.reset();
    editor = open();
    EXPECT_EQ (editor->getWidth(), 1080);
    EXPECT_EQ (editor->getHeight(), 495);
    EXPECT_FLOAT_EQ (LayoutMetrics::referenceHeight, referenceHeight);
    EXPECT_TRUE (testDesign->pageStore[1]->isVisible());
    EXPECT_FALSE (testDesign->pageStore[0]->isVisible());
    EXPECT_TRUE (editor->pageSelector->buttons[1]->getToggleState());
}

TEST_F (EditorShellTest, FreshLayoutMetricsAndASinglePage)
{
    auto editor = open (false, 1);
    const auto h0 = (float) editor->getHeight();
    const auto u = LayoutMetrics::referenceHeight / 360.0f;
    EXPECT_NEAR (LayoutMetrics::referenceHeight, h0, 1.0f);
    EXPECT_FLOAT_EQ (LayoutMetrics::headerHeight, 35.0f * u);
    EXPECT_FLOAT_EQ (LayoutMetrics::fontUnit, 20.0f * u);
    EXPECT_EQ (LayoutMetrics::pageSelectorHeight, 0.0f);
    EXPECT_EQ (LayoutMetrics::stripHeight, 0.0f);
    EXPECT_FLOAT_EQ (LayoutMetrics::contentFraction, (LayoutMetrics::referenceHeight - 35.0f * u) / LayoutMetrics::referenceHeight);

    EXPECT_EQ (editor->pageSelector->getParentComponent(), nullptr);
    EXPECT_EQ (testDesign->pageStore[0]->getY(), editor->header->getBottom()) << "the page starts right under the header";
}

TEST_F (EditorShellTest, ControlEditorRequests)
{
    auto editor = open();
    auto& overlay = *editor->controlEditorOverlay;
    auto* list = processor().kernel->parameters.get();

    // An entry without a parameter, or one the parameter state does not know, opens nothing.
    editor->showControlEditor ({ ControlEditorEntry ("X", nullptr), ControlEditorEntry ("M", list->getParameter (I::Lfo1Meter)) });
    EXPECT_FALSE (overlay.isVisible());

    editor->showControlEditor ({ ControlEditorEntry ("AMOUNT", list->getParameter (I::Amount)), ControlEditorEntry ("RATIO", list->getParameter (I::Ratio)) });
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (overlay.rows[0]->isVisible());
    EXPECT_TRUE (overlay.rows[1]->isVisible());
    EXPECT_EQ (overlay.entries[1].first, parameterState().getParameter ("Ratio"));

    editor->showControlEditor ({ ControlEditorEntry ("FINE", list->getParameter (I::Fine)) });
    EXPECT_TRUE (overlay.rows[0]->isVisible());
    EXPECT_FALSE (overlay.rows[1]->isVisible());
    EXPECT_EQ (overlay.entries.size(), 1u);

    // A right click on a container reaches the editor.
    overlay.setVisible (false);
    auto* fine = editor->containerAt (I::Fine);
    gui::click (*fine, fine->getLocalBounds().getCentre().toFloat(), gui::Button::right);
    EXPECT_TRUE (overlay.isVisible());
}

// The control editor hands the keys to its first field; Escape there closes it without writing;
// one overlay shows at a time, the header's and the control editor alike.
TEST_F (EditorShellTest, ControlEditorKeysAndOneOverlayAtATime)
{
    auto editor = open();
    auto& overlay = *editor->controlEditorOverlay;
    auto& header = *editor->header;
    auto& about = *header.overlaysManager->aboutOverlay;
    auto* list = processor().kernel->parameters.get();
    auto& fine = *parameterState().getParameter ("Fine");
    const auto showFine = [&] { editor->showControlEditor ({ ControlEditorEntry ("FINE", list->getParameter (I::Fine)) }); };

    showFine();
    auto& field = overlay.rows[0]->valueEditor;
    // Where the framework puts the keys when the overlay is brought to the front with them.
    EXPECT_EQ (editortest::focusAfterClick (overlay, nullptr), &field);

    const auto stored = HostParameters::getPlainValue (fine);
    editortest::type (field, "9");
    EXPECT_TRUE (field.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // The field's report of the Escape, which the message loop would deliver.
    static_cast<juce::Component&> (field).handleCommandMessage (0x10003003);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (HostParameters::getPlainValue (fine), stored);

    for (auto* opener : { static_cast<juce::TextButton*> (&header.presetNameButton), &header.versionButton })
    {
        SCOPED_TRACE (opener->getButtonText());
        showFine();
        editortest::click (*opener);
        EXPECT_FALSE (overlay.isVisible());
        EXPECT_TRUE (header.presetBrowser->isVisible() != about.isVisible());

        // And the other way round: a control editor closes the header's overlay.
        showFine();
        EXPECT_TRUE (overlay.isVisible());
        EXPECT_FALSE (header.presetBrowser->isVisible() || about.isVisible());
    }
}

// The shell with the test design at the default and the largest size, on each page.
TEST_F (EditorShellTest, Snapshots)
{
    auto editor = open();
    for (const auto& size : { gui::editorSizes[1], gui::editorSizes[2] })
    {
        SCOPED_TRACE (size.name);
        editor->setSize (size.width, size.height);
        for (int page = 0; page < 2; ++page)
        {
            editor->pageSelected (page);
            editor->timerCallback();
            const auto image = gui::render (*editor);
            gui::writeSnapshot (image, juce::String ("editor/shell-") + size.name + "-page" + juce::String (page));

            // The background outside every child is the editor's dark fill; the section on
            // the shown page tints its area.
            const auto pageBounds = testDesign->pageStore[(size_t) page]->getBounds();
            EXPECT_TRUE (gui::pixelNear (image, 1, size.height - 1, juce::Colour (0xff1d1d1d), 24));
            const auto sectionColour = juce::Colour (page == 0 ? ShellTestDesign::effectColour : ShellTestDesign::envelopeColour);
            const auto tinted = gui::countPixels (image, pageBounds, [sectionColour] (juce::Colour c)
                                                  { return gui::coloursNear (c, sectionColour, 40); });
            EXPECT_GT (tinted, 20);
        }
    }
}

// A design that gives nothing but the base defaults: no pages, no controls, no rules, no
// categories. The window still opens, ticks, resizes and closes.
TEST_F (EditorShellTest, BareDesign)
{
    struct BareDesign : PluginDesign
    {
        BareDesign() : PluginDesign (400, 200, 1.0f, 1.0f) {}
        std::vector<Page*> getPages() override { return {}; }
        std::map<std::int32_t, ControlDescriptor> createControlDescriptors() override { return {}; }
    };

    Editor editor (processor(), std::make_unique<BareDesign>(), nullptr);
    EXPECT_TRUE (editor.containers.empty());
    EXPECT_TRUE (editor.ruleGroups.empty());
    EXPECT_TRUE (editor.header->presetBrowser->categoriesSelector.toggles.empty());
    EXPECT_EQ (editor.pageSelector->getParentComponent(), nullptr);
    editor.timerCallback();
    editor.pageSelected (0);
    EXPECT_EQ (processor().editorPageIndex, 0);
    editor.setSize (300, 150);
    EXPECT_EQ (editor.header->getWidth(), 300);
}

// Once the window shows what the engine and the parameters hold, a tick repaints nothing;
// a rule that changes repaints.
TEST_F (EditorShellTest, AnIdleTickRepaintsNothing)
{
    auto editor = open();
    editor->timerCallback();
    editor->timerCallback();
    auto& counter = containers::RepaintCounter::install (*editor);

    editor->timerCallback();
    editor->timerCallback();
    EXPECT_EQ (counter.repaints, 0);

    editor->parameterChanged ("Algorithm", 2.0f);
    editor->timerCallback();
    EXPECT_GT (counter.repaints, 0);
}

// Two plug-in instances with their editors open at different sizes: each paints at its own
// scale, whichever was resized or ticked last, inside a host window (the editor as a child, as
// plug-in hosts show it) and on its own.
TEST_F (EditorShellTest, TwoEditorsAtDifferentSizesEachPaintAtTheirOwnScale)
{
    auto large = open();
    large->setSize (1080, 495);
    large->timerCallback();
    juce::Component largeWindow;
    largeWindow.setSize (1080, 495);
    largeWindow.addAndMakeVisible (*large);
    const auto largeAlone = gui::render (largeWindow);
    gui::writeSnapshot (largeAlone, "editor/two-editors-large-alone");

    CobaltDriftProcessor secondProcessor;
    Editor small (secondProcessor, std::make_unique<ShellTestDesign>(), std::make_unique<ContainerBuilder>());
    small.setSize (576, 264);
    small.timerCallback();
    juce::Component smallWindow;
    smallWindow.setSize (576, 264);
    smallWindow.addAndMakeVisible (small);
    const auto smallAlone = gui::render (smallWindow);

    struct Row
    {
        const char* name;
        juce::Component* painted;
        const juce::Image* expected;
        juce::Component* touchedBefore; // the other editor, resized and ticked just before
    };
    const Row rows[] = {
        { "large editor in its window", &largeWindow, &largeAlone, &small },
        { "large editor on its own", large.get(), &largeAlone, &small },
        { "small editor in its window", &smallWindow, &smallAlone, large.get() },
        { "small editor on its own", &small, &smallAlone, large.get() },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& other = *static_cast<Editor*> (row.touchedBefore);
        other.resized();
        other.timerCallback();
        const auto image = gui::render (*row.painted);
        EXPECT_EQ (gui::differingPixels (image, *row.expected), 0);
        if (row.painted == &largeWindow)
            gui::writeSnapshot (image, "editor/two-editors-large-after-small");
    }
}
