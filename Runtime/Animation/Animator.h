// Animator (class 95): plays a runtime animator controller on the hierarchy of
// its game object. Its avatar and controller are turned into one set of Kinemo
// records bound to the scene (the binding), rebuilt lazily after either asset
// changes; the manager advances every listed animator in two stages per frame
// or fixed step: the controller (state machines, layers, root motion) and the
// write into the scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimatorSceneBinding.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/Kinemo/KinemoAllocators.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/UserList.h"
#include "Runtime/Scene/Behaviour.h"

class AnimationClip;
class Avatar;
class RuntimeAnimatorController;
class Transform;

// The runtime records of one binding, all in the animator's allocator.
struct EvaluationDataSet
{
    kinemo::AvatarConstant* avatarConstant = nullptr;
    kinemo::AvatarInput* input = nullptr;
    kinemo::AvatarOutput* output = nullptr;
    kinemo::AvatarMemory* memory = nullptr;
    kinemo::AvatarWorkspace* workspace = nullptr;
    const kinemo::ControllerConstant* controllerConstant = nullptr;
    kinemo::AnimationSetMemory* setMemory = nullptr;
    BoundBindingSet* boundSet = nullptr;
    SkeletonTransformBindings* skeletonBindings = nullptr;
    AnimationSetBindings* animationSet = nullptr;
    bool ownsAvatarConstant = false;
    // 0 while the memory is Kinemo's pieces; else the length of the one block
    // that replaced them (recording and playback).
    uint32_t memoryBlockSize = 0;
};

// The answer of every parameter access.
enum ParameterResult
{
    kParameterOK = 0,
    kParameterMismatchType = 1,
    kParameterDoesNotExist = 2,
    kAnimatorNotInitialized = 3,
    kParameterIsControlledByCurve = 4,
    kParameterWritesRefused = 5,
};

struct AnimatorStateInfo
{
    int32_t nameHash = 0;
    int32_t pathHash = 0;
    float normalizedTime = 0.0f;
    float length = 0.0f;
    int32_t tagHash = 0;
    int32_t loop = 0;
};

// One clip a layer blends and its share of the layer.
struct AnimatorClipInfo
{
    int32_t clipInstanceID = 0;
    float weight = 0.0f;
};

struct AnimatorTransitionInfo
{
    int32_t nameHash = 0;
    int32_t userNameHash = 0;
    float normalizedTime = 0.0f;
};

class Animator : public Behaviour
{
    DECLARE_ENGINE_CLASS(Animator, Behaviour)

public:
    enum UpdateMode
    {
        kUpdateNormal = 0,
        kUpdatePhysics = 1,
        kUpdateUnscaledTime = 2,
    };
    enum CullingMode
    {
        kAlwaysAnimate = 0,
        kCullByRenderers = 1,
    };

    Animator(MemLabelId label, ObjectCreationMode mode);
    ~Animator() override;

