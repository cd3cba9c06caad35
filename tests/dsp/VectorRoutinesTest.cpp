/*
 * Checks each vec element-wise routine against a naive loop in double, at lengths from 0 to 4096
 * and at misaligned start offsets. A sentinel past the end of each output catches overruns. Also
 * checks wrapUnit's edge cases, the sum, maxAbs and maxWithIndex reductions, and ramp. Further
 * tests cover the NoteScale conversions between notes and frequencies, and its table-read, clip
 * and multiply-add helpers.
 */
#include <gtest/gtest.h>

#include "dsp/NoteScale.h"
#include "dsp/VectorRoutines.h"

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
// Lengths that exercise empty, scalar tails and whole SIMD lanes; offsets that
// misalign the arrays.
const int lengths[] = { 0, 1, 3, 4, 5, 4096 };
// Each offset shifts all three arrays by that many floats from the start of their vectors, so the
// routines get pointers that are not aligned to a SIMD lane.
const int offsets[] = { 0, 1, 3 };

// Draws uniform values in [lo, hi) from a fixed seed, so calls with the same seed always give the
// same data; a and b use different seeds so they differ.
std::vector<float> randomValues (size_t n, float lo, float hi, unsigned seed)
{
    std::mt19937 rng { seed };
    std::uniform_real_distribution<float> dist (lo, hi);
    std::vector<float> v (n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// routine takes (a, b, dst, n), and one-input routines are wrapped in lambdas that ignore b. naive
// gives the expected value in double, and lo and hi keep the inputs inside its domain.
struct BinaryCase
{
    std::string name;
    std::function<void (const float*, const float*, float*, int)> routine;
    std::function<double (double, double)> naive;
    float lo, hi;
};

// The tolerance is relative above magnitude 1 and absolute below it: an expected 200 allows 0.002,
// an expected 0.3 allows 1e-5.
void expectNear (double expected, float actual)
{
    EXPECT_NEAR (actual, expected, 1e-5 * std::max (1.0, std::abs (expected)));
}
} // namespace

TEST (VectorRoutines, ElementWiseRoutinesMatchNaiveLoops)
{
    // The ranges keep each reference defined: divisors start at 0.5, pow bases at 0.1, ln
    // arguments at 0.01 and powScalar bases at 0. thresholdLT raises values below 0.5 to 0.5, and
    // thresholdGT lowers values above it. frac keeps the sign (−3.25 gives −0.25), while wrapUnit
    // does not (−3.25 gives 0.75).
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
                const auto a = randomValues ((size_t) (n + offset), c.lo, c.hi, 1234);
                const auto b = randomValues ((size_t) (n + offset), c.lo, c.hi, 99);
                // dst holds one element more than the routine may write, set to -777, so the check
                // below catches a write at index n; for n = 0 only that sentinel is checked.
                std::vector<float> dst ((size_t) (n + offset + 1), -777.0f);

                // Inputs and output share the same offset, so the naive values are read from the
                // same shifted indices.
                c.routine (a.data() + offset, b.data() + offset, dst.data() + offset, n);

                for (int i = 0; i < n; ++i)
                    expectNear (c.naive (a[(size_t) (offset + i)], b[(size_t) (offset + i)]), dst[(size_t) (offset + i)]);
                EXPECT_EQ (dst[(size_t) (offset + n)], -777.0f) << "wrote past the end, n=" << n;
            }
    }
}

