// Every factory preset rendered on short synthetic inputs: it keeps the dry
// input's loudness, leaves headroom, and does measurably what its name says;
// with every input at -15 dBFS, it still keeps the loudness, unless its sound
// rightly depends on the level.
//
// COBALT_PRESET_REPORT=1 prints every figure; COBALT_PRESET_FOLDER=path reads
// the presets from the .cdprs files there instead of the built-in archive, so
// values can be tried without rebuilding; COBALT_PRESET_INPUTS=path writes the
// inputs there as WAV files, to be heard.

#include "AudioMeasures.h"
#include "ReferenceSignals.h"

#include "presets/PresetDocument.h"
#include "presets/PresetParser.h"
#include "processor/CobaltDriftProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace audiomeasure;
using referencesignal::Reference;

namespace
{
constexpr double loudnessTolerance = 1.5; // LU either side of the dry input
constexpr double truePeakLimit = -1.0;    // dBTP
constexpr double none = std::numeric_limits<double>::infinity();

// The transport of a host playing 4/4 at the reference tempo from the start.
struct PlayingTransport : juce::AudioPlayHead
{
    juce::int64 samplePosition = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const double seconds = (double) samplePosition / referencesignal::sampleRate;
        info.setBpm (referencesignal::tempo);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds (seconds);
        info.setPpqPosition (seconds * referencesignal::tempo / 60.0);
        info.setIsPlaying (true);
        return info;
    }
};

bool loadPreset (CobaltDriftProcessor& processor, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("COBALT_PRESET_FOLDER", {});
    if (folder.isEmpty())
        return processor.presetManager->loadPresetByName (name, true);

    const auto document = PresetDocument::openFile (juce::File (folder).getChildFile (name + ".cdprs"));
    if (document == nullptr)
        return false;
    PresetParser parser;
    const auto data = parser.readPreset (processor.presetManager->getDefaultState(), document.get(), processor.getParameterList());
    processor.applyPresetState (data.state);
    return data.valid;
}

// The preset's output for a reference, moved earlier by the reported latency
// so that it lines up with the input, in host blocks of the lengths nextBlock
// gives (512 samples unless given).
juce::AudioBuffer<float> render (const juce::String& presetName, const Reference& reference,
                                 const std::function<int()>& nextBlock = [] { return 512; })
{
    CobaltDriftProcessor processor;
    PlayingTransport transport;
    processor.setPlayHead (&transport);
    processor.setRateAndBufferSizeDetails (referencesignal::sampleRate, 512);
    processor.prepareToPlay (referencesignal::sampleRate, 512);
    EXPECT_TRUE (loadPreset (processor, presetName));
    // Its random values repeat from its own seed, as they would from a saved state.
    processor.kernel->randomSeed.store (1234);

    const auto& input = reference.audio;
    const int total = input.getNumSamples();
    juce::AudioBuffer<float> output (2, total);
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    int latency = 0;

    for (int start = 0; start < total + 4096; start += block.getNumSamples())
    {
        block.setSize (2, nextBlock(), false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, start + i < total ? input.getSample (c, start + i) : 0.0f);
        transport.samplePosition = start;
        processor.processBlock (block, midi);
        latency = processor.getLatencySamples();

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                if (const int at = start + i - latency; at >= 0 && at < total)
                    output.setSample (c, at, block.getSample (c, i));
    }
    return output;
}

// Writes an input as a WAV file into the folder COBALT_PRESET_INPUTS names, if any.
void writeInput (const Reference& reference)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("COBALT_PRESET_INPUTS", {});
    if (folder.isEmpty())
        return;
    juce::File (folder).createDirectory();
    const auto file = juce::File (folder).getChildFile (juce::String (reference.name).replaceCharacter (' ', '-') + ".wav");
    file.deleteFile();
    juce::WavAudioFormat wav;
    if (auto stream = file.createOutputStream())
        if (std::unique_ptr<juce::AudioFormatWriter> writer { wav.createWriterFor (stream.get(), referencesignal::sampleRate, 2, 24, {}, 0) })
        {
            stream.release();
            writer->writeFromAudioSampleBuffer (reference.audio, 0, reference.audio.getNumSamples());
        }
}

