/*
 * Evaluates an animator controller against an avatar and writes the resulting pose and values to a
 * game object, in two passes: the controller with its events and root motion, then the write.
 * Binding fills one evaluation data set, and an animator counts as initialised once that set holds
 * controller memory. A new avatar, controller or hierarchy setting releases the set and builds it
 * again. The heavy steps of each animator run as jobs, while events, root motion and change
 * messages follow on the calling thread. A global manager keeps a normal and a fixed list of
 * animators and drives both passes.
 */
#include "Runtime/Animation/Animator.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Animation/Kinemo/AvatarPipeline.h"
#include "Runtime/Animation/Kinemo/ClipSampling.h"
#include "Runtime/Animation/Kinemo/ControllerBuilder.h"
#include "Runtime/Animation/Kinemo/ControllerEvaluation.h"
#include "Runtime/Animation/Kinemo/HumanSteps.h"
#include "Runtime/Animation/Kinemo/KinemoTransfer.h"
#include "Runtime/Animation/Kinemo/StateClipSampling.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/AvatarRoot.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/RootMotionData.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Null before InitializeClass and after CleanupClass; AddToManager and RemoveFromManager do
// nothing then.
AnimatorManager* g_Manager = nullptr;

// These codes are compared with the m_Type of a parameter. The bool accessors also accept
// kTriggerType, so triggers are set and read as bools.
const uint32_t kFloatType = 1;
const uint32_t kIntType = 3;
const uint32_t kBoolType = 4;
const uint32_t kTriggerType = 9;
// Transition IDs from here on index the state machine's any-state transitions.
const uint32_t kAnyStateTransitionBase = 20000;
// Exclusive end of the any-state range: ID 20003 selects any-state transition 3, while 30000
// selects none.
const uint32_t kAnyStateTransitionEnd = 30000;

kinemo::float4 ToFloat4(const Vector3f& v, float w) { return kinemo::float4{v.x, v.y, v.z, w}; }
kinemo::float4 ToFloat4(const Quaternionf& q) { return kinemo::float4{q.x, q.y, q.z, q.w}; }

Quaternionf NormalizedRotation(const kinemo::float4& q)
{
    // A quaternion of length zero cannot be normalised and becomes the identity; (0, 0, 0, 2)
    // becomes (0, 0, 0, 1).
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length <= 0.0f)
        return Quaternionf::identity();
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

void LogLayerError(const char* message) { LogError(message, 0); }

// Each job advances one initialised animator; the group waits before the next
// stage. Without a scheduler, or with every group in use, the caller runs them.
template<void (Animator::*Step)()>
void RunJobs(const std::vector<Animator*>& members)
{
    JobScheduler* scheduler = GetJobScheduler();
    // A group of -1 stands for both fallback cases, no scheduler and no free group, and makes the
    // loop below call the step directly.
    const JobGroupID group = scheduler != nullptr ? scheduler->BeginGroup(int(members.size())) : -1;
    for (Animator* animator : members)
    {
        // Event handlers run between the stages and may have released an animator's bindings since
        // the list was made.
        if (!animator->IsInitialized())
            continue;
        if (group == -1)
            (animator->*Step)();
        else
            scheduler->SubmitJob(
                group,
                [](void* data) {
                    (static_cast<Animator*>(data)->*Step)();
                    return 0;
                },
                animator, nullptr);
    }
    // The next stage reads what this one wrote, so it must not start while jobs are still running.
    if (group != -1)
        scheduler->WaitForGroup(group);
}
}

// The two allocators keep the data of normal playback apart from that of SampleClip, so either can
// be reset as a whole. The two user nodes carry this animator into the user lists of its avatar
// and controller.
Animator::Animator(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Allocator(16384)
    , m_SampleAllocator(262144)
    , m_AvatarUser(this)
    , m_ControllerUser(this)
    , m_Recorder(label)
{
}

Animator::~Animator()
{
    ReleaseBindings();
    // The renderers hold this object as callback data, so each subscription has to go before the
    // animator does.
    for (Object* renderer : m_ContainedRenderers)
        RemoveObjectEvent(renderer, &Animator::OnRendererEvent, this);
    m_ContainedRenderers.clear();
}

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of the transfers below, with the align between them, forms the binary layout; a
    // field that is moved or added changes how stored data is read.
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", 0x800000);
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", 0x800000);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
}

IMPLEMENT_OBJECT_SERIALIZE(Animator)
IMPLEMENT_ENGINE_CLASS(Animator)

namespace
{
// A layer's state machine and its memory; false when the layer names a machine
// that the controller or its memory does not hold.
bool FindLayerMachine(const kinemo::ControllerConstant& controller, const kinemo::ControllerMemory& controllerMemory,
                      uint32_t layer, const kinemo::StateMachineConstant*& machine, const kinemo::StateMachineMemory*& memory)
{
    const uint32_t index = controller.m_LayerArray[layer]->m_StateMachineIndex;
    // The index is checked against the constant data and the memory separately, because both
    // arrays are read with it below. The outputs are set only on success.
    if (index >= controller.m_StateMachineArray.size || index >= controllerMemory.m_StateMachineCount)
        return false;
    machine = &*controller.m_StateMachineArray[index];
    memory = &*controllerMemory.m_StateMachineMemory[index];
    return true;
}

// The pointer was stored as an Object, so it is cast back through Object before the step down to
// Animator; a direct cast would skip any adjustment of the base address.
Animator& Receiver(void* receiver) { return *static_cast<Animator*>(static_cast<Object*>(receiver)); }
}

void Animator::InitializeClass()
{
    RegisterMessageCallback(
        kClassAnimator, kOnTransformChanged,
        [](void* receiver, int, MessageArgs& args) { Receiver(receiver).TransformChanged(int(args.data)); }, kMessageParamInt);
    // A change to the controller, a motion or the avatar leaves the bindings pointing at outdated
    // data. They are only released here; PrepareForUpdate binds again on the next pass.
    const MessageCallback release = [](void* receiver, int, MessageArgs&) { Receiver(receiver).ReleaseBindings(); };
    RegisterMessageCallback(kClassAnimator, kOnDidModifyAnimatorController, release, 0);
    RegisterMessageCallback(kClassAnimator, kOnDidModifyMotion, release, 0);
    RegisterMessageCallback(kClassAnimator, kOnDidModifyAvatar, release, 0);
    // A renderer added below the animator joins its culling.
    RegisterMessageCallback(
        kClassAnimator, kOnDidAddComponent,
        [](void* receiver, int, MessageArgs& args) {
            const Object* added = reinterpret_cast<const Object*>(args.data);
            if (added != nullptr && IsDerivedFromClassID(added->GetClassID(), kClassRenderer))
                Receiver(receiver).SetupVisibilityCulling();
        },
        0);
    CreateAnimatorManager();
}

void Animator::CleanupClass() { DestroyAnimatorManager(); }

void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = kAlwaysAnimate;
    m_ApplyRootMotion = true;
    m_UpdateMode = kUpdateNormal;
    m_HasTransformHierarchy = true;
}

void Animator::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The list that fits the loaded mode is looked at. An animator in slot 3 of the normal list
    // whose mode is loaded as physics finds -1 for the fixed list, leaves the manager, and is put
    // in the right list by Rebind if it is still eligible.
    const int matching = m_UpdateMode == kUpdatePhysics ? m_FixedListIndex : m_UpdateListIndex;
    if (matching == -1 ||
        (m_UpdateMode != kUpdateNormal && m_UpdateMode != kUpdatePhysics && m_UpdateMode != kUpdateUnscaledTime))
        RemoveFromManager();
    Rebind();
}

void Animator::Deactivate(int operation)
{
    // The bindings and renderer subscriptions go with the deactivation. Bind and
    // SetupVisibilityCulling both return early while the game object is inactive, so neither comes
    // back before it is active again.
    Super::Deactivate(operation);
    ReleaseBindings();
    for (Object* renderer : m_ContainedRenderers)
        RemoveObjectEvent(renderer, &Animator::OnRendererEvent, this);
    m_ContainedRenderers.clear();
}

void Animator::AddToManager()
{
    if (g_Manager != nullptr)
        g_Manager->Add(*this);
}

void Animator::RemoveFromManager()
{
    if (g_Manager != nullptr)
        g_Manager->Remove(*this);
}

Avatar* Animator::GetAvatar() const { return m_Avatar.Resolve(); }

