// The generic binding cache: field tables built once per class (and per script
// class) from a type tree, the binding rules per class, and value access
// through a bound binding.
#include "Runtime/Animation/GenericBindingCache.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>
#include "Runtime/Animation/LegacyCurveBinding.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// Awake mode of an object whose fields animation wrote directly.
const AwakeFromLoadMode kAnimationWroteFields = AwakeFromLoadMode(16);
// Compared with the type code of a script field, so that only fields of a class type are
// considered as targets for object references.
const int kManagedClassTypeCode = 18;

// Created on first use by GetGenericBindingCache, and owned here until DestroyGenericBindingCache.
GenericBindingCache* g_Cache = nullptr;

bool IsActiveValue(float value) { return value > 0.001f || value < -0.001f; }

// Decides by serialized type whether a curve can drive a node. The flag that forbids animation
// wins over any type.
int GetNodeBindKind(const TypeTree& node)
{
    // Meta flags are already inherited from the parents in the tree.
    if ((node.m_MetaFlag & kNotAnimatableMetaFlag) != 0)
        return kGenericUnbound;
    if (node.m_Type == "float")
        return kGenericFloatField;
    // A UInt8 may be an ordinary small number, so it counts as a bool only when its meta flag
    // marks it as a toggle.
    if (node.m_Type == "bool" || (node.m_Type == "UInt8" && (node.m_MetaFlag & kToggleMetaFlag) != 0))
        return kGenericBoolField;
    return kGenericUnbound;
}

// Walks the tree depth first and hashes each dotted path step by step, so a child continues the
// CRC of its parent. Field "a" with child "b" gets the same hash as the text "a.b". With a managed
// object the offsets are relative to that instance, otherwise to the native object.
void CollectBindableFields(const TypeTree& node, ScriptingObjectPtr managedObject, bool topLevel, uint32_t parentCrc,
                           std::vector<FieldBindingEntry>& entries)
{
    uint32_t crc = topLevel ? 0 : ContinueCrc32(parentCrc, ".", 1);
    crc = ContinueCrc32(crc, node.m_Name.data(), node.m_Name.size());
    const int kind = GetNodeBindKind(node);
    if (managedObject == nullptr)
    {
        // An offset of -1 means that the node has no fixed place in the object, so there is no
        // address to bind.
        if (node.m_ByteOffset != -1 && kind != kGenericUnbound)
            entries.push_back({crc, node.m_ByteOffset, kind, -1});
    }
    else
    {
        ScriptingClassPtr klass = GetScriptingObjectClass(managedObject);
        // The tree holds the address of the live field; subtracting the start of the instance
        // turns it into an offset that fits other instances of the class.
        const ptrdiff_t offset = static_cast<const char*>(node.m_DirectPtr) - reinterpret_cast<const char*>(managedObject);
        // Data stored outside the instance, such as in a separately allocated object, gives an
        // offset outside 0 to the instance size. It is left out, since it would not lie at the
        // same distance in another instance.
        if ((kind == kGenericFloatField || kind == kGenericBoolField) && node.m_DirectPtr != nullptr && offset >= 0 &&
            offset < GetScriptingClassInstanceSize(klass))
            entries.push_back({crc, int32_t(offset), kind, -1});
        else if (topLevel)
        {
            // Reference fields are looked up by name in the script class and only at the top
            // level, because the offset is taken from the class itself.
            ScriptingFieldPtr field = GetScriptingClassField(klass, node.m_Name.c_str());
            if (field != nullptr && GetScriptingTypeCode(GetScriptingFieldType(field)) == kManagedClassTypeCode)
            {
                const int classID = ClassIDForScriptingClass(GetScriptingFieldTypeClass(field));
                // The field's class must map to an engine class other than MonoBehaviour. That
                // class ID is kept in the entry and later becomes the result of binding.
                if (classID != -1 && classID != 0 && classID != kClassMonoBehaviour)
                    entries.push_back({crc, int32_t(GetScriptingFieldOffset(field)), kGenericScriptReference, classID});
            }
        }
    }
    // Children are visited even if the node itself cannot be bound, since a struct may contain
    // floats and bools.
    for (const TypeTree& child : node.m_Children)
        CollectBindableFields(child, managedObject, false, crc, entries);
}

