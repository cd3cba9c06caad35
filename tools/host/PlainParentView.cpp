/*
 * Shows a VST3 plug-in's editor in a plain top-level window of the host's own, with a grey strip
 * below it that collects the host's keys. Impl::open finds the plug-in's factory through the
 * module that is already loaded, makes a second edit controller, and connects it to the hosted
 * component through IConnectionPoint. It then creates that controller's editor view and attaches
 * it to the window's X handle. Frame receives the view's resize requests and lends RunLoop, which
 * serves the plug-in's file descriptors and timers through JUCE's Linux event loop and timers. The
 * public methods report screen geometry, forward host resizes through checkSizeConstraint, and
 * drain the collected keys; Impl's destructor undoes open step by step.
 */
#include "PlainParentView.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace cdhost
{
namespace
{
using namespace Steinberg;

// The height of the host's own strip below the view, pixels.
constexpr int hostStripHeight = 24;

// The run loop a Linux host lends the plug-in: its file descriptors and timers served from
// the host's message loop, so the plug-in's events run on the host's message thread.
class RunLoop final : public Linux::IRunLoop
{
public:
    // Unregisters each descriptor callback still registered, so the event loop cannot call into a
    // destroyed run loop; the timers stop as their TimerCaller objects are destroyed with the
    // vector.
    ~RunLoop()
    {
        for (const auto& entry : handlersByFd)
            juce::LinuxEventLoop::unregisterFdCallback (entry.first);
    }

    // Several handlers may share one descriptor: only the first handler on a descriptor registers
    // the JUCE callback, which then calls every handler in that descriptor's list. A handler
    // registered twice is in the list twice and is called twice per event.
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        auto& handlers = handlersByFd[fd];
        if (handlers.empty())
            juce::LinuxEventLoop::registerFdCallback (fd, [this] (int descriptor) {
                // A copy: a handler may unregister itself while it runs.
                const auto current = handlersByFd[descriptor];
                for (auto* h : current)
                    h->onFDIsSet (descriptor);
            });
        handlers.push_back (handler);
        return kResultTrue;
    }

    // The interface gives no descriptor, so the handler is removed from every descriptor's list. A
    // descriptor whose list becomes empty loses its JUCE callback and its map entry. Returns
    // kResultTrue even for a handler that was never registered.
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        // The iterator advances only in the else branch because map::erase already returns the
        // next element.
        for (auto it = handlersByFd.begin(); it != handlersByFd.end();)
        {
            auto& handlers = it->second;
            handlers.erase (std::remove (handlers.begin(), handlers.end(), handler), handlers.end());
            if (handlers.empty())
            {
                juce::LinuxEventLoop::unregisterFdCallback (it->first);
                it = handlersByFd.erase (it);
            }
            else
                ++it;
        }
        return kResultTrue;
    }

    // Each registration gets its own JUCE timer, firing on the message thread; a handler
    // registered twice gets two timers.
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        if (handler == nullptr || milliseconds <= 0)
            return kInvalidArgument;
        timers.push_back (std::make_unique<TimerCaller> (*handler));
        timers.back()->startTimer ((int) milliseconds);
        return kResultTrue;
    }

    // Destroys, and so stops, every timer bound to this handler; returns kInvalidArgument when
    // none matched, which includes a null handler.
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        const auto before = timers.size();
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return &t->handler == handler; }),
                      timers.end());
        return timers.size() < before ? kResultTrue : kInvalidArgument;
    }

    // Owned by the view's frame, never released through these.
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }
    // Answers only IRunLoop and FUnknown, and takes no reference, in line with addRef and release.
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

private:
    // Binds one JUCE timer to one plug-in timer handler; unregisterTimer finds timers by this
    // handler's address.
    struct TimerCaller : juce::Timer
    {
        explicit TimerCaller (Linux::ITimerHandler& h) : handler (h) {}
        void timerCallback() override { handler.onTimer(); }
        Linux::ITimerHandler& handler;
    };

    // Descriptor to the handlers waiting on it, kept in step with the JUCE callbacks: one
    // registered callback per key.
    std::map<int, std::vector<Linux::IEventHandler*>> handlersByFd;
    std::vector<std::unique_ptr<TimerCaller>> timers;
};

