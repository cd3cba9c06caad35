/*
 * Claims the X CLIPBOARD selection and serves one text string from a private Xlib connection and a
 * background thread. The first offer() opens the connection, creates a 1×1 window, interns the
 * atoms, claims the selection and checks that the claim held, then starts a thread that waits in
 * XNextEvent and answers each SelectionRequest until a client message carrying the stop atom
 * arrives. Later offer() calls only swap the text under the mutex, which answer() also holds while
 * it copies the text out. The destructor sends the stop message over a second connection and joins
 * the thread before it tears down the window and the display.
 */
#include "XClipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace cdhost
{
struct XClipboard::Owner
{
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0, utf8 = 0, targets = 0, stop = 0;
    // Guards text, which offer() writes on the caller's thread while answer() reads it on the
    // owner thread.
    std::mutex lock;
    std::string text;
    std::thread thread;

    // Answers one request for the selection: the text as UTF-8 (or Latin-1 "STRING", which
    // asks for the same bytes here) or the list of targets; anything else is refused.
    void answer (const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply {};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;

        // A requestor that names no property gets the reply in a property named after the target
        // itself.
        const auto property = request.property != None ? request.property : request.target;
        if (request.target == utf8 || request.target == XA_STRING)
        {
            const std::lock_guard<std::mutex> held (lock);
            XChangeProperty (display, request.requestor, property, request.target, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (text.data()), (int) text.size());
            reply.property = property;
        }
        else if (request.target == targets)
        {
            // The TARGETS reply lists three atoms in 32-bit format, which is why the element count
            // passed below is 3.
            const Atom offered[] = { targets, utf8, XA_STRING };
            XChangeProperty (display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (offered), 3);
            reply.property = property;
        }

        // A reply still carrying property None tells the requestor that its target was refused.
        XSendEvent (display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*> (&reply));
        XFlush (display);
    }

    void run()
    {
        for (;;)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type == SelectionRequest)
                answer (event.xselectionrequest);
            else if (event.type == ClientMessage && (Atom) event.xclient.message_type == stop)
                return;
        }
    }
};

XClipboard::XClipboard() = default;

XClipboard::~XClipboard()
{
    // Without a successful offer() there is no thread, window or display to release.
    if (owner == nullptr)
        return;

    // The thread waits in XNextEvent: a message of its own wakes it to stop. A second
    // connection sends it, as Xlib connections are not to be shared between threads here.
    if (auto* waker = XOpenDisplay (nullptr))
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = owner->window;
        event.xclient.message_type = XInternAtom (waker, "CDHOST_CLIPBOARD_STOP", False);
        event.xclient.format = 32;
        XSendEvent (waker, owner->window, False, NoEventMask, &event);
        XFlush (waker);
        XCloseDisplay (waker);
        // Joining only after the stop message was sent and flushed keeps the join from blocking
        // forever in XNextEvent.
        owner->thread.join();
    }
    else
    {
        owner->thread.detach();
        owner.release(); // still in use by the thread, which ends with the process
        return;
    }
    // The thread has returned by now, so this thread is the only remaining user of the owner
    // connection.
    XDestroyWindow (owner->display, owner->window);
    XCloseDisplay (owner->display);
}

bool XClipboard::offer (const std::string& utf8)
{
    // Once the thread runs, a new text only replaces what later requests receive; the selection is
    // not claimed again here.
    if (owner != nullptr)
    {
        const std::lock_guard<std::mutex> held (owner->lock);
        owner->text = utf8;
        return true;
    }

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    auto made = std::make_unique<Owner>();
    made->display = display;
    made->text = utf8;
    made->window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    made->clipboard = XInternAtom (display, "CLIPBOARD", False);
    made->utf8 = XInternAtom (display, "UTF8_STRING", False);
    made->targets = XInternAtom (display, "TARGETS", False);
    made->stop = XInternAtom (display, "CDHOST_CLIPBOARD_STOP", False);
    XSetSelectionOwner (display, made->clipboard, made->window, CurrentTime);
    // XSync makes the server process the claim before the owner is read back, so the check below
    // sees the claim's result.
    XSync (display, False);
    if (XGetSelectionOwner (display, made->clipboard) != made->window)
    {
        XDestroyWindow (display, made->window);
        XCloseDisplay (display);
        return false;
    }

    owner = std::move (made);
    // The thread captures a raw pointer; it stays valid because the destructor either joins before
    // releasing owner or leaks it.
    owner->thread = std::thread ([o = owner.get()] { o->run(); });
    return true;
}
} // namespace cdhost
