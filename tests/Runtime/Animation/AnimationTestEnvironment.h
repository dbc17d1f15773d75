// The legacy animation tests' fixture: the engine with the animation module,
// game objects with transforms and Animation components, clips built in code,
// and a recorder for fired animation events.
#pragma once

#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"

// A test class on a class ID the engine leaves unused: two animatable floats,
// and a count of the awakes animation sends after writing its fields.
#define NORVA_ANIMATION_PROBE_CLASSES(X) X(AnimatedProbe, 175, Component, NoFlags)
NORVA_DEFINE_CLASS_TABLE(AnimatedProbeClassID, NORVA_ANIMATION_PROBE_CLASSES)

class AnimatedProbe : public Component
{
    DECLARE_ENGINE_CLASS(AnimatedProbe, Component)

public:
    AnimatedProbe(MemLabelId label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }
    DECLARE_OBJECT_SERIALIZE()
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    float m_First = 0.0f;
    float m_Second = 0.0f;
    int animatedAwakes = 0;
};

bool StartAnimationEngine();

struct FiredEvent
{
    std::string functionName;
    float time;
    AnimationState* state;
};

class AnimationTest : public ::testing::Test
{
public:
    // Events fired since SetUp (the recorder replaces the script call).
    static std::vector<FiredEvent>& Fired();
    // Called after recording, inside the handler.
    static void (*s_Handler)(AnimationEvent& event, AnimationState* state);
    // Linear keys: each slope the segment's gradient.
    static AnimationCurve LinearCurve(const std::vector<std::pair<float, float>>& keys);

protected:
    static void SetUpTestSuite() { ASSERT_TRUE(StartAnimationEngine()); }
    void SetUp() override;
    // Destroys every object the test made and restores the event invoker.
    void TearDown() override;

    GameObject& MakeGameObject(const char* name, const std::vector<const char*>& components);
    // A game object with a transform and an Animation component.
    Animation& MakeAnimation(const char* name);
    // A child game object with a transform under the parent.
    Transform& MakeChild(Transform& parent, const char* name);
    static Transform& TransformOf(Component& component);
    AnimationClip& MakeClip(const char* name, int wrapMode = 0);
    // A position curve on the path with linear keys (time, x).
    static void AddPositionX(AnimationClip& clip, const std::string& path, const std::vector<std::pair<float, float>>& keys);
    // A clip of the animator: its bindings, how many leading curves are streamed
    // (the rest constant, with these values) and its last human curve (-1: none).
    AnimationClip& MakeAnimatorClip(const std::vector<GenericBinding>& bindings, uint32_t streamed,
                                    const std::vector<float>& constants, int lastHumanCurve = -1);
    // The clip added to the component under its own name.
    static void Attach(Animation& animation, AnimationClip& clip);

    std::vector<InstanceID> m_Made;
};
