// Cloth (class 183, abstract): the common base of InteractiveCloth and
// SkinnedCloth. It owns one kit cloth and its cooked mesh, the arrays the kit
// writes simulated particles into and the render arrays the renderers draw,
// the simulation settings both kinds share, the per-step external and random
// acceleration, and the pause logic (a disabled component, an invisible
// renderer). Each kind makes its kit cloth itself (Create).
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Scene/BehaviourManager.h"

class Mesh;
class NxCloth;
class NxClothDesc;
class NxClothMesh;
class NxMeshData;
class NxScene;

class Cloth : public Behaviour
{
    DECLARE_ENGINE_CLASS(Cloth, Behaviour)

public:
    Cloth(MemLabelId label, ObjectCreationMode mode);
    // Releases the kit cloth.
    ~Cloth() override;

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // Re-applies the settings, then makes the kit cloth (active game object) or
    // releases it; a disabled or paused cloth sleeps.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;
    // Disabling pauses (the kit cloth sleeps), enabling ends that pause.
    void SetEnabled(bool enabled) override;
    // Random acceleration into the kit; a changed setting wakes an unpaused cloth.
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Simulation results into the render arrays (the renderer, before drawing).
    virtual void UpdateRenderData();
    virtual void Sleep();
    virtual void Wake();
    virtual void Create() = 0;
    virtual void Release();
    // After a cloth scene's step (on a job worker, skinned cloth only).
    virtual void AfterSimulation() {}

