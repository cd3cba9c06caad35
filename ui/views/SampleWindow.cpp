/*
 * Stacks the waveform rows at equal heights and covers the whole window with the read heads and
 * cursors. These are added after the rows so they are drawn on top of them.
 */
#include "ui/views/SampleWindow.h"

#include <algorithm>

SampleWindow::SampleWindow (SampleControlViewDelegate* owner)
    : readHeads (std::make_unique<SampleReadHeadsView>()), controls (std::make_unique<SampleControlView> (owner))
{
    setInterceptsMouseClicks (false, true);
    for (std::uint64_t i = 0; i < numWaveforms; ++i)
    {
        waveforms.push_back (std::make_unique<SampleWaveform>());
        addAndMakeVisible (*waveforms.back());
    }
    addAndMakeVisible (*readHeads);
    addAndMakeVisible (*controls);
}

SampleWindow::~SampleWindow() = default;

void SampleWindow::resized()
{
    const auto w = getWidth();
    // Only the first numVisibleRows rows are given bounds; the others keep their old bounds. For
    // example, a height of 300 with 2 rows gives 150 pixels each.
    const auto rows = (std::uint64_t) std::min<size_t> ((size_t) numVisibleRows, waveforms.size());
    const auto r = rows > 0 ? (float) getHeight() / (float) rows : 0.0f;
    for (std::uint64_t i = 0; i < rows; ++i)
        waveforms[(size_t) i]->setBounds (0, (int) ((float) i * r), std::max (w, 0), std::max ((int) r, 0));
    readHeads->setBounds (getLocalBounds());
    controls->setBounds (getLocalBounds());
}
