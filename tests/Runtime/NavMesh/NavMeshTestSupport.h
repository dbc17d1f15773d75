// The navigation tests' engine and fixture: the real module, global layers as the
// player makes them, and NavMesh assets made from levels baked with Recast.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "tests/Support/LogCapture.h"

// The tile set of a test level, baked once per process.
const std::vector<uint8_t>& BakedLevel(const std::string& name);

class NavMeshTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    // Layers reset to their defaults.
    void SetUp() override;
    // Destroys every game object and asset the test made.
    void TearDown() override;

    // A NavMesh asset holding the bytes, awoken as a loaded asset is.
    NavMesh& MakeNavMesh(const std::vector<uint8_t>& data);
    NavMesh& MakeLevel(const std::string& name) { return MakeNavMesh(BakedLevel(name)); }
    // The scene's settings in the manager table, pointing at the level: the manager
    // gets its crowd and carving.
    NavMesh& LoadScene(const std::string& level);
    // A settings object in the scene's manager slot, referencing nothing yet.
    NavMeshSettings& MakeSettings();
    // A game object at the position with a component of the class.
    template<class T>
    T& MakeComponent(const char* name, const Vector3f& position, int classID)
    {
        return *static_cast<T*>(MakeComponentObject(name, position, classID));
    }
    static Transform& TransformOf(Component& component)
    {
        return *static_cast<Transform*>(component.GetGameObject().QueryTransform());
    }
    static NavMeshLayers& Layers();
    // Messages of the entries logged so far.
    std::vector<std::string> Messages() const;

    LogCapture m_Log;
    std::vector<InstanceID> m_Made;
    std::vector<InstanceID> m_Objects;

private:
    Object* MakeComponentObject(const char* name, const Vector3f& position, int classID);
};
