// Internal calls of the managed Shader, Material, MaterialPropertyBlock,
// ComputeShader and ComputeBuffer.
#include "Runtime/Shaders/ShaderBindings.h"

#include "Runtime/GfxDevice/GraphicsHelper.h"

#include <algorithm>
#include <cstring>
#include <mono/metadata/appdomain.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace
{
int ID(ScriptingStringPtr name) { return PropertyNameIDFromScriptString(name); }

Shader& ShaderOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Shader>(self); }

Material& MaterialOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Material>(self); }

ComputeShader& ComputeShaderOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<ComputeShader>(self); }

// The device handle of a managed compute buffer, 0 for null or a released one.
ComputeBufferID BufferHandleOf(ScriptingObjectPtr buffer)
{
    ComputeBuffer* native = buffer != nullptr ? static_cast<ComputeBuffer*>(GetWrapperNativePointer(buffer)) : nullptr;
    return native != nullptr ? native->GetBufferHandle() : 0;
}

// ---- Shader ----

ScriptingObjectPtr Shader_Find(ICallString name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return ObjectToScriptingObject(mapper != nullptr ? mapper->FindShader(name.ToUTF8()) : nullptr);
}
bool Shader_Get_isSupported(ScriptingObjectPtr self) { return ShaderOf(self).IsSupported(); }
int Shader_Get_maximumLOD(ScriptingObjectPtr self) { return ShaderOf(self).GetMaximumLOD(); }
void Shader_Set_maximumLOD(ScriptingObjectPtr self, int lod) { ShaderOf(self).SetMaximumLOD(lod); }
int Shader_Get_globalMaximumLOD() { return Shader::GetGlobalMaximumLOD(); }
void Shader_Set_globalMaximumLOD(int lod) { Shader::SetGlobalMaximumLOD(lod); }
void Shader_EnableKeyword(ICallString name) { GetGlobalShaderKeywords().Enable(GetShaderKeywordIndex(name.ToUTF8().c_str())); }
// A name never seen is off already: it is not registered for that.
void Shader_DisableKeyword(ICallString name) { GetGlobalShaderKeywords().Disable(FindShaderKeywordIndex(name.ToUTF8().c_str())); }
int Shader_PropertyToID(ScriptingStringPtr name) { return ID(name); }
void Shader_SetGlobalFloat(ScriptingStringPtr name, float value)
{
    Tintscript::GetGlobalPropertySheet().SetFloat(ID(name), value);
}
void Shader_INTERNAL_CALL_SetGlobalColor(ScriptingStringPtr name, const ColorRGBAf* color)
{
    Tintscript::GetGlobalPropertySheet().SetVector(ID(name), Vector4f(color->r, color->g, color->b, color->a));
}
void Shader_SetGlobalTexture(ScriptingStringPtr name, ScriptingObjectPtr texture)
{
    Tintscript::GetGlobalPropertySheet().SetTexture(ID(name), ScriptingObjectToObject<Texture>(texture));
}
void Shader_INTERNAL_CALL_SetGlobalMatrix(ScriptingStringPtr name, const Matrix4x4f* matrix)
{
    Tintscript::GetGlobalPropertySheet().SetArray(ID(name), 16, matrix->GetPtr());
}
void Shader_SetGlobalBuffer(ScriptingStringPtr name, ScriptingObjectPtr buffer)
{
    Tintscript::GetGlobalPropertySheet().SetBuffer(ID(name), BufferHandleOf(buffer));
}
void Shader_SetGlobalTexGenMode(ScriptingStringPtr name, int mode)
{
    if (Tintscript::TexEnv* env = Tintscript::GetGlobalPropertySheet().GetTexEnv(ID(name)))
        env->SetTexGen(mode);
}
void Shader_SetGlobalTextureMatrixName(ScriptingStringPtr name, ScriptingStringPtr matrixName)
{
    if (Tintscript::TexEnv* env = Tintscript::GetGlobalPropertySheet().GetTexEnv(ID(name)))
        env->SetMatrixProperty(ID(matrixName));
}

// ---- Material ----

