// Value types that cross between scripts and the engine as raw bytes: their
// managed size and field offsets must be those of the native records.
#pragma once
#include <cstddef>
#include <span>
#include <string>

typedef struct _MonoImage MonoImage;

struct ManagedRecordField
{
    const char* name; // null ends a record's list
    size_t offset;
};

struct ManagedRecordLayout
{
    const char* name; // a value type of the NorvaEngine namespace
    size_t size;
    ManagedRecordField fields[16];
};

// Compares each layout with its class in image; the first mismatch is written
// to error ("NorvaEngine.Vector3.y is not where the native record keeps it").
bool CheckManagedRecordLayouts(MonoImage* image, std::span<const ManagedRecordLayout> layouts, std::string& error);
