/*
 * Owns the parameter and output records by index and keeps the parameters also in the order they
 * were added. store checks a record and puts it into its own null slot of byIndex, taking
 * ownership even when it throws. addParameter also appends the record to inOrder for lookup by id.
 * The destructor deletes every stored record.
 */
#include "ParameterList.h"

#include <memory>
#include <stdexcept>

ParameterList::ParameterList() = default;

ParameterList::~ParameterList()
{
    for (auto* record : byIndex)
        delete record;
}

std::vector<std::int64_t> ParameterList::excludedFromRandom() const
{
    return {};
}

bool ParameterList::auxiliaryFlag() const
{
    return true;
}

void ParameterList::store (ParameterBase* record)
{
    // Owned before the checks, so a record that fails one is deleted, not leaked.
    std::unique_ptr<ParameterBase> owned (record);

    if (record == nullptr)
        throw std::invalid_argument ("null parameter record");
    if (record->id.find (':') != std::string::npos)
        throw std::invalid_argument ("parameter id contains ':': " + record->id);
    if (record->index < 0 || (std::size_t) record->index >= byIndex.size())
        throw std::out_of_range ("parameter index out of range: " + record->id);
    if (byIndex[(std::size_t) record->index] != nullptr)
        throw std::invalid_argument ("parameter index already taken: " + record->id);

    byIndex[(std::size_t) record->index] = owned.release();
}

void ParameterList::addParameter (Parameter* parameter)
{
    // Reserving first means push_back cannot fail after store has taken the record, so inOrder and
    // byIndex stay in step.
    inOrder.reserve (inOrder.size() + 1);
    store (parameter);
    inOrder.push_back (parameter);
}

void ParameterList::addOutput (std::int32_t index, std::string id)
{
    store (new ParameterUI (index, std::move (id)));
}

ParameterBase* ParameterList::get (std::int64_t index) const noexcept
{
    if (index < 0 || (std::uint64_t) index >= byIndex.size())
        return nullptr;
    return byIndex[(std::size_t) index];
}

Parameter* ParameterList::getParameter (std::int64_t index) const noexcept
{
    // Null for an empty slot or for an output record.
    return dynamic_cast<Parameter*> (get (index));
}

Parameter* ParameterList::findParameter (const std::string& id) const noexcept
{
    // Linear search in insertion order: outputs are never found, and with duplicate ids the first
    // one added wins.
    for (auto* parameter : inOrder)
        if (parameter->id == id)
            return parameter;
    return nullptr;
}
