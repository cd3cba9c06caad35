// Fuzzing harness of the settings reader: any bytes as the per-user settings file, read as
// creating an instance reads it (and by both of its readers of whole files, which must agree),
// written back and read again, then its favourites text and its record of clicks as the preset
// library reads them.

#include "presets/FavouritesText.h"
#include "presets/SettingsFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The reader of the plain form gives what the XML reader gives, or nothing.
    if (const auto plain = SettingsText::readPlain (data, size))
    {
        const auto xml = SettingsText::readXml (data, size, SettingsFile::maximumBytes);

        if (! xml.has_value() || ! xml->complete || xml->values != *plain)
            __builtin_trap();
    }

    // With the keys of the preset library, whose cut values keep their complete lines.
    const auto contents = SettingsFile::parse (data, size, { "favourites", "favouriteClicks" });

    if (! contents.has_value())
        return 0;

    // What the reader gives, the writer writes so that the reader gives it back unchanged.
    const auto written = SettingsFile::serialise (contents->values);
    const auto reread = SettingsFile::parse (written.getData(), written.getSize());

    if (! reread.has_value() || ! reread->complete || reread->values != contents->values)
        __builtin_trap();

    for (const auto& [name, value] : contents->values)
    {
        if (name.isEmpty())
            __builtin_trap();

        // Whatever the text holds, the pairs it gives are written and read back unchanged.
        const auto entries = FavouritesText::parse (value);

        if (FavouritesText::parse (FavouritesText::build (entries)) != entries)
            __builtin_trap();

        (void) FavouritesText::build (FavouritesText::mergeEntries (entries, { { "USER", value.substring (0, 16) } }, entries));

        // The same for the record of clicks.
        const auto clicks = FavouritesText::parseClicks (value);
        const auto clicksAgain = FavouritesText::parseClicks (FavouritesText::buildClicks (clicks));

        if (clicksAgain.size() != clicks.size())
            __builtin_trap();

        for (size_t i = 0; i < clicks.size(); ++i)
            if (clicksAgain[i].entry != clicks[i].entry || clicksAgain[i].time != clicks[i].time || clicksAgain[i].marked != clicks[i].marked)
                __builtin_trap();
    }

    return 0;
}
