// The module interfaces: one abstract class per optional module, whose object
// the module stores in its hook slot when it starts (IAudioSlot().Fill(...)).
// A null interface means the module is absent; every caller tests the pointer
// first. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <vector>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "Runtime/Objects/ModuleRegistry.h"

class Object;

// Interfaces derived from it cannot be copied.
class NonCopyable
{
public:
    NonCopyable() = default;
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
};

class AudioClip;
class AudioCustomFilter;
class AudioDownload;
class MonoBehaviour;
namespace AudioKit
{
class DSP;
}

// The operations the core calls come first, in their slot order; the module's
// own operations follow (the defaults answer for a module without them).
class IAudio
{
public:
    virtual ~IAudio() {}
    virtual void SetPause(bool pause) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    // A clip reading the download (null when it cannot); the download's own
    // audio-clip bindings call these.
    virtual AudioClip* CreateAudioClipFromWWW(AudioDownload&, bool /*is3D*/, bool /*stream*/, bool /*compressed*/,
                                              int /*audioType*/)
    {
        return nullptr;
    }
    virtual AudioClip* CreateAudioClipOGGFromWWW(AudioDownload&) { return nullptr; }
    virtual bool IsFormatSupportedByPlatform(const char* /*extension*/) { return false; }
    // Script components' filters.
    virtual AudioKit::DSP* GetOrCreateFilterDSP(AudioCustomFilter*) { return nullptr; }
    virtual AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour*) { return nullptr; }
    virtual AudioKit::DSP* GetFilterDSP(AudioCustomFilter*) { return nullptr; }
    virtual void SetBypassOnDSP(AudioKit::DSP*, bool /*bypass*/) {}
    virtual void AwakeAudioManager(int /*mode*/) {}
};

// The 3D physics module as other modules reach it. Kit objects and physics
// components are passed as opaque pointers: only the module knows them.
class CapsuleCollider;
class Collider;
class MemoryStream;
class Mesh;
class MeshCollider;
class NxConvexMesh;
class NxHeightField;
class NxHeightFieldDesc;
class NxTriangleMesh;
class PhysicMaterial;
class Rigidbody;
class SkinnedCloth;
template<class T>
class PPtr;

struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

class IPhysics : public NonCopyable
{
public:
    virtual ~IPhysics() {}
    virtual void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) = 0;
    virtual void GetRigidbodyState(Rigidbody& body, RigidbodyState& state) = 0;
    virtual Vector3f GetRigidbodyVelocity(Rigidbody& body) = 0;
    virtual Vector3f GetGravity() = 0;
    // A kit convex mesh (convex) or triangle mesh read from a cooked stream; null when refused.
    virtual void* CreateNxMeshFromNxStream(bool convex, MemoryStream& stream) = 0;
    virtual void ReleaseNxTriangleMesh(NxTriangleMesh& mesh) = 0;
    virtual void ReleaseNxConvexMesh(NxConvexMesh& mesh) = 0;
    virtual void SetCapsuleColliderHeight(CapsuleCollider& collider, float height) = 0;
    // The script Collision a collision message's record (message data) stands for.
    virtual ScriptingObjectPtr ConvertContactToScript(const void* record) = 0;
    virtual PPtr<PhysicMaterial> GetColliderSharedMaterial(Collider& collider) = 0;
    virtual PPtr<Mesh> GetMeshColliderSharedMesh(MeshCollider& collider) = 0;
    // Cooks the mesh scaled by the transform into the stream (scale flags 0x4:
    // mirrored); false when cooking fails.
    virtual bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, int scaleFlags, MemoryStream& stream) = 0;
    // Cooked and made into a kit mesh at once; null when cooking fails.
    virtual void* CreateNxMeshFromMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, int scaleFlags) = 0;
    // A new stream the caller owns (DeleteMemoryStream), holding what was cooked.
    virtual MemoryStream* CookMeshToNewStream(Mesh& mesh, bool convex) = 0;
    virtual void DeleteMemoryStream(MemoryStream* stream) = 0;
    // The skinned-mesh renderer skinned the cloth's mesh into these buffers (one
    // record per vertex, the stride apart; normals and tangents may be null):
    // the cloth takes them as its constraints and writes its results there.
    virtual void SkinnedClothAfterSkinning(SkinnedCloth& cloth, void* positions, void* normals, void* tangents, int stride) = 0;
    // A kit height field made from the description (null without a kit SDK or
    // for a description it refuses), and its release.
    virtual NxHeightField* CreateNxHeightField(const NxHeightFieldDesc&) { return nullptr; }
    virtual void ReleaseNxHeightField(NxHeightField&) {}
};

// Ray casts against the 3D colliders for modules that must not depend on
// physics. A batch may be cast from job workers while the scene does not change.
struct RaycastSegment
{
    float userValue; // the caller's own, not read
    Vector3f start;
    Vector3f end;
};

struct RaycastServiceHit
{
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID;
    // The collider's rigid body, or the collider again when it has none.
    int32_t bodyInstanceID;
};

struct RaycastBatchResult
{
    int segmentIndex;
    RaycastServiceHit hit;
};

class IRaycast : public NonCopyable
{
public:
    virtual ~IRaycast() {}
    // The nearest solid hit of each segment, at most one result per segment,
    // in segment order; answers the number of results.
    virtual int RaycastBatch(const RaycastSegment* segments, int segmentCount, RaycastBatchResult* results, uint32_t layerMask,
                             bool staticOnly) = 0;
    // The ray's direction is of unit length.
    virtual bool RaycastSingle(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastServiceHit& hit) = 0;
};

