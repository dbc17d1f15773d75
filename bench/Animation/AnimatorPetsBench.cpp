// One batch update of 100 optimised pets of 12 bones (a generic avatar; a
// "Move" 1D tree of Idle, Walk and Run at 0, 1, 2 and a "Jump" state), each at
// its own Speed, then every pet's skin matrices from its skeleton through the
// animation interface; against a plain glm loop that samples the same cubic
// segments, blends the same weights, normalises, and makes the local, global
// and skin matrices. Each iteration runs both sides in turn; the counters give
// their medians and the ratio, the label the machine's load and LP_NUM_THREADS.
// Run with no job scheduler (the caller evaluates) and with the default one.
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorUtility.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Animation/Kinemo/Skeleton.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/Transform.h"
#include "bench/Support/TakingTurns.h"
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"
#include "tools/DataWriter/ClipCurves.h"

namespace
{
const int kPets = 100;
const int kBones = 12;
const int kClips = 4; // Idle, Walk, Run, Jump
const int kKeys = 6;
// The time step of the single update each turn makes. kStartTime is the normalised time at which
// Rewind starts the state.
const float kStep = 1.0f / 30.0f;
const float kStartTime = 0.3f;
// The bones' parents (-1: the pet's root) and rest offsets.
const int kParent[kBones] = {-1, 0, 1, 2, 0, 4, 0, 6, 2, 8, 2, 10};
const float kOffset[kBones][3] = {{0, 0.5f, 0},  {0, 0.2f, 0},   {0, 0.2f, 0},  {0, 0.15f, 0}, {0.1f, 0, 0},   {0, -0.25f, 0},
                                  {-0.1f, 0, 0}, {0, -0.25f, 0}, {0.15f, 0, 0}, {0.2f, 0, 0},  {-0.15f, 0, 0}, {-0.2f, 0, 0}};

// Builds the path from the topmost bone down by recursing through the parents: bone 5 gives
// "B0/B4/B5". Its hash names the bone both in the clips' bindings and in the avatar's skeleton, so
// the two must use this same form.
std::string BonePath(int bone)
{
    const std::string name = "B" + std::to_string(bone);
    return kParent[bone] < 0 ? name : BonePath(kParent[bone]) + "/" + name;
}

// The anchor's segments of one curve: start times and coefficients a, b, c, d.
struct PlainCurve
{
    // Segment k starts at times[k] and owns coefficients 4k to 4k + 3, highest power first.
    std::vector<float> times;
    std::vector<float> coefficients;
};

// Scans for the last segment that starts at or before the time, then evaluates its cubic in the
// time since that start. A time before the first segment extends segment 0 backwards, and one
// after the last start stays in the last segment. The curve needs at least one segment, with start
// times in ascending order.
float Sample(const PlainCurve& curve, float time)
{
    size_t k = 0;
    while (k + 1 < curve.times.size() && curve.times[k + 1] <= time)
        ++k;
    const float* p = &curve.coefficients[4 * k];
    const float u = time - curve.times[k];
    return ((p[0] * u + p[1]) * u + p[2]) * u + p[3];
}

// The clip's streamed segments per curve, read back from its stream.
std::vector<PlainCurve> ReadBack(const kinemo::ClipMuscleConstant& muscle, int curves)
{
    // The stream is a run of frames: a time, a key count, then five words per key, which are the
    // curve's index and its four coefficients. Each key starts a new segment of its curve. The
    // indices must be below the curve count passed in, as they are used unchecked.
    std::vector<PlainCurve> out(static_cast<size_t>(curves));
    const kinemo::OffsetArray<uint32_t>& words = muscle.m_Clip->m_StreamedClip.data;
    for (uint32_t at = 0; at + 2 <= words.size;)
    {
        float time;
        // The words are stored as integers, so the float's bits are copied rather than converted.
        std::memcpy(&time, &words[at], 4);
        const uint32_t keys = words[at + 1];
        for (uint32_t k = 0; k < keys; ++k)
        {
            const uint32_t* key = &words[at + 2 + 5 * k];
            out[key[0]].times.push_back(time);
            for (int c = 0; c < 4; ++c)
            {
                float coefficient;
                std::memcpy(&coefficient, &key[1 + c], 4);
                out[key[0]].coefficients.push_back(coefficient);
            }
        }
        // Steps over the two header words and the keys: a frame with 3 keys takes 17 words.
        at += 2 + 5 * keys;
    }
    return out;
}

// A plain copy is enough because both types store their columns one after another, with the
// translation in elements 12 to 14.
glm::mat4 ToGlm(const Matrix4x4f& m)
{
    glm::mat4 out;
    std::memcpy(&out[0][0], m.m_Data, sizeof(float) * 16);
    return out;
}

// Holds the inputs and results of both sides. Own fills skins and Anchor fills plainSkins, both
// laid out pet by pet, so pet p's bone b is at p * kBones + b and the two can be compared index by
// index.
struct Scene
{
    std::vector<Animator*> animators;
    std::vector<Vector3f> places;
    std::vector<float> speeds;
    std::vector<std::vector<PlainCurve>> plain; // per clip, 4 curves per bone
    // The avatar skeleton's node for each bone. One list serves all pets because they share one
    // avatar.
    std::vector<uint16_t> nodes;
    // Inverse rest matrices, one per bone and shared by all pets; plainBind holds the same numbers
    // as glm matrices.
    std::vector<Matrix4x4f> bind;
    std::vector<glm::mat4> plainBind;
    std::vector<Matrix4x4f> bones, skins;
    std::vector<glm::mat4> plainSkins;
    // The clip time in seconds that Anchor samples, read from the animator after a rewind and one
    // update.
    float sampleTime = 0.0f;
    int32_t move = 0;

