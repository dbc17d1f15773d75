// Legacy curve binding: key hashing, the key table, attribute resolution (fixed
// names, materials, blend shapes, then the class's type tree), binding whole
// tables, compaction, the float writer and the one-shot clip sample.
#include "Runtime/Animation/LegacyCurveBinding.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Scene/TransformPathLookups.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
const char kBlendShapePrefix[] = "blendShape.";
LegacyCurveBinder* g_Binder = nullptr;

// Classic ELF string hash: each step shifts by four bits, adds the character and folds the top
// four bits back into bits 4 to 7, so the result stays below 2^28. "ab" gives 0x61, then 0x610 +
// 0x62 = 0x672. Characters are read as signed, so a byte of 0x80 or more adds a negative number;
// reading them as unsigned would change the hash of non-ASCII text.
uint32_t ElfHash(const char* text)
{
    uint32_t h = 0;
    for (const signed char* c = reinterpret_cast<const signed char*>(text); *c != 0; ++c)
    {
        h = (h << 4) + uint32_t(int32_t(*c));
        const uint32_t g = h & 0xF0000000u;
        h ^= g ^ (g >> 24);
    }
    return h;
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Builds one of the table's two reserved keys. The other fields keep their defaults, so the hash
// alone tells the empty marker from the deleted one.
CurveKey MarkerKey(uint32_t hash)
{
    CurveKey key;
    key.hash = hash;
    return key;
}

// Class 21: "[index]." prefix, property name, then an optional component selector.
bool ResolveMaterialAttribute(const char* attribute, void*& target, uint32_t& kindWord)
{
    // For "[2]._Color.g" the index becomes 2, rest points at "_Color.g", the property is "_Color"
    // and the selector g gives component 1. Without a bracket the index stays 0.
    const char* rest = attribute;
    long index = 0;
    if (*rest == '[')
    {
        const char* dot = std::strchr(rest, '.');
        if (dot == nullptr)
            return false;
        index = std::strtol(rest + 1, nullptr, 10);
        // A material slot below 0 names nothing.
        if (index < 0)
            return false;
        rest = dot + 1;
    }
    const char* dot = std::strchr(rest, '.');
    int kind = kBindMaterialFloat;
    int component = 0;
    std::string property;
    if (dot == nullptr)
        property = rest;
    else
    {
        property.assign(rest, dot);
        // The first letter after the dot decides, with r as the exception: it must be the whole
        // selector, so ".rgb" is refused, while a longer word starting with g still passes as
        // component 1.
        const char selector = dot[1];
        const size_t length = std::strlen(attribute);
        const char last = length > 0 ? attribute[length - 1] : '\0';
        kind = kBindMaterialVectorComponent;
        if ((selector == 'r' && dot[2] == '\0') || selector == 'x')
            component = 0;
        else if (selector == 'g' || selector == 'y')
            component = 1;
        else if (selector == 'b' || selector == 'z')
            component = 2;
        else if (selector == 'a' || selector == 'w')
            component = 3;
        else if (selector == 's')
        {
            // Scale takes components 0 and 1, offset takes 2 and 3, and the last character of the
            // attribute picks the axis. "_MainTex.offset.y" has selector o and ends in y, so it is
            // component 3. An ending other than x counts as y.
            kind = kBindMaterialScaleOffsetComponent;
            component = last == 'x' ? 0 : 1;
        }
        else if (selector == 'o')
        {
            kind = kBindMaterialScaleOffsetComponent;
            component = last == 'x' ? 2 : 3;
        }
        else
        {
            target = nullptr;
            kindWord = 0;
            return false;
        }
    }
    const uint32_t propertyID = uint32_t(GetFastPropertyNameID(property.c_str())) & 0xFFFFFFu;
    // The slot number is stored in the pointer itself, which must not be dereferenced. Slot 0
    // makes it null, so whether a curve is bound has to be read from the kind word and not from
    // target.
    target = reinterpret_cast<void*>(intptr_t(index));
    // The component sits in bits 28 to 31, the property ID in bits 4 to 27 and the kind in bits 0
    // to 3. Component 2, property 0x12 and kind 12 pack to 0x2000012C; WriteLegacyFloat takes them
    // apart with the same shifts.
    kindWord = uint32_t(component) << 28 | propertyID << 4 | uint32_t(kind);
    return true;
}

void ClearAnimatedMarks(Transform& transform, std::set<Transform*>& marks)
{
    marks.erase(&transform);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            ClearAnimatedMarks(*child, marks);
}

// Stops at the first marked transform on each branch, so a marked descendant of a marked transform
// is not listed. With A and A/B marked, out receives A alone.
void CollectAnimatedTransforms(Transform& transform, const std::set<Transform*>& marks, std::vector<Transform*>& out)
{
    if (marks.count(&transform) != 0)
    {
        out.push_back(&transform);
        return;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectAnimatedTransforms(*child, marks, out);
}

// Interpolating between quaternion keys does not preserve unit length, hence the division. Below
// 1e-5 the direction carries no meaning and dividing could give non-finite values, so the identity
// is used.
Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    return length < 1e-5f ? Quaternionf::identity() : q / length;
}
}

