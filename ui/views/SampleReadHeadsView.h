#pragma once

#include "ui/views/UIView.h"

#include <cstdint>
#include <vector>

// Read-head lines and round voice markers over the sample rows; the owner fills both lists.
class SampleReadHeadsView : public UIView
{
public:
    struct HeadLine
    {
        // 0..1 of the width; 0..1.
        float position, alpha;
    };
    struct VoiceMarker
    {
        std::int32_t channel;
        float position;
        // -1..1 within the channel's row.
        float verticalOffset;
        float alpha;
    };

    SampleReadHeadsView();
    ~SampleReadHeadsView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::uint64_t numChannels = 2;
    std::vector<HeadLine> headLines;
    std::vector<VoiceMarker> voiceMarkers;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleReadHeadsView)
};
