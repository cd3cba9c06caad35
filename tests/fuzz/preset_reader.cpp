// Fuzzing harness of the preset reader: any bytes as a preset file, a pack-info
// file and a category scan would read them.

#include "dsp/CobaltDriftParameterList.h"
#include "platform/SafeXmlReader.h"
#include "presets/PresetParser.h"
#include "tests/support/DefaultStateTree.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{
struct Reader
{
    CobaltDriftParameterList parameters;
    PresetParser parser { { "Comment" } };
    juce::ValueTree defaults = makeDefaultStateTree (parameters);
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Reader reader;

    const auto document = SafeXmlReader::parse (data, size);
    const auto preset = reader.parser.readPreset (reader.defaults, document.get(), &reader.parameters);

    // What the preset list does with what was read: every value is finite and in range.
    for (const auto& child : preset.state)
    {
        const auto value = (double) child.getProperty ("value");
        const auto* parameter = reader.parameters.findParameter (child.getProperty ("id").toString().toStdString());

        if (! std::isfinite (value) || (parameter != nullptr && (value < parameter->minValue || value > parameter->maxValue)))
            __builtin_trap();
    }

    // The browser matches categories and names in both cases.
    for (const auto& category : reader.parser.readCategories (document.get()))
        (void) category.toUpperCase().containsIgnoreCase (category);

    const auto info = reader.parser.readPackInfo (document.get());
    (void) info.name.toUpperCase();
    (void) info.webUrl.toString (true);
    return 0;
}
