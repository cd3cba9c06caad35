#include "HostFixture.h"

// A render is a function of the song and its input from the start of
// playback: not of what the host ran through the plug-in before (idle blocks
// with the transport stopped, an earlier pass), nor of how long a pre-roll of
// silence before bar 1 was. The pitch tracker is in the sound throughout, on
// a sine and on a bass line, through the VST3 bundle.
namespace
{
constexpr double rate = 48000.0;

struct Sound
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
};

const std::vector<Sound>& sounds()
{
    static const std::vector<Sound> all {
        { "algorithm 0", { { "Algorithm", "0" }, { "Intensity", "1" }, { "Amount", "60" }, { "EffectDryWet", "70" } } },
        { "algorithm 1", { { "Algorithm", "1" }, { "Intensity", "1" }, { "Amount", "60" }, { "EffectDryWet", "70" } } },
        // What runs on through silence: a free LFO, random steps, random sequencer values.
        { "algorithm 1, a free LFO and random modulation",
          { { "Algorithm", "1" }, { "Intensity", "1" }, { "Amount", "60" }, { "EffectDryWet", "70" },
            { "Lfo1SyncMode", "0" }, { "Lfo1FreeRate", "3" }, { "Lfo1Destination1", "Cutoff" }, { "Lfo1Amount1", "-40" },
            { "Lfo2SyncMode", "1" }, { "Lfo2SyncRate", "1/16" }, { "Lfo2Waveform", "5" }, { "Lfo2Destination1", "Ratio" },
            { "Lfo2Amount1", "30" }, { "SequencerRandomness", "60" }, { "SequencerDestination1", "Fine" },
            { "SequencerAmount1", "100" } } },
    };
    return all;
}

// A 441 Hz sine at half scale, or a plucked sawtooth bass line of four notes
// a quarter of a second each; stereo, silent before sample `silence`.
juce::AudioBuffer<float> signal (bool bass, double seconds, int silence)
{
    const int n = (int) (rate * seconds);
    juce::AudioBuffer<float> audio (2, silence + n);
    audio.clear();
    const double notes[] = { 41, 43, 36, 38 };
    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const double noteStart = std::floor (t / 0.25) * 0.25;
        const double hz = bass ? 440.0 * std::exp2 ((notes[(int) (t / 0.25) % 4] - 69.0) / 12.0) : 441.0;
        phase += hz / rate;
        phase -= std::floor (phase);
        const float s = bass ? (float) ((2.0 * phase - 1.0) * 0.5 * std::exp (-(t - noteStart) / 0.3))
                             : (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * phase));
        audio.setSample (0, silence + i, s);
        audio.setSample (1, silence + i, s);
    }
    return audio;
}

// An instance with the sound's settings; with a state, restored from it
// instead (random values repeat only from the same saved state: each new
// instance picks its own seed).
std::unique_ptr<cdhost::HostedPlugin> loadWith (const Sound& sound, int block, const juce::MemoryBlock* state = nullptr)
{
    auto plugin = hosttest::load (rate, block);
    if (plugin == nullptr)
        return plugin;
    if (state != nullptr)
        cdhost::restoreState (*plugin, *state);
    else
        for (const auto& [id, text] : sound.settings)
            hosttest::set (*plugin, id, text);
    return plugin;
}

cdhost::RenderOptions options (int block, int idleSamples = 0, double startSeconds = 0.0)
{
    cdhost::RenderOptions o;
    o.blockSize = block;
    o.idleSamples = idleSamples;
    o.startSeconds = startSeconds;
    return o;
}

// The largest difference from sample `from` of a on, sample `from + shift` of b on.
double differenceFrom (const juce::AudioBuffer<float>& a, int from, const juce::AudioBuffer<float>& b, int shift = 0)
{
    double worst = 0.0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = from; i < a.getNumSamples() && i + shift < b.getNumSamples(); ++i)
            worst = std::max (worst, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i + shift)));
    return worst;
}
} // namespace