// The inputs: the four the presets' characters are measured on, and speech,
// a drum loop, a sustained bass and the test host's demo phrase, normalised
// to -3 dBFS, which differ from them where a preset's level depends on the
// material. Every preset keeps the band and the true-peak limit on all eight.
// Each is a test of its own, so that they run in parallel and each makes
// only its own input.
const std::vector<std::pair<std::string, Reference (*)()>>& inputs()
{
    static const std::vector<std::pair<std::string, Reference (*)()>> all {
        { "voice", referencesignal::voice },
        { "bass", referencesignal::bass },
        { "drums", referencesignal::drums },
        { "saw", referencesignal::saw },
        { "speech", referencesignal::speech },
        { "drum loop", referencesignal::drumLoop },
        { "sustained bass", referencesignal::sustainedBass },
        { "demo phrase", referencesignal::demoPhrase },
    };
    return all;
}

std::vector<std::string> inputNames()
{
    std::vector<std::string> names;
    for (const auto& input : inputs())
        names.push_back (input.first);
    return names;
}

bool isInput (const std::string& name)
{
    const auto names = inputNames();
    return std::find (names.begin(), names.end(), name) != names.end();
}

Reference makeInput (const std::string& name)
{
    const auto input = std::find_if (inputs().begin(), inputs().end(), [&name] (const auto& entry) { return entry.first == name; });
    auto made = input->second();
    writeInput (made);
    return made;
}

// --- What a preset's name promises, measured on one input -------------------

using Measure = std::function<double (const Reference&, const juce::AudioBuffer<float>&)>;

int sampleAt (double seconds)
{
    return (int) std::lround (seconds * referencesignal::sampleRate);
}

// The sound of an input's length, without its silent tail.
std::vector<float> wholeMono (const juce::AudioBuffer<float>& audio)
{
    return monoSegment (audio, 0, audio.getNumSamples() - sampleAt (referencesignal::tailSeconds));
}

// Share of the power above 3 kHz, dB.
double highShare (const Reference&, const juce::AudioBuffer<float>& audio)
{
    return PowerSpectrum (wholeMono (audio), referencesignal::sampleRate, 4096).shareDb (3000.0, 22050.0);
}

// Mean over the notes of the power share within half a semitone of ratio x the note, dB.
Measure shareAt (double ratio)
{
    return [ratio] (const Reference& reference, const juce::AudioBuffer<float>& audio) {
        double sum = 0.0;
        for (const auto& note : reference.notes)
        {
            const auto segment = monoSegment (audio, sampleAt (note.start), sampleAt (note.end - note.start));
            sum += PowerSpectrum (segment, referencesignal::sampleRate, 8192).shareNearDb (ratio * note.frequency, 0.5);
        }
        return sum / (double) reference.notes.size();
    };
}

// Mean over the notes of the power share below 5 kHz that lies more than a
// quarter of the fundamental away from every harmonic, dB.
double offHarmonicShare (const Reference& reference, const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;
    for (const auto& note : reference.notes)
    {
        const auto segment = monoSegment (audio, sampleAt (note.start), sampleAt (note.end - note.start));
        const PowerSpectrum spectrum (segment, referencesignal::sampleRate, 8192);
        double harmonic = 0.0;
        for (double f = note.frequency; f < 5000.0; f += note.frequency)
            harmonic += spectrum.energy (f - note.frequency / 4.0, f + note.frequency / 4.0);
        const double all = spectrum.energy (0.0, 5000.0);
        sum += decibels (std::max (all - harmonic, 0.0) / all);
    }
    return sum / (double) reference.notes.size();
}

Track trackOf (const juce::AudioBuffer<float>& audio, Feature feature)
{
    return featureTrack (wholeMono (audio), referencesignal::sampleRate, feature);
}

