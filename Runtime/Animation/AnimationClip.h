// AnimationClip (class 74): keyframed curves for transform rotation, position and
// scale per path, float and object-reference curves for any property, the events
// sorted by time, playback settings and, for clips of the animator, the muscle
// clip constant with its bindings. Legacy states that play a clip are linked into
// its state-user list and hear of its changes through one global callback.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Kinemo/KinemoAllocators.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/Mono/MonoScript.h"

class AnimationClip;
class AnimationState;
namespace kinemo
{
struct ClipMuscleConstant;
}

// The three curve records that bind by path carry a key hash cached by the
// curve binding (0: not computed yet); it is not stored.
struct QuaternionCurve
{
    std::string path;
    AnimationCurveQuat curve;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "QuaternionCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct Vector3Curve
{
    std::string path;
    AnimationCurveVec3 curve;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "Vector3Curve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct FloatCurve
{
    AnimationCurve curve;
    std::string attribute;
    std::string path;
    int32_t classID = 0;
    PPtr<MonoScript> script;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct PPtrCurve
{
    std::vector<PPtrKeyframe> curve;
    std::string attribute;
    std::string path;
    int32_t classID = 0;
    PPtr<MonoScript> script;

    static const char* GetTypeString() { return "PPtrCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AnimationClipStatistics
{
    int32_t muscleClipSize = 0;
    int32_t positionCurves = 0;
    int32_t rotationCurves = 0;
    int32_t scaleCurves = 0;
    int32_t muscleCurves = 0;
    int32_t genericCurves = 0;
    int32_t pptrCurves = 0;
    int32_t totalCurves = 0;
    int32_t constantCurves = 0;
    int32_t denseCurves = 0;
    int32_t streamCurves = 0;
};

// A node of a clip's state-user list; lives in the state and points back to it.
struct ClipStateUserNode
{
    ClipStateUserNode* previous = this;
    ClipStateUserNode* next = this;
    AnimationState* owner = nullptr;

    bool IsLinked() const { return next != this; }
    void Unlink()
    {
        previous->next = next;
        next->previous = previous;
        previous = next = this;
    }
    void InsertBefore(ClipStateUserNode& head)
    {
        Unlink();
        previous = head.previous;
        next = &head;
        head.previous->next = this;
        head.previous = this;
    }
};

// The one receiver of clip changes (the legacy animation module's): a clip, or
// null when the clip is being destroyed, and the clip's state-user list.
typedef void (*ClipChangedCallback)(AnimationClip* clip, ClipStateUserNode& users);
void SetClipChangedCallback(ClipChangedCallback callback);

enum AnimationType
{
    kLegacyAnimationType = 1,
    kGenericAnimationType = 2,
    kHumanoidAnimationType = 3,
};

class AnimationClip : public Motion
{
    DECLARE_ENGINE_CLASS(AnimationClip, Motion)

public:
    typedef std::vector<QuaternionCurve, LabelAllocator<QuaternionCurve, kMemAnimation>> QuaternionCurves;
    typedef std::vector<Vector3Curve, LabelAllocator<Vector3Curve, kMemAnimation>> Vector3Curves;
    typedef std::vector<FloatCurve, LabelAllocator<FloatCurve, kMemAnimation>> FloatCurves;
    typedef std::vector<PPtrCurve, LabelAllocator<PPtrCurve, kMemAnimation>> PPtrCurves;
    typedef std::vector<AnimationEvent, LabelAllocator<AnimationEvent, kMemAnimation>> Events;

    AnimationClip(MemLabelId label, ObjectCreationMode mode);
    ~AnimationClip() override;

    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // An animation type outside 1-3 becomes legacy and loses its muscle data.
    void CheckConsistency() override;
    // Clips of type 2 and 3 are the animator's.
    virtual bool UsableByAnimator() const;

    // (start, stop), computed on first use and cached until the next change.
    std::pair<float, float> GetTimeRange();
    // A legacy clip's stop time (the start is not subtracted); the muscle clip's span otherwise.
    float GetLength();
    bool HasEvents() const { return !m_Events.empty(); }
    bool IsLegacy() const { return m_AnimationType == kLegacyAnimationType; }
    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int type) { m_AnimationType = type; }

    float GetSampleRate() const { return m_SampleRate; }
    // Stores only: no notification, and the cached range stays.
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    PPtrCurves& GetPPtrCurves() { return m_PPtrCurves; }
    const Events& GetEvents() const { return m_Events; }
    // Firing marks the sending state in the event for the handler's duration.
    Events& GetEvents() { return m_Events; }
    // Inserted before any event of equal time.
    void AddEvent(const AnimationEvent& event);
    // Replaces the list (sorted by time, equal times keeping their order).
    void SetEvents(const std::vector<AnimationEvent>& events);

    // Every curve edit ends here: users hear of the change, the range is recomputed.
    void NotifyClipChanged(bool dropMuscleData);
    void DropMuscleData();

    // Script-side editing: one float curve into the clip (null removes it).
    void SetCurve(const std::string& path, int classID, const PPtr<MonoScript>& script, const std::string& property,
                  const AnimationCurve* curve);
    void ClearCurves();
    void EnsureQuaternionContinuity();

    // Animator path: fires the events of the window [from, to] on the target.
    void FireEventsInWindow(float from, float to, Object& target);

    kinemo::ClipMuscleConstant* GetMuscleClip() const { return m_MuscleClip; }
    // The constant when it holds real data (a non-zero stored size), else null.
    kinemo::ClipMuscleConstant* MuscleClipIfPresent() const { return m_MuscleClipSize != 0 ? m_MuscleClip : nullptr; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    kinemo::memory::ChainedAllocator& GetMuscleAllocator() { return m_MuscleAllocator; }
    // For clips of the animator built in code: the constant, marked present with
    // that stored size (at least 1); the caller fills it from the muscle allocator.
    kinemo::ClipMuscleConstant& PrepareMuscleClip(uint32_t storedSize);
    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }
    void CollectStatistics(AnimationClipStatistics& statistics) const;

    ClipStateUserNode& GetStateUsers() { return m_StateUsers; }

private:
    void NotifyStateUsers();
    kinemo::ClipMuscleConstant& EnsureMuscleClip();
    // A muscle clip whose curve data fails its check loses its curves and bindings.
    void CheckMuscleCurves();

    kinemo::memory::ChainedAllocator m_MuscleAllocator;
    ClipStateUserNode m_StateUsers;
    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    PPtrCurves m_PPtrCurves;
    Events m_Events;
    int32_t m_AnimationType = kLegacyAnimationType;
    kinemo::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_RangeCache;
    AABB m_Bounds;
};