ScriptingObjectPtr Material_Get_shader(ScriptingObjectPtr self) { return ObjectToScriptingObject(MaterialOf(self).GetShader()); }
void Material_Set_shader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    MaterialOf(self).SetShader(ScriptingObjectToObject<Shader>(shader));
}
void Material_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, ScriptingStringPtr name, const ColorRGBAf* color)
{
    MaterialOf(self).SetColor(ID(name), *color);
}
ColorRGBAf Material_GetColor(ScriptingObjectPtr self, ScriptingStringPtr name) { return MaterialOf(self).GetColor(ID(name)); }
void Material_SetTexture(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr texture)
{
    MaterialOf(self).SetTexture(ID(name), ScriptingObjectToObject<Texture>(texture));
}
ScriptingObjectPtr Material_GetTexture(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return ObjectToScriptingObject(MaterialOf(self).GetTexture(ID(name)));
}
void Material_Internal_GetTextureOffset(ScriptingObjectPtr self, ScriptingStringPtr name, Vector2f* output)
{
    *output = MaterialOf(self).GetTextureOffset(ID(name));
}
void Material_Internal_GetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr name, Vector2f* output)
{
    *output = MaterialOf(self).GetTextureScale(ID(name));
}
void Material_INTERNAL_CALL_SetTextureOffset(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector2f* offset)
{
    MaterialOf(self).SetTextureOffset(ID(name), *offset);
}
void Material_INTERNAL_CALL_SetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector2f* scale)
{
    MaterialOf(self).SetTextureScale(ID(name), *scale);
}
void Material_INTERNAL_CALL_SetMatrix(ScriptingObjectPtr self, ScriptingStringPtr name, const Matrix4x4f* matrix)
{
    MaterialOf(self).SetMatrix(ID(name), *matrix);
}
Matrix4x4f Material_GetMatrix(ScriptingObjectPtr self, ScriptingStringPtr name) { return MaterialOf(self).GetMatrix(ID(name)); }
void Material_SetFloat(ScriptingObjectPtr self, ScriptingStringPtr name, float value)
{
    MaterialOf(self).SetFloat(ID(name), value);
}
float Material_GetFloat(ScriptingObjectPtr self, ScriptingStringPtr name) { return MaterialOf(self).GetFloat(ID(name)); }
void Material_SetBuffer(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr buffer)
{
    MaterialOf(self).SetBuffer(ID(name), BufferHandleOf(buffer));
}
bool Material_HasProperty(ScriptingObjectPtr self, ScriptingStringPtr name) { return MaterialOf(self).HasProperty(ID(name)); }
ScriptingStringPtr Material_GetTag(ScriptingObjectPtr self, ICallString tag, bool searchFallbacks, ICallString defaultValue)
{
    return CreateScriptingStringFromStdString(MaterialOf(self).GetTag(tag.ToUTF8(), searchFallbacks, defaultValue.ToUTF8()));
}
void Material_Lerp(ScriptingObjectPtr self, ScriptingObjectPtr start, ScriptingObjectPtr end, float t)
{
    Material& material = MaterialOf(self);
    material.Lerp(*ScriptingObjectToObjectOrRaise<Material>(start), *ScriptingObjectToObjectOrRaise<Material>(end), t);
}
int Material_Get_passCount(ScriptingObjectPtr self) { return MaterialOf(self).GetPassCount(); }

bool Material_SetPass(ScriptingObjectPtr self, int pass)
{
    Material& material = MaterialOf(self);
    Shader* shader = material.GetShader();
    Tintscript::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const int passes = runtime != nullptr && runtime->GetSubShaderCount() > 0
                           ? std::min(runtime->GetSubShader(0).validPassCount, runtime->GetSubShader(0).GetPassCount())
                           : 0;
    // A negative index is refused like one past the end.
    if (pass < 0 || pass >= passes)
    {
        ErrorString(FormatString("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass,
                                 material.GetName(), passes));
        return false;
    }
    const Tintscript::RuntimePass& chosen = runtime->GetSubShader(0).GetPass(pass);
    const bool needsSoftVegetation = (chosen.lightMode & 1) != 0;
    QualitySettings* quality = GetQualitySettingsPtr();
    if (needsSoftVegetation && (quality == nullptr || !quality->GetCurrent().softVegetation))
        return false;
    const ShaderChannelBinding* channels = material.SetPass(pass, 0);
    ImmediatePass& current = GetCurrentImmediatePass();
    current.shader = material.GetShaderReference();
    current.channels = channels;
    // The immediate draws of meshes, renderers and GL read the pass from here.
    if (channels != nullptr)
        SetCurrentPassMaterial(material.GetInstanceID(), channels);
    return channels != nullptr;
}