    // Setters log and clamp out-of-range values, note that the cloth should
    // wake when a value changed, and pass the value to the kit cloth.
    float GetBendingStiffness() const { return m_BendingStiffness; }
    void SetBendingStiffness(float stiffness);
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetStretchingStiffness(float stiffness);
    float GetDamping() const { return m_Damping; }
    void SetDamping(float damping);
    float GetThickness() const { return m_Thickness; }
    void SetThickness(float thickness);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool use);
    bool GetSelfCollision() const { return m_SelfCollision; }
    void SetSelfCollision(bool collide);
    // Applied at the next fixed step.
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetExternalAcceleration(const Vector3f& acceleration);
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    void SetRandomAcceleration(const Vector3f& acceleration);

    // +1 pauses, -1 ends a pause; the kit cloth sleeps while any pause is on.
    void ChangePause(bool paused);
    int GetPauseCount() const { return m_PauseCount; }
    bool IsPausedByEngine() const { return m_PausedByEngine; }
    bool GetNeedsWake() const { return m_NeedsWake; }

    NxCloth* GetKitCloth() const { return m_KitCloth; }
    NxScene* GetKitScene() const { return m_KitScene; }
    PPtr<Mesh> GetMeshReference() const { return m_Mesh; }

    // The simulation arrays (positions and normals with the room kept for
    // tearing) and the counts.
    const std::vector<Vector3f>& GetPositionBuffer() const { return m_Positions; }
    const std::vector<Vector3f>& GetNormalBuffer() const { return m_Normals; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetKitVertexCount() const { return m_KitVertexCount; }
    void ResetKitVertexCount() { m_KitVertexCount = 0; }
    const std::vector<uint16_t>& GetDuplicateTable() const { return m_Duplicates; }

    // The render arrays: one entry per render vertex (the simulation arrays
    // when render and simulation vertices are the same).
    uint32_t GetRenderVertexCount() const { return m_RenderVertexCount; }
    uint32_t GetRenderIndexCount() const { return m_RenderIndexCount; }
    const Vector3f* GetRenderPositions() const;
    const Vector3f* GetRenderNormals() const;
    const uint16_t* GetRenderIndices() const;
    const std::vector<ColorRGBA32>& GetColors() const { return m_Colors; }
    std::vector<ColorRGBA32>& GetColors() { return m_Colors; }
    const std::vector<Vector2f>& GetUV0() const { return m_UV0; }
    const std::vector<Vector2f>& GetUV1() const { return m_UV1; }
    const std::vector<Vector4f>& GetTangents() const { return m_Tangents; }

    // The process-wide random generator of the random acceleration, back to
    // its seed (at start-up and after every level load).
    static void ResetRandom();
    static uint32_t NextRandom();
    static void InitializeClass();
    static void CleanupClass();

protected:
    // Reads the mesh into the simulation arrays (welded, with the duplicate
    // table) and the render arrays. toWorld: through the game object's
    // transform. capacityFactor: room for the particles tearing adds.
    bool SetupClothMesh(bool toWorld, bool skinned, int capacityFactor);
    // Null (logged) when the kit refuses it.
    NxClothMesh* CookClothMesh(bool tearable);
    // The shared part of a kit cloth description; false without a cooked mesh.
    bool FillClothDesc(NxClothDesc& desc, bool tearable);
    void FillMeshData(NxMeshData& meshData);
    // The kit cloth made from the description in the scene, or null.
    bool CreateKitCloth(NxScene& scene, const NxClothDesc& desc);
    // Three draws of the generator around the external acceleration.
    Vector3f RandomizedAcceleration() const;
    // False, with the engine's message, for infinity or NaN: the setter keeps its value.
    static bool CheckFinite(float value);
    static bool CheckFinite(const Vector3f& value);
    // The setters' bounds, with the engine's messages: below 0 gives 0, above 1 gives 1.
    static float AtLeastZero(float value);
    static float ClampUnit(float value);
    // Sets or clears kit flag bits (NxClothFlag) of cloth, when there is one.
    static void SetKitFlag(NxCloth* cloth, uint32_t flag, bool on);
    // Stores a setting; a changed one wakes the cloth at its next step.
    template<class T>
    void StoreSetting(T& field, const T& value)
    {
        if (!(value == field))
            m_NeedsWake = true;
        field = value;
    }

    PPtr<Mesh> m_Mesh;
    float m_BendingStiffness = 0.0f;
    float m_StretchingStiffness = 1.0f;
    float m_Damping = 0.0f;
    float m_Thickness = 0.2f;
    bool m_UseGravity = true;
    bool m_SelfCollision = false;
    Vector3f m_ExternalAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_RandomAcceleration = Vector3f(0.0f, 0.0f, 0.0f);

    NxCloth* m_KitCloth = nullptr;
    NxScene* m_KitScene = nullptr;
    int m_PauseCount = 0;
    bool m_PausedByEngine = false;
    bool m_NeedsWake = false;
    // A disabled component's own pause is in m_PauseCount.
    bool m_DisabledPauseCounted = false;

    // Simulation mesh.
    uint32_t m_VertexCount = 0;
    uint32_t m_KitVertexCount = 0;
    uint32_t m_KitIndexCount = 0;
    uint32_t m_KitParentCount = 0;
    uint32_t m_IndexCount = 0;
    uint32_t m_MeshVertexCount = 0; // simulation vertices as the mesh gave them
    std::vector<Vector3f> m_Positions;
    std::vector<Vector3f> m_Normals;
    std::vector<uint16_t> m_Indices;
    std::vector<uint16_t> m_ParentIndices;
    std::vector<uint16_t> m_Duplicates; // render vertex -> simulation vertex, empty when dropped

    // Render mesh.
    uint32_t m_RenderVertexCount = 0;
    uint32_t m_RenderIndexCount = 0;
    uint32_t m_MeshRenderVertexCount = 0;
    std::vector<Vector3f> m_RenderPositions;
    std::vector<Vector3f> m_RenderNormals;
    std::vector<uint16_t> m_RenderIndices;
    std::vector<ColorRGBA32> m_Colors;
    std::vector<Vector2f> m_UV0;
    std::vector<Vector2f> m_UV1;
    std::vector<Vector4f> m_Tangents;

    BehaviourListNode m_FixedUpdateNode;

private:
    // The render vertex that first names the simulation vertex.
    uint32_t FirstRenderVertexOf(uint32_t simulationVertex) const;
    void GrowRenderAttributes(uint32_t count);
};
