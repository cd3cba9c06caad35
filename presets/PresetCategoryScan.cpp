// The background scan that reads every file preset's categories after start-up.

#include "presets/PresetDocument.h"
#include "presets/PresetManager.h"

#include <iostream>
#include <system_error>

void PresetManager::startCategoryScan()
{
    try
    {
        categoryTasks.push_back (std::async (std::launch::async, [this] { checkCategories(); }));
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the presets keep the categories read while listing them.
        scanEnded.signal();
    }
}

bool PresetManager::waitForCategoryScan (int timeoutMilliseconds) const
{
    return categoryTasks.empty() || scanEnded.wait (timeoutMilliseconds);
}

void PresetManager::checkCategories()
{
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
