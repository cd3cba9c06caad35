#pragma once

#include <memory>
#include <string>

// Text on the X clipboard, as another application that copied it holds it: a
// connection and a thread of their own own the CLIPBOARD selection and answer
// every request for it, so the plug-in's paste gets the text while the host's
// message thread is busy inside that very paste. Kept apart from the
// framework's headers, which clash with Xlib's macros.
namespace cdhost
{
class XClipboard
{
public:
    XClipboard();
    // Gives the selection up and stops the thread.
    ~XClipboard();

    // Owns the clipboard with text (UTF-8) from now on. False when the display cannot
    // be opened or another client keeps the selection.
    bool offer (const std::string& utf8);

private:
    struct Owner;
    std::unique_ptr<Owner> owner;
};
} // namespace cdhost
