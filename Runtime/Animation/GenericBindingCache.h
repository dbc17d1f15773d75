// Binding the animator's hashed curve records to scene targets: fields of
// components and scripts found through per-class field tables, the game
// object's active flag, and targets served by registered custom bindings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"

class GameObject;
class Transform;
class TypeTree;
class IAnimationBinding;

enum GenericBindKind
{
    kGenericUnbound = 0,
    kGenericFloatField = 5,
    kGenericBoolField = 6,
    kGenericGameObjectActive = 7,
    kGenericScriptReference = 9,
    kGenericFirstCustomKind = 20,
    kGenericLastCustomKind = 24,
};

// Value types a binding reports; an object-reference binding reports the
// referenced engine class ID instead, and -1 means not bound.
const int kBoolValueType = 100001;
const int kFloatValueType = 100002;

// Custom binding slots of the engine's own bindings.
enum CustomBindingType
{
    kCustomBlendShape = 20,
    kCustomRendererMaterial = 21,
    kCustomRendererMaterialProperty = 22,
    kCustomSpriteRendererSprite = 23,
    kCustomScriptEnabled = 24,
    kCustomBindingSlotCount = 25,
};

struct BoundBinding
{
    intptr_t target = 0; // field address, or a value of the custom binding's choosing
    int32_t kind = kGenericUnbound;
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;

    void* Address() const { return reinterpret_cast<void*>(target); }
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float ReadFloat(const BoundBinding& bound) const = 0;
    virtual void WriteFloat(const BoundBinding& bound, float value) const = 0;
    virtual void WriteObjectReference(const BoundBinding& bound, InstanceID value) const = 0;
    virtual InstanceID ReadObjectReference(const BoundBinding& bound) const = 0;
    virtual bool AttributeToBinding(const std::string& attribute, bool isObjectReference, GenericBinding& out) const = 0;
    // The value type, or -1 when the component offers nothing for the binding.
    virtual int BindToTarget(Object& component, const GenericBinding& binding, BoundBinding& bound) const = 0;
    // The curve attribute that animates the serialized property path of the
    // target, and back from a bound curve; "" where the binding has none.
    virtual std::string PropertyPathToAttribute(Object& target, const std::string& propertyPath) const = 0;
    // Takes the bound curve: what it is bound to (a blend-shape channel's index)
    // is known only once bound.
    virtual std::string AttributeToPropertyPath(const BoundBinding& bound) const = 0;
};

// CRC-32 (the zlib polynomial) of a text, and a running form for joined paths:
// ContinueCrc32(Crc32(a), b) equals Crc32(a + b).
uint32_t Crc32(const char* text);
uint32_t ContinueCrc32(uint32_t crc, const char* text, size_t length);

struct FieldBindingEntry
{
    uint32_t hash = 0;
    int32_t offset = 0;
    int32_t kind = kGenericUnbound;
    int32_t classID = -1;
};

struct FieldTable
{
    ScriptingClassPtr scriptClass = nullptr;
    int32_t classID = 0;
    std::vector<FieldBindingEntry> entries; // ascending by hash
};

class GenericBindingCache
{
public:
    static const int kClassTableCount = 236;

    GenericBindingCache();
    ~GenericBindingCache();

    void RegisterCustomBinding(int classID, int customType, IAnimationBinding* binding);
    IAnimationBinding* GetCustomBinding(int customType) const;
    const std::vector<std::pair<int32_t, int32_t>>& GetRegistrations() const { return m_Registrations; }

    // Float bindings; the caller has cleared the output's kind and target object.
    int BindGeneric(const GenericBinding& binding, Transform& transform, BoundBinding& out);
    int BindObjectReference(const GenericBinding& binding, Transform& transform, BoundBinding& out);

    // The table built for a component class (scripts: per script class), built on first use.
    const FieldTable* GetClassTable(int classID) const;

private:
    int Bind(const GenericBinding& binding, Transform& transform, bool objectReference, BoundBinding& out);
    int BindCustom(const GenericBinding& binding, GameObject& gameObject, BoundBinding& out);
    int BindScriptField(const GenericBinding& binding, GameObject& gameObject, BoundBinding& out);
    int BindComponentField(const GenericBinding& binding, GameObject& gameObject, BoundBinding& out);
    Object* FindScriptComponent(const GenericBinding& binding, GameObject& gameObject) const;

    std::vector<std::pair<int32_t, int32_t>> m_Registrations;
    IAnimationBinding* m_CustomBindings[kCustomBindingSlotCount] = {};
    FieldTable* m_ClassTables[kClassTableCount] = {};
    std::vector<FieldTable*> m_ScriptTables;
    uint32_t m_IsActiveHash;
};

void CreateGenericBindingCache();
void DestroyGenericBindingCache();
GenericBindingCache& GetGenericBindingCache();

// The bindable fields under a type tree's root, ascending by the CRC-32 of their
// dotted paths: float and bool fields at their byte positions (for a script,
// inside its managed object) and a script's direct engine-object references.
void CollectFieldBindings(const TypeTree& root, ScriptingObjectPtr managedObject, std::vector<FieldBindingEntry>& entries);
// A field table of the component's bindable fields.
FieldTable* BuildFieldTable(int classID, ScriptingObjectPtr managedObject, ScriptingClassPtr scriptClass, Object& component);

// True when the caller must notify the target object (NotifyAnimatedObject).
bool WriteGenericFloat(const BoundBinding& bound, float value);
float ReadGenericFloat(const BoundBinding& bound);
bool WriteGenericObjectReference(const BoundBinding& bound, InstanceID value);
InstanceID ReadGenericObjectReference(const BoundBinding& bound);
void NotifyAnimatedObject(Object& object);

const int kMuscleCustomType = 8;
inline bool IsMuscleBinding(const GenericBinding& binding)
{
    return binding.classID == kClassAnimator && binding.customType == kMuscleCustomType;
}
inline bool IsTransformClassID(int classID) { return classID == kClassTransform || classID == kClassRectTransform; }
