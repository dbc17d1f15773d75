// ParticleSystemRenderer (class 199): draws the particles of the game object's
// ParticleSystem, and of descendant systems without a renderer of their own, as
// camera-facing quads, stretched or axis-aligned quads, or mesh instances. The
// geometry is ParticleGeometry; the draw path is ParticleRenderPass.cpp.
#pragma once

#include <vector>
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/Filters/Mesh/MeshUsers.h"

class Mesh;
class ParticleSystem;
class ParticleSystemParticles;
struct ParticleRenderArrays;

enum ParticleRenderMode
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretched = 1,
    kParticleRenderHorizontal = 2,
    kParticleRenderVertical = 3,
    kParticleRenderMesh = 4,
};

enum ParticleSortMode
{
    kParticleSortNone = 0,
    kParticleSortByDistance = 1,
    kParticleSortOldestOnTop = 2,
    kParticleSortYoungestOnTop = 3,
};

class ParticleSystemRenderer : public Renderer
{
    DECLARE_ENGINE_CLASS(ParticleSystemRenderer, Renderer)

public:
    static constexpr int kMaxMeshes = 4;
    typedef std::vector<uint16_t, LabelAllocator<uint16_t, kMemParticles>> MeshIndices;

    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystemRenderer() override;

    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateSceneRegistration() override;
    // Bounds without the transform's scale: the particles live in its scale-free space.
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = m_LocalAABB; }
    float GetSortingDistanceBias() const override { return m_SortingFudge; }
    int GetParticleRenderMode() const override { return m_RenderMode; }
    // One subset: the particles of this renderer's systems.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    // A run of quad-mode particle renderers merged into draws of at most 5333 particles.
    static void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);

    // The system's bounds (centre, extents) in this renderer's space.
    void SetLocalAABB(const AABB& aabb);
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    // Grows out by the bounds of the system and of its renderer-less descendants.
    static void CombineBounds(ParticleSystem& system, MinMaxAABB& out, bool isRoot, ParticleSystemRenderer& root);
    // Mesh mode: the system and the descendants it draws keep an axis per particle.
    static void SetUsesAxisOfRotationRecursive(ParticleSystem& system, bool isRoot);

    // The meshes of the mesh mode again, after loading and after the first is set.
    void UpdateCachedMesh();
    void OnMeshDeleted(Mesh& mesh);
    Mesh* GetCachedMesh(int index) const { return m_CachedMeshes[index]; }
    const MeshIndices& GetCachedMeshIndices(int index) const { return m_CachedMeshIndices[index]; }

    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    int GetSortMode() const { return m_SortMode; }
    void SetSortMode(int mode) { m_SortMode = mode; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    void SetMaxParticleSize(float value) { m_MaxParticleSize = value; }
    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }
    void SetCameraVelocityScale(float value) { m_CameraVelocityScale = value; }
    float GetVelocityScale() const { return m_VelocityScale; }
    void SetVelocityScale(float value) { m_VelocityScale = value; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetLengthScale(float value) { m_LengthScale = value; }
    float GetNormalDirection() const { return m_NormalDirection; }
    void SetNormalDirection(float value) { m_NormalDirection = value; }
    float GetSortingFudge() const { return m_SortingFudge; }
    void SetSortingFudge(float value) { m_SortingFudge = value; }
    PPtr<Mesh> GetMesh(int index) const { return m_Mesh[index]; }
    void SetMesh(int index, PPtr<Mesh> mesh) { m_Mesh[index] = mesh; }

    // Class initialisation: the mesh-deleted message and the batch draw.
    static void InitializeClass();
    static void CleanupClass();

    // Particles drawn per quad chunk (21,332 vertices).
    static constexpr int kMaxParticlesPerDraw = 5333;

    // Draws (dest null) or generates into dest the n particles of the system and
    // its renderer-less descendants.
    void RenderParticles(ParticleSystem& system, const ChannelAssigns& channels, uint8_t* dest, size_t n);

private:
    void RenderMeshParticles(ParticleSystem& system, const ParticleSystemParticles& ps, const ParticleRenderArrays& arrays,
                             const ChannelAssigns& channels, const Matrix4x4f& world, size_t n);

    int32_t m_RenderMode;
    int32_t m_SortMode;
    float m_MaxParticleSize;
    float m_CameraVelocityScale;
    float m_VelocityScale;
    float m_LengthScale;
    float m_SortingFudge;
    float m_NormalDirection;
    Mesh* m_CachedMeshes[kMaxMeshes];
    MeshObjectUserNode m_MeshUserNodes[kMaxMeshes];
    MeshIndices m_CachedMeshIndices[kMaxMeshes];
    PPtr<Mesh> m_Mesh[kMaxMeshes];
    AABB m_LocalAABB;
};

// The number of particles a renderer draws: its system's and those of the
// descendant systems without a renderer.
void CountParticlesRecursive(size_t& count, ParticleSystem& system, bool isRoot);