void Animator::SetAvatar(Avatar* avatar)
{
    // Setting the same avatar must not rebind, since Rebind creates new controller memory and so
    // restarts states and parameters.
    if (PPtr<Avatar>(avatar) == m_Avatar)
        return;
    m_Avatar = PPtr<Avatar>(avatar);
    Rebind();
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const { return m_Controller.Resolve(); }

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    if (PPtr<RuntimeAnimatorController>(controller) == m_Controller)
        return;
    m_Controller = PPtr<RuntimeAnimatorController>(controller);
    // Besides the bindings this settles the manager membership, which requires a controller.
    Rebind();
}

void Animator::SetCullingMode(int mode)
{
    if (mode == m_CullingMode)
        return;
    m_CullingMode = mode;
    SetupVisibilityCulling();
}

void Animator::SetUpdateMode(int mode)
{
    if (mode == m_UpdateMode)
        return;
    m_UpdateMode = mode;
    // The update mode decides which of the manager's lists holds the animator, so it leaves the
    // old one and is added again. Add leaves it out if it is disabled, inactive or without a
    // controller.
    RemoveFromManager();
    AddToManager();
}

void Animator::SetHasTransformHierarchy(bool value)
{
    if (m_HasTransformHierarchy == value)
        return;
    m_HasTransformHierarchy = value;
    // The setting decides both the layout of the avatar output and the kind of bindings, so
    // nothing built under the old value can be kept.
    Rebind();
}

void Animator::Rebind()
{
    Bind();
    SetupVisibilityCulling();
    UpdateManagerMembership();
}

Transform* Animator::OwnTransform() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform)) : nullptr;
}

// Null until a controller is bound. This pointer is the one test of IsInitialized, and code that
// dereferences the result has to make that test first.
kinemo::ControllerMemory* Animator::ControllerMemory() const
{
    return m_EvalData.memory != nullptr ? m_EvalData.memory->m_ControllerMemory.Get() : nullptr;
}

bool Animator::IsInitialized() const { return ControllerMemory() != nullptr; }

bool Animator::IsHuman() const
{
    Avatar* avatar = m_Avatar.Resolve();
    return avatar != nullptr && avatar->IsHuman();
}

bool Animator::HasRootMotion() const
{
    Avatar* avatar = m_Avatar.Resolve();
    return avatar != nullptr && avatar->HasRootMotion();
}

// Falls back to the animator's own transform when there is no skeleton or its root is not found,
// so the result is null only for an object without a transform.
Transform* Animator::GetAvatarRoot()
{
    Transform* own = OwnTransform();
    Avatar* avatar = m_Avatar.Resolve();
    const kinemo::AvatarConstant* constant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    const kinemo::Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    if (own == nullptr || skeleton == nullptr || skeleton->m_Count == 0)
        return own;
    Transform* found = FindAvatarRoot(*skeleton, constant->m_SkeletonNameIDArray.data.Get(), constant->m_SkeletonNameIDArray.size,
                                      *own, m_HasTransformHierarchy);
    return found != nullptr ? found : own;
}

void Animator::Bind()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // Besides freeing the old data this unlinks the two user nodes, which are put into the lists
    // of the current avatar and controller below.
    ReleaseBindings();
    kinemo::AvatarConstant* avatarConstant = nullptr;
    if (Avatar* avatar = m_Avatar.Resolve())
    {
        avatarConstant = avatar->GetAvatarConstant();
        // Joining the user list ties the animator to the avatar until ReleaseBindings unlinks the
        // node.
        avatar->GetUsers().PushBack(m_AvatarUser);
    }
    // Called without an avatar as well; an empty avatar constant then takes its place.
    CreateAvatarData(avatarConstant, m_Allocator, m_EvalData);
    if (RuntimeAnimatorController* controller = m_Controller.Resolve())
    {
        controller->GetUsers().PushBack(m_ControllerUser);
        const kinemo::ControllerConstant* constant = controller->GetControllerConstant();
        AnimationSetBindings* set = controller->GetAnimationSet();
        // If a part is missing, the avatar data stays in place but there is no controller memory,
        // so the animator remains uninitialised and PrepareForUpdate tries again on each pass.
        if (constant != nullptr && set != nullptr && set->animationSet != nullptr)
            CreateControllerData(*constant, *set, m_Allocator, m_EvalData);
    }
}

void Animator::CreateAvatarData(kinemo::AvatarConstant* avatarConstant, kinemo::memory::ChainedAllocator& allocator,
                                EvaluationDataSet& data)
{
    if (avatarConstant == nullptr)
    {
        // Generic animation without a skeleton.
        avatarConstant = kinemo::NewInAllocator<kinemo::AvatarConstant>(allocator, 16);
        // Remembered because ReleaseBindings may deallocate only a constant made here; otherwise
        // it belongs to the avatar asset.
        data.ownsAvatarConstant = true;
    }
    data.avatarConstant = avatarConstant;
    data.memory = kinemo::CreateAvatarMemory(avatarConstant, allocator);
    data.input = kinemo::CreateAvatarInput(avatarConstant, allocator);
    data.workspace = kinemo::CreateAvatarWorkspace(*avatarConstant, allocator);
    data.output = kinemo::CreateAvatarOutput(*avatarConstant, m_HasTransformHierarchy, allocator);
    Transform* root = GetAvatarRoot();
    // With a hierarchy the skeleton is bound to the scene's transforms; without one only the
    // exposed transforms are bound, and WriteExposedTransforms fills them later.
    if (root != nullptr)
        data.skeletonBindings = m_HasTransformHierarchy ? BindSkeletonTransforms(*root, *avatarConstant)
                                                        : BindExposedTransforms(*root, *avatarConstant);
    if (Transform* own = OwnTransform())
    {
        // The root starts where the object stands, so the first root motion step continues from
        // there rather than from the origin.
        data.memory->m_AvatarX.t = ToFloat4(own->GetPosition(), 0.0f);
        data.memory->m_AvatarX.q = ToFloat4(own->GetRotation());
        data.memory->m_AvatarX.s = ToFloat4(own->GetLossyScale(), 1.0f);
    }
}

void Animator::CreateControllerData(const kinemo::ControllerConstant& controller, AnimationSetBindings& set,
                                    kinemo::memory::ChainedAllocator& allocator, EvaluationDataSet& data)
{
    // Needs the set that CreateAvatarData filled before: the avatar constant, memory, workspace,
    // input and output are all used below without a check.
    Transform* root = GetAvatarRoot();
    if (root == nullptr)
        return;
    const kinemo::AvatarConstant& avatar = *data.avatarConstant;
    data.controllerConstant = &controller;
    data.animationSet = &set;
    data.boundSet = m_HasTransformHierarchy
                        ? BindAnimatorHierarchy(set, *root, avatar, controller, m_AllowConstantClipSamplingOptimization)
                        : BindAnimatorOptimized(set, *root, avatar, controller, m_AllowConstantClipSamplingOptimization);
    // Leaving here keeps the partial binding set in the data for the release functions, but
    // without controller memory the animator does not count as initialised.
    if (data.boundSet == nullptr || data.boundSet->evaluationData == nullptr)
        return;
    // One description of the output values shapes the controller memory, the workspace and the
    // dynamic values, so that the same slots are valid in all three.
    const kinemo::ValueArrayConstant* values = data.boundSet->evaluationData->m_OutputValues;
    kinemo::ControllerMemory* memory = kinemo::CreateControllerMemory(controller, avatar, set.animationSet, values, allocator);
    data.setMemory = kinemo::CreateAnimationSetMemory(*set.animationSet, false, allocator);
    data.workspace->m_ControllerWorkspace =
        kinemo::CreateControllerWorkspace(controller, avatar, *set.animationSet, values, allocator);
    data.output->m_DynamicValuesOutput = kinemo::CreateValueArray(values, allocator);
    const uint32_t layers = controller.m_LayerArray.size;
    // One request record per layer, which GotoState indexes by layer number.
    data.input->m_GotoStateInfoArray =
        layers != 0 ? kinemo::NewArrayInAllocator<kinemo::GotoStateInfo>(allocator, layers, 4) : nullptr;
    // Set last: an animator counts as initialised from here on.
    data.memory->m_ControllerMemory.Set(memory);
}