void CurveKey::ComputeHash(CurveKey& key)
{
    // Class and script stay out of the hash, so curves with the same path and attribute on
    // different classes collide and operator== separates them. An empty path with attribute "ab"
    // gives 0 ^ 4 ^ 0x672 = 0x676.
    uint32_t hash = ElfHash(key.path) ^ 4u ^ ElfHash(key.attribute);
    // 0 and 1 belong to the table's empty and deleted markers, so a real key must not carry
    // either.
    key.hash = hash < 2 ? 2 : hash;
}

bool CurveKey::operator==(const CurveKey& other) const
{
    // Strings compare by content, because equal keys can come from different curve records with
    // their own buffers. The cheap tests come first and spare the string compares when they
    // differ.
    return hash == other.hash && classID == other.classID && script == other.script && std::strcmp(path, other.path) == 0 &&
           std::strcmp(attribute, other.attribute) == 0;
}

CurveKeyTable::CurveKeyTable()
    : m_Map(0)
{
}

// Has to run before the first Insert or Find: the map needs both marker keys to tell free and
// erased slots from used ones.
void CurveKeyTable::Prepare()
{
    m_Map.SetEmptyKey(MarkerKey(0));
    m_Map.SetDeletedKey(MarkerKey(1));
    m_Map.ResizeDelta(1024);
}

// The caller must have run ComputeHash on the key, since the map hashes by that field. The stored
// key copies the path and attribute pointers, not the text, so the clip's records must outlive the
// table's use of them. Inserting A, B, A into an empty table returns 0, 1, 0.
uint32_t CurveKeyTable::Insert(const CurveKey& key)
{
    auto found = m_Map.Find(key);
    if (found != m_Map.end())
        return found->second;
    const uint32_t index = uint32_t(m_Map.Size());
    CurveKey stored = key;
    stored.index = index;
    m_Map.Insert(stored, index);
    return index;
}

int CurveKeyTable::Find(const CurveKey& key)
{
    auto found = m_Map.Find(key);
    return found != m_Map.end() ? int(found->second) : -1;
}

// The binder owns the cached trees. Script trees are not among them, as ResolveAttribute deletes
// those itself.
LegacyCurveBinder::~LegacyCurveBinder()
{
    for (auto& [classID, tree] : m_Trees)
        delete tree;
}

void CreateLegacyCurveBinder()
{
    if (g_Binder == nullptr)
        g_Binder = new LegacyCurveBinder();
}

void DestroyLegacyCurveBinder()
{
    delete g_Binder;
    g_Binder = nullptr;
}

// Creates the binder on first use, and again with an empty tree cache if called after
// DestroyLegacyCurveBinder.
LegacyCurveBinder& GetLegacyCurveBinder()
{
    CreateLegacyCurveBinder();
    return *g_Binder;
}