// Amplitude of the sinusoidal movement of the level (dB) or centroid (semitones) at a rate.
Measure movementAt (Feature feature, double rateHz)
{
    return [feature, rateHz] (const Reference&, const juce::AudioBuffer<float>& audio) {
        return modulationAmplitude (trackOf (audio, feature), rateHz);
    };
}

// How much the level moves over the bar: its standard deviation, dB.
double levelSpread (const Reference&, const juce::AudioBuffer<float>& audio)
{
    auto track = trackOf (audio, Feature::level);
    const auto settled = (std::ptrdiff_t) (0.25 * track.framesPerSecond);
    track.values.erase (track.values.begin(), track.values.begin() + settled);
    track.values.resize (track.values.size() - (size_t) settled / 2);
    double mean = 0.0, squares = 0.0;
    for (const auto v : track.values)
        mean += v / (double) track.values.size();
    for (const auto v : track.values)
        squares += (v - mean) * (v - mean) / (double) track.values.size();
    return std::sqrt (squares);
}

// Spread of the level or centroid from step to step of a grid of stepSeconds;
// zero unless it moves mostly between the steps rather than inside them.
Measure stepsOf (Feature feature, double stepSeconds)
{
    return [feature, stepSeconds] (const Reference&, const juce::AudioBuffer<float>& audio) {
        const auto movement = stepMovement (trackOf (audio, feature), stepSeconds);
        return movement.contrast >= 2.0 ? movement.between : 0.0;
    };
}

// Slope of the centroid over the bar, semitones per second.
double centroidRise (const Reference&, const juce::AudioBuffer<float>& audio)
{
    return trend (trackOf (audio, Feature::centroid)).slope;
}

double width (const Reference&, const juce::AudioBuffer<float>& audio)
{
    return sideToMidDb (audio);
}

// How much of the output is the input: correlation of the two, mono.
double likeInput (const Reference& reference, const juce::AudioBuffer<float>& audio)
{
    return correlation (wholeMono (reference.audio), wholeMono (audio));
}

// The strongest bin from 500 Hz to 8 kHz over the median bin there, dB: a tone stands out of the noise.
double tonalPeak (const Reference&, const juce::AudioBuffer<float>& audio)
{
    constexpr int fftSize = 4096;
    const double binHz = referencesignal::sampleRate / fftSize;
    const PowerSpectrum spectrum (wholeMono (audio), referencesignal::sampleRate, fftSize);
    std::vector<double> bins;
    for (int k = (int) std::ceil (500.0 / binHz); k * binHz <= 8000.0; ++k)
        bins.push_back (spectrum.energy ((k - 0.25) * binHz, (k + 0.25) * binHz));
    const double peak = *std::max_element (bins.begin(), bins.end());
    std::nth_element (bins.begin(), bins.begin() + (std::ptrdiff_t) bins.size() / 2, bins.end());
    return decibels (peak / std::max (bins[bins.size() / 2], 1.0e-30));
}

struct Character
{
    const char* preset;
    const char* input;
    const char* what;
    Measure measure;
    bool againstDry; // the figure is the output's minus the dry input's
    double low, high;
};

constexpr double sixteenth = 15.0 / referencesignal::tempo, eighth = 30.0 / referencesignal::tempo;
constexpr double quarterRate = referencesignal::tempo / 60.0, eighthRate = 2.0 * quarterRate;

