#pragma once

#include <juce_core/juce_core.h>

namespace peer
{
// Counts the instructions per second of mono audio of the bundle's plug-in and
// of the peer, over seconds of audio each, and prints them with their ratios:
// runs this program again under callgrind, which then measures (underCallgrind).
int countInstructions (const juce::String& bundle, double seconds, bool underCallgrind);
} // namespace peer
