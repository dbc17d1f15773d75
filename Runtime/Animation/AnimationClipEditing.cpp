// Script-side editing of a clip's curves: float curves of transform components
// merge into the path's rotation, position or scale curve; others are stored as
// float curves.
#include <algorithm>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/CurveEditing.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Searching backwards from position 0 can match only at the start, so the rest of the string is
// never scanned. "localScale.x" starts with "localScale"; "x.localScale" does not.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Holds what differs between rotation, position and scale, so that SetTransformCurve can serve all
// three. Either name matches when a whole curve is removed, and the component count limits which
// trailing letters are accepted.
struct TransformRule
{
    const char* storedName;
    const char* scriptName;
    const char* removalError; // with %s for the property name
    int components;
};

// Rotation is a quaternion, so it has four components and accepts a trailing w; position and scale
// stop at z.
const TransformRule kRotationRule = {"m_LocalRotation", "localRotation",
                                     "Can't remove individual animation rotation curve %s you must remove the entire "
                                     "animation curve with m_LocalRotation.",
                                     4};
const TransformRule kPositionRule = {"m_LocalPosition", "localPosition",
                                     "Can't remove individual position animation curve %s you must remove the entire "
                                     "animation curve with m_LocalPosition.",
                                     3};
const TransformRule kScaleRule = {"m_LocalScale", "localScale",
                                  "Can't remove individual scale animation curve %s you must remove the entire animation "
                                  "curve with m_LocalScale.",
                                  3};

// The component a property's last letter names, or -1.
int ComponentOf(const std::string& property, int components)
{
    // An empty property yields a null character, which matches no letter. With three components
    // "localPosition.y" gives 1, while "localScale.w" gives -1 because w lies beyond the count.
    const char last = property.empty() ? '\0' : property.back();
    const char* const letters = "xyzw";
    for (int i = 0; i < components; ++i)
        if (last == letters[i])
            return i;
    return -1;
}

// Returns whether the clip changed (and must be notified).
template<class Records>
bool SetTransformCurve(Records& records, const TransformRule& rule, const std::string& path, const std::string& property,
                       const AnimationCurve* curve)
{
    // Each path has one record holding all components, so setting x and later y for the same path
    // edits the same curve.
    auto found = std::find_if(records.begin(), records.end(), [&](const auto& record) { return record.path == path; });
    if (curve == nullptr)
    {
        // Components share their keys in one curve, so only the whole can be removed:
        // "localPosition" passes, while "localPosition.x" logs the error and leaves the clip
        // alone.
        if (property != rule.storedName && property != rule.scriptName)
        {
            LogError(FormatString(rule.removalError, property.c_str()), __LINE__);
            return false;
        }
        // Nothing was stored for this path, so the clip is unchanged and its users need no notice.
        if (found == records.end())
            return false;
        records.erase(found);
        return true;
    }
    if (found == records.end())
    {
        records.emplace_back();
        records.back().path = path;
        // A new curve holds its end values outside its keys until SetComponentCurve merges the
        // first component into it.
        records.back().curve.SetPreInfinity(kWrapModeClampForever);
        records.back().curve.SetPostInfinity(kWrapModeClampForever);
        // Growing the container can move its elements and invalidates the old end iterator, so the
        // position is taken anew.
        found = records.end() - 1;
    }
    const int component = ComponentOf(property, rule.components);
    if (component < 0)
        LogError("Can't assign curve because " + property + " is not a valid Transform property.", __LINE__);
    else
        SetComponentCurve(*curve, component, found->curve);
    return true;
}
}

void AnimationClip::SetCurve(const std::string& path, int classID, const PPtr<MonoScript>& script, const std::string& property,
                             const AnimationCurve* curve)
{
    // Both refusals come before any curve list is touched, so a rejected call neither changes the
    // clip nor notifies anyone.
    if (m_AnimationType != kLegacyAnimationType)
    {
        LogError("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips", __LINE__);
        return;
    }
    if (classID == -1)
    {
        LogError("Can't assign curve because the type does not inherit from Component.", __LINE__);
        return;
    }
    // RectTransform shares the rotation and scale curves but not the position curve. Its
    // "m_LocalPosition" properties fall through to the float curves.
    const bool transformLike = classID == kClassTransform || classID == kClassRectTransform;
    bool changed = false;
    if (transformLike && (StartsWith(property, "m_LocalRotation") || StartsWith(property, "localRotation")))
        changed = SetTransformCurve(m_RotationCurves, kRotationRule, path, property, curve);
    else if (classID == kClassTransform && (StartsWith(property, "m_LocalPosition") || StartsWith(property, "localPosition")))
        changed = SetTransformCurve(m_PositionCurves, kPositionRule, path, property, curve);
    else if (transformLike && (StartsWith(property, "m_LocalScale") || StartsWith(property, "localScale")))
        changed = SetTransformCurve(m_ScaleCurves, kScaleRule, path, property, curve);
    else
    {
        // A float curve is identified by class, path, property and script together. Setting the
        // same four again replaces the curve instead of adding a second one.
        auto found = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(), [&](const FloatCurve& record) {
            return record.classID == classID && record.path == path && record.attribute == property && record.script == script;
        });
        if (curve != nullptr)
        {
            if (found != m_FloatCurves.end())
                found->curve = *curve;
            else
            {
                FloatCurve record;
                record.path = path;
                record.attribute = property;
                record.classID = classID;
                record.script = script;
                record.curve = *curve;
                m_FloatCurves.push_back(record);
            }
            changed = true;
        }
        else if (found != m_FloatCurves.end())
        {
            // Removing a curve that does not exist falls past this branch and leaves the changed
            // flag false.
            m_FloatCurves.erase(found);
            changed = true;
        }
    }
    // One notice at the end covers all branches, and calls that changed nothing skip it.
    if (changed)
        NotifyClipChanged(true);
}

// Also drops the object reference curves, which SetCurve never writes, and notifies even if the
// clip was already empty.
void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    NotifyClipChanged(true);
}

void AnimationClip::EnsureQuaternionContinuity()
{
    // Works on the stored rotation curves in place, so the result depends on the curves present
    // now. Curves set later need another call.
    for (QuaternionCurve& record : m_RotationCurves)
        MakeQuaternionKeysContinuous(record.curve);
    NotifyStateUsers();
}
