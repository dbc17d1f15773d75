// The Animator's stored form under arbitrary bytes, over a real scene: the
// synthetic humanoid with a human avatar and a controller, which the seeds
// reference.
#include "tests/Runtime/Animation/Avatar/Fuzz/StoredAnimatorFuzz.h"

#include <cstdio>
#include <cstdlib>
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Animation/Kinemo/ControllerBuilder.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Animation/Avatar/HumanoidBuild.h"
#include "tests/Support/BytePatches.h"
#include "tests/Support/EngineOnce.h"
#include "tests/Support/SilentLog.h"

namespace
{
// Set-up faults end the process, because without the scene no input would test what it is meant
// to. Being noreturn, it lets callers carry on without a branch for the failure.
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "stored-Animator fuzz set-up: %s\n", what);
    abort();
}

// Filled last among the steps that need the scene, and also used as the mark that set-up has been
// done: non-empty means done.
std::vector<uint8_t> g_Humanoid;
std::vector<uint8_t> g_Optimised;
std::vector<uint8_t> g_Default;

// One layer, one looping state without motion, one float parameter "Speed".
AnimatorController& MakeController()
{
    AnimatorController& controller =
        *static_cast<AnimatorController*>(ProduceObject(kClassAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
    // The whole constant is built in the controller's own allocator, because the controller adopts
    // it below.
    kinemo::memory::Allocator& allocator = controller.GetAllocator();
    kinemo::ValueArrayConstant* values = kinemo::CreateUniformValueArrayConstant(kinemo::kFloatValue, 1, allocator);
    values->m_ValueArray[0].m_ID = Crc32("Speed");
    kinemo::BlendTreeConstant* none = nullptr;
    // The state gets a list of one blend tree whose single entry is null, which is how it comes to
    // have no motion.
    kinemo::StateConstant* state = kinemo::CreateStateConstant(nullptr, 0, 1.0f, false, false, 0.0f, &none, 1, Crc32("Idle"),
                                                               Crc32("Base.Idle"), 0, true, allocator);
    kinemo::StateMachineConstant* machine = kinemo::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, allocator);
    kinemo::LayerConstant* layer = kinemo::CreateLayerConstant(0, 0, allocator);
    kinemo::ControllerConstant* constant =
        kinemo::CreateControllerConstant(1, &layer, 1, &machine, values, kinemo::CreateValueArray(values, allocator), allocator);
    if (constant == nullptr)
        Fail("the controller was refused");
    controller.AdoptControllerConstant(constant, 0, {}, {});
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    return controller;
}

std::vector<uint8_t> Stored(Animator& animator)
{
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(animator, bytes, 0);
    return bytes;
}

// Nothing is compared here. The calls follow a frame's life (set, update, record, play back, read)
// on an Animator that may lack an avatar, a controller or a game object, and the test is that they
// return.
void Exercise(Animator& animator)
{
    const int32_t speed = int32_t(Crc32("Speed"));
    animator.SetFloat(speed, 0.5f);
    animator.Update(1.0f / 30.0f);
    animator.MatchTarget(Vector3f(0, 1, 0), Quaternionf::identity(), 1, Vector4f(1, 1, 1, 1), 0.0f, 0.5f);
    animator.SetIKPosition(0, Vector3f(0.1f, 0.0f, 0.2f));
    animator.SetIKPositionWeight(0, 1.0f);
    // Three frames are asked for and four are then recorded, so the recording has to cope with
    // more frames than its size.
    animator.StartRecording(3);
    for (int frame = 0; frame < 4; ++frame)
        animator.Update(1.0f / 30.0f);
    animator.StopRecording();
    animator.StartPlayback();
    // One and a half steps of 1/30 s, so the time asked for does not fall on a multiple of the
    // step.
    animator.SetPlaybackTime(0.05f);
    animator.Update(1.0f / 30.0f);
    animator.StopPlayback();
    // The interface comes from a module and may be null, in which case the bone queries are
    // skipped.
    if (IAnimation* animation = GetIAnimation())
    {
        // Fixed nodes and path hashes, asked whether or not the Animator just read has them.
        const uint16_t nodes[3] = {0, 1, 2};
        Matrix4x4f matrices[3];
        const uint32_t hashes[2] = {Crc32("Hips"), Crc32("Hips/Spine")};
        uint16_t found[2] = {};
        animation->GetBoneMatrices(animator, nodes, 3, matrices);
        animation->CalculateBoneIndices(animator, hashes, 2, found);
    }
    // The volatile sum keeps the compiler from dropping the reads.
    volatile float sum = animator.GetIKPosition(0).x + animator.GetBodyPosition().y + animator.GetTargetPosition().z;
    (void)sum;
    (void)animator.GetStats();
}
}

