#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The maker's web page and the way the editor opens web pages, replaceable so that tests
// never start a browser. Message thread.
namespace WebLinks
{
// Opens a web page; returns whether it could be handed to a browser.
using Launcher = std::function<bool (const juce::URL&)>;

// The maker's web page, put together when asked for.
juce::String makerAddress();
// The caption of the link to the maker's web page.
juce::String makerCaption();
// The words in front of the version number in the about panel.
juce::String versionCaption();

// Opens the page through the current launcher; false for an empty address.
bool open (const juce::URL& url);
// Replaces the launcher (an empty one restores the system browser); returns the previous one.
Launcher setLauncher (Launcher launcher);
} // namespace WebLinks