    Scene()
        : bind(kBones)
        , plainBind(kBones)
        , bones(kBones)
        , skins(size_t(kPets) * kBones)
        , plainSkins(size_t(kPets) * kBones)
    {
        InitializeEngine();
        // A fixed seed gives the same clips on each run.
        std::mt19937 random(61);
        std::uniform_real_distribution<float> small(-0.2f, 0.2f);
        RuntimeAnimatorController::ClipList clips;
        for (int c = 0; c < kClips; ++c)
        {
            AnimationClip& clip =
                *static_cast<AnimationClip*>(ProduceObject(kClassAnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
            clip.SetAnimationType(kGenericAnimationType);
            // Four curves per bone, in the order x, y, z, w: bone 2's w is curve 11. ReadBack's
            // result and Anchor use the same numbering.
            std::vector<DescribedClipCurve> curves(size_t(kBones) * 4);
            for (int b = 0; b < kBones; ++b)
            {
                // One rotation binding stands for the bone's four curves, so bindings are added in
                // the same bone order as the curves.
                GenericBinding binding;
                binding.path = Crc32(BonePath(b).c_str());
                binding.attribute = kRotationChannel;
                binding.classID = kClassTransform;
                clip.GetBindingConstant().genericBindings.push_back(binding);
                for (int axis = 0; axis < 4; ++axis)
                    for (int k = 0; k < kKeys; ++k)
                    {
                        // w stays within 0.98 and 1.02 while x, y and z stay within 0.2 of zero.
                        // The key rotations are therefore close to identity and a weighted sum of
                        // them cannot cancel out.
                        const float value = axis == 3 ? 1.0f + 0.1f * small(random) : small(random);
                        curves[size_t(b) * 4 + size_t(axis)].keys.push_back(
                            DescribedCurveKey{float(k) / float(kKeys - 1), value, small(random), small(random)});
                    }
            }
            std::string error;
            if (!FillMuscleClipCurves(clip, curves, error))
                std::abort();
            // The plain side takes its cubics from the finished clip instead of deriving them from
            // the keys again, so both sides evaluate the same coefficients.
            plain.push_back(ReadBack(*clip.MuscleClipIfPresent(), kBones * 4));
            // The order in this list is what the controller refers to: 0, 1 and 2 in the tree, 3
            // in the "Jump" state.
            clips.push_back(PPtr<AnimationClip>(&clip));
        }

        AnimatorController& controller =
            *static_cast<AnimatorController*>(ProduceObject(kClassAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
        // The constants are allocated from the controller's own allocator, since the controller
        // adopts them below.
        kinemo_test::ConstantFactory f(&controller.GetAllocator());
        kinemo::ValueArrayConstant* parameters = f.Parameters({{"Speed", kinemo::kFloatValue}, {"Jump", kinemo::kTriggerValue}});
        // Nothing in this benchmark sets the "Jump" trigger, so the pets stay in "Move" and the
        // transition's condition is merely tested.
        kinemo::StateConstant* moveState = f.State("Move", {f.Transition({f.Condition(kinemo::kConditionIf, "Jump")}, 1, 0.25f)},
                                                   {f.Tree1d("Speed", {0, 1, 2}, {0, 1, 2})});
        kinemo::StateConstant* jump = f.State("Jump", {}, {f.SingleClip(3)});
        kinemo::LayerConstant* base = f.Layer(0);
        controller.AdoptControllerConstant(f.Controller({base}, {f.Machine({moveState, jump})}, parameters), 0, {}, clips);
        controller.AwakeFromLoad(kDefaultAwakeFromLoad);
        move = int32_t(kinemo_test::NameID("Move"));

        Avatar* avatar = nullptr;
        for (int p = 0; p < kPets; ++p)
        {
            GameObject& pet = *CreateGameObject("Pet", {"Transform", "Animator"});
            Transform& root = *static_cast<Transform*>(pet.QueryComponentImplementation(kClassTransform));
            std::vector<Transform*> made;
            for (int b = 0; b < kBones; ++b)
            {
                GameObject& bone = *CreateGameObject(("B" + std::to_string(b)).c_str(), {"Transform"});
                Transform& transform = *static_cast<Transform*>(bone.QueryComponentImplementation(kClassTransform));
                // The parent is already in the list because each entry of kParent is smaller than
                // its own index.
                transform.SetParent(kParent[b] < 0 ? &root : made[size_t(kParent[b])]);
                // Set after the parenting, so whatever SetParent does to the local position is
                // overwritten by the rest offset.
                transform.SetLocalPosition(Vector3f(kOffset[b][0], kOffset[b][1], kOffset[b][2]));
                made.push_back(&transform);
            }
            // Pets stand on a grid of ten by ten: pet 37 is at x = 7, z = 3.
            places.push_back(Vector3f(float(p % 10), 0.0f, float(p / 10)));
            root.SetPosition(places.back());
            // The first pet's hierarchy serves as the model for the shared avatar. This has to
            // happen while its bones still exist as transforms, so before the hierarchy is
            // optimised below.
            if (avatar == nullptr)
            {
                avatar = static_cast<Avatar*>(ProduceObject(kClassAvatar, 0, kMemBaseObject, kCreateObjectDefault));
                std::string message;
                AvatarBuildOptions options;
                options.avatarType = 2;
                AvatarBuilder::BuildAvatar(message, *avatar, pet, HumanDescription(), options);
                if (!message.empty())
                    std::abort();
                for (int b = 0; b < kBones; ++b)
                {
                    const int32_t node =
                        kinemo::SkeletonFindNode(avatar->GetAvatarConstant()->m_AvatarSkeleton.Get(), Crc32(BonePath(b).c_str()));
                    // A missing bone would shift the entries of the list after it, so the set-up
                    // stops instead.
                    if (node < 0)
                        std::abort();
                    nodes.push_back(uint16_t(node));
                    // The inverse of the bone's rest pose relative to the pet.
                    Matrix4x4f rest;
                    made[size_t(b)]->GetLocalToWorldMatrix(rest);
                    // Takes the pet's place out of the translation, which leaves the pose relative
                    // to the pet. Height needs no correction because the pets stand at y = 0, and
                    // no rotation has been given to the pet.
                    rest.m_Data[12] -= places.back().x;
                    rest.m_Data[14] -= places.back().z;
                    InvertMatrix4x4_Full(rest.m_Data, bind[size_t(b)].m_Data);
                    plainBind[size_t(b)] = ToGlm(bind[size_t(b)]);
                }
            }
            Animator& animator = *static_cast<Animator*>(pet.QueryComponentImplementation(kClassAnimator));
            animator.SetAvatar(avatar);
            animator.SetRuntimeAnimatorController(&controller);
            OptimizeTransformHierarchy(pet, {});
            // The benchmark measures pets without bone transforms, so a hierarchy that survived
            // would make the figures mean something else.
            if (animator.GetHasTransformHierarchy())
                std::abort();
            // Speeds run evenly from 0.1 for pet 0 to 1.9 for pet 99. They stay inside the tree's
            // range of 0 to 2 and none equals 1, so each pet blends exactly two clips.
            speeds.push_back(0.1f + 1.8f * float(p) / float(kPets - 1));
            animator.SetFloat(int32_t(kinemo_test::NameID("Speed")), speeds.back());
            animators.push_back(&animator);
        }
        // One untimed turn settles the state and gives the time to sample. RunPets hands the same
        // Rewind and Own to TakeTurns, so the glm side can use this one time throughout.
        Rewind();
        Own();
        AnimatorStateInfo info;
        animators[0]->GetAnimatorStateInfo(0, true, info);
        sampleTime = info.normalizedTime; // every clip lasts 1 s
    }

    // Every pet back to the same moment of "Move".
    void Rewind()
    {
        // Without this, each update would carry the animators further on, away from the fixed
        // sampleTime that Anchor uses.
        for (Animator* animator : animators)
            animator->Play(move, 0, kStartTime);
    }

    // Updates all the pets in one batch, then runs the skin matrix job directly for each pet on
    // the calling thread. The update must come first, as the job reads the global skeleton poses.
    void Own()
    {
        Animator::UpdateAnimators(animators.data(), animators.size(), kStep, true, true, kStep);
        IAnimation& animation = *GetIAnimation();
        for (int p = 0; p < kPets; ++p)
        {
            // The record points at the shared node list and inverse rest matrices, and at the
            // pet's own twelve slots of skins: pet 3 writes 36 to 47.
            SkinMatricesJobRecord record{animation.GetGlobalSkeletonPose(*animators[size_t(p)]),
                                         nodes.data(),
                                         Matrix4x4f(),
                                         uint32_t(kBones),
                                         bind.data(),
                                         &skins[size_t(p) * kBones]};
            // With an identity base the skins stay in the space of the global pose. The glm side
            // matches this by starting its chain from the pet's place.
            record.baseMatrix.SetIdentity();
            animation.GetSkinMatricesJob()(&record);
        }
    }

    void Anchor()
    {
        for (int p = 0; p < kPets; ++p)
        {
            // The 1D tree's weights over Idle, Walk and Run.
            const float s = speeds[size_t(p)];
            float weights[3] = {0, 0, 0};
            // Picks the pair of neighbouring clips. Speed 0.1 gives the weights 0.9, 0.1, 0, and
            // speed 1.9 gives 0, 0.1, 0.9. Speeds must lie between 0 and 2 for the weights to stay
            // between 0 and 1.
            const int low = s < 1.0f ? 0 : 1;
            weights[low + 1] = s - float(low);
            weights[low] = 1.0f - weights[low + 1];
            glm::mat4 global[kBones];
            const glm::mat4 root = glm::translate(glm::mat4(1.0f), glm::vec3(places[size_t(p)].x, 0.0f, places[size_t(p)].z));
            for (int b = 0; b < kBones; ++b)
            {
                // The sum starts from four zeros, not from identity, which would add an extra
                // rotation to the blend.
                glm::quat q(0.0f, 0.0f, 0.0f, 0.0f);
                for (int c = 0; c < 3; ++c)
                {
                    // Skips the clip that has no share, so the plain loop samples two clips per
                    // pet rather than three.
                    if (weights[c] == 0.0f)
                        continue;
                    const std::vector<PlainCurve>& curves = plain[size_t(c)];
                    q.x += weights[c] * Sample(curves[size_t(b) * 4 + 0], sampleTime);
                    q.y += weights[c] * Sample(curves[size_t(b) * 4 + 1], sampleTime);
                    q.z += weights[c] * Sample(curves[size_t(b) * 4 + 2], sampleTime);
                    q.w += weights[c] * Sample(curves[size_t(b) * 4 + 3], sampleTime);
                }
                // Neither the sampled curves nor their weighted sum have unit length, and
                // mat4_cast expects a unit quaternion.
                q = glm::normalize(q);
                const glm::mat4 local =
                    glm::translate(glm::mat4(1.0f), glm::vec3(kOffset[b][0], kOffset[b][1], kOffset[b][2])) * glm::mat4_cast(q);
                // Parents come before their children in kParent, so one forward pass finds each
                // parent's matrix ready.
                global[b] = (kParent[b] < 0 ? root : global[kParent[b]]) * local;
                plainSkins[size_t(p) * kBones + size_t(b)] = global[b] * plainBind[size_t(b)];
            }
        }
    }

    // The largest absolute difference between matching elements of the two sets of matrices,
    // translations included.
    float LargestDifference() const
    {
        float largest = 0.0f;
        for (size_t i = 0; i < skins.size(); ++i)
        {
            const glm::mat4& a = plainSkins[i];
            for (int e = 0; e < 16; ++e)
                largest = std::max(largest, std::fabs(skins[i].m_Data[e] - (&a[0][0])[e]));
        }
        return largest;
    }
};

// Both benchmarks share one scene, so the engine is started and the pets are built once, outside
// the timing.
Scene& TheScene()
{
    static Scene s_Scene;
    return s_Scene;
}

void RunPets(benchmark::State& state, bool scheduler)
{
    Scene& scene = TheScene();
    // The scheduler lives for this run alone, created after the scene and destroyed below, so a
    // run without workers finds none left over from an earlier one.
    if (scheduler)
        CreateJobScheduler();
    const std::string workers = scheduler ? std::to_string(GetJobScheduler()->GetWorkerCount()) : "0";
    // The rewind is passed separately from the two timed sides, since it is preparation and
    // belongs to neither figure.
    TakeTurns(
        state, [&] { scene.Rewind(); }, "animator_us", [&] { scene.Own(); }, "glm_us", [&] { scene.Anchor(); },
        LoadAndThreadsLabel() + ", workers " + workers);
    // Compares what the last turn left in the two arrays, so it has to follow TakeTurns.
    const float difference = scene.LargestDifference();
    if (scheduler)
        DestroyJobScheduler();
    // Timings of two sides that compute different things would not compare, so a difference above
    // the tolerance turns the run into an error.
    if (difference > 1e-4f)
        state.SkipWithError(("the skin matrices disagree by " + std::to_string(difference)).c_str());
}

void BM_PetsNoWorkers(benchmark::State& state) { RunPets(state, false); }
void BM_PetsDefaultWorkers(benchmark::State& state) { RunPets(state, true); }
BENCHMARK(BM_PetsNoWorkers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PetsDefaultWorkers)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
