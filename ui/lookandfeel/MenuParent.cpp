/*
 * Walks up from source, stopping at the first transformed component or at the top-level one.
 */
#include "ui/lookandfeel/MenuParent.h"

juce::Component& menuParentFor (juce::Component& source)
{
    auto* parent = &source;
    while (! parent->isTransformed() && parent->getParentComponent() != nullptr)
        parent = parent->getParentComponent();
    return *parent;
}
