#include "editor/shell/TextFieldTraverser.h"

#include <algorithm>

TextFieldTraverser::TextFieldTraverser (juce::Component& rootComponent) : root (rootComponent) {}

std::vector<juce::Component*> TextFieldTraverser::getAllComponents (juce::Component* parentComponent)
{
    if (parentComponent == nullptr)
        return {};

    // A field under an open dialog (the browser's search field under the save-as dialog) is
    // visible to the framework but not to the musician: it is left out as well.
    const auto uncoveredField = [this] (juce::Component* c)
    {
        if (dynamic_cast<juce::TextEditor*> (c) == nullptr)
            return false;
        if (c != &root && ! root.isParentOf (c))
            return true;
        // What a click at the field's centre would reach, among the root's children front to back.
        const auto centre = root.getLocalPoint (c, c->getLocalBounds().getCentre());
        juce::Component* top = nullptr;
        for (int i = root.getNumChildComponents(); --i >= 0 && top == nullptr;)
        {
            auto* child = root.getChildComponent (i);
            top = child->getComponentAt (child->getLocalPoint (&root, centre));
        }
        return top == c || c->isParentOf (top);
    };

    auto all = keyboardFocusable.getAllComponents (parentComponent);
    all.erase (std::remove_if (all.begin(), all.end(), [&] (juce::Component* c) { return ! uncoveredField (c); }), all.end());
    return all;
}

juce::Component* TextFieldTraverser::getDefaultComponent (juce::Component* parentComponent)
{
    const auto all = getAllComponents (parentComponent);
    return all.empty() ? nullptr : all.front();
}

juce::Component* TextFieldTraverser::getNextComponent (juce::Component* current)
{
    return step (current, 1);
}

juce::Component* TextFieldTraverser::getPreviousComponent (juce::Component* current)
{
    return step (current, -1);
}

juce::Component* TextFieldTraverser::step (juce::Component* current, int direction)
{
    const auto all = getAllComponents (&root);
    if (all.empty())
        return nullptr;

    const auto found = std::find (all.begin(), all.end(), current);
    if (found == all.end())
        return direction > 0 ? all.front() : all.back();

    const auto index = (int) (found - all.begin()) + direction;
    return index >= 0 && index < (int) all.size() ? all[(size_t) index] : nullptr;
}
