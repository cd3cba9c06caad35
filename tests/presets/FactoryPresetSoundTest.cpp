// Every factory preset rendered on short synthetic inputs: it keeps the dry
// input's loudness, leaves headroom, and does measurably what its name says.
//
// COBALT_PRESET_REPORT=1 prints every figure; COBALT_PRESET_FOLDER=path reads
// the presets from the .cdprs files there instead of the built-in archive, so
// values can be tried without rebuilding; COBALT_PRESET_INPUTS=path writes the
// inputs there as WAV files, to be heard.

#include "AudioMeasures.h"
#include "ReferenceSignals.h"

#include "dsp/maths/Random.h"
#include "presets/PresetDocument.h"
#include "presets/PresetParser.h"
#include "processor/CobaltDriftProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>

using namespace audiomeasure;
using referencesignal::Reference;

namespace
{
constexpr double loudnessTolerance = 2.0; // LU either side of the dry input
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
    const auto data = parser.readPreset (processor.presetManager->defaultState, document.get(), processor.getParameterList());
    processor.applyPresetState (data.state);
    return data.valid;
}

// The preset's output for a reference, moved earlier by the reported latency
// so that it lines up with the input.
juce::AudioBuffer<float> render (const juce::String& presetName, const Reference& reference)
{
    CobaltDriftProcessor processor;
    PlayingTransport transport;
    processor.setPlayHead (&transport);
    processor.setRateAndBufferSizeDetails (referencesignal::sampleRate, 512);
    processor.prepareToPlay (referencesignal::sampleRate, 512);
    EXPECT_TRUE (loadPreset (processor, presetName));
    TorvinDSP::seedRandom (1234);

    const auto& input = reference.audio;
    const int total = input.getNumSamples();
    juce::AudioBuffer<float> output (2, total);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    int latency = 0;

    for (int start = 0; start < total + 4096; start += block.getNumSamples())
    {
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

// Writes the inputs as WAV files into the folder COBALT_PRESET_INPUTS names, if any.
void writeInputs (const std::map<std::string, Reference>& inputs)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("COBALT_PRESET_INPUTS", {});
    if (folder.isEmpty())
        return;
    juce::File (folder).createDirectory();
    for (const auto& [name, reference] : inputs)
    {
        const auto file = juce::File (folder).getChildFile (juce::String (name).replaceCharacter (' ', '-') + ".wav");
        file.deleteFile();
        juce::WavAudioFormat wav;
        if (auto stream = file.createOutputStream())
            if (std::unique_ptr<juce::AudioFormatWriter> writer { wav.createWriterFor (stream.get(), referencesignal::sampleRate, 2, 24, {}, 0) })
            {
                stream.release();
                writer->writeFromAudioSampleBuffer (reference.audio, 0, reference.audio.getNumSamples());
            }
    }
}

// The inputs, made once: the four the presets' characters are measured on,
// and speech, a drum loop and a sustained bass, normalised to -3 dBFS, which
// differ from them where a preset's level depends on the material. Every
// preset keeps the band and the true-peak limit on all seven.
const std::map<std::string, Reference>& references()
{
    static const std::map<std::string, Reference> all = [] {
        std::map<std::string, Reference> made;
        for (auto reference : { referencesignal::voice(), referencesignal::bass(), referencesignal::drums(), referencesignal::saw(),
                                referencesignal::speech(), referencesignal::drumLoop(), referencesignal::sustainedBass() })
            made.emplace (reference.name, std::move (reference));
        writeInputs (made);
        return made;
    }();
    return all;
}

// --- What a preset's name promises, measured on one input -------------------

using Measure = std::function<double (const Reference&, const juce::AudioBuffer<float>&)>;

int sampleAt (double seconds)
{
    return (int) std::lround (seconds * referencesignal::sampleRate);
}

std::vector<float> wholeMono (const juce::AudioBuffer<float>& audio)
{
    return monoSegment (audio, 0, sampleAt (referencesignal::soundSeconds));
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

const std::vector<Character>& characters()
{
    static const std::vector<Character> table {
        { "Snare Crusher", "drums", "correlation with the input", likeInput, false, -1.0, 0.8 },
        { "Star Sequence", "saw", "centroid steps of 1/16, semitones", stepsOf (Feature::centroid, sixteenth), false, 1.0, none },
        { "Saccade", "saw", "centroid steps of 1/8, semitones", stepsOf (Feature::centroid, eighth), false, 1.0, none },
        { "Alien Abduction", "voice", "share off the harmonics, dB", offHarmonicShare, false, -15.0, none },
        { "Metallic Sequence", "saw", "centroid steps of 1/16, semitones", stepsOf (Feature::centroid, sixteenth), false, 1.0, none },
        { "Grimy Lead", "bass", "correlation with the input", likeInput, false, -1.0, 0.9 },
        { "Kick Whistler", "drums", "tonal peak 0.5-8 kHz, dB vs dry", tonalPeak, true, 6.0, none },
        { "Tek House", "saw", "level movement at 1/4 notes, dB", movementAt (Feature::level, quarterRate), false, 1.0, none },
        { "Punchy and Crunchy", "drums", "correlation with the input", likeInput, false, -1.0, 0.9 },
        { "Higher Voice", "voice", "share at the octave above, dB vs dry", shareAt (2.0), true, 4.0, none },
        { "Ratio Jumper", "saw", "centroid movement at 1/4 notes, semitones", movementAt (Feature::centroid, quarterRate), false, 1.0, none },
        { "Chaotic Rise", "saw", "centroid slope, semitones/s", centroidRise, false, 0.8, none },
        { "Light Stereoizer", "drums", "side over mid, dB", width, false, -24.0, -6.0 },
        { "Wobby", "saw", "level movement at 1/8 notes, dB", movementAt (Feature::level, eighthRate), false, 2.0, none },
        { "Pure Lower Sine", "voice", "share an octave below, dB", shareAt (0.5), false, -10.0, none },
        { "Detuned Pulse", "saw", "level spread, dB", levelSpread, false, 1.0, none },
        { "Pew Pew", "drums", "tonal peak 0.5-8 kHz, dB vs dry", tonalPeak, true, 6.0, none },
        { "Snap Shimmer", "drums", "tonal peak 0.5-8 kHz, dB vs dry", tonalPeak, true, 3.0, none },
        { "Subtle Lower Voice", "voice", "share an octave below, dB", shareAt (0.5), false, -20.0, -6.0 },
        { "Shaky", "saw", "centroid movement at 6 Hz, semitones", movementAt (Feature::centroid, 6.0), false, 0.5, none },
        { "A Bit Brighter", "drums", "share above 3 kHz, dB vs dry", highShare, true, 1.0, 6.0 },
        { "Screaming Robot", "voice", "share above 3 kHz, dB vs dry", highShare, true, 6.0, none },
        { "Self Destruction", "voice", "correlation with the input", likeInput, false, -1.0, 0.5 },
        { "Dirty Tails", "drums", "correlation with the input", likeInput, false, -1.0, 0.9 },
    };
    return table;
}

bool reporting()
{
    return juce::SystemStats::getEnvironmentVariable ("COBALT_PRESET_REPORT", {}).isNotEmpty();
}
} // namespace

TEST (FactoryPresetSound, EveryPresetKeepsLoudnessAndHeadroomAndDoesWhatItsNameSays)
{
    const auto& inputs = references();
    std::map<std::string, double> dryLoudness;
    for (const auto& [name, reference] : inputs)
        dryLoudness[name] = integratedLoudness (reference.audio, referencesignal::sampleRate);

    ASSERT_EQ (characters().size(), 24u);
    for (const auto& character : characters())
    {
        SCOPED_TRACE (character.preset);
        std::string report = std::string (character.preset) + ":";

        for (const auto& [name, reference] : inputs)
        {
            SCOPED_TRACE (name);
            const auto output = render (character.preset, reference);
            const double loudness = integratedLoudness (output, referencesignal::sampleRate) - dryLoudness[name];
            const double peak = truePeakDb (output);
            EXPECT_NEAR (loudness, 0.0, loudnessTolerance);
            EXPECT_LE (peak, truePeakLimit);
            report += juce::String::formatted (" %s %+5.1f LU %5.1f dBTP |", name.c_str(), loudness, peak).toStdString();
            if (reporting())
                std::printf ("level | %s | %s | %+.2f | %.2f\n", character.preset, name.c_str(), loudness, peak);

            if (name != character.input)
                continue;

            const double wet = character.measure (reference, output);
            const double dry = character.measure (reference, reference.audio);
            const double figure = character.againstDry ? wet - dry : wet;
            EXPECT_GE (figure, character.low) << character.what;
            EXPECT_LE (figure, character.high) << character.what;
            report += juce::String::formatted (" [%s: %.2f (dry %.2f)]", character.what, figure, dry).toStdString();
        }

        if (reporting())
            std::printf ("%s\n", report.c_str());
    }
}