// Results must lie in [0, 1). A tiny negative input would wrap to a float that rounds to 1, so it
// must come out as 0 instead. Whole numbers, NaN and infinities also give 0, and the comparison is
// exact.
TEST (VectorRoutines, WrapUnitStaysBelowOneAndRefusesGarbage)
{
    const std::vector<float> in { -1.0e-9f, -0.25f, -3.0f, 2.75f, NAN, INFINITY, -INFINITY };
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
        float naiveMax = -1e30f;
        // -1 is the index expected for an empty array, and the strict > below keeps the first of
        // equal maxima.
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
        EXPECT_NEAR (vec::sum (v.data(), n), naiveSum, 1e-6);
        EXPECT_FLOAT_EQ (vec::maxAbs (v.data(), n), (float) naiveMaxAbs);
        // Starts at -2 so the check proves maxWithIndex wrote the index, which is -1 when n is 0.
        int index = -2;
        const float m = vec::maxWithIndex (v.data(), n, index);
        EXPECT_EQ (index, naiveIndex);
        // The returned maximum is only checked when there is at least one value; for n = 0 only
        // the index is compared.
        if (n > 0)
        {
            EXPECT_EQ (m, naiveMax);
        }

        std::vector<float> r ((size_t) n + 1, -777.0f);
        // Start 1 and step 0.25, so r[4] is 2.0, and r[n] must keep its sentinel.
        vec::ramp (r.data(), 1.0f, 0.25f, n);
        for (int i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ (r[(size_t) i], 1.0f + 0.25f * (float) i);
        EXPECT_EQ (r[(size_t) n], -777.0f);
    }

    const float ties[] = { 1.0f, 5.0f, 5.0f, 2.0f };
    int index = -1;
    EXPECT_EQ (vec::maxWithIndex (ties, 4, index), 5.0f);
    EXPECT_EQ (index, 1) << "the first of equal maxima wins";
}

TEST (NoteScale, ConvertsBetweenNotesAndFrequencies)
{
    // Note 69 is 440 Hz, and twelve notes down halves it to 220 Hz. Notes are clamped: -1500 gives
    // exactly 0 Hz and 2000 gives the same as 1499. Zero or negative frequencies map to -1500.
    EXPECT_NEAR (noteToFrequency (69.0f), 440.0f, 440.0f * 1e-6f);
    EXPECT_NEAR (noteToFrequency (57.0f), 220.0f, 220.0f * 1e-6f);
    EXPECT_EQ (noteToFrequency (-1500.0f), 0.0f);
    EXPECT_EQ (noteToFrequency (2000.0f), noteToFrequency (1499.0f));
    EXPECT_NEAR (frequencyToNote (440.0f), 69.0f, 1e-4f);
    EXPECT_EQ (frequencyToNote (0.0f), -1500.0f);
    EXPECT_EQ (frequencyToNote (-5.0f), -1500.0f);

    float buffer[] = { 0.0f, 69.0f, 81.0f, 120.5f, 33.0f };
    const float notes[] = { 0.0f, 69.0f, 81.0f, 120.5f, 33.0f };
    // Both buffer forms convert in place, so after the two calls the array should hold the
    // original notes again, within 1e-3.
    noteToFrequencyBuffer (buffer, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (buffer[i], noteToFrequency (notes[i]), noteToFrequency (notes[i]) * 1e-5f);
    frequencyToNoteBuffer (buffer, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (buffer[i], notes[i], 1e-3f);
}

TEST (NoteScale, ArrayHelpers)
{
    const float table[] = { 0.0f, 10.0f, 20.0f };
    const float positions[] = { -0.5f, 0.0f, 1.25f, 2.0f, std::nanf ("") };
    float out[5] {};
    // Positions are clamped to the table: -0.5 reads entry 0, and 1.25 reads 10 + 0.25 × (20 − 10)
    // = 12.5. Both 2.0 and NaN read the last entry.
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
    // The call writes dst = a × b + c over c: 2 × 0.5 + 1 = 2, 3 × 1 + 2 = 5 and 4 × 2 + 3 = 11.
    multiplyAdd (a, b, c, c, 3);
    EXPECT_EQ (c[0], 2.0f);
    EXPECT_EQ (c[1], 5.0f);
    EXPECT_EQ (c[2], 11.0f);
    // The call writes a × 2 + c, using the c just updated: 2 × 2 + 2 = 6 and 4 × 2 + 11 = 19.
    multiplyScalarAdd (a, 2.0f, c, c, 3);
    EXPECT_EQ (c[0], 6.0f);
    EXPECT_EQ (c[2], 19.0f);
}
