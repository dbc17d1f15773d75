// Animation (class 111): the legacy animation component. It owns a list of clips,
// one state per clip, plays, cross-fades, blends and queues those states on
// request, advances them every frame (or fixed step) and writes the blended
// curves into its hierarchy through the legacy curve bindings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/LegacyCurveBinding.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scene/Behaviour.h"

// Drives an object's hierarchy from legacy clips, each played through an AnimationState. Requests
// arrive on two levels: the script-facing operations find their state by name, the state-pointer
// operations take it directly. Time enters through AdvanceAndApply, and ApplyPose writes the
// result. The state list, the fixed array of active states and the queue refer to state objects by
// raw pointer, so they have to change together. A list node embedded in each component links it
// into the manager's normal or physics list, and the manager's Update serves one of the two per
// call.
class Renderer;
class Transform;

// The state pointer does not keep its target alive, so an entry has to leave the queue before its
// state is deleted.
struct QueuedAnimation
{
    int32_t playMode = 0;  // 0 stop same layer, 4 stop all
    int32_t queueMode = 0; // always 0 in stored entries
    float fadeLength = 0.0f;
    AnimationState* state = nullptr; // the queued clone, owned by the component's states
};

// Membership in one of the manager's two lists.
struct AnimationListNode
{
    // A node that points to itself is in no list, and a head that points to itself is an empty
    // list. Neighbours hold this node's address, so a linked node must not be copied, moved or
    // destroyed.
    AnimationListNode* previous = this;
    AnimationListNode* next = this;
    Animation* owner = nullptr;

    bool IsLinked() const { return next != this; }
    void Unlink()
    {
        previous->next = next;
        next->previous = previous;
        // Without this reset IsLinked would still report true, and a later Unlink would write into
        // the former neighbours.
        previous = next = this;
    }
    // Appends at the tail, because in a ring the node before the head is the last one. With head H
    // and one node A, adding B gives A.next = B, B.next = H and H.previous = B.
    void InsertBefore(AnimationListNode& head)
    {
        // Leaving the old list first lets a node move between lists in one call. head.previous
        // must be read after this, since the node may itself have been the tail.
        Unlink();
        previous = head.previous;
        next = &head;
        head.previous->next = this;
        head.previous = this;
    }
};

enum AnimationPlayMode
{
    kStopSameLayer = 0,
    kPlayQueuedMode = 1,
    kStopAll = 4,
};

enum AnimationCullingType
{
    kCullingAlwaysAnimate = 0,
    kCullingBasedOnRenderers = 1,
};

class Animation : public Behaviour
{
    DECLARE_ENGINE_CLASS(Animation, Behaviour)

public:
    typedef std::vector<AnimationState*> States;
    enum
    {
        // Capacity of m_ActiveStates, so m_ActiveStateCount must stay within 0 to 32.
        kMaxActiveStates = 32,
        // Separate bits, so a flag word such as m_RebuildFlags can hold both at once as 1 | 2 = 3.
        kRebindCurves = 1,
        kResortStates = 2,
    };

    Animation(MemLabelId label, ObjectCreationMode mode);
    ~Animation() override;

    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Script-facing operations.
    bool Play(const std::string& name, int playMode);
    void CrossFade(const std::string& name, float fadeLength, int playMode);
    void Blend(const std::string& name, float targetWeight, float fadeLength);
    AnimationState* CrossFadeQueued(const std::string& name, float fadeLength, int queueMode, int playMode);
    AnimationState* PlayQueued(const std::string& name, int queueMode, int playMode);
    bool PlayDefaultAnimation(int playMode);
    void Stop();
    void Stop(const std::string& name);
    void Rewind();
    void Rewind(const std::string& name);
    void Sample();
    bool IsPlaying();
    bool IsPlaying(const std::string& name);
    AnimationState* GetState(const std::string& name);
    int GetStateCount();
    AnimationState* GetStateAtIndex(int index);
    // The default first frame is the smallest int, written as a subtraction because 2147483648
    // does not fit in an int literal. Together the two frame defaults span the whole int range.
    void AddClip(AnimationClip* clip, const std::string& newName, int firstFrame = -2147483647 - 1, int lastFrame = 2147483647,
                 bool addLoopFrame = false);
    void RemoveClip(AnimationClip* clip);
    void RemoveClip(const std::string& name);
    // Counts clip references, not states; the two numbers can differ, since a queued clone is a
    // state without an entry of its own here.
    int GetClipCount() const { return int(m_Animations.size()); }
    void SyncLayer(int layer);

