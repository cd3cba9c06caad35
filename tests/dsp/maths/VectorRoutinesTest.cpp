/*
 * Checks the vec routines against plain loops computed in double, for many lengths and for arrays
 * shifted off their natural alignment. Every routine writes into a buffer one longer than needed,
 * whose last entry holds the sentinel -777 and must survive unchanged. Several tests compare bits
 * rather than a tolerance: results must not change when a run is cut into pieces, and signed
 * zeros, NaN and infinities must come out as the library or a plain comparison gives them. The
 * NoteScale tests cover note-to-frequency conversion, proportions between two frequencies, and
 * interpolated table reads, including reads at an offset from each sample's index.
 */
#include <gtest/gtest.h>

#include "dsp/maths/NoteScale.h"
#include "dsp/maths/VectorRoutines.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
// Lengths that exercise empty, scalar tails and whole SIMD lanes; offsets that
// misalign the arrays.
const int lengths[] = { 0, 1, 3, 4, 5, 4096 };
const int offsets[] = { 0, 1, 3 };

// Fills n floats drawn uniformly from lo to hi with a fixed seed, so each run of the tests sees
// the same values and a failure can be reproduced.
std::vector<float> randomValues (size_t n, float lo, float hi, unsigned seed)
{
    std::mt19937 rng { seed };
    std::uniform_real_distribution<float> dist (lo, hi);
    std::vector<float> v (n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// One element-wise routine under test. Every routine is called through the same two-input
// signature: unary and scalar routines are wrapped in lambdas that ignore the second pointer. The
// naive form is evaluated in double on the same inputs, and lo and hi bound both inputs.
struct BinaryCase
{
    std::string name;
    std::function<void (const float*, const float*, float*, int)> routine;
    std::function<double (double, double)> naive;
    float lo, hi;
};

// The tolerance is relative above magnitude one and absolute below it. For example, an expected
// 200 allows 2e-3, while an expected 0.3 allows 1e-5.
void expectNear (double expected, float actual)
{
    EXPECT_NEAR (actual, expected, 1e-5 * std::max (1.0, std::abs (expected)));
}
} // namespace

TEST (VectorRoutines, ElementWiseRoutinesMatchNaiveLoops)
{
    // The input ranges keep each reference in its domain. Divisors start at 0.5 so none is zero,
    // pow and powScalar take no negative base, and ln sees only positive values. thresholdLT
    // raises anything below 0.5 up to 0.5, and thresholdGT lowers anything above it.
    const std::vector<BinaryCase> cases {
        { "add", vec::add, [] (double a, double b) { return a + b; }, -10, 10 },
        { "subtract", vec::subtract, [] (double a, double b) { return a - b; }, -10, 10 },
        { "multiply", vec::multiply, [] (double a, double b) { return a * b; }, -10, 10 },
        { "divide", vec::divide, [] (double a, double b) { return a / b; }, 0.5f, 10 },
        { "minimum", vec::minimum, [] (double a, double b) { return std::min (a, b); }, -10, 10 },
        { "maximum", vec::maximum, [] (double a, double b) { return std::max (a, b); }, -10, 10 },
        { "pow", vec::pow, [] (double a, double b) { return std::pow (a, b); }, 0.1f, 3 },
        { "addScalar", [] (const float* a, const float*, float* d, int n) { vec::addScalar (a, 2.5f, d, n); },
          [] (double a, double) { return a + 2.5; }, -10, 10 },
        { "multiplyScalar", [] (const float* a, const float*, float* d, int n) { vec::multiplyScalar (a, -1.5f, d, n); },
          [] (double a, double) { return a * -1.5; }, -10, 10 },
        { "subtractFromScalar", [] (const float* a, const float*, float* d, int n) { vec::subtractFromScalar (1.0f, a, d, n); },
          [] (double a, double) { return 1.0 - a; }, -10, 10 },
        { "powScalar", [] (const float* a, const float*, float* d, int n) { vec::powScalar (a, 1.5f, d, n); },
          [] (double a, double) { return std::pow (a, 1.5); }, 0, 4 },
        { "clamp", [] (const float* a, const float*, float* d, int n) { vec::clamp (a, -1.0f, 2.0f, d, n); },
          [] (double a, double) { return std::clamp (a, -1.0, 2.0); }, -5, 5 },
        { "thresholdLT", [] (const float* a, const float*, float* d, int n) { vec::thresholdLT (a, 0.5f, d, n); },
          [] (double a, double) { return std::max (a, 0.5); }, -5, 5 },
        { "thresholdGT", [] (const float* a, const float*, float* d, int n) { vec::thresholdGT (a, 0.5f, d, n); },
          [] (double a, double) { return std::min (a, 0.5); }, -5, 5 },
        { "exp", [] (const float* a, const float*, float* d, int n) { vec::exp (a, d, n); },
          [] (double a, double) { return std::exp (a); }, -10, 10 },
        { "ln", [] (const float* a, const float*, float* d, int n) { vec::ln (a, d, n); },
          [] (double a, double) { return std::log (a); }, 0.01f, 100 },
        { "sin", [] (const float* a, const float*, float* d, int n) { vec::sin (a, d, n); },
          [] (double a, double) { return std::sin (a); }, -6, 6 },
        { "cos", [] (const float* a, const float*, float* d, int n) { vec::cos (a, d, n); },
          [] (double a, double) { return std::cos (a); }, -6, 6 },
        { "tanh", [] (const float* a, const float*, float* d, int n) { vec::tanh (a, d, n); },
          [] (double a, double) { return std::tanh (a); }, -4, 4 },
        { "atan", [] (const float* a, const float*, float* d, int n) { vec::atan (a, d, n); },
          [] (double a, double) { return std::atan (a); }, -4, 4 },
        { "abs", [] (const float* a, const float*, float* d, int n) { vec::abs (a, d, n); },
          [] (double a, double) { return std::abs (a); }, -4, 4 },
        { "negate", [] (const float* a, const float*, float* d, int n) { vec::negate (a, d, n); },
          [] (double a, double) { return -a; }, -4, 4 },
        { "frac", [] (const float* a, const float*, float* d, int n) { vec::frac (a, d, n); },
          [] (double a, double) { return a - std::trunc (a); }, -4, 4 },
        { "wrapUnit", [] (const float* a, const float*, float* d, int n) { vec::wrapUnit (a, d, n); },
          [] (double a, double) { return a - std::floor (a); }, -4, 4 },
        { "trunc", [] (const float* a, const float*, float* d, int n) { vec::trunc (a, d, n); },
          [] (double a, double) { return std::trunc (a); }, -4, 4 },
        { "round", [] (const float* a, const float*, float* d, int n) { vec::round (a, d, n); },
          [] (double a, double) { return std::round (a); }, -4, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int n : lengths)
            for (int offset : offsets)
            {
                // Both inputs hold n + offset values, so n remain after skipping offset. The two
                // seeds differ so that a routine which read the same operand twice would fail.
                const auto a = randomValues ((size_t) (n + offset), c.lo, c.hi, 1234);
                const auto b = randomValues ((size_t) (n + offset), c.lo, c.hi, 99);
                // Entries before offset are never checked. Only the one at offset + n guards
                // against a write past the end.
                std::vector<float> dst ((size_t) (n + offset + 1), -777.0f);

                // All three pointers are shifted by the same offset, so source and destination
                // share one misalignment.
                c.routine (a.data() + offset, b.data() + offset, dst.data() + offset, n);

                for (int i = 0; i < n; ++i)
                    expectNear (c.naive (a[(size_t) (offset + i)], b[(size_t) (offset + i)]), dst[(size_t) (offset + i)]);
                EXPECT_EQ (dst[(size_t) (offset + n)], -777.0f) << "wrote past the end, n=" << n;
            }
    }
}

TEST (VectorRoutines, ShortRunsGiveTheValuesOfLongRunsBitForBit)
{
    // A routine may take another path for a few values than for many; a
    // value must not depend on how many were worked out with it.
    using Routine = void (*) (const float*, const float*, float*, int);
    // Each routine is compared with itself, run once over all 256 values and then over short
    // pieces. Any difference must come from a separate path taken for short runs.
    const std::vector<std::pair<const char*, Routine>> routines {
        { "add", vec::add },
        { "subtract", vec::subtract },
        { "multiply", vec::multiply },
        { "multiplyScalar", [] (const float* a, const float*, float* d, int n) { vec::multiplyScalar (a, 0.3183099f, d, n); } },
    };
    constexpr int total = 256;
    const auto a = randomValues (total, -1000, 1000, 7);
    const auto b = randomValues (total, -3, 3, 8);
    for (const auto& [name, routine] : routines)
    {
        SCOPED_TRACE (name);
        std::vector<float> whole (total), pieces (total);
        routine (a.data(), b.data(), whole.data(), total);
        // Piece lengths cycle 1, 2, ..., 9 and back to 1, because 9 % 9 + 1 is 1. Pieces therefore
        // start at 0, 1, 3, 6, 10, and so on, each at a different alignment.
        for (int start = 0, length = 1; start < total; start += length, length = length % 9 + 1)
        {
            // The last piece is cut short so that no call reads past index 255.
            const int n = std::min (length, total - start);
            routine (a.data() + start, b.data() + start, pieces.data() + start, n);
        }
        for (int i = 0; i < total; ++i)
            ASSERT_EQ (std::memcmp (&whole[(size_t) i], &pieces[(size_t) i], sizeof (float)), 0) << i;
    }
}

TEST (VectorRoutines, WrapUnitStaysBelowOneAndRefusesGarbage)
{
    const std::vector<float> in { -1.0e-9f, -0.25f, -3.0f, 2.75f, NAN, INFINITY, -INFINITY };
    // For -1e-9, the floor is -1 and the difference 1 - 1e-9 rounds to 1.0f, which lies outside
    // [0, 1) and so becomes 0. NaN and both infinities also become 0.
    const std::vector<float> expected { 0.0f, 0.75f, 0.0f, 0.75f, 0.0f, 0.0f, 0.0f };
    std::vector<float> out (in.size());
    vec::wrapUnit (in.data(), out.data(), (int) in.size());
    EXPECT_EQ (out, expected);
}

TEST (VectorRoutines, ReductionsAndFills)
{
    for (int n : lengths)
    {
        SCOPED_TRACE (n);
        const auto v = randomValues ((size_t) n, -3.0f, 2.0f, 1234);
        double naiveSum = 0.0, naiveMaxAbs = 0.0;
        // naiveMax starts far below any input, so the first element always wins. naiveIndex stays
        // -1 when n is 0, and that is what maxWithIndex must report for an empty run.
        float naiveMax = -1e30f;
        int naiveIndex = -1;
        for (int i = 0; i < n; ++i)
        {
            naiveSum += v[(size_t) i];
            naiveMaxAbs = std::max (naiveMaxAbs, (double) std::abs (v[(size_t) i]));
            if (v[(size_t) i] > naiveMax)
            {
                naiveMax = v[(size_t) i];
                naiveIndex = i;
            }
        }
        // The absolute tolerance of 1e-6 holds even at 4096 values, because the reference sum is
        // accumulated in double.
        EXPECT_NEAR (vec::sum (v.data(), n), naiveSum, 1e-6);
        EXPECT_FLOAT_EQ (vec::maxAbs (v.data(), n), (float) naiveMaxAbs);
        // The index starts at -2, so the check below proves that maxWithIndex wrote it, even for
        // an empty input.
        int index = -2;
        const float m = vec::maxWithIndex (v.data(), n, index);
        EXPECT_EQ (index, naiveIndex);
        // The maximum's value is checked only when there is at least one element. The return for
        // an empty input is not compared.
        if (n > 0)
        {
            EXPECT_EQ (m, naiveMax);
        }

        std::vector<float> r ((size_t) n + 1, -777.0f);
        // ramp must write start + step * i for each i below n, and leave the sentinel at n
        // untouched.
        vec::ramp (r.data(), 1.0f, 0.25f, n);
        for (int i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ (r[(size_t) i], 1.0f + 0.25f * (float) i);
        EXPECT_EQ (r[(size_t) n], -777.0f);
    }

    const float ties[] = { 1.0f, 5.0f, 5.0f, 2.0f };
    int index = -1;
    // Two equal maxima at indices 1 and 2: the index must be 1.
    EXPECT_EQ (vec::maxWithIndex (ties, 4, index), 5.0f);
    EXPECT_EQ (index, 1) << "the first of equal maxima wins";
}

// Bit patterns, so -0 and +0 (and NaN against NaN) compare as they should.
bool sameFloat (float a, float b)
{
    // Any NaN matches any NaN whatever its payload. Every other pair must agree byte for byte, so
    // -0 and +0 differ.
    return (std::isnan (a) && std::isnan (b)) || std::memcmp (&a, &b, sizeof (float)) == 0;
}

TEST (VectorRoutines, RampCountedBackIsThePlainLoopBitForBitWhereverItIsCut)
{
    // A ramp's values are counted back from its end in double: its lanes must give the
    // plain loop's bits (a fused multiply-add would not), clamped where the rounding
    // overshoots, and a ramp cut into pieces the values of the whole.
    struct Row
    {
        const char* name;
        // Value i is end + step * (back - i), worked out in double, rounded to float and held
        // within lo and hi.
        double end, step, back;
        float lo, hi;
    };
    // In the first row, i = 0 gives 69 + 0.0123456789 * 959, about 80.84, which is clamped to 69.
    // The value reaches 69 exactly at i = 959 and falls to the floor of 57 about 972 samples
    // later. The second row starts near -62.49, clamped to -60, and climbs to 0, clamped to -2.5.
    const Row rows[] {
        { "falling to a note", 69.0, 0.0123456789, 959.0, 57.0f, 69.0f },
        { "rising to 0 dB, clamped both ends", 0.0, -0.0125000001, 4999.0, -60.0f, -2.5f },
        { "long ramp far from zero", 20000.0, 3.3e-3, 1.0e6, 19000.0f, 21000.0f },
    };
    constexpr int total = 4096 + 3;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        std::vector<float> naive (total);
        for (int i = 0; i < total; ++i)
        {
            const auto x = (float) (row.end + row.step * (row.back - (double) i));
            // The clamp works in float after rounding, and the low bound is tested first.
            naive[(size_t) i] = x < row.lo ? row.lo : (x > row.hi ? row.hi : x);
        }
        for (int n : lengths)
            for (int offset : offsets)
            {
                std::vector<float> out ((size_t) (n + offset + 1), -777.0f);
                vec::rampCountedBack (out.data() + offset, row.end, row.step, row.back, row.lo, row.hi, n);
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (sameFloat (out[(size_t) (offset + i)], naive[(size_t) i])) << n << " " << offset << " " << i;
                EXPECT_EQ (out[(size_t) (offset + n)], -777.0f);
            }
        std::vector<float> pieces (total);
        for (int start = 0, length = 1; start < total; start += length, length = length % 13 + 1)
        {
            const int n = std::min (length, total - start);
            // Passing back - start shifts the count so that a piece starting at start continues
            // the whole ramp exactly. Piece lengths cycle from 1 to 13.
            vec::rampCountedBack (pieces.data() + start, row.end, row.step, row.back - start, row.lo, row.hi, n);
        }
        for (int i = 0; i < total; ++i)
            ASSERT_TRUE (sameFloat (pieces[(size_t) i], naive[(size_t) i])) << i;
    }
}

TEST (VectorRoutines, FractionsOfALineAreThePlainLoopsBitForBit)
{
    // An LFO's phases: the fraction of each position on a line counted from a song sample.
    struct Row
    {
        const char* name;
        // Position i lies at offset + (first + i) * step, and its fraction is what remains after
        // truncating toward zero.
        double offset, first, step;
    };
    const Row rows[] {
        { "from the song's zero", 0.0, 0.0, 1.0 / 48000.0 },
        { "late in a song, an offset line", 0.3712345, 9.87654321e8, 40.0 / 44100.0 },
        { "just below 2^31 cycles", 2147483000.0, 0.0, 0.1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        for (int n : lengths)
            for (int offset : offsets)
            {
                std::vector<float> out ((size_t) (n + offset + 1), -777.0f);
                vec::fractionsOfLine (out.data() + offset, row.offset, row.first, row.step, n);
                for (int i = 0; i < n; ++i)
                {
                    // The reference rounds to float only once, after the whole part has been
                    // subtracted in double.
                    const double p = row.offset + (row.first + (double) i) * row.step;
                    ASSERT_TRUE (sameFloat (out[(size_t) (offset + i)], (float) (p - (double) (int) p))) << n << " " << offset << " " << i;
                }
                EXPECT_EQ (out[(size_t) (offset + n)], -777.0f);
            }
    }
}

TEST (VectorRoutines, LineBackIsThePlainLoopBitForBit)
{
    // Whatever lanes write it, each value is the plain loop's: counts past 2^24
    // round as the cast rounds them, and a line cut anywhere gives the same values.
    struct Line
    {
        float end, slope;
        std::int32_t distance;
    };
    // The third line's distance exceeds 2^24, where not every int is a float. For example,
    // 16777217 converts to 16777216, and the expected values reproduce that rounding.
    for (const auto& line : { Line { 67.25f, 0.0137f, 63 }, Line { -3.0f, -1.0e-3f, 4095 }, Line { 90.0f, 3.0e-7f, 16777216 + 4093 },
                              Line { 0.5f, 0.25f, 5 } })
        for (int n : { 0, 1, 3, 7, 8, 13, 4096 })
            for (int offset : { 0, 1, 3 })
            {
                SCOPED_TRACE (testing::Message() << line.distance << " n=" << n << " offset=" << offset);
                std::vector<float> dst ((size_t) (n + offset + 1), -777.0f);
                vec::lineBack (dst.data() + offset, line.end, line.slope, line.distance, n);
                for (int i = 0; i < n; ++i)
                {
                    // The product and the sum are each rounded to float separately. A fused
                    // multiply-add would round once and could give different bits.
                    const float expected = line.end + line.slope * (float) (line.distance - i);
                    ASSERT_TRUE (sameFloat (dst[(size_t) (offset + i)], expected)) << i;
                }
                EXPECT_EQ (dst[(size_t) (offset + n)], -777.0f) << "wrote past the end";
            }
}

TEST (VectorRoutines, ExpScaledIsMultiplyExpMultiplyBitForBit)
{
    // The note-to-frequency scales and the ends of exp's range, where a product
    // rounded otherwise (or fused) would show.
    const auto notes = randomValues (4096 + 3, -200.0f, 1600.0f, 11);
    // With the second pair, notes span -200 to 1600 and the exponent spans 300 down to -2400. The
    // results therefore reach both float overflow to infinity and underflow to zero.
    for (const auto& [inner, outer] : { std::pair { 0.057762265f, 8.175799f }, std::pair { -1.5f, 0.25f } })
        for (int n : { 0, 1, 3, 7, 8, 9, 4096 })
            for (int offset : offsets)
            {
                SCOPED_TRACE (testing::Message() << inner << " n=" << n << " offset=" << offset);
                std::vector<float> expected ((size_t) n), dst ((size_t) (n + offset + 1), -777.0f);
                // The reference applies the scale, exp and the outer scale as three separate vec
                // calls. It works in place on expected, so each step rounds to float before the
                // next.
                vec::multiplyScalar (notes.data() + offset, inner, expected.data(), n);
                vec::exp (expected.data(), expected.data(), n);
                vec::multiplyScalar (expected.data(), outer, expected.data(), n);
                vec::expScaled (notes.data() + offset, inner, outer, dst.data() + offset, n);
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (sameFloat (dst[(size_t) (offset + i)], expected[(size_t) i])) << i;
                EXPECT_EQ (dst[(size_t) (offset + n)], -777.0f) << "wrote past the end";
            }
}

TEST (VectorRoutines, RoundingRoutinesMatchTheLibraryOnEdgeValues)
{
    // Signed zeros, halves, the last values with a fraction, whole floats, infinities and NaN.
    const std::vector<float> edges { 0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -2.5f, 0.49999997f, -0.49999997f, 1.0e-9f, -1.0e-9f,
                                     3.0f, -3.0f, 8388607.5f, -8388607.5f, 8388608.0f, -8388609.0f, 1.0e20f, -3.0e38f,
                                     INFINITY, -INFINITY, NAN, 0.999999940f, -0.999999940f, 12345.678f, -0.75f };
    const int n = (int) edges.size();
    std::vector<float> out ((size_t) n);

    struct Case
    {
        const char* name;
        void (*routine) (const float*, float*, int);
        float (*reference) (float);
    };
    const Case cases[] {
        { "trunc", vec::trunc, [] (float x) { return std::trunc (x); } },
        { "round", vec::round, [] (float x) { return std::round (x); } },
        { "frac", vec::frac, [] (float x) { return x - std::trunc (x); } },
        { "wrapUnit", vec::wrapUnit, [] (float x) {
              const float r = x - std::floor (x);
              // The result is set to 0 whenever floor's difference leaves [0, 1). This covers NaN,
              // where both comparisons fail, infinities, where inf - inf is NaN, and tiny
              // negatives that round up to 1.
              return (r >= 0.0f && r < 1.0f) ? r : 0.0f;
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every start offset puts each value once in a lane and once in the tail.
        for (int offset = 0; offset < 4; ++offset)
        {
            // Output always starts at index 0, while input starts at offset. So with offset 2,
            // out[0] is checked against edges[2].
            c.routine (edges.data() + offset, out.data(), n - offset);
            for (int i = 0; i < n - offset; ++i)
                EXPECT_TRUE (sameFloat (out[(size_t) i], c.reference (edges[(size_t) (i + offset)])))
                    << edges[(size_t) (i + offset)] << " gave " << out[(size_t) i];
        }
    }
}

TEST (VectorRoutines, SelectionsKeepNaNAndSignedZerosAsThePlainComparisons)
{
    const std::vector<float> a { 0.0f, -0.0f, NAN, 1.0f, -1.0f, INFINITY, -INFINITY, 0.5f, -0.0f, 2.0f, NAN, 0.25f, -3.0f };
    const std::vector<float> b { -0.0f, 0.0f, 1.0f, NAN, -1.0f, 0.0f, 5.0f, 0.5f, -0.0f, NAN, NAN, 0.0f, 0.0f };
    const int n = (int) a.size();
    std::vector<float> out ((size_t) n);
    // Each reference is applied to the same element pair as the routine. Unary selections ignore
    // the second value.
    const auto check = [&] (const char* name, auto reference) {
        SCOPED_TRACE (name);
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE (sameFloat (out[(size_t) i], reference (a[(size_t) i], b[(size_t) i]))) << "at " << i;
    };

    vec::clamp (a.data(), -0.0f, 0.5f, out.data(), n);
    // -0 < -0 and +0 < -0 are both false, so either zero passes through with its own sign. NaN
    // fails both tests and is kept.
    check ("clamp", [] (float x, float) { return x < -0.0f ? -0.0f : (x > 0.5f ? 0.5f : x); });
    vec::thresholdLT (a.data(), 0.0f, out.data(), n);
    check ("thresholdLT", [] (float x, float) { return x < 0.0f ? 0.0f : x; });
    vec::thresholdGT (a.data(), -0.0f, out.data(), n);
    check ("thresholdGT", [] (float x, float) { return x > -0.0f ? -0.0f : x; });
    vec::minimum (a.data(), b.data(), out.data(), n);
    // The second value is taken only when it is strictly smaller. a = NaN with b = 1 gives NaN, a
    // = 1 with b = NaN gives 1, and a = +0 with b = -0 keeps +0.
    check ("minimum", [] (float x, float y) { return y < x ? y : x; });
    vec::maximum (a.data(), b.data(), out.data(), n);
    check ("maximum", [] (float x, float y) { return y > x ? y : x; });
}

TEST (VectorRoutines, TranscendentalsKeepTheLibrarysSpecialValues)
{
    struct Case
    {
        const char* name;
        std::vector<float> in;
        void (*routine) (const float*, float*, int);
        float (*reference) (float);
    };
    const std::vector<Case> cases {
        { "exp", { -INFINITY, INFINITY, NAN, 0.0f, -200.0f, 100.0f, 88.0f }, vec::exp, [] (float x) { return std::exp (x); } },
        { "ln", { 0.0f, -0.0f, -1.0f, 1.0f, INFINITY, NAN }, vec::ln, [] (float x) { return std::log (x); } },
        { "sin", { 0.0f, -0.0f, NAN, INFINITY, 1.0e6f }, vec::sin, [] (float x) { return std::sin (x); } },
        { "cos", { 0.0f, NAN, -INFINITY, 1.0e6f }, vec::cos, [] (float x) { return std::cos (x); } },
        { "tanh", { 0.0f, 50.0f, -50.0f, INFINITY, NAN }, vec::tanh, [] (float x) { return std::tanh (x); } },
        { "atan", { 0.0f, INFINITY, -INFINITY, NAN, 1.0e30f }, vec::atan, [] (float x) { return std::atan (x); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> out (c.in.size());
        c.routine (c.in.data(), out.data(), (int) c.in.size());
        for (size_t i = 0; i < c.in.size(); ++i)
        {
            const float expected = c.reference (c.in[i]);
            // Finite non-zero results need only agree within a relative 1e-5. Zeros, infinities
            // and NaN must match in bits, so exp(-inf) must be +0, ln(-0) must be -inf and sin(-0)
            // must be -0.
            if (std::isfinite (expected) && expected != 0.0f)
                EXPECT_NEAR (out[i], expected, 1e-5 * std::abs (expected)) << "at " << c.in[i];
            else
                EXPECT_TRUE (sameFloat (out[i], expected)) << "at " << c.in[i] << " gave " << out[i];
        }
    }

    // pow: zero and negative bases, infinite and zero exponents.
    const float bases[] { 0.0f, 0.0f, -0.0f, -2.0f, -2.0f, -8.0f, 1.0f, NAN, 2.0f, 0.5f };
    // Paired with the bases, these give the standard library's special cases. (-2)^0.5 and
    // (-8)^(1/3) are NaN because the exponents are not whole, 1^NaN and NaN^0 are 1, 0^-1 is +inf
    // and -0^-1 is -inf.
    const float exponents[] { 2.0f, -1.0f, -1.0f, 3.0f, 0.5f, 1.0f / 3.0f, NAN, 0.0f, INFINITY, -INFINITY };
    float powers[10];
    vec::pow (bases, exponents, powers, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE (sameFloat (powers[i], std::pow (bases[i], exponents[i])))
            << bases[i] << " ^ " << exponents[i] << " gave " << powers[i];
}

TEST (VectorRoutines, MaximaPassOverNaNAndKeepTheFirstOfTies)
{
    std::vector<float> v (37, 1.0f);
    // The NaN at index 5 comes after a non-NaN start, so the search passes over it. The maximum of
    // 4 occurs at 9 and at 30, and must report 9.
    v[5] = NAN;
    v[9] = 4.0f;
    v[30] = 4.0f;
    v[12] = -7.0f;
    int index = -1;
    EXPECT_EQ (vec::maxWithIndex (v.data(), (int) v.size(), index), 4.0f);
    EXPECT_EQ (index, 9);
    // maxAbs takes the -7 at index 12, not the 4, and is likewise not disturbed by the NaN.
    EXPECT_EQ (vec::maxAbs (v.data(), (int) v.size()), 7.0f);

    // A maximum in the last, partial group of lanes.
    v[36] = 9.0f;
    // Index 36 is the last of 37 values.
    EXPECT_EQ (vec::maxWithIndex (v.data(), (int) v.size(), index), 9.0f);
    EXPECT_EQ (index, 36);

    // A NaN at the start is kept, as the plain loop does.
    v[0] = NAN;
    // With NaN first, no later value compares greater than it, so the plain loop keeps it and
    // reports index 0.
    EXPECT_TRUE (std::isnan (vec::maxWithIndex (v.data(), (int) v.size(), index)));
    EXPECT_EQ (index, 0);

    // Signed zeros are equal: the first wins.
    std::vector<float> zeros (9, -1.0f);
    zeros[2] = -0.0f;
    zeros[6] = 0.0f;
    // -0 and +0 compare equal, so the -0 at index 2 is kept, both in value and in sign.
    EXPECT_TRUE (sameFloat (vec::maxWithIndex (zeros.data(), 9, index), -0.0f));
    EXPECT_EQ (index, 2);
}

TEST (VectorRoutines, AllEqualAndAllFiniteFindAnyOtherValue)
{
    // An empty run is all equal, even through a null pointer.
    EXPECT_TRUE (vec::allEqual (nullptr, 1.0f, 0));
    for (const float other : { 1.5f, NAN, -0.0f })
        for (int at : { 0, 3, 4, 4095 })
        {
            std::vector<float> v (4096, 0.0f);
            v[(size_t) at] = other;
            // -0.0f == 0.0f, so a -0 anywhere still leaves the array all equal to zero. NaN equals
            // nothing, so it makes the result false.
            EXPECT_EQ (vec::allEqual (v.data(), 0.0f, 4096), other == 0.0f) << other << " at " << at;
            // Passing at as the length covers only the zeros before the changed value. With at = 0
            // the run is empty and the result is true.
            EXPECT_TRUE (vec::allEqual (v.data(), 0.0f, at)) << "only the values before " << at;
        }

    EXPECT_TRUE (vec::allFinite (nullptr, 0));
    for (const float bad : { NAN, INFINITY, -INFINITY })
        for (int at : { 0, 3, 4, 4095 })
        {
            // 3e38 is finite and close to the float maximum, so only the planted value is
            // non-finite.
            std::vector<float> v (4096, 3.0e38f);
            v[(size_t) at] = bad;
            EXPECT_FALSE (vec::allFinite (v.data(), 4096)) << bad << " at " << at;
            EXPECT_TRUE (vec::allFinite (v.data(), at)) << "only the values before " << at;
        }
}

TEST (NoteScale, ConvertsBetweenNotesAndFrequencies)
{
    // Note 69 must give 440 and note 57, an octave lower, must give 220.
    EXPECT_NEAR (noteToFrequency (69.0f), 440.0f, 440.0f * 1e-6f);
    EXPECT_NEAR (noteToFrequency (57.0f), 220.0f, 220.0f * 1e-6f);
    EXPECT_EQ (noteToFrequency (-1500.0f), 0.0f);
    // Notes 2000 and 1499 must map to the same frequency. -1500 maps to exactly 0, and frequencies
    // of 0 or below map back to -1500.
    EXPECT_EQ (noteToFrequency (2000.0f), noteToFrequency (1499.0f));
    EXPECT_NEAR (frequencyToNote (440.0f), 69.0f, 1e-4f);
    EXPECT_EQ (frequencyToNote (0.0f), -1500.0f);
    EXPECT_EQ (frequencyToNote (-5.0f), -1500.0f);

    float buffer[] = { 0.0f, 69.0f, 81.0f, 120.5f, 33.0f };
    const float notes[] = { 0.0f, 69.0f, 81.0f, 120.5f, 33.0f };
    // The buffer is converted in place to frequencies and then back to notes, and it must return
    // within 1e-3 of each original note.
    noteToFrequencyBuffer (buffer, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (buffer[i], noteToFrequency (notes[i]), noteToFrequency (notes[i]) * 1e-5f);
    frequencyToNoteBuffer (buffer, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (buffer[i], notes[i], 1e-3f);
}

TEST (NoteScale, NoteSpaceProportionOfTheGeometricMeanIsAHalfAndRoundTrips)
{
    // sqrt(20 * 20000) is sqrt(400000), about 632.46. On the note scale it lies halfway between 20
    // and 20000.
    const auto mean = std::sqrt (20.0f * 20000.0f);
    EXPECT_NEAR (mean, 632.5f, 0.1f);
    EXPECT_NEAR (frequencyToProportion (mean, 20.0f, 20000.0f), 0.5f, 1.0e-4f);
    EXPECT_NEAR (frequencyAtProportion (0.5f, 20.0f, 20000.0f), mean, 0.1f);

    // When both bounds are equal, the proportion must be 0 for any frequency.
    EXPECT_EQ (frequencyToProportion (1000.0f, 440.0f, 440.0f), 0.0f);
}

TEST (NoteScale, ArrayHelpers)
{
    const float table[] = { 0.0f, 10.0f, 20.0f };
    const float positions[] = { -0.5f, 0.0f, 1.25f, 2.0f, std::nanf ("") };
    float out[5] {};
    // Position -0.5 reads entry 0. Position 1.25 gives 10 + 0.25 * (20 - 10) = 12.5. Position 2.0
    // is the last index, which reads 20.
    readInterpolated (positions, table, 3, out, 5);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (out[1], 0.0f);
    EXPECT_EQ (out[2], 12.5f);
    EXPECT_EQ (out[3], 20.0f);
    EXPECT_EQ (out[4], 20.0f) << "NaN reads the last entry";

    const float in[] = { -3.0f, 0.5f, 7.0f };
    float clipped[3] {};
    clip (in, -1.0f, 1.0f, clipped, 3);
    EXPECT_EQ (clipped[0], -1.0f);
    EXPECT_EQ (clipped[1], 0.5f);
    EXPECT_EQ (clipped[2], 1.0f);

    float c[] = { 1.0f, 2.0f, 3.0f };
    const float a[] = { 2.0f, 3.0f, 4.0f };
    const float b[] = { 0.5f, 1.0f, 2.0f };
    // c becomes a * b + c, so for example 4 * 2 + 3 = 11. The call below then gives a * 2 + c, so
    // for example 4 * 2 + 11 = 19.
    multiplyAdd (a, b, c, c, 3);
    EXPECT_EQ (c[0], 2.0f);
    EXPECT_EQ (c[1], 5.0f);
    EXPECT_EQ (c[2], 11.0f);
    multiplyScalarAdd (a, 2.0f, c, c, 3);
    EXPECT_EQ (c[0], 6.0f);
    EXPECT_EQ (c[2], 19.0f);
}

TEST (NoteScale, ReadInterpolatedMatchesTheInterpolationFormulaEverywhere)
{
    // Positions before, inside and beyond tables of one, two and many entries,
    // NaN among them: every result bit for bit that of the formula.
    for (const int size : { 1, 2, 7, 3000 })
    {
        SCOPED_TRACE (size);
        const auto table = randomValues ((size_t) size, -1.0f, 1.0f, 99);
        auto positions = randomValues (4099, -2.0f, (float) size + 2.0f, 1234);
        // Three planted positions: NaN, exactly the last index, and -0. -0 < 0 is false, so -0
        // interpolates at k = 0 with a fraction of 0.
        positions[5] = NAN;
        positions[6] = (float) (size - 1);
        positions[7] = -0.0f;
        std::vector<float> out (positions.size());
        readInterpolated (positions.data(), table.data(), size, out.data(), (int) out.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            const float p = positions[i];
            // Starting from the last entry covers NaN and every position at or past the last
            // index, since both comparisons below fail for those.
            float expected = table[(size_t) size - 1];
            if (p < 0.0f)
                expected = table[0];
            else if (p < (float) (size - 1))
            {
                const auto k = (size_t) std::floor (p);
                const double f = (double) p - (double) k;
                // The interpolation runs in double and is rounded to float once.
                expected = (float) ((double) table[k] * (1.0 - f) + f * (double) table[k + 1]);
            }
            ASSERT_TRUE (sameFloat (out[i], expected)) << "position " << p;
        }
    }
}

TEST (NoteScale, ReadAheadKeepsTheFractionOfTheOffsetAtTheEndOfALongBlock)
{
    // Position i + offset, computed exactly: at i = 4000 a float position
    // would round the fraction to a multiple of 1/2048, the offset read keeps it.
    // Offsets below -i, past the end and NaN take the first and last entry.
    const int size = 4600, n = 4096;
    const auto table = randomValues ((size_t) size, -1.0f, 1.0f, 7);
    auto offsets = randomValues ((size_t) n, 0.0f, 503.7f, 8);
    offsets[3] = -3.5f;
    // Offsets -3.5 at sample 3 and -4.5 at sample 4 both give position -0.5, which reads the first
    // entry. -50.25 at sample 100 gives 49.75, between entries 49 and 50. 600 at sample 4095 gives
    // 4695, past index 4599, and reads the last entry.
    offsets[4] = -4.5f;
    offsets[100] = -50.25f; // back into an earlier stretch of the table
    offsets[200] = -250.0f;
    offsets[9] = NAN;
    offsets[(size_t) n - 1] = 600.0f;
    std::vector<float> out ((size_t) n);
    readInterpolatedAhead (offsets.data(), table.data(), size, out.data(), n);
    for (int i = 0; i < n; ++i)
    {
        // i + offset is formed in double, so its fraction is exact before flooring.
        const double p = (double) i + (double) offsets[(size_t) i];
        float expected = table[(size_t) size - 1];
        if (p < 0.0)
            expected = table[0];
        else if (p < size - 1)
        {
            const auto k = (size_t) std::floor (p);
            const double f = p - (double) k;
            expected = (float) ((double) table[k] * (1.0 - f) + f * (double) table[k + 1]);
        }
        ASSERT_TRUE (sameFloat (out[(size_t) i], expected)) << "sample " << i << ", offset " << offsets[(size_t) i];
    }
}

TEST (VectorRoutines, PortableExp2IsCorrectlyRoundedAlmostEverywhereAndExactAtWholeNumbers)
{
    // Against the double-precision library rounded to float: at most one
    // value in a thousand may land on the neighbouring float, never further.
    // Whole numbers, the range's ends and values past them (NaN included,
    // which takes the lower end) are exact. The values run through groups of
    // four and single ones, which must agree bit for bit.
    const auto x = randomValues (20000, -30.0f, 30.0f, 11);
    std::vector<float> out (x.size());
    vec::exp2Portable (x.data(), out.data(), (int) x.size());
    int offByOne = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        // The reference is worked out in double and rounded to float once.
        const auto expected = (float) std::exp2 ((double) x[i]);
        if (out[i] != expected)
        {
            ++offByOne;
            EXPECT_TRUE (out[i] == std::nextafter (expected, 0.0f) || out[i] == std::nextafter (expected, INFINITY))
                << "2^" << x[i] << " gave " << out[i] << " for " << expected;
        }
    }
    // 20 mismatches out of 20000 values is the limit of one in a thousand.
    EXPECT_LE (offByOne, 20);
    // Every 997th value is recomputed alone, so it takes the single-value path. It must match the
    // value from the full run.
    for (size_t i = 0; i + 3 < x.size(); i += 997)
    {
        float single = 0.0f;
        vec::exp2Portable (&x[i], &single, 1);
        EXPECT_EQ (single, out[i]) << "2^" << x[i];
    }

    // Thirteen values: the groups of four and the single ones after them both see NaN.
    const std::vector<float> special { 0.0f, -0.0f, NAN, 1.0f, -1.0f, 10.0f, -126.0f, 126.0f, 200.0f, -200.0f, NAN, 0.5f, 2.0f };
    // -126 gives 2^-126 exactly, and 200 is held to 2^126. -200 and both NaNs give 2^-126. NaN
    // appears at index 2, inside the first group of four, and at index 10, among the values after
    // the last full group.
    const std::vector<float> expected { 1.0f,      1.0f,     0x1p-126f, 2.0f,      0.5f,        1024.0f, 0x1p-126f,
                                        0x1p126f, 0x1p126f, 0x1p-126f, 0x1p-126f, 1.41421356f, 4.0f };
    std::vector<float> got (special.size());
    vec::exp2Portable (special.data(), got.data(), (int) special.size());
    for (size_t i = 0; i < special.size(); ++i)
        EXPECT_EQ (got[i], expected[i]) << "2^" << special[i];
}
