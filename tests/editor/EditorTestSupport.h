#pragma once

#include "../ui/GuiTestBench.h"
#include "editor/header/PluginHeader.h"
#include "editor/common/WebLinks.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace editortest
{
// The preset categories of the product's design.
inline const std::vector<juce::String> designCategories { "For Basses", "For Leads", "For Vocals", "For Drums", "Sequence", "Experimental" };

// Runs a button's click the way a finished mouse click does (only when it is enabled), without
// a message loop or a mouse.
inline void click (juce::Button& button)
{
    static_cast<juce::Component&> (button).handleCommandMessage (0x2f3f4f99);
}

// Delivers a text editor's change report, which the message loop would run after an edit.
inline void deliverTextChange (juce::TextEditor& editor)
{
    static_cast<juce::Component&> (editor).handleCommandMessage (0x10003001);
}

// Types text into an editor as keystrokes would, one character at a time, each change
// reported before the next key.
inline void type (juce::TextEditor& editor, const juce::String& text)
{
    for (auto c : text)
    {
        editor.insertTextAtCaret (juce::String::charToString (c));
        deliverTextChange (editor);
    }
}

// Replaces an editor's text and delivers its change report.
inline void setText (juce::TextEditor& editor, const juce::String& text)
{
    editor.setText (text, true);
    deliverTextChange (editor);
}

// Where the keyboard focus goes when the mouse goes down on `clicked`, by the rule the framework
// follows in a window: nowhere new when the component does not take the focus on clicks;
// otherwise to the component when it wants the focus, else to its first child that does, else
// on up through its parents; a parent that already holds the focus inside keeps it. `focused`
// is where the focus is before the click. (Without a window the framework moves no focus.)
inline juce::Component* focusAfterClick (juce::Component& clicked, juce::Component* focused)
{
    if (! clicked.getMouseClickGrabsKeyboardFocus())
        return focused;

    std::function<juce::Component* (juce::Component&, bool)> take = [&] (juce::Component& c, bool tryParent) -> juce::Component*
    {
        if (c.getWantsKeyboardFocus() && (c.isEnabled() || c.getParentComponent() == nullptr))
            return &c;

        if (focused != nullptr && c.isParentOf (focused))
            return focused;

        if (auto traverser = c.createKeyboardFocusTraverser())
            if (auto* first = traverser->getDefaultComponent (&c))
                return take (*first, false);

        if (tryParent && c.getParentComponent() != nullptr)
            return take (*c.getParentComponent(), true);

        return focused;
    };

    return take (clicked, true);
}

// Delivers a key press the way a window does: to the focused component, then to each of its
// parents until one takes it; then runs the messages that posted (a text editor's Return, a
// button's click). Returns the component that took the key, or null.
inline juce::Component* pressKey (juce::Component* focused, const juce::KeyPress& key)
{
    juce::Component* taker = nullptr;

    for (auto* c = focused; c != nullptr && taker == nullptr; c = c->getParentComponent())
        if (c->keyPressed (key))
            taker = c;

    gui::pumpMessages (0);
    return taker;
}

// Paints a component, over the editor's background colour, into a PNG under the build folder's
// snapshots/editor and returns the image.
inline juce::Image snapshot (juce::Component& component, const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff1d1d1d));
        component.paintEntireComponent (g, true);
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("snapshots").getChildFile ("editor");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return image;
}

// Pixel colours match within a small tolerance per channel.
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Stands in for the system browser while a test runs.
struct RecordingLauncher
{
    RecordingLauncher()
    {
        previous = WebLinks::setLauncher ([this] (const juce::URL& url)
                                          {
                                              opened.push_back (url.toString (false));
                                              return true;
                                          });
    }
    ~RecordingLauncher() { WebLinks::setLauncher (std::move (previous)); }

    std::vector<juce::String> opened;
    WebLinks::Launcher previous;
};

// Records the editor's side of the header bar; calls land in `calls` in order.
struct RecordingHeaderDelegate : PluginHeaderDelegate
{
    void selectDirectory (PresetDirectory* d) override { calls.push_back ("selectDirectory " + (d != nullptr ? d->name : "")); }
    void loadPreset (const PresetKey& p) override
    {
        calls.push_back ("loadPreset " + p.name);
        loaded.push_back (p);
    }
    bool savePreset (const PresetKey& p) override
    {
        calls.push_back ("savePreset " + p.name);
        return saveResult;
    }
    bool savePresetAs (juce::String name, std::vector<juce::String> categories) override
    {
        calls.push_back ("savePresetAs " + name + " [" + juce::StringArray (categories.data(), (int) categories.size()).joinIntoString (",") + "]");
        return saveResult;
    }
    bool deletePreset (const PresetKey& p) override
    {
        calls.push_back ("deletePreset " + p.name);
        return deleteResult;
    }
    void setCategoryFilter (std::vector<juce::String> c) override
    {
        calls.push_back ("setCategoryFilter " + juce::StringArray (c.data(), (int) c.size()).joinIntoString (","));
    }
    void setSearchText (juce::String text) override { calls.push_back ("setSearchText " + text); }
    void favouriteToggled (const PresetKey& p) override { calls.push_back ("favouriteToggled " + p.name); }
    void randomise() override { calls.push_back ("randomise"); }
    void undo() override { calls.push_back ("undo"); }
    void redo() override { calls.push_back ("redo"); }
    void presetBrowserClosed() override { calls.push_back ("presetBrowserClosed"); }

    std::vector<juce::String> calls;
    std::vector<PresetKey> loaded;
    bool saveResult = true;
    bool deleteResult = true;
};
} // namespace editortest
