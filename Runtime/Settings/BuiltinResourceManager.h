// The builtin resources: the table that maps a resource's name and class to its
// object in the engine's resource file, filled once at engine start-up.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/Objects/Object.h"

class BuiltinResourceManager
{
public:
    struct Entry
    {
        std::string name;
        int classID;
        int32_t localIdentifier;
        InstanceID instanceID;
    };

    // Registers every builtin resource, then sorts the table by (name, class ID).
    void InitializeResources();
    // Appends one entry; answers its instance ID from the persistent manager.
    InstanceID RegisterResource(int32_t localIdentifier, const char* name, const char* className);
    // The object of (class, name), loaded on first use. Null without a message for an
    // unknown pair; null with an error when the object cannot be loaded or is of another class.
    Object* GetResource(int classID, const std::string& name);
    bool IsFilled() const { return m_Filled; }
    // Whether the table is filled and its file can be read: lookups that have a
    // fallback of their own ask first, so a data folder without the file logs nothing.
    bool HasResourceFile() const;
    const std::string& GetResourcePath() const { return m_ResourcePath; }
    const std::vector<Entry>& GetEntries() const { return m_Entries; }

private:
    std::string m_ResourcePath;
    std::vector<Entry> m_Entries;
    bool m_Filled = false;
};

// Created empty and destroyed by the static registration lists.
BuiltinResourceManager& GetBuiltinResourceManager();
// Fills the table, then lets the modules load the builtin objects they need
// from the start.
void InitializeBuiltinResources();

// Provider "shaders": the builtin shaders are loaded, and so parsed, as soon as
// the table is filled.
struct BuiltinResourceHooks
{
    void (*loadBuiltinShaders)() = nullptr;
};
HookSlot<BuiltinResourceHooks>& BuiltinResourceHooksSlot(); // "shaders"