void Animator::ReleaseBindings()
{
    // Sent before anything is freed, so that listeners still find the data in place.
    InvokeObjectEvent(this, 3);
    EvaluationDataSet& data = m_EvalData;
    DestroyBoundBindingSet(data.boundSet);
    DestroySkeletonTransformBindings(data.skeletonBindings);
    if (data.workspace != nullptr)
    {
        // The controller workspace hangs from the avatar workspace, so it is destroyed and its
        // pointer cleared while the parent still exists. The dynamic values and the request
        // records follow the same rule with their parents.
        kinemo::DestroyControllerWorkspace(data.workspace->m_ControllerWorkspace, m_Allocator);
        data.workspace->m_ControllerWorkspace = nullptr;
    }
    if (data.output != nullptr)
    {
        kinemo::DestroyValueArray(data.output->m_DynamicValuesOutput, m_Allocator);
        data.output->m_DynamicValuesOutput = nullptr;
    }
    kinemo::DestroyAvatarOutput(data.output, m_Allocator);
    if (data.input != nullptr && data.input->m_GotoStateInfoArray != nullptr)
        m_Allocator.Deallocate(data.input->m_GotoStateInfoArray);
    kinemo::DestroyAvatarInput(data.input, m_Allocator);
    kinemo::DestroyAnimationSetMemory(data.setMemory, m_Allocator);
    ReleaseMemory();
    kinemo::DestroyAvatarWorkspace(data.workspace, m_Allocator);
    // Freed after the memory, input, output and workspace that were created from it.
    if (data.ownsAvatarConstant)
        m_Allocator.Deallocate(data.avatarConstant);
    // The empty set makes IsInitialized false, so later calls see an unbound animator instead of
    // freed pointers.
    m_EvalData = EvaluationDataSet();
    m_AvatarUser.Unlink();
    m_ControllerUser.Unlink();
    // The allocator is reset once the blocks above have been handed back, and the next Bind starts
    // from an empty one.
    m_Allocator.Reset();
    ReleaseSamplingData();
}

void Animator::ReleaseSamplingData()
{
    // The binding sets are destroyed one by one; what the sampling took from its own allocator
    // goes in a single reset at the end.
    DestroyBoundBindingSet(m_SampleData.boundSet);
    DestroySkeletonTransformBindings(m_SampleData.skeletonBindings);
    DestroyAnimationSetBindings(m_SampleSet);
    m_SampleSet = nullptr;
    m_SampleData = EvaluationDataSet();
    m_SampleAllocator.Reset();
}

// ---- Sampling one clip ----

bool Animator::SampleClip(AnimationClip& clip, float time)
{
    // A clip that an animator cannot use is refused before the data of the last sample is dropped.
    // What is built below is kept until the next sample or until ReleaseBindings.
    if (!clip.UsableByAnimator())
        return false;
    ReleaseSamplingData();
    kinemo::AvatarConstant* avatarConstant = nullptr;
    if (Avatar* avatar = m_Avatar.Resolve())
        avatarConstant = avatar->GetAvatarConstant();
    EvaluationDataSet& data = m_SampleData;
    kinemo::memory::ChainedAllocator& allocator = m_SampleAllocator;
    // Sampling fills m_SampleData, not m_EvalData, so the playing controller keeps its states and
    // parameters.
    CreateAvatarData(avatarConstant, allocator, data);

    // A controller of one layer and one state that plays the clip.
    const uint32_t clipID = Crc32(clip.GetName());
    // The CRC of the clip's name serves as the ID of the blend tree's clip and is also handed to
    // the state, so no controller asset is needed.
    kinemo::BlendTreeConstant* tree = kinemo::CreateSingleClipBlendTree(clipID, allocator);
    kinemo::StateConstant* state =
        kinemo::CreateStateConstant(nullptr, 0, 1.0f, true, false, 0.0f, &tree, 1, clipID, clipID, 0, true, allocator);
    kinemo::StateMachineConstant* machine = kinemo::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, allocator);
    kinemo::LayerConstant* layer = kinemo::CreateLayerConstant(0, 0, allocator);
    kinemo::ValueArrayConstant* parameters = kinemo::CreateValueArrayConstant(nullptr, 0, allocator);
    // An early return needs no cleanup here: the blocks made so far belong to the sampling
    // allocator and go with ReleaseSamplingData.
    if (tree == nullptr || state == nullptr || machine == nullptr || layer == nullptr || parameters == nullptr)
        return false;
    kinemo::SetFullBodyMask(layer->m_BodyMask);
    const kinemo::ControllerConstant* controller = kinemo::CreateControllerConstant(
        1, &layer, 1, &machine, parameters, kinemo::CreateValueArray(parameters, allocator), allocator);
    if (controller == nullptr)
        return false;
    // The set is built from this clip alone, which is why index 0 is used for the clip and its
    // memory below.
    m_SampleSet = BuildAnimationSetBindings(controller, {&clip});
    if (m_SampleSet == nullptr || m_SampleSet->animationSet == nullptr)
        return false;
    CreateControllerData(*controller, *m_SampleSet, allocator, data);

    Transform* own = OwnTransform();
    if (own == nullptr || data.boundSet == nullptr || data.boundSet->evaluationData == nullptr)
        return false;
    const kinemo::AvatarConstant& avatar = *data.avatarConstant;
    // The pose outputs are part of the test, so the human branches below can dereference them
    // without another check.
    const bool human = avatar.IsHuman() && data.output->m_HumanPoseOutput != nullptr &&
                       data.output->m_HumanPoseBaseOutput != nullptr && data.output->m_SkeletonPoseOutput != nullptr;
    const kinemo::ClipMuscleConstant* muscle = clip.MuscleClipIfPresent();
    if (muscle == nullptr)
    {
        // Nothing to sample: a human character stands in its default pose.
        if (human)
        {
            data.memory->m_AvatarX = kinemo::xform();
            kinemo::RetargetHumanPose(avatar, *data.input, *data.output, *data.memory, *data.workspace, controller);
            kinemo::WriteHumanToAvatarPose(avatar, *data.input, *data.output, *data.memory, *data.workspace);
            if (data.skeletonBindings != nullptr)
                WriteSkeletonLocalPose(*data.skeletonBindings, *data.output->m_SkeletonPoseOutput);
            SendBoundTransformChanges(*own, *data.boundSet, data.skeletonBindings);
        }
        // False even if the default pose was written, since no clip was sampled.
        return false;
    }
    if (data.setMemory == nullptr || data.setMemory->m_ClipCount == 0 || data.setMemory->m_ClipMemory[0] == nullptr ||
        data.output->m_DynamicValuesOutput == nullptr)
        return false;
    const kinemo::EvaluationConstantSet& constants = *data.boundSet->evaluationData;
    const kinemo::AnimationSet& set = *m_SampleSet->animationSet;
    kinemo::ValueArray& values = *data.output->m_DynamicValuesOutput;
    float* curves = data.setMemory->m_ClipOutput->m_Values;
    if (const kinemo::Clip* runtime = muscle->m_Clip.Get())
        kinemo::SampleClip(*runtime, time, *data.setMemory->m_ClipMemory[0], curves);
    kinemo::ValueArrayMask* mask = kinemo::CreateValueArrayMask(constants.m_OutputValues, allocator);
    if (mask == nullptr)
        return false;
    // The defaults go in first, so that a value no curve of the clip drives keeps its default
    // instead of an old or undefined one.
    kinemo::CopyValues(*constants.m_DefaultValues, values);
    kinemo::CurvesToValues(*constants.m_DefaultValues, set.m_ClipArray[0], curves, set.m_IntegerStride, values, *mask);
    if (human)
    {
        kinemo::ClipEvaluationInput evaluation;
        const float length = muscle->m_StopTime - muscle->m_StartTime;
        // For a clip from 1 to 3, time 2.5 gives (2.5 - 1) / 2 = 0.75; a clip without length is
        // evaluated at 0.
        evaluation.m_NormalizedTime = length > 0.0f ? (time - muscle->m_StartTime) / length : 0.0f;
        // Equal times make the evaluation a single instant, with no span that could count as
        // motion.
        evaluation.m_PreviousNormalizedTime = evaluation.m_NormalizedTime;
        kinemo::MotionOutput* motion = kinemo::CreateMotionOutput(allocator);
        kinemo::HumanPose* pose = kinemo::CreateHumanPose(allocator);
        if (motion == nullptr || pose == nullptr)
            return false;
        // The resulting pose is used as both the base and the final pose, and then goes through
        // the retarget and write steps of HumanStep, without the IK between them.
        kinemo::EvaluateHumanClip(*muscle, evaluation, curves, *motion, *pose, *data.setMemory->m_ClipMemory[0]);
        *data.output->m_HumanPoseBaseOutput = *pose;
        *data.output->m_HumanPoseOutput = *pose;
        kinemo::RetargetHumanPose(avatar, *data.input, *data.output, *data.memory, *data.workspace, controller);
        kinemo::WriteHumanToAvatarPose(avatar, *data.input, *data.output, *data.memory, *data.workspace);
        if (data.skeletonBindings != nullptr)
            WriteSkeletonLocalPose(*data.skeletonBindings, *data.output->m_SkeletonPoseOutput);
    }
    WriteTransformBindings(*data.boundSet, values, nullptr);
    // The change messages follow the writes to the skeleton and to the bound transforms, so that
    // listeners see the sampled pose.
    SendBoundTransformChanges(*own, *data.boundSet, data.skeletonBindings);
    WriteFloatBindings(*data.boundSet, values);
    WriteObjectReferenceBindings(*data.boundSet, values);
    return true;
}