// What each preset's name promises, measured on the input it is made for.
// Where the name says what it does to the material (brighter, wider, an
// octave up or down, crushed, destroyed), the same is measured on the other
// inputs it speaks of: a drum preset on the drum loop too, a voice or lead
// preset on the demo phrase (and on speech where no tracked pitch is needed),
// a brightener, a widener and a destroyer on material of every kind. Names of
// a sound or a movement (a sequence, a pulse, a jump) are measured on the
// steady saw only, where nothing else moves.
const std::vector<Character>& characters()
{
    const auto brighter = "share above 3 kHz, dB vs dry";
    const auto correlated = "correlation with the input";
    const auto tonal = "tonal peak 0.5-8 kHz, dB vs dry";
    const auto wide = "side over mid, dB";
    const auto octaveBelow = "share an octave below, dB";
    static const std::vector<Character> table {
        { "Snare Crusher", "drums", correlated, likeInput, false, -1.0, 0.8 },
        { "Snare Crusher", "drum loop", correlated, likeInput, false, -1.0, 0.8 },
        { "Star Sequence", "saw", "centroid steps of 1/16, semitones", stepsOf (Feature::centroid, sixteenth), false, 1.0, none },
        { "Saccade", "saw", "centroid steps of 1/8, semitones", stepsOf (Feature::centroid, eighth), false, 1.0, none },
        { "Alien Abduction", "voice", "share off the harmonics, dB", offHarmonicShare, false, -15.0, none },
        { "Metallic Sequence", "saw", "centroid steps of 1/16, semitones", stepsOf (Feature::centroid, sixteenth), false, 1.0, none },
        { "Grimy Lead", "bass", correlated, likeInput, false, -1.0, 0.9 },
        { "Grimy Lead", "demo phrase", correlated, likeInput, false, -1.0, 0.9 },
        { "Kick Whistler", "drums", tonal, tonalPeak, true, 6.0, none },
        { "Kick Whistler", "drum loop", tonal, tonalPeak, true, 6.0, none },
        { "Tek House", "saw", "level movement at 1/4 notes, dB", movementAt (Feature::level, quarterRate), false, 1.0, none },
        { "Punchy and Crunchy", "drums", correlated, likeInput, false, -1.0, 0.9 },
        { "Punchy and Crunchy", "drum loop", correlated, likeInput, false, -1.0, 0.9 },
        { "Higher Voice", "voice", "share at the octave above, dB vs dry", shareAt (2.0), true, 4.0, none },
        { "Higher Voice", "demo phrase", "share at the octave above, dB vs dry", shareAt (2.0), true, 4.0, none },
        { "Ratio Jumper", "saw", "centroid movement at 1/4 notes, semitones", movementAt (Feature::centroid, quarterRate), false, 1.0, none },
        // Its slope depends on the random steps the seed draws: 0.45 to 0.79 over seeds 1 to 8.
        { "Chaotic Rise", "saw", "centroid slope, semitones/s", centroidRise, false, 0.4, none },
        { "Light Stereoizer", "drums", wide, width, false, -24.0, -6.0 },
        { "Light Stereoizer", "drum loop", wide, width, false, -24.0, -6.0 },
        { "Light Stereoizer", "voice", wide, width, false, -24.0, -6.0 },
        { "Light Stereoizer", "speech", wide, width, false, -24.0, -6.0 },
        { "Light Stereoizer", "demo phrase", wide, width, false, -24.0, -6.0 },
        { "Wobby", "saw", "level movement at 1/8 notes, dB", movementAt (Feature::level, eighthRate), false, 2.0, none },
        { "Pure Lower Sine", "voice", octaveBelow, shareAt (0.5), false, -10.0, none },
        { "Pure Lower Sine", "demo phrase", octaveBelow, shareAt (0.5), false, -10.0, none },
        { "Detuned Pulse", "saw", "level spread, dB", levelSpread, false, 1.0, none },
        { "Pew Pew", "drums", tonal, tonalPeak, true, 6.0, none },
        { "Pew Pew", "drum loop", tonal, tonalPeak, true, 6.0, none },
        { "Snap Shimmer", "drums", tonal, tonalPeak, true, 3.0, none },
        { "Snap Shimmer", "drum loop", tonal, tonalPeak, true, 3.0, none },
        { "Subtle Lower Voice", "voice", octaveBelow, shareAt (0.5), false, -20.0, -6.0 },
        { "Subtle Lower Voice", "demo phrase", octaveBelow, shareAt (0.5), false, -20.0, -6.0 },
        { "Shaky", "saw", "centroid movement at 6 Hz, semitones", movementAt (Feature::centroid, 6.0), false, 0.5, none },
        { "A Bit Brighter", "drums", brighter, highShare, true, 1.0, 6.0 },
        // On a drum loop the tracked pitch is the kick's, so the tone it adds lies
        // below 1 kHz and only its modulation reaches the top: no duller, at least.
        { "A Bit Brighter", "drum loop", brighter, highShare, true, 0.0, 6.0 },
        { "A Bit Brighter", "voice", brighter, highShare, true, 1.0, none },
        { "A Bit Brighter", "speech", brighter, highShare, true, 1.0, none },
        { "A Bit Brighter", "demo phrase", brighter, highShare, true, 1.0, none },
        { "Screaming Robot", "voice", brighter, highShare, true, 6.0, none },
        { "Screaming Robot", "speech", brighter, highShare, true, 6.0, none },
        { "Self Destruction", "voice", correlated, likeInput, false, -1.0, 0.5 },
        { "Self Destruction", "speech", correlated, likeInput, false, -1.0, 0.5 },
        { "Self Destruction", "sustained bass", correlated, likeInput, false, -1.0, 0.5 },
        { "Self Destruction", "demo phrase", correlated, likeInput, false, -1.0, 0.5 },
        { "Dirty Tails", "drums", correlated, likeInput, false, -1.0, 0.9 },
        { "Dirty Tails", "drum loop", correlated, likeInput, false, -1.0, 0.9 },
    };
    return table;
}

