// The 2D physics tests' engine and fixture: the real module with a probe
// component that records the 2D messages its game object receives, game
// objects made the way scripts make them, and the fixed step run by hand.
#pragma once

#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Scene/Transform.h"
#include "tests/Support/LogCapture.h"

class Rigidbody2D;
class Collider2D;
class TimeManager;

// A test class on a class ID the engine leaves unused.
#define NORVA_CONTACT_PROBE_CLASSES(X) X(ContactProbe2D, 175, Component, NoFlags)
NORVA_DEFINE_CLASS_TABLE(ContactProbeClassID, NORVA_CONTACT_PROBE_CLASSES)

// One 2D message as a game object received it.
struct ProbeEntry
{
    std::string receiver; // the game object's name
    std::string message;  // "OnCollisionEnter2D", ...
    std::string other;    // the other side's collider's game object
    Vector2f normal;      // collisions: from the other side towards the receiver
    Vector2f relativeVelocity;
    int points = 0;
};

class ContactProbe2D : public Component
{
    DECLARE_ENGINE_CLASS(ContactProbe2D, Component)

public:
    ContactProbe2D(MemLabelId label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }
    DECLARE_OBJECT_SERIALIZE()

    // Its game object takes 2D collision messages, as one with such a script does.
    uint32_t CalculateSupportedMessages() override { return kHasCollision2D; }

    static void InitializeClass();
    // Everything every probe received, in order.
    static std::vector<ProbeEntry>& Log();
};

// Starts the engine once per process (a test failure when it does not start).
void StartPhysics2DTestEngine();

class Physics2DTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartPhysics2DTestEngine(); }
    // Default settings, an empty probe log.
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
    static Transform& TransformOf(GameObject& gameObject) { return *static_cast<Transform*>(gameObject.QueryTransform()); }
    // A box collider of the size on a new game object, with a probe, optionally on a dynamic body.
    GameObject& MakeBox(const char* name, const Vector3f& position, const Vector2f& size, bool dynamic);
    // The manager's fixed update, count times (fixed step 0.02 s).
    static void Step(int count = 1);
    // Probe entries of the message (all receivers), in order.
    static std::vector<ProbeEntry> Received(const std::string& message);

    LogCapture m_Log;
    std::vector<InstanceID> m_Made;
};