// ---- Culling and membership ----

void Animator::SetupVisibilityCulling()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // The old subscriptions are dropped before the hierarchy is searched again; otherwise a
    // renderer that stays would call back twice.
    for (Object* renderer : m_ContainedRenderers)
        RemoveObjectEvent(renderer, &Animator::OnRendererEvent, this);
    m_ContainedRenderers.clear();
    // In the other culling modes the animator counts as visible and needs no renderer events.
    if (m_CullingMode != kCullByRenderers)
    {
        m_Visible = true;
        return;
    }
    if (Transform* own = OwnTransform())
        CollectRenderers(*own);
    // No renderer means no event that could ever show the animator, so the write pass skips it.
    // Where renderers were found, the earlier visibility stays until one of them reports a change.
    if (m_ContainedRenderers.empty())
        m_Visible = false;
}

void Animator::CollectRenderers(Transform& transform)
{
    // Takes the renderer found on this object and then descends into the children, so the list
    // covers the whole hierarchy below the animator.
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        if (Object* renderer = gameObject->QueryComponentImplementation(kClassRenderer))
        {
            m_ContainedRenderers.push_back(renderer);
            AddObjectEvent(renderer, &Animator::OnRendererEvent, this);
        }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectRenderers(*child);
}

bool Animator::IsAnyRendererVisible() const
{
    return std::any_of(m_ContainedRenderers.begin(), m_ContainedRenderers.end(),
                       [](Object* renderer) { return static_cast<Renderer*>(renderer)->IsVisible(); });
}

void Animator::OnRendererEvent(void* userData, Object* renderer, int event)
{
    Animator& animator = *static_cast<Animator*>(userData);
    // Event 0 makes the animator visible at once. After event 1 another renderer may still be in
    // view, so all of them are asked. Event 2 takes the renderer out of the list.
    if (event == 0)
        animator.SetVisible(true);
    else if (event == 1)
        animator.SetVisible(animator.IsAnyRendererVisible());
    else if (event == 2)
    {
        auto& list = animator.m_ContainedRenderers;
        // The last entry fills the gap, as the order of the list has no meaning. Visibility is
        // worked out after the removal, so that the renderer taken out is not asked.
        auto found = std::find(list.begin(), list.end(), renderer);
        if (found != list.end())
        {
            *found = list.back();
            list.pop_back();
        }
        animator.SetVisible(animator.IsAnyRendererVisible());
    }
}

// Seen again: brought up to date at once, so the frame it shows is not a stale one.
void Animator::SetVisible(bool visible)
{
    const bool wasVisible = m_Visible;
    m_Visible = visible;
    // Only the change from hidden to visible in a playing world needs the catch-up below.
    if (wasVisible || !visible || !IsWorldPlaying())
        return;
    const float step = GetTimeManagerPtr() != nullptr ? GetTimeManager().GetDeltaTime() : 0.0f;
    if (step == 0.0f || !IsInManagerList() || !PrepareForUpdate())
        return;
    // Hidden animators still run their controller in the regular passes and miss only the write.
    // The old flag is therefore passed on as doController: the controller runs here only if the
    // first evaluation was still outstanding.
    const bool firstEval = m_EvalData.memory->m_FirstEval;
    // Raised for this catch-up; FinishWrite lowers it after a time step other than zero.
    m_EvalData.memory->m_FirstEval = true;
    Animator* self = this;
    UpdateAnimators(&self, 1, step, firstEval, true, 0.0f);
}

void Animator::UpdateManagerMembership()
{
    // Brings membership in line with eligibility and leaves a fitting one alone, so a rebind does
    // not move the animator within its list.
    const bool eligible = m_Controller.Resolve() != nullptr && IsAddedToManager();
    if (eligible && !IsInManagerList())
        AddToManager();
    else if (!eligible && IsInManagerList())
        RemoveFromManager();
}

void Animator::TransformChanged(int mask)
{
    Transform* own = OwnTransform();
    // Before binding there is nothing to update, and CreateAvatarData reads the transform afresh
    // anyway.
    if (!IsInitialized() || own == nullptr)
        return;
    kinemo::xform& x = m_EvalData.memory->m_AvatarX;
    // Bits 1, 2 and 8 select position, rotation and scale. A mask of 3 refreshes the first two and
    // keeps the stored scale.
    if ((mask & 1) != 0)
        x.t = ToFloat4(own->GetPosition(), 0.0f);
    if ((mask & 2) != 0)
        x.q = ToFloat4(own->GetRotation());
    if ((mask & 8) != 0)
        x.s = ToFloat4(own->GetLossyScale(), 1.0f);
}

bool Animator::PrepareForUpdate()
{
    // Bindings released by a changed asset come back here, at the next pass. False means that
    // binding failed, and the caller leaves the animator out.
    if (IsInitialized())
        return true;
    Bind();
    return IsInitialized();
}

// ---- Evaluation ----

float Animator::TimeStepFor(float deltaTime, float unscaledDeltaTime) const
{
    // Unscaled time applies only in a playing world; elsewhere the caller's own step is used, so
    // that an explicit update advances by what it was given.
    return m_UpdateMode == kUpdateUnscaledTime && IsWorldPlaying() ? unscaledDeltaTime : deltaTime;
}

void Animator::UpdateAnimators(Animator* const* animators, size_t count, float deltaTime, bool doController, bool doWrite,
                               float unscaledDeltaTime)
{
    if (doController)
    {
        std::vector<Animator*> members;
        members.reserve(count);
        // Binding happens here on the calling thread, before jobs start, because it searches the
        // scene and joins the user lists of shared assets.
        for (size_t i = 0; i < count; ++i)
            if (animators[i]->PrepareForUpdate())
                members.push_back(animators[i]);
        for (Animator* animator : members)
            animator->ApplyTimeStep(animator->TimeStepFor(deltaTime, unscaledDeltaTime));
        RunJobs<&Animator::EvaluateController>(members);
        // Events after every controller job, then root motion in list order.
        for (Animator* animator : members)
            if (animator->IsInitialized())
                animator->FireAnimationEvents();
        // Checked again, because an event handler of one animator may have released the bindings
        // of another.
        for (Animator* animator : members)
            if (animator->IsInitialized())
                animator->ApplyRootMotion();
    }
    if (doWrite)
    {
        std::vector<Animator*> members;
        std::vector<Animator*> humans;
        members.reserve(count);
        for (size_t i = 0; i < count; ++i)
        {
            Animator* animator = animators[i];
            // Visibility is tested in this pass alone. A hidden animator goes on advancing its
            // states, events and root motion, and only its pose is not written.
            if (!animator->PrepareForUpdate() || !animator->m_Visible)
                continue;
            members.push_back(animator);
            kinemo::ControllerWorkspace* workspace = animator->m_EvalData.workspace->m_ControllerWorkspace;
            const bool human = animator->m_EvalData.avatarConstant->IsHuman();
            // The flags are requests to the two jobs below, which clear them when they have done
            // their part.
            workspace->m_EvaluateFlag = true;
            workspace->m_HumanIKFlag = human;
            if (human)
                humans.push_back(animator);
        }
        // The human step has to be finished first, since it produces the skeleton pose that the
        // write step hands to the transforms.
        RunJobs<&Animator::HumanStep>(humans);
        RunJobs<&Animator::WriteStep>(members);
        // Back on the calling thread: change messages, float and object-reference values and the
        // recording are done here rather than in the jobs.
        for (Animator* animator : members)
            animator->FinishWrite(animator->TimeStepFor(deltaTime, unscaledDeltaTime));
    }
}

