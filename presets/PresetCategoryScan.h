#pragma once

#include "platform/WorkerThread.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

class Preset;
class PresetParser;

// The background scan of the preset library that reads every listed preset's categories after
// start-up, the factory presets' first, on a thread of its own. Part of the library, which
// owns it and lends it the preset list, the lock that guards it and the parser; the scan writes
// nothing of the library but the categories of its presets, under that lock.
class PresetCategoryScan
{
public:
    // lock guards presets and userGeneration (which counts the rescans of the user presets);
    // every one of them outlives the scan. archiveData/archiveSize: the factory archive's bytes
    // (not owned, not copied).
    PresetCategoryScan (const juce::CriticalSection& lock, const std::vector<Preset*>& presets, const int& userGeneration,
                        PresetParser& parser, const void* archiveData, size_t archiveSize);
    // Stops the scan and waits for it.
    ~PresetCategoryScan();

    // The factory presets lack their categories until a scan reads them. Before the first scan.
    void expectFactoryCategories();
    // Starts the first scan, which waits a little before and prints its end.
    void startFirst() const;
    // A rescan of the user presets, holding the lock, found files no scan has read (unread): a
    // scan still running reads them before it ends, else one must start after the lock is let
    // go (startAgain). True when it must.
    bool claimRescan (bool unread) const;
    // Starts the scan that claimRescan asked for.
    void startAgain() const;

    // Stops the scan and waits for its end, as when the host terminates the instance; what it
    // has not read stays unread, and is read when asked for (the waits below start a scan
    // again). Any thread but the scan's.
    void stop();
    // Waits until the first scan has ended; true when it has (or never started).
    bool waitForScan (int timeoutMilliseconds) const;
    // Waits until the factory presets carry their categories, asking the scan to read them now;
    // true when they do.
    bool waitForFactoryCategories (int timeoutMilliseconds) const;
    // Waits until every listed preset's categories are read, asking the scan to go on without
    // its pauses; true when they are.
    bool waitForCategories (int timeoutMilliseconds) const;

private:
    // Starts a scan that the caller counted in scansRunning (the first: counts itself).
    void startCategoryScan (bool first) const;
    // Starts a scan when none runs and presets lack their categories (after a stop); true when
    // one runs now.
    bool resumeCategoryScan() const;
    // Someone waits for categories: the scan makes no more pauses.
    void wantCategories() const;
    bool hasUnreadCategories() const;
    // The scan itself; reads the categories of every preset that has none read yet. The first
    // one waits a little before and prints its end; later ones start at once.
    void checkCategories (bool first) const;
    // Reads the categories of the factory presets that have none read yet from the archive's
    // bytes, through an archive of its own, and signals factoryCategoriesRead once none lacks
    // them (not when the scan it runs on is stopped part way). Any thread.
    void readFactoryCategories() const;

    const juce::CriticalSection& lock;
    const std::vector<Preset*>& presets;
    const int& userGeneration;
    PresetParser& parser;
    const void* archiveData;
    size_t archiveSize;

    juce::WaitableEvent scanEnded { true };
    juce::WaitableEvent factoryCategoriesRead { true }; // set whenever no archive preset lacks them
    juce::WaitableEvent categoriesWanted { true };       // someone waits: the scan makes no pauses
    juce::WaitableEvent categoriesRead;                  // a scan applied a batch of categories
    // The scan's thread and its state; the waits, const as the library's reads that call them,
    // start a scan again when none reads what they wait for.
    mutable WorkerThread categoryScan { "Category scan" };
    mutable std::atomic<int> scansRunning { 0 }; // scans started that have not ended
    mutable bool scanStarted = false;            // the first scan was started (guarded by lock)

    JUCE_DECLARE_NON_COPYABLE (PresetCategoryScan)
};