// The host's top-level window: the view's area, where the plug-in's window lies, and the
// host's strip below it, which takes the keys the host gets.
class HostWindow final : public juce::Component
{
public:
    // Opaque lets JUCE skip painting behind the window; wanting keyboard focus lets it take the
    // keys that keyPressed records.
    HostWindow()
    {
        setOpaque (true);
        setWantsKeyboardFocus (true);
    }

    // Black behind the plug-in's child window, and dark grey over the bottom hostStripHeight
    // pixels for the host strip.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::darkgrey);
        g.fillRect (getLocalBounds().removeFromBottom (hostStripHeight));
    }

    // Records every key as its text description for takeHostKeys, and returns true so the key goes
    // no further.
    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.add (key.getTextDescription());
        return true;
    }

    juce::StringArray keys;
};

// The frame the view sizes itself through; it lends the run loop.
class Frame final : public IPlugFrame
{
public:
    std::function<void (int, int)> onResize;
    RunLoop runLoop;

    // Calls onResize before onSize, so the host window already has the new size (view height plus
    // strip) when the view lays itself out; the requested size is always accepted.
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;
        if (onResize)
            onResize (newSize->getWidth(), newSize->getHeight());
        view->onSize (newSize);
        return kResultTrue;
    }

    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }
    // Passes IRunLoop queries on to the run loop member, so a view that queries its frame for
    // IRunLoop gets the host's run loop.
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
            return runLoop.queryInterface (iid, obj);
        if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
};

// Gets the hosted instance's IComponent through JUCE's extensions visitor; null when the instance
// is not a VST3 client.
Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
    struct Finder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } finder;
    instance.getExtensions (finder);
    return finder.component;
}
} // namespace

// The framework's hosting keeps its own controller's view in an XEmbed socket, so this window
// takes its view from an edit controller of its own, connected to the hosted instance's
// processor the way a host connects its controller (the component keeps its first one).
struct PlainParentView::Impl
{
    explicit Impl (HostedPlugin& p) : plugin (p) {}

    // Undoes open in reverse and copes with open stopping partway. removed is sent only after a
    // successful attach, and the view's frame is cleared before its release. The controller
    // disconnects from the component before either connection is released, and the window leaves
    // the desktop last.
    ~Impl()
    {
        if (view != nullptr)
        {
            if (attached)
                view->removed();
            view->setFrame (nullptr);
            view->release();
        }
        if (controllerConnection != nullptr)
        {
            controllerConnection->disconnect (componentConnection);
            controllerConnection->release();
        }
        if (componentConnection != nullptr)
            componentConnection->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (factory != nullptr)
            factory->release();
        host->release();
        window.removeFromDesktop();
    }

    // Each step needs the one before it; on failure it returns false with error set and leaves
    // what it made for the destructor to release.
    bool open (juce::String& error)
    {
        auto* component = componentOf (*plugin.instance);
        const juce::File bundle (plugin.instance->getPluginDescription().fileOrIdentifier);
        // The module inside the bundle: for Foo.vst3 it is Foo.vst3/Contents/x86_64-linux/Foo.so.
        const auto binary = bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
        using GetFactory = IPluginFactory* (*) ();
        // The module is loaded already: this only finds it.
        auto* getFactory = library.open (binary.getFullPathName()) ? (GetFactory) library.getFunction ("GetPluginFactory") : nullptr;
        factory = getFactory != nullptr ? getFactory() : nullptr;

        TUID controllerId;
        // The controller class is the one the component names, so the new controller matches the
        // component; controllerId is read only after getControllerClassId succeeds, by
        // short-circuit evaluation.
        if (component == nullptr || factory == nullptr || component->getControllerClassId (controllerId) != kResultOk
            || factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller) != kResultOk
            || controller->initialize (host) != kResultOk)
        {
            error = "cannot make an edit controller for the plain window";
            return false;
        }