void Animator::Update(float deltaTime)
{
    Animator* self = this;
    // The same step is passed as scaled and unscaled time, so the animator advances by deltaTime
    // whatever its update mode.
    UpdateAnimators(&self, 1, deltaTime, true, true, deltaTime);
}

void Animator::EvaluateController()
{
    // Cleared first, so that an avatar without root motion reports no movement instead of that of
    // an earlier frame.
    m_DeltaPosition = Vector3f(0, 0, 0);
    m_DeltaRotation = Quaternionf::identity();
    EvaluationDataSet& data = m_EvalData;
    kinemo::EvaluateStateMachines(data.avatarConstant, *data.input, data.output, *data.memory, *data.workspace,
                                  data.controllerConstant, data.animationSet->animationSet);
    kinemo::BlendAvatarLayers(*data.boundSet->evaluationData, *data.input, *data.output, *data.memory, *data.workspace,
                              *data.setMemory);
    const kinemo::AvatarConstant& avatar = *data.avatarConstant;
    // Only a human avatar has a scale; a generic one needs no lookup of its asset.
    Avatar* owner = avatar.IsHuman() ? m_Avatar.Resolve() : nullptr;
    const float scale = owner != nullptr ? owner->GetHumanScale() : 1.0f;
    if (avatar.IsHuman())
    {
        // The target's position is brought to the size of the character before
        // UpdateTargetMatching runs.
        data.output->m_MotionOutput->m_TargetX.t = data.output->m_MotionOutput->m_TargetX.t * scale;
        UpdateTargetMatching();
        m_MatchComplete = false;
    }
    // A generic avatar without root motion leaves here with zero deltas and an unchanged root.
    if (!avatar.IsHuman() && !avatar.HasRootMotion())
        return;
    const kinemo::xform& root = data.memory->m_AvatarX;
    const Quaternionf q = NormalizedRotation(root.q);
    const kinemo::xform& dx = data.output->m_MotionOutput->m_DX;
    // The step is given in the root's own space, so it is scaled there and then rotated into the
    // world. A step of 0.1 along z with root scale 2, human scale 1 and a root turned 90 degrees
    // about y moves the object 0.2 along x.
    const kinemo::float4 local{dx.t.x * root.s.x * scale, dx.t.y * root.s.y * scale, dx.t.z * root.s.z * scale, 0.0f};
    const kinemo::float4 moved = kinemo::QuatRotate(ToFloat4(q), local);
    m_DeltaPosition = Vector3f(moved.x, moved.y, moved.z);
    m_DeltaRotation = NormalizedRotation(dx.q);
    // The deltas above use the rotation and scale of the root before this step, so they have to be
    // taken before the root is advanced.
    kinemo::AdvanceAvatarRoot(avatar, *data.input, *data.output, *data.memory, *data.workspace);
    if (avatar.IsHuman())
        PlaceTargetAndPivot();
}

void Animator::ApplyRootMotion()
{
    Transform* own = OwnTransform();
    if (own == nullptr)
        return;
    const bool rootMotion = m_EvalData.avatarConstant->IsHuman() || m_EvalData.avatarConstant->HasRootMotion();
    kinemo::xform& root = m_EvalData.memory->m_AvatarX;
    // Playback only shows recorded frames: no script or physics receiver is asked, and the root is
    // not read back from the transform.
    if (IsPlayingBack())
    {
        // The shown frame's root, as recorded.
        if (m_ApplyRootMotion && rootMotion)
            own->SetPositionAndRotation(Vector3f(root.t.x, root.t.y, root.t.z), NormalizedRotation(root.q));
        else if (HasRootTransformBinding(*m_EvalData.boundSet))
            WriteRootTransformBindings(*m_EvalData.boundSet, *m_EvalData.output->m_DynamicValuesOutput, *own);
        return;
    }
    GameObject& gameObject = own->GetGameObject();
    // A script that handles the move has priority: neither the built-in motion nor the root curves
    // are applied then, even with m_ApplyRootMotion set.
    if (gameObject.WillHandleMessage(kOnAnimatorMove))
    {
        // The script moves the object itself from deltaPosition and deltaRotation.
        MessageArgs args;
        gameObject.SendMessageAny(kOnAnimatorMove, args);
    }
    else if (m_ApplyRootMotion && rootMotion)
        ApplyBuiltinRootMotion(*own);
    else if (HasRootTransformBinding(*m_EvalData.boundSet))
        WriteRootTransformBindings(*m_EvalData.boundSet, *m_EvalData.output->m_DynamicValuesOutput, *own);
    // A script, a body or a collision may have put the object elsewhere than the advanced root.
    // Reading it back makes the next step start from where the object really is.
    root.t = ToFloat4(own->GetPosition(), 0.0f);
    root.q = ToFloat4(own->GetRotation());
}

// A rigid body or character controller beside the animator may move itself by
// the frame's motion; otherwise the transform takes the new root.
void Animator::ApplyBuiltinRootMotion(Transform& own)
{
    RootMotionData motion;
    motion.deltaPosition = m_DeltaPosition;
    // The rotation is the absolute one after the step, while the position is passed as a delta.
    motion.targetRotation = NormalizedRotation(m_EvalData.memory->m_AvatarX.q);
    motion.gravityWeight = GetGravityWeight();
    MessageArgs args = MessageArgs::Pointer(kMessageParamRootMotion, &motion);
    own.GetGameObject().SendMessageAny(kOnAnimatorMoveBuiltin, args);
    // The receiver reports that it moved the object; setting the transform as well would apply the
    // motion twice.
    if (motion.didApply)
        return;
    const kinemo::float4& t = m_EvalData.memory->m_AvatarX.t;
    own.SetPositionAndRotation(Vector3f(t.x, t.y, t.z), motion.targetRotation);
}

void Animator::FireAnimationEvents()
{
    RuntimeAnimatorController* controller = m_Controller.Resolve();
    // Checked before the clip list is fetched, as that list comes from the controller.
    if (!m_FireEvents || controller == nullptr)
        return;
    const RuntimeAnimatorController::ClipList clips = controller->GetAnimationClips();
    // A handler may unbind the animator: look again before each record.
    for (uint32_t i = 0; IsInitialized() && i < m_EvalData.workspace->m_ControllerWorkspace->m_EvaluatedClipCount; ++i)
    {
        // Copied, because a handler may release the workspace that holds the record while its
        // events are still being fired.
        const kinemo::EvaluatedClip record = m_EvalData.workspace->m_ControllerWorkspace->m_EvaluatedClips[i];
        if (record.m_ClipID >= clips.size())
            continue;
        AnimationClip* clip = clips[record.m_ClipID].Resolve();
        if (clip == nullptr || !clip->HasEvents())
            continue;
        // In reverse the new time is the smaller one, so the ends are swapped to keep the window
        // ascending: going back from 0.8 to 0.6 passes 0.6 and 0.8.
        if (record.m_Reverse)
            clip->FireEventsInWindow(record.m_Time, record.m_PreviousTime, *this);
        else
            clip->FireEventsInWindow(record.m_PreviousTime, record.m_Time, *this);
    }
}

void Animator::HumanStep()
{
    EvaluationDataSet& data = m_EvalData;
    kinemo::ControllerWorkspace& workspace = *data.workspace->m_ControllerWorkspace;
    // The order matters: IK corrects the retargeted pose, and only the corrected pose is written
    // to the avatar's skeleton.
    kinemo::RetargetHumanPose(*data.avatarConstant, *data.input, *data.output, *data.memory, *data.workspace,
                              data.controllerConstant);
    if (workspace.m_HumanIKFlag)
        kinemo::ApplyHumanIK(*data.avatarConstant, *data.input, *data.output, *data.memory, *data.workspace,
                             data.controllerConstant);
    kinemo::WriteHumanToAvatarPose(*data.avatarConstant, *data.input, *data.output, *data.memory, *data.workspace);
    // Lowered so that IK runs once per request; UpdateAnimators raises the flag again in the next
    // write pass.
    workspace.m_HumanIKFlag = false;
}

void Animator::WriteStep()
{
    EvaluationDataSet& data = m_EvalData;
    kinemo::ControllerWorkspace& workspace = *data.workspace->m_ControllerWorkspace;
    // Without a request from UpdateAnimators nothing is written, and clearing the flag makes each
    // request count once.
    if (!workspace.m_EvaluateFlag)
        return;
    workspace.m_EvaluateFlag = false;
    if (!m_HasTransformHierarchy)
    {
        WriteSkeletonPoseOutput();
        return;
    }
    // The human skeleton goes first and the bound curves second, so a transform addressed by both
    // ends with the value of its curve.
    if (data.avatarConstant->IsHuman() && data.skeletonBindings != nullptr && data.output->m_SkeletonPoseOutput != nullptr)
        WriteSkeletonLocalPose(*data.skeletonBindings, *data.output->m_SkeletonPoseOutput);
    WriteTransformBindings(*data.boundSet, *data.output->m_DynamicValuesOutput, OwnTransform());
}

