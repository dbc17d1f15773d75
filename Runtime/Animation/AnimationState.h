// AnimationState: one clip playing on one Animation component: its clock (wrapped
// and unwrapped time, speed, wrap mode), weight and fades, layer and blend mode,
// the transforms it may write, its cursor into the clip's events, and its map
// from the component's bound targets to the clip's curves.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

class Animation;
class Transform;

enum WrapMode
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoopState = 2,
    kWrapModePingPongState = 4,
    kWrapModeClampForeverState = 8,
};

// The script handle of a state (null for none or without the script runtime).
ScriptingObjectPtr AnimationStateToScriptingObject(AnimationState* state);

// Time t wrapped into the range (start, stop) by a wrap mode, in float.
float WrapStateTime(float t, float start, float stop, int wrapMode);

// The curve of one bound target: a transform channel or a float value.
union StateCurve
{
    AnimationCurveVec3* vector3;
    AnimationCurveQuat* quaternion;
    AnimationCurve* scalar;
    void* any;
};

class AnimationState : public TrackedReferenceBase
{
public:
    // Flag bits.
    enum : uint16_t
    {
        kFading = 0x001,
        kEnabled = 0x002,
        kStopWhenFaded = 0x004,
        kAutoCleanup = 0x008,    // a queued clone: destroyed when stopped while enabled
        kOwnsCurveMap = 0x010,   // clones share their source's map
        kEndFadeStarted = 0x020, // the end-of-clip fade-out has begun
        kMarkedForDestruction = 0x040,
        kHasEvents = 0x080,
        kClone = 0x100,
        kCursorMask = 0x600,
    };
    // Event cursor states (within kCursorMask).
    enum : uint16_t
    {
        kCursorValid = 0x000,
        kCursorSearchNeeded = 0x200,
        kCursorNoEventAhead = 0x400,
        kCursorParked = 0x600,
    };
    // Change bits merged into the component's rebuild flags.
    enum
    {
        kRebindNeeded = 1,
        kResortNeeded = 2,
    };

    AnimationState();
    // Unlinks from the clip, frees an owned curve map, detaches the script wrapper.
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Setup(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);

    // Enabling restarts the clock from the current time so that the state does not jump.
    void SetEnabled(bool value);
    bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
    // Disables and rewinds; the weight stays.
    void Stop();
    void SetTime(double t);
    double GetTime() const { return m_UnwrappedTime; }
    float GetWrappedTime() const { return m_Time; }
    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_WrapMode; }
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    float GetPlaybackSpeed() const { return m_PlaybackSpeed; }
    void SetPlaybackSpeed(float speed) { m_PlaybackSpeed = speed; }
    void SetNormalizedSpeed(float value);
    float GetLength() const { return m_ClipRange.second; }
    std::pair<float, float> GetClipRange() const { return m_ClipRange; }

    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetTargetWeight() const { return m_TargetWeight; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    void FadeTo(float target, float length, bool stopWhenFaded);
    void SetWeightImmediate(float weight);
    // True when a completed fade stopped the state.
    bool UpdateFade(float dt, bool completeNow);
    // Advances to the global time; true when the state stopped in this call.
    bool Advance(double globalTime, Animation& component);

    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer);
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    AnimationClip* GetClip() const { return m_Clip; }

    uint16_t GetFlags() const { return m_Flags; }
    bool IsClone() const { return (m_Flags & kClone) != 0; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    bool IsMarkedForDestruction() const { return (m_Flags & kMarkedForDestruction) != 0; }
    void MarkForDestruction() { m_Flags |= kMarkedForDestruction; }
    void SetAutoCleanup() { m_Flags |= kAutoCleanup; }
    bool HasEndFadeStarted() const { return (m_Flags & kEndFadeStarted) != 0; }
    bool ShouldUse() const; // has a clip, enabled, weight above 0.0001

    int GetChangeFlags() const { return m_ChangeFlags; }
    void ClearChangeFlags() { m_ChangeFlags = 0; }

    // Mixing transforms (instance ID -> recursive); empty means every transform.
    void AddMixingTransform(Transform& transform, bool recursive);
    void RemoveMixingTransform(Transform& transform);
    bool MixesTransform(Transform& transform) const;
    bool HasMixingTransforms() const { return !m_MixingTransforms.empty(); }

    // The curve map: one entry per bound target of the component.
    StateCurve* GetCurveMap() const { return m_CurveMap; }
    void SetOwnedCurveMap(StateCurve* map);
    void ShareCurveMap(StateCurve* map);

    // The final pose of a state stopped by a fade-out, applied once by the component.
    float GetFinalTime() const { return m_FinalTime; }
    void SwapFinalTime() { std::swap(m_Time, m_FinalTime); }
    void SaveWeight() { m_SavedWeight = m_Weight; }
    void RestoreWeight() { m_Weight = m_SavedWeight; }
    void SetEnabledFlag(bool value) { m_Flags = value ? (m_Flags | kEnabled) : (m_Flags & ~kEnabled); }

    // Events (AnimationEvents.cpp): fires the events passed on the way to `to`;
    // false when a handler moved the state and the pass ended.
    bool FireDueEvents(float to, bool forward, Animation& component, float timeBase, double unwrappedBase, bool reverse);
    int GetNextEvent() const { return m_NextEvent; }
    int GetCursorState() const { return m_Flags & kCursorMask; }

    // The clip-changed callback the module installs.
    static void OnLegacyClipChanged(AnimationClip* clip, ClipStateUserNode& users);

private:
    void SetCursorState(uint16_t state) { m_Flags = uint16_t((m_Flags & ~kCursorMask) | state); }
    void RecomputeEndTime();
    void FreeCurveMap();

    StateCurve* m_CurveMap = nullptr;
    float m_Weight = 0.0f;
    float m_Time = 0.0f;
    double m_UnwrappedTime = 0.0;
    double m_LastUpdateTime = 0.0;
    int32_t m_Layer = 0;
    float m_Speed = 1.0f;
    float m_PlaybackSpeed = 1.0f;
    float m_EndTime = 0.0f;
    float m_FadeOutLength = 0.0f;
    float m_TargetWeight = 0.0f;
    uint16_t m_Flags = 0;
    int32_t m_NextEvent = -1;
    int32_t m_ChangeFlags = 0;
    int32_t m_WrapMode = 0;
    int32_t m_BlendMode = 0;
    float m_FadeRate = 0.0f;
    float m_FinalTime = 0.0f;
    float m_SavedWeight = 0.0f;
    std::pair<float, float> m_ClipRange{0.0f, 0.0f};
    AnimationClip* m_Clip = nullptr;
    ClipStateUserNode m_ClipUserNode;
    std::string m_Name;
    std::string m_ParentName;
    std::map<int32_t, bool> m_MixingTransforms;
};
