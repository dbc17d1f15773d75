// Registry of serialized fields whose names changed: (type, old name) -> new names.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <utility>

struct FieldNameConversionLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        int byType = std::strcmp(a.first, b.first);
        if (byType != 0)
            return byType < 0;
        return std::strcmp(a.second, b.second) < 0;
    }
};

typedef std::set<const char*, FieldNameConversionLess> FieldNameConversionNames;
typedef std::map<std::pair<const char*, const char*>, FieldNameConversionNames, FieldNameConversionLess> FieldNameConversionMap;

// The names are kept by pointer: callers pass static strings.
void RegisterFieldNameConversion(const char* typeName, const char* oldName, const char* newName);
// Null before the registry is created.
const FieldNameConversionMap* GetFieldNameConversions();

// Created with the engine's own renames; destroyed at shutdown.
void CreateFieldNameConversionRegistry();
void DestroyFieldNameConversionRegistry();