// Without a transform hierarchy the pose stays in the skeleton, in world
// space, for skinned meshes to read.
void Animator::WriteSkeletonPoseOutput()
{
    EvaluationDataSet& data = m_EvalData;
    const kinemo::AvatarConstant& avatar = *data.avatarConstant;
    const kinemo::Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const kinemo::SkeletonPose* defaults = avatar.m_DefaultPose.Get();
    kinemo::SkeletonPose* pose = data.output->m_SkeletonPoseOutput;
    const kinemo::NodeValueBinding* slots = data.boundSet->evaluationData->m_TransformValueBindings;
    // The steps below go through every skeleton node, so the defaults, the pose and the slot table
    // must each cover the full node count; otherwise the pose is left as it was.
    if (skeleton == nullptr || skeleton->m_Count == 0 || defaults == nullptr || pose == nullptr || slots == nullptr ||
        defaults->m_X.size < skeleton->m_Count || pose->m_X.size < skeleton->m_Count ||
        data.boundSet->transformValueBindingCount < skeleton->m_Count)
        return;
    const bool human = avatar.IsHuman();
    if (human && avatar.m_HumanSkeletonReverseIndexArray.size < skeleton->m_Count)
        return;
    kinemo::ValuesToSkeletonPose(*skeleton, *defaults, *data.output->m_DynamicValuesOutput, slots, *pose,
                                 human ? avatar.m_HumanSkeletonReverseIndexArray.data.Get() : nullptr, 1);
    // Node 0 of a generic skeleton takes the animator's root, from which the conversion below
    // carries all other nodes into world space.
    if (!human)
        pose->m_X[0] = data.memory->m_AvatarX;
    // Converted in place: the same pose is both source and result, so the local values are gone
    // afterwards.
    kinemo::SkeletonPoseLocalToGlobal(*skeleton, *pose, *pose);
    // From here on GetSkeletonPoseOutput returns the pose, and FinishWrite may copy it to the
    // exposed transforms.
    data.memory->m_SkeletonPoseOutputReady = true;
}

const kinemo::SkeletonPose* Animator::GetSkeletonPoseOutput() const
{
    const EvaluationDataSet& data = m_EvalData;
    // Null until the first skeleton write after binding. The pose belongs to this animator's data
    // and must not be kept beyond a rebind.
    if (data.avatarConstant == nullptr || data.memory == nullptr || !data.memory->m_SkeletonPoseOutputReady)
        return nullptr;
    return data.output->m_SkeletonPoseOutput;
}

const kinemo::AvatarConstant* Animator::GetAvatarData()
{
    // Binds on demand, but the result can still be null, as Bind does nothing on an inactive
    // object.
    if (m_EvalData.avatarConstant == nullptr)
        Bind();
    return m_EvalData.avatarConstant;
}

void Animator::FinishWrite(float deltaTime)
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* own = OwnTransform();
    // Everything is checked again, because messages sent for an earlier animator in the list may
    // have deactivated or unbound this one.
    if (gameObject == nullptr || !gameObject->IsActive() || own == nullptr || !IsInitialized())
        return;
    EvaluationDataSet& data = m_EvalData;
    if (m_HasTransformHierarchy)
        SendBoundTransformChanges(*own, *data.boundSet, data.skeletonBindings);
    else if (data.memory->m_SkeletonPoseOutputReady && data.output->m_SkeletonPoseOutput != nullptr &&
             data.skeletonBindings != nullptr)
        WriteExposedTransforms(*data.skeletonBindings, *data.output->m_SkeletonPoseOutput);
    WriteFloatBindings(*data.boundSet, *data.output->m_DynamicValuesOutput);
    WriteObjectReferenceBindings(*data.boundSet, *data.output->m_DynamicValuesOutput);
    // Recorded after the values have been written, together with the step that led to them.
    RecordFrame(deltaTime);
    // An evaluation with a zero step does not use up the first one; the flag falls at the first
    // write with a real step.
    data.memory->m_FirstEval = data.memory->m_FirstEval && deltaTime == 0.0f;
}

Vector3f Animator::GetRootPosition() const
{
    if (m_EvalData.memory == nullptr)
        return Vector3f(0, 0, 0);
    const kinemo::float4& t = m_EvalData.memory->m_AvatarX.t;
    return Vector3f(t.x, t.y, t.z);
}

Quaternionf Animator::GetRootRotation() const
{
    return m_EvalData.memory != nullptr ? NormalizedRotation(m_EvalData.memory->m_AvatarX.q) : Quaternionf::identity();
}

void Animator::SetRootPosition(const Vector3f& position)
{
    // Changes the evaluation's root and not the transform, which follows when root motion is
    // applied. Without bindings the call has no effect.
    if (m_EvalData.memory != nullptr)
        m_EvalData.memory->m_AvatarX.t = ToFloat4(position, 0.0f);
}

void Animator::SetRootRotation(const Quaternionf& rotation)
{
    if (m_EvalData.memory != nullptr)
        m_EvalData.memory->m_AvatarX.q = ToFloat4(rotation);
}

float Animator::GetGravityWeight() const
{
    return m_EvalData.output != nullptr && m_EvalData.output->m_MotionOutput != nullptr
               ? m_EvalData.output->m_MotionOutput->m_GravityWeight
               : 0.0f;
}

// ---- Parameters ----

const kinemo::ValueConstant* Animator::FindParameter(int32_t id, int32_t& index) const
{
    // The animator must be initialised, as the controller constant is used unchecked. The index
    // counts through all parameters, unlike the parameter's m_Index, which is its place among the
    // values of its own type.
    index = kinemo::FindValueIndex(m_EvalData.controllerConstant->m_Values.Get(), uint32_t(id));
    if (index < 0)
        return nullptr;
    return &m_EvalData.controllerConstant->m_Values->m_ValueArray[uint32_t(index)];
}

ParameterResult Animator::CheckWrite(int32_t id, uint32_t type, uint32_t alternative, const kinemo::ValueConstant*& value) const
{
    // The order of the tests decides which error a caller sees. A parameter that is both driven by
    // a curve and of another type is reported as curve-controlled.
    if (IsPlayingBack())
        return kParameterWritesRefused;
    if (!IsInitialized())
        return kAnimatorNotInitialized;
    int32_t index = -1;
    value = FindParameter(id, index);
    if (value == nullptr)
        return kParameterDoesNotExist;
    if (IsParameterControlledByCurve(id) == kParameterIsControlledByCurve)
        return kParameterIsControlledByCurve;
    if (value->m_Type != type && value->m_Type != alternative)
        return kParameterMismatchType;
    return kParameterOK;
}

template<class T>
ParameterResult Animator::WriteParameter(int32_t id, uint32_t type, uint32_t alternative,
                                         kinemo::OffsetArray<T> kinemo::ValueArray::*array, T value)
{
    const kinemo::ValueConstant* parameter = nullptr;
    const ParameterResult result = CheckWrite(id, type, alternative, parameter);
    // The member pointer picks the typed array that fits the setter, and m_Index is valid in that
    // array because CheckWrite has compared the type.
    if (result == kParameterOK)
        (ControllerMemory()->m_Values.Get()->*array)[parameter->m_Index] = value;
    return result;
}

ParameterResult Animator::SetFloat(int32_t id, float value)
{
    return WriteParameter(id, kFloatType, kFloatType, &kinemo::ValueArray::m_FloatValues, value);
}

ParameterResult Animator::SetInteger(int32_t id, int32_t value)
{
    return WriteParameter(id, kIntType, kIntType, &kinemo::ValueArray::m_IntValues, value);
}

ParameterResult Animator::SetBool(int32_t id, bool value)
{
    return WriteParameter(id, kBoolType, kTriggerType, &kinemo::ValueArray::m_BoolValues, value);
}

