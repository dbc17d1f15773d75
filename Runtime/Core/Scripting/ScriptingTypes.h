// Handle types of the script runtime (Mono) as the engine names them, and the
// method record that pairs a method with its instance flag. The runtime's own
// headers stay inside the .cpp files: here its types are only declared, so that
// every layer from the core up can pass them on as opaque handles.
#pragma once

#include <cstdint>

typedef struct _MonoClass MonoClass;
typedef struct _MonoMethod MonoMethod;
typedef struct _MonoMethodSignature MonoMethodSignature;
typedef struct _MonoClassField MonoClassField;
typedef struct _MonoType MonoType;
typedef struct _MonoImage MonoImage;
typedef struct _MonoAssembly MonoAssembly;
typedef struct _MonoObject MonoObject;
typedef struct _MonoString MonoString;
typedef struct _MonoArray MonoArray;
typedef struct _MonoException MonoException;
typedef struct _MonoDomain MonoDomain;
typedef struct _MonoThread MonoThread;
typedef struct MonoVTable MonoVTable;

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
    ScriptingMethod(ScriptingMethodPtr m, uint8_t instance)
        : method(m)
        , isInstance(instance)
    {
    }

    bool IsNull() const { return method == nullptr; }
    bool operator==(const ScriptingMethod& other) const { return method == other.method && isInstance == other.isInstance; }
};
