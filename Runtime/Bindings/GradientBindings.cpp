// Internal calls of the managed Gradient: the native gradient behind the wrapper.
#include <vector>
#include <mono/metadata/appdomain.h>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Mono/NativeWrapper.h"

namespace
{
float& PackedAt(ScriptingArrayPtr packed, int index)
{
    return *static_cast<float*>(GetScriptingArrayElementAddressSized(packed, index, sizeof(float)));
}

ScriptingArrayPtr NewPacked(int count) { return CreateScriptingArray(mono_get_single_class(), sizeof(float), count); }

void Gradient_Init(ScriptingObjectPtr self) { AttachNewWrapperNative<GradientNEW>(self); }

void Gradient_Cleanup(ScriptingObjectPtr self) { ReleaseWrapperNative(self); }

ScriptingArrayPtr Gradient_GetColorKeysPacked(ScriptingObjectPtr self)
{
    const GradientNEW& gradient = GetWrapperNativeOrRaise<GradientNEW>(self);
    const int count = gradient.GetNumColorKeys() < GradientNEW::kGradientMaxNumKeys ? gradient.GetNumColorKeys()
                                                                                    : int(GradientNEW::kGradientMaxNumKeys);
    ScriptingArrayPtr packed = NewPacked(count * 5);
    for (int i = 0; i < count; ++i)
    {
        const ColorRGBA32& key = gradient.GetKey(i);
        PackedAt(packed, 5 * i) = key.r / 255.0f;
        PackedAt(packed, 5 * i + 1) = key.g / 255.0f;
        PackedAt(packed, 5 * i + 2) = key.b / 255.0f;
        PackedAt(packed, 5 * i + 3) = 1.0f;
        PackedAt(packed, 5 * i + 4) = gradient.GetColorTime(i) / 65535.0f;
    }
    return packed;
}

void Gradient_SetColorKeysPacked(ScriptingObjectPtr self, ScriptingArrayPtr packed)
{
    GradientNEW& gradient = GetWrapperNativeOrRaise<GradientNEW>(self);
    const int count = GetScriptingArrayLengthOrZero(packed) / 5;
    std::vector<GradientNEW::ColorKey> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        keys[i].m_Color = ColorRGBAf(PackedAt(packed, 5 * i), PackedAt(packed, 5 * i + 1), PackedAt(packed, 5 * i + 2),
                                     PackedAt(packed, 5 * i + 3));
        keys[i].m_Time = PackedAt(packed, 5 * i + 4);
    }
    gradient.SetColorKeys(keys.data(), count);
}

ScriptingArrayPtr Gradient_GetAlphaKeysPacked(ScriptingObjectPtr self)
{
    const GradientNEW& gradient = GetWrapperNativeOrRaise<GradientNEW>(self);
    const int count = gradient.GetNumAlphaKeys() < GradientNEW::kGradientMaxNumKeys ? gradient.GetNumAlphaKeys()
                                                                                    : int(GradientNEW::kGradientMaxNumKeys);
    ScriptingArrayPtr packed = NewPacked(count * 2);
    for (int i = 0; i < count; ++i)
    {
        PackedAt(packed, 2 * i) = gradient.GetKey(i).a / 255.0f;
        PackedAt(packed, 2 * i + 1) = gradient.GetAlphaTime(i) / 65535.0f;
    }
    return packed;
}

void Gradient_SetAlphaKeysPacked(ScriptingObjectPtr self, ScriptingArrayPtr packed)
{
    GradientNEW& gradient = GetWrapperNativeOrRaise<GradientNEW>(self);
    const int count = GetScriptingArrayLengthOrZero(packed) / 2;
    std::vector<GradientNEW::AlphaKey> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        keys[i].m_Alpha = PackedAt(packed, 2 * i);
        keys[i].m_Time = PackedAt(packed, 2 * i + 1);
    }
    gradient.SetAlphaKeys(keys.data(), count);
}

void Gradient_EvaluateInto(ScriptingObjectPtr self, float time, ColorRGBAf* result)
{
    *result = GetWrapperNativeOrRaise<GradientNEW>(self).Evaluate(time);
}

const InternalCallEntry kGradientInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Gradient::Init", Gradient_Init),
    NORVA_BINDING("NorvaEngine.Gradient::Cleanup", Gradient_Cleanup),
    NORVA_BINDING("NorvaEngine.Gradient::GetColorKeysPacked", Gradient_GetColorKeysPacked),
    NORVA_BINDING("NorvaEngine.Gradient::SetColorKeysPacked", Gradient_SetColorKeysPacked),
    NORVA_BINDING("NorvaEngine.Gradient::GetAlphaKeysPacked", Gradient_GetAlphaKeysPacked),
    NORVA_BINDING("NorvaEngine.Gradient::SetAlphaKeysPacked", Gradient_SetAlphaKeysPacked),
    NORVA_BINDING("NorvaEngine.Gradient::EvaluateInto", Gradient_EvaluateInto),
};

const ModuleDescription kGradientBindingsModule = {
    .name = "gradientbindings",
    .internalCalls = kGradientInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsGradient, kGradientBindingsModule)
