/*
 * Builds a lazily created static library that holds two in-memory sets: the factory preset files
 * unzipped from the embedded archive, and 2000 user presets generated by the preset writer.
 * readAll parses every file in a set with one of two readers, chosen at compile time. When the
 * benchmark argument is 1, it also hands each parsed document to the parser for its values and
 * categories. Four benchmarks cover each set with each reader, and each one runs with argument 0
 * and argument 1.
 */
#include <benchmark/benchmark.h>

#include "dsp/CobaltDriftParameterList.h"
#include "platform/SafeXmlReader.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetParser.h"
#include "tests/support/DefaultStateTree.h"

#include <algorithm>
#include <random>
#include <vector>

// Reading preset documents as the browser does (parse, then every value and the
// categories), with the hardened reader beside the framework's own XML parser.
// The files are in memory, so only parsing and reading are timed; items are presets.
namespace
{
// Holds the preset bytes for the whole run; it is built once and shared by all four benchmarks.
struct Library
{
    Library()
    {
        juce::MemoryInputStream stream (FactoryPresets::getArchiveData(), FactoryPresets::getArchiveSize(), false);
        juce::ZipFile archive (stream);
        for (int i = 0; i < archive.getNumEntries(); ++i)
        {
            // Only entries ending in .cdprs are kept; any other archive entry is skipped.
            if (! archive.getEntry (i)->filename.endsWith (".cdprs"))
                continue;
            std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (i));
            juce::MemoryBlock bytes;
            in->readIntoMemoryBlock (bytes);
            factory.push_back (bytes);
        }

        // User presets as the preset writer saves them, every value drawn at random.
        std::mt19937 rng { 1234 };
        // Each value is min + u × (max − min), so a range of 0 to 100 with u = 0.25 gives 25. The
        // fixed seed 1234 on the engine makes the same 2000 presets on every run.
        std::uniform_real_distribution<float> unit { 0.0f, 1.0f };
        for (int i = 0; i < 2000; ++i)
        {
            auto state = defaults.createCopy();
            for (auto child : state)
            {
                const auto* parameter = parameters.findParameter (child.getProperty ("id").toString().toStdString());
                child.setProperty ("value", parameter->minValue + unit (rng) * (parameter->maxValue - parameter->minValue), nullptr);
            }
            // The second list is "user" plus one of seven names, "set 0" to "set 6", taken from i
            // % 7; i = 9 gives "set 2".
            const auto text = parser.writePreset (state, &parameters, { "user", "set " + juce::String (i % 7) })->toString();
            // Copies the UTF-8 bytes without the terminator, so both readers see the same bytes a
            // saved file would hold.
            user.emplace_back (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }
    }

    CobaltDriftParameterList parameters;
    PresetParser parser;
    // This relies on parameters being declared above it, since members are initialised in
    // declaration order, before the constructor body runs.
    juce::ValueTree defaults = makeDefaultStateTree (parameters);
    std::vector<juce::MemoryBlock> factory, user;
};

Library& library()
{
    // The first call comes from a benchmark function before readAll's timed loop, so building the
    // library is never timed.
    static Library instance;
    return instance;
}

template <bool hardened>
std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& bytes)
{
    // The reader is chosen at compile time, so the loop has no branch. The framework path first
    // decodes the bytes into a String, and that decoding is timed as part of its parse.
    if constexpr (hardened)
        return SafeXmlReader::parse (bytes);
    else
        return juce::XmlDocument::parse (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));
}

// range(0): 0 parses only, 1 also reads every value and the categories.
template <bool hardened>
void readAll (benchmark::State& state, const std::vector<juce::MemoryBlock>& files)
{
    auto& lib = library();
    for (auto _ : state)
    {
        for (const auto& bytes : files)
        {
            const auto document = parse<hardened> (bytes);
            benchmark::DoNotOptimize (document.get());
            if (state.range (0) == 0)
                continue;

            auto data = lib.parser.readPreset (lib.defaults, document.get(), &lib.parameters);
            auto categories = lib.parser.readCategories (document.get());
            benchmark::DoNotOptimize (data);
            benchmark::DoNotOptimize (categories);
        }
    }
    // Items are iterations × files; 10 iterations over the 2000 user presets count 20,000 presets.
    state.SetItemsProcessed (state.iterations() * (int64_t) files.size());
}

void BM_ReadFactoryPresets_Expat (benchmark::State& state) { readAll<true> (state, library().factory); }
void BM_ReadFactoryPresets_XmlDocument (benchmark::State& state) { readAll<false> (state, library().factory); }
void BM_Read2000UserPresets_Expat (benchmark::State& state) { readAll<true> (state, library().user); }
void BM_Read2000UserPresets_XmlDocument (benchmark::State& state) { readAll<false> (state, library().user); }
} // namespace

BENCHMARK (BM_ReadFactoryPresets_Expat)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadFactoryPresets_XmlDocument)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Read2000UserPresets_Expat)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Read2000UserPresets_XmlDocument)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
