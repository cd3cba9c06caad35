// The background scan that reads every preset's categories after start-up.

#include "presets/PresetCategoryScan.h"

#include "presets/PresetDocument.h"
#include "presets/PresetObject.h"
#include "presets/PresetParser.h"

#include <iostream>

namespace
{
constexpr int factoryCategoriesDelayMilliseconds = 250;
constexpr int presetPauseMilliseconds = 4;
} // namespace

PresetCategoryScan::PresetCategoryScan (const juce::CriticalSection& libraryLock, const std::vector<Preset*>& libraryPresets,
                                        const int& libraryUserGeneration, PresetParser& libraryParser,
                                        const void* factoryArchiveData, size_t factoryArchiveSize)
    : lock (libraryLock),
      presets (libraryPresets),
      userGeneration (libraryUserGeneration),
      parser (libraryParser),
      archiveData (factoryArchiveData),
      archiveSize (factoryArchiveSize)
{
    factoryCategoriesRead.signal();
}

PresetCategoryScan::~PresetCategoryScan()
{
    categoryScan.stop();
}

void PresetCategoryScan::expectFactoryCategories()
{
    factoryCategoriesRead.reset();
}

void PresetCategoryScan::startFirst() const
{
    startCategoryScan (true);
}

bool PresetCategoryScan::claimRescan (bool unread) const
{
    const bool start = unread && scanStarted && scansRunning == 0;

    if (start)
        ++scansRunning;

    return start;
}

void PresetCategoryScan::startAgain() const
{
    startCategoryScan (false);
}

void PresetCategoryScan::startCategoryScan (bool first) const
{
    if (first)
    {
        const juce::ScopedLock sl (lock);
        ++scansRunning;
        scanStarted = true;
    }

    if (categoryScan.start ([this, first] { checkCategories (first); }))
        return;

    // No thread to be had: the factory categories are read here; the files' categories are
    // read when asked for (getCategories), and the category filter shows what is known.
    {
        const juce::ScopedLock sl (lock);
        --scansRunning;
    }

    if (first)
    {
        readFactoryCategories();
        scanEnded.signal();
    }
}

bool PresetCategoryScan::resumeCategoryScan() const
{
    {
        const juce::ScopedLock sl (lock);

        if (scansRunning > 0)
            return true;

        if (! scanStarted || ! hasUnreadCategories())
            return false;

        ++scansRunning;
    }

    startCategoryScan (false);
    return scansRunning > 0;
}

void PresetCategoryScan::wantCategories() const
{
    categoriesWanted.signal();
    categoryScan.wake();
}

void PresetCategoryScan::stop()
{
    categoryScan.stop();
}

bool PresetCategoryScan::waitForScan (int timeoutMilliseconds) const
{
    {
        const juce::ScopedLock sl (lock);

        if (! scanStarted)
            return true;
    }

    return scanEnded.wait (timeoutMilliseconds);
}

bool PresetCategoryScan::waitForFactoryCategories (int timeoutMilliseconds) const
{
    if (factoryCategoriesRead.wait (0))
        return true;

    wantCategories();

    // Stopped before it read them, with no thread to be had again: they are read here.
    if (! resumeCategoryScan())
        readFactoryCategories();

    return factoryCategoriesRead.wait (timeoutMilliseconds);
}

bool PresetCategoryScan::hasUnreadCategories() const
{
    const juce::ScopedLock sl (lock);

    for (const auto* preset : presets)
        if (! preset->categoriesKnown)
            return true;

    return false;
}

bool PresetCategoryScan::waitForCategories (int timeoutMilliseconds) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMilliseconds);

    for (;;)
    {
        {
            const juce::ScopedLock sl (lock);

            if (! hasUnreadCategories())
                return true;
        }

        if (! resumeCategoryScan() || juce::Time::getMillisecondCounter() >= deadline)
            return false;

        wantCategories();
        categoriesRead.wait (20);
    }
}

