// Projector (class 119): casts its material onto the visible objects inside a
// perspective or orthographic volume in front of its transform (blob shadows,
// decals). While enabled it draws at a render-queue position of every camera,
// redrawing each object inside its volume with its material's passes and the
// three projector matrices.
#pragma once

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Serialization/TransferBase.h"

class Material;

class Projector : public Behaviour, public Renderable
{
    DECLARE_ENGINE_CLASS(Projector, Behaviour)

public:
    Projector(MemLabelId label, ObjectCreationMode mode);
    ~Projector() override;

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Class set-up: the old names of two stored fields.
    static void InitializeClass();

    void RenderRenderable(const CullResults& cullResults) override;

    // The render queue the material gives (2000 becomes 2501), 2501 without one.
    int GetRenderQueue() const;
    void GetProjectionMatrix(Matrix4x4f& out) const;

    // The matrices one render uses, before each object's world matrix.
    struct Matrices
    {
        Matrix4x4f texture;  // "_Projector": 0..1 across the volume
        Matrix4x4f distance; // "_ProjectorDistance": x = depth / far
        Matrix4x4f clip;     // "_ProjectorClip": x = (depth - near) / (far - near)
        Matrix4x4f culling;  // projection x z flip x world-to-projector
    };
    void CalculateMatrices(Matrices& out) const;

    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 100.0f;
    float m_FieldOfView = 60.0f;
    float m_AspectRatio = 1.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 10.0f;
    uint32_t m_IgnoreLayers = 0;
    PPtr<Material> m_Material;

private:
    bool m_Registered = false;
};
