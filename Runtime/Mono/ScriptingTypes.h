// Handle types of the script runtime (Mono) as the engine names them, and the
// method record that pairs a method with its instance flag.
#pragma once

#include <cstdint>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

typedef MonoClass* ScriptingClassPtr;
typedef MonoMethod* ScriptingMethodPtr;
typedef MonoClassField* ScriptingFieldPtr;
typedef MonoType* ScriptingTypePtr;
typedef MonoImage* ScriptingImagePtr;
typedef MonoAssembly* ScriptingAssemblyPtr;
typedef MonoObject* ScriptingObjectPtr;
typedef MonoString* ScriptingStringPtr;
typedef MonoArray* ScriptingArrayPtr;
typedef MonoException* ScriptingExceptionPtr;
typedef MonoDomain* ScriptingDomainPtr;
typedef MonoThread* ScriptingThreadPtr;
typedef MonoVTable* ScriptingVTablePtr;
// Handles of the collector: a pinned handle keeps its object alive and in place.
typedef uint32_t ScriptingGCHandle;

// A method and whether it takes an instance; (null, 0) is the absent method.
struct ScriptingMethod
{
    ScriptingMethodPtr method = nullptr;
    uint8_t isInstance = 0;

    ScriptingMethod() = default;
    ScriptingMethod(ScriptingMethodPtr m, uint8_t instance) : method(m), isInstance(instance) {}

    bool IsNull() const { return method == nullptr; }
    bool operator==(const ScriptingMethod& other) const { return method == other.method && isInstance == other.isInstance; }
};
