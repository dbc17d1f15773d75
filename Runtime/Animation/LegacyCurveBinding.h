// Legacy curve binding: curves that name their target by text (a transform path
// below the animated object, a class ID, an attribute and for scripts a script)
// become bound targets: an address to write, a kind saying how, and the owner.
#pragma once

#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Core/Memory/HashMap.h"

class AnimationClip;
class GameObject;
class MonoScript;
class Object;
class Transform;
class TypeTree;

struct CurveKey
{
    const char* path = "";      // owned by the clip's curve record
    int32_t classID = -1;       // 21: a material of the object's renderer
    const char* attribute = ""; // owned by the clip's curve record
    const MonoScript* script = nullptr;
    uint32_t hash = 0; // never 0 or 1 for a real key
    uint32_t index = 0;

    // ELF hash of the path XOR 4 XOR that of the attribute; 0 and 1 become 2.
    static void ComputeHash(CurveKey& key);
    // Identity: hash, class, script, path and attribute (the index is the value).
    bool operator==(const CurveKey& other) const;
};

struct CurveKeyHash
{
    uint32_t operator()(const CurveKey& key) const { return key.hash; }
};

enum LegacyBindKind
{
    kUnbound = 0,
    kBindLocalPosition = 1,
    kBindLocalRotation = 2,
    kBindLocalScale = 3,
    kBindFloatField = 5,
    kBindBoolField = 6,
    kBindBlendShapeWeight = 7, // kind word: channel << 4
    kBindGameObjectActive = 8,
    kBindMaterialReference = 9,
    kBindSpriteReference = 10,
    kBindMaterialFloat = 11,                // kind word: property ID << 4
    kBindMaterialVectorComponent = 12,      // and component << 28
    kBindMaterialScaleOffsetComponent = 13, // and component << 28
};

struct CurveTarget
{
    int32_t targetInstanceID = 0;
    void* target = nullptr; // for material kinds: the material index
    uint32_t kindWord = 0;
    uint32_t activeStateMask = 0; // written by the Animation component only
    Object* targetObject = nullptr;

    int GetKind() const { return int(kindWord & 0xFu); }
};

// The keys of one rebuild, each with its target index.
class CurveKeyTable
{
public:
    CurveKeyTable();
    // Sized for 1,024 keys.
    void Prepare();
    // A new key gets the count before it; a present key keeps its index.
    uint32_t Insert(const CurveKey& key);
    // The key's index, or -1.
    int Find(const CurveKey& key);
    size_t Size() const { return m_Map.Size(); }
    DenseHashMap<CurveKey, uint32_t, CurveKeyHash>& Map() { return m_Map; }

private:
    DenseHashMap<CurveKey, uint32_t, CurveKeyHash> m_Map;
};

class LegacyCurveBinder
{
public:
    ~LegacyCurveBinder();
    // True when the kind word is non-zero.
    bool ResolveAttribute(int classID, Object& component, const char* attribute, void*& target, uint32_t& kindWord);
    bool BindCurve(const CurveKey& key, CurveTarget& target, Transform& root);
    // Binds every key into targets[key.index]; collects the topmost animated
    // transforms and the channel mask (1 position, 2 rotation, 8 scale).
    void BindCurves(CurveKeyTable& table, Transform& root, std::vector<CurveTarget>& targets,
                    std::vector<Transform*>& affectedTransforms, int& channelMask);

private:
    std::map<int, TypeTree*> m_Trees;
};

LegacyCurveBinder& GetLegacyCurveBinder();
void CreateLegacyCurveBinder();
void DestroyLegacyCurveBinder();

// Drops the unbound targets and renumbers the keys, unless every key is still bound in place.
void RemoveUnboundCurves(CurveKeyTable& table, std::vector<CurveTarget>& targets);
// True when a write happened.
bool WriteLegacyFloat(const CurveTarget& target, float value);
// Fields written under an object: it gets its awake with mode 16.
void NotifyLegacyFloatWrite(const CurveTarget& target);
// Samples one clip onto a game object without an Animation component.
void SampleAnimationOnGameObject(GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);
// The first component of the class on the game object; for scripts the first
// whose class derives from the script's.
Object* FindComponentForCurve(GameObject& gameObject, int classID, const MonoScript* script);
