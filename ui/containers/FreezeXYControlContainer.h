#pragma once

#include "ui/containers/XYControlContainer.h"
#include "ui/views/FreezeXYControlView.h"

// The XY container over a FreezeXYControlView: X and Y as the pad, plus a
// third, momentary parameter that the view sets while pressed. A change of
// the third parameter only flags the view for repainting.
class FreezeXYControlContainer : public XYControlContainer<FreezeXYControlView>
{
public:
    // Any parameter may be null.
    FreezeXYControlContainer (Parameter* x, Parameter* y, Parameter* third, std::string name);
    ~FreezeXYControlContainer() override;

    void attach (juce::AudioProcessorValueTreeState& state) override;

    // The third parameter's range; the view points at it.
    std::unique_ptr<ParameterSpan> thirdRange;
};
