/*
 * Turns parameter ids into short capitalised names and turns choice values into text and back.
 * wordsOf cuts an id into upper-case words, and readableName shortens those words. choiceText
 * rounds a value into the parameter's whole-number range and formats its text. choiceFromText
 * walks that same range, comparing the typed text with each choice's shown and raw text, and falls
 * back to a typed number.
 */
#include "dsp/parameters/ParameterNames.h"

#include "dsp/parameters/SyncRateParameter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
bool isUpper (char c) { return c >= 'A' && c <= 'Z'; }
bool isLower (char c) { return c >= 'a' && c <= 'z'; }
bool isDigit (char c) { return c >= '0' && c <= '9'; }

// "Lfo1FreeRate" as "LFO", "1", "FREE", "RATE": a new word at every capital after a small
// letter or a digit, and wherever letters and digits meet.
std::vector<std::string> wordsOf (const std::string& id)
{
    std::vector<std::string> words;
    std::string word;

    for (std::size_t i = 0; i < id.size(); ++i)
    {
        const auto c = id[i];
        const auto previous = i > 0 ? id[i - 1] : '\0';
        // In "Lfo1FreeRate", the '1' splits because a digit follows a letter, 'F' splits as a
        // capital after a digit, and 'R' splits as a capital after 'e'. A space splits but is
        // dropped.
        const bool split = ! word.empty()
                        && ((isUpper (c) && (isLower (previous) || isDigit (previous))) || (isDigit (c) != isDigit (previous))
                            || c == ' ');

        if (split)
        {
            words.push_back (word);
            word.clear();
        }

        if (c != ' ')
            word.push_back (isLower (c) ? (char) (c - 'a' + 'A') : c);
    }

    if (! word.empty())
        words.push_back (word);

    // Number words lose their leading zeros, so "05" becomes "5" and "00" becomes "0".
    for (auto& w : words)
        if (! w.empty() && isDigit (w[0]))
        {
            const auto first = w.find_first_not_of ('0');
            w = first == std::string::npos ? std::string ("0") : w.substr (first);
        }

    return words;
}

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str(), (int) text.size());
}
} // namespace

namespace ParameterNames
{
std::string readableName (const std::string& id)
{
    auto words = wordsOf (id);

    // An effect's own controls need no "EFFECT" before them.
    if (words.size() > 1 && words.front() == "EFFECT")
        words.erase (words.begin());

    // The "VALUE" test looks two places back in shown because a number sits between: "Step05Value"
    // gives STEP, 5, and then VALUE is dropped.
    std::vector<std::string> shown;

    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const auto& w = words[i];
        // At the last word, next is empty, so a trailing "ENVELOPE" is kept whole.
        const auto next = i + 1 < words.size() ? words[i + 1] : std::string();

        if (w == "ENVELOPE" && ! next.empty())
            shown.push_back ("ENV");
        else if (w == "DRY" && next == "WET")
        {
            shown.push_back ("DRY/WET");
            // Skips the "WET" that "DRY/WET" has already used.
            ++i;
        }
        // The free-running rate is the LFO's rate; the tempo-synced one keeps "SYNC".
        else if (w == "FREE" && next == "RATE")
            continue;
        // A step's value is the step itself.
        else if (w == "VALUE" && shown.size() >= 2 && shown[shown.size() - 2] == "STEP")
            continue;
        else
            shown.push_back (w);
    }

    std::string name;

    for (const auto& w : shown)
        name += (name.empty() ? "" : " ") + w;

    return name;
}

bool hasNamedChoices (const Parameter& parameter)
{
    return ! parameter.labels.empty() || parameter.valueToText != nullptr || parameter.kind == ParameterKind::onOff
        || dynamic_cast<const SyncRateParameter*> (&parameter) != nullptr;
}

namespace
{
// The range always holds at least one value: with min 0.5 and max 0.7, first is 1 and last is
// max(1, 0) = 1.
int firstChoice (const Parameter& parameter) { return (int) std::ceil (parameter.minValue); }
int lastChoice (const Parameter& parameter) { return std::max (firstChoice (parameter), (int) std::floor (parameter.maxValue)); }

bool isDestination (const Parameter& parameter)
{
    return parameter.destinations != nullptr || parameter.hasFlag (ParameterFlag::destinationChoice);
}
} // namespace

juce::String choiceText (const Parameter& parameter, float value)
{
    // A NaN or infinite value counts as 0 before clamping; lround rounds halves away from zero.
    const auto v = std::clamp ((int) std::lround (std::isfinite (value) ? value : 0.0f), firstChoice (parameter), lastChoice (parameter));
    const auto text = parameter.getText ((float) v);

    // A destination's text is itself a parameter id, so it gets the same readable form.
    if (isDestination (parameter))
        return fromUtf8 (readableName (text));

    return fromUtf8 (text).toUpperCase();
}

std::optional<int> choiceFromText (const Parameter& parameter, const juce::String& text)
{
    const auto typed = text.trim();

    if (typed.isEmpty() || ! hasNamedChoices (parameter))
        return std::nullopt;

    // The first value whose shown text or raw text matches wins, case ignored.
    for (auto v = firstChoice (parameter); v <= lastChoice (parameter); ++v)
        if (typed.equalsIgnoreCase (choiceText (parameter, (float) v)) || typed.equalsIgnoreCase (fromUtf8 (parameter.getText ((float) v))))
            return v;

    // A choice list has far fewer than a billion entries. A number typed for a ratio is the
    // ratio itself (Parameter::valueFromText), never its place in the list.
    if (! typed.containsOnly ("0123456789") || typed.length() > 9 || parameter.listsRatios())
        return std::nullopt;

    // Nine digits or fewer always fit in an int, so getIntValue cannot overflow here.
    const auto v = typed.getIntValue();
    return v >= firstChoice (parameter) && v <= lastChoice (parameter) ? std::optional<int> (v) : std::nullopt;
}
} // namespace ParameterNames
