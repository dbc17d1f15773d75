// The legacy animation tests' fixture: the engine with the animation module,
// game objects with transforms and Animation components, clips built in code,
// and a recorder for fired animation events.
#pragma once

#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"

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
    // The clip added to the component under its own name.
    static void Attach(Animation& animation, AnimationClip& clip);

    std::vector<InstanceID> m_Made;
};