int Material_Get_renderQueue(ScriptingObjectPtr self) { return MaterialOf(self).GetActualRenderQueue(); }
void Material_Set_renderQueue(ScriptingObjectPtr self, int queue) { MaterialOf(self).SetCustomRenderQueue(queue); }

void Material_Internal_CreateWithString(ScriptingObjectPtr mono, ICallString contents)
{
    ConnectScriptingWrapperToObject(mono, Material::CreateMaterialFromText(contents.ToUTF8(), 0));
}
void Material_Internal_CreateWithShader(ScriptingObjectPtr mono, ScriptingObjectPtr shader)
{
    ConnectScriptingWrapperToObject(mono, Material::CreateMaterial(ScriptingObjectToObject<Shader>(shader), 0));
}
void Material_Internal_CreateWithMaterial(ScriptingObjectPtr mono, ScriptingObjectPtr source)
{
    ConnectScriptingWrapperToObject(mono, Material::CreateCopy(*ScriptingObjectToObjectOrRaise<Material>(source), 0));
}
void Material_CopyPropertiesFromMaterial(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    Material& material = MaterialOf(self);
    Material* source = ScriptingObjectToObject<Material>(other);
    if (source == nullptr)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    material.CopyPropertiesFromMaterial(*source);
}
void Material_EnableKeyword(ScriptingObjectPtr self, ICallString name) { MaterialOf(self).EnableKeyword(name.ToUTF8()); }
void Material_DisableKeyword(ScriptingObjectPtr self, ICallString name) { MaterialOf(self).DisableKeyword(name.ToUTF8()); }
ScriptingArrayPtr Material_Get_shaderKeywords(ScriptingObjectPtr self)
{
    const std::vector<std::string>& names = MaterialOf(self).GetShaderKeywords();
    ScriptingArrayPtr array = CreateScriptingArray(mono_get_string_class(), sizeof(ScriptingStringPtr), int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        mono_array_setref(reinterpret_cast<MonoArray*>(array), i, CreateScriptingStringFromStdString(names[i]));
    return array;
}
void Material_Set_shaderKeywords(ScriptingObjectPtr self, ScriptingArrayPtr names)
{
    Material& material = MaterialOf(self);
    std::vector<std::string> keywords;
    const int count = GetScriptingArrayLengthOrZero(names);
    for (int i = 0; i < count; ++i)
        if (ScriptingStringPtr name =
                *static_cast<ScriptingStringPtr*>(GetScriptingArrayElementAddressSized(names, i, sizeof(ScriptingStringPtr))))
            keywords.push_back(ScriptingStringToStdString(name));
    material.SetShaderKeywords(keywords);
}

// ---- MaterialPropertyBlock ----

MaterialPropertyBlock& BlockOf(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<MaterialPropertyBlock>(self); }

void MaterialPropertyBlock_InitBlock(ScriptingObjectPtr self) { AttachNewWrapperNative<MaterialPropertyBlock>(self); }
void MaterialPropertyBlock_DestroyBlock(ScriptingObjectPtr self) { ReleaseWrapperNative(self); }
void MaterialPropertyBlock_SetFloat(ScriptingObjectPtr self, ScriptingStringPtr name, float value)
{
    BlockOf(self).SetFloat(ID(name), value, 1, 0);
}
void MaterialPropertyBlock_INTERNAL_CALL_SetVector(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector4f* value)
{
    BlockOf(self).SetVector(ID(name), *value);
}
void MaterialPropertyBlock_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, ScriptingStringPtr name, const ColorRGBAf* color)
{
    BlockOf(self).SetColor(ID(name), *color);
}
void MaterialPropertyBlock_INTERNAL_CALL_SetMatrix(ScriptingObjectPtr self, ScriptingStringPtr name, const Matrix4x4f* matrix)
{
    BlockOf(self).SetMatrix(ID(name), *matrix);
}
void MaterialPropertyBlock_SetTexture(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr texture)
{
    MaterialPropertyBlock& block = BlockOf(self);
    Texture* native = ScriptingObjectToObject<Texture>(texture);
    if (native == nullptr)
    {
        ErrorString("Invalid argument for SetTexture()");
        return;
    }
    block.SetTexture(ID(name), native->GetDimension(), uint32_t(native->GetTextureID()));
}
void MaterialPropertyBlock_AddFloat(ScriptingObjectPtr self, ScriptingStringPtr name, float value)
{
    BlockOf(self).AddProperty(ID(name), &value, 1, 1, 1);
}
void MaterialPropertyBlock_INTERNAL_CALL_AddVector(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector4f* value)
{
    BlockOf(self).AddProperty(ID(name), &value->x, 1, 4, 1);
}
void MaterialPropertyBlock_INTERNAL_CALL_AddColor(ScriptingObjectPtr self, ScriptingStringPtr name, const ColorRGBAf* color)
{
    BlockOf(self).AddColor(ID(name), *color);
}
void MaterialPropertyBlock_INTERNAL_CALL_AddMatrix(ScriptingObjectPtr self, ScriptingStringPtr name, const Matrix4x4f* matrix)
{
    BlockOf(self).AddProperty(ID(name), matrix->GetPtr(), 4, 4, 1);
}
void MaterialPropertyBlock_AddTexture(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr texture)
{
    MaterialPropertyBlock& block = BlockOf(self);
    Texture* native = ScriptingObjectToObject<Texture>(texture);
    if (native == nullptr)
    {
        ErrorString("Invalid argument for AddTexture()");
        return;
    }
    block.AddTexture(ID(name), native->GetDimension(), uint32_t(native->GetTextureID()));
}
float MaterialPropertyBlock_GetFloat(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    const uint32_t* words = BlockOf(self).Find(ID(name), 1, 1);
    float value = 0.0f;
    if (words != nullptr)
        std::memcpy(&value, words, sizeof(value));
    return value;
}
Vector4f MaterialPropertyBlock_GetVector(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    const uint32_t* words = BlockOf(self).Find(ID(name), 1, 4);
    Vector4f value(0, 0, 0, 0);
    if (words != nullptr)
        std::memcpy(&value.x, words, sizeof(float) * 4);
    return value;
}
Matrix4x4f MaterialPropertyBlock_GetMatrix(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    const uint32_t* words = BlockOf(self).Find(ID(name), 4, 4);
    Matrix4x4f value;
    if (words != nullptr)
        std::memcpy(value.GetPtr(), words, sizeof(float) * 16);
    return value;
}
ScriptingObjectPtr MaterialPropertyBlock_GetTexture(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    const uint32_t id = BlockOf(self).GetTexture(ID(name));
    return ObjectToScriptingObject(id != 0 ? FindTextureByID(TextureID(id)) : nullptr);
}
void MaterialPropertyBlock_Clear(ScriptingObjectPtr self) { BlockOf(self).Clear(); }

