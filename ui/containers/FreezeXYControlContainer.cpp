/*
 * Extends the XY container with a third parameter: its range is built from that parameter and
 * handed to the view, resolved to the host parameter and listened to in attach, and released in
 * the destructor, where the view's pointer to it is cleared.
 */
#include "FreezeXYControlContainer.h"

FreezeXYControlContainer::FreezeXYControlContainer (Parameter* x, Parameter* y, Parameter* third, std::string name)
    : XYControlContainer<FreezeXYControlView> (x, y, std::move (name)),
      thirdRange (spanOf (third))
{
    view->stopSource = third;
    view->stopSpan = thirdRange.get();
}

FreezeXYControlContainer::~FreezeXYControlContainer()
{
    stopListening (thirdRange.get());
    // This range goes before the view does.
    view->stopSpan = nullptr;
}

void FreezeXYControlContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    XYControlContainer<FreezeXYControlView>::attach (state);
    view->stopParameter = hostOf (state, thirdRange.get());
    listen (state, thirdRange.get());
}