    DECLARE_OBJECT_SERIALIZE()
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Assets and settings.
    Avatar* GetAvatar() const;
    void SetAvatar(Avatar* avatar);
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    int GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int mode);
    int GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int mode);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    bool GetLogWarnings() const { return m_LogWarnings; }
    void SetLogWarnings(bool log) { m_LogWarnings = log; }
    bool GetFireEvents() const { return m_FireEvents; }
    void SetFireEvents(bool fire) { m_FireEvents = fire; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    // Rebinds to the scene's bones (true) or to the avatar skeleton alone.
    void SetHasTransformHierarchy(bool value);
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }
    bool IsVisible() const { return m_Visible; }

    // Binding.
    void Rebind();
    void ReleaseBindings();
    bool IsInitialized() const;
    bool IsInManagerList() const { return m_UpdateListIndex != -1 || m_FixedListIndex != -1; }
    int GetUpdateListIndex() const { return m_UpdateListIndex; }
    int GetFixedListIndex() const { return m_FixedListIndex; }
    void SetListIndices(int update, int fixed)
    {
        m_UpdateListIndex = update;
        m_FixedListIndex = fixed;
    }
    bool IsHuman() const;
    bool HasRootMotion() const;
    Transform* GetAvatarRoot();
    const EvaluationDataSet& GetEvaluationData() const { return m_EvalData; }
    // The write stage's world-space skeleton pose (an animator without its
    // transform hierarchy), or null before one is ready.
    const kinemo::SkeletonPose* GetSkeletonPoseOutput() const;
    // The bound avatar constant, binding first when needed.
    const kinemo::AvatarConstant* GetAvatarData();
    // Poses the hierarchy with one clip at a time through a one-state
    // controller of its own, leaving the controller's binding alone; true when
    // the clip had curves to sample.
    bool SampleClip(AnimationClip& clip, float time);

    // Evaluation.
    static void UpdateAnimators(Animator* const* animators, size_t count, float deltaTime, bool doController, bool doWrite,
                                float unscaledDeltaTime);
    void Update(float deltaTime);
    Vector3f GetDeltaPosition() const { return m_DeltaPosition; }
    Quaternionf GetDeltaRotation() const { return m_DeltaRotation; }
    Vector3f GetRootPosition() const;
    Quaternionf GetRootRotation() const;
    // Written as given; nothing without a binding.
    void SetRootPosition(const Vector3f& position);
    void SetRootRotation(const Quaternionf& rotation);
    float GetGravityWeight() const;

    // Parameters, by value ID.
    ParameterResult SetFloat(int32_t id, float value);
    ParameterResult SetInteger(int32_t id, int32_t value);
    ParameterResult SetBool(int32_t id, bool value);
    ParameterResult SetTrigger(int32_t id) { return SetBool(id, true); }
    ParameterResult ResetTrigger(int32_t id) { return SetBool(id, false); }
    ParameterResult GetFloat(int32_t id, float& value) const;
    ParameterResult GetInteger(int32_t id, int32_t& value) const;
    ParameterResult GetBool(int32_t id, bool& value) const;
    ParameterResult SetFloatDamp(int32_t id, float value, float dampTime, float deltaTime);
    ParameterResult IsParameterControlledByCurve(int32_t id) const;
    // The text a script binding reports for a failed access ("" for none).
    static std::string ParameterErrorText(ParameterResult result, const std::string& name);

    // Layers and states.
    bool ValidateLayerIndex(int index) const;
    int GetLayerCount() const;
    std::string GetLayerName(int index);
    float GetLayerWeight(int index) const;
    void SetLayerWeight(int index, float weight);
    bool IsInTransition(int index) const;
    bool GetAnimatorStateInfo(int layer, bool current, AnimatorStateInfo& info) const;
    bool GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info) const;
    // The current state's clips, or the next state's while the layer is in transition.
    bool GetAnimationClipState(int layer, bool current, std::vector<AnimatorClipInfo>& clips);
    void GotoState(int layer, int32_t stateID, float normalizedTime, float transitionDuration, float transitionTime);
    void Play(int32_t stateID, int layer, float normalizedTime) { GotoState(layer, stateID, normalizedTime, 0.0f, 0.0f); }
    void CrossFade(int32_t stateID, float duration, int layer, float normalizedTime)
    {
        GotoState(layer, stateID, normalizedTime, duration, 0.0f);
    }

    // IK goals (0 left foot, 1 right foot, 2 left hand, 3 right hand), look-at
    // and body of a human avatar; neutral answers otherwise.
    Vector3f GetIKPosition(int goal) const;
    void SetIKPosition(int goal, const Vector3f& position);
    Quaternionf GetIKRotation(int goal) const;
    void SetIKRotation(int goal, const Quaternionf& rotation);
    float GetIKPositionWeight(int goal) const;
    void SetIKPositionWeight(int goal, float weight);
    float GetIKRotationWeight(int goal) const;
    void SetIKRotationWeight(int goal, float weight);
    void SetLookAtPosition(const Vector3f& position);
    // The stored weights are (clamp, weight x body, weight x head, weight x eyes).
    void SetLookAtWeight(float weight, float body, float head, float eyes, float clamp);
    Vector3f GetBodyPosition() const;
    void SetBodyPosition(const Vector3f& position);
    Quaternionf GetBodyRotation() const;
    void SetBodyRotation(const Quaternionf& rotation);
    float GetFeetPivotActive() const;
    void SetFeetPivotActive(float value);
    float GetPivotWeight() const;
    Vector3f GetPivotPosition() const { return m_PivotPosition; }
    bool GetStabilizeFeet() const;
    void SetStabilizeFeet(bool value);
    bool GetLayersAffectMassCenter() const;
    void SetLayersAffectMassCenter(bool value);

    // Target matching (target 0 root, 1 body, 2-5 the goals 0-3).
    void SetTarget(int index, float normalizedTime);
    Vector3f GetTargetPosition() const { return m_TargetPosition; }
    Quaternionf GetTargetRotation() const;
    // weightMask: per-axis position weights and the rotation weight.
    void MatchTarget(const Vector3f& position, const Quaternionf& rotation, int index, const Vector4f& weightMask,
                     float startNormalizedTime, float targetNormalizedTime);
    void InterruptMatchTarget(bool complete);
    bool IsMatchingTarget() const { return m_MatchStartTime >= 0.0f; }
    float GetMatchStartTime() const { return m_MatchStartTime; }

    // The human avatar's feet heights; 0 otherwise.
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;
    // Whether the transform is one of the bound skeleton's bones (with the
    // hierarchy) or an exposed one of it (optimised).
    bool IsBoneTransform(const Transform* transform) const;
    // The transform of a human bone (HumanTrait's numbering), or null.
    Transform* GetBoneTransform(int humanBone) const;

    // The recorder: mode 0 off, 1 playback, 2 recording.
    enum RecorderMode
    {
        kRecorderOff = 0,
        kRecorderPlayback = 1,
        kRecorderRecord = 2,
    };
    // False without a binding.
    bool StartRecording(int frameCount);
    void StopRecording() { m_RecorderMode = kRecorderOff; }
    void StartPlayback();
    void StopPlayback() { m_RecorderMode = kRecorderOff; }
    int GetRecorderMode() const { return m_RecorderMode; }
    // Playback, or a recording run backwards.
    bool IsPlayingBack() const;
    // -1 outside playback.
    float GetPlaybackTime() const;
    // Only in playback.
    void SetPlaybackTime(float time);
    float GetRecorderStartTime() const { return m_Recorder.GetStartTime(); }
    float GetRecorderStopTime() const { return m_Recorder.GetStopTime(); }
    const AvatarPlayback& GetRecorder() const { return m_Recorder; }
    std::string GetStats() const;