// Tries the fixed names of the class first and falls back to the type tree, so a transform
// attribute other than the three below, or an unknown blend shape name, still gets a lookup by
// path. For materials the first answer is final. Apart from material slots, the address handed out
// points into a live object, so a binding must not be used once that object is destroyed.
bool LegacyCurveBinder::ResolveAttribute(int classID, Object& component, const char* attribute, void*& target, uint32_t& kindWord)
{
    if (classID == kClassGameObject && std::strcmp(attribute, "m_IsActive") == 0)
    {
        target = &component;
        kindWord = kBindGameObjectActive;
        return true;
    }
    if (classID == kClassTransform)
    {
        Transform& transform = static_cast<Transform&>(component);
        const struct
        {
            const char* name;
            int kind;
            const void* field;
        } fields[] = {
            {"m_LocalPosition", kBindLocalPosition, &transform.GetLocalPosition()},
            {"m_LocalScale", kBindLocalScale, &transform.GetLocalScale()},
            {"m_LocalRotation", kBindLocalRotation, &transform.GetLocalRotation()},
        };
        for (const auto& field : fields)
        {
            if (std::strcmp(attribute, field.name) == 0)
            {
                // The const_cast opens the transform's own member to direct writes that bypass its
                // setters. SampleAnimationOnGameObject therefore calls AwakeFromLoad after each
                // such write.
                target = const_cast<void*>(field.field);
                kindWord = uint32_t(field.kind);
                return true;
            }
        }
    }
    if (classID == kClassMaterial)
        return ResolveMaterialAttribute(attribute, target, kindWord);
    if (classID == kClassSkinnedMeshRenderer && StartsWith(attribute, kBlendShapePrefix))
    {
        Mesh* mesh = static_cast<SkinnedMeshRenderer&>(component).GetMesh();
        const char* name = attribute + std::strlen(kBlendShapePrefix);
        const int channel = mesh != nullptr ? mesh->GetBlendShapeData().GetChannelIndex(name) : -1;
        if (channel >= 0)
        {
            target = &component;
            // The channel sits above the four kind bits: channel 3 gives 3 << 4 | 7 = 55, which
            // WriteLegacyFloat shifts back to 3.
            kindWord = uint32_t(channel) << 4 | uint32_t(kBindBlendShapeWeight);
            return true;
        }
    }

    TypeTree* tree = nullptr;
    auto cached = m_Trees.find(classID);
    if (cached != m_Trees.end())
        tree = cached->second;
    else
    {
        tree = new TypeTree();
        BuildTypeTreeForObject(component, *tree, 0);
        // A cached tree is reused for later components with the same class ID. A script's fields
        // depend on its script and not on the class ID, so its tree is built for each call and
        // deleted below.
        if (classID != kClassMonoBehaviour)
            m_Trees[classID] = tree;
    }
    target = nullptr;
    kindWord = 0;
    const TypeTree* node = FindTypeTreeNodeByPath(*tree, attribute);
    bool accepted = false;
    if (node != nullptr)
    {
        if (classID == kClassMonoBehaviour)
        {
            MonoBehaviour& script = static_cast<MonoBehaviour&>(component);
            ScriptingObjectPtr instance = script.GetInstance();
            if (instance != nullptr)
            {
                const char* begin = reinterpret_cast<const char*>(instance);
                const char* data = static_cast<const char*>(node->m_DirectPtr);
                const int size = GetScriptingClassInstanceSize(GetScriptingObjectClass(instance));
                // A direct pointer counts only inside the instance's own bytes: with a size of 64,
                // a distance of 40 passes and 64 does not. Failing that, a known byte offset is
                // enough.
                accepted = (data >= begin && data - begin < size) || node->m_ByteOffset != -1;
            }
        }
        else
            accepted = node->m_ByteOffset != -1;
    }
    if (accepted)
    {
        // A type outside this list leaves the kind word 0, which makes the function return false.
        // A UInt8 counts as a bool only when its toggle flag is set.
        int kind = kUnbound;
        if (node->m_Type == "float")
            kind = kBindFloatField;
        else if (node->m_Type == "bool" || (node->m_Type == "UInt8" && (node->m_MetaFlag & kToggleMetaFlag) != 0))
            kind = kBindBoolField;
        else if (node->m_Type == "PPtr<Material>")
            kind = kBindMaterialReference;
        else if (node->m_Type == "PPtr<Sprite>")
            kind = kBindSpriteReference;
        if (kind != kUnbound)
        {
            kindWord = uint32_t(kind);
            target = node->m_ByteOffset == -1 ? node->m_DirectPtr
                                              : static_cast<void*>(reinterpret_cast<char*>(&component) + node->m_ByteOffset);
        }
    }
    // node points into this tree, so the delete must stay after the last use of node.
    if (classID == kClassMonoBehaviour)
        delete tree;
    return kindWord != 0;
}

Object* FindComponentForCurve(GameObject& gameObject, int classID, const MonoScript* script)
{
    if (classID != kClassMonoBehaviour)
        return gameObject.QueryComponentImplementation(classID);
    if (script == nullptr)
        return nullptr;
    ScriptingClassPtr wanted = script->GetClass();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
        if (behaviour == nullptr)
            continue;
        ScriptingClassPtr klass = behaviour->GetScriptClass();
        // Derived script classes match too, so a curve made for a base class can bind to a
        // component of a subclass. A null class on either side never matches.
        if (klass != nullptr && wanted != nullptr && (klass == wanted || ScriptingClassIsSubclassOf(klass, wanted)))
            return behaviour;
    }
    return nullptr;
}

