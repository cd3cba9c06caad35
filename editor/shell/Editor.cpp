/*
 * Builds and runs the plugin editor from a design. The constructor turns each parameter's control
 * descriptor into a container through a ContainerBuilder, places it in the sections of the
 * design's pages, and gathers the enable and visibility rules into inputs kept per parameter
 * index. It then sizes the window and shows the stored page. Layout reads the process-wide
 * LayoutMetrics, which are set from the first computed height; each later resize scales them by
 * the current height over that reference. The design owns pages, sections, header and rules, while
 * the editor owns the containers and holds plain pointers to the rules.
 */
#include "editor/shell/Editor.h"

#include "dsp/parameters/ModulationRouting.h"
#include "editor/shell/Page.h"
#include "editor/shell/Section.h"
#include "editor/shell/TextFieldTraverser.h"
#include "processor/PluginProcessor.h"
#include "ui/containers/DropdownListContainer.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>

namespace
{
// Every design problem found while building goes to the log with one shared prefix; nothing
// throws, and the faulty control or rule target is simply skipped.
void logDesignError (const juce::String& what)
{
    juce::Logger::writeToLog ("Design error: " + what);
}

// Takes the id's bytes with their explicit size, so the whole std::string is read as UTF-8 and not
// only up to a first null.
juce::String idOf (const ParameterBase& record)
{
    return juce::String::fromUTF8 (record.id.c_str(), (int) record.id.size());
}

// Paints the editor as it would be painted anyway, with its own height the one that every
// paint routine inside it reads. The layout metrics are process-wide and another open editor
// may have written them since; a cached image is the hook the framework calls before
// anything inside the editor paints, also when only one child needs repainting (then the
// editor's own paint may not run at all).
class OwnScalePainter : public juce::CachedComponentImage
{
public:
    explicit OwnScalePainter (juce::Component& editorToPaint) : editor (editorToPaint) {}

    // The scoped height makes every metric read during this paint use this editor's height; it
    // ends when paint returns, after the whole subtree has painted.
    void paint (juce::Graphics& g) override
    {
        const LayoutMetrics::ScopedHeight ownHeight (&editor, (float) editor.getHeight());
        editor.paintEntireComponent (g, false);
    }

    // Nothing is cached: every repaint goes on to the parent as usual.
    bool invalidateAll() override { return true; }
    // Returning true reports the region as handled, so the framework repaints through the normal
    // path with nothing stored.
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

private:
    juce::Component& editor;
};
} // namespace