private:
    void Bind();
    void CreateAvatarData(kinemo::AvatarConstant* avatarConstant, kinemo::memory::ChainedAllocator& allocator,
                          EvaluationDataSet& data);
    void CreateControllerData(const kinemo::ControllerConstant& controller, AnimationSetBindings& set,
                              kinemo::memory::ChainedAllocator& allocator, EvaluationDataSet& data);
    void ReleaseSamplingData();
    void SetupVisibilityCulling();
    void CollectRenderers(Transform& transform);
    void UpdateManagerMembership();
    bool PrepareForUpdate();
    float TimeStepFor(float deltaTime, float unscaledDeltaTime) const;
    void EvaluateController();
    void ApplyTimeStep(float step);
    void RecordFrame(float step);
    void SetPlaybackTimeInternal(float time);
    void MakeMemoryContiguous();
    void ReleaseMemory();
    bool IsMatchingFinished() const;
    void UpdateTargetMatching();
    void PlaceTargetAndPivot();
    kinemo::HumanPose* HumanPoseOutput() const;
    kinemo::HumanGoal* Goal(int goal) const;
    const kinemo::StateMachineMemory* LayerZeroMemory() const;
    void FireAnimationEvents();
    void ApplyRootMotion();
    void ApplyBuiltinRootMotion(Transform& own);
    void HumanStep();
    void WriteStep();
    void WriteSkeletonPoseOutput();
    bool IsAnyRendererVisible() const;
    void SetVisible(bool visible);
    static void OnRendererEvent(void* userData, Object* renderer, int event);
    void FinishWrite(float deltaTime);
    void TransformChanged(int mask);
    const kinemo::ValueConstant* FindParameter(int32_t id, int32_t& index) const;
    const kinemo::ValueConstant* ReadableParameter(int32_t id, uint32_t type, uint32_t alternative,
                                                   ParameterResult& result) const;
    template<class T>
    ParameterResult WriteParameter(int32_t id, uint32_t type, uint32_t alternative,
                                   kinemo::OffsetArray<T> kinemo::ValueArray::*array, T value);
    ParameterResult CheckWrite(int32_t id, uint32_t type, uint32_t alternative, const kinemo::ValueConstant*& value) const;
    kinemo::ControllerMemory* ControllerMemory() const;
    Transform* OwnTransform() const;

    int32_t m_UpdateListIndex = -1;
    int32_t m_FixedListIndex = -1;
    bool m_Visible = false;
    int32_t m_CullingMode = kAlwaysAnimate;
    int32_t m_UpdateMode = kUpdateNormal;
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    kinemo::memory::ChainedAllocator m_Allocator;
    EvaluationDataSet m_EvalData;
    // The single-clip binding, apart from the controller's.
    kinemo::memory::ChainedAllocator m_SampleAllocator;
    EvaluationDataSet m_SampleData;
    AnimationSetBindings* m_SampleSet = nullptr;
    Vector3f m_DeltaPosition = Vector3f(0, 0, 0);
    Quaternionf m_DeltaRotation = Quaternionf(0, 0, 0, 1);
    bool m_ApplyRootMotion = true;
    float m_Speed = 1.0f;
    bool m_LogWarnings = true;
    bool m_FireEvents = true;
    std::vector<Object*> m_ContainedRenderers;
    ObjectUserNode m_AvatarUser;
    ObjectUserNode m_ControllerUser;
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_HasTransformHierarchy = true;
    Vector3f m_PivotPosition = Vector3f(0, 0, 0);
    Vector3f m_TargetPosition = Vector3f(0, 0, 0);
    Quaternionf m_TargetRotation = Quaternionf(0, 0, 0, 1);
    float m_MatchStartTime = -1.0f;
    int32_t m_MatchStateID = -1;
    Vector3f m_MatchPosition = Vector3f(0, 0, 0);
    Quaternionf m_MatchRotation = Quaternionf(0, 0, 0, 1);
    Vector3f m_MatchPositionWeight = Vector3f(0, 0, 0);
    float m_MatchRotationWeight = 0.0f;
    bool m_MatchComplete = false;
    int32_t m_RecorderMode = kRecorderOff;
    float m_PlaybackTime = 0.0f;
    float m_PlaybackDeltaTime = 0.0f;
    AvatarPlayback m_Recorder;
};

// The animators of the two lists: the fixed-step list (update mode 1) and the
// per-frame list (the others), each advanced in two passes.
class AnimatorManager
{
public:
    void Add(Animator& animator);
    void Remove(Animator& animator);
    const std::vector<Animator*>& GetUpdateList() const { return m_Update; }
    const std::vector<Animator*>& GetFixedList() const { return m_Fixed; }
    void FixedPass1();
    void FixedPass2();
    void Pass1();
    void Pass2();

private:
    std::vector<Animator*> m_Update;
    std::vector<Animator*> m_Fixed;
};

AnimatorManager* GetAnimatorManager();
void CreateAnimatorManager();
void DestroyAnimatorManager();
