// Fuzzing harness of the pack-info reader: any bytes as a "packInfo.plist" beside the presets
// of a shared folder, read as listing that folder reads it.

#include "platform/SafeXmlReader.h"
#include "presets/PresetParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static PresetParser parser { { "Comment" } };

    const auto document = SafeXmlReader::parse (data, size);
    const auto info = parser.readPackInfo (document.get());

    // What the browser's pack panel does with it.
    (void) info.name.toUpperCase();
    (void) info.description.length();
    (void) info.webUrl.toString (true);
    (void) info.webUrl.getDomain();
    return 0;
}
