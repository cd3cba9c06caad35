#include "editor/shell/Editor.h"

#include "processor/PluginProcessor.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The refresh timer and the enable and visibility rules.

namespace
{
// A parameter value as a rule input: truncated toward zero (1.9 gives 1, -1.9 gives -1);
// NaN gives 0 and values beyond the int range the nearest end of it.
std::int32_t truncatedInput (float value) noexcept
{
    if (std::isnan (value))
        return 0;
    const auto limit = (double) std::numeric_limits<std::int32_t>::max();
    return (std::int32_t) std::clamp (std::trunc ((double) value), -limit, limit);
}

// Rounded to the nearest integer, halves away from zero; NaN gives 0.
std::int32_t roundedInput (float value) noexcept
{
    if (std::isnan (value))
        return 0;
    const auto limit = (double) std::numeric_limits<std::int32_t>::max();
    return (std::int32_t) std::clamp (std::round ((double) value), -limit, limit);
}

bool isAccepted (const EnableCondition& condition, std::int32_t value)
{
    const auto& accepted = condition.acceptedValues;
    return std::find (accepted.begin(), accepted.end(), value) != accepted.end();
}
} // namespace

void Editor::parameterChanged (const juce::String& parameterId, float newValue)
{
    // Lookups only: this may run on the audio thread.
    const auto found = indexOfId.find (parameterId);
    if (found == indexOfId.end())
        return;

    const auto& inputs = ruleInputs[(size_t) found->second];
    const auto value = truncatedInput (newValue);

    // The value goes in before the dirty flag, which the timer clears before it reads the value.
    for (const auto& [group, condition] : inputs.conditions)
    {
        condition->currentValue = value;
        group->dirty = true;
    }

    if (inputs.visibilitySwitch != nullptr)
    {
        inputs.visibilitySwitch->currentValue = value;
        inputs.visibilitySwitch->dirty = true;
    }
}

void Editor::timerCallback()
{
    // What the tick lays out or sizes reads this editor's height, not the last resized editor's.
    const LayoutMetrics::ScopedHeight ownHeight (this, (float) getHeight());

    // Once painted, and after a new scale: the user's size, inside the screen.
    if (fitPending && painted && isShowing())
    {
        fitPending = false;
        fitUserSizeInsideScreen();
    }

    // Stars another instance gave or took while the browser shows them.
    if (header->presetBrowser->isVisible())
        presetManager->refreshFavourites();

    if (presetManager->takeListChanged())
        refreshPresetList();

    // A state the host restored (or any other whole replacement) makes the control editor's value stale.
    if (stateReplaced.exchange (false))
        closeControlEditor();

    // Favourite marks given up (the star went back) and a damaged settings file (set aside now,
    // what could be read of it kept) are told where the stars are, once no question is open
    // there, one notice at a time.
    if (auto* browser = header->presetBrowser; browser->isVisible() && ! browser->hasOpenDialog())
        if (auto notice = presetManager->takeFavouritesProblem(); notice.isNotEmpty() || (notice = presetManager->takeSettingsNotice()).isNotEmpty())
            browser->showNotice (notice);

    header->refresh();
    header->undoButton.setEnabled (pluginProcessor.undoManager.canUndo());
    header->redoButton.setEnabled (pluginProcessor.undoManager.canRedo());

    for (auto& [index, container] : containers)
        if (container->polled)
            container->refresh();

    applyRules();
}

void Editor::initialiseRules()
{
    for (auto* group : ruleGroups)
    {
        for (auto& condition : group->conditions)
            condition.currentValue = roundedInput (pluginProcessor.getParameterValue (condition.parameterIndex));
        if (! group->conditions.empty())
            group->dirty = true;
    }

    for (auto* visibilitySwitch : visibilitySwitches)
    {
        visibilitySwitch->currentValue = roundedInput (pluginProcessor.getParameterValue (visibilitySwitch->parameterIndex));
        visibilitySwitch->dirty = true;
    }

    applyRules();
}

void Editor::applyRules()
{
    for (auto* group : ruleGroups)
        applyEnableRule (*group);

    for (auto* visibilitySwitch : visibilitySwitches)
        applyVisibilityRule (*visibilitySwitch);
}

void Editor::applyEnableRule (EnableConditionGroup& group)
{
    if (! group.dirty.exchange (false))
        return;

    bool dimmed = false;

    if (group.anyMode)
    {
        const bool anyHolds = std::any_of (group.conditions.begin(), group.conditions.end(), [] (const EnableCondition& c)
        {
            const auto value = c.currentValue.load();
            return c.acceptedValues.empty() ? value > 0 : isAccepted (c, value);
        });
        dimmed = ! anyHolds;
    }
    else
    {
        dimmed = std::any_of (group.conditions.begin(), group.conditions.end(), [] (const EnableCondition& c)
        {
            const auto value = c.currentValue.load();
            return c.acceptedValues.empty() ? value == 0 : ! isAccepted (c, value);
        });
    }

    for (auto target : group.targets)
        if (auto* container = containerAt (target))
            container->setDimmed (dimmed);
}

void Editor::applyVisibilityRule (VisibilitySwitch& visibilitySwitch)
{
    if (! visibilitySwitch.dirty.exchange (false))
        return;

    const auto value = visibilitySwitch.currentValue.load();
    const auto& groups = visibilitySwitch.groups;

    for (const auto& indices : groups)
        for (auto index : indices)
            if (auto* container = containerAt (index))
                container->setVisible (false);

    if (value < 0 || (size_t) value >= groups.size())
        return;

    for (auto index : groups[(size_t) value])
        if (auto* container = containerAt (index))
            container->setVisible (true);
}
