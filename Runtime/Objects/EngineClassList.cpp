// The engine class list and RegisterAllEngineClasses.
#include "Runtime/Objects/EngineClassList.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <vector>

#include <algorithm>
#include <utility>
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/TagManager.h"

namespace
{
const EngineClassInfo kEngineClasses[] = {
    { 0, "Object", -1, true },
    { 1, "GameObject", 18, false },
    { 2, "Component", 18, false },
    { 3, "LevelGameManager", 9, true },
    { 4, "Transform", 2, false },
    { 5, "TimeManager", 6, false },
    { 6, "GlobalGameManager", 9, true },
    { 8, "Behaviour", 2, true },
    { 9, "GameManager", 0, true },
    { 11, "AudioManager", 6, false },
    { 12, "ParticleAnimator", 2, false },
    { 13, "InputManager", 6, false },
    { 15, "EllipsoidParticleEmitter", 88, false },
    { 17, "Pipeline", 2, false },
    { 18, "EditorExtension", 0, false },
    { 19, "Physics2DSettings", 6, false },
    { 20, "Camera", 8, false },
    { 21, "Material", 130, false },
    { 23, "MeshRenderer", 25, false },
    { 25, "Renderer", 2, true },
    { 26, "ParticleRenderer", 25, false },
    { 27, "Texture", 130, true },
    { 28, "Texture2D", 27, false },
    { 29, "SceneSettings", 3, false },
    { 30, "GraphicsSettings", 6, false },
    { 33, "MeshFilter", 2, false },
    { 41, "OcclusionPortal", 2, false },
    { 43, "Mesh", 130, false },
    { 45, "Skybox", 8, false },
    { 47, "QualitySettings", 6, false },
    { 48, "Shader", 49, false },
    { 49, "TextAsset", 130, false },
    { 50, "Rigidbody2D", 2, false },
    { 53, "Collider2D", 8, true },
    { 54, "Rigidbody", 2, false },
    { 55, "PhysicsManager", 6, false },
    { 56, "Collider", 2, true },
    { 57, "Joint", 2, true },
    { 58, "CircleCollider2D", 53, false },
    { 59, "HingeJoint", 57, false },
    { 60, "PolygonCollider2D", 69, false },
    { 61, "BoxCollider2D", 53, false },
    { 62, "PhysicsMaterial2D", 130, false },
    { 64, "MeshCollider", 56, false },
    { 65, "BoxCollider", 56, false },
    { 68, "EdgeCollider2D", 53, false },
    { 69, "PolygonColliderBase2D", 53, true },
    { 72, "ComputeShader", 130, false },
    { 74, "AnimationClip", 207, false },
    { 75, "ConstantForce", 8, false },
    { 76, "WorldParticleCollider", 2, false },
    { 78, "TagManager", 6, false },
    { 81, "AudioListener", 180, false },
    { 82, "AudioSource", 180, false },
    { 83, "AudioClip", 130, false },
    { 84, "RenderTexture", 27, false },
    { 87, "MeshParticleEmitter", 88, false },
    { 88, "ParticleEmitter", 2, true },
    { 89, "Cubemap", 28, false },
    { 90, "Avatar", 130, false },
    { 91, "AnimatorController", 93, false },
    { 92, "GUILayer", 8, false },
    { 93, "RuntimeAnimatorController", 130, true },
    { 94, "ScriptMapper", 6, false },
    { 95, "Animator", 8, false },
    { 96, "TrailRenderer", 25, false },
    { 98, "DelayedCallManager", 6, false },
    { 102, "TextMesh", 2, false },
    { 104, "RenderSettings", 3, false },
    { 108, "Light", 8, false },
    { 109, "CGProgram", 49, false },
    { 111, "Animation", 8, false },
    { 114, "MonoBehaviour", 8, false },
    { 115, "MonoScript", 49, false },
    { 116, "MonoManager", 6, false },
    { 117, "Texture3D", 27, false },
    { 119, "Projector", 8, false },
    { 120, "LineRenderer", 25, false },
    { 121, "Flare", 130, false },
    { 122, "Halo", 8, false },
    { 123, "LensFlare", 8, false },
    { 124, "FlareLayer", 8, false },
    { 125, "HaloLayer", 8, false },
    { 126, "NavMeshLayers", 6, false },
    { 127, "HaloManager", 3, false },
    { 128, "Font", 130, false },
    { 129, "PlayerSettings", 6, false },
    { 130, "NamedObject", 18, true },
    { 131, "GUITexture", 133, false },
    { 132, "GUIText", 133, false },
    { 133, "GUIElement", 8, true },
    { 134, "PhysicMaterial", 130, false },
    { 135, "SphereCollider", 56, false },
    { 136, "CapsuleCollider", 56, false },
    { 137, "SkinnedMeshRenderer", 25, false },
    { 138, "FixedJoint", 57, false },
    { 140, "RaycastCollider", 56, false },
    { 141, "BuildSettings", 6, false },
    { 142, "AssetBundle", 130, false },
    { 143, "CharacterController", 56, false },
    { 144, "CharacterJoint", 57, false },
    { 145, "SpringJoint", 57, false },
    { 146, "WheelCollider", 56, false },
    { 147, "ResourceManager", 6, false },
    { 148, "NetworkView", 8, false },
    { 149, "NetworkManager", 6, false },
    { 150, "PreloadData", 130, false },
    { 153, "ConfigurableJoint", 57, false },
    { 154, "TerrainCollider", 56, false },
    { 155, "MasterServerInterface", 6, false },
    { 156, "TerrainData", 130, false },
    { 157, "LightmapSettings", 3, false },
    { 158, "WebCamTexture", 27, false },
    { 160, "InteractiveCloth", 183, false },
    { 161, "ClothRenderer", 25, false },
    { 163, "SkinnedCloth", 183, false },
    { 164, "AudioReverbFilter", 181, false },
    { 165, "AudioHighPassFilter", 181, false },
    { 166, "AudioChorusFilter", 181, false },
    { 167, "AudioReverbZone", 8, false },
    { 168, "AudioEchoFilter", 181, false },
    { 169, "AudioLowPassFilter", 181, false },
    { 170, "AudioDistortionFilter", 181, false },
    { 171, "SparseTexture", 27, false },
    { 180, "AudioBehaviour", 8, true },
    { 181, "AudioFilter", 8, true },
    { 182, "WindZone", 8, false },
    { 183, "Cloth", 8, true },
    { 184, "SubstanceArchive", 130, false },
    { 185, "ProceduralMaterial", 21, false },
    { 186, "ProceduralTexture", 27, false },
    { 191, "OffMeshLink", 8, false },
    { 192, "OcclusionArea", 2, false },
    { 193, "Tree", 2, false },
    { 194, "NavMesh", 130, false },
    { 195, "NavMeshAgent", 8, false },
    { 196, "NavMeshSettings", 3, false },
    { 197, "LightProbes", 130, false },
    { 198, "ParticleSystem", 2, false },
    { 199, "ParticleSystemRenderer", 25, false },
    { 205, "LODGroup", 2, false },
    { 207, "Motion", 130, true },
    { 208, "NavMeshObstacle", 8, false },
    { 212, "SpriteRenderer", 25, false },
    { 213, "Sprite", 130, false },
    { 220, "LightProbeGroup", 8, false },
    { 221, "AnimatorOverrideController", 93, false },
    { 222, "CanvasRenderer", 2, false },
    { 223, "Canvas", 8, false },
    { 224, "RectTransform", 4, false },
    { 225, "CanvasGroup", 8, false },
    { 229, "AnchoredJoint2D", 230, true },
    { 230, "Joint2D", 8, true },
    { 231, "SpringJoint2D", 229, false },
    { 232, "DistanceJoint2D", 229, false },
    { 233, "HingeJoint2D", 229, false },
    { 234, "SliderJoint2D", 229, false },
    { 235, "WheelJoint2D", 229, false },
};

const size_t kEngineClassCount = sizeof(kEngineClasses) / sizeof(kEngineClasses[0]);

// Classes whose code is linked into the object model itself. Modules built on top
// of it (scene, scripting, ...) link theirs with LinkEngineClass.
const ModuleClassEntry kObjectModelClasses[] = {
    { kClassObject, { &RegisterClass_Object, nullptr, nullptr, nullptr } },
    { kClassGameObject, { &GameObject::RegisterClassStatic, InitializeClass_GameObject, nullptr, CleanupClass_GameObject } },
    { kClassComponent, { &Component::RegisterClassStatic, nullptr, nullptr, nullptr } },
    { kClassLevelGameManager, { &LevelGameManager::RegisterClassStatic, nullptr, nullptr, nullptr } },
    { kClassGlobalGameManager, { &GlobalGameManager::RegisterClassStatic, nullptr, nullptr, nullptr } },
    { kClassGameManager, { &GameManager::RegisterClassStatic, nullptr, nullptr, nullptr } },
    { kClassEditorExtension, { &EditorExtension::RegisterClassStatic, nullptr, nullptr, nullptr } },
    { kClassTagManager, { &TagManager::RegisterClassStatic, nullptr, nullptr, nullptr } },
    { kClassNamedObject, { &NamedObject::RegisterClassStatic, nullptr, nullptr, nullptr } },
};

std::vector<ModuleClassEntry>& ModuleLinkedClasses()
{
    static std::vector<ModuleClassEntry> s_Linked;
    return s_Linked;
}

const ModuleClassEntry* FindLinkedClass(int classID)
{
    for (const ModuleClassEntry& linked : kObjectModelClasses)
        if (linked.classID == classID)
            return &linked;
    for (const ModuleClassEntry& linked : ModuleLinkedClasses())
        if (linked.classID == classID)
            return &linked;
    return nullptr;
}

// Enters a class without code: its ID, name, base and abstract flag, no factory.
void RegisterNameOnly(int classID)
{
    const EngineClassInfo* info = FindEngineClassInfo(classID);
    if (info == nullptr || GetClassRTTI(classID) != nullptr)
        return;
    if (info->baseClassID >= 0 && GetClassRTTI(info->baseClassID) == nullptr)
        RegisterEngineClassByID(info->baseClassID);
    RegisterClass(info->classID, info->baseClassID, info->name, 0, nullptr, info->isAbstract);
}

template<int ClassID>
void RegisterNameOnlyCallback()
{
    RegisterNameOnly(ClassID);
}

template<int... IDs>
struct NameOnlyTable
{
    static ClassCallback Get(int classID)
    {
        static const ClassCallback callbacks[] = { &RegisterNameOnlyCallback<IDs>... };
        static const int ids[] = { IDs... };
        for (size_t i = 0; i < sizeof(ids) / sizeof(ids[0]); i++)
            if (ids[i] == classID)
                return callbacks[i];
        return nullptr;
    }
};

template<size_t... I>
NameOnlyTable<(int)I...> MakeNameOnlyTable(std::index_sequence<I...>);
using AllNameOnly = decltype(MakeNameOnlyTable(std::make_index_sequence<kLargestClassIDPlusOne>()));
}