// The factory presets, in the order of the table above.
std::vector<std::string> presetNames()
{
    std::vector<std::string> names;
    for (const auto& character : characters())
        if (std::find (names.begin(), names.end(), character.preset) == names.end())
            names.push_back (character.preset);
    return names;
}

// Where a preset's character or its headroom rules the tighter loudness band
// out on one input: the band it keeps there, and why.
struct Allowance
{
    const char* preset;
    const char* input; // null: every input
    double loudnessTolerance;
    const char* why;
};

const std::vector<Allowance>& allowances()
{
    static const std::vector<Allowance> table {
        { "Wobby", "drum loop", 2.0,
          "its wobble is a low-pass swept around 1.5 kHz: it takes the hi-hats of a drum loop, the top that loudness weights "
          "most, which the basses it is made for do not have; its gain cannot make that up without the sustained bass peaking" },
        { "Snare Crusher", "demo phrase", 2.0,
          "its read, moved by the input's own level, turns a loud plain sawtooth lead into dense bright partials, which "
          "loudness weights more than the drums it is made for" },
        // Their random steps (LFO and sequencer) move the level with the values
        // drawn: over seeds 1 to 9 and 1234 their loudness lies up to 1.8 LU
        // from the input's on a few inputs.
        { "Chaotic Rise", "saw", 2.0, "its random steps move the level with the values the seed draws" },
        { "Chaotic Rise", "speech", 2.0, "its random steps move the level with the values the seed draws" },
        { "Chaotic Rise", "drum loop", 2.0, "its random steps move the level with the values the seed draws" },
        { "Self Destruction", "bass", 2.0, "its random steps move the level with the values the seed draws" },
        { "Self Destruction", "drum loop", 2.0,
          "its read, moved by the input's own level, blurs the short hi-hats of a drum loop, the top that loudness weights "
          "most, while it brightens voices and leads: the two ends lie 3 LU apart" },
        // Their output gain is trimmed to keep -1 dBTP on the sustained bass,
        // where the DC stage centres a wet signal their read holds on one side
        // of the waveform, or where their peaks lay close to the limit: that
        // trim lowers their loudness on every input (the figure: the lowest).
        { "Snare Crusher", nullptr, 5.2, "its gain is trimmed for headroom on sustained bass: -4.9 LU on the drum loop" },
        { "Self Destruction", nullptr, 5.3, "its gain is trimmed for headroom on sustained bass: -5.0 LU on the drum loop" },
        { "Punchy and Crunchy", nullptr, 4.6, "its gain is trimmed for headroom on sustained bass: -4.3 LU on the drum loop" },
        { "Dirty Tails", nullptr, 3.8, "its gain is trimmed for headroom on sustained bass: -3.5 LU on the bass" },
        { "Metallic Sequence", nullptr, 3.0, "its gain is trimmed for headroom on sustained bass: -2.7 LU on the drums" },
        { "Ratio Jumper", nullptr, 2.8, "its gain is trimmed for headroom on sustained bass: -2.5 LU on it" },
        { "Screaming Robot", nullptr, 2.4, "its gain is trimmed for headroom on sustained bass: -2.2 LU on the drum loop" },
        { "Wobby", nullptr, 2.3, "its gain is trimmed for headroom on sustained bass: -2.0 LU on the drum loop" },
        { "Saccade", "drum loop", 2.7, "its gain is trimmed for headroom on sustained bass: -2.4 LU" },
        { "Alien Abduction", "drum loop", 2.6, "its gain is trimmed for headroom on sustained bass: -2.4 LU" },
        { "Star Sequence", "drum loop", 2.4, "its gain is trimmed for headroom on sustained bass: -2.1 LU" },
        { "Shaky", "drum loop", 2.4, "its gain is trimmed for headroom on sustained bass: -2.1 LU" },
        { "Subtle Lower Voice", "drum loop", 2.0, "its gain is trimmed for headroom on sustained bass: -1.7 LU" },
    };
    return table;
}

