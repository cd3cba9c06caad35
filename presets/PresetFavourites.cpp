// The favourite marks of the preset library: a click records the mark the user asked for, the
// manager's tick writes it into this user's settings file (where the later click wins over
// other instances' clicks) and shows the marks kept there.

#include "presets/PresetFavourites.h"

#include "presets/FavouritesText.h"
#include "presets/PresetObject.h"
#include "presets/SettingsFile.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace
{
// The keys of the settings file that hold the favourites and the record of recent clicks.
const char* const favouritesKey = "favourites";
const char* const favouriteClicksKey = "favouriteClicks";

// How long a write tried again waits for another instance's write, rather than only trying the
// lock: under contention, a lock let go for a moment between two writes is caught.
constexpr int favouritesRetryLockMilliseconds = 50;

// A number of things, in words ("1 favourite", "21 favourites").
juce::String counted (size_t count, const char* one, const char* many)
{
    return juce::String ((juce::int64) count) + " " + (count == 1 ? one : many);
}

// What was recovered of a damaged settings file (its values as read) and what was left out of
// it, as a sentence without its full stop.
juce::String recoveredText (const SettingsFile::Values& values, const SettingsText::LeftOut& leftOut)
{
    const auto found = values.find (favouritesKey);
    const auto favourites = found != values.end() ? FavouritesText::parse (found->second).size() : (size_t) 0;
    const bool clicks = values.count (favouriteClicksKey) > 0;
    const auto otherSettings = values.size() - values.count (favouritesKey) - values.count (favouriteClicksKey);

    juce::StringArray parts, lost;

    if (favourites > 0)
        parts.add (counted (favourites, "favourite", "favourites"));

    if (clicks)
        parts.add ("the record of recent clicks");

    if (otherSettings > 0)
        parts.add (counted (otherSettings, "other setting", "other settings"));

    for (const auto& [key, lines] : leftOut.lines)
        lost.add (counted (lines, "line", "lines") + (key == favouritesKey ? " of favourites" : key == favouriteClicksKey ? " of the record of clicks" : ""));

    if (leftOut.entries > 0)
        lost.add (counted (leftOut.entries, "other entry", "other entries"));

    const auto list = [] (const juce::StringArray& items)
    {
        return items.size() < 2 ? items.joinIntoString ({})
                                : items.joinIntoString (", ", 0, items.size() - 1) + " and " + items[items.size() - 1];
    };

    auto text = parts.isEmpty() ? juce::String ("Nothing could be recovered from it")
                                : list (parts) + (parts.size() == 1 && favourites + otherSettings <= 1 ? " was" : " were") + " recovered from it";

    if (! lost.isEmpty())
        text << "; " << list (lost) << " could not be read";

    return text;
}
} // namespace

PresetFavourites::PresetFavourites (const juce::CriticalSection& libraryLock, const std::vector<Preset*>& libraryPresets,
                                    std::atomic<bool>& libraryListChanged, FavouritesStorage& favouritesStorage)
    : lock (libraryLock), presets (libraryPresets), listChanged (libraryListChanged), storage (favouritesStorage)
{
}

PresetFavourites::~PresetFavourites() = default;

void PresetFavourites::openSettingsFile()
{
    settingsFile = createSettingsFile();
}

void PresetFavourites::setRetryMilliseconds (int milliseconds) noexcept
{
    favouritesRetryMilliseconds = milliseconds;
}

bool PresetFavourites::hasHollow() const
{
    const juce::ScopedLock sl (lock);
    return ! hollowInFavourites.empty();
}

bool PresetFavourites::isHollow (const FavouriteEntry& entry) const
{
    const juce::ScopedLock sl (lock);
    return hollowInFavourites.count (entry) > 0;
}

void PresetFavourites::clearHollow()
{
    const juce::ScopedLock sl (lock);
    hollowInFavourites.clear();
}

std::unique_ptr<SettingsFile> PresetFavourites::createSettingsFile() noexcept
{
    try
    {
        // Both keep one record per line: the complete lines of one cut short are kept.
        return std::make_unique<SettingsFile> (SettingsFile::defaultLocation(), SettingsFile::Keys { favouritesKey, favouriteClicksKey });
    }
    catch (...)
    {
    }

    try
    {
        return std::make_unique<SettingsFile> (juce::File());
    }
    catch (...)
    {
        return nullptr;
    }
}