// ---- ComputeShader and ComputeBuffer ----

int ComputeShader_FindKernel(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return ComputeShaderOf(self).FindKernel(ID(name));
}
void ComputeShader_SetFloat(ScriptingObjectPtr self, ScriptingStringPtr name, float value)
{
    ComputeShaderOf(self).SetParam(ID(name), 4, &value);
}
void ComputeShader_SetInt(ScriptingObjectPtr self, ScriptingStringPtr name, int value)
{
    ComputeShaderOf(self).SetParam(ID(name), 4, &value);
}
void ComputeShader_INTERNAL_CALL_SetVector(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector4f* value)
{
    ComputeShaderOf(self).SetParam(ID(name), 16, &value->x);
}
void SetArrayParam(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingArrayPtr values)
{
    ComputeShader& shader = ComputeShaderOf(self);
    const int count = GetScriptingArrayLengthOrZero(values);
    const void* data = count > 0 ? GetScriptingArrayElementAddressSized(values, 0, 4) : nullptr;
    shader.SetParam(ID(name), 4 * count, data);
}
void ComputeShader_Internal_SetFloats(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingArrayPtr values)
{
    SetArrayParam(self, name, values);
}
void ComputeShader_Internal_SetInts(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingArrayPtr values)
{
    SetArrayParam(self, name, values);
}
void ComputeShader_SetTexture(ScriptingObjectPtr self, int kernel, ScriptingStringPtr name, ScriptingObjectPtr texture)
{
    ComputeShader& shader = ComputeShaderOf(self);
    Texture* native = ScriptingObjectToObject<Texture>(texture);
    shader.SetTexture(kernel, ID(name), native != nullptr ? uint32_t(native->GetTextureID()) : 0);
}
void ComputeShader_SetBuffer(ScriptingObjectPtr self, int kernel, ScriptingStringPtr name, ScriptingObjectPtr buffer)
{
    ComputeShader& shader = ComputeShaderOf(self);
    ComputeBuffer& native = GetWrapperNativeOrRaise<ComputeBuffer>(buffer);
    shader.SetBuffer(kernel, ID(name), uint32_t(native.GetBufferHandle()));
}
void ComputeShader_Dispatch(ScriptingObjectPtr self, int kernel, int x, int y, int z)
{
    ComputeShaderOf(self).Dispatch(kernel, x, y, z);
}