const kinemo::ValueConstant* Animator::ReadableParameter(int32_t id, uint32_t type, uint32_t alternative,
                                                         ParameterResult& result) const
{
    // Reading is allowed in two cases where CheckWrite refuses to write: during playback and for
    // parameters driven by a curve.
    result = kAnimatorNotInitialized;
    if (!IsInitialized())
        return nullptr;
    int32_t index = -1;
    const kinemo::ValueConstant* parameter = FindParameter(id, index);
    result = parameter == nullptr                                            ? kParameterDoesNotExist
             : parameter->m_Type != type && parameter->m_Type != alternative ? kParameterMismatchType
                                                                             : kParameterOK;
    return result == kParameterOK ? parameter : nullptr;
}

ParameterResult Animator::GetFloat(int32_t id, float& value) const
{
    ParameterResult result;
    const kinemo::ValueConstant* parameter = ReadableParameter(id, kFloatType, kFloatType, result);
    // A failed read yields 0 rather than leaving the caller's variable as it was.
    value = parameter != nullptr ? ControllerMemory()->m_Values->m_FloatValues[parameter->m_Index] : 0.0f;
    return result;
}

ParameterResult Animator::GetInteger(int32_t id, int32_t& value) const
{
    ParameterResult result;
    const kinemo::ValueConstant* parameter = ReadableParameter(id, kIntType, kIntType, result);
    value = parameter != nullptr ? ControllerMemory()->m_Values->m_IntValues[parameter->m_Index] : 0;
    return result;
}

ParameterResult Animator::GetBool(int32_t id, bool& value) const
{
    ParameterResult result;
    const kinemo::ValueConstant* parameter = ReadableParameter(id, kBoolType, kTriggerType, result);
    value = parameter != nullptr && ControllerMemory()->m_Values->m_BoolValues[parameter->m_Index];
    return result;
}

ParameterResult Animator::SetFloatDamp(int32_t id, float value, float dampTime, float deltaTime)
{
    float next = value;
    if (dampTime > 0.0f)
    {
        float current = 0.0f;
        GetFloat(id, current);
        const float step = std::fabs(deltaTime);
        // Moves part of the way and stays short of the value: from 0 to 1 with a damp time of 0.1
        // and a step of 0.1 the result is 0.5, and a step of 0.3 gives 0.75. Without a damp time
        // the value is set at once.
        next = current + (value - current) * step / (dampTime + step);
    }
    return SetFloat(id, next);
}

ParameterResult Animator::IsParameterControlledByCurve(int32_t id) const
{
    if (!IsInitialized())
        return kAnimatorNotInitialized;
    int32_t index = -1;
    if (FindParameter(id, index) == nullptr)
        return kParameterDoesNotExist;
    const kinemo::AnimationSet& set = *m_EvalData.animationSet->animationSet;
    // An entry of -1 marks a parameter without a curve. A missing map, or one too short for the
    // index, counts as no curve too.
    const bool driven =
        set.m_ParameterMap != nullptr && uint32_t(index) < set.m_ParameterCount && set.m_ParameterMap[index] != -1;
    return driven ? kParameterIsControlledByCurve : kParameterOK;
}

std::string Animator::ParameterErrorText(ParameterResult result, const std::string& name)
{
    switch (result)
    {
    case kParameterMismatchType:
        return "Parameter type '" + name + "' does not match.";
    case kParameterDoesNotExist:
        return "Parameter '" + name + "' does not exist.";
    case kParameterIsControlledByCurve:
        return "Parameter '" + name + "' is controlled by a curve.";
    // The results without a text of their own, such as an uninitialised animator or refused
    // writes, give an empty string.
    default:
        return std::string();
    }
}

// ---- Layers and states ----

bool Animator::ValidateLayerIndex(int index) const
{
    // An uninitialised animator fails silently, while a bad index on an initialised one is logged.
    if (!IsInitialized())
        return false;
    if (index < 0 || uint32_t(index) >= m_EvalData.controllerConstant->m_LayerArray.size)
    {
        LogLayerError("Invalid Layer Index");
        return false;
    }
    return true;
}

int Animator::GetLayerCount() const { return IsInitialized() ? int(m_EvalData.controllerConstant->m_LayerArray.size) : 0; }

std::string Animator::GetLayerName(int index)
{
    RuntimeAnimatorController* controller = m_Controller.Resolve();
    if (!ValidateLayerIndex(index) || controller == nullptr)
        return std::string();
    return controller->LookupString(m_EvalData.controllerConstant->m_LayerArray[uint32_t(index)]->m_Binding);
}

float Animator::GetLayerWeight(int index) const
{
    if (!ValidateLayerIndex(index))
        return index == 0 ? 1.0f : 0.0f;
    return ControllerMemory()->m_LayerWeights[uint32_t(index)];
}

void Animator::SetLayerWeight(int index, float weight)
{
    if (ValidateLayerIndex(index))
        ControllerMemory()->m_LayerWeights[uint32_t(index)] = weight;
}

bool Animator::IsInTransition(int index) const
{
    if (!ValidateLayerIndex(index))
        return false;
    const uint32_t machine = m_EvalData.controllerConstant->m_LayerArray[uint32_t(index)]->m_StateMachineIndex;
    if (machine >= ControllerMemory()->m_StateMachineCount)
        return false;
    return ControllerMemory()->m_StateMachineMemory[machine]->m_InTransition;
}

bool Animator::GetAnimatorStateInfo(int layer, bool current, AnimatorStateInfo& info) const
{
    // Cleared first, so that a false return leaves default values and not those of an earlier
    // call.
    info = AnimatorStateInfo();
    if (!ValidateLayerIndex(layer))
        return false;
    const kinemo::StateMachineConstant* machinePtr = nullptr;
    const kinemo::StateMachineMemory* memoryPtr = nullptr;
    if (!FindLayerMachine(*m_EvalData.controllerConstant, *ControllerMemory(), uint32_t(layer), machinePtr, memoryPtr))
        return false;
    const kinemo::StateMachineConstant& machine = *machinePtr;
    const kinemo::StateMachineMemory& memory = *memoryPtr;
    // A next state exists only during a transition.
    if (!current && !memory.m_InTransition)
        return false;
    const uint32_t stateIndex = current ? memory.m_CurrentStateIndex : memory.m_NextStateIndex;
    if (stateIndex >= machine.m_StateConstantArray.size)
        return false;
    const kinemo::StateConstant& state = *machine.m_StateConstantArray[stateIndex];
    info.nameHash = int32_t(state.m_NameID);
    info.pathHash = int32_t(state.m_PathID);
    info.tagHash = int32_t(state.m_TagID);
    info.loop = state.m_Loop ? 1 : 0;
    info.normalizedTime = current ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
    info.length = current ? memory.m_CurrentStateDuration : memory.m_NextStateDuration;
    return true;
}

bool Animator::GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info) const
{
    info = AnimatorTransitionInfo();
    if (!ValidateLayerIndex(layer))
        return false;
    const kinemo::StateMachineConstant* machinePtr = nullptr;
    const kinemo::StateMachineMemory* memoryPtr = nullptr;
    if (!FindLayerMachine(*m_EvalData.controllerConstant, *ControllerMemory(), uint32_t(layer), machinePtr, memoryPtr))
        return false;
    const kinemo::StateMachineConstant& machine = *machinePtr;
    const kinemo::StateMachineMemory& memory = *memoryPtr;
    if (!memory.m_InTransition)
        return false;
    const kinemo::TransitionConstant* transition = nullptr;
    const uint32_t id = memory.m_TransitionId;
    // IDs below 20000 index the transitions of the current state, those above the machine's
    // any-state list: 20002 is entry 2 there.
    if (id < kAnyStateTransitionBase)
    {
        if (memory.m_CurrentStateIndex < machine.m_StateConstantArray.size)
        {
            const kinemo::StateConstant& state = *machine.m_StateConstantArray[memory.m_CurrentStateIndex];
            if (id < state.m_TransitionConstantArray.size)
                transition = state.m_TransitionConstantArray[id].Get();
        }
    }
    else if (id < kAnyStateTransitionEnd && id - kAnyStateTransitionBase < machine.m_AnyStateTransitionConstantArray.size)
        transition = machine.m_AnyStateTransitionConstantArray[id - kAnyStateTransitionBase].Get();
    // A transition that cannot be found keeps its hashes at the default, but the call still
    // succeeds and reports the time.
    if (transition != nullptr)
    {
        info.nameHash = int32_t(transition->m_ID);
        info.userNameHash = int32_t(transition->m_UserID);
    }
    info.normalizedTime = memory.m_TransitionTime;
    return true;
}