std::vector<PresetFavourites::FavouriteEntry> PresetFavourites::currentMarks() const
{
    const juce::ScopedLock sl (lock);
    std::vector<FavouriteEntry> marks;

    for (const auto* preset : presets)
        if (preset->favourite)
            marks.emplace_back (preset->directory->name, preset->name);

    std::sort (marks.begin(), marks.end(), FavouritesText::precedesByBytes);
    return marks;
}

void PresetFavourites::queueFavouriteChange (const FavouriteEntry& entry, bool marked, bool kept)
{
    const juce::ScopedLock sl (lock);
    auto& pending = pendingMarks[entry];
    pending.marked = marked;
    pending.clickedAt = juce::Time::currentTimeMillis();
    pending.since = juce::Time::getMillisecondCounter();
    pending.kept = kept;

    if (const auto click = keptHere.clicks.find (entry); click != keptHere.clicks.end())
        pending.seen = click->second;
    else
        pending.seen.reset();

    // A new click is written at the next tick, whatever pause an earlier failure planned.
    nextFavouritesWrite = pending.since;

    const auto at = std::lower_bound (syncedMarks.begin(), syncedMarks.end(), entry, FavouritesText::precedesByBytes);
    const bool synced = at != syncedMarks.end() && *at == entry;

    if (marked && ! synced)
        syncedMarks.insert (at, entry);
    else if (! marked && synced)
        syncedMarks.erase (at);
}

void PresetFavourites::clicked (const FavouriteEntry& entry, bool marked, bool inFavourites)
{
    // What the kept record holds now (read again only when another instance changed it): a
    // click kept before this one is older than it, whatever the clocks say.
    if (const auto stored = storage.readFavourites())
        takeKept (*stored);

    {
        const juce::ScopedLock sl (lock);

        if (inFavourites)
        {
            if (marked)
                hollowInFavourites.erase (entry);
            else
                hollowInFavourites.insert (entry);
        }
    }

    queueFavouriteChange (entry, marked, false);
}

const PresetFavourites::KeptFavourites& PresetFavourites::takeKept (const StoredFavourites& stored)
{
    if (stored.generation != 0 && stored.generation == keptHere.generation)
        return keptHere;

    KeptFavourites read;
    read.generation = stored.generation;
    read.entries = FavouritesText::parse (stored.text);

    // Never more than a write keeps: a record made long elsewhere costs one pass over its bytes.
    for (auto& click : FavouritesText::parseClicks (stored.clicks, favouriteClickMemoryCount))
        read.clicks[click.entry] = std::move (click);

    const juce::ScopedLock sl (lock);
    keptHere = std::move (read);
    return keptHere;
}

namespace
{
std::atomic<int> closingWaits { 0 };
}

int PresetFavourites::closingLockWaits() noexcept
{
    return closingWaits.load (std::memory_order_relaxed);
}

void PresetFavourites::saveFavourites()
{
    {
        const juce::ScopedLock sl (lock);
        const auto marks = currentMarks();
        std::vector<FavouriteEntry> added, removed;
        std::set_difference (marks.begin(), marks.end(), syncedMarks.begin(), syncedMarks.end(), std::back_inserter (added),
                             FavouritesText::precedesByBytes);
        std::set_difference (syncedMarks.begin(), syncedMarks.end(), marks.begin(), marks.end(), std::back_inserter (removed),
                             FavouritesText::precedesByBytes);

        for (const auto& entry : added)
            queueFavouriteChange (entry, true, false);

        for (const auto& entry : removed)
            queueFavouriteChange (entry, false, false);
    }

    // Short-lived instances and failed restores changed nothing, so they write nothing.
    if (! hasPendingFavourites())
        return;

    // A host closing a session closes its instances one after another: when the lock was busy
    // for one of them a moment ago, the others try once instead of waiting again.
    static std::atomic<juce::uint32> lastBusyClose { 0 };
    static std::atomic<bool> anyBusyClose { false };
    const auto started = juce::Time::getMillisecondCounter();
    const bool busyJustNow = anyBusyClose.load() && started - lastBusyClose.load() < (juce::uint32) (2 * favouritesClosingLockMilliseconds);

    if (! busyJustNow)
        closingWaits.fetch_add (1, std::memory_order_relaxed);
    if (! writePendingFavourites (busyJustNow ? 0 : favouritesClosingLockMilliseconds) && hasPendingFavourites())
    {
        lastBusyClose = juce::Time::getMillisecondCounter();
        anyBusyClose = true;
    }
}

