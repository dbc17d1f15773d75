// What game objects, managers and the object rules need from parts of the
// engine that live above them (transforms, component rules, destruction, the
// script bridge): one hook slot per concern, filled by its provider module. A built provider must fill its slot (checked at
// start-up); when the provider is not built the slot is absent and callers answer "none".
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Objects/Object.h"

class Component;
class GameObject;
class LazyObjectRef;

// Transform hierarchy (class 4 and 224). Every operation takes the transform component.
struct TransformServices
{
    Component* (*getParent)(Component* transform) = nullptr; // parent transform or null
    int (*getChildCount)(Component* transform) = nullptr;
    Component* (*getChild)(Component* transform, int index) = nullptr;
    // Raw edits used by the single-transform repair; no messages are sent.
    void (*setParentRaw)(Component* transform, Component* parent) = nullptr;
    void (*removeChildAt)(Component* parent, int index) = nullptr;
    void (*setChildAt)(Component* parent, int index, Component* child) = nullptr;
    void (*appendChild)(Component* parent, Component* child) = nullptr;
    void (*clearChildren)(Component* transform) = nullptr; // empties and frees the child list
    // The cached byte: some component of the game object handles transform changes.
    bool (*getHandlesTransformChanged)(Component* transform) = nullptr;
    void (*setHandlesTransformChanged)(Component* transform, bool value) = nullptr;
    Vector3f (*getLocalPosition)(Component* transform) = nullptr;
    Quaternionf (*getLocalRotation)(Component* transform) = nullptr;
    Vector3f (*getLocalScale)(Component* transform) = nullptr;
    void (*setLocalTRSRaw)(Component* transform, const Vector3f& position, const Quaternionf& rotation,
                           const Vector3f& scale) = nullptr;
    void (*markChanged)(Component* transform, int changeBits) = nullptr; // 1 position, 2 rotation, 8 scale
    void (*updateScaleType)(Component* transform) = nullptr;
    void (*setAnchoredPosition)(Component* rectTransform, float x, float y) = nullptr;
    // The child entries in sibling order (resolved or not) and their count, for walks that read
    // many: a resolved entry is the child getChild answers; others go through getChild. Valid
    // until the list changes.
    const LazyObjectRef* (*getChildEntries)(Component* transform, int* count) = nullptr;
    // Moves at every transform edit (links, child lists, poses, caches, listeners).
    const std::atomic<uint64_t>* editCount = nullptr;
    // Moves at every edit of the hierarchy itself (child lists, parent links, transforms made,
    // destroyed or read anew), not at pose or cache changes.
    const std::atomic<uint64_t>* hierarchyEditCount = nullptr;
    // The transform's activation awake would change nothing now: a plain transform whose
    // subtree is settled (nothing pending or listening, caches invalid already).
    bool (*isActivationAwakeQuiet)(Component* transform) = nullptr;
    // The component's deactivation does nothing (a plain transform's): a walk may pass it over.
    bool (*isDeactivationQuiet)(Component* component) = nullptr;
};

// Component adding, the component rules and destruction.
struct ComponentServices
{
    // New component or null with the reason in *error.
    Component* (*addComponent)(GameObject& gameObject, int classID, Object* script, std::string* error) = nullptr;
    // Class IDs that conflict with classID (empty when none).
    const std::vector<int>* (*getConflictingClasses)(int classID) = nullptr;
    // The script-level destroy with its rules; accepts null.
    void (*destroyObjectHighLevel)(Object* object, bool forceDestroy) = nullptr;
};

// The script runtime bridge, one slot per concern, filled by "scripting" while
// the script runtime runs. Script classes and managed objects are the runtime's
// handles, opaque here.

