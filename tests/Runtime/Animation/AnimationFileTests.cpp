// Clips and Animation components described for the data writer, loaded like
// level data and played on a three-level hierarchy: the sampled poses match the
// reference computed with numpy from the stored clip (make_animation_reference.py).
#include <cmath>
#include <fstream>
#include <sstream>
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Instantiate.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/Runtime/Animation/AnimationTestEnvironment.h"
#include "tests/Support/DataFolderTest.h"

namespace
{
// Time, arm position x, hand rotation x, y, z, w: the stored clip decoded by the
// independent Python reader and evaluated with numpy in double precision.
const double kReference[][6] = {
#include "tests/Runtime/Animation/AnimationReference.inc"
};

std::string ReadDescription()
{
    std::ifstream file(NORVA_ANIMATION_TEST_DIR "/ThreeLevelClip.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class AnimationFileTest : public DataFolderTest
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(StartAnimationEngine()); }

    template<class T>
    T* Load(const char* file, int32_t pathID)
    {
        Object* object = DereferencePPtr(GetPersistentManager().GetInstanceIDFromPathAndLocalID(file, pathID));
        return object != nullptr && IsDerivedFromClassID(object->GetClassID(), T::GetClassIDStatic()) ? static_cast<T*>(object)
                                                                                                      : nullptr;
    }
};
}

TEST_F(AnimationFileTest, AStoredClipAnimatesAThreeLevelHierarchy)
{
    Write(ReadDescription());
    AnimationClip* clip = Load<AnimationClip>("level0", 20);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetTimeRange(), std::make_pair(0.0f, 2.0f));
    ASSERT_EQ(clip->GetEvents().size(), 1u);
    EXPECT_EQ(clip->GetEvents()[0].functionName, "Reached");
    Animation* stored = Load<Animation>("level0", 3);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetCullingType(), int(kCullingBasedOnRenderers)); // 3 reads as 1
    EXPECT_TRUE(stored->GetPlayAutomatically());

    GameObject* body =
        static_cast<GameObject*>(InstantiateObject(stored->GetGameObject(), Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity()));
    ASSERT_NE(body, nullptr);
    Animation& animation = *static_cast<Animation*>(body->QueryComponentImplementation(kClassAnimation));
    animation.SetCullingType(kCullingAlwaysAnimate);
    Transform& root = *static_cast<Transform*>(body->QueryComponentImplementation(kClassTransform));
    Transform& arm = *root.GetChild(0);
    Transform& hand = *arm.GetChild(0);
    // Played on its instance's awake (play automatically is on by default).
    ASSERT_TRUE(animation.IsPlaying("Wave"));

    TimeManager* time = GetTimeManagerPtr();
    const double t0 = time != nullptr ? time->GetActiveTime().curTime : 0.0;
    for (const auto& row : kReference)
    {
        const double t = row[0];
        SCOPED_TRACE(t);
        animation.AdvanceAndApply(t0 + t);
        EXPECT_NEAR(arm.GetLocalPosition().x, row[1], 1e-5);
        EXPECT_EQ(arm.GetLocalPosition().y, 0.0f);
        const Quaternionf q = hand.GetLocalRotation();
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(q[c], row[2 + c], 1e-5);
        EXPECT_EQ(root.GetLocalPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    }
    DestroyObjectHighLevel(body, true);
}