PresetFavourites::ChangesTaken PresetFavourites::takeChanges (KeptFavourites& target, const std::map<FavouriteEntry, PendingMark>& pending)
{
    const auto now = juce::Time::currentTimeMillis();
    const auto counter = juce::Time::getMillisecondCounter();
    auto& clicks = target.clicks;

    // Clicks too old to matter go, and so do those too far ahead of the clock (a clock that was
    // set back, a damaged line), which would otherwise never go.
    for (auto it = clicks.begin(); it != clicks.end();)
        if (it->second.time < now - favouriteClickMemoryMilliseconds || it->second.time > now + favouriteClickMemoryMilliseconds)
            it = clicks.erase (it);
        else
            ++it;

    ChangesTaken taken;
    std::vector<FavouriteEntry> added, removed;

    for (const auto& [entry, change] : pending)
    {
        // When the click was made by the clock as it reads now (it may have been set since).
        const auto clickedAt = now - (juce::int64) (juce::uint32) (counter - change.since);

        if (const auto found = clicks.find (entry); found != clicks.end())
        {
            const auto& other = found->second;
            const bool seenBefore = change.seen.has_value() && change.seen->time == other.time && change.seen->marked == other.marked;

            // Another instance's later click on this star stands. A kept time ahead of the clock
            // counts as now, which is no earlier than this click; a click this instance knew of
            // when the user clicked is older than that click, whatever its time.
            if (! seenBefore && (other.time >= now || other.time > clickedAt))
            {
                taken.overtaken = true;
                continue;
            }
        }

        (change.marked ? added : removed).push_back (entry);
        clicks[entry] = { entry, clickedAt, change.marked };
    }

    if (clicks.size() > favouriteClickMemoryCount)
    {
        std::vector<std::map<FavouriteEntry, FavouritesText::Click>::iterator> latestFirst;

        for (auto it = clicks.begin(); it != clicks.end(); ++it)
            latestFirst.push_back (it);

        std::stable_sort (latestFirst.begin(), latestFirst.end(), [] (auto a, auto b) { return a->second.time > b->second.time; });

        for (auto i = favouriteClickMemoryCount; i < latestFirst.size(); ++i)
            clicks.erase (latestFirst[i]);
    }

    if (! added.empty() || ! removed.empty())
    {
        target.entries = FavouritesText::mergeEntries (std::move (target.entries), added, removed, target.entriesUnique);
        target.entriesUnique = true;
        taken.entriesChanged = true;
    }

    return taken;
}

bool PresetFavourites::writePendingFavourites (int lockTimeout)
{
    std::map<FavouriteEntry, PendingMark> pending;

    {
        const juce::ScopedLock sl (lock);
        pending = pendingMarks;
    }

    if (pending.empty())
        return true;

    FavouritesWrite write;
    KeptFavourites written;
    // Whether the marks kept before this write are the ones shown here, and no change was
    // overtaken: then the merged marks differ from those shown only by the changes written,
    // which show already.
    bool shownBefore = false;

    try
    {
        write = storage.updateFavourites ([&] (StoredFavourites& stored)
        {
            written = takeKept (stored);
            const auto taken = takeChanges (written, pending);

            {
                const juce::ScopedLock sl (lock);
                shownBefore = ! taken.overtaken && stored.generation != 0 && stored.generation == shownGeneration;
            }

            if (taken.entriesChanged)
                stored.text = FavouritesText::build (written.entries);

            std::vector<FavouritesText::Click> clicks;
            clicks.reserve (written.clicks.size());

            for (const auto& entryAndClick : written.clicks)
                clicks.push_back (entryAndClick.second);

            stored.clicks = FavouritesText::buildClicks (clicks);
        },
        lockTimeout);
    }
    catch (...)
    {
        write = { WriteProblem::noMemory, 0 };
    }

    if (write.problem != WriteProblem::none)
    {
        {
            const juce::ScopedLock sl (lock);
            favouritesRetryDelay = juce::jlimit (favouritesFirstRetryMilliseconds, favouritesLongestRetryMilliseconds, favouritesRetryDelay * 2);
            nextFavouritesWrite = juce::Time::getMillisecondCounter() + (juce::uint32) favouritesRetryDelay;
        }

        giveUpFavourites (write.problem);
        return false;
    }

    {
        // Written, or overtaken by a later click elsewhere: either way the kept marks stand now,
        // unless the user clicked the star again meanwhile.
        const juce::ScopedLock sl (lock);
        favouritesRetryDelay = 0;

        for (const auto& [entry, change] : pending)
            if (const auto found = pendingMarks.find (entry); found != pendingMarks.end() && found->second.clickedAt == change.clickedAt
                                                               && found->second.marked == change.marked)
                pendingMarks.erase (found);

        written.generation = write.generation;
        keptHere = std::move (written);

        // Matching every kept pair against every listed preset costs milliseconds with many
        // favourites: done only when another instance changed what is kept.
        if (shownBefore)
        {
            shownGeneration = write.generation;
            return true;
        }
    }

    applyFavourites (keptHere.entries, write.generation);
    return true;
}