// The widest allowance a preset has on an input, of its own there or of every input.
const Allowance* allowanceFor (const std::string& preset, const std::string& input)
{
    const Allowance* widest = nullptr;
    for (const auto& allowance : allowances())
        if (preset == allowance.preset && (allowance.input == nullptr || input == allowance.input)
            && (widest == nullptr || allowance.loudnessTolerance > widest->loudnessTolerance))
            widest = &allowance;
    return widest;
}

// The same inputs lower, every one peaking at -15 dBFS (7 to 12 dB below its
// own level). A preset whose sound rightly depends on the level, as a
// saturator's does, need not keep the band there: those are listed with the
// reason, and only reported.
constexpr double quietPeakDbfs = -15.0;
constexpr double quietLoudnessTolerance = 2.0;

struct LevelDependence
{
    const char* preset;
    const char* why;
};

const std::vector<LevelDependence>& levelDependent()
{
    // The four crushers read the input at positions its own level moves: at a
    // quarter of the level they move the read a quarter as far and crush far
    // less, so their loudness follows the input's as a saturator's does (up to
    // 11 LU less on the saw).
    constexpr auto crusher = "its read is moved by the input's own level, so it crushes far less when the input is quieter";
    static const std::vector<LevelDependence> table {
        { "Snare Crusher", crusher },
        { "Punchy and Crunchy", crusher },
        { "Self Destruction", crusher },
        { "Dirty Tails", crusher },
    };
    return table;
}

const LevelDependence* levelDependenceOf (const std::string& preset)
{
    for (const auto& entry : levelDependent())
        if (preset == entry.preset)
            return &entry;
    return nullptr;
}

Reference quieter (const Reference& reference)
{
    Reference quiet = reference;
    quiet.audio.applyGain (juce::Decibels::decibelsToGain ((float) quietPeakDbfs) / quiet.audio.getMagnitude (0, quiet.audio.getNumSamples()));
    return quiet;
}

bool reporting()
{
    return juce::SystemStats::getEnvironmentVariable ("COBALT_PRESET_REPORT", {}).isNotEmpty();
}

class FactoryPresetSound : public ::testing::TestWithParam<std::string>
{
};

std::string testName (const ::testing::TestParamInfo<std::string>& test)
{
    return juce::String (test.param).removeCharacters (" ").toStdString();
}
} // namespace