// The order of steps matters: containers must exist before rules are collected (collectRules
// checks targets with containerAt), and indexOfId and ruleInputs must be complete before any
// parameter listener is added.
Editor::Editor (PluginProcessor& processorToUse, std::unique_ptr<PluginDesign> designToUse, std::unique_ptr<ContainerBuilder> builder,
                Listening listening)
    : juce::AudioProcessorEditor (processorToUse),
      pluginProcessor (processorToUse),
      design (std::move (designToUse))
{
    jassert (design != nullptr);

    // Owned by the component from here on.
    setCachedComponentImage (new OwnScalePainter (*this));
    setLookAndFeel (&ownLookAndFeel);
    addMouseListener (&rightButtonGuard, true);
    addMouseListener (&heightFollower, true);
    // The first editor to open claims the shared height slot; later editors leave it alone, and
    // the destructor gives it up only if this editor holds it.
    if (LayoutMetrics::heightOwner == nullptr)
        LayoutMetrics::heightOwner = this;
    addMouseListener (&clickWatcher, true);
    // The keys an overlay gives back when it closes come here, where Return and Space press
    // nothing; unused keys go on to the host.
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    // Set up before the design builds anything, so containers built below can already use the
    // overlay and the page selector.
    controlEditorOverlay = std::make_unique<ControlEditorOverlay> (2);
    controlEditorOverlay->onRightClickBeside = [this] (const juce::MouseEvent& event) { rightClickBesideControlEditor (event); };
    pageSelector = std::make_unique<PageSelector> (this);

    pluginProcessor.kernel->editorOpen = true;
    presetManager = pluginProcessor.presetManager.get();

    design->init();
    header = design->header.get();

    header->presetBrowser->categoriesSelector.setSelectedCategories (presetManager->getSelectedCategories());

    // A caller may pass no builder; the default one then serves the standard ContainerType codes.
    if (builder == nullptr)
        builder = std::make_unique<ContainerBuilder>();

    buildContainers (*builder);

    header->setPresetManager (presetManager);
    header->delegate = this;
    // With no preset loaded (one deleted in an earlier window) the header says so, as it did
    // then; the values are still that preset's, not the defaults.
    header->setPresetName (presetManager->getLoadedPresetName());

    // The builder is needed only while containers are built, so it is freed here rather than kept
    // for the editor's lifetime.
    builder.reset();

    collectRules();

    // The rate is in refreshes per second; for example, 30 gives a 33 ms timer period. A rate
    // below 1 leaves the timer stopped, so rules are not applied from the timer.
    if (const auto rate = design->getRefreshRate(); rate >= 1)
        startTimer (1000 / rate);
    else
        stopTimer();

    addAndMakeVisible (*header);

    std::vector<std::string> pageNames;
    for (auto* page : design->pages)
    {
        addAndMakeVisible (*page);
        pageNames.push_back (page->name);
    }

    // A stored page this design does not have (pageSelected never stores one) opens the first.
    if (pluginProcessor.editorPageIndex < 0 || (size_t) pluginProcessor.editorPageIndex >= design->pages.size())
        pluginProcessor.editorPageIndex = 0;

    // With one page there is nothing to choose, so the selector is never added; applySize and
    // resized then give it zero height.
    if (design->pages.size() >= 2)
    {
        pageSelector->setPages (pageNames, pluginProcessor.editorPageIndex);
        addAndMakeVisible (*pageSelector);
    }

    showPage (pluginProcessor.editorPageIndex);
    placeOverlays();

    header->presetBrowser->setDirectories (presetManager->getDirectories());
    // The library keeps the filter across windows: show the folder and search text it filters by.
    header->presetBrowser->showFilter (presetManager->getSelectedDirectory(), presetManager->getSearchText());
    header->setPresetList (presetManager->getFilteredPresets());

    // What a parameter change feeds (indexOfId, ruleInputs) is complete from here on.
    if (listening == Listening::fromConstructor)
        startListening();
    else
        initialiseRules();

    applySize();
    addResizeGrip();
    // Added after the pages and overlays, so when shown it lies in front of them and covers the
    // whole editor.
    addChildComponent (clickShield);
    // A child of the editor, not a window of its own: inside the editor's window, at its scale.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this);
    tooltipWindow->setLookAndFeel (&tooltipLookAndFeel);
    pluginProcessor.parameterState.state.addListener (this);

    refreshPresetList();
    // Set last, so the size changes made during construction are not stored back to the processor
    // in resized.
    constructed = true;
}

Editor::~Editor()
{
    // The tooltip window is a child that uses this editor's look-and-feel objects, so it is
    // destroyed first.
    tooltipWindow.reset();
    pluginProcessor.parameterState.state.removeListener (this);
    removeMouseListener (&clickWatcher);
    removeMouseListener (&rightButtonGuard);
    removeMouseListener (&heightFollower);
    if (LayoutMetrics::heightOwner == this)
        LayoutMetrics::heightOwner = nullptr;
    stopTimer();
    setLookAndFeel (nullptr);
    pluginProcessor.kernel->editorOpen = false;
    stopListening();

    // Containers go before the design, because the design's sections were given raw pointers to
    // them in buildContainers. The rule lists only point into the design, so they are emptied
    // before design.reset frees the rules.
    containers.clear();
    // The design owns its rules and its header bar (with the browser and the about panel).
    visibilitySwitches.clear();
    ruleGroups.clear();
    header = nullptr;
    design.reset();
    pageSelector.reset();
    controlEditorOverlay.reset();
}

