// The background scan that reads every file preset's categories after start-up.

#include "presets/PresetDocument.h"
#include "presets/PresetManager.h"

#include <iostream>
#include <system_error>

namespace
{
constexpr int factoryCategoriesDelayMilliseconds = 250;
} // namespace

void PresetManager::startCategoryScan (bool first)
{
    if (first)
    {
        const juce::ScopedLock sl (lock);
        ++scansRunning;
    }

    try
    {
        categoryTasks.push_back (std::async (std::launch::async, [this, first] { checkCategories (first); }));
    }
    catch (...)
    {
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
}

bool PresetManager::waitForCategoryScan (int timeoutMilliseconds) const
{
    return categoryTasks.empty() || scanEnded.wait (timeoutMilliseconds);
}

bool PresetManager::waitForFactoryCategories (int timeoutMilliseconds) const
{
    if (factoryCategoriesRead.wait (0))
        return true;

    categoriesWanted.signal();
    return factoryCategoriesRead.wait (timeoutMilliseconds);
}

bool PresetManager::hasUnreadCategories() const
{
    const juce::ScopedLock sl (lock);

    for (const auto* preset : presets)
        if (! preset->categoriesKnown)
            return true;

    return false;
}

bool PresetManager::waitForCategories (int timeoutMilliseconds) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMilliseconds);

    for (;;)
    {
        bool scanning = false;

        {
            const juce::ScopedLock sl (lock);

            if (! hasUnreadCategories())
                return true;

            scanning = scansRunning > 0;
        }

        if (! scanning || juce::Time::getMillisecondCounter() >= deadline)
            return false;

        categoriesWanted.signal();
        categoriesRead.wait (20);
    }
}

void PresetManager::readFactoryCategories()
{
    std::vector<int> entries;

    {
        const juce::ScopedLock sl (lock);

        for (const auto* preset : presets)
            if (preset->kind == PresetKind::archive)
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
            if (! running)
                break;

            const auto categories = parser->readCategories (PresetDocument::openArchiveEntry (zip, entry).get());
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

    factoryCategoriesRead.signal();
    categoriesRead.signal();
}

void PresetManager::checkCategories (bool first)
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
        if (first)
        {
            // Out of the way of the host while it creates and prepares the instance, or destroys
            // it again after a plug-in scan; a caller that wants the categories wakes the scan.
            categoriesWanted.wait (factoryCategoriesDelayMilliseconds);

            if (running)
                readFactoryCategories();
        }

        struct Item
        {
            Preset* preset;
            int kind;
            juce::String path;
        };

        while (running)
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
                    categories = parser->readCategories (PresetDocument::openFile (juce::File (item.path)).get());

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

                // Gentle on the disk, unless someone waits; the destructor cuts the pause short.
                if (! categoriesWanted.wait (0))
                    stopScan.wait (4);

                if (! running)
                    break;
            }
        }
    }
    catch (...)
    {
    }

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