TEST (FactoryPresetSoundTables, EveryPresetHasACharacterAndTheTablesNameOnlyPresetsAndInputs)
{
    const auto names = presetNames();
    EXPECT_EQ (names.size(), 24u);
    const auto known = [&names] (const std::string& preset) { return std::find (names.begin(), names.end(), preset) != names.end(); };
    for (const auto& character : characters())
        EXPECT_TRUE (isInput (character.input)) << character.preset << " on " << character.input;
    for (const auto& allowance : allowances())
    {
        EXPECT_TRUE (known (allowance.preset)) << allowance.preset;
        EXPECT_TRUE (allowance.input == nullptr || isInput (allowance.input)) << allowance.input;
        EXPECT_GT (allowance.loudnessTolerance, loudnessTolerance);
    }
    for (const auto& entry : levelDependent())
        EXPECT_TRUE (known (entry.preset)) << entry.preset;
}

// Every factory preset on one input, at its own level and at -15 dBFS.
TEST_P (FactoryPresetSound, EveryPresetKeepsLoudnessAndHeadroomAndDoesWhatItsNameSays)
{
    const auto& name = GetParam();
    const auto input = makeInput (name);
    ASSERT_EQ (input.name, name);
    const auto quiet = quieter (input);
    const double dryLoudness = integratedLoudness (input.audio, referencesignal::sampleRate);
    const double quietDryLoudness = integratedLoudness (quiet.audio, referencesignal::sampleRate);

    for (const auto& preset : presetNames())
    {
        SCOPED_TRACE (preset);
        const auto output = render (preset, input);
        const double loudness = integratedLoudness (output, referencesignal::sampleRate) - dryLoudness;
        const double peak = truePeakDb (output);
        const auto* allowance = allowanceFor (preset, name);
        EXPECT_NEAR (loudness, 0.0, allowance != nullptr ? allowance->loudnessTolerance : loudnessTolerance)
            << (allowance != nullptr ? allowance->why : "");
        EXPECT_LE (peak, truePeakLimit);

        // At the lower level only the loudness is held: the peaks lie far
        // below the limit, and are measured only for the report.
        const auto quietOutput = render (preset, quiet);
        const double quietLoudness = integratedLoudness (quietOutput, referencesignal::sampleRate) - quietDryLoudness;
        // A preset's allowance holds there too: its gain trim lowers it as much.
        if (levelDependenceOf (preset) == nullptr)
        {
            EXPECT_NEAR (quietLoudness, 0.0, std::max (quietLoudnessTolerance, allowance != nullptr ? allowance->loudnessTolerance : 0.0))
                << "at " << quietPeakDbfs << " dBFS";
        }

        if (reporting())
        {
            const auto* dependence = levelDependenceOf (preset);
            std::printf ("level | %s | %s | %+.2f | %.2f | %+.2f | %.2f | %s\n", preset.c_str(), name.c_str(), loudness, peak, quietLoudness,
                         truePeakDb (quietOutput), dependence != nullptr ? dependence->why : "");
        }

        for (const auto& character : characters())
        {
            if (preset != character.preset || name != character.input)
                continue;
            const double wet = character.measure (input, output);
            const double dry = character.measure (input, input.audio);
            const double figure = character.againstDry ? wet - dry : wet;
            EXPECT_GE (figure, character.low) << character.what;
            EXPECT_LE (figure, character.high) << character.what;
            if (reporting())
                std::printf ("character | %s | %s | %s | %.2f | %.2f\n", preset.c_str(), name.c_str(), character.what, figure, dry);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Inputs, FactoryPresetSound, ::testing::ValuesIn (inputNames()), testName);

// Every factory preset keeps its output centred where the input is: after
// the first second, the output's mean lies within 0.005 of the input's on a
// band-limited sawtooth, a full-scale square and a plucked bass line, the
// inputs on which the wet signal of a read moved by the signal itself sits
// far to one side (a third of full scale and more) unless its DC is taken out.
namespace
{
constexpr double centreSeconds = 5.0, centreFrom = 1.0, centreTolerance = 0.005;

Reference centreInput (const std::string& name)
{
    const int n = sampleAt (centreSeconds);
    const double rate = referencesignal::sampleRate;
    Reference reference { name, juce::AudioBuffer<float> (2, n), {}, {} };
    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        double x = 0.0;
        if (name == "sawtooth")
        {
            // 55 Hz, 19 partials of 0.5 / k: a peak of 0.87.
            for (int k = 1; k <= 19; ++k)
                x += 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * k * t) / k;
        }
        else if (name == "square")
        {
            x = std::fmod (t * 110.0, 1.0) < 0.5 ? 1.0 : -1.0;
        }
        else
        {
            // Quarter notes E1 A1 D2 A2 of a plucked sawtooth of 12 partials.
            constexpr double notes[] = { 41.2, 55.0, 73.42, 110.0 };
            const double start = std::floor (t / 0.5) * 0.5, f = notes[(int) (t / 0.5) % 4];
            phase = std::fmod (phase + f / rate, 1.0);
            for (int k = 1; k <= 12; ++k)
                x += 0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * k * phase) / k;
            x *= std::min ((t - start) / 0.005, 1.0) * (0.5 + 0.5 * std::exp (-(t - start) / 0.15));
        }
        reference.audio.setSample (0, i, (float) x);
        reference.audio.setSample (1, i, (float) x);
    }
    return reference;
}