bool Animator::GetAnimationClipState(int layer, bool current, std::vector<AnimatorClipInfo>& clips)
{
    clips.clear();
    RuntimeAnimatorController* controller = m_Controller.Resolve();
    if (!ValidateLayerIndex(layer) || controller == nullptr)
        return false;
    const kinemo::LayerConstant& constant = *m_EvalData.controllerConstant->m_LayerArray[uint32_t(layer)];
    const kinemo::ControllerWorkspace& workspace = *m_EvalData.workspace->m_ControllerWorkspace;
    if (constant.m_StateMachineIndex >= workspace.m_StateMachineCount)
        return false;
    const kinemo::StateMachineOutput& output = *workspace.m_StateMachineOutputArray[constant.m_StateMachineIndex];
    const bool inTransition = ControllerMemory()->m_StateMachineMemory[constant.m_StateMachineIndex]->m_InTransition;
    // Asking for the next state outside a transition is no error: the call succeeds with an empty
    // list.
    if (!current && !inTransition)
        return true;
    const kinemo::StateOutput& state = current ? output.m_CurrentStateOutput : output.m_NextStateOutput;
    if (state.m_MotionSetOutputArray == nullptr || constant.m_StateMachineMotionSetIndex >= output.m_MotionSetCount)
        return true;
    const kinemo::MotionSetOutput& leaves = state.m_MotionSetOutputArray[constant.m_StateMachineMotionSetIndex];
    // Leaf weights are scaled by the state's share of the transition. At a blend factor of 0.25 a
    // leaf of weight 0.5 counts 0.375 in the current state and 0.125 in the next.
    const float factor = current ? 1.0f - output.m_BlendFactor : output.m_BlendFactor;
    const RuntimeAnimatorController::ClipList list = controller->GetAnimationClips();
    clips.resize(leaves.m_LeafCount);
    for (uint32_t i = 0; i < leaves.m_LeafCount; ++i)
    {
        const uint32_t index = leaves.m_LeafIndexArray[i];
        // A leaf index beyond the controller's clip list keeps its place and weight but gets the
        // ID 0.
        clips[i].clipInstanceID = index < list.size() ? list[index].GetInstanceID() : 0;
        clips[i].weight = factor * leaves.m_WeightArray[i];
    }
    return true;
}

void Animator::GotoState(int layer, int32_t stateID, float normalizedTime, float transitionDuration, float transitionTime)
{
    // Nothing is switched here: the call leaves a request that the next evaluation of the
    // controller picks up.
    if (!IsInitialized())
        return;
    const kinemo::ControllerConstant& controller = *m_EvalData.controllerConstant;
    if (layer == -1)
    {
        // With layer -1 a state ID of 0 goes to layer 0; other IDs are searched layer by layer and
        // the first match wins.
        if (stateID == 0)
            layer = 0;
        for (uint32_t l = 0; layer == -1 && l < controller.m_LayerArray.size; ++l)
        {
            const kinemo::LayerConstant& candidate = *controller.m_LayerArray[l];
            // Layers with a motion set other than 0 reuse a state machine and are refused further
            // below, so the search passes over them.
            if (candidate.m_StateMachineMotionSetIndex != 0 ||
                candidate.m_StateMachineIndex >= controller.m_StateMachineArray.size)
                continue;
            if (kinemo::FindStateIndex(*controller.m_StateMachineArray[candidate.m_StateMachineIndex], uint32_t(stateID)) != -1)
                layer = int(l);
        }
        if (layer == -1)
            LogLayerError("Animator.GotoState: State could not be found");
    }
    // After a failed search the layer is still -1 and the call ends here.
    if (!ValidateLayerIndex(layer))
        return;
    const kinemo::LayerConstant& target = *controller.m_LayerArray[uint32_t(layer)];
    if (target.m_StateMachineIndex >= controller.m_StateMachineArray.size ||
        target.m_StateMachineIndex >= ControllerMemory()->m_StateMachineCount)
    {
        LogLayerError("Animator.GotoState: Cannot find statemachine");
        return;
    }
    if (target.m_StateMachineMotionSetIndex != 0)
    {
        LogLayerError("Calling Animator.GotoState on Synchronize layer");
        return;
    }
    // Negative infinity asks to leave the state alone if it is already the current one, matched by
    // path or name hash; otherwise it starts at 0.
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f)
    {
        AnimatorStateInfo info;
        GetAnimatorStateInfo(layer, true, info);
        if (stateID == info.pathHash || stateID == info.nameHash)
            return;
        normalizedTime = 0.0f;
    }
    // The flag belongs to the state machine and the details to the layer's record. A second call
    // before the next evaluation overwrites the first.
    ControllerMemory()->m_StateMachineMemory[target.m_StateMachineIndex]->m_ActiveGotoState = true;
    kinemo::GotoStateInfo& record = m_EvalData.input->m_GotoStateInfoArray[uint32_t(layer)];
    record.m_StateID = uint32_t(stateID);
    record.m_NormalizedTime = normalizedTime;
    record.m_TransitionDuration = transitionDuration;
    record.m_TransitionTime = transitionTime;
}

// ---- Manager ----

void AnimatorManager::Add(Animator& animator)
{
    // Removal comes first, so an animator is in one list at most and changes lists when its mode
    // has changed.
    Remove(animator);
    GameObject* gameObject = animator.GetGameObjectPtr();
    if (!animator.GetEnabled() || gameObject == nullptr || !gameObject->IsActive() ||
        animator.GetRuntimeAnimatorController() == nullptr)
        return;
    if (animator.GetUpdateMode() == Animator::kUpdatePhysics)
    {
        m_Fixed.push_back(&animator);
        // The animator stores its own slot, with -1 for the list it is not in, so that Remove
        // needs no search.
        animator.SetListIndices(-1, int(m_Fixed.size()) - 1);
    }
    else
    {
        m_Update.push_back(&animator);
        animator.SetListIndices(int(m_Update.size()) - 1, -1);
    }
}

void AnimatorManager::Remove(Animator& animator)
{
    // The last member takes the removed one's place.
    auto take = [](std::vector<Animator*>& list, int index, bool fixed) {
        if (index < 0 || size_t(index) >= list.size())
            return;
        // Removing slot 1 from A, B, C, D gives A, D, C, and D is told that it now sits in slot 1.
        // If the removed one was last, there is nobody to tell.
        list[size_t(index)] = list.back();
        list.pop_back();
        if (size_t(index) < list.size())
            fixed ? list[size_t(index)]->SetListIndices(-1, index) : list[size_t(index)]->SetListIndices(index, -1);
    };
    take(m_Update, animator.GetUpdateListIndex(), false);
    take(m_Fixed, animator.GetFixedListIndex(), true);
    // -1 in both slots means that no list holds the animator.
    animator.SetListIndices(-1, -1);
}

namespace
{
// Without a time manager each of these steps is 0.
float FrameDeltaTime() { return GetTimeManagerPtr() != nullptr ? GetTimeManager().GetDeltaTime() : 0.0f; }
float FixedDeltaTime() { return GetTimeManagerPtr() != nullptr ? GetTimeManager().GetFixedDeltaTime() : 0.0f; }
float UnscaledDeltaTime() { return GetTimeManagerPtr() != nullptr ? GetTimeManager().GetUnscaledDeltaTime() : 0.0f; }

// A copy: an animator may leave the list while it is advanced.
void Advance(const std::vector<Animator*>& list, float deltaTime, bool controller, bool write)
{
    const std::vector<Animator*> members = list;
    Animator::UpdateAnimators(members.data(), members.size(), deltaTime, controller, write, UnscaledDeltaTime());
}
}

// The first pass evaluates controllers, events and root motion, the second writes the poses, so
// each pair has to be called in this order. Animators in physics mode take the fixed step, all
// others the frame's.
void AnimatorManager::FixedPass1() { Advance(m_Fixed, FixedDeltaTime(), true, false); }
void AnimatorManager::FixedPass2() { Advance(m_Fixed, FixedDeltaTime(), false, true); }
void AnimatorManager::Pass1() { Advance(m_Update, FrameDeltaTime(), true, false); }
void AnimatorManager::Pass2() { Advance(m_Update, FrameDeltaTime(), false, true); }

AnimatorManager* GetAnimatorManager() { return g_Manager; }

void CreateAnimatorManager()
{
    // A second call keeps the existing manager with its lists.
    if (g_Manager == nullptr)
        g_Manager = new AnimatorManager();
}

void DestroyAnimatorManager()
{
    // The lists do not own the animators, which live on. Clearing the pointer lets them leave the
    // manager later without touching freed memory.
    delete g_Manager;
    g_Manager = nullptr;
}
