#include "PitchVote.h"

#include "dsp/maths/NoteScale.h"
#include "dsp/maths/VectorRoutines.h"

#include <algorithm>
#include <cmath>

namespace TorvinDSP
{
namespace
{
constexpr double voteBinsPerNeper = 69.24936196267028; // 48 / ln 2
constexpr double nepersPerVoteBin = 0.01444056626166552; // ln 2 / 48
constexpr double dbPerNeper = 4.3429448190326045;       // 10 / ln 10
constexpr float harmonicWeight = 6.0f;
// The winner needs this share of the summed loudness of the voting peaks.
constexpr float clearWinnerShare = 0.4f;
// A peak refines the winner when it lies within this fraction of k times f0.
constexpr float harmonicTolerance = 0.015f;

// How far below a peak, in vote bins, its j-th subharmonic lies: 48 log2 (j + 1).
struct SubharmonicOffsets
{
    double bins[votedSubharmonics];

    SubharmonicOffsets() noexcept
    {
        for (int j = 0; j < votedSubharmonics; ++j)
            bins[j] = voteBinsPerNeper * std::log ((double) (j + 1));
    }
};
const SubharmonicOffsets subharmonicOffsets;

bool canVote (const SpectralPeak& peak) noexcept
{
    return std::isfinite (peak.freq) && peak.freq > 0.0f && std::isfinite (peak.amp) && peak.amp >= 0.0f;
}

int log2OfPowerOfTwo (int n) noexcept
{
    if (n < 2 || (n & (n - 1)) != 0)
        return -1;
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    return bits;
}

// Chooses up to maxVotingPeaks peaks by descending salience; on equal salience
// the earlier peak in the array comes first. Returns how many were chosen.
int choosePeaks (SpectralPeak* peaks, int numPeaks, int* chosen) noexcept
{
    for (int i = 0; i < numPeaks; ++i)
    {
        peaks[i].salience = peaks[i].db;
        peaks[i].picked = 0.0f;
    }

    int numChosen = 0;
    while (numChosen < maxVotingPeaks)
    {
        int best = -1;
        float bestSalience = -1e20f;
        for (int i = 0; i < numPeaks; ++i)
        {
            if (peaks[i].picked == 0.0f && canVote (peaks[i]) && peaks[i].salience > bestSalience)
            {
                best = i;
                bestSalience = peaks[i].salience;
            }
        }
        if (best < 0)
            break;
        peaks[best].picked = 1.0f;
        chosen[numChosen++] = best;
    }
    return numChosen;
}

// Each peak adds its loudness to the three bins around itself and around each
// of its subharmonics, less for the higher ones.
float castVotes (const SpectralPeak* peaks, const int* chosen, int numChosen, float lowestFrequency,
                 float* votes, int numBins) noexcept
{
    float sumWeight = 0.0f;
    for (int c = 0; c < numChosen; ++c)
    {
        const auto& peak = peaks[chosen[c]];
        const auto position = (float) (voteBinsPerNeper * std::log ((double) (peak.freq / lowestFrequency)));
        const float loudness = std::sqrt (peak.amp);

        for (int j = 0; j < votedSubharmonics; ++j)
        {
            const double subharmonic = position - subharmonicOffsets.bins[j];
            int lo = (int) (subharmonic - 0.5);
            const int hi = lo + 2;
            if (hi < 0)
                break;
            if (hi >= numBins)
                continue;
            lo = std::max (lo, 0);
            const float weight = loudness * harmonicWeight / (harmonicWeight + (float) j);
            for (int b = lo; b <= hi; ++b)
                votes[b] += weight;
        }
        sumWeight += loudness;
    }
    return sumWeight;
}

// Weighted mean of freq / k over the peaks near the k-th harmonic of f0 (k <= 16).
float refineByHarmonics (const SpectralPeak* peaks, const int* chosen, int numChosen, float f0) noexcept
{
    double sumWeight = 0.0, sumFrequency = 0.0;
    for (int c = 0; c < numChosen; ++c)
    {
        const auto& peak = peaks[chosen[c]];
        const float ratio = peak.freq / f0;
        if (! (ratio >= 0.5f && ratio < (float) votedSubharmonics + 0.5f))
            continue;
        const int k = (int) (ratio + 0.5f);
        if (std::abs (ratio - (float) k) < harmonicTolerance * (float) k)
        {
            const double weight = (double) k * peak.amp;
            sumWeight += weight;
            sumFrequency += weight * peak.freq / k;
        }
    }
    return sumWeight > 0.0 ? (float) (sumFrequency / sumWeight) : f0;
}
} // namespace

void describePeak (SpectralPeak& peak) noexcept
{
    peak.pitch = frequencyToNote (peak.freq);
    peak.db = peak.amp > 0.0f ? std::max (0.0f, (float) (100.0 + dbPerNeper * std::log ((double) peak.amp))) : 0.0f;
}

float estimatePitch (SpectralPeak* peaks, int numPeaks, int frameLength, float sampleRate, float* voteBins) noexcept
{
    const int octaves = log2OfPowerOfTwo (frameLength);
    if (numPeaks < 1 || octaves < 1 || octaves > 13 || ! (sampleRate > 0.0f && std::isfinite (sampleRate)))
        return 0.0f;

    const float hzPerBin = 0.5f * sampleRate / (float) frameLength;
    const float lowestFrequency = 2.0f * hzPerBin;
    const int numBins = voteBinsPerOctave * octaves;

    int chosen[maxVotingPeaks];
    const int numChosen = choosePeaks (peaks, numPeaks, chosen);

    vec::zero (voteBins, numBins);
    const float sumWeight = castVotes (peaks, chosen, numChosen, lowestFrequency, voteBins, numBins);

    // The votes are finite and not negative: the first bin with the most wins.
    int best = -1;
    const float bestVote = vec::maxWithIndex (voteBins, numBins, best);
    if (best < 0 || ! (bestVote > 0.0f) || bestVote < clearWinnerShare * sumWeight)
        return 0.0f;

    auto position = (float) best;
    if (best > 0 && best < numBins - 1)
        position += (voteBins[best + 1] - voteBins[best - 1]) / (voteBins[best + 1] + voteBins[best] + voteBins[best - 1]);

    float f0 = (float) (lowestFrequency * std::exp (position * nepersPerVoteBin));
    f0 = refineByHarmonics (peaks, chosen, numChosen, f0);
    return std::isfinite (f0) && f0 > 0.0f ? f0 : 0.0f;
}
} // namespace TorvinDSP
