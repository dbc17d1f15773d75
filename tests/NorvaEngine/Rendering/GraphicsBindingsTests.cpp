// Graphics' direct device calls from scripts, on the recording device.
#include <gtest/gtest.h>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
class GraphicsBindings : public RenderBindingsTest
{
};

TEST_F(GraphicsBindings, InstancedProceduralDrawNeedsInstancing)
{
    const bool instancing = GetGraphicsCaps().hasInstancing;
    GetGraphicsCaps().hasInstancing = false;
    const std::string result = Run("GraphicsScenarios", "InstancedProceduralWithoutInstancing");
    GetGraphicsCaps().hasInstancing = instancing;
    ASSERT_EQ(result, "");
    EXPECT_EQ(LogCount("Can't do instanced Graphics.DrawProcedural"), 1);
}

TEST_F(GraphicsBindings, RandomWriteTargetsAndVertexLights) { EXPECT_EQ(Run("GraphicsScenarios", "RandomWriteTargets"), ""); }

TEST_F(GraphicsBindings, QueuedMeshDrawsKeepTheirArguments)
{
    GameObject* gameObject = CreateGameObject("QueueCamera", {"Transform", "Camera"});
    Camera& camera = *static_cast<Camera*>(gameObject->QueryComponentImplementation(kClassCamera));
    ASSERT_EQ(Run("GraphicsScenarios", "QueuedDrawMeshes", ObjectToScriptingObject(&camera)), "");
    IntermediateRenderers& frame = GetSceneIntermediateRenderers();
    ASSERT_EQ(frame.GetRendererCount(), 4u);
    auto at = [&](size_t i) { return static_cast<MeshIntermediateRenderer*>(frame.GetSceneNodes()[i].renderer); };

    // Five arguments: sub-mesh 0, shadows cast and received, at the position and rotation.
    MeshIntermediateRenderer& plain = *at(0);
    ASSERT_NE(plain.GetMesh(), nullptr);
    EXPECT_EQ(plain.GetMesh()->GetSubMeshCount(), 2u);
    EXPECT_EQ(plain.GetLayer(), 4);
    EXPECT_EQ(plain.GetSubsetIndex(0), 0);
    EXPECT_TRUE(plain.GetCastShadows());
    EXPECT_TRUE(plain.GetReceiveShadows());
    EXPECT_EQ(plain.GetPropertyBlock(), nullptr);
    const Matrix4x4f& m = plain.GetTransformInfo().worldMatrix;
    EXPECT_EQ(m.GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    // A quarter turn about y takes x to -z.
    EXPECT_NEAR(m.Get(2, 0), -1.0f, 1e-6f);
    EXPECT_NEAR(m.Get(0, 2), 1.0f, 1e-6f);

    // Layer 40 and sub-mesh 5 of two are drawn as 0 and 0.
    EXPECT_EQ(at(1)->GetLayer(), 0);
    EXPECT_EQ(at(1)->GetSubsetIndex(0), 0);

    // The matrix form with its flags and a copy of the block as it was.
    MeshIntermediateRenderer& blocked = *at(2);
    EXPECT_EQ(blocked.GetLayer(), 2);
    EXPECT_EQ(blocked.GetSubsetIndex(0), 1);
    EXPECT_FALSE(blocked.GetCastShadows());
    EXPECT_TRUE(blocked.GetReceiveShadows());
    EXPECT_FLOAT_EQ(blocked.GetTransformInfo().invScale, 0.5f);
    ASSERT_NE(blocked.GetPropertyBlock(), nullptr);
    const uint32_t* shininess = blocked.GetPropertyBlock()->Find(GetFastPropertyNameID("_Shininess"), 1, 1);
    ASSERT_NE(shininess, nullptr);
    EXPECT_EQ(*shininess, 0x3F000000u); // 0.5f

    // Neither mesh nor material: zero bounds, and drawn as nothing.
    EXPECT_EQ(at(3)->GetMesh(), nullptr);
    EXPECT_EQ(at(3)->GetMaterial(0), 0);

    // The camera's own queue.
    ASSERT_EQ(camera.GetIntermediateRenderers().GetRendererCount(), 1u);
    EXPECT_EQ(camera.GetIntermediateRenderers().GetSceneNodes()[0].renderer->GetLayer(), 3);
    frame.Clear(0);
    DestroyObject(gameObject);
}
}