// Goes from path to transform, to component, to attribute. target is written only when all steps
// succeed, so after a false return it still holds what the caller put there. The key's hash is not
// read, which lets SampleAnimationOnGameObject pass keys without calling ComputeHash.
bool LegacyCurveBinder::BindCurve(const CurveKey& key, CurveTarget& target, Transform& root)
{
    Transform* transform = key.path[0] == '\0' ? &root : FindRelativeTransformWithPath(root, key.path);
    if (transform == nullptr)
        return false;
    GameObject* gameObject = transform->GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    Object* component = nullptr;
    // Material curves bind to the renderer, because the material itself is fetched by slot at each
    // write.
    if (key.classID == kClassMaterial)
        component = FindComponentForCurve(*gameObject, kClassRenderer, key.script);
    else if (key.classID == kClassGameObject)
        component = gameObject;
    else
        component = FindComponentForCurve(*gameObject, key.classID, key.script);
    if (component == nullptr)
        return false;
    void* address = nullptr;
    uint32_t kindWord = 0;
    if (!ResolveAttribute(key.classID, *component, key.attribute, address, kindWord))
        return false;
    target.targetInstanceID = component->GetInstanceID();
    target.target = address;
    target.kindWord = kindWord;
    target.targetObject = component;
    return true;
}

void LegacyCurveBinder::BindCurves(CurveKeyTable& table, Transform& root, std::vector<CurveTarget>& targets,
                                   std::vector<Transform*>& affectedTransforms, int& channelMask)
{
    targets.resize(table.Size());
    affectedTransforms.clear();
    channelMask = 0;
    std::set<Transform*> marks;
    ClearAnimatedMarks(root, marks);
    for (auto& entry : table.Map())
    {
        const CurveKey& key = entry.first;
        CurveTarget& target = targets[entry.second];
        // BindCurve leaves the target alone on failure, so values from an earlier rebuild are
        // cleared here; kind word 0 then marks the key as unbound.
        target.targetInstanceID = 0;
        target.target = nullptr;
        target.kindWord = 0;
        target.targetObject = nullptr;
        if (!BindCurve(key, target, root) || key.classID != kClassTransform)
            continue;
        marks.insert(static_cast<Transform*>(target.targetObject));
        // The prefix tests accept the whole attribute as well as one with a suffix such as ".x".
        // Position and scale curves together give 1 | 8 = 9.
        if ((channelMask & 2) == 0 && StartsWith(key.attribute, "m_LocalRotation"))
            channelMask |= 2;
        if ((channelMask & 1) == 0 && StartsWith(key.attribute, "m_LocalPosition"))
            channelMask |= 1;
        if ((channelMask & 8) == 0 && StartsWith(key.attribute, "m_LocalScale"))
            channelMask |= 8;
    }
    CollectAnimatedTransforms(root, marks, affectedTransforms);
}

void RemoveUnboundCurves(CurveKeyTable& table, std::vector<CurveTarget>& targets)
{
    if (targets.size() == table.Size())
        return;
    if (table.Size() == 0)
    {
        targets.clear();
        return;
    }
    std::vector<uint32_t> remap(targets.size(), 0);
    std::vector<CurveTarget> kept;
    for (size_t i = 0; i < targets.size(); ++i)
    {
        remap[i] = uint32_t(kept.size());
        if (targets[i].kindWord != 0)
            kept.push_back(targets[i]);
    }
    for (auto& entry : table.Map())
    {
        if (entry.second < remap.size())
        {
            entry.second = remap[entry.second];
            entry.first.index = entry.second;
        }
    }
    targets.swap(kept);
}

