#pragma once

#include <algorithm>

// Renders total samples in host blocks of blockSize: calls
// renderBlock (start, length, beats) for each block, with beats the host
// transport's position at the block's first sample, running from startBeats
// at bpm and sampleRate.
template <typename RenderBlock>
void renderInHostBlocks (int total, int blockSize, double startBeats, double bpm, double sampleRate, RenderBlock&& renderBlock)
{
    for (int start = 0; start < total; start += blockSize)
        renderBlock (start, std::min (blockSize, total - start), startBeats + start * bpm / 60.0 / sampleRate);
}