// Finds the entry by hash and turns its offset into an address from base, which must be the start
// of the same kind of object the table was built from. Returns a value type, a class ID for
// references, or -1.
int LookupFieldBinding(const FieldTable& table, const GenericBinding& binding, Object& component, char* base, BoundBinding& out)
{
    // The binary search relies on the order in which CollectFieldBindings left the entries.
    auto found = std::lower_bound(table.entries.begin(), table.entries.end(), binding.attribute,
                                  [](const FieldBindingEntry& entry, uint32_t hash) { return entry.hash < hash; });
    if (found == table.entries.end() || found->hash != binding.attribute)
    {
        out.kind = kGenericUnbound;
        return -1;
    }
    out.target = reinterpret_cast<intptr_t>(base + found->offset);
    out.kind = found->kind;
    out.targetObject = &component;
    // The kind of curve must match the kind of field: a reference curve on a float field, or a
    // float curve on a reference, falls through to the reset below.
    if (binding.isPPtrCurve == 0 && found->kind == kGenericBoolField)
        return kBoolValueType;
    if (binding.isPPtrCurve == 0 && found->kind == kGenericFloatField)
        return kFloatValueType;
    if (binding.isPPtrCurve != 0 && found->kind == kGenericScriptReference)
        return found->classID;
    // Undoes the assignments above, so that a failed binding does not keep an address or object.
    out.target = 0;
    out.kind = kGenericUnbound;
    out.targetObject = nullptr;
    return -1;
}
}

// zlib's crc32 takes the previous result as its start, so hashing "ab" and then "c" equals hashing
// "abc". Zero begins a new hash.
uint32_t ContinueCrc32(uint32_t crc, const char* text, size_t length)
{
    return uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(text), uInt(length)));
}

uint32_t Crc32(const char* text) { return ContinueCrc32(0, text, std::strlen(text)); }

// The root's own name is not part of any path; hashing starts at its children. Sorting comes last
// because LookupFieldBinding searches by hash.
void CollectFieldBindings(const TypeTree& root, ScriptingObjectPtr managedObject, std::vector<FieldBindingEntry>& entries)
{
    for (const TypeTree& field : root.m_Children)
        CollectBindableFields(field, managedObject, true, 0, entries);
    std::sort(entries.begin(), entries.end(),
              [](const FieldBindingEntry& a, const FieldBindingEntry& b) { return a.hash < b.hash; });
}

// The component serves only as a sample from which the layout is read. The caller takes ownership
// of the table; both callers store it in the cache, which deletes it.
FieldTable* BuildFieldTable(int classID, ScriptingObjectPtr managedObject, ScriptingClassPtr scriptClass, Object& component)
{
    TypeTree tree;
    BuildTypeTreeForObject(component, tree, 0);
    FieldTable* table = new FieldTable();
    table->scriptClass = scriptClass;
    table->classID = classID;
    CollectFieldBindings(tree, managedObject, table->entries);
    return table;
}

GenericBindingCache::GenericBindingCache()
    : m_IsActiveHash(Crc32("m_IsActive"))
{
}

// Only the field tables are owned. Custom bindings were handed in by pointer and are left to
// whoever registered them.
GenericBindingCache::~GenericBindingCache()
{
    for (FieldTable* table : m_ClassTables)
        delete table;
    for (FieldTable* table : m_ScriptTables)
        delete table;
}

// The class and type pair is recorded in every case, but the binding gets a slot only if its type
// is in range. A later registration of the same type replaces the earlier pointer.
void GenericBindingCache::RegisterCustomBinding(int classID, int customType, IAnimationBinding* binding)
{
    m_Registrations.emplace_back(classID, customType);
    if (customType >= 0 && customType < kCustomBindingSlotCount)
        m_CustomBindings[customType] = binding;
}

IAnimationBinding* GenericBindingCache::GetCustomBinding(int customType) const
{
    return customType >= 0 && customType < kCustomBindingSlotCount ? m_CustomBindings[customType] : nullptr;
}

// Null means either a class ID out of range or a class whose table has not been built yet.
const FieldTable* GenericBindingCache::GetClassTable(int classID) const
{
    return classID >= 0 && classID < kClassTableCount ? m_ClassTables[classID] : nullptr;
}

