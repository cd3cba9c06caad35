#pragma once

#include <juce_graphics/juce_graphics.h>

// The picture of the USER directory's pack panel: 480 by 480 pixels, ARGB. Message thread.
juce::Image createUserPackImage();
