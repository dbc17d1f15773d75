// What game objects, managers and the script-facing helpers need from parts of
// the engine that live elsewhere (transforms, component rules, destruction,
// awakening, the script bridge): one hook slot each, filled by its provider
// module. A built provider must fill its slot (checked at start-up); when the
// provider is not built the slot is absent and callers answer "none".
#pragma once

#include <string>
#include <vector>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Objects/Object.h"

class Component;
class GameObject;

// Transform hierarchy (class 4 and 224). Every operation takes the transform component.
struct TransformServices
{
    Component* (*getParent)(Component* transform) = nullptr;                      // parent transform or null
    int (*getChildCount)(Component* transform) = nullptr;
    Component* (*getChild)(Component* transform, int index) = nullptr;
    // Raw edits used by the single-transform repair; no messages are sent.
    void (*setParentRaw)(Component* transform, Component* parent) = nullptr;
    void (*removeChildAt)(Component* parent, int index) = nullptr;
    void (*setChildAt)(Component* parent, int index, Component* child) = nullptr;
    void (*appendChild)(Component* parent, Component* child) = nullptr;
    void (*clearChildren)(Component* transform) = nullptr;                        // empties and frees the child list
    // The cached byte: some component of the game object handles transform changes.
    bool (*getHandlesTransformChanged)(Component* transform) = nullptr;
    void (*setHandlesTransformChanged)(Component* transform, bool value) = nullptr;
    Vector3f (*getLocalPosition)(Component* transform) = nullptr;
    Quaternionf (*getLocalRotation)(Component* transform) = nullptr;
    Vector3f (*getLocalScale)(Component* transform) = nullptr;
    void (*setLocalTRSRaw)(Component* transform, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale) = nullptr;
    void (*markChanged)(Component* transform, int changeBits) = nullptr;          // 1 position, 2 rotation, 8 scale
    void (*updateScaleType)(Component* transform) = nullptr;
    void (*setAnchoredPosition)(Component* rectTransform, float x, float y) = nullptr;
};


// Component adding, the component rules, destruction and creation.
struct ComponentServices
{
    // New component or null with the reason in *error.
    Component* (*addComponent)(GameObject& gameObject, int classID, Object* script, std::string* error) = nullptr;
    // The same by class name.
    Component* (*addComponentByName)(GameObject& gameObject, const char* className, std::string* error) = nullptr;
    // Class IDs that conflict with classID (empty when none).
    const std::vector<int>* (*getConflictingClasses)(int classID) = nullptr;
    // The script-level destroy with its rules; accepts null.
    void (*destroyObjectHighLevel)(Object* object, bool forceDestroy) = nullptr;
    // New game object with the named components, registered and awake.
    GameObject* (*createGameObject)(const char* name, const char* componentClassName) = nullptr;
};

// The script runtime bridge, seen from the script-facing object helpers. A
// managed engine object is passed as an opaque pointer.
struct ScriptingServices
{
    InstanceID (*getInstanceID)(void* wrapper) = nullptr;                 // 0 for null
    Object* (*getCachedPtr)(void* wrapper) = nullptr;
    void* (*objectToScriptingObject)(Object* object) = nullptr;            // wrapper, made on demand
    void* (*scriptingClassFromType)(void* type) = nullptr;                 // null when none
    bool (*isScriptComponentClass)(void* scriptingClass) = nullptr;        // derives from the script component base
    Object* (*findScriptForClass)(void* scriptingClass) = nullptr;         // registered script asset or null
    Object* (*createScriptAssetForClass)(void* scriptingClass) = nullptr;  // new script asset, reset, bound, awake
    const char* (*getScriptingClassName)(void* scriptingClass) = nullptr;
    const char* (*getScriptingClassNamespace)(void* scriptingClass) = nullptr;
    // True when the class is the parent class or derives from it.
    bool (*isSubclassOf)(void* scriptingClass, void* parentClass) = nullptr;
    // The script class standing for an engine class (its own or its nearest base's).
    void* (*getCommonClass)(int classID) = nullptr;

    // Script components (class 114) and script assets, for the component rules.
    void* (*findScriptClassByName)(const char* className) = nullptr;             // a script's class or null
    void* (*getScriptAssetClass)(Object* script) = nullptr;                      // a script asset's class or null
    bool (*isScriptComponentDestroying)(Component* scriptComponent) = nullptr;   // its being-destroyed byte
    // Gives a fresh script component the source's script before its data is copied.
    void (*copyScriptFrom)(Component* clone, Component* source) = nullptr;
    void* (*getComponentScriptClass)(Component* scriptComponent) = nullptr;      // null when none
    int (*getScriptType)(Object* script) = nullptr;                                // -1 without a cache
    bool (*isEditorScript)(Object* script) = nullptr;
    const char* (*getScriptAssetClassName)(Object* script) = nullptr;             // the asset's class name
    // Binds the component to the script asset when one is given, else to the class.
    void (*attachScript)(Component* scriptComponent, Object* script, void* scriptingClass) = nullptr;
    // The classes the script class's required-component attributes name, in order (null entries kept).
    void (*getRequiredComponentClasses)(void* scriptingClass, std::vector<void*>& classes) = nullptr;
    // The class in the ancestry that forbids a second instance per game object, or null.
    void* (*getDisallowingParentClass)(void* scriptingClass) = nullptr;
    // "Namespace.Class" of a script component's script (the class name alone without a namespace).
    std::string (*getScriptFullClassName)(Component* scriptComponent) = nullptr;

    // Unused-asset collection. The script-heap walk reports, in batches, every managed object
    // it reaches whose class is the filter class or derives from it; other script threads
    // stay suspended from begin to end.
    void* (*beginHeapWalk)(void* filterClass, size_t capacityHint,
                           void (*report)(void** objects, size_t count, void* userData), void* userData) = nullptr;
    void (*walkHeapFromStatics)(void* walk) = nullptr;
    void (*walkHeapFromObject)(void* walk, void* managedObject) = nullptr;
    void (*endHeapWalk)(void* walk) = nullptr;
    // The enumerator objects of a script component's running coroutines.
    void (*getCoroutineEnumerators)(Component* scriptComponent, std::vector<void*>& enumerators) = nullptr;
    InstanceID (*getScriptReference)(Component* scriptComponent) = nullptr;     // its script asset's ID
    void (*callDisableForUnload)(Component* scriptComponent) = nullptr;
};

// Provider "scene" (the transform class initialisation).
HookSlot<TransformServices>& TransformServicesSlot();
// Provider "scene" (the component rules and the script-level destroy).
HookSlot<ComponentServices>& ComponentServicesSlot();
// Provider "scripting", filled while the script runtime runs.
HookSlot<ScriptingServices>& ScriptingServicesSlot();

// The slots' tables (all calls null while a slot is empty or absent).
inline TransformServices& GetTransformServices() { return TransformServicesSlot().Table(); }
inline ComponentServices& GetComponentServices() { return ComponentServicesSlot().Table(); }
inline ScriptingServices& GetScriptingServices() { return ScriptingServicesSlot().Table(); }