void FuzzStoredAnimatorInitialize()
{
    if (!g_Humanoid.empty())
        return;
    if (!InitializeEngineOnce(EngineOptions()))
        Fail("the engine did not start");
    SilenceEngineLog();
    // The IDs are collected because the builder wants a list, and then dropped: these objects are
    // meant to outlive the set-up.
    std::vector<InstanceID> made;
    GameObject& body = MakeHumanoidHierarchy(BodyShape(), "Body", made);
    Avatar& avatar = *static_cast<Avatar*>(ProduceObject(kClassAvatar, 0, kMemBaseObject, kCreateObjectDefault));
    avatar.SetName("fuzz");
    if (!BuildHumanoidInto(avatar, body).empty() || !avatar.IsHuman())
        Fail("the humanoid avatar was not built");
    AnimatorController& controller = MakeController();
    AddComponentsByNames(body, {"Animator"});
    Animator& animator = *static_cast<Animator*>(body.QueryComponentImplementation(kClassAnimator));
    // Avatar and controller are set before storing, so the bytes hold references that later inputs
    // can resolve to the live objects.
    animator.SetAvatar(&avatar);
    animator.SetRuntimeAnimatorController(&controller);
    g_Humanoid = Stored(animator);
    g_Optimised = g_Humanoid;
    // Relies on the flag being the second byte from the end of the stored form. A field added
    // after it, or a change in the trailing bytes, would make this clear something else.
    g_Optimised[g_Optimised.size() - 2] = 0; // has transform hierarchy
    // Removed so that Body carries no Animator of its own when the inputs attach theirs.
    DestroyObjectHighLevel(&animator, true);
    // Made without a game object, so its stored form shows the defaults with no scene behind them.
    // For the same reason it is destroyed directly.
    Animator& plain = *static_cast<Animator*>(ProduceObject(kClassAnimator, 0, kMemBaseObject, kCreateObjectDefault));
    g_Default = Stored(plain);
    DestroyObject(&plain);
    // The humanoid, its avatar and the controller stay for the inputs to find.
}

void FuzzStoredAnimatorOneInput(const uint8_t* data, size_t size)
{
    FuzzStoredAnimatorInitialize();
    if (size == 0)
        return;
    // The first byte picks the mode and is not part of the payload. For example, {0, 5, 0, 7}
    // writes 7 at offset 5 of the stored humanoid, while {1, 5, 0, 7} is a stored form of three
    // bytes.
    const std::vector<uint8_t> bytes =
        data[0] % 2 == 0 ? PatchedBytes(g_Humanoid, data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size);
    Animator& animator = *static_cast<Animator*>(ProduceObject(kClassAnimator, 0, kMemBaseObject, kCreateObjectDefault));
    DeserializeObjectFromBytes(animator, bytes, 0);
    animator.AwakeFromLoad(kDidLoadFromDisk);
    Exercise(animator);
    // The result is dropped; what matters is that whatever state the input left behind can still
    // be written.
    std::vector<uint8_t> written;
    SerializeObjectToBytes(animator, written, 0);
    // Through the destroy rules: read with a reference to the humanoid, it
    // joined that game object's list when awoken, and leaves it again.
    DestroyObjectHighLevel(&animator, true);
}

std::vector<std::vector<uint8_t>> StoredAnimatorFuzzSeeds()
{
    FuzzStoredAnimatorInitialize();
    // The patching seed puts the stored form's first byte back in its place.
    std::vector<std::vector<uint8_t>> seeds = {{0, 0, 0, g_Humanoid[0]}, g_Humanoid, g_Optimised, g_Default};
    // Starts at 1 because the first seed already begins with its even mode byte. The others are
    // whole stored forms and get an odd byte in front.
    for (size_t i = 1; i < seeds.size(); ++i)
        seeds[i].insert(seeds[i].begin(), 1);
    return seeds;
}