void Editor::startListening()
{
    for (const auto& id : listenedIds)
        pluginProcessor.parameterState.addParameterListener (id, this);

    // Rules take their first values right after listening starts, so no change can arrive before
    // they are initialised.
    initialiseRules();
}

void Editor::stopListening()
{
    for (const auto& id : listenedIds)
        pluginProcessor.parameterState.removeParameterListener (id, this);
    listenedIds.clear();
}

//==============================================================================
void Editor::buildContainers (ContainerBuilder& builder)
{
    const auto& list = *pluginProcessor.kernel->parameters;
    // ruleInputs has one slot per parameter index, null records included, so collectRules can
    // index it directly by a condition's parameter index.
    ruleInputs.resize (list.byIndex.size());

    // Destination lists whose items take the colours of their targets' sections.
    std::vector<Parameter*> destinationLists;

    for (size_t i = 0; i < list.byIndex.size(); ++i)
    {
        auto* record = list.byIndex[i];
        if (record == nullptr)
            continue;

        const auto index = (std::int32_t) i;
        const auto id = idOf (*record);

        // Only ids the parameter state knows are listened to and mapped; the other records can
        // still get containers.
        if (pluginProcessor.parameterState.getParameter (id) != nullptr)
        {
            listenedIds.push_back (id);
            indexOfId.emplace (id, index);
        }

        const auto found = design->controls.find (index);
        // A copy, so filling in dropdown texts below does not change the design's stored
        // descriptor.
        auto descriptor = found != design->controls.end() ? found->second : ControlDescriptor();

        if (descriptor.typeCode < 0 && descriptor.prebuiltContainer == nullptr)
            continue;

        std::vector<ParameterBase*> linked;
        bool linksValid = true;
        for (auto linkedIndex : descriptor.linkedIndices)
        {
            auto* linkedRecord = list.get (linkedIndex);
            if (linkedRecord == nullptr)
            {
                logDesignError ("control " + juce::String (index) + " links index " + juce::String (linkedIndex)
                                + ", which is no parameter; the control is left out");
                linksValid = false;
                break;
            }
            linked.push_back (linkedRecord);
        }

        // Ownership of a prebuilt container passes to the editor here, before the link check, so a
        // control left out for a bad link also frees its prebuilt container.
        std::unique_ptr<UIContainer> container (descriptor.prebuiltContainer);
        if (! linksValid)
            continue;

        auto* parameter = dynamic_cast<Parameter*> (record);
        // A dropdown with no item texts of its own takes the parameter's labels. If that parameter
        // routes to destinations, it is queued so its items can be coloured once every section
        // colour is known.
        if (descriptor.typeCode == ContainerType::dropdown && descriptor.itemTexts.empty() && parameter != nullptr)
        {
            descriptor.itemTexts = parameter->labels;
            if (parameter->destinations != nullptr)
                destinationLists.push_back (parameter);
        }

        // A prebuilt container is only bound to its parameter; the builder is asked only when
        // there is none.
        if (container != nullptr)
            container->setParameter (record);
        else
            container = builder.build (record, descriptor.label, descriptor.typeCode, linked, descriptor.itemTexts, descriptor.values);

        if (container == nullptr)
            continue;

        container->delegate = this;
        container->attach (pluginProcessor.parameterState);
        container->separatorFlags = descriptor.separatorFlags;
        auto* placed = container.get();
        containers[index] = std::move (container);

        // The break leaves only the entry loop, so in each page the control goes to the first
        // section listing its index. Its colour and its linked indices' colours are set from that
        // section; operator[] adds default descriptors for linked indices that had none.
        for (auto* page : design->pages)
        {
            for (auto& entry : page->entries)
            {
                auto* section = entry.section;
                if (section == nullptr)
                    continue;

                const auto indices = section->getControlIndices();
                if (std::find (indices.begin(), indices.end(), index) == indices.end())
                    continue;

                section->addControl (index, placed);
                design->controls[index].colour = section->colour;
                for (auto linkedIndex : descriptor.linkedIndices)
                    design->controls[linkedIndex].colour = section->colour;
                break;
            }
        }
    }

    // Sections are finalised only after every container has been added, so each one sees its full
    // set of controls.
    for (auto* page : design->pages)
        for (auto& entry : page->entries)
            if (entry.section != nullptr)
                entry.section->finalise();

    colourDestinationLists (destinationLists);
}