TEST (RepeatableRender, IdleBlocksBeforePlayAndAnEarlierPassLeaveTheRenderAlone)
{
    for (const auto& sound : sounds())
        for (bool bass : { false, true })
            for (int block : { 128, 1024 })
            {
                SCOPED_TRACE (std::string (sound.name) + (bass ? ", bass line" : ", sine") + ", block " + std::to_string (block));
                const auto input = signal (bass, 0.6, 0);
                auto fresh = loadWith (sound, block);
                ASSERT_NE (fresh, nullptr);
                const auto state = cdhost::saveState (*fresh);
                const auto reference = hosttest::renderWith (*fresh, input, rate, options (block)).output;
                ASSERT_EQ (reference.getNumSamples(), input.getNumSamples());
                // The tracker and the oscillator did work: the effect is in the sound.
                EXPECT_GT (differenceFrom (reference, 0, input), 0.05);

                for (int idle : { 1, 100, 1024, 1408 })
                {
                    SCOPED_TRACE ("idle " + std::to_string (idle));
                    auto plugin = loadWith (sound, block, &state);
                    ASSERT_NE (plugin, nullptr);
                    const auto output = hosttest::renderWith (*plugin, input, rate, options (block, idle)).output;
                    EXPECT_LT (differenceFrom (output, 0, reference), 1.0e-6);
                }

                // A second pass in the same instance, after the first stopped
                // and the host's idle blocks ran through silence for a while.
                const auto second = hosttest::renderWith (*fresh, input, rate, options (block, 8192)).output;
                EXPECT_LT (differenceFrom (second, 0, reference), 1.0e-6);
            }
}

TEST (RepeatableRender, PreRollsOfSilenceOfAnyLengthAgreeFromBarOne)
{
    // The free LFO's phase and the random values too: both are the song's.
    for (const auto& sound : sounds())
        for (bool bass : { false, true })
            for (int block : { 128, 1024 })
            {
                auto state = loadWith (sound, block);
                ASSERT_NE (state, nullptr);
                const auto saved = cdhost::saveState (*state);
                SCOPED_TRACE (std::string (sound.name) + (bass ? ", bass line" : ", sine") + ", block " + std::to_string (block));
                juce::AudioBuffer<float> first;
                int firstPreRoll = 0;
                for (int preRoll : { 2944, 3072, 8192 })
                {
                    SCOPED_TRACE ("pre-roll " + std::to_string (preRoll));
                    auto plugin = loadWith (sound, block, &saved);
                    ASSERT_NE (plugin, nullptr);
                    const auto input = signal (bass, 0.6, preRoll);
                    auto output = hosttest::renderWith (*plugin, input, rate, options (block, 0, -preRoll / rate)).output;
                    if (first.getNumSamples() == 0)
                    {
                        EXPECT_GT (differenceFrom (output, preRoll, input), 0.05);
                        first = std::move (output);
                        firstPreRoll = preRoll;
                        continue;
                    }
                    // Compared from bar 1, with bar 1 at the start of each pre-roll's end.
                    EXPECT_LT (differenceFrom (first, firstPreRoll, output, preRoll - firstPreRoll), 1.0e-4);
                }
            }
}

TEST (RepeatableRender, CountInsWithRoundedPositionsAgreeFromBarOneAtEveryBlockSize)
{
    // A host that rounds its beat positions to 1/1920 beat (or gives them
    // exact) and pre-rolls before bar 1 as long as it makes it at each block
    // size; the sound starts at bar 1 or a quarter of a second after it.
    struct Run
    {
        int block, preRoll;
    };
    const Run runs[] = { { 1024, 3072 }, { 64, 2944 }, { 128, 2944 }, { 8192, 8192 } };
    for (int grid : { 1920, 0 })
        for (int lead : { 0, (int) (0.25 * rate) })
            for (size_t s = 0; s < 2; ++s)
                for (bool bass : { false, true })
                {
                    const auto& sound = sounds()[s];
                    SCOPED_TRACE (std::string (sound.name) + (bass ? ", bass line" : ", sine") + ", grid " + std::to_string (grid)
                                  + ", sound from " + std::to_string (lead) + " samples after bar 1");
                    juce::AudioBuffer<float> first;
                    int firstPreRoll = 0;
                    for (const auto& run : runs)
                    {
                        SCOPED_TRACE ("block " + std::to_string (run.block));
                        auto plugin = loadWith (sound, run.block);
                        ASSERT_NE (plugin, nullptr);
                        auto o = options (run.block, 0, -run.preRoll / rate);
                        o.ppqGrid = grid;
                        auto output = hosttest::renderWith (*plugin, signal (bass, 0.5, run.preRoll + lead), rate, o).output;
                        if (first.getNumSamples() == 0)
                        {
                            first = std::move (output);
                            firstPreRoll = run.preRoll;
                            continue;
                        }
                        EXPECT_LT (differenceFrom (first, firstPreRoll, output, run.preRoll - firstPreRoll), 1.0e-4);
                    }
                }
}

