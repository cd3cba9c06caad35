// The background scan that reads every file preset's categories after start-up.

#include "presets/PresetDocument.h"
#include "presets/PresetManager.h"

#include <iostream>
#include <system_error>

namespace
{
constexpr int factoryCategoriesDelayMilliseconds = 250;
} // namespace

void PresetManager::startCategoryScan()
{
    try
    {
        categoryTasks.push_back (std::async (std::launch::async, [this] { checkCategories(); }));
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the factory categories are read here, the files keep the
        // categories read while listing them.
        readFactoryCategories();
        scanEnded.signal();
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

    factoryCategoriesWanted.signal();
    return factoryCategoriesRead.wait (timeoutMilliseconds);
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
                if (preset->kind == PresetKind::archive && preset->entryIndex == entry)
                    preset->categories = categories;
        }
    }

    factoryCategoriesRead.signal();
}

void PresetManager::checkCategories()
{
    // Out of the way of the host while it creates and prepares the instance, or destroys it
    // again after a plug-in scan; a caller that wants the categories wakes the scan.
    factoryCategoriesWanted.wait (factoryCategoriesDelayMilliseconds);

    if (running)
        readFactoryCategories();

    struct Item
    {
        int kind;
        juce::String path;
    };

    // A snapshot taken under the lock; files are read without it and each result is applied
    // under it, only to a preset that still has that path and was not rebuilt since.
    std::vector<Item> items;
    int generation = 0;

    {
        const juce::ScopedLock sl (lock);
        generation = userGeneration;
        items.reserve (presets.size());

        for (const auto* preset : presets)
            items.push_back ({ preset->kind, preset->path });
    }

    for (const auto& item : items)
    {
        if (item.kind != PresetKind::archive && item.path.isNotEmpty())
        {
            const auto categories = parser->readCategories (PresetDocument::openFile (juce::File (item.path)).get());
            const juce::ScopedLock sl (lock);

            if (item.kind != PresetKind::user || generation == userGeneration)
                if (auto* preset = findByPath (item.path, item.kind))
                    preset->categories = categories;
        }

        // Gentle on the disk; the destructor cuts the pause short.
        stopScan.wait (4);

        if (! running)
            break;
    }

    std::cout << "finished checking categories" << std::endl;
    scanEnded.signal();
}