void PresetCategoryScan::readFactoryCategories() const
{
    std::vector<int> entries;
    bool complete = true;

    {
        const juce::ScopedLock sl (lock);

        for (const auto* preset : presets)
            if (preset->kind == PresetKind::archive && ! preset->categoriesKnown)
                entries.push_back (preset->entryIndex);
    }

    if (! entries.empty() && archiveData != nullptr && archiveSize > 0)
    {
        // The list's own archive serves the message thread, and an archive's streams are not
        // safe to open from two threads; the bytes themselves never change.
        juce::MemoryInputStream stream (archiveData, archiveSize, false);
        juce::ZipFile zip (stream);

        for (const auto entry : entries)
        {
            if (WorkerThread::stopRequested())
            {
                complete = false;
                break;
            }

            const auto categories = parser.readCategories (PresetDocument::openArchiveEntry (zip, entry).get());
            const juce::ScopedLock sl (lock);

            for (auto* preset : presets)
            {
                if (preset->kind == PresetKind::archive && preset->entryIndex == entry)
                {
                    preset->categories = categories;
                    preset->categoriesKnown = true;
                }
            }
        }
    }

    // Stopped part way, what is left stays unread: whoever waits for it starts a scan again.
    if (complete)
        factoryCategoriesRead.signal();

    categoriesRead.signal();
}

void PresetCategoryScan::checkCategories (bool first) const
{
    bool counted = true; // this scan still counts in scansRunning

    const auto stopCounting = [&]
    {
        if (counted)
        {
            --scansRunning;
            counted = false;
        }
    };

    try
    {
        // Out of the way of the host while it creates and prepares the instance, or destroys
        // it again after a plug-in scan; a caller that wants the categories wakes the scan.
        if (first && ! categoriesWanted.wait (0))
            WorkerThread::pause (factoryCategoriesDelayMilliseconds);

        if (! WorkerThread::stopRequested())
            readFactoryCategories();

        struct Item
        {
            Preset* preset;
            int kind;
            juce::String path;
        };

        while (! WorkerThread::stopRequested())
        {
            // A snapshot taken under the lock; files are read without it and each result is
            // applied under it, unless a rescan has replaced the user presets since (the next
            // round takes a new snapshot) or a save already set the categories of the file.
            std::vector<Item> items;
            int generation = 0;

            {
                const juce::ScopedLock sl (lock);
                generation = userGeneration;

                for (auto* preset : presets)
                    if (! preset->categoriesKnown && preset->kind != PresetKind::archive)
                        items.push_back ({ preset, preset->kind, preset->path });

                // Ends under the lock: a rescan that finds new files then starts a scan of its own.
                if (items.empty())
                {
                    stopCounting();
                    break;
                }
            }

            for (const auto& item : items)
            {
                std::vector<juce::String> categories;

                if (item.path.isNotEmpty())
                    categories = parser.readCategories (PresetDocument::openFile (juce::File (item.path)).get());

                {
                    const juce::ScopedLock sl (lock);

                    if (item.kind == PresetKind::user && generation != userGeneration)
                        break;

                    if (! item.preset->categoriesKnown)
                    {
                        item.preset->categories = std::move (categories);
                        item.preset->categoriesKnown = true;
                    }
                }

                categoriesRead.signal();

                // Gentle on the disk, unless someone waits; a stop cuts the pause short.
                if (! categoriesWanted.wait (0))
                    WorkerThread::pause (presetPauseMilliseconds);

                if (WorkerThread::stopRequested())
                    break;
            }
        }
    }
    catch (...)
    {
    }

    // No lock after the count has gone down: a caller that holds it may start the next scan.
    if (counted)
    {
        const juce::ScopedLock sl (lock);
        stopCounting();
    }

    categoriesRead.signal();

    if (first)
    {
        std::cout << "finished checking categories" << std::endl;
        scanEnded.signal();
    }
}
