#pragma once

#include "dsp/parameters/Parameter.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The kernel's parameter records: all of them by index, the host parameters
// also in the order they were added (the host's order). Built once in the
// product table's constructor; only the records' value fields change later.
class ParameterList
{
public:
    ParameterList();
    // Deletes every record of byIndex.
    virtual ~ParameterList();

    ParameterList (const ParameterList&) = delete;
    ParameterList& operator= (const ParameterList&) = delete;

    // Indices of auxiliary records (called by nothing; kept for subclasses).
    virtual std::vector<std::int64_t> auxiliaryIndices() const = 0;
    // Indices randomisation skips; none by default.
    virtual std::vector<std::int64_t> excludedFromRandom() const;
    // Called by nothing; true.
    virtual bool auxiliaryFlag() const;

    // Takes ownership and stores the record at its index and at the end of
    // inOrder. Throws std::out_of_range when the index is not below the size
    // of byIndex and std::invalid_argument when the id contains ':' or the
    // index is taken; the record is deleted in either case.
    void addParameter (Parameter* parameter);
    // Creates an output-only record at index (byIndex only); throws as addParameter.
    void addOutput (std::int32_t index, std::string id);

    // The record at index, or null outside byIndex.
    ParameterBase* get (std::int64_t index) const noexcept;
    // The Parameter at index, or null outside byIndex or for an output-only record.
    Parameter* getParameter (std::int64_t index) const noexcept;
    // The host parameter with this id, or null.
    Parameter* findParameter (const std::string& id) const noexcept;

    // Parameter ramp length in samples (20 ms); 0 until playback is prepared. Any thread.
    std::atomic<std::uint64_t> rampSamples { 0 };
    // Every record by index; owned. Entries may be null.
    std::vector<ParameterBase*> byIndex;
    // The host parameters in insertion order; the same objects as in byIndex.
    std::vector<Parameter*> inOrder;

private:
    void store (ParameterBase* record);
};
