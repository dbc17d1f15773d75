// The legacy animation tests' fixture.
#include "tests/Runtime/Animation/AnimationTestEnvironment.h"

#include "Runtime/Animation/AnimationEventInvocation.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tests/Support/EngineOnce.h"

void (*AnimationTest::s_Handler)(AnimationEvent& event, AnimationState* state) = nullptr;

namespace
{
bool RecordEvent(AnimationEvent& event, AnimationState* state, Object&)
{
    AnimationTest::Fired().push_back({event.functionName, event.time, state});
    if (AnimationTest::s_Handler != nullptr)
        AnimationTest::s_Handler(event, state);
    return true;
}
}

bool StartAnimationEngine() { return InitializeEngineOnce(EngineOptions()); }

std::vector<FiredEvent>& AnimationTest::Fired()
{
    static std::vector<FiredEvent> fired;
    return fired;
}

void AnimationTest::SetUp()
{
    Fired().clear();
    s_Handler = nullptr;
    SetAnimationEventInvoker(&RecordEvent);
}

void AnimationTest::TearDown()
{
    SetAnimationEventInvoker(nullptr);
    s_Handler = nullptr;
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
    {
        Object* object = FindObjectByInstanceID(*it);
        if (object == nullptr)
            continue;
        if (object->GetClassID() == kClassGameObject)
            DestroyObjectHighLevel(object, true);
        else
            DestroyObject(object);
    }
    m_Made.clear();
}

GameObject& AnimationTest::MakeGameObject(const char* name, const std::vector<const char*>& components)
{
    GameObject* gameObject = CreateGameObject(name, components);
    m_Made.push_back(gameObject->GetInstanceID());
    return *gameObject;
}

Animation& AnimationTest::MakeAnimation(const char* name)
{
    GameObject& gameObject = MakeGameObject(name, {"Transform", "Animation"});
    return *static_cast<Animation*>(gameObject.QueryComponentImplementation(kClassAnimation));
}

Transform& AnimationTest::MakeChild(Transform& parent, const char* name)
{
    GameObject& child = MakeGameObject(name, {"Transform"});
    Transform& transform = *static_cast<Transform*>(child.QueryComponentImplementation(kClassTransform));
    transform.SetParent(&parent);
    return transform;
}

Transform& AnimationTest::TransformOf(Component& component)
{
    return *static_cast<Transform*>(component.GetGameObject().QueryComponentImplementation(kClassTransform));
}

AnimationClip& AnimationTest::MakeClip(const char* name, int wrapMode)
{
    AnimationClip& clip =
        *static_cast<AnimationClip*>(ProduceObject(kClassAnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip.SetName(name);
    clip.SetWrapMode(wrapMode);
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    m_Made.push_back(clip.GetInstanceID());
    return clip;
}

AnimationCurve AnimationTest::LinearCurve(const std::vector<std::pair<float, float>>& keys)
{
    std::vector<Keyframe> made;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        Keyframe key(keys[i].first, keys[i].second);
        const size_t a = i == 0 ? 0 : i - 1;
        const size_t b = i + 1 < keys.size() ? i + 1 : i;
        if (a != b)
            key.inSlope = key.outSlope = (keys[b].second - keys[a].second) / (keys[b].first - keys[a].first);
        made.push_back(key);
    }
    AnimationCurve curve;
    curve.Assign(made.data(), made.data() + made.size());
    return curve;
}

void AnimationTest::AddPositionX(AnimationClip& clip, const std::string& path, const std::vector<std::pair<float, float>>& keys)
{
    AnimationCurve curve = LinearCurve(keys);
    clip.SetCurve(path, kClassTransform, PPtr<MonoScript>(), "localPosition.x", &curve);
}

void AnimationTest::Attach(Animation& animation, AnimationClip& clip) { animation.AddClip(&clip, clip.GetName()); }
