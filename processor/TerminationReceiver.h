#pragma once

// Told when the host terminates the plug-in. The VST3 wrapper calls this from its component's
// terminate(), after releaseResources, on the thread the host terminates from. A host may exit,
// or unload the module, after terminate without ever releasing the instance, so the processor
// ends its background work here rather than in its destructor alone. The host may still
// initialise and use the instance again.
class TerminationReceiver
{
public:
    virtual ~TerminationReceiver() = default;

    // Stops every thread the instance started and waits for its end.
    virtual void componentTerminated() = 0;
};
