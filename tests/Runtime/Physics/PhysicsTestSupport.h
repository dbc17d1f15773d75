// The 3D physics tests' engine and fixture: the real module, game objects made
// the way scripts make them, and the manager's fixed step run by hand.
#pragma once

#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Platform/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Scene/Transform.h"
#include "tests/Support/LogCapture.h"

// A test class on a class ID the engine leaves unused.
#define NORVA_PHYSICS_PROBE_CLASSES(X) X(PhysicsProbe, 175, Component, NoFlags)
NORVA_DEFINE_CLASS_TABLE(PhysicsProbeClassID, NORVA_PHYSICS_PROBE_CLASSES)

// One physics message as a game object received it, as its script would see it.
struct PhysicsProbeEntry
{
    std::string receiver; // the game object's name
    std::string message;  // "OnCollisionEnter", ...
    std::string other;    // trigger: the other collider's game object; collision: the other party's collider's
    bool otherHasBody = false;
    Vector3f relativeVelocity;
    int points = 0;
    std::string thisCollider; // of the first point
    Vector3f normal;          // of the first point
    float force = 0.0f;       // "OnJointBreak"
};

// Its game object takes every physics message, as one with such a script does.
class PhysicsProbe : public Component
{
    DECLARE_ENGINE_CLASS(PhysicsProbe, Component)

public:
    PhysicsProbe(MemLabelId label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }
    DECLARE_OBJECT_SERIALIZE()
    uint32_t CalculateSupportedMessages() override { return kHasCollisionStay | kHasCollisionEnterExit; }

    static void InitializeClass();
    // Everything every probe received, in order.
    static std::vector<PhysicsProbeEntry>& Log();
    // Called after each entry is logged (cleared by the fixture).
    static std::function<void(PhysicsProbe& receiver, const PhysicsProbeEntry& entry)>& OnMessage();
};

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
    // Probe entries of the message (all receivers), in order.
    static std::vector<PhysicsProbeEntry> Received(const std::string& message);

    LogCapture m_Log;
    std::vector<InstanceID> m_Made;
};