// A live input runs through the plug-in while the transport stands, and the
// transport starts under it: the start restarts the song's side (tracker,
// LFOs, sequencer, random values) but not the signal path, so the output
// neither clicks nor drops, as with the plug-in bypassed.
TEST (RepeatableRender, ALiveInputRunsThroughAStartWithoutAClickOrADrop)
{
    struct Case
    {
        const char* name;
        bool square;
        std::vector<std::pair<const char*, const char*>> settings;
    };
    const std::vector<Case> cases {
        { "a sine, the start-up sound", false, {} },
        { "a sine, algorithm 0", false, sounds()[0].settings },
        { "a sine, algorithm 1", false, sounds()[1].settings },
        { "a square wave, algorithm 1", true, sounds()[1].settings },
    };
    const int start = (int) (0.5 * rate), total = (int) (1.0 * rate);
    const int window = (int) (0.005 * rate);
    for (const auto& c : cases)
        for (int block : { 128, 1024 })
        {
            SCOPED_TRACE (std::string (c.name) + ", block " + std::to_string (block));
            juce::AudioBuffer<float> input (2, total);
            for (int i = 0; i < total; ++i)
            {
                const double x = std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate);
                const float v = (float) (c.square ? 0.13 * (x >= 0.0 ? 1.0 : -1.0) : 0.13 * x);
                input.setSample (0, i, v);
                input.setSample (1, i, v);
            }
            auto plugin = hosttest::load (rate, block);
            ASSERT_NE (plugin, nullptr);
            for (const auto& [id, text] : c.settings)
                hosttest::set (*plugin, id, text);
            auto o = options (block);
            o.stoppedSamples = start;
            const auto output = hosttest::renderWith (*plugin, input, rate, o).output;
            ASSERT_EQ (output.getNumSamples(), total);

            // The steady sound over the 150 ms before the start.
            const int steadyFrom = start - (int) (0.15 * rate);
            for (int ch = 0; ch < 2; ++ch)
            {
                const float* y = output.getReadPointer (ch);
                double steadyStep = 0.0, steadyPower = 0.0;
                for (int i = steadyFrom; i < start; ++i)
                {
                    steadyStep = std::max (steadyStep, (double) std::abs (y[i] - y[i - 1]));
                    steadyPower += (double) y[i] * y[i];
                }
                const double steadyRms = std::sqrt (steadyPower / (start - steadyFrom));
                ASSERT_GT (steadyRms, 0.01);

                double worstStep = 0.0;
                for (int i = start - 2 * block; i < start + (int) (0.2 * rate); ++i)
                    worstStep = std::max (worstStep, (double) std::abs (y[i] - y[i - 1]));
                EXPECT_LE (worstStep, 2.0 * steadyStep) << "channel " << ch;

                double quietest = 1.0;
                for (int from = start - 2 * block; from + window <= start + (int) (0.2 * rate); from += window / 4)
                {
                    double power = 0.0;
                    for (int i = from; i < from + window; ++i)
                        power += (double) y[i] * y[i];
                    quietest = std::min (quietest, std::sqrt (power / window));
                }
                EXPECT_GE (quietest, 0.5 * steadyRms) << "channel " << ch;
            }
        }
}

