// Internal calls of the managed AnimationCurve: the native curve behind the wrapper.
#include <algorithm>
#include <cmath>
#include <vector>
#include <mono/metadata/appdomain.h>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Mono/NativeWrapper.h"

namespace
{
// Lets a managed AnimationCurve own a native curve: Init attaches one to the wrapper, Cleanup
// releases it, and the calls between them work on that same curve. Keys cross the border as one
// flat float array, four floats per key, which GetKeysPacked writes and SetKeysPacked reads in the
// same order. Both must change together if the layout does.
void AnimationCurve_Init(ScriptingObjectPtr self) { AttachNewWrapperNative<AnimationCurve>(self); }

void AnimationCurve_Cleanup(ScriptingObjectPtr self) { ReleaseWrapperNative(self); }

float AnimationCurve_Evaluate(ScriptingObjectPtr self, float time)
{
    return GetWrapperNativeOrRaise<AnimationCurve>(self).Evaluate(time);
}

ScriptingArrayPtr AnimationCurve_GetKeysPacked(ScriptingObjectPtr self)
{
    const AnimationCurve& curve = GetWrapperNativeOrRaise<AnimationCurve>(self);
    const int count = curve.GetKeyCount();
    // Three keys give 12 floats; the outgoing slope of the last one sits at 4 * 2 + 3 = 11.
    ScriptingArrayPtr packed = CreateScriptingArray(mono_get_single_class(), sizeof(float), count * 4);
    for (int i = 0; i < count; ++i)
    {
        const Keyframe& key = curve.GetKey(i);
        const float values[4] = {key.time, key.value, key.inSlope, key.outSlope};
        for (int j = 0; j < 4; ++j)
            *static_cast<float*>(GetScriptingArrayElementAddressSized(packed, 4 * i + j, sizeof(float))) = values[j];
    }
    return packed;
}

// Replaces the whole key list. The keys are built and sorted in a local vector first, so the curve
// changes only in the final Assign.
void AnimationCurve_SetKeysPacked(ScriptingObjectPtr self, ScriptingArrayPtr packed)
{
    AnimationCurve& curve = GetWrapperNativeOrRaise<AnimationCurve>(self);
    // Integer division drops an incomplete last key: 10 floats make two keys and the last two
    // floats are ignored. A length of zero leaves the curve without keys.
    const int count = GetScriptingArrayLengthOrZero(packed) / 4;
    std::vector<Keyframe> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        auto at = [&](int j) {
            return *static_cast<const float*>(GetScriptingArrayElementAddressSized(packed, 4 * i + j, sizeof(float)));
        };
        keys[i].time = at(0);
        keys[i].value = at(1);
        keys[i].inSlope = at(2);
        keys[i].outSlope = at(3);
    }
    // Keys with a NaN time go last, so that the order stays a strict weak one.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) {
        // Times 2, NaN, 1 come out as 1, 2, NaN. Two NaN times compare as equal, and the stable
        // sort keeps keys with equal times in the order the script gave them.
        return !std::isnan(a.time) && (std::isnan(b.time) || a.time < b.time);
    });
    curve.Assign(keys.data(), keys.data() + keys.size());
}

// The packed calls pass plain arrays, so the managed side has to build and read the four-float
// layout itself.
const InternalCallEntry kAnimationCurveInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.AnimationCurve::Init", AnimationCurve_Init),
    NORVA_BINDING("NorvaEngine.AnimationCurve::Cleanup", AnimationCurve_Cleanup),
    NORVA_BINDING("NorvaEngine.AnimationCurve::Evaluate", AnimationCurve_Evaluate),
    NORVA_BINDING("NorvaEngine.AnimationCurve::GetKeysPacked", AnimationCurve_GetKeysPacked),
    NORVA_BINDING("NorvaEngine.AnimationCurve::SetKeysPacked", AnimationCurve_SetKeysPacked),
};

const ModuleDescription kAnimationCurveBindingsModule = {
    .name = "animationcurvebindings",
    .internalCalls = kAnimationCurveInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsAnimationCurve, kAnimationCurveBindingsModule)