int GenericBindingCache::BindGeneric(const GenericBinding& binding, Transform& transform, BoundBinding& out)
{
    return Bind(binding, transform, false, out);
}

int GenericBindingCache::BindObjectReference(const GenericBinding& binding, Transform& transform, BoundBinding& out)
{
    return Bind(binding, transform, true, out);
}

// The order of the checks sets the precedence: custom bindings, then script fields, then the
// refusal of other references. Returns -1 when nothing is bound. Animator curves report a float
// type but leave out as it was.
int GenericBindingCache::Bind(const GenericBinding& binding, Transform& transform, bool objectReference, BoundBinding& out)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return -1;
    if (binding.customType != 0)
        return BindCustom(binding, *gameObject, out);
    if (binding.classID == kClassMonoBehaviour)
        return BindScriptField(binding, *gameObject, out);
    // Other object references are served by custom bindings only.
    if (objectReference)
        return -1;
    // The animator consumes its own curves (parameters, muscles).
    if (binding.classID == kClassAnimator)
        return kFloatValueType;
    if (binding.classID == kClassGameObject)
    {
        // A curve may not switch off the animated object itself.
        if (binding.attribute != m_IsActiveHash || binding.path == 0)
            return -1;
        // No address is needed, because the active flag is read and written through methods of the
        // game object.
        out.target = 0;
        out.kind = kGenericGameObjectActive;
        out.targetObject = gameObject;
        return kBoolValueType;
    }
    return BindComponentField(binding, *gameObject, out);
}

// A script reference that does not resolve to a MonoScript is passed on as null, so the cast is
// made only after the class check.
Object* GenericBindingCache::FindScriptComponent(const GenericBinding& binding, GameObject& gameObject) const
{
    Object* script = binding.script.Resolve();
    const MonoScript* monoScript = script != nullptr && IsDerivedFromClassID(script->GetClassID(), kClassMonoScript)
                                       ? static_cast<MonoScript*>(script)
                                       : nullptr;
    return FindComponentForCurve(gameObject, kClassMonoBehaviour, monoScript);
}

int GenericBindingCache::BindCustom(const GenericBinding& binding, GameObject& gameObject, BoundBinding& out)
{
    // The slot comes from clip data: one past the table binds nothing.
    IAnimationBinding* custom = GetCustomBinding(binding.customType);
    Object* component = binding.classID == kClassMonoBehaviour ? FindScriptComponent(binding, gameObject)
                                                               : gameObject.QueryComponentImplementation(binding.classID);
    if (custom == nullptr || component == nullptr)
        return -1;
    // The binding is prepared in a local copy, so out changes only after BindToTarget has accepted
    // it.
    BoundBinding candidate;
    // The custom type doubles as the kind. It must not equal one of the generic field kinds, or
    // the read and write switches would take it for a plain field.
    candidate.kind = binding.customType;
    candidate.customBinding = custom;
    candidate.targetObject = component;
    const int type = custom->BindToTarget(*component, binding, candidate);
    if (type == -1)
        return -1;
    out = candidate;
    return type;
}

// Script fields live in the managed instance, so a component without one cannot be bound, even if
// its class already has a table.
int GenericBindingCache::BindScriptField(const GenericBinding& binding, GameObject& gameObject, BoundBinding& out)
{
    MonoBehaviour* component = static_cast<MonoBehaviour*>(FindScriptComponent(binding, gameObject));
    ScriptingObjectPtr instance = component != nullptr ? component->GetInstance() : nullptr;
    if (instance == nullptr)
    {
        out.kind = kGenericUnbound;
        return -1;
    }
    ScriptingClassPtr klass = component->GetScriptClass();
    FieldTable* table = nullptr;
    // Tables are keyed by script class, so all components of one class share a single table, built
    // at the first binding.
    for (FieldTable* candidate : m_ScriptTables)
        if (candidate->scriptClass == klass)
            table = candidate;
    if (table == nullptr)
    {
        table = BuildFieldTable(kClassMonoBehaviour, instance, klass, *component);
        m_ScriptTables.push_back(table);
    }
    return LookupFieldBinding(*table, binding, *component, reinterpret_cast<char*>(instance), out);
}