// A host that does not call the plug-in while its transport stands shows it
// no stop: the next pass arrives as a jump after a pause in the calls. It
// starts like a fresh render (the lookahead and the delays hold nothing of
// the last pass), while a jump with the calls going on stays seamless.
TEST (RepeatableRender, APassAfterTheHostStoppedCallingRendersLikeAFreshOne)
{
    const int block = 512;
    for (size_t s = 0; s < 2; ++s)
        for (bool bass : { false, true })
        {
            const auto& sound = sounds()[s];
            SCOPED_TRACE (std::string (sound.name) + (bass ? ", bass line" : ", sine"));
            const auto input = signal (bass, 0.5, 0);
            auto fresh = loadWith (sound, block);
            ASSERT_NE (fresh, nullptr);
            const auto state = cdhost::saveState (*fresh);
            const auto reference = hosttest::renderWith (*fresh, input, rate, options (block)).output;

            // The last pass stopped 9.15 s into the song, in the sound.
            const auto lastPass = signal (! bass, 0.5, 0);
            for (bool pause : { true, false })
            {
                SCOPED_TRACE (pause ? "after a pause in the calls" : "with the calls going on");
                auto plugin = loadWith (sound, block, &state);
                ASSERT_NE (plugin, nullptr);
                hosttest::renderWith (*plugin, lastPass, rate, options (block, 0, 8.65));
                auto o = options (block, pause ? (int) (0.4 * rate) : 0);
                o.callsWhileStopped = false;
                const auto output = hosttest::renderWith (*plugin, input, rate, o).output;
                if (pause)
                {
                    EXPECT_LT (differenceFrom (output, 0, reference), 1.0e-6);
                    // So does a second such pass.
                    hosttest::renderWith (*plugin, lastPass, rate, options (block, 0, 8.65));
                    const auto again = hosttest::renderWith (*plugin, input, rate, o).output;
                    EXPECT_LT (differenceFrom (again, 0, reference), 1.0e-6);
                }
                else
                {
                    // The lookahead and the tracked pitch carry the last pass into the first 50 ms.
                    juce::AudioBuffer<float> head (2, (int) (0.05 * rate)), referenceHead (2, (int) (0.05 * rate));
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        head.copyFrom (ch, 0, output, ch, 0, head.getNumSamples());
                        referenceHead.copyFrom (ch, 0, reference, ch, 0, head.getNumSamples());
                    }
                    EXPECT_GT (differenceFrom (head, 0, referenceHead), 1.0e-3);
                }
            }
        }
}

// Random modulation repeats from a saved state, in any process at any time,
// and two instances draw different values.
TEST (RepeatableRender, RandomModulationRepeatsFromASavedStateAndDiffersBetweenInstances)
{
    const auto& sound = sounds().back();
    const auto input = signal (true, 0.6, 0);
    auto first = loadWith (sound, 512), second = loadWith (sound, 512);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    const auto a = hosttest::renderWith (*first, input, rate).output;
    const auto b = hosttest::renderWith (*second, input, rate).output;
    EXPECT_GT (differenceFrom (a, 0, b), 1.0e-3);

    const auto dir = juce::File::createTempFile ("randomstate");
    ASSERT_TRUE (dir.createDirectory());
    const auto stateFile = dir.getChildFile ("state.bin"), in = dir.getChildFile ("in.wav");
    const auto state = cdhost::saveState (*first);
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));
    juce::String error;
    ASSERT_TRUE (cdhost::writeAudioFile (in, input, rate, error)) << error;

    // Two processes in different seconds of the clock.
    std::vector<juce::AudioBuffer<float>> renders;
    for (int run = 0; run < 2; ++run)
    {
        const auto second0 = juce::Time::currentTimeMillis() / 1000;
        const auto out = dir.getChildFile ("out" + juce::String (run) + ".wav");
        juce::String output;
        ASSERT_EQ (hosttest::runHostTool ({ "render", hosttest::bundle().getFullPathName(), in.getFullPathName(),
                                            out.getFullPathName(), "--state", stateFile.getFullPathName() },
                                          output),
                   0)
            << output;
        juce::AudioBuffer<float> rendered;
        double fileRate = 0.0;
        ASSERT_TRUE (cdhost::readAudioFile (out, rendered, fileRate, error)) << error;
        renders.push_back (std::move (rendered));
        while (juce::Time::currentTimeMillis() / 1000 == second0)
            juce::Thread::sleep (20);
    }
    EXPECT_LT (differenceFrom (renders[0], 0, renders[1]), 1.0e-6);
    // The state's instance rendered the same at the same block size.
    EXPECT_LT (differenceFrom (renders[0], 0, a), 1.0e-6);
    dir.deleteRecursively();
}