    AnimationClip* GetClip() const { return m_Animation.Resolve(); }
    // Replaces only this one reference; the clip list, the states and the rebuild flags stay as
    // they are.
    void SetClip(AnimationClip* clip) { m_Animation = PPtr<AnimationClip>(clip); }
    const std::vector<PPtr<AnimationClip>>& GetAnimations() const { return m_Animations; }
    void SetAnimations(const std::vector<PPtr<AnimationClip>>& clips);
    bool GetPlayAutomatically() const { return m_PlayAutomatically != 0; }
    void SetPlayAutomatically(bool value) { m_PlayAutomatically = value ? 1 : 0; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode);
    bool GetAnimatePhysics() const { return m_AnimatePhysics != 0; }
    void SetAnimatePhysics(bool value);
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);

    // State-pointer operations.
    void CrossFadeState(AnimationState& target, float fadeLength, int playMode, bool clearQueue);
    void BlendState(AnimationState& target, float targetWeight, float fadeLength);
    void PlayState(AnimationState& state, int playMode);
    AnimationState* QueueState(AnimationState& source, float fadeLength, int queueMode, int playMode);
    void StopAll();
    // The per-frame (or fixed-step) update at the global time.
    void AdvanceAndApply(double time);
    // The pose of all states written into the hierarchy.
    void ApplyPose();
    void EnsureStates();
    // A state of this component (clones included) from a pointer, else null.
    bool HasState(const AnimationState* state) const;

    // Culling by renderer visibility.
    void SetVisible(bool visible);
    void RecheckVisibility();
    bool GetRenderersVisible() const { return m_RenderersVisible != 0; }
    const std::vector<Renderer*>& GetCullingRenderers() const { return m_CullingRenderers; }

    // The container accessors return references to the live vectors, so a caller must not keep an
    // iterator across a call that adds or removes elements.
    const States& GetStates() const { return m_States; }
    const std::vector<QueuedAnimation>& GetQueue() const { return m_Queue; }
    const std::vector<CurveTarget>& GetBoundTargets() const { return m_BoundTargets; }
    const std::vector<Transform*>& GetAnimatedTransforms() const { return m_AnimatedTransforms; }
    int GetTransformChangeMask() const { return m_TransformChangeMask; }
    int GetActiveStateCount() const { return m_ActiveStateCount; }
    AnimationListNode& GetManagerNode() { return m_ManagerNode; }

    static void InitializeClass();
    static void CleanupClass();

private:
    AnimationClip* AcceptLegacyClip(AnimationClip* clip);
    AnimationState* FindStateByClip(AnimationClip* clip);
    AnimationState* MakeQueuedClone(AnimationState& source);
    void DeleteState(size_t index);
    void DropQueueEntriesOf(const AnimationState* state);
    bool StartDueQueuedStates();
    void ComputeRemainingPlayTime(int layer, float& allLayers, float& inLayer);
    void SyncLayerPlayback(int layer);
    void ReportNotFound(const std::string& name);
    void ReportNotAttached(const AnimationState& state);
    double CurrentTime() const;
    bool IsGameObjectActiveHere() const;

    // Pose (AnimationPose.cpp).
    void ValidateBoundTargets();
    void RebindCurves();
    void SortStates();
    bool RefreshActiveStates();
    void BlendActive();
    void BlendAll();
    void ApplyAdditive();
    void NotifyAnimatedTransforms();

    // Culling.
    void SetupRendererCulling();
    void CollectRenderers(Transform& transform);
    void ReleaseRenderers();
    static void OnRendererEvent(void* userData, Object* renderer, int event);

    int32_t m_WrapMode = 0;
    uint8_t m_PlayAutomatically = 1;
    uint8_t m_AnimatePhysics = 0;
    uint8_t m_RenderersVisible = 0;
    int32_t m_CullingType = kCullingAlwaysAnimate;
    std::vector<Transform*> m_AnimatedTransforms;
    int32_t m_TransformChangeMask = 0;
    std::vector<Renderer*> m_CullingRenderers;
    std::vector<CurveTarget> m_BoundTargets;
    States m_States;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int32_t m_ActiveStateCount = 0;
    int32_t m_RebuildFlags = 0;
    // A single node per component means membership in at most one list at a time, normal or
    // physics.
    AnimationListNode m_ManagerNode;
    std::vector<int32_t> m_SyncedLayers;
    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    std::vector<QueuedAnimation> m_Queue;
};

// The one manager of the process: the normal list and the physics list.
class LegacyAnimationManager
{
public:
    // The player-loop routine: the physics list inside a fixed step, else the normal list.
    void Update();
    AnimationListNode& GetNormalList() { return m_Normal; }
    AnimationListNode& GetPhysicsList() { return m_Physics; }

private:
    // Both members are list heads and not components: their owner is null by default, so a walk
    // has to stop when it comes back to the head.
    AnimationListNode m_Normal;
    AnimationListNode m_Physics;
};

LegacyAnimationManager* GetLegacyAnimationManager();
void CreateLegacyAnimationManager();
void DestroyLegacyAnimationManager();