void Editor::colourDestinationLists (const std::vector<Parameter*>& destinationLists)
{
    const auto& list = *pluginProcessor.kernel->parameters;

    for (auto* parameter : destinationLists)
    {
        std::vector<juce::Colour> colours;
        // Each destination is matched by id against the parameter list. A match takes its
        // control's section colour, or black if it has no descriptor; a name that matches no
        // parameter takes the design's item colour.
        for (const auto& destination : parameter->destinations->entries)
        {
            const ParameterBase* target = nullptr;
            for (auto* record : list.byIndex)
                if (record != nullptr && record->id == destination.name)
                {
                    target = record;
                    break;
                }

            if (target != nullptr)
            {
                const auto found = design->controls.find (target->index);
                colours.emplace_back (found != design->controls.end() ? found->second.colour : ControlDescriptor().colour);
            }
            else
            {
                colours.push_back (design->getItemColour (destination.name));
            }
        }

        auto* dropdown = dynamic_cast<DropdownListContainer*> (containerAt (parameter->index));
        // Lists that opt out of item colours keep their plain items.
        if (dropdown == nullptr || dropdown->noItemColours)
            continue;

        // A list with more items than destinations shows the extra ones in the light colour.
        colours.resize ((size_t) std::max ((int) colours.size(), dropdown->itemTexts.size()), juce::Colour (PluginDesign::lightColour));

        dropdown->useItemColours = true;
        dropdown->itemColourList = colours;
        dropdown->clearItems();
        auto* menu = dropdown->comboBox->getRootMenu();
        // Menu item ids start at 1, because 0 means no selection in a combo box. The selection is
        // restored without sending a change, so the parameter is not touched.
        for (int i = 0; i < dropdown->itemTexts.size(); ++i)
            menu->addColouredItem (i + 1, dropdown->itemTexts[i], colours[(size_t) i], true, false);
        dropdown->reselectSilently();
    }
}

// Section rules come first, then the design's own enable rules, then the visibility switches; null
// entries are dropped.
void Editor::collectRules()
{
    for (auto* page : design->pages)
        for (auto& entry : page->entries)
            if (entry.section != nullptr && entry.section->conditionGroup != nullptr)
                ruleGroups.push_back (entry.section->conditionGroup.get());

    for (auto* group : design->getConditionGroups())
        if (group != nullptr)
            ruleGroups.push_back (group);

    for (auto* visibilitySwitch : design->getVisibilitySwitches())
        if (visibilitySwitch != nullptr)
            visibilitySwitches.push_back (visibilitySwitch);

    // Rules address containers by index; an index without one is reported here and skipped later.
    const auto checkTarget = [this] (std::int32_t index, const char* rule)
    {
        if (containerAt (index) == nullptr)
            logDesignError (juce::String (rule) + " names index " + juce::String (index) + ", which has no control; it is skipped");
    };

    for (auto* group : ruleGroups)
    {
        for (auto target : group->targets)
            checkTarget (target, "an enable rule");

        for (auto& condition : group->conditions)
        {
            if (condition.parameterIndex < 0 || (size_t) condition.parameterIndex >= ruleInputs.size())
                continue;

            auto& inputs = ruleInputs[(size_t) condition.parameterIndex].conditions;
            // A rule is listed at most once per parameter, with its first condition on that
            // parameter, so one change marks each rule only once even if several conditions test
            // that parameter.
            const bool groupSeen = std::any_of (inputs.begin(), inputs.end(), [group] (const auto& p) { return p.first == group; });
            if (! groupSeen)
                inputs.emplace_back (group, &condition);
        }
    }

    for (auto* visibilitySwitch : visibilitySwitches)
    {
        for (const auto& indices : visibilitySwitch->groups)
            for (auto index : indices)
                checkTarget (index, "a visibility switch");

        const auto p = visibilitySwitch->parameterIndex;
        // Only the first switch driven by a parameter is linked to it; a later switch on the same
        // parameter gets no input.
        if (p >= 0 && (size_t) p < ruleInputs.size() && ruleInputs[(size_t) p].visibilitySwitch == nullptr)
            ruleInputs[(size_t) p].visibilitySwitch = visibilitySwitch;
    }
}

