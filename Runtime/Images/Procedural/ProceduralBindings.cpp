// Internal calls of the managed ProceduralMaterial and ProceduralTexture: each
// resolves its receiver first (a missing native object raises the
// null-reference exception); names cross as UTF-8, vectors and colours by
// reference.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <algorithm>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Images/Procedural/ProceduralBindings.h"
#include "Runtime/Images/Procedural/ProceduralCache.h"
#include "Runtime/Images/Procedural/ProceduralMaterial.h"
#include "Runtime/Images/Procedural/ProceduralPreset.h"
#include "Runtime/Images/Procedural/ProceduralTexture.h"
#include "Runtime/Images/Procedural/SubstanceSystem.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager/ScriptingLookups.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Gives a reference, so the bindings below carry no null test for the receiver. Bindings that take
// no self, such as PM_StopRebuilds, do not pass through here.
ProceduralMaterial& Self(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<ProceduralMaterial>(self); }
ProceduralTexture& TextureSelf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<ProceduralTexture>(self); }

bool PM_HasProceduralProperty(ScriptingObjectPtr self, ICallString name)
{
    return Self(self).HasProceduralProperty(name.ToUTF8());
}
bool PM_GetProceduralBoolean(ScriptingObjectPtr self, ICallString name) { return Self(self).GetProceduralBoolean(name.ToUTF8()); }
void PM_SetProceduralBoolean(ScriptingObjectPtr self, ICallString name, bool value)
{
    Self(self).SetProceduralBoolean(name.ToUTF8(), value);
}
float PM_GetProceduralFloat(ScriptingObjectPtr self, ICallString name) { return Self(self).GetProceduralFloat(name.ToUTF8()); }
void PM_SetProceduralFloat(ScriptingObjectPtr self, ICallString name, float value)
{
    Self(self).SetProceduralFloat(name.ToUTF8(), value);
}
// The vector goes back by value, while the matching setter takes its argument by pointer. Slots 0
// to 3 of the array are x, y, z and w in both directions.
Vector4f PM_GetProceduralVector(ScriptingObjectPtr self, ICallString name)
{
    float v[4];
    Self(self).GetProceduralVector(name.ToUTF8(), v);
    return Vector4f(v[0], v[1], v[2], v[3]);
}
// INTERNAL_CALL_ is part of the name that the table at the end registers, so renaming this
// function also changes the name the managed side has to declare.
void PM_INTERNAL_CALL_SetProceduralVector(ScriptingObjectPtr self, ICallString name, const Vector4f* value)
{
    const float v[4] = {value->x, value->y, value->z, value->w};
    Self(self).SetProceduralVector(name.ToUTF8(), v);
}
// Colours have no accessor of their own on the material: r, g, b and a travel in slots 0 to 3 of
// the vector accessor. A property read as a colour and as a vector therefore comes from the same
// call.
ColorRGBAf PM_GetProceduralColor(ScriptingObjectPtr self, ICallString name)
{
    float v[4];
    Self(self).GetProceduralVector(name.ToUTF8(), v);
    return ColorRGBAf(v[0], v[1], v[2], v[3]);
}
void PM_INTERNAL_CALL_SetProceduralColor(ScriptingObjectPtr self, ICallString name, const ColorRGBAf* value)
{
    const float v[4] = {value->r, value->g, value->b, value->a};
    Self(self).SetProceduralVector(name.ToUTF8(), v);
}
int PM_GetProceduralEnum(ScriptingObjectPtr self, ICallString name) { return Self(self).GetProceduralEnum(name.ToUTF8()); }
void PM_SetProceduralEnum(ScriptingObjectPtr self, ICallString name, int index)
{
    Self(self).SetProceduralEnum(name.ToUTF8(), index);
}
ScriptingObjectPtr PM_GetProceduralTexture(ScriptingObjectPtr self, ICallString name)
{
    return ObjectToScriptingObject(Self(self).GetProceduralTexture(name.ToUTF8()));
}
// Just the receiver goes through the raising lookup. The texture uses the plain one, and its
// result is handed to SetProceduralTexture as it comes.
void PM_SetProceduralTexture(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr texture)
{
    Self(self).SetProceduralTexture(name.ToUTF8(), ScriptingObjectToObject<Texture2D>(texture));
}
bool PM_IsProceduralPropertyCached(ScriptingObjectPtr self, ICallString name)
{
    return Self(self).IsProceduralPropertyCached(name.ToUTF8());
}
void PM_CacheProceduralProperty(ScriptingObjectPtr self, ICallString name, bool cached)
{
    Self(self).CacheProceduralProperty(name.ToUTF8(), cached);
}
void PM_ClearCache(ScriptingObjectPtr self) { Self(self).ClearCache(); }
int PM_get_cacheSize(ScriptingObjectPtr self) { return Self(self).GetCacheSize(); }
void PM_set_cacheSize(ScriptingObjectPtr self, int size) { Self(self).SetCacheSize(size); }
int PM_get_animationUpdateRate(ScriptingObjectPtr self) { return Self(self).GetAnimationUpdateRate(); }
void PM_set_animationUpdateRate(ScriptingObjectPtr self, int rate) { Self(self).SetAnimationUpdateRate(rate); }
void PM_RebuildTextures(ScriptingObjectPtr self) { Self(self).RebuildTextures(); }
void PM_RebuildTexturesImmediately(ScriptingObjectPtr self) { Self(self).RebuildTexturesImmediately(); }
bool PM_get_isProcessing(ScriptingObjectPtr self) { return Self(self).IsProcessing(); }
// Takes no receiver: the queue belongs to the system, so the call is not limited to one material.
// Without a system it does nothing.
void PM_StopRebuilds()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->ClearComputeQueue();
}
bool PM_get_isCachedDataAvailable(ScriptingObjectPtr self) { return IsCachedDataAvailable(Self(self)); }
bool PM_get_isLoadTimeGenerated(ScriptingObjectPtr self) { return Self(self).IsLoadTimeGenerated(); }
void PM_set_isLoadTimeGenerated(ScriptingObjectPtr self, bool generated) { Self(self).SetLoadTimeGenerated(generated); }
// The table registers no setter for this value, so scripts can read it but not change it through
// these calls.
int PM_get_loadingBehavior(ScriptingObjectPtr self) { return Self(self).GetLoadingBehavior(); }
// A constant that consults neither a material nor the system, so it stays true even while
// GetSubstanceSystem returns null.
bool PM_get_isSupported() { return true; }
int PM_get_substanceProcessorUsage()
{
    SubstanceSystem* system = GetSubstanceSystem();
    // 1 is the answer while no system exists.
    return system != nullptr ? system->GetProcessorUsage() : 1;
}
// A value set while there is no system is dropped, not kept for later: setting 3 then and reading
// back gives 1.
void PM_set_substanceProcessorUsage(int usage)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->SetProcessorUsage(usage);
}
// The preset text is built and parsed by free functions outside the material class; these two
// bindings just convert the string on its way out and in.
ScriptingStringPtr PM_get_preset(ScriptingObjectPtr self) { return CreateScriptingStringFromStdString(GetPreset(Self(self))); }
void PM_set_preset(ScriptingObjectPtr self, ICallString text) { SetPreset(Self(self), text.ToUTF8()); }
bool PM_get_isReadable(ScriptingObjectPtr self) { return Self(self).IsReadable(); }
void PM_set_isReadable(ScriptingObjectPtr self, bool readable) { Self(self).SetReadable(readable); }
ScriptingObjectPtr PM_GetGeneratedTexture(ScriptingObjectPtr self, ICallString name)
{
    return ObjectToScriptingObject(Self(self).GetGeneratedTexture(name.ToUTF8()));
}

