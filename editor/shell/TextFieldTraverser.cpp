#include "editor/shell/TextFieldTraverser.h"

#include <algorithm>

TextFieldTraverser::TextFieldTraverser (juce::Component& rootComponent) : root (rootComponent) {}

std::vector<juce::Component*> TextFieldTraverser::getAllComponents (juce::Component* parentComponent)
{
    if (parentComponent == nullptr)
        return {};

    auto all = keyboardFocusable.getAllComponents (parentComponent);
    all.erase (std::remove_if (all.begin(), all.end(),
                               [] (juce::Component* c) { return dynamic_cast<juce::TextEditor*> (c) == nullptr; }),
               all.end());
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
