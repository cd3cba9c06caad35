#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The test host's own connection to the X display, beside the framework's:
// it grabs what is on screen and moves the real pointer (the XTest
// extension), so a click reaches whichever window lies under it, the
// plug-in's embedded window included. Kept apart from the framework's
// headers, which clash with Xlib's macros. Message thread.
namespace cdhost
{
class XDisplay
{
public:
    // Connects to $DISPLAY; check isOpen().
    XDisplay();
    ~XDisplay();

    bool isOpen() const;
    // Empty when isOpen(); otherwise why not.
    const std::string& error() const;

    // The root window's size in pixels.
    int screenWidth() const;
    int screenHeight() const;

    // Moves the pointer to (x, y) on the screen, then presses and releases
    // a button there (1 left, 3 right) count times, 15 ms apart. False
    // without the XTest extension.
    bool click (int x, int y, int button, int count = 1);
    // Two left clicks at (x, y) in quick succession, well inside the double-click time.
    bool doubleClick (int x, int y);
    // Presses the left button at (x0, y0), moves to (x1, y1) in a few steps,
    // releases it there.
    bool drag (int x0, int y0, int x1, int y1);
    // Turns the wheel by notches at (x, y): up (away from the user) for a positive count,
    // down for a negative one, each notch a press and release of wheel button 4 or 5,
    // 15 ms apart. False without the XTest extension.
    bool wheel (int x, int y, int notches);
    // Presses and releases the key of an X key name ("Return", "Escape", "x",
    // "dead_acute", "Multi_key"), which goes to the window that has the keyboard
    // focus, with Shift and the third-level shift (AltGr) held down as the
    // keyboard's layout needs for the name ("E", "dead_diaeresis"); "ctrl+v" holds
    // Control down around it. False without the XTest extension or for a name the
    // keyboard has no key for.
    bool key (const std::string& name);

    // Moves the pointer to (x, y) on the screen. False without the XTest extension.
    bool move (int x, int y);
    // Keeps the keyboard focus on a top-level window, as toolkits that own their windows'
    // focus do when the window manager activates them: once the focus has moved into one of
    // the window's children (an embedded plug-in's window), the window takes it back. True
    // when it did.
    bool holdFocus (unsigned long window);

    // Sends an empty client message to a window of another connection, so
    // that connection's socket has something to read. The framework reads its
    // X events only when its socket is readable; events that arrive while it
    // waits for a reply sit in its queue until then.
    void wake (unsigned long window);

    // What the screen shows in the rectangle, as 0xffRRGGBB pixels row by
    // row. False when the rectangle leaves the screen.
    bool grab (int x, int y, int width, int height, std::vector<std::uint32_t>& pixels);

    // A row of pixels this connection drew over another client's window, which only that
    // client can paint over again (see placeMarker).
    struct Marker
    {
        unsigned long window = 0;
        int x = 0, y = 0; // in the window
        std::vector<unsigned long> drawn;
    };
    // Draws a marker over width pixels from (x, y) on the screen, into the deepest window there
    // (the one a click there reaches), when that window lies inside `inside`: each pixel the
    // complement of what the window showed. Then asks the window's client to paint them again
    // with an Expose event, as the server does for a part of a window that comes into view. The
    // client handles it after every event that reached it before, and paints the marker over
    // together with whatever else it had to paint then. False (nothing drawn) when no window
    // inside `inside` lies there.
    bool placeMarker (int x, int y, int width, unsigned long inside, Marker& marker);
    // Whether every pixel of the marker shows something else now: its window's client painted
    // it over (or the window is gone).
    bool markerPaintedOver (const Marker& marker);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    std::string message;
};
} // namespace cdhost