// Resolves the references into a native list first, so the array can be created at its final
// length. A reference that resolves to null still takes a slot, which keeps array indexes in step
// with the material's reference list.
ScriptingArrayPtr PM_GetGeneratedTextures(ScriptingObjectPtr self)
{
    ProceduralMaterial& material = Self(self);
    std::vector<ProceduralTexture*> textures;
    for (PPtr<ProceduralTexture>& reference : material.GetTextureReferences())
        textures.push_back(reference.Resolve());
    // The element class is the base Texture, so the managed declaration has to accept an array of
    // that type even though the elements are procedural textures.
    ScriptingClassPtr textureClass = GetScriptingClassInAssembly("NorvaEngine.dll", "NorvaEngine", "Texture");
    ScriptingArrayPtr array = CreateScriptingArray(textureClass, sizeof(ScriptingObjectPtr), int(textures.size()));
    for (size_t i = 0; i < textures.size(); ++i)
        SetScriptingArrayElementObject(array, int(i), ObjectToScriptingObject(textures[i]));
    return array;
}

// Managed strings are objects, so the slots are pointer-sized and each string is cast to an object
// pointer before it is stored. An empty list asks for an array of length 0 instead of returning
// null.
ScriptingArrayPtr StringArray(const std::vector<std::string>& texts)
{
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().string, sizeof(ScriptingObjectPtr), int(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        SetScriptingArrayElementObject(array, int(i),
                                       reinterpret_cast<ScriptingObjectPtr>(CreateScriptingStringFromStdString(texts[i])));
    return array;
}

// For fields of value type. mono_field_set_value reads the value through a pointer, hence the
// address of the parameter. T has to match the managed field's representation, which is why
// callers spell out int32_t or float. A name the class does not have is skipped without an error.
template<class T>
void SetField(MonoObject* object, const char* name, T value)
{
    if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name))
        mono_field_set_value(object, field, &value);
}