// Random modulation (random LFO steps, the sequencer's random deviation)
// renders the same from one saved state at every block size, from bar 1 with
// a playing transport and with no play head at all.
TEST (RepeatableRender, RandomModulationFromOneStateAgreesAtEveryBlockSize)
{
    struct Row
    {
        const char* name;
        hosttest::TextSettings settings;
    };
    std::vector<Row> rows { { "Chaotic Rise", hosttest::factoryPreset ("Chaotic Rise") },
                            { "Self Destruction", hosttest::factoryPreset ("Self Destruction") },
                            { sounds().back().name, {} } };
    for (const auto& [id, text] : sounds().back().settings)
        rows.back().settings.emplace_back (id, text);

    const auto input = signal (true, 1.5, 0);
    for (const auto& row : rows)
        for (bool playHead : { true, false })
        {
            SCOPED_TRACE (std::string (row.name) + (playHead ? ", playing from bar 1" : ", no play head"));
            ASSERT_GT (row.settings.size(), 10u);
            auto o = options (1024);
            o.playHead = playHead;
            auto fresh = hosttest::load (rate, 1024), other = hosttest::load (rate, 1024);
            ASSERT_NE (fresh, nullptr);
            ASSERT_NE (other, nullptr);
            for (const auto& [id, text] : row.settings)
            {
                hosttest::set (*fresh, id, text);
                hosttest::set (*other, id, text);
            }
            const auto state = cdhost::saveState (*fresh);
            const auto reference = hosttest::renderWith (*fresh, input, rate, o).output;
            ASSERT_EQ (reference.getNumSamples(), input.getNumSamples());
            // The random values are in the sound: another instance's seed sounds different.
            EXPECT_GT (differenceFrom (reference, 0, hosttest::renderWith (*other, input, rate, o).output), 1.0e-2);

            for (int block : { 64, 128, 441, 8192 })
            {
                SCOPED_TRACE ("block " + std::to_string (block));
                auto plugin = hosttest::load (rate, block);
                ASSERT_NE (plugin, nullptr);
                cdhost::restoreState (*plugin, state);
                o.blockSize = block;
                EXPECT_LT (differenceFrom (hosttest::renderWith (*plugin, input, rate, o).output, 0, reference), 1.0e-4);
            }
        }
}

// Every factory preset renders the same from bar 1 and from bar 3 whatever
// the pre-roll before it (the session's latency that a host plays in whole
// blocks): a free LFO's phase at a song position, and every random value, are
// the song's, not the start's. Exact positions, one saved state per preset.
class FactoryPresetPreRolls : public testing::TestWithParam<juce::String>
{
public:
    static std::vector<juce::String> names()
    {
        const auto all = hosttest::factoryPresetNames();
        return { all.begin(), all.end() };
    }
};

TEST_P (FactoryPresetPreRolls, AgreeFromBarOneAndBarThree)
{
    const auto& name = GetParam();
    struct Run
    {
        int block, preRoll;
    };
    const Run runs[] = { { 1024, 0 }, { 64, 2944 }, { 8192, 8192 } };
    auto instance = hosttest::load (rate, 1024);
    ASSERT_NE (instance, nullptr);
    const auto settings = hosttest::factoryPreset (name);
    ASSERT_GT (settings.size(), 10u);
    for (const auto& [id, text] : settings)
        hosttest::set (*instance, id, text);
    const auto state = cdhost::saveState (*instance);

    for (double barSeconds : { 0.0, 4.0 })
    {
        SCOPED_TRACE (barSeconds > 0.0 ? "from bar 3" : "from bar 1");
        juce::AudioBuffer<float> first;
        for (const auto& run : runs)
        {
            SCOPED_TRACE ("block " + std::to_string (run.block) + ", pre-roll " + std::to_string (run.preRoll));
            auto plugin = loadWith (sounds()[0], run.block, &state);
            ASSERT_NE (plugin, nullptr);
            auto output = hosttest::renderWith (*plugin, signal (true, 0.4, run.preRoll), rate,
                                                options (run.block, 0, barSeconds - run.preRoll / rate))
                              .output;
            if (first.getNumSamples() == 0)
                first = std::move (output);
            else
                EXPECT_LT (differenceFrom (first, 0, output, run.preRoll), 1.0e-4);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (RepeatableRender, FactoryPresetPreRolls, testing::ValuesIn (FactoryPresetPreRolls::names()),
                          [] (const testing::TestParamInfo<juce::String>& info) {
                              return info.param.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").toStdString();
                          });

TEST (RepeatableRender, EveryFactoryPresetIsRenderedFromAnyPreRoll)
{
    EXPECT_EQ (FactoryPresetPreRolls::names().size(), 24u);
}