class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
    virtual void FixedUpdate() = 0;
    virtual void Interpolate() = 0;
};

// The terrain module as the core, the cameras and the physics reach it: the
// enabled terrains, their drawing in each camera's culling, and what
// colliders and height queries need of a terrain's heightmap.
class Heightmap;
class TerrainInstance;
struct SceneNode;

class ITerrainManager : public NonCopyable
{
public:
    virtual ~ITerrainManager() {}
    // The heightmap's physics height field, made on first use; null without physics.
    virtual NxHeightField* GetHeightField(Heightmap& heightmap) = 0;
    // The kit material index of the heightmap's default physic material, 0 without one.
    virtual int GetMaterialIndex(Heightmap& heightmap) = 0;
    virtual Vector3f GetTerrainSize(Heightmap& heightmap) = 0;
    // The height of the terrain data object (false for anything else) placed at
    // the terrain position under the world position; false outside its rectangle.
    virtual bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& worldPosition,
                                       float& height) = 0;
    // Brings every enabled terrain the culling mask sees up to date for the
    // current camera and hands its patches to that camera's intermediate renderers.
    virtual void CullAllTerrains(uint32_t cullingMask) = 0;
    virtual void SetLightmapIndexOnAllTerrains(int lightmapIndex) = 0;
    virtual void AddTerrainAndSetActive(TerrainInstance* terrain) = 0;
    virtual void RemoveTerrain(TerrainInstance* terrain) = 0;
    virtual TerrainInstance* GetActiveTerrain() = 0;
    // The enabled terrains in the order they were enabled.
    virtual const std::list<TerrainInstance*>& GetActiveTerrains() = 0;
    virtual void UnloadTerrainsFromGfxDevice() = 0;
    virtual void ReloadTerrainsToGfxDevice() = 0;
    // Appends the current camera's full-detail tree renderers and their world boxes.
    virtual void CollectTreeRenderers(std::vector<SceneNode>& renderers, std::vector<AABB>& bounds) = 0;
};

// One skinned mesh's skinning matrices, computed by the animation module's job
// from an animator's world-space skeleton pose (filled by the skinned mesh).
struct SkinMatricesJobRecord
{
    const void* skeletonPose; // GetGlobalSkeletonPose's answer
    const uint16_t* boneNodes;
    Matrix4x4f baseMatrix;
    uint32_t boneCount;
    const Matrix4x4f* bindPoses;
    Matrix4x4f* outMatrices;
};

// How a skinned mesh whose bones are not transforms (an animator without its
// transform hierarchy) gets its bones from the animator's avatar skeleton.
// The base answers as a module without animators would.
class IAnimation : public NonCopyable
{
public:
    static constexpr uint16_t kNoNode = 0xFFFF;

    virtual ~IAnimation() {}
    // The animator's evaluated skeleton pose in world space, or null before one exists.
    virtual const void* GetGlobalSkeletonPose(Object& animator) { return nullptr; }
    // The world matrices of the skeleton nodes; without an evaluated pose, those
    // of the avatar's default pose placed at the animator's transform. False
    // without an avatar skeleton (out untouched).
    virtual bool GetBoneMatrices(Object& animator, const uint16_t* nodes, uint32_t count, Matrix4x4f* out) { return false; }
    // The job function taking one SkinMatricesJobRecord: out = base x bone x bind pose.
    virtual int (*GetSkinMatricesJob())(void* record) { return nullptr; }
    // The skeleton node of each bone path hash (kNoNode, and an error, at the
    // first one missing); false for an animator with its transform hierarchy.
    virtual bool CalculateBoneIndices(Object& animator, const uint32_t* pathHashes, uint32_t count, uint16_t* out)
    {
        return false;
    }
};

// How the legacy network layer reads and writes the states of an Animation
// component. A record is 12 bytes: byte 0 the enabled flag (bytes 1-3 left as
// they are), bytes 4-7 the weight, bytes 8-11 the time, as floats.
class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() {}
    // The number of states (made first when the component has none yet).
    virtual int GetNetworkedAnimationStateCount(Object& animation) = 0;
    // At most that many records are written or read.
    virtual void RetrieveNetworkedAnimationState(Object& animation, uint8_t* records, int count) = 0;
    virtual void AssignNetworkedAnimationState(Object& animation, const uint8_t* records, int count) = 0;
};

// One slot per interface, named after it, with its provider module.
HookSlot<IAudio*>& IAudioSlot();                                                 // "audio"
HookSlot<IPhysics*>& IPhysicsSlot();                                             // "physics"
HookSlot<IRaycast*>& IRaycastSlot();                                             // "physics"
HookSlot<IPhysics2D*>& IPhysics2DSlot();                                         // "physics2d"
HookSlot<ITerrainManager*>& ITerrainManagerSlot();                               // "terrain"
HookSlot<IAnimation*>& IAnimationSlot();                                         // "animator"
HookSlot<IAnimationStateNetworkProvider*>& IAnimationStateNetworkProviderSlot(); // "animation"

// The stored interfaces (null when the module is absent or has not started).
inline IAudio* GetIAudio() { return IAudioSlot().Table(); }
inline IPhysics* GetIPhysics() { return IPhysicsSlot().Table(); }
inline IRaycast* GetRaycastInterface() { return IRaycastSlot().Table(); }
inline ITerrainManager* GetITerrainManager() { return ITerrainManagerSlot().Table(); }
inline IAnimation* GetIAnimation() { return IAnimationSlot().Table(); }
inline IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider()
{
    return IAnimationStateNetworkProviderSlot().Table();
}
