#pragma once

#include <string>

namespace editorwindow
{
// The display's keyboard layout set with setxkbmap (its arguments, such as "-layout us -variant
// intl") for as long as this lives, and set back after. It holds a connection to the display
// meanwhile: a display server that loses its last client resets, and the layout with it. Kept
// apart from the framework's headers, which clash with Xlib's macros.
class KeyboardLayout
{
public:
    explicit KeyboardLayout (const std::string& arguments);
    ~KeyboardLayout();

    KeyboardLayout (const KeyboardLayout&) = delete;
    KeyboardLayout& operator= (const KeyboardLayout&) = delete;

    // False where setxkbmap could not set the layout (no display, no setxkbmap, no such layout).
    bool isSet() const { return set; }

private:
    void* display = nullptr;
    std::string previous;
    bool set = false;
};
} // namespace editorwindow