int GenericBindingCache::BindComponentField(const GenericBinding& binding, GameObject& gameObject, BoundBinding& out)
{
    // The class comes from clip data: beyond the table it names nothing.
    if (binding.classID >= kClassTableCount)
        return -1;
    Object* component = gameObject.QueryComponentImplementation(binding.classID);
    if (component == nullptr)
        return -1;
    // Taken by reference, so that building the table also fills the slot and later bindings of the
    // class reuse it.
    FieldTable*& table = m_ClassTables[binding.classID];
    if (table == nullptr)
        table = BuildFieldTable(binding.classID, nullptr, nullptr, *component);
    return LookupFieldBinding(*table, binding, *component, reinterpret_cast<char*>(component), out);
}

void CreateGenericBindingCache()
{
    if (g_Cache == nullptr)
        g_Cache = new GenericBindingCache();
}

// A later GetGenericBindingCache creates a new, empty cache, in which custom bindings have to be
// registered again.
void DestroyGenericBindingCache()
{
    delete g_Cache;
    g_Cache = nullptr;
}

GenericBindingCache& GetGenericBindingCache()
{
    CreateGenericBindingCache();
    return *g_Cache;
}

// Returns true only when a field in memory was written and its value changed. Writes through
// SetActive or a custom binding return false, whatever they did.
bool WriteGenericFloat(const BoundBinding& bound, float value)
{
    switch (bound.kind)
    {
    case kGenericGameObjectActive:
        static_cast<GameObject*>(bound.targetObject)->SetActive(IsActiveValue(value));
        return false;
    case kGenericBoolField:
    {
        uint8_t* field = static_cast<uint8_t*>(bound.Address());
        // The raw byte is compared, so a stored 2 that becomes 1 also counts as a change.
        const uint8_t old = *field;
        *field = IsActiveValue(value) ? 1 : 0;
        return *field != old;
    }
    case kGenericFloatField:
    {
        float* field = static_cast<float*>(bound.Address());
        const float old = *field;
        *field = value;
        // A NaN on either side counts as a change.
        return old != value;
    }
    default:
        // Any other kind ends here, both custom types and unbound curves; without a custom binding
        // the value is dropped.
        if (bound.customBinding != nullptr)
            bound.customBinding->WriteFloat(bound, value);
        return false;
    }
}

// Mirrors WriteGenericFloat: flags come back as 1 or 0, and a curve with no target reads as 0.
float ReadGenericFloat(const BoundBinding& bound)
{
    switch (bound.kind)
    {
    case kGenericGameObjectActive:
        return static_cast<GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    case kGenericBoolField:
        return *static_cast<const uint8_t*>(bound.Address()) != 0 ? 1.0f : 0.0f;
    case kGenericFloatField:
        return *static_cast<const float*>(bound.Address());
    default:
        return bound.customBinding != nullptr ? bound.customBinding->ReadFloat(bound) : 0.0f;
    }
}

bool WriteGenericObjectReference(const BoundBinding& bound, InstanceID value)
{
    if (bound.kind != kGenericScriptReference)
    {
        if (bound.customBinding != nullptr)
            bound.customBinding->WriteObjectReference(bound, value);
        return false;
    }
    ScriptingObjectPtr* field = static_cast<ScriptingObjectPtr*>(bound.Address());
    ScriptingObjectPtr wrapper = ObjectToScriptingObject(FindObjectByInstanceID(value));
    // The comparison has to come before the store, which overwrites the old reference. It compares
    // wrapper identity, not instance IDs.
    const bool changed = *field != wrapper;
    SetScriptingObjectReference(field, wrapper);
    return changed;
}

// An empty script field gives 0, the same result as an unbound curve.
InstanceID ReadGenericObjectReference(const BoundBinding& bound)
{
    if (bound.kind != kGenericScriptReference)
        return bound.customBinding != nullptr ? bound.customBinding->ReadObjectReference(bound) : 0;
    ScriptingObjectPtr wrapper = *static_cast<ScriptingObjectPtr*>(bound.Address());
    return wrapper != nullptr ? GetInstanceIDFromScriptingWrapper(wrapper) : 0;
}

// Field writes go straight to memory, past the object's setters. Calling this after them lets the
// object take up the new values in AwakeFromLoad.
void NotifyAnimatedObject(Object& object) { object.AwakeFromLoad(kAnimationWroteFields); }
