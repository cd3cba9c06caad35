#pragma once

#include "PluginHost.h"

#include <memory>

// The plug-in's view in a plain top-level window of the host's own, the way hosts built on
// other toolkits embed it: the view's X window becomes a child of the host's window, which
// speaks no XEmbed (it sends no embedding or focus messages and never hands the keyboard focus
// to the plug-in's window). The host serves the plug-in's file descriptors and timers from its
// own message loop (the run loop VST3 asks of a Linux host) and follows the size the plug-in
// asks for. Below the view the window has a strip of the host's own, which takes the host's
// keys (its shortcuts) while the pointer rests on it. Linux; message thread.
namespace cdhost
{
class PlainParentView
{
public:
    explicit PlainParentView (HostedPlugin& plugin);
    ~PlainParentView();

    // Creates the view and shows it in the window; false with a message when it cannot.
    bool open (juce::String& error);

    // The view's area on the screen.
    juce::Rectangle<int> viewBounds() const;
    // The host's strip below the view, on the screen.
    juce::Rectangle<int> hostStripBounds() const;
    // Asks the plug-in for a new view size, as a host resizing its window does.
    void resize (int width, int height);
    // The X window of the host's top-level window.
    unsigned long windowId() const;
    // The keys the host's own window took since the last call, by their descriptions.
    juce::StringArray takeHostKeys();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace cdhost
