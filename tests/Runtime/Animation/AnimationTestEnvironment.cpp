// The legacy animation tests' fixture.
#include "tests/Runtime/Animation/AnimationTestEnvironment.h"

#include <cstring>
#include "Runtime/Animation/AnimationEventInvocation.h"
#include "Runtime/Animation/Kinemo/ClipMuscleConstant.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tests/Support/EngineOnce.h"

// Static, so it would outlive a test; SetUp and TearDown both reset it to keep one test's handler
// out of the next.
void (*AnimationTest::s_Handler)(AnimationEvent& event, AnimationState* state) = nullptr;

namespace
{
// Stands in for the script call. The event is recorded before the handler runs, so a handler
// already finds it at the end of Fired(). The state is kept as a plain pointer and is valid only
// as long as the state itself.
bool RecordEvent(AnimationEvent& event, AnimationState* state, Object&)
{
    AnimationTest::Fired().push_back({event.functionName, event.time, state});
    if (AnimationTest::s_Handler != nullptr)
        AnimationTest::s_Handler(event, state);
    return true;
}
}

namespace
{
const ModuleClassEntry kProbeClasses[] = {
    EngineClassRow<AnimatedProbe>(),
};
const char* const kProbeDependencies[] = {"animation"};
const ModuleDescription kProbeModule = {
    .name = "animation-probes",
    .dependencies = kProbeDependencies,
    .classes = kProbeClasses,
};
}

template<class TransferFunction>
void AnimatedProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_First, "m_First");
    transfer.Transfer(m_Second, "m_Second");
}

// Only mode 16 is counted; an awake in another mode reaches the base class and leaves the counter
// as it was.
void AnimatedProbe::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (mode == AwakeFromLoadMode(16))
        ++animatedAwakes;
}

IMPLEMENT_OBJECT_SERIALIZE(AnimatedProbe)
IMPLEMENT_ENGINE_CLASS(AnimatedProbe)

bool StartAnimationEngine()
{
    EngineOptions options;
    // The module has to be in the options before the engine starts. Its address stays valid
    // because the description is a constant at namespace scope.
    options.standInModules.push_back(&kProbeModule);
    return InitializeEngineOnce(options);
}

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

// Takes the invoker out first, so that destroying objects cannot record events. Objects then go in
// reverse order of creation, which puts a child before the parent it was made under.
void AnimationTest::TearDown()
{
    SetAnimationEventInvoker(nullptr);
    s_Handler = nullptr;
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
    {
        // m_Made holds IDs, not pointers, because a test may already have destroyed an object, as
        // optimising a hierarchy does with its children. Such an ID finds nothing and is skipped.
        Object* object = FindObjectByInstanceID(*it);
        if (object == nullptr)
            continue;
        // Component IDs are not in m_Made, so a game object's components are left to the
        // high-level destruction.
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

// A key's slope is the gradient from the key before it to the key after it, with the key itself
// standing in at either end. Keys (0, 0) and (2, 1) both get 1 / 2 = 0.5, which makes the segment
// straight. Times must increase, since their difference is the divisor.
AnimationCurve AnimationTest::LinearCurve(const std::vector<std::pair<float, float>>& keys)
{
    std::vector<Keyframe> made;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        Keyframe key(keys[i].first, keys[i].second);
        const size_t a = i == 0 ? 0 : i - 1;
        const size_t b = i + 1 < keys.size() ? i + 1 : i;
        // A single key has no neighbour, so a equals b and the key keeps the slopes it was built
        // with.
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

AnimationClip& AnimationTest::MakeAnimatorClip(const std::vector<GenericBinding>& bindings, uint32_t streamed,
                                               const std::vector<float>& constants, int lastHumanCurve)
{
    AnimationClip& clip = MakeClip("animator");
    clip.SetAnimationType(kGenericAnimationType);
    // This comes before the allocations below, which take their memory from the clip's muscle
    // allocator so that the data lives with the clip.
    kinemo::ClipMuscleConstant& muscle = clip.PrepareMuscleClip(1024);
    kinemo::Clip* runtime = kinemo::NewInAllocator<kinemo::Clip>(clip.GetMuscleAllocator(), 16);
    muscle.m_Clip.Set(runtime);
    runtime->m_StreamedClip.curveCount = streamed;
    // With no constants the constant clip is left as created; DenseBodyClip relies on that and
    // fills the dense clip instead.
    if (!constants.empty())
    {
        void* memory = clip.GetMuscleAllocator().Allocate(uint32_t(constants.size() * sizeof(float)), 4);
        // The values are copied into the clip's memory, so the caller's vector may go away after
        // the call.
        std::memcpy(memory, constants.data(), constants.size() * sizeof(float));
        runtime->m_ConstantClip.data.data.Set(static_cast<float*>(memory));
        runtime->m_ConstantClip.data.size = uint32_t(constants.size());
    }
    if (lastHumanCurve >= 0)
        muscle.m_IndexArray[5] = lastHumanCurve;
    clip.GetBindingConstant().genericBindings.assign(bindings.begin(), bindings.end());
    return clip;
}
