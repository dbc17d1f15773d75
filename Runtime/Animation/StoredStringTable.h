// The table of strings the animation assets store beside their constants (the
// names and paths whose hashes the constant holds): a "map" of "pair" records
// in ascending key order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Serialization/TransferBase.h"

typedef std::map<uint32_t, std::string> StoredStringMap;

struct StoredStringPair
{
    uint32_t first = 0;
    std::string second;
};

// The stream's form of the table: filled from the map before writing, and
// turned into the map after reading (a key stored twice keeps its first string).
struct StoredStringTable
{
    std::vector<StoredStringPair> entries;

    static StoredStringTable From(const StoredStringMap& map)
    {
        StoredStringTable table;
        for (const auto& entry : map)
            table.entries.push_back(StoredStringPair{entry.first, entry.second});
        return table;
    }
    StoredStringMap ToMap()
    {
        StoredStringMap map;
        for (StoredStringPair& entry : entries)
            map.emplace(entry.first, std::move(entry.second));
        return map;
    }
};

template<>
struct SerializeTraits<StoredStringPair>
{
    static const char* GetTypeString() { return "pair"; }
    static constexpr uint32_t kMinimumBinarySize = 8;
    template<class TransferFunction>
    static void Transfer(StoredStringPair& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

template<>
struct SerializeTraits<StoredStringTable>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr uint32_t kMinimumBinarySize = 4;
    template<class TransferFunction>
    static void Transfer(StoredStringTable& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.entries);
    }
};
