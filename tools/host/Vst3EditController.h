/*
 * Loads a VST3 bundle's shared library directly and builds its audio component and edit controller
 * in a host's order. It calls ModuleEntry, takes the factory and creates the first audio-effect
 * class as an IComponent initialised with a HostApplication. It then creates and initialises the
 * controller the component names, and connects the two through IConnectionPoint when both offer
 * it. A failing step stops construction with whatever was built so far, and the query methods
 * dereference controller or component unchecked, so callers check isReady first. The destructor
 * undoes the steps in reverse, and leaveModule can run ModuleExit earlier.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <map>
#include <optional>
#include <utility>

namespace cdhost
{
// The bundle's VST3 component and edit controller, created, initialised and connected the way
// a host does it, for the calls a host makes on the controller directly, whose results
// (kResultFalse among them) a framework's hosting layer would hide. Linux; message thread.
class Vst3EditController
{
public:
    explicit Vst3EditController (const juce::File& bundle)
    {
        // The x86_64 Linux binary named after the bundle: Foo.vst3 gives
        // Contents/x86_64-linux/Foo.so.
        const auto binary = bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
        if (! library.open (binary.getFullPathName()))
            return;

        using Entry = bool (*) (void*);
        using GetFactory = Steinberg::IPluginFactory* (*) ();
        auto* entry = (Entry) library.getFunction ("ModuleEntry");
        auto* getFactory = (GetFactory) library.getFunction ("GetPluginFactory");
        // ModuleEntry receives the native library handle. Without a successful entry, entered
        // stays false and ModuleExit is never called.
        if (entry == nullptr || getFactory == nullptr || ! entry (library.getNativeHandle()))
            return;
        entered = true;

        factory = getFactory();
        if (factory == nullptr)
            return;

        // Stops at the first audio-effect class that yields an IComponent; a creation that fails
        // leaves component null, and the search goes on.
        for (Steinberg::int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            Steinberg::PClassInfo info;
            if (factory->getClassInfo (i, &info) == Steinberg::kResultOk && juce::String (info.category) == kVstAudioEffectClass)
                factory->createInstance (info.cid, Steinberg::Vst::IComponent::iid, (void**) &component);
        }
        // The same HostApplication is the context for both the component and the controller.
        if (component == nullptr || component->initialize (host) != Steinberg::kResultOk)
            return;

        Steinberg::TUID controllerId;
        // The controller class is the one the component names, not one found in the factory's
        // list.
        if (component->getControllerClassId (controllerId) != Steinberg::kResultOk
            || factory->createInstance (controllerId, Steinberg::Vst::IEditController::iid, (void**) &controller) != Steinberg::kResultOk
            || controller->initialize (host) != Steinberg::kResultOk)
            return;

        component->queryInterface (Steinberg::Vst::IConnectionPoint::iid, (void**) &componentConnection);
        controller->queryInterface (Steinberg::Vst::IConnectionPoint::iid, (void**) &controllerConnection);
        // Connected in both directions, so messages can pass each way between the component and
        // the controller.
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->connect (controllerConnection);
            controllerConnection->connect (componentConnection);
        }
    }

    ~Vst3EditController()
    {
        // Disconnected before the references are released and the objects terminated, the reverse
        // of construction.
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect (controllerConnection);
            controllerConnection->disconnect (componentConnection);
        }
        for (auto* connection : { componentConnection, controllerConnection })
            if (connection != nullptr)
                connection->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
        // ModuleExit runs after every object from the module has been released, unless leaveModule
        // already ran it. The host object is released last.
        leaveModule();
        host->release();
    }

    // A controller that reports no parameters also counts as not ready.
    bool isReady() const { return controller != nullptr && controller->getParameterCount() > 0; }

    // Leaves the module (ModuleExit) now, as a host that unloads it without releasing every
    // instance does; the destructor then leaves it no more.
    void leaveModule()
    {
        // std::exchange makes ModuleExit run at most once, however often this method or the
        // destructor calls it.
        if (std::exchange (entered, false))
            if (auto* exit = (bool (*)()) library.getFunction ("ModuleExit"))
                exit();
    }

    // Every parameter's id, title and step count, in the controller's order.
    std::vector<Steinberg::Vst::ParameterInfo> parameters() const
    {
        std::vector<Steinberg::Vst::ParameterInfo> infos;
        // Indices the controller refuses are left out, so the result can be shorter than
        // getParameterCount.
        for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Steinberg::Vst::ParameterInfo info {};
            if (controller->getParameterInfo (i, info) == Steinberg::kResultOk)
                infos.push_back (info);
        }
        return infos;
    }

    static juce::String title (const Steinberg::Vst::ParameterInfo& info)
    {
        // The title is a UTF-16 String128 and is read as such.
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title)));
    }

    // getParamStringByValue.
    juce::String textFor (Steinberg::Vst::ParamID id, double normalised) const
    {
        Steinberg::Vst::String128 text {};
        // A refusal returns the marker text "(no text)".
        if (controller->getParamStringByValue (id, normalised, text) != Steinberg::kResultOk)
            return "(no text)";
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }

    // getParamValueByString: nothing when the controller refuses the text.
    std::optional<double> valueFor (Steinberg::Vst::ParamID id, const juce::String& text) const
    {
        Steinberg::Vst::String128 utf16 {};
        // copyToUTF16 takes the buffer size in bytes, 128 UTF-16 units here, and keeps the copy
        // within it.
        text.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (utf16), (int) sizeof (utf16));
        // The value is returned only on kResultOk, so this starting value never leaves the method.
        Steinberg::Vst::ParamValue value = -1.0;
        if (controller->getParamValueByString (id, utf16, value) != Steinberg::kResultOk)
            return std::nullopt;
        return value;
    }

    Steinberg::Vst::IEditController& editController() const { return *controller; }
    Steinberg::Vst::IComponent& audioComponent() const { return *component; }

    // Every parameter's normalised value as the controller reports it (getParamNormalized), by id.
    std::map<Steinberg::Vst::ParamID, double> values() const
    {
        std::map<Steinberg::Vst::ParamID, double> found;
        for (const auto& info : parameters())
            found[info.id] = controller->getParamNormalized (info.id);
        return found;
    }

    // The component's state (IComponent::getState), as a host stores it in a session.
    juce::MemoryBlock componentState() const
    {
        Steinberg::MemoryStream stream;
        // A refused getState gives an empty block, just like a component that wrote nothing.
        if (component->getState (&stream) != Steinberg::kResultOk)
            return {};
        return { stream.getData(), (size_t) stream.getSize() };
    }

    // Hands the component a state (IComponent::setState); true when it takes it.
    bool setComponentState (const juce::MemoryBlock& state) const
    {
        // The stream is built over the block's own bytes; the const_cast is there because the
        // MemoryStream constructor takes a non-const pointer.
        Steinberg::MemoryStream stream (const_cast<void*> (state.getData()), (Steinberg::TSize) state.getSize());
        return component->setState (&stream) == Steinberg::kResultOk;
    }

    // Hands the controller the component's state (IEditController::setComponentState), as hosts
    // do after IComponent::setState.
    void handControllerComponentState (const juce::MemoryBlock& state) const
    {
        Steinberg::MemoryStream stream (const_cast<void*> (state.getData()), (Steinberg::TSize) state.getSize());
        // The controller's result is not looked at, so a refusal goes unreported.
        controller->setComponentState (&stream);
    }

private:
    juce::DynamicLibrary library;
    bool entered = false;
    // Created for every instance, even when the library fails to open, and released only in the
    // destructor.
    Steinberg::Vst::HostApplication* host = new Steinberg::Vst::HostApplication();
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
};
} // namespace cdhost
