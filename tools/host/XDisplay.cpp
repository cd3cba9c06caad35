/*
 * Drives and observes the X screen for the test host over a connection of its own. The XTest
 * extension fakes pointer motion, button, wheel and key events; XGetImage reads pixels for grab()
 * and for the marker row that shows when another client repaints part of its window. The
 * constructor installs a forgiving error handler, opens the display and records whether XTest is
 * present, and every input method checks both before acting. Faked steps are separated by XSync
 * and a 15 ms settle() pause, so the server and the receiving client see each press, release and
 * motion as its own event.
 */
#include "XDisplay.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace cdhost
{
// A null connection pointer means opening the display failed; every method checks for that first.
struct XDisplay::Connection
{
    Display* display = nullptr;
    bool hasXTest = false;
};

namespace
{
// The framework installs an error handler only in applications of its own;
// without one, Xlib ends the process on the first harmless error (such as a
// window-manager property asked for where no window manager runs). Hosts
// install one that lets them pass, as this one does.
int ignoreError (Display*, XErrorEvent*)
{
    // The return value is ignored by Xlib; returning normally is what lets the process go on after
    // the error.
    return 0;
}

// The key that gives a symbol in the keyboard's first group, at the lowest level that has it
// (0 plain, 1 shifted, 2 with the third-level shift, 3 with both); code 0 where no key does.
struct KeyAndLevel
{
    unsigned int code = 0;
    int level = 0;
};

// Scans level by level, so the lowest level wins, and within a level the lowest keycode; a symbol
// at both levels 1 and 3 comes back as level 1. Only group 0 is searched.
KeyAndLevel keyFor (Display* display, KeySym symbol)
{
    int first = 0, last = 0;
    XDisplayKeycodes (display, &first, &last);
    for (int level = 0; level < 4; ++level)
        for (int code = first; code <= last; ++code)
            if (XkbKeycodeToKeysym (display, (KeyCode) code, 0, (unsigned int) level) == symbol)
                return { (unsigned int) code, level };
    return {};
}
} // namespace

XDisplay::XDisplay()
{
    // XSetErrorHandler is process-wide, so it is installed before the display is opened and also
    // covers the framework's own connection.
    XSetErrorHandler (ignoreError);
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        message = "cannot open the X display (is DISPLAY set?)";
        return;
    }
    connection = std::make_unique<Connection>();
    connection->display = display;
    int event = 0, error = 0, major = 0, minor = 0;
    // Without XTest the input methods return false; grab, holdFocus, wake and the marker methods
    // do not need it.
    connection->hasXTest = XTestQueryExtension (display, &event, &error, &major, &minor) != 0;
}

XDisplay::~XDisplay()
{
    if (connection != nullptr)
        XCloseDisplay (connection->display);
}

bool XDisplay::isOpen() const { return connection != nullptr; }
const std::string& XDisplay::error() const { return message; }

int XDisplay::screenWidth() const
{
    // Zero when closed, so grab's bounds check rejects every rectangle.
    return connection != nullptr ? DisplayWidth (connection->display, DefaultScreen (connection->display)) : 0;
}

int XDisplay::screenHeight() const
{
    return connection != nullptr ? DisplayHeight (connection->display, DefaultScreen (connection->display)) : 0;
}