void ComputeBuffer_InitBuffer(ScriptingObjectPtr self, int count, int stride, int type)
{
    AttachWrapperNative(self, new ComputeBuffer(count, stride, uint32_t(type)),
                        [](void* native) { delete static_cast<ComputeBuffer*>(native); });
}
void ComputeBuffer_DestroyBuffer(ScriptingObjectPtr self) { ReleaseWrapperNative(self); }
int ComputeBuffer_Get_count(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<ComputeBuffer>(self).GetCount(); }
int ComputeBuffer_Get_stride(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<ComputeBuffer>(self).GetStride(); }
void ComputeBuffer_InternalSetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int elementSize)
{
    ComputeBuffer& buffer = GetWrapperNativeOrRaise<ComputeBuffer>(self);
    const int count = GetScriptingArrayLengthOrZero(data);
    if (count > 0 && elementSize > 0)
        buffer.SetData(GetScriptingArrayElementAddressSized(data, 0, elementSize), size_t(count) * size_t(elementSize));
}
void ComputeBuffer_InternalGetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int elementSize)
{
    ComputeBuffer& buffer = GetWrapperNativeOrRaise<ComputeBuffer>(self);
    const int count = GetScriptingArrayLengthOrZero(data);
    if (count > 0 && elementSize > 0)
        buffer.GetData(GetScriptingArrayElementAddressSized(data, 0, elementSize), size_t(count) * size_t(elementSize));
}
void ComputeBuffer_CopyCount(ScriptingObjectPtr source, ScriptingObjectPtr destination, int offset)
{
    ComputeBuffer* from = source != nullptr ? static_cast<ComputeBuffer*>(GetWrapperNativePointer(source)) : nullptr;
    ComputeBuffer* to = destination != nullptr ? static_cast<ComputeBuffer*>(GetWrapperNativePointer(destination)) : nullptr;
    ComputeBuffer::CopyCount(from, to, uint32_t(offset));
}

#define SHADER_CALL(klass, name, native)                                             \
    {                                                                                \
        "NorvaEngine." klass "::" name, reinterpret_cast<const void*>(&native), true \
    }

