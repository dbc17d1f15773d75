// SkinnedCloth (class 163): the mesh of the SkinnedMeshRenderer on the same
// game object behaving as cloth held near its skinned pose. Each frame the
// renderer skins the mesh and hands the vertices over (AfterSkinning), the
// cloth simulates in a cloth scene on a job worker, and the results go into
// the renderer's buffers (AfterSimulation). Per-vertex coefficients limit how
// far each vertex may leave its skinned position; the root's motion adds
// inertia.
#pragma once

#include <vector>
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Physics/Cloth.h"

class SkinnedMeshRenderer;

// One vertex's limits (serialized "ClothConstrainCoefficients", 16 bytes, the
// script's ClothSkinningCoefficient).
struct ClothConstrainCoefficients
{
    float maxDistance = 0.05f;
    float maxDistanceBias = 0.0f;
    float collisionSphereRadius = 0.5f;
    float collisionSphereDistance = 0.0f;

    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(maxDistanceBias, "maxDistanceBias");
        transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};
static_assert(sizeof(ClothConstrainCoefficients) == 16, "scripts copy the records byte for byte");

class SkinnedCloth : public Cloth
{
    DECLARE_ENGINE_CLASS(SkinnedCloth, Cloth)

public:
    SkinnedCloth(MemLabelId label, ObjectCreationMode mode);
    ~SkinnedCloth() override;

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // Advance by the frame's delta time.
    void LateUpdate() override;
    // Inertia of the root and the fading of the limits over the time.
    void Advance(float deltaTime);
    void AddToManager() override;
    void RemoveFromManager() override;
    void SetEnabled(bool enabled) override;
    void Create() override;
    void Release() override;
    void AfterSimulation() override;

    // The skinned vertices (one per render vertex, the stride apart) as the
    // constraints; remembers the buffers for this frame's results.
    void AfterSkinning(void* positions, void* normals, void* tangents, int stride);

    const std::vector<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    // The same length as the vector, copied over it.
    void SetCoefficients(const ClothConstrainCoefficients* coefficients);
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldVelocityScale(float scale) { m_WorldVelocityScale = scale; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    void SetWorldAccelerationScale(float scale) { m_WorldAccelerationScale = scale; }
    // Fades the limits in (enabling the component) or out (then it disables itself).
    void SetEnabledFading(bool enabled, float interpolationTime);
    float GetFade() const { return m_Fade; }
    float GetFadeTarget() const { return m_FadeTarget; }

private:
    SkinnedMeshRenderer* GetRenderer() const;
    Vector3f RootPosition() const;
    void ApplyCoefficients();
    void LinkRenderer(bool linked);

    float m_Fade = 0.0f;
    float m_FadeTarget = 1.0f;
    float m_FadeTime = 0.1f;
    bool m_FirstFrame = true;
    uint8_t* m_OutPositions = nullptr;
    uint8_t* m_OutNormals = nullptr;
    uint8_t* m_OutTangents = nullptr;
    int m_OutStride = 0;
    Matrix3x3f m_InverseRootRotation;
    Vector3f m_LastRootPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_LastRootVelocityNeg = Vector3f(0.0f, 0.0f, 0.0f);
    float m_WorldVelocityScale = 0.5f;
    float m_WorldAccelerationScale = 1.0f;
    BehaviourListNode m_LateUpdateNode;
    // The renderer that skins for this cloth, by ID: either may go first.
    InstanceID m_LinkedRenderer = 0;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
};