// Handles the kinds that one float can drive. Position, rotation, scale and the two reference
// kinds fall to the default and return false without a write.
bool WriteLegacyFloat(const CurveTarget& target, float value)
{
    switch (target.GetKind())
    {
    case kBindFloatField:
        *static_cast<float*>(target.target) = value;
        return true;
    // A value farther than 0.001 from zero counts as on: 0.0005 writes 0 and -0.5 writes 1.
    case kBindBoolField:
        *static_cast<uint8_t*>(target.target) = (value > 0.001f || value < -0.001f) ? 1 : 0;
        return true;
    case kBindGameObjectActive:
        static_cast<GameObject*>(target.targetObject)->SetActive(value > 0.001f || value < -0.001f);
        return true;
    case kBindBlendShapeWeight:
        static_cast<SkinnedMeshRenderer*>(target.targetObject)->SetBlendShapeWeight(int(target.kindWord >> 4), value);
        return true;
    case kBindMaterialFloat:
    case kBindMaterialVectorComponent:
    case kBindMaterialScaleOffsetComponent:
    {
        Renderer* renderer = static_cast<Renderer*>(target.targetObject);
        const intptr_t index = reinterpret_cast<intptr_t>(target.target);
        // The slot number was not checked against the renderer when the curve was bound, and the
        // material count may change later, so the range is tested at each write.
        if (renderer == nullptr || index < 0 || index >= renderer->GetMaterialCount())
            return false;
        // The first write replaces a shared material by the renderer's own copy.
        Material* material = renderer->GetAndInstantiateMaterial(int(index), true);
        if (material == nullptr)
            return false;
        const int propertyID = int((target.kindWord >> 4) & 0xFFFFFFu);
        const int component = int(target.kindWord >> 28);
        if (target.GetKind() == kBindMaterialFloat)
            material->SetFloat(propertyID, value);
        else if (target.GetKind() == kBindMaterialVectorComponent)
            material->SetColorIndexed(propertyID, component, value);
        else
            material->SetTexturePlacementComponent(propertyID, component, value);
        return true;
    }
    default:
        return false;
    }
}

void NotifyLegacyFloatWrite(const CurveTarget& target)
{
    // Comparing the whole word works because these two kinds carry nothing above the kind bits.
    // The other kinds that WriteLegacyFloat handles go through setters on their object instead of
    // a raw memory write.
    if ((target.kindWord == kBindFloatField || target.kindWord == kBindBoolField) && target.targetObject != nullptr)
        NotifyAnimatedObject(*target.targetObject);
}

void SampleAnimationOnGameObject(GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
    const std::pair<float, float> range = clip.GetTimeRange();
    const float wrapped = WrapStateTime(time, range.first, range.second, wrapMode);
    // An Animator on the object samples the clip itself, at the time as given.
    if (Animator* animator = static_cast<Animator*>(gameObject.QueryComponentImplementation(kClassAnimator)))
        if (animator->SampleClip(clip, time))
            return;
    // Reached when there is no Animator or its SampleClip returned false. The curves are then
    // written straight into the objects: rotations, positions, scales, then floats.
    Transform* root = static_cast<Transform*>(gameObject.QueryComponentImplementation(kClassTransform));
    if (root == nullptr)
        return;
    LegacyCurveBinder& binder = GetLegacyCurveBinder();
    for (QuaternionCurve& record : clip.GetRotationCurves())
    {
        // Curves with fewer than two keys are skipped in all the loops here, so the object keeps
        // its current value for them.
        if (record.curve.GetKeyCount() < 2)
            continue;
        CurveKey key{record.path.c_str(), kClassTransform, "m_LocalRotation"};
        CurveTarget target;
        if (!binder.BindCurve(key, target, *root))
            continue;
        *static_cast<Quaternionf*>(target.target) = NormalizeOrIdentity(record.curve.Evaluate(wrapped));
        // The value went into the field directly, past the setters, so this call is what lets the
        // transform react to it.
        target.targetObject->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // Both attributes bind to a Vector3f member of the transform, which is what makes the shared
    // cast in the loop valid.
    const struct
    {
        AnimationClip::Vector3Curves* curves;
        const char* attribute;
    } vectors[] = {{&clip.GetPositionCurves(), "m_LocalPosition"}, {&clip.GetScaleCurves(), "m_LocalScale"}};
    for (const auto& group : vectors)
    {
        for (Vector3Curve& record : *group.curves)
        {
            if (record.curve.GetKeyCount() < 2)
                continue;
            CurveKey key{record.path.c_str(), kClassTransform, group.attribute};
            CurveTarget target;
            if (!binder.BindCurve(key, target, *root))
                continue;
            *static_cast<Vector3f*>(target.target) = record.curve.Evaluate(wrapped);
            target.targetObject->AwakeFromLoad(kDefaultAwakeFromLoad);
        }
    }
    for (FloatCurve& record : clip.GetFloatCurves())
    {
        if (record.curve.GetKeyCount() < 2)
            continue;
        // A script reference that resolves to null makes a script curve fail to bind, and the
        // curve is skipped.
        CurveKey key{record.path.c_str(), record.classID, record.attribute.c_str(), record.script.Resolve()};
        CurveTarget target;
        if (!binder.BindCurve(key, target, *root))
            continue;
        WriteLegacyFloat(target, record.curve.Evaluate(wrapped));
        NotifyLegacyFloatWrite(target);
    }
}
