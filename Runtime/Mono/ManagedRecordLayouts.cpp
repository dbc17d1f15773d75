/*
 * Asks Mono for each listed NorvaEngine class and compares its unboxed size first, then its fields
 * by name. The first difference ends the run with false and a message in error; on success error
 * is left untouched.
 */
#include "Runtime/Mono/ManagedRecordLayouts.h"
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

bool CheckManagedRecordLayouts(MonoImage* image, std::span<const ManagedRecordLayout> layouts, std::string& error)
{
    for (const ManagedRecordLayout& layout : layouts)
    {
        MonoClass* klass = mono_class_from_name(image, "NorvaEngine", layout.name);
        if (klass == nullptr)
        {
            error = std::string("NorvaEngine.") + layout.name + " is missing";
            return false;
        }
        uint32_t alignment = 0;
        const size_t size = size_t(mono_class_value_size(klass, &alignment));
        if (size != layout.size)
        {
            error = std::string("NorvaEngine.") + layout.name + " has " + std::to_string(size) + " bytes, the native record " +
                    std::to_string(layout.size);
            return false;
        }
        for (const ManagedRecordField& field : layout.fields)
        {
            // A record that fills all sixteen entries needs no null name, because the loop ends
            // with the array.
            if (field.name == nullptr)
                break;
            // With a 16-byte object header, a field that Mono reports at offset 20 matches a
            // native offset of 4.
            MonoClassField* managed = mono_class_get_field_from_name(klass, field.name);
            // Field offsets of a value type count the object header of its boxed form.
            if (managed == nullptr || size_t(mono_field_get_offset(managed)) - sizeof(MonoObject) != field.offset)
            {
                error = std::string("NorvaEngine.") + layout.name + "." + field.name + " is not where the native record keeps it";
                return false;
            }
        }
    }
    return true;
}
