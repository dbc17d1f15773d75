// The fixture of the camera tests: the engine of CameraTestEngine.h and helpers
// that build game objects with a LOD group and renderers.
#pragma once

#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Renderer.h"
#include "tests/Runtime/Camera/CameraTestEngine.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"

// Starts the engine once per process (a test failure when it does not start).
void StartCameraTestEngine();

class CameraTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartCameraTestEngine(); }
    // Destroys every game object the test made.
    void TearDown() override;

    GameObject& MakeGameObject(const char* name, const std::vector<const char*>& components);
    // A mesh with the given local bounds, destroyed with the test's game objects.
    InstanceID MakeMesh(const AABB& bounds);
    // A game object with a transform and a mesh renderer, optionally drawing a mesh with these bounds.
    MeshRenderer& MakeRenderer(const char* name, bool hasMesh = false,
                               const AABB& bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    // A game object with a transform and a LOD group whose levels have the given heights and renderers.
    LODGroup& MakeGroup(const char* name, const std::vector<float>& heights,
                        const std::vector<std::vector<Renderer*>>& renderers);

    static Transform& TransformOf(Component& component);
    static std::vector<LOD> MakeLODs(const std::vector<float>& heights, const std::vector<std::vector<Renderer*>>& renderers);

    std::vector<InstanceID> m_Made;
};