// For fields of reference type, where mono_field_set_value expects the object pointer itself.
// Sending a string or array through SetField would pass the address of the local variable instead
// and store that as the reference.
void SetObjectField(MonoObject* object, const char* name, void* value)
{
    if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name))
        mono_field_set_value(object, field, value);
}

// Builds one managed description per input, in input order, from a snapshot. Fields are found by
// name, so the strings below have to match the field names of the managed class exactly.
ScriptingArrayPtr PM_GetProceduralPropertyDescriptions(ScriptingObjectPtr self)
{
    ProceduralMaterial& material = Self(self);
    ScriptingClassPtr klass = GetScriptingManager().GetCommonClasses().proceduralPropertyDescription;
    std::vector<SubstanceInput> inputs;
    {
        Mutex::AutoLock lock(ProceduralMaterial::InputLock());
        inputs = material.GetInputs();
    }
    ScriptingArrayPtr array = CreateScriptingArray(klass, sizeof(ScriptingObjectPtr), int(inputs.size()));
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const SubstanceInput& input = inputs[i];
        MonoObject* description = reinterpret_cast<MonoObject*>(ScriptingInstantiateObject(klass));
        SetObjectField(description, "name", CreateScriptingStringFromStdString(input.name));
        SetObjectField(description, "label", CreateScriptingStringFromStdString(input.label));
        SetObjectField(description, "group", CreateScriptingStringFromStdString(input.group));
        SetField<int32_t>(description, "type", input.type);
        // Comes from the clamp flag alone. The three numbers below are copied either way, so an
        // input with minimum 0 and maximum 1 but no clamp flag reports hasRange 0.
        SetField<int32_t>(description, "hasRange", (input.flags & kSubstanceInputClamp) != 0 ? 1 : 0);
        SetField<float>(description, "minimum", input.minimum);
        SetField<float>(description, "maximum", input.maximum);
        SetField<float>(description, "step", input.step);
        // Just the text of each item crosses over, in stored order. An input without enum values
        // ends up with an empty options array.
        std::vector<std::string> options;
        for (const SubstanceEnumItem& item : input.enumValues)
            options.push_back(item.text);
        SetObjectField(description, "enumOptions", StringArray(options));
        SetObjectField(description, "componentLabels", StringArray(input.componentLabels));
        SetScriptingArrayElementObject(array, int(i), reinterpret_cast<ScriptingObjectPtr>(description));
    }
    return array;
}