// Script classes, for the component rules.
struct ScriptClassServices
{
    const char* (*getClassName)(ScriptingClassPtr klass) = nullptr;
    const char* (*getClassNamespace)(ScriptingClassPtr klass) = nullptr;
    // True when the class is the parent class or derives from it.
    bool (*isSubclassOf)(ScriptingClassPtr klass, ScriptingClassPtr parent) = nullptr;
    // The script class standing for an engine class (its own or its nearest base's).
    ScriptingClassPtr (*getCommonClass)(int classID) = nullptr;
    ScriptingClassPtr (*findScriptClassByName)(const char* className) = nullptr; // a script's class or null
    // The classes the class's required-component attributes name, in order (null entries kept).
    void (*getRequiredComponentClasses)(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& classes) = nullptr;
    // The class in the ancestry that forbids a second instance per game object, or null.
    ScriptingClassPtr (*getDisallowingParentClass)(ScriptingClassPtr klass) = nullptr;
};

// Script components (class 114) and script assets, for the object rules.
struct ScriptComponentServices
{
    Object* (*findScriptForClass)(ScriptingClassPtr klass) = nullptr;   // registered script asset or null
    ScriptingClassPtr (*getScriptAssetClass)(Object* script) = nullptr; // a script asset's class or null
    int (*getScriptType)(Object* script) = nullptr;                     // -1 without a cache
    bool (*isEditorScript)(Object* script) = nullptr;
    const char* (*getScriptAssetClassName)(Object* script) = nullptr;                   // the asset's class name
    ScriptingClassPtr (*getComponentScriptClass)(Component* scriptComponent) = nullptr; // null when none
    bool (*isScriptComponentDestroying)(Component* scriptComponent) = nullptr;          // its being-destroyed byte
    // Gives a fresh script component the source's script before its data is copied.
    void (*copyScriptFrom)(Component* clone, Component* source) = nullptr;
    // Binds the component to the script asset when one is given, else to the class.
    void (*attachScript)(Component* scriptComponent, Object* script, ScriptingClassPtr klass) = nullptr;
    // "Namespace.Class" of a script component's script (the class name alone without a namespace).
    std::string (*getScriptFullClassName)(Component* scriptComponent) = nullptr;
};

// The script heap, for the unused-asset collection. The walk reports, in
// batches, every managed object it reaches whose class is the filter class or
// derives from it; other script threads stay suspended from begin to end.
struct ScriptHeapServices
{
    void* (*beginHeapWalk)(ScriptingClassPtr filterClass, size_t capacityHint,
                           void (*report)(ScriptingObjectPtr* objects, size_t count, void* userData), void* userData) = nullptr;
    void (*walkHeapFromStatics)(void* walk) = nullptr;
    void (*walkHeapFromObject)(void* walk, ScriptingObjectPtr managedObject) = nullptr;
    void (*endHeapWalk)(void* walk) = nullptr;
    InstanceID (*getInstanceID)(ScriptingObjectPtr wrapper) = nullptr; // 0 for null
    // The enumerator objects of a script component's running coroutines.
    void (*getCoroutineEnumerators)(Component* scriptComponent, std::vector<ScriptingObjectPtr>& enumerators) = nullptr;
    InstanceID (*getScriptReference)(Component* scriptComponent) = nullptr; // its script asset's ID
    void (*callDisableForUnload)(Component* scriptComponent) = nullptr;
};

// Provider "scene" (the transform class initialisation).
HookSlot<TransformServices>& TransformServicesSlot();
// Provider "scene" (the component rules and the script-level destroy).
HookSlot<ComponentServices>& ComponentServicesSlot();
// Provider "scripting", filled while the script runtime runs.
HookSlot<ScriptClassServices>& ScriptClassServicesSlot();
HookSlot<ScriptComponentServices>& ScriptComponentServicesSlot();
HookSlot<ScriptHeapServices>& ScriptHeapServicesSlot();

// The slots' tables (all calls null while a slot is empty or absent).
inline TransformServices& GetTransformServices() { return TransformServicesSlot().Table(); }
inline ComponentServices& GetComponentServices() { return ComponentServicesSlot().Table(); }
inline ScriptClassServices& GetScriptClassServices() { return ScriptClassServicesSlot().Table(); }
inline ScriptComponentServices& GetScriptComponentServices() { return ScriptComponentServicesSlot().Table(); }
inline ScriptHeapServices& GetScriptHeapServices() { return ScriptHeapServicesSlot().Table(); }
