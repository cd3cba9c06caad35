#pragma once

#include "ui/views/SampleControlView.h"
#include "ui/views/SampleReadHeadsView.h"
#include "ui/views/SampleWaveform.h"

#include <memory>
#include <vector>

// The zoomed content of a sample view: one waveform row per channel, the
// read heads and the cursors stacked over the whole window. Message thread.
class SampleWindow : public UIView
{
public:
    explicit SampleWindow (SampleControlViewDelegate* owner);
    ~SampleWindow() override;

    void resized() override;

    std::uint64_t numWaveforms = 2;
    std::uint64_t numVisibleRows = 2;
    std::vector<std::unique_ptr<SampleWaveform>> waveforms;
    std::unique_ptr<SampleReadHeadsView> readHeads;
    std::unique_ptr<SampleControlView> controls;
    // A request to show numVisibleRows rows and lay them out again, served by the owner's refresh.
    bool layoutChanged = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleWindow)
};