void PresetFavourites::writeWhenDue()
{
    bool due = false;

    {
        const juce::ScopedLock sl (lock);
        // Differences of the wrapping counter are right across its wrap.
        due = ! pendingMarks.empty() && (int) (juce::Time::getMillisecondCounter() - nextFavouritesWrite) >= 0;
    }

    if (due)
    {
        try
        {
            // The first try never waits; one after a busy lock waits a little.
            int lockTimeout = 0;

            {
                const juce::ScopedLock sl (lock);
                lockTimeout = favouritesRetryDelay > 0 ? favouritesRetryLockMilliseconds : 0;
            }

            writePendingFavourites (lockTimeout);
        }
        catch (...)
        {
        }
    }
}

bool PresetFavourites::hasPendingFavourites() const
{
    const juce::ScopedLock sl (lock);
    return ! pendingMarks.empty();
}

void PresetFavourites::giveUpFavourites (WriteProblem problem)
{
    const auto now = juce::Time::getMillisecondCounter();
    const bool hopeless = ! WriteProblems::mayPass (problem);
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    bool anyMarked = false;

    for (auto it = pendingMarks.begin(); it != pendingMarks.end();)
    {
        if (it->second.kept || (! hopeless && (int) (now - it->second.since) < favouritesRetryMilliseconds))
        {
            ++it;
            continue;
        }

        for (auto* preset : presets)
            if (preset->name == it->first.second && preset->directory->name == it->first.first
                && preset->favourite == it->second.marked)
                preset->setFavourite (! it->second.marked);

        names.addIfNotAlreadyThere (it->first.second);
        anyMarked = anyMarked || it->second.marked;
        it = pendingMarks.erase (it);
    }

    if (names.isEmpty())
        return;

    syncedMarks = currentMarks();
    const auto what = names.size() == 1 ? "The star of " + names[0] + " could not be " + (anyMarked ? "saved" : "removed")
                                        : juce::String (names.size()) + " stars could not be saved";
    favouritesProblem = what + ": " + (settingsFile != nullptr ? settingsFile->describe (problem) : WriteProblems::describe (problem)) + ".";
    listChanged = true;
}

juce::String PresetFavourites::takeFavouritesProblem()
{
    const juce::ScopedLock sl (lock);
    return std::exchange (favouritesProblem, {});
}

void PresetFavourites::restoreFavourites()
{
    {
        // Read again: the rows un-starred in FAVOURITES leave it.
        const juce::ScopedLock sl (lock);
        hollowInFavourites.clear();
    }

    if (const auto stored = storage.readFavourites())
        applyFavourites (takeKept (*stored).entries, stored->generation);
}

void PresetFavourites::refreshFavourites()
{
    const auto stored = storage.readFavourites();
    if (! stored.has_value())
        return;

    {
        const juce::ScopedLock sl (lock);
        if (stored->generation != 0 && stored->generation == shownGeneration)
            return;
    }
    applyFavourites (takeKept (*stored).entries, stored->generation);
}

std::optional<FavouritesStorage::StoredFavourites> PresetFavourites::readSettingsFile()
{
    if (settingsFile == nullptr)
        return std::nullopt;

    // A damaged file still gives the keys that could be read (it is set aside at the next
    // write); one that cannot be read now leaves the values as they were last read.
    settingsFile->reload();
    const auto snapshot = settingsFile->snapshot();
    const auto valueOf = [&snapshot] (const char* key)
    {
        const auto found = snapshot.values.find (key);
        return found != snapshot.values.end() ? found->second : juce::String();
    };

    return StoredFavourites { valueOf (favouritesKey), valueOf (favouriteClicksKey), snapshot.generation };
}

