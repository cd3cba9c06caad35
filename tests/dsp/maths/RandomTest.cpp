#include <gtest/gtest.h>

#include "dsp/maths/Random.h"

#include <vector>

TEST (Random, StaysInFifteenBitsAndRepeatsFromASeed)
{
    TorvinDSP::seedRandom (1234);
    std::vector<int> first;
    int lo = 1 << 30, hi = -1;
    long total = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const int r = TorvinDSP::nextRandom();
        lo = std::min (lo, r);
        hi = std::max (hi, r);
        total += r;
        if (i < 10)
            first.push_back (r);
    }
    EXPECT_GE (lo, 0);
    EXPECT_LE (hi, TorvinDSP::randomMaximum);
    EXPECT_GT (hi, 32000) << "the whole range is reached";
    EXPECT_LT (lo, 700);
    EXPECT_NEAR ((double) total / 20000.0, 16383.5, 400.0);

    TorvinDSP::seedRandom (1234);
    for (int expected : first)
        EXPECT_EQ (TorvinDSP::nextRandom(), expected);

    const float u = TorvinDSP::nextRandomUnit();
    EXPECT_GE (u, 0.0f);
    EXPECT_LE (u, 1.0f);
}