namespace
{
void settle()
{
    std::this_thread::sleep_for (std::chrono::milliseconds (15));
}

// Whether window is ancestor or lies inside it.
bool isWithin (Display* d, Window window, Window ancestor)
{
    // Climbs the parent chain through XQueryTree. The ancestor test comes before the root test, so
    // the root counts as its own ancestor; a failed query, such as for a destroyed window, gives
    // false.
    for (auto w = window; w != None;)
    {
        if (w == ancestor)
            return true;
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
            return false;
        // Only the parent is used; the child list is freed right away.
        if (children != nullptr)
            XFree (children);
        if (w == root)
            return false;
        w = parent;
    }
    return false;
}

// The deepest mapped window at (x, y) on the screen, with the point in its own coordinates;
// None when only the root window lies there.
Window deepestWindowAt (Display* d, int x, int y, int& wx, int& wy)
{
    const auto root = DefaultRootWindow (d);
    Window window = root;
    for (;;)
    {
        Window child = None;
        // Each translation reports the child of the current window that contains the point, so the
        // loop descends one level at a time until no child is left. It gives up when the
        // translation fails, such as across screens.
        if (XTranslateCoordinates (d, root, window, x, y, &wx, &wy, &child) == 0)
            return None;
        if (child == None)
            return window == root ? None : window;
        window = child;
    }
}

// A row of a window's pixels as its own visual holds them, and the bits that make their colour.
bool readRow (Display* d, Window window, int x, int y, int width, std::vector<unsigned long>& pixels, unsigned long& colourBits)
{
    // Reads the window's own pixels, so the values are in that window's visual. A failed read,
    // such as a row leaving the window, comes back as null because the installed handler ignores
    // the error.
    XImage* image = XGetImage (d, window, x, y, (unsigned int) width, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    pixels.resize ((size_t) width);
    for (int i = 0; i < width; ++i)
        pixels[(size_t) i] = XGetPixel (image, i, 0);
    // Bits outside the three masks, such as padding or alpha, are left out of colourBits, so
    // placeMarker keeps them as they are.
    colourBits = image->red_mask | image->green_mask | image->blue_mask;
    XDestroyImage (image);
    return true;
}
} // namespace

bool XDisplay::click (int x, int y, int button, int count)
{
    if (connection == nullptr || ! connection->hasXTest)
        return false;
    auto* d = connection->display;
    // Screen -1 moves the pointer on the current screen; XSync makes the motion arrive before the
    // first press.
    XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
    XSync (d, False);
    // With count 2 the sequence is pause, press, pause, release, done twice, which the receiving
    // client sees as a double click.
    for (int i = 0; i < count; ++i)
    {
        settle();
        XTestFakeButtonEvent (d, (unsigned int) button, True, CurrentTime);
        XSync (d, False);
        settle();
        XTestFakeButtonEvent (d, (unsigned int) button, False, CurrentTime);
        XSync (d, False);
    }
    return true;
}

bool XDisplay::doubleClick (int x, int y)
{
    return click (x, y, 1, 2);
}

bool XDisplay::wheel (int x, int y, int notches)
{
    if (connection == nullptr || ! connection->hasXTest)
        return false;
    auto* d = connection->display;
    XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
    XSync (d, False);
    // Buttons 4 and 5 are the X wheel buttons; zero notches only moves the pointer.
    const auto button = notches > 0 ? 4u : 5u;
    for (int i = 0; i < std::abs (notches); ++i)
    {
        settle();
        XTestFakeButtonEvent (d, button, True, CurrentTime);
        XTestFakeButtonEvent (d, button, False, CurrentTime);
        XSync (d, False);
    }
    return true;
}

bool XDisplay::key (const std::string& name)
{
    if (connection == nullptr || ! connection->hasXTest)
        return false;
    auto* d = connection->display;

    // "ctrl+v": the key with Control held down around it.
    const std::string controlPrefix = "ctrl+";
    // The prefix needs something after it, so "ctrl+" alone is looked up whole as a key name.
    const bool withControl = name.size() > controlPrefix.size() && name.compare (0, controlPrefix.size(), controlPrefix) == 0;
    const auto symbol = XStringToKeysym ((withControl ? name.substr (controlPrefix.size()) : name).c_str());
    const auto target = keyFor (d, symbol);
    // keyFor on NoSymbol could match an empty key slot, so an unknown name is rejected by its
    // symbol, not only by a missing code.
    if (symbol == NoSymbol || target.code == 0)
        return false;

    // The modifiers that reach the symbol's level, as a hand holds them: Shift for the second,
    // the third-level shift (AltGr) for the third, both for the fourth.
    std::vector<unsigned int> held;
    if (withControl)
        held.push_back (keyFor (d, XK_Control_L).code);
    // Level 3 has both bits set, so it pushes Shift and then the third-level shift, the fourth
    // level described above.
    if ((target.level & 1) != 0)
        held.push_back (keyFor (d, XK_Shift_L).code);
    if ((target.level & 2) != 0)
        held.push_back (keyFor (d, XK_ISO_Level3_Shift).code);
    // Checked before anything is pressed, so a missing modifier key never leaves another modifier
    // held down.
    if (std::find (held.begin(), held.end(), 0u) != held.end())
        return false;

    for (const auto modifier : held)
    {
        XTestFakeKeyEvent (d, modifier, True, CurrentTime);
        XSync (d, False);
        settle();
    }
    XTestFakeKeyEvent (d, target.code, True, CurrentTime);
    XSync (d, False);
    settle();
    XTestFakeKeyEvent (d, target.code, False, CurrentTime);
    XSync (d, False);
    // Modifiers are released in the reverse of the order they were pressed.
    for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
    {
        settle();
        XTestFakeKeyEvent (d, *modifier, False, CurrentTime);
        XSync (d, False);
    }
    return true;
}

bool XDisplay::drag (int x0, int y0, int x1, int y1)
{
    if (connection == nullptr || ! connection->hasXTest)
        return false;
    auto* d = connection->display;
    XTestFakeMotionEvent (d, -1, x0, y0, CurrentTime);
    XSync (d, False);
    settle();
    XTestFakeButtonEvent (d, 1, True, CurrentTime);
    XSync (d, False);
    constexpr int steps = 8;
    // Eight evenly spaced motions, with integer division on each: from x 0 to 100 they land on 12,
    // 25, 37, 50, 62, 75, 87 and 100, so the last one is exactly (x1, y1).
    for (int i = 1; i <= steps; ++i)
    {
        settle();
        XTestFakeMotionEvent (d, -1, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, CurrentTime);
        XSync (d, False);
    }
    settle();
    XTestFakeButtonEvent (d, 1, False, CurrentTime);
    XSync (d, False);
    return true;
}

bool XDisplay::move (int x, int y)
{
    if (connection == nullptr || ! connection->hasXTest)
        return false;
    XTestFakeMotionEvent (connection->display, -1, x, y, CurrentTime);
    XSync (connection->display, False);
    return true;
}

bool XDisplay::holdFocus (unsigned long window)
{
    // Needs no XTest; it only reads and sets the input focus.
    if (connection == nullptr || window == 0)
        return false;
    auto* d = connection->display;
    Window focus = None;
    int revert = 0;
    XGetInputFocus (d, &focus, &revert);
    // Acts only when the focus sits strictly inside the window, in a descendant. None,
    // PointerRoot, or the window already holding the focus leave it alone.
    if (focus == None || focus == PointerRoot || focus == window || ! isWithin (d, focus, window))
        return false;
    XSetInputFocus (d, window, RevertToParent, CurrentTime);
    XSync (d, False);
    return true;
}

void XDisplay::wake (unsigned long window)
{
    if (connection == nullptr || window == 0)
        return;
    auto* d = connection->display;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // Interning creates the atom if needed; the receiver need not know it, since only the arrival
    // of bytes on its socket matters.
    event.xclient.message_type = XInternAtom (d, "CDHOST_WAKE", False);
    event.xclient.format = 32;
    // With an empty event mask, the server delivers the event to the client that created the
    // window.
    XSendEvent (d, window, False, NoEventMask, &event);
    XFlush (d);
}

bool XDisplay::grab (int x, int y, int width, int height, std::vector<std::uint32_t>& pixels)
{
    // The whole rectangle must lie on the screen: x 1900 with width 40 on a 1920-pixel screen is
    // refused.
    if (connection == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0
        || x + width > screenWidth() || y + height > screenHeight())
        return false;

    auto* d = connection->display;
    // Makes the server handle this connection's earlier requests, such as faked input, before the
    // image is taken.
    XSync (d, False);
    // Without a compositor the root window's contents are what the screen shows.
    XImage* image = XGetImage (d, DefaultRootWindow (d), x, y, (unsigned int) width, (unsigned int) height,
                               AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;

    // Counts a mask's trailing zero bits: 0xff0000 gives 16; an empty mask gives 0.
    auto shiftOf = [] (unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1u) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return shift;
    };
    const auto rs = shiftOf (image->red_mask), gs = shiftOf (image->green_mask), bs = shiftOf (image->blue_mask);

    pixels.resize ((size_t) width * (size_t) height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const auto p = XGetPixel (image, column, row);
            // With a 24-bit visual, the pixel 0x123456 and red mask 0xff0000 give red 0x12; each
            // channel keeps at most 8 bits.
            const auto r = (std::uint32_t) ((p & image->red_mask) >> rs) & 0xffu;
            const auto g = (std::uint32_t) ((p & image->green_mask) >> gs) & 0xffu;
            const auto b = (std::uint32_t) ((p & image->blue_mask) >> bs) & 0xffu;
            pixels[(size_t) row * (size_t) width + (size_t) column] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    XDestroyImage (image);
    return true;
}

bool XDisplay::placeMarker (int x, int y, int width, unsigned long inside, Marker& marker)
{
    if (connection == nullptr || inside == 0 || width <= 0)
        return false;
    auto* d = connection->display;
    int wx = 0, wy = 0;
    // wx and wy come back in that window's own coordinates, which are what readRow and the drawing
    // below need.
    const auto window = deepestWindowAt (d, x, y, wx, wy);
    if (window == None || ! isWithin (d, window, inside))
        return false;

    std::vector<unsigned long> shown;
    unsigned long colourBits = 0;
    // Reading first gives both the values to invert and a check that the whole row lies in the
    // window; on failure nothing is drawn.
    if (! readRow (d, window, wx, wy, width, shown, colourBits))
        return false;

    marker.window = window;
    marker.x = wx;
    marker.y = wy;
    marker.drawn.resize (shown.size());
    auto* gc = XCreateGC (d, window, 0, nullptr);
    for (size_t i = 0; i < shown.size(); ++i)
    {
        // Inverts only the colour bits: 0x00ff8000 with colour bits 0xffffff becomes 0x00007fff,
        // so each drawn pixel differs from what was shown.
        marker.drawn[i] = (shown[i] & ~colourBits) | (~shown[i] & colourBits);
        XSetForeground (d, gc, marker.drawn[i]);
        XDrawPoint (d, window, gc, wx + (int) i, wy);
    }
    XFreeGC (d, gc);

    // A synthetic Expose with count 0 tells the client that no further exposures follow for this
    // batch. Sent with ExposureMask, it reaches the clients that asked for exposures on the
    // window.
    XEvent expose {};
    expose.xexpose.type = Expose;
    expose.xexpose.display = d;
    expose.xexpose.window = window;
    expose.xexpose.x = wx;
    expose.xexpose.y = wy;
    expose.xexpose.width = width;
    expose.xexpose.height = 1;
    expose.xexpose.count = 0;
    XSendEvent (d, window, False, ExposureMask, &expose);
    XFlush (d);
    return true;
}

bool XDisplay::markerPaintedOver (const Marker& marker)
{
    // No connection or no marker counts as painted over, so a waiting caller does not wait
    // forever.
    if (connection == nullptr || marker.window == 0)
        return true;
    std::vector<unsigned long> now;
    unsigned long colourBits = 0;
    // A row that can no longer be read, such as a destroyed window's, also counts as painted over.
    if (! readRow (connection->display, marker.window, marker.x, marker.y, (int) marker.drawn.size(), now, colourBits))
        return true;
    // One pixel still equal to its drawn value is enough for false.
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i] == marker.drawn[i])
            return false;
    return true;
}
} // namespace cdhost