FavouritesStorage::FavouritesWrite PresetFavourites::updateSettingsFile (const std::function<void (StoredFavourites&)>& change,
                                                                         int lockTimeoutMilliseconds)
{
    if (settingsFile == nullptr)
        return { WriteProblem::noStore, 0 };

    SettingsFile::Values before;
    const auto written = settingsFile->update ([&] (SettingsFile::Values& values, juce::uint64 generation)
    {
        // What the file holds before the change: what was recovered of it, when it was damaged.
        before = values;
        StoredFavourites stored { values[favouritesKey], values[favouriteClicksKey], generation };
        change (stored);

        // No key is written for what holds nothing.
        for (const auto& [key, value] : { std::pair<const char*, const juce::String&> { favouritesKey, stored.text },
                                          std::pair<const char*, const juce::String&> { favouriteClicksKey, stored.clicks } })
        {
            if (value.isEmpty())
                values.erase (key);
            else
                values[key] = value;
        }
    },
    lockTimeoutMilliseconds);

    if (written.setAside != juce::File())
    {
        const auto notice = "The settings file was damaged. " + recoveredText (before, written.leftOut) + "; the damaged file is kept as "
                            + SettingsFile::shownPath (written.setAside) + ".";
        const juce::ScopedLock sl (lock);
        settingsNotice = notice;
    }

    return { written.problem, written.generation };
}

juce::String PresetFavourites::takeSettingsNotice()
{
    {
        const juce::ScopedLock sl (lock);

        if (settingsNotice.isNotEmpty())
            return std::exchange (settingsNotice, {});
    }

    // A file that cannot be read or followed shows no stars, and takes none: said once.
    if (const auto unread = settingsFile != nullptr ? settingsFile->getReadProblem() : WriteProblem::none; unread != WriteProblem::none)
    {
        if (std::exchange (damageTold, true))
            return {};

        return "The settings file cannot be read: " + settingsFile->describe (unread) + ". Stars cannot be kept until it can be.";
    }

    if (settingsFile == nullptr || ! settingsFile->isDamaged())
    {
        damageTold = false;
        damageRepairTries = 0;
        return {};
    }

    const auto now = juce::Time::getMillisecondCounter();

    if (damageTold || (int) (now - nextDamageRepair) < 0)
        return {};

    // What could be read, written back unchanged: the write sets the damaged file aside first,
    // and leaves the notice. It leaves none when another instance did so meanwhile.
    const auto write = storage.updateFavourites ([] (StoredFavourites&) {}, 0);

    if (write.problem == WriteProblem::none)
    {
        const juce::ScopedLock sl (lock);
        return std::exchange (settingsNotice, {});
    }

    // Tried once a second while it may pass, for as long as a star is.
    if (WriteProblems::mayPass (write.problem) && ++damageRepairTries * favouritesLongestRetryMilliseconds < favouritesRetryMilliseconds)
    {
        nextDamageRepair = now + (juce::uint32) favouritesLongestRetryMilliseconds;
        return {};
    }

    damageTold = true;
    return "The settings file is damaged. " + recoveredText (settingsFile->snapshot().values, settingsFile->getLeftOut())
           + ", but it cannot be replaced: " + settingsFile->describe (write.problem) + ".";
}

void PresetFavourites::loadFavourites (const juce::String& text)
{
    applyFavourites (FavouritesText::parse (text), 0);
}

void PresetFavourites::applyFavourites (const std::vector<FavouriteEntry>& stored, juce::uint64 generation)
{
    const juce::ScopedLock sl (lock);
    std::vector<FavouriteEntry> listed;
    listed.reserve (presets.size());

    for (const auto* preset : presets)
        listed.emplace_back (preset->directory->name, preset->name);

    // Keys written under another case mapping (an earlier version, another locale) still match.
    const auto named = FavouritesText::namedByStored (stored, listed);
    bool changed = false;

    for (size_t i = 0; i < presets.size(); ++i)
    {
        auto marked = named[i];

        // A change not written yet shows as the user left it.
        if (! pendingMarks.empty())
            if (const auto pending = pendingMarks.find (listed[i]); pending != pendingMarks.end())
                marked = pending->second.marked;

        if (marked != presets[i]->favourite)
        {
            presets[i]->setFavourite (marked);
            changed = true;
        }
    }

    syncedMarks = currentMarks();
    shownGeneration = generation;

    if (changed)
        listChanged = true;
}
