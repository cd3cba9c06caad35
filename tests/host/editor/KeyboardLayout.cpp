#include "KeyboardLayout.h"

#include <X11/Xlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace editorwindow
{
namespace
{
// What a command printed; empty where it failed.
std::string output (const std::string& command)
{
    std::string text;
    if (auto* pipe = popen (command.c_str(), "r"))
    {
        std::array<char, 256> chunk {};
        while (std::fgets (chunk.data(), (int) chunk.size(), pipe) != nullptr)
            text += chunk.data();
        if (pclose (pipe) != 0)
            text.clear();
    }
    return text;
}

// setxkbmap adds options to the current ones unless they are cleared first.
bool setxkbmap (const std::string& arguments)
{
    return std::system (("setxkbmap -option '' " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}
} // namespace

KeyboardLayout::KeyboardLayout (const std::string& arguments)
{
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    // "rules:  evdev", "layout:  us", "options:  compose:menu", ... as arguments to set them back.
    std::istringstream query (output ("setxkbmap -query 2>/dev/null"));
    for (std::string name, value; query >> name >> value;)
    {
        name.pop_back();
        if (name == "options")
            name = "option";
        previous += " -" + name + " '" + value + "'";
    }
    set = ! previous.empty() && setxkbmap (arguments);
}

KeyboardLayout::~KeyboardLayout()
{
    if (set)
        setxkbmap (previous);
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}
} // namespace editorwindow