const InternalCallEntry kShaderInternalCalls[] = {
    SHADER_CALL("Shader", "Find", Shader_Find),
    SHADER_CALL("Shader", "get_isSupported", Shader_Get_isSupported),
    SHADER_CALL("Shader", "get_maximumLOD", Shader_Get_maximumLOD),
    SHADER_CALL("Shader", "set_maximumLOD", Shader_Set_maximumLOD),
    SHADER_CALL("Shader", "get_globalMaximumLOD", Shader_Get_globalMaximumLOD),
    SHADER_CALL("Shader", "set_globalMaximumLOD", Shader_Set_globalMaximumLOD),
    SHADER_CALL("Shader", "EnableKeyword", Shader_EnableKeyword),
    SHADER_CALL("Shader", "DisableKeyword", Shader_DisableKeyword),
    SHADER_CALL("Shader", "PropertyToID", Shader_PropertyToID),
    SHADER_CALL("Shader", "SetGlobalFloat", Shader_SetGlobalFloat),
    SHADER_CALL("Shader", "INTERNAL_CALL_SetGlobalColor", Shader_INTERNAL_CALL_SetGlobalColor),
    SHADER_CALL("Shader", "SetGlobalTexture", Shader_SetGlobalTexture),
    SHADER_CALL("Shader", "INTERNAL_CALL_SetGlobalMatrix", Shader_INTERNAL_CALL_SetGlobalMatrix),
    SHADER_CALL("Shader", "SetGlobalBuffer", Shader_SetGlobalBuffer),
    SHADER_CALL("Shader", "SetGlobalTexGenMode", Shader_SetGlobalTexGenMode),
    SHADER_CALL("Shader", "SetGlobalTextureMatrixName", Shader_SetGlobalTextureMatrixName),

    SHADER_CALL("Material", "get_shader", Material_Get_shader),
    SHADER_CALL("Material", "set_shader", Material_Set_shader),
    SHADER_CALL("Material", "INTERNAL_CALL_SetColor", Material_INTERNAL_CALL_SetColor),
    SHADER_CALL("Material", "GetColor", Material_GetColor),
    SHADER_CALL("Material", "SetTexture", Material_SetTexture),
    SHADER_CALL("Material", "GetTexture", Material_GetTexture),
    SHADER_CALL("Material", "Internal_GetTextureOffset", Material_Internal_GetTextureOffset),
    SHADER_CALL("Material", "Internal_GetTextureScale", Material_Internal_GetTextureScale),
    SHADER_CALL("Material", "INTERNAL_CALL_SetTextureOffset", Material_INTERNAL_CALL_SetTextureOffset),
    SHADER_CALL("Material", "INTERNAL_CALL_SetTextureScale", Material_INTERNAL_CALL_SetTextureScale),
    SHADER_CALL("Material", "INTERNAL_CALL_SetMatrix", Material_INTERNAL_CALL_SetMatrix),
    SHADER_CALL("Material", "GetMatrix", Material_GetMatrix),
    SHADER_CALL("Material", "SetFloat", Material_SetFloat),
    SHADER_CALL("Material", "GetFloat", Material_GetFloat),
    SHADER_CALL("Material", "SetBuffer", Material_SetBuffer),
    SHADER_CALL("Material", "HasProperty", Material_HasProperty),
    SHADER_CALL("Material", "GetTag", Material_GetTag),
    SHADER_CALL("Material", "Lerp", Material_Lerp),
    SHADER_CALL("Material", "get_passCount", Material_Get_passCount),
    SHADER_CALL("Material", "SetPass", Material_SetPass),
    SHADER_CALL("Material", "get_renderQueue", Material_Get_renderQueue),
    SHADER_CALL("Material", "set_renderQueue", Material_Set_renderQueue),
    SHADER_CALL("Material", "Internal_CreateWithString", Material_Internal_CreateWithString),
    SHADER_CALL("Material", "Internal_CreateWithShader", Material_Internal_CreateWithShader),
    SHADER_CALL("Material", "Internal_CreateWithMaterial", Material_Internal_CreateWithMaterial),
    SHADER_CALL("Material", "CopyPropertiesFromMaterial", Material_CopyPropertiesFromMaterial),
    SHADER_CALL("Material", "EnableKeyword", Material_EnableKeyword),
    SHADER_CALL("Material", "DisableKeyword", Material_DisableKeyword),
    SHADER_CALL("Material", "get_shaderKeywords", Material_Get_shaderKeywords),
    SHADER_CALL("Material", "set_shaderKeywords", Material_Set_shaderKeywords),

    SHADER_CALL("MaterialPropertyBlock", "InitBlock", MaterialPropertyBlock_InitBlock),
    SHADER_CALL("MaterialPropertyBlock", "DestroyBlock", MaterialPropertyBlock_DestroyBlock),
    SHADER_CALL("MaterialPropertyBlock", "SetFloat", MaterialPropertyBlock_SetFloat),
    SHADER_CALL("MaterialPropertyBlock", "INTERNAL_CALL_SetVector", MaterialPropertyBlock_INTERNAL_CALL_SetVector),
    SHADER_CALL("MaterialPropertyBlock", "INTERNAL_CALL_SetColor", MaterialPropertyBlock_INTERNAL_CALL_SetColor),
    SHADER_CALL("MaterialPropertyBlock", "INTERNAL_CALL_SetMatrix", MaterialPropertyBlock_INTERNAL_CALL_SetMatrix),
    SHADER_CALL("MaterialPropertyBlock", "SetTexture", MaterialPropertyBlock_SetTexture),
    SHADER_CALL("MaterialPropertyBlock", "AddFloat", MaterialPropertyBlock_AddFloat),
    SHADER_CALL("MaterialPropertyBlock", "INTERNAL_CALL_AddVector", MaterialPropertyBlock_INTERNAL_CALL_AddVector),
    SHADER_CALL("MaterialPropertyBlock", "INTERNAL_CALL_AddColor", MaterialPropertyBlock_INTERNAL_CALL_AddColor),
    SHADER_CALL("MaterialPropertyBlock", "INTERNAL_CALL_AddMatrix", MaterialPropertyBlock_INTERNAL_CALL_AddMatrix),
    SHADER_CALL("MaterialPropertyBlock", "AddTexture", MaterialPropertyBlock_AddTexture),
    SHADER_CALL("MaterialPropertyBlock", "GetFloat", MaterialPropertyBlock_GetFloat),
    SHADER_CALL("MaterialPropertyBlock", "GetVector", MaterialPropertyBlock_GetVector),
    SHADER_CALL("MaterialPropertyBlock", "GetMatrix", MaterialPropertyBlock_GetMatrix),
    SHADER_CALL("MaterialPropertyBlock", "GetTexture", MaterialPropertyBlock_GetTexture),
    SHADER_CALL("MaterialPropertyBlock", "Clear", MaterialPropertyBlock_Clear),

    SHADER_CALL("ComputeShader", "FindKernel", ComputeShader_FindKernel),
    SHADER_CALL("ComputeShader", "SetFloat", ComputeShader_SetFloat),
    SHADER_CALL("ComputeShader", "SetInt", ComputeShader_SetInt),
    SHADER_CALL("ComputeShader", "INTERNAL_CALL_SetVector", ComputeShader_INTERNAL_CALL_SetVector),
    SHADER_CALL("ComputeShader", "Internal_SetFloats", ComputeShader_Internal_SetFloats),
    SHADER_CALL("ComputeShader", "Internal_SetInts", ComputeShader_Internal_SetInts),
    SHADER_CALL("ComputeShader", "SetTexture", ComputeShader_SetTexture),
    SHADER_CALL("ComputeShader", "SetBuffer", ComputeShader_SetBuffer),
    SHADER_CALL("ComputeShader", "Dispatch", ComputeShader_Dispatch),
    SHADER_CALL("ComputeBuffer", "InitBuffer", ComputeBuffer_InitBuffer),
    SHADER_CALL("ComputeBuffer", "DestroyBuffer", ComputeBuffer_DestroyBuffer),
    SHADER_CALL("ComputeBuffer", "get_count", ComputeBuffer_Get_count),
    SHADER_CALL("ComputeBuffer", "get_stride", ComputeBuffer_Get_stride),
    SHADER_CALL("ComputeBuffer", "InternalSetData", ComputeBuffer_InternalSetData),
    SHADER_CALL("ComputeBuffer", "InternalGetData", ComputeBuffer_InternalGetData),
    SHADER_CALL("ComputeBuffer", "CopyCount", ComputeBuffer_CopyCount),
};
}

std::span<const InternalCallEntry> GetShaderInternalCalls() { return kShaderInternalCalls; }