void Editor::placeOverlays()
{
    // Added after the header and pages, so each overlay lies in front of them, then hidden until
    // it is opened.
    for (juce::Component* overlay : { static_cast<juce::Component*> (controlEditorOverlay.get()),
                                      static_cast<juce::Component*> (header->presetBrowser),
                                      static_cast<juce::Component*> (header->overlaysManager->aboutOverlay.get()) })
    {
        addAndMakeVisible (*overlay);
        overlay->setVisible (false);
    }
}

//==============================================================================
juce::Point<float> Editor::initialSize (std::int32_t designWidth, std::int32_t designHeight, std::optional<float> displayWidth)
{
    // The design width is capped at 80% of the display's usable width, and the height keeps the
    // design's aspect. For example, a 1000×600 design on a 1000-wide display gives 800×480. A zero
    // width or height gives height 0.
    auto w0 = (float) designWidth;
    if (displayWidth.has_value())
        w0 = std::min (w0, 0.8f * *displayWidth);
    const auto h0 = designHeight > 0 && designWidth > 0 ? (float) designHeight * w0 / (float) designWidth : 0.0f;
    return { w0, h0 };
}

void Editor::applySize()
{
    const auto W = design->width;
    const auto H = design->height;

    std::optional<float> displayWidth;
    if (const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        displayWidth = (float) main->userArea.getWidth();

    const auto size = initialSize (W, H, displayWidth);
    const auto w0 = size.x;
    const auto h0 = size.y;

    setResizeLimits ((int) ((float) W * design->minScale), (int) ((float) H * design->minScale),
                     (int) ((float) W * design->maxScale), (int) ((float) H * design->maxScale));
    if (auto* sizeConstrainer = getConstrainer())
        sizeConstrainer->setFixedAspectRatio (h0 > 0.0f ? std::max (0.0, (double) w0 / (double) h0) : 0.0);

    // A saved size returns before the layout metrics are written; the metrics below are set only
    // when there is no saved size yet.
    if (pluginProcessor.editorSizeSaved)
    {
        setSize ((int) pluginProcessor.editorWidth, (int) pluginProcessor.editorHeight);
        return;
    }

    // Every unit is a fraction of a 360-high reference. For example, h0 = 480 gives u ≈ 1.333, a
    // header height of ≈ 46.7 and a font unit of ≈ 26.7. With no page selector and no strip,
    // contentFraction is (480 − 46.7) / 480 ≈ 0.90.
    const auto u = h0 / 360.0f;
    LayoutMetrics::referenceHeight = h0;
    LayoutMetrics::lineUnit = 1.5f * u;
    LayoutMetrics::fontUnit = 20.0f * u;
    LayoutMetrics::strokeUnit = 2.2f * u;
    LayoutMetrics::headerHeight = 35.0f * u;
    LayoutMetrics::pageSelectorHeight = design->pages.size() >= 2 ? 25.0f * u : 0.0f;
    LayoutMetrics::stripHeight = pluginProcessor.routesMidiToTarget() ? 50.0f * u : 0.0f;
    LayoutMetrics::contentFraction = h0 > 0.0f
                                         ? (h0 - LayoutMetrics::headerHeight - LayoutMetrics::pageSelectorHeight - LayoutMetrics::stripHeight) / h0
                                         : 1.0f;

    setSize ((int) w0, (int) h0);
    pluginProcessor.editorWidth = w0;
    pluginProcessor.editorHeight = h0;
    pluginProcessor.editorSizeSaved = true;
}

void Editor::paint (juce::Graphics& g)
{
    // An editor on the desktop by itself is painted without its cached-image hook.
    LayoutMetrics::currentHeight = (float) getHeight();
    g.fillAll (Palette::dark);
    // resized stores sizes only after a first paint, so size changes made before the window is on
    // screen are not saved.
    painted = true;
}

void Editor::setScaleFactor (float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor (newScale);
    // The base class applies the host's scale; the flag is only set here.
    fitPending = true;
}

void Editor::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    const LayoutMetrics::ScopedHeight ownHeight (this, h);
    // Stored metrics are scaled by the current height over the reference. For example, a reference
    // of 480 and a height of 720 give s = 1.5, so a 46.7 header becomes 70. A reference of 0
    // leaves the stored metrics unscaled.
    const auto s = LayoutMetrics::referenceHeight > 0.0f ? h / LayoutMetrics::referenceHeight : 1.0f;
    const auto hh = s * LayoutMetrics::headerHeight;
    const auto hs = s * LayoutMetrics::pageSelectorHeight;
    const auto ht = s * LayoutMetrics::stripHeight;

    if (header != nullptr)
        header->setBounds (0, 0, (int) w, (int) hh);

    if (design != nullptr)
        for (auto* page : design->pages)
            page->setBounds (0, (int) (hs + hh), (int) w, (int) (h - hh - hs - ht));

    if (pageSelector != nullptr && design != nullptr && design->pages.size() >= 2)
        pageSelector->setBounds (0, (int) hh, (int) w, (int) hs);

    // Overlays start below the header and cover the page selector too, but stop above the strip.
    const juce::Rectangle<int> overlayArea (0, juce::roundToInt (hh), juce::roundToInt (w), juce::roundToInt (h - hh - ht));
    if (controlEditorOverlay != nullptr)
    {
        controlEditorOverlay->editorScale = s;
        controlEditorOverlay->setBounds (overlayArea);
    }
    if (header != nullptr)
    {
        header->presetBrowser->setBounds (overlayArea);
        header->overlaysManager->aboutOverlay->setBounds (overlayArea);
    }

    clickShield.setBounds (getLocalBounds());
    keepCornerClear();

    // The size is written back only for user or host resizes once the editor is built and has
    // painted, and not while the editor is sizing itself, so the next window reopens at this size.
    if (constructed && painted && ! sizingItself)
    {
        pluginProcessor.editorWidth = w;
        pluginProcessor.editorHeight = h;
    }
}

//==============================================================================
UIContainer* Editor::containerAt (std::int32_t index) const
{
    const auto found = containers.find (index);
    return found != containers.end() ? found->second.get() : nullptr;
}

void Editor::showPage (int page)
{
    const auto& pages = design->pages;
    // A page index out of range leaves the current page showing.
    if (page < 0 || (size_t) page >= pages.size())
        return;

    // A page's sections are added to it when the page is shown, then only that page is left
    // visible.
    for (auto& entry : pages[(size_t) page]->entries)
        if (entry.section != nullptr)
            pages[(size_t) page]->addAndMakeVisible (*entry.section);

    for (size_t i = 0; i < pages.size(); ++i)
        pages[i]->setVisible ((int) i == page);
}

std::unique_ptr<juce::ComponentTraverser> Editor::createKeyboardFocusTraverser()
{
    // The editor is a keyboard focus container, so this traverser decides where focus moves inside
    // it.
    return std::make_unique<TextFieldTraverser> (*this);
}

void Editor::valueTreeRedirected (juce::ValueTree&)
{
    // Called by the value tree listener added in the constructor when the listened tree is made to
    // refer to another tree; only the flag is set here.
    stateReplaced = true;
}