double meanFrom (const juce::AudioBuffer<float>& audio, int from)
{
    double sum = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = from; i < audio.getNumSamples(); ++i)
            sum += audio.getSample (ch, i);
    return sum / ((double) audio.getNumChannels() * (audio.getNumSamples() - from));
}

class FactoryPresetCentre : public ::testing::TestWithParam<std::string>
{
};
} // namespace

TEST_P (FactoryPresetCentre, EveryPresetKeepsTheOutputCentredWhereTheInputIs)
{
    const auto input = centreInput (GetParam());
    const double inputMean = meanFrom (input.audio, sampleAt (centreFrom));
    for (const auto& preset : presetNames())
    {
        SCOPED_TRACE (preset);
        const double outputMean = meanFrom (render (preset, input), sampleAt (centreFrom));
        EXPECT_NEAR (outputMean, inputMean, centreTolerance);
        if (reporting())
            std::printf ("centre | %s | %s | %+.4f | %+.4f\n", preset.c_str(), GetParam().c_str(), inputMean, outputMean);
    }
}

INSTANTIATE_TEST_SUITE_P (Inputs, FactoryPresetCentre, ::testing::Values ("sawtooth", "square", "bass line"), testName);

// Every factory preset renders the same, bit for bit, whether the host hands
// it the input in one block or in blocks of random lengths from 1 to 5000
// samples: nothing in the path depends on where a block starts.
namespace
{
class FactoryPresetPartition : public ::testing::TestWithParam<std::string>
{
};
} // namespace

TEST_P (FactoryPresetPartition, EveryPresetRendersTheSameInBlocksOfAnyLength)
{
    const auto input = makeInput (GetParam());
    const int whole = input.audio.getNumSamples() + 4096;
    for (const auto& preset : presetNames())
    {
        SCOPED_TRACE (preset);
        const auto oneBlock = render (preset, input, [whole] { return whole; });
        std::mt19937 lengths { 1234 };
        const auto chunked = render (preset, input, [&lengths] { return std::uniform_int_distribution<int> (1, 5000) (lengths); });
        int differing = 0, first = -1;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < oneBlock.getNumSamples(); ++i)
                if (oneBlock.getSample (c, i) != chunked.getSample (c, i))
                {
                    first = first < 0 ? i : std::min (first, i);
                    ++differing;
                }
        EXPECT_EQ (differing, 0) << "first at sample " << first;
    }
}

INSTANTIATE_TEST_SUITE_P (Inputs, FactoryPresetPartition, ::testing::ValuesIn (inputNames()), testName);