        // Only the controller side calls connect; the destructor's single disconnect mirrors this
        // one call.
        component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentConnection);
        controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerConnection);
        if (componentConnection == nullptr || controllerConnection == nullptr
            || controllerConnection->connect (componentConnection) != kResultOk)
        {
            error = "cannot connect the plain window's controller to the processor";
            return false;
        }

        // The view must take X11 embed window ids, since attached is given the host window's X
        // handle.
        view = controller->createView (Vst::ViewType::kEditor);
        if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
        {
            error = "the plug-in has no view for an X window";
            return false;
        }

        // Installed before setFrame, so any resizeView the view makes from then on already reaches
        // setViewSize.
        frame.onResize = [this] (int width, int height) { setViewSize (width, height); };
        view->setFrame (&frame);
        ViewRect size;
        if (view->getSize (&size) != kResultOk)
        {
            error = "the view has no size";
            return false;
        }
        // Sizes the window before it goes on the desktop, so the peer exists at view size plus
        // strip when attached is called.
        setViewSize (size.getWidth(), size.getHeight());
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
        window.toFront (true);
        // The host window takes the keyboard focus; nothing here hands it on to the plug-in's
        // child window.
        window.grabKeyboardFocus();

        auto* peer = window.getPeer();
        // attached needs the native X window, which exists only once addToDesktop has created the
        // peer.
        if (peer == nullptr || view->attached (peer->getNativeHandle(), kPlatformTypeX11EmbedWindowID) != kResultOk)
        {
            error = "the view did not attach to the plain window";
            return false;
        }
        // Set only after a successful attach, so the destructor calls removed only then.
        attached = true;
        return true;
    }

    // Keeps the view size for viewBounds and makes the window that size plus the strip: a 400 by
    // 300 view gives a 400 by 324 window.
    void setViewSize (int width, int height)
    {
        viewSize = { width, height };
        window.setBounds (0, 0, width, height + hostStripHeight);
    }

    HostedPlugin& plugin;
    juce::DynamicLibrary library;
    // Created with the Impl and released once, in the destructor.
    Vst::HostApplication* host = new Vst::HostApplication();
    IPluginFactory* factory = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentConnection = nullptr;
    Vst::IConnectionPoint* controllerConnection = nullptr;
    HostWindow window;
    Frame frame;
    IPlugView* view = nullptr;
    bool attached = false;
    // The view's own size; the window is taller than this by the strip.
    juce::Point<int> viewSize;
};

PlainParentView::PlainParentView (HostedPlugin& plugin) : impl (std::make_unique<Impl> (plugin)) {}

PlainParentView::~PlainParentView() = default;

bool PlainParentView::open (juce::String& error)
{
    return impl->open (error);
}

// The view fills the window's top-left, so it shares the window's screen origin and has the last
// size set.
juce::Rectangle<int> PlainParentView::viewBounds() const
{
    return { impl->window.getScreenX(), impl->window.getScreenY(), impl->viewSize.x, impl->viewSize.y };
}

juce::Rectangle<int> PlainParentView::hostStripBounds() const
{
    // The bottom hostStripHeight pixels of the window in screen coordinates, the area paint fills
    // grey.
    return impl->window.getScreenBounds().removeFromBottom (hostStripHeight);
}

// checkSizeConstraint may adjust size in place, and the adjusted size is kept only when the call
// returns kResultTrue; otherwise the requested size is restored. For example, a request of 500 by
// 200 that the view turns into 500 by 250 with kResultTrue gives a 500 by 274 window, which is
// resized before onSize.
void PlainParentView::resize (int width, int height)
{
    if (impl->view == nullptr)
        return;
    ViewRect size (0, 0, width, height);
    if (impl->view->checkSizeConstraint (&size) != kResultTrue)
        size = ViewRect (0, 0, width, height);
    impl->setViewSize (size.getWidth(), size.getHeight());
    impl->view->onSize (&size);
}

// 0 until the window has a peer, which is before open reaches addToDesktop.
unsigned long PlainParentView::windowId() const
{
    auto* peer = impl->window.getPeer();
    return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

// Returns the keys collected so far and leaves the list empty, so each key is reported once.
juce::StringArray PlainParentView::takeHostKeys()
{
    return std::exchange (impl->window.keys, {});
}
} // namespace cdhost
