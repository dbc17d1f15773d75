// Internal calls of the managed Gradient: the native gradient behind the
// wrapper, its keys and its evaluation.
#include <mono/metadata/appdomain.h>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/NativeWrapper.h"

namespace
{
// Bounds the arrays handed to scripts as well as the stack buffers the setters copy into, so the
// acceptance check and CopyKeys must keep using this same value.
constexpr int kMaxKeys = GradientNEW::kGradientMaxNumKeys;

// The managed key arrays are read in place: GradientColorKey is a Color then a
// time, GradientAlphaKey an alpha then a time, as the native key records.
static_assert(sizeof(GradientNEW::ColorKey) == 20 && sizeof(GradientNEW::AlphaKey) == 8, "the managed key layouts");

void Gradient_Init(ScriptingObjectPtr self) { AttachNewWrapperNative<GradientNEW>(self); }

// Clears the pointer field: a second clean-up finds nothing to free.
void Gradient_Cleanup(ScriptingObjectPtr self) { ReleaseWrapperNative(self); }

// The getters, the setters and Evaluate all reach the native gradient through here, so a wrapper
// without one raises in a single place and callers need no null check.
GradientNEW& GradientOf(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<GradientNEW>(self); }

ColorRGBAf Gradient_Evaluate(ScriptingObjectPtr self, float time) { return GradientOf(self).Evaluate(time); }

// Builds a new managed array on each call, so a script that edits the result changes the gradient
// only by assigning the array back.
ScriptingArrayPtr Gradient_Get_colorKeys(ScriptingObjectPtr self)
{
    const GradientNEW& gradient = GradientOf(self);
    const int count = std::min(gradient.GetNumColorKeys(), kMaxKeys);
    ScriptingArrayPtr keys =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().gradientColorKey, sizeof(GradientNEW::ColorKey), count);
    for (int i = 0; i < count; ++i)
    {
        // The element is written in place inside the managed array; a key is five floats with no
        // object references, so plain stores are enough.
        GradientNEW::ColorKey& key =
            *static_cast<GradientNEW::ColorKey*>(GetScriptingArrayElementAddressSized(keys, i, sizeof(GradientNEW::ColorKey)));
        // Colour key i and alpha key i share slot i: the colour bytes belong to the one, the alpha
        // byte to the other.
        const ColorRGBA32& bytes = gradient.GetKey(i);
        // Alpha is fixed at 1 because the slot's own alpha byte belongs to an alpha key, perhaps
        // at another time. Bytes become fractions, so 51 reads as 0.2, and values read back are
        // steps of 1/255.
        key.m_Color = ColorRGBAf(bytes.r / 255.0f, bytes.g / 255.0f, bytes.b / 255.0f, 1.0f);
        // Stored times run from 0 to 65535 for 0 to 1; 13107 reads as 0.2.
        key.m_Time = gradient.GetColorTime(i) / 65535.0f;
    }
    return keys;
}

ScriptingArrayPtr Gradient_Get_alphaKeys(ScriptingObjectPtr self)
{
    const GradientNEW& gradient = GradientOf(self);
    const int count = std::min(gradient.GetNumAlphaKeys(), kMaxKeys);
    ScriptingArrayPtr keys =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().gradientAlphaKey, sizeof(GradientNEW::AlphaKey), count);
    for (int i = 0; i < count; ++i)
    {
        GradientNEW::AlphaKey& key =
            *static_cast<GradientNEW::AlphaKey*>(GetScriptingArrayElementAddressSized(keys, i, sizeof(GradientNEW::AlphaKey)));
        // Takes just the alpha byte of the shared slot; the colour bytes there are reported by the
        // colour getter.
        key.m_Alpha = gradient.GetKey(i).a / 255.0f;
        key.m_Time = gradient.GetAlphaTime(i) / 65535.0f;
    }
    return keys;
}

