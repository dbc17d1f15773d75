// Clips and Animation components described for the data writer, loaded like
// level data and played on a three-level hierarchy: the sampled poses match the
// curves evaluated here independently, in double precision.
#include <cmath>
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Instantiate.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/Runtime/Animation/AnimationTestEnvironment.h"
#include "tests/Support/DataFolderTest.h"

namespace
{
struct Key
{
    double time, value, slope;
};

// Cubic Hermite between the keys around t (clamped outside them).
double Hermite(const std::vector<Key>& keys, double t)
{
    if (t <= keys.front().time)
        return keys.front().value;
    if (t >= keys.back().time)
        return keys.back().value;
    size_t i = 0;
    while (keys[i + 1].time < t)
        ++i;
    const Key& a = keys[i];
    const Key& b = keys[i + 1];
    const double dt = b.time - a.time;
    const double u = (t - a.time) / dt;
    const double u2 = u * u;
    const double u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * dt * a.slope + (-2 * u3 + 3 * u2) * b.value +
           (u3 - u2) * dt * b.slope;
}

// The arm moves along x; the hand turns about y from identity to a quarter turn and back.
const std::vector<Key> kArmX = {{0, 0, 1}, {1, 2, 0}, {2, 1, -1}};
const double kHalf = std::sqrt(0.5);
const std::vector<Key> kHandY = {{0, 0, 0.5}, {1, kHalf, 0}, {2, 0, -0.5}};
const std::vector<Key> kHandW = {{0, 1, -0.25}, {1, kHalf, 0}, {2, 1, 0.25}};

const char* const kDescription =
    "file level0\n"
    "object AnimationClip Wave id 20\n"
    "  m_SampleRate = 30\n"
    "  m_PositionCurves = [{curve = {m_Curve = [[0, [0, 0, 0], [1, 0, 0], [1, 0, 0]],\n"
    "                                            [1, [2, 0, 0], [0, 0, 0], [0, 0, 0]],\n"
    "                                            [2, [1, 0, 0], [-1, 0, 0], [-1, 0, 0]]]},\n"
    "                       path = Arm}]\n"
    "  m_RotationCurves = [{curve = {m_Curve = [[0, [0, 0, 0, 1], [0, 0.5, 0, -0.25], [0, 0.5, 0, -0.25]],\n"
    "                                            [1, [0, 0.70710678, 0, 0.70710678], [0, 0, 0, 0], [0, 0, 0, 0]],\n"
    "                                            [2, [0, 0, 0, 1], [0, -0.5, 0, 0.25], [0, -0.5, 0, 0.25]]]},\n"
    "                       path = Arm/Hand}]\n"
    "  m_Events = [{time = 1, functionName = Reached}]\n"
    "gameobject Body id 1\n"
    "  m_IsActive = 1\n"
    "component Transform id 2\n"
    "  m_Children = [Arm]\n"
    "component Animation id 3\n"
    "  m_Animation = Wave\n"
    "  m_Animations = [Wave]\n"
    "  m_WrapMode = 1\n"
    "  m_CullingType = 3\n"
    "gameobject Arm id 4\n"
    "  m_IsActive = 1\n"
    "component Transform id 5\n"
    "  m_Father = Body\n"
    "  m_Children = [Hand]\n"
    "gameobject Hand id 6\n"
    "  m_IsActive = 1\n"
    "component Transform id 7\n"
    "  m_Father = Arm\n";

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
    Write(kDescription);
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
    for (double t : {0.1, 0.25, 0.5, 0.9, 1.0, 1.3, 1.75, 1.99})
    {
        SCOPED_TRACE(t);
        animation.AdvanceAndApply(t0 + t);
        EXPECT_NEAR(arm.GetLocalPosition().x, Hermite(kArmX, t), 1e-5);
        EXPECT_EQ(arm.GetLocalPosition().y, 0.0f);
        const double y = Hermite(kHandY, t);
        const double w = Hermite(kHandW, t);
        const double length = std::sqrt(y * y + w * w);
        const Quaternionf q = hand.GetLocalRotation();
        EXPECT_NEAR(q.y, y / length, 1e-5);
        EXPECT_NEAR(q.w, w / length, 1e-5);
        EXPECT_EQ(root.GetLocalPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    }
    DestroyObjectHighLevel(body, true);
}
