// The engine's class list, generated from the class table in ClassIDs.h, and the
// rows a module gives for the classes whose code it links.
#pragma once

#include <cstddef>
#include <span>
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"

// One row of the class table.
struct EngineClassInfo
{
    int classID;
    const char* name;
    int baseClassID; // kClassNone for Object
    int flags;       // EngineClassFlags

    bool IsAbstract() const { return (flags & kEngineClassAbstract) != 0; }
};

// Every engine class in ascending class ID order.
std::span<const EngineClassInfo> GetEngineClassList();
// Null for IDs that name no engine class.
const EngineClassInfo* FindEngineClassInfo(int classID);

// The phase callbacks of a class beyond its registration; any may be null.
struct EngineClassPhases
{
    ClassCallback initialize = nullptr;     // after every class is registered
    ClassCallback postInitialize = nullptr; // after the modules' initialisation
    ClassCallback cleanup = nullptr;        // at shut-down
};

// One class whose code a module links: its ID, its registration and its phases.
// Write it with EngineClassRow<Class>().
struct ModuleClassEntry
{
    int classID = kClassNone;
    ClassCallback registration = nullptr;
    EngineClassPhases phases = {};
};

// The module row of a class declared with DECLARE_ENGINE_CLASS, for example
//     EngineClassRow<Transform>({ .initialize = InitializeClass_Transform })
template<class T>
constexpr ModuleClassEntry EngineClassRow(EngineClassPhases phases = {})
{
    return {.classID = T::GetClassIDStatic(), .registration = &T::RegisterClassStatic, .phases = phases};
}

// The object model's own classes (Object, GameObject, Component, the manager
// bases, EditorExtension, NamedObject, TagManager): always linked.
std::span<const ModuleClassEntry> GetObjectModelClasses();

// Records the callback set of every class of the list and of every linked class.
// Linked classes record their own set; the others record a registration that
// enters their ID, name and base with no factory, so the registry and the
// derivation matrix know every class and producing one answers null until its
// module is built.
void RegisterAllEngineClasses();

// Registers a class by its ID with its bases first: the linked class's own
// registration, else the name-only one of the class list.
void RegisterEngineClassByID(int classID);

// Links a class whose code lives in a module above the object model (scene,
// scripting, ...): RegisterAllEngineClasses then records these callbacks instead
// of the name-only registration. A class of a tool's or a test's own class table
// is linked the same way and joins the registry beside the engine's classes.
// InitializeEngine links the classes of every started module before it calls
// RegisterAllEngineClasses.
void LinkEngineClass(const ModuleClassEntry& entry);
