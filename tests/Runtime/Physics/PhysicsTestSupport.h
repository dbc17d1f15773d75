// The 3D physics tests' engine and fixture: the real module, game objects made
// the way scripts make them, and the manager's fixed step run by hand.
#pragma once

#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Platform/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Scene/Transform.h"
#include "tests/Support/LogCapture.h"

// Starts the engine once per process (a test failure when it does not start).
void StartPhysicsTestEngine();

class PhysicsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartPhysicsTestEngine(); }
    void SetUp() override;
    // Destroys every game object the test made.
    void TearDown() override;

    // An active game object with a transform and the components, at the position.
    GameObject& Make(const char* name, const std::vector<const char*>& components, const Vector3f& position = Vector3f());
    template<class T>
    static T& Get(GameObject& gameObject)
    {
        return *static_cast<T*>(gameObject.QueryComponentImplementation(T::GetClassIDStatic()));
    }
    template<class T>
    static T* Find(GameObject& gameObject)
    {
        return static_cast<T*>(gameObject.QueryComponentImplementation(T::GetClassIDStatic()));
    }
    static Transform& TransformOf(GameObject& gameObject) { return *static_cast<Transform*>(gameObject.QueryTransform()); }
    // One fixed step of the manager: the main scene, then the poses written back.
    static void Step(float dt = 0.02f);
    static void Run(float seconds, float dt = 0.02f);
    static NxScene& Scene() { return *GetDynamicsScene(); }

    LogCapture m_Log;
    std::vector<InstanceID> m_Made;
};