// A key array the gradient may take: not null and at most eight keys; else logged.
bool KeysAccepted(ScriptingArrayPtr keys, const char* nullMessage, const char* tooManyFormat)
{
    // Null is refused first because the length is read from the array next. An empty array is not
    // refused and reaches the gradient with a count of 0.
    if (keys == nullptr)
    {
        ErrorString(nullMessage);
        return false;
    }
    const int count = GetScriptingArrayLength(keys);
    // Exactly eight keys still pass. Nine are refused as a whole, not cut down to eight.
    if (count > kMaxKeys)
    {
        // The limit goes before the given count, as both format strings expect: nine colour keys
        // log "Max number of color keys is 8 (given 9)".
        ErrorString(FormatString(tooManyFormat, kMaxKeys, count));
        return false;
    }
    return true;
}

bool ColorKeysAccepted(ScriptingArrayPtr keys)
{
    return KeysAccepted(keys, "SetKeys: Invalid input ColorKey array", "Max number of color keys is %d (given %d)");
}

bool AlphaKeysAccepted(ScriptingArrayPtr keys)
{
    return KeysAccepted(keys, "SetKeys: Invalid input AlphaKey array", "Max number of alpha keys is %d (given %d)");
}

// The keys copied out of the managed array, at most eight.
template<class Key>
int CopyKeys(ScriptingArrayPtr keys, Key (&copy)[kMaxKeys])
{
    // There is no bound check here: the caller must have had the array accepted first, or the loop
    // would write past the fixed buffer. Entries beyond the returned count are not filled, so the
    // count has to travel with the buffer.
    const int count = GetScriptingArrayLength(keys);
    for (int i = 0; i < count; ++i)
        copy[i] = *static_cast<const Key*>(GetScriptingArrayElementAddressSized(keys, i, sizeof(Key)));
    return count;
}

void Gradient_Set_colorKeys(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    // A refused array only logs and leaves the gradient as it was. The return comes before the
    // native gradient is looked up, so a wrapper without one does not raise in that case.
    if (!ColorKeysAccepted(keys))
        return;
    GradientNEW::ColorKey copy[kMaxKeys];
    const int count = CopyKeys(keys, copy);
    // The gradient is given the stack copy, so nothing it does to the keys while taking them
    // reaches the script's array.
    GradientOf(self).SetColorKeys(copy, count);
}

void Gradient_Set_alphaKeys(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    if (!AlphaKeysAccepted(keys))
        return;
    GradientNEW::AlphaKey copy[kMaxKeys];
    const int count = CopyKeys(keys, copy);
    GradientOf(self).SetAlphaKeys(copy, count);
}

// Both arrays are checked before either kind changes.
void Gradient_SetKeys(ScriptingObjectPtr self, ScriptingArrayPtr colorKeys, ScriptingArrayPtr alphaKeys)
{
    // The checks stop at the first failure: with both arrays bad only the colour message is
    // logged, and the alpha one shows up once the colours pass.
    if (!ColorKeysAccepted(colorKeys) || !AlphaKeysAccepted(alphaKeys))
        return;
    GradientNEW::ColorKey colors[kMaxKeys];
    GradientNEW::AlphaKey alphas[kMaxKeys];
    const int colorCount = CopyKeys(colorKeys, colors);
    const int alphaCount = CopyKeys(alphaKeys, alphas);
    // Both kinds go over in one call with their own counts, which may differ, such as two colour
    // keys with five alpha keys.
    GradientOf(self).SetKeys(colors, colorCount, alphas, alphaCount);
}

const InternalCallEntry kGradientInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Gradient::Init", Gradient_Init),
    NORVA_BINDING("NorvaEngine.Gradient::Cleanup", Gradient_Cleanup),
    NORVA_BINDING("NorvaEngine.Gradient::Evaluate", Gradient_Evaluate),
    NORVA_BINDING("NorvaEngine.Gradient::get_colorKeys", Gradient_Get_colorKeys),
    NORVA_BINDING("NorvaEngine.Gradient::set_colorKeys", Gradient_Set_colorKeys),
    NORVA_BINDING("NorvaEngine.Gradient::get_alphaKeys", Gradient_Get_alphaKeys),
    NORVA_BINDING("NorvaEngine.Gradient::set_alphaKeys", Gradient_Set_alphaKeys),
    NORVA_BINDING("NorvaEngine.Gradient::SetKeys", Gradient_SetKeys),
};

const ModuleDescription kGradientBindingsModule = {
    .name = "gradientbindings",
    .internalCalls = kGradientInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsGradient, kGradientBindingsModule)