std::span<const ModuleClassEntry> GetObjectModelClasses()
{
    return kObjectModelClasses;
}

const EngineClassInfo* GetEngineClassList(size_t* count)
{
    if (count != nullptr)
        *count = kEngineClassCount;
    return kEngineClasses;
}

const EngineClassInfo* FindEngineClassInfo(int classID)
{
    const EngineClassInfo* end = kEngineClasses + kEngineClassCount;
    const EngineClassInfo* found = std::lower_bound(kEngineClasses, end, classID,
        [](const EngineClassInfo& info, int id) { return info.classID < id; });
    return (found != end && found->classID == classID) ? found : nullptr;
}

void RegisterEngineClassByID(int classID)
{
    if (const ModuleClassEntry* linked = FindLinkedClass(classID))
        linked->callbacks.registration();
    else
        RegisterNameOnly(classID);
}

void LinkEngineClass(int classID, const EngineClassCallbacks& callbacks)
{
    if (FindEngineClassInfo(classID) == nullptr || callbacks.registration == nullptr)
    {
        ErrorString(FormatString("LinkEngineClass: class ID %d is not in the engine class list", classID));
        return;
    }
    for (ModuleClassEntry& linked : ModuleLinkedClasses())
    {
        if (linked.classID == classID)
        {
            linked.callbacks = callbacks;
            return;
        }
    }
    ModuleLinkedClasses().push_back(ModuleClassEntry{ classID, callbacks });
}

void RegisterAllEngineClasses()
{
    for (size_t i = 0; i < kEngineClassCount; i++)
    {
        const int classID = kEngineClasses[i].classID;
        if (const ModuleClassEntry* linked = FindLinkedClass(classID))
        {
            const EngineClassCallbacks& c = linked->callbacks;
            RegisterClassCallbacks(classID, c.registration, c.initialization, c.postInitialization, c.cleanup);
        }
        else
        {
            RegisterClassCallbacks(classID, AllNameOnly::Get(classID), nullptr, nullptr, nullptr);
        }
    }
}
