// Skybox (class 45): a camera's own sky material, used instead of the scene's
// when the component is enabled; and the drawing of a sky material around a
// camera (six textured faces, or one cube for any other pass count).
#pragma once

#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Scene/Behaviour.h"

class Camera;
class Material;

class Skybox : public Behaviour
{
    DECLARE_ENGINE_CLASS(Skybox, Behaviour)

public:
    Skybox(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()
    // The camera looks the component up when it clears: no manager.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    Material* GetMaterial() const;
    void SetMaterial(Material* material);

private:
    PPtr<Material> m_CustomSkybox;
};

// Draws the sky with the material (nothing for null) after the camera's view
// matrix is on the device; the device matrices are kept.
void DrawSkybox(Material* material, const Camera& camera);

// The sky cube's 24 vertices (x, y, z, u, v), six faces of four, face i drawn by
// pass i of a six-pass sky shader.
extern const float kSkyboxVertices[24][5];
