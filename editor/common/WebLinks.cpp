/*
 * Builds the maker's address and two captions by joining fixed pieces of text in order. It opens
 * pages through a launcher kept in a function-local static. When that launcher is empty, the
 * system browser is used instead.
 */
#include "editor/common/WebLinks.h"

namespace
{
juce::String fromPieces (std::initializer_list<const char*> pieces)
{
    juce::String text;

    for (const auto* piece : pieces)
        text << piece;

    return text;
}

WebLinks::Launcher& currentLauncher()
{
    // Created on first use and shared by open and setLauncher.
    static WebLinks::Launcher launcher;
    return launcher;
}
} // namespace

juce::String WebLinks::makerAddress()
{
    return fromPieces ({ "ht", "tps", ":/", "/", "tor", "vin", ".", "exam", "ple", "/", "cob", "alt", "-", "dri", "ft" });
}

juce::String WebLinks::makerCaption()
{
    return fromPieces ({ "tor", "vin", ".", "exam", "ple" });
}

juce::String WebLinks::versionCaption()
{
    return fromPieces ({ "Ver", "sion", " " });
}

bool WebLinks::open (const juce::URL& url)
{
    if (url.isEmpty())
        return false;

    // A std::function tests true only when it holds a target.
    if (auto& launcher = currentLauncher())
        return launcher (url);

    return url.launchInDefaultBrowser();
}

WebLinks::Launcher WebLinks::setLauncher (Launcher launcher)
{
    // The current launcher is taken out before the new one is stored, so the caller gets the
    // previous one back.
    auto previous = std::move (currentLauncher());
    currentLauncher() = std::move (launcher);
    return previous;
}
