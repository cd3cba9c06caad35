/*
 * Unwraps the framework's binary XML block (a magic word, a length, then text) and hands the text
 * to SafeXmlReader, refusing malformed blocks before any parsing; parseFiniteNumber reads the
 * numbers that parameter values are stored as.
 */
#include "processor/HostStateBlock.h"

#include "platform/SafeXmlReader.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace HostState
{
std::unique_ptr<juce::XmlElement> parseBlock (const void* data, int sizeInBytes)
{
    // Eight header bytes and at least one byte of text are required.
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != blockMagic)
        return {};

    // Read as signed, so a length word of 2^31 or more comes out negative and is refused.
    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    // The framework ends the text with a zero byte, which a length past the data takes in.
    const auto* text = bytes + 8;
    // Never scans past the data: a length of 100 in a 60-byte block scans 52 bytes.
    const auto available = (size_t) std::min (length, sizeInBytes - 8);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
    const auto textBytes = zero != nullptr ? (size_t) (zero - text) : available;

    if (textBytes > (size_t) maximumTextBytes)
        return {};

    return SafeXmlReader::parse (text, textBytes);
}

bool parseFiniteNumber (const juce::String& text, float& result)
{
    const auto value = SafeXmlReader::parseNumber (text);
    // Values beyond float's range are refused so the cast below cannot produce an infinity: 1e39
    // returns false.
    if (! value.has_value() || std::abs (*value) > (double) std::numeric_limits<float>::max())
        return false;

    result = (float) *value;
    return true;
}
} // namespace HostState
