#include "ui/lookandfeel/TextFit.h"

#include <algorithm>

namespace TextFit
{
juce::String ellipsis()
{
    return juce::String::charToString ((juce::juce_wchar) 0x2026);
}

juce::String shortened (const juce::Font& font, const juce::String& text, float width)
{
    if (font.getStringWidthFloat (text) <= width)
        return text;

    const auto mark = ellipsis();
    // The longest start that fits, found by halving: widths grow with the length.
    int low = 0, high = text.length();
    while (low < high)
    {
        const auto mid = (low + high + 1) / 2;
        if (font.getStringWidthFloat (text.substring (0, mid).trimEnd() + mark) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return text.substring (0, low).trimEnd() + mark;
}

juce::StringArray wrapped (const juce::Font& font, const juce::String& text, float width)
{
    juce::StringArray lines;
    juce::String line;

    const auto fits = [&] (const juce::String& candidate) { return font.getStringWidthFloat (candidate) <= width; };

    for (auto word : juce::StringArray::fromTokens (text, " ", {}))
    {
        if (word.isEmpty())
            continue;

        if (line.isNotEmpty() && fits (line + " " + word))
        {
            line << " " << word;
            continue;
        }

        if (line.isNotEmpty())
            lines.add (std::exchange (line, {}));

        // A word wider than a whole line is split where it must be, one character at least per line.
        while (! fits (word) && word.length() > 1)
        {
            auto take = 1;
            while (take < word.length() && fits (word.substring (0, take + 1)))
                ++take;
            lines.add (word.substring (0, take));
            word = word.substring (take);
        }
        line = word;
    }

    if (line.isNotEmpty())
        lines.add (line);

    return lines;
}

float heightForOneLine (juce::Font font, const juce::String& text, float width, float preferred, float floor)
{
    floor = std::min (floor, preferred);
    font.setHeight (preferred);
    const auto natural = font.getStringWidthFloat (text);

    if (natural <= width || natural <= 0.0f)
        return preferred;

    // Widths scale with the height; the last step makes sure rounding inside the font keeps it in.
    auto height = std::max (floor, preferred * width / natural);
    font.setHeight (height);
    while (height > floor && font.getStringWidthFloat (text) > width)
    {
        height = std::max (floor, height - 0.25f);
        font.setHeight (height);
    }
    return height;
}
} // namespace TextFit

namespace TextFit
{
juce::StringArray wrappedCuttingMiddle (const juce::Font& font, const juce::String& text, float width, int maxLines,
                                        int cutFrom, int cutTo)
{
    auto lines = wrapped (font, text, width);
    if (lines.size() <= maxLines)
        return lines;

    cutFrom = juce::jlimit (0, text.length(), cutFrom);
    cutTo = juce::jlimit (cutFrom, text.length(), cutTo);
    const auto before = text.substring (0, cutFrom), part = text.substring (cutFrom, cutTo), after = text.substring (cutTo);

    // The most characters of the part that still fit, found by halving: fewer never take more lines.
    const auto candidate = [&] (int keep)
    {
        const auto left = keep / 2, right = keep - left;
        return before + part.substring (0, left).trimEnd() + ellipsis() + part.substring (part.length() - right).trimStart() + after;
    };
    int low = -1, high = part.length() - 1;
    while (low < high)
    {
        const auto mid = (low + high + 1) / 2;
        if (wrapped (font, candidate (mid), width).size() <= maxLines)
            low = mid;
        else
            high = mid - 1;
    }
    return low < 0 ? juce::StringArray() : wrapped (font, candidate (low), width);
}
} // namespace TextFit
