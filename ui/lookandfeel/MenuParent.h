#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The component a pop-up menu opened from `source` belongs in: the nearest
// ancestor that is drawn through a transform (the editor a host shows at its
// content scale, inside the host's unscaled window), else the top-level
// component. A menu there draws at the editor's scale and stays inside it.
juce::Component& menuParentFor (juce::Component& source);
