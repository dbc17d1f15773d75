// The engine's class list: every class ID with its name, base and abstract
// flag, and the collection of each class's registration callbacks.
#pragma once

#include <cstddef>
#include <span>
#include "Runtime/Objects/ClassRegistry.h"

struct EngineClassInfo
{
    int classID;
    const char* name;
    int baseClassID;   // -1: none (Object)
    bool isAbstract;
};

// The 158 classes in ascending class ID order.
const EngineClassInfo* GetEngineClassList(size_t* count);
// Null for IDs that name no class.
const EngineClassInfo* FindEngineClassInfo(int classID);

// The four phase callbacks of one class, as recorded with RegisterClassCallbacks.
struct EngineClassCallbacks
{
    ClassCallback registration;
    ClassCallback initialization;
    ClassCallback postInitialization;
    ClassCallback cleanup;
};

// One engine class of a module with its phase callbacks (registration required).
struct ModuleClassEntry
{
    int classID;
    EngineClassCallbacks callbacks;
};

// The object model's own classes (Object, GameObject, Component, the manager
// bases, EditorExtension, NamedObject, TagManager): always linked.
std::span<const ModuleClassEntry> GetObjectModelClasses();

// Records the callback set of every class of the list. Classes whose code is linked record their
// own set; the others record a registration that enters their ID, name and base
// with no factory, so the registry and the derivation matrix know every class
// and producing one answers null until its module is built.
void RegisterAllEngineClasses();

// Registers a class of the list by its ID with its bases first: the linked
// class's own registration, else the name-only one.
void RegisterEngineClassByID(int classID);

// Links a class of the list whose code lives in a module above the object model
// (scene, scripting, ...): RegisterAllEngineClasses then records these callbacks
// instead of the name-only registration. InitializeEngine links the classes of
// every started module before it calls RegisterAllEngineClasses.
void LinkEngineClass(int classID, const EngineClassCallbacks& callbacks);