int PT_GetProceduralOutputType(ScriptingObjectPtr self) { return TextureSelf(self).GetOutputType(); }
ScriptingObjectPtr PT_GetProceduralMaterial(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(TextureSelf(self).GetSubstanceMaterial());
}
bool PT_get_hasAlpha(ScriptingObjectPtr self) { return TextureSelf(self).HasAlpha(); }
bool PT_HasBeenGenerated(ScriptingObjectPtr self) { return TextureSelf(self).HasBeenGenerated(); }
int PT_get_format(ScriptingObjectPtr self) { return TextureSelf(self).GetScriptFormat(); }

// Creates the managed array and lets the texture write straight into its storage, with no buffer
// in between. The receiver is resolved first, so a missing texture raises before anything is
// allocated.
ScriptingArrayPtr PT_GetPixels32(ScriptingObjectPtr self, int x, int y, int blockWidth, int blockHeight)
{
    ProceduralTexture& texture = TextureSelf(self);
    // Sizes below 1 count as 1, so a 4 by 3 block gives 12 texels and a 0 by 5 block gives 5. The
    // array thus has an element 0 whose address can be taken below.
    const int count = std::max(1, blockWidth) * std::max(1, blockHeight);
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().color32, sizeof(ColorRGBA32), count);
    ColorRGBA32* texels = static_cast<ColorRGBA32*>(GetScriptingArrayElementAddressSized(array, 0, sizeof(ColorRGBA32)));
    // The block size is passed as the script gave it, not raised to 1; count tells the texture how
    // many texels the array can hold.
    texture.GetPixels32(x, y, blockWidth, blockHeight, texels, size_t(count));
    return array;
}

// One argument yields both halves of an entry: PM(get_cacheSize) pairs the name
// NorvaEngine.ProceduralMaterial::get_cacheSize with the function PM_get_cacheSize. A function's
// name after its prefix must therefore equal the managed method's name.
#define PM(name) NORVA_BINDING("NorvaEngine.ProceduralMaterial::" #name, PM_##name)
#define PT(name) NORVA_BINDING("NorvaEngine.ProceduralTexture::" #name, PT_##name)

// A new binding needs a row here as well as its function, since this table is what the
// registration code receives.
const InternalCallEntry kProceduralInternalCalls[] = {
    PM(GetProceduralPropertyDescriptions),
    PM(HasProceduralProperty),
    PM(GetProceduralBoolean),
    PM(SetProceduralBoolean),
    PM(GetProceduralFloat),
    PM(SetProceduralFloat),
    PM(GetProceduralVector),
    PM(INTERNAL_CALL_SetProceduralVector),
    PM(GetProceduralColor),
    PM(INTERNAL_CALL_SetProceduralColor),
    PM(GetProceduralEnum),
    PM(SetProceduralEnum),
    PM(GetProceduralTexture),
    PM(SetProceduralTexture),
    PM(IsProceduralPropertyCached),
    PM(CacheProceduralProperty),
    PM(ClearCache),
    PM(get_cacheSize),
    PM(set_cacheSize),
    PM(get_animationUpdateRate),
    PM(set_animationUpdateRate),
    PM(RebuildTextures),
    PM(RebuildTexturesImmediately),
    PM(get_isProcessing),
    PM(StopRebuilds),
    PM(get_isCachedDataAvailable),
    PM(get_isLoadTimeGenerated),
    PM(set_isLoadTimeGenerated),
    PM(get_loadingBehavior),
    PM(get_isSupported),
    PM(get_substanceProcessorUsage),
    PM(set_substanceProcessorUsage),
    PM(get_preset),
    PM(set_preset),
    PM(GetGeneratedTextures),
    PM(GetGeneratedTexture),
    PM(get_isReadable),
    PM(set_isReadable),
    PT(GetProceduralOutputType),
    PT(GetProceduralMaterial),
    PT(get_hasAlpha),
    PT(HasBeenGenerated),
    PT(get_format),
    PT(GetPixels32),
};
}

// The span takes its length from the array, so added rows need no count to be updated. The array
// has static storage, so the span stays valid after the call.
std::span<const InternalCallEntry> GetProceduralInternalCalls() { return kProceduralInternalCalls; }
