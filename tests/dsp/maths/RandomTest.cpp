#include <gtest/gtest.h>

#include "dsp/maths/Random.h"

#include <cstdint>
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

TEST (Random, AnInstancesGeneratorDrawsTheSameSequenceOnItsOwn)
{
    // The process-wide sequence from a seed is the reference.
    TorvinDSP::seedRandom (1234);
    std::vector<int> expected;
    for (int i = 0; i < 100; ++i)
        expected.push_back (TorvinDSP::nextRandom());

    // An instance's generator gives it from the same seed, whatever the
    // process-wide generator or another instance's draw in between.
    TorvinDSP::RandomGenerator mine, other;
    mine.seed (1234);
    other.seed (1234);
    for (int i = 0; i < 100; ++i)
    {
        TorvinDSP::nextRandom();
        if (i % 3 == 0)
            other.next();
        EXPECT_EQ (TorvinDSP::nextRandom (&mine), expected[(size_t) i]) << "draw " << i;
    }
    mine.seed (1234);
    EXPECT_EQ (mine.nextUnit(), (float) expected[0] / (float) TorvinDSP::randomMaximum);
}

// The streams of one instance, and those of neighbouring seeds, are unrelated
// sequences, and each is the same every time from the same seed and number.
TEST (Random, StreamsOfASeedAreDistinctAndRepeat)
{
    static_assert (TorvinDSP::streamSeed (1234, 2) == TorvinDSP::streamSeed (1234, 2));
    std::vector<std::vector<int>> starts;
    for (std::uint32_t seed : { 0u, 1u, 2u, 1234u, 0xffffffffu })
        for (std::uint32_t stream = 0; stream < 4; ++stream)
        {
            TorvinDSP::RandomGenerator generator;
            generator.seed (TorvinDSP::streamSeed (seed, stream));
            std::vector<int> values;
            for (int i = 0; i < 8; ++i)
                values.push_back (generator.next());
            for (const auto& other : starts)
            {
                int same = 0;
                for (size_t i = 0; i < values.size(); ++i)
                    same += values[i] == other[i] ? 1 : 0;
                EXPECT_LT (same, 2) << "seed " << seed << ", stream " << stream;
            }
            starts.push_back (values);
        }
}

// Any place of a generator's sequence reads directly: the value at index k is
// what the k-th draw after seeding gives, far indices and those at and below
// 0 continue the sequence (period 2^32), and reading moves nothing.
TEST (Random, ValuesReadByIndexAreTheSequencesOwn)
{
    for (std::uint32_t seed : { 0u, 1234u, TorvinDSP::streamSeed (99, 3), 0xffffffffu })
    {
        SCOPED_TRACE (seed);
        TorvinDSP::RandomGenerator drawn, read;
        drawn.seed (seed);
        read.seed (seed);
        std::vector<int> sequence { 0 };
        for (int k = 1; k <= 3000; ++k)
        {
            sequence.push_back (drawn.next());
            ASSERT_EQ (read.at (k), sequence.back()) << "index " << k;
        }
        EXPECT_EQ (read.unitAt (2999), (float) sequence[2999] / (float) TorvinDSP::randomMaximum);

        const std::int64_t period = std::int64_t { 1 } << 32;
        for (std::int64_t k : { 1, 17, 2999 })
        {
            EXPECT_EQ (read.at (k + period), sequence[(size_t) k]);
            EXPECT_EQ (read.at (k - 3 * period), sequence[(size_t) k]);
        }
        // Seeded from the state one draw on, every index is one later,
        // also at 0 and below.
        TorvinDSP::RandomGenerator later;
        later.seed (seed * 214013u + 2531011u);
        EXPECT_EQ (later.at (0), read.at (1));
        EXPECT_EQ (later.at (-5), read.at (-4));
        // Reading left the drawing sequence where it was.
        EXPECT_EQ (read.next(), sequence[1]);
    }
}
