// Internal calls of the managed Shader, Material, MaterialPropertyBlock,
// ComputeShader, ComputeBuffer and RuntimeUndo.
#include "Runtime/Shaders/ShaderBindings.h"

#include "Runtime/GfxDevice/GraphicsHelper.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <mono/metadata/appdomain.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace
{
// Connects the managed shader, material, property block and compute classes to their native
// counterparts. Each function turns the managed reference into a native object, converts names to
// property IDs where it gets a string, and forwards the call; the table at the end pairs the
// functions with managed method names and is handed out by GetShaderInternalCalls. Engine objects
// are reached through ScriptingObjectToObject and its raising form, while property blocks and
// compute buffers are natives attached to their wrapper and released on the main thread. Global
// shader calls write to one shared property sheet and one keyword set.
int ID(ScriptingStringPtr name) { return PropertyNameIDFromScriptString(name); }

// The raising form does not come back without an object, so the result is dereferenced untested.
// The helpers for materials and compute shaders below follow the same rule.
Shader& ShaderOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Shader>(self); }

Material& MaterialOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Material>(self); }

ComputeShader& ComputeShaderOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<ComputeShader>(self); }

// The device handle of a managed compute buffer, 0 for null or a released one.
ComputeBufferID BufferHandleOf(ScriptingObjectPtr buffer)
{
    // A null or released buffer is accepted here and becomes handle 0, whereas
    // ComputeShader_SetBuffer raises for it.
    ComputeBuffer* native = buffer != nullptr ? static_cast<ComputeBuffer*>(GetWrapperNativePointer(buffer)) : nullptr;
    return native != nullptr ? native->GetBufferHandle() : 0;
}

// ---- Shader ----

// A shader of the builtin resource file by its resource name, else by the name
// its source declares ("Unlit/Texture"); the file's shaders load at graphics start-up.
Shader* FindBuiltinShader(const std::string& name)
{
    // The resource name is tried first because it is a direct lookup; the walk over the loaded
    // objects happens when that gives nothing.
    BuiltinResourceManager& builtins = GetBuiltinResourceManager();
    if (Shader* shader = static_cast<Shader*>(builtins.GetResource(kClassShader, name)))
        return shader;
    // The set is ordered by instance ID, so of two shaders declaring one name the one whose ID
    // sorts first is returned.
    std::set<InstanceID> loaded;
    GetPersistentManager().GetLoadedObjectsOfFile(builtins.GetResourcePath(), loaded);
    for (InstanceID id : loaded)
    {
        // An ID may have no live object, and the file holds other classes than shaders, so both
        // are checked before the cast.
        Object* object = FindObjectByInstanceID(id);
        if (object != nullptr && object->GetClassID() == kClassShader && name == object->GetName())
            return static_cast<Shader*>(object);
    }
    return nullptr;
}

// Goes through FindShaderByName, so the name map is asked before the builtin file.
ScriptingObjectPtr Shader_Find(ICallString name) { return ObjectToScriptingObject(FindShaderByName(name.ToUTF8())); }
ScriptingObjectPtr Shader_FindBuiltin(ICallString name)
{
    // Looks up the resource name alone; a name declared in the shader's source is not tried,
    // unlike in FindBuiltinShader.
    return ObjectToScriptingObject(GetBuiltinResourceManager().GetResource(kClassShader, name.ToUTF8()));
}
bool Shader_Get_isSupported(ScriptingObjectPtr self) { return ShaderOf(self).IsSupported(); }
// Reading the limit parses a shader whose parse was deferred; -1 comes back when there is no
// runtime shader.
int Shader_Get_maximumLOD(ScriptingObjectPtr self) { return ShaderOf(self).GetMaximumLOD(); }
void Shader_Set_maximumLOD(ScriptingObjectPtr self, int lod) { ShaderOf(self).SetMaximumLOD(lod); }
int Shader_Get_globalMaximumLOD() { return Shader::GetGlobalMaximumLOD(); }
// Affects all live shaders that have a runtime shader, as each chooses its active sub-shader
// again. Setting the current value does nothing.
void Shader_Set_globalMaximumLOD(int lod) { Shader::SetGlobalMaximumLOD(lod); }
int Shader_Get_renderQueue(ScriptingObjectPtr self)
{
    // Parses a deferred shader first. Without a runtime shader the geometry queue is reported, so
    // scripts get a usable queue number in either case.
    Tintscript::RuntimeShader* runtime = ShaderOf(self).GetRuntimeShader();
    return runtime != nullptr ? runtime->GetRenderQueue() : Tintscript::kQueueGeometry;
}
// The 65th name and later get index 64, which sets and clears nothing.
void Shader_EnableKeyword(ICallString name) { GetGlobalShaderKeywords().Enable(GetShaderKeywordIndex(name.ToUTF8().c_str())); }
// Uses the same lookup from name to index as enabling, so both calls act on the same keyword.
void Shader_DisableKeyword(ICallString name) { GetGlobalShaderKeywords().Disable(GetShaderKeywordIndex(name.ToUTF8().c_str())); }
// Lets scripts look a name up once and pass the ID to the calls that take nameID; calls taking a
// string do this lookup each time.
int Shader_PropertyToID(ScriptingStringPtr name) { return ID(name); }
// The global sheet is one object shared by all the SetGlobal calls, so a later call with the same
// ID replaces the value.
void Shader_SetGlobalFloat(int nameID, float value) { Tintscript::GetGlobalPropertySheet().SetFloat(nameID, value); }
// As a vector: global colours are not converted to linear space.
void Shader_INTERNAL_CALL_SetGlobalColor(int nameID, const ColorRGBAf* color)
{
    Tintscript::GetGlobalPropertySheet().SetVector(nameID, Vector4f(color->r, color->g, color->b, color->a));
}
void Shader_SetGlobalTexture(int nameID, ScriptingObjectPtr texture)
{
    // The form that does not raise is used, so a null texture reaches the sheet as null.
    Tintscript::GetGlobalPropertySheet().SetTexture(nameID, ScriptingObjectToObject<Texture>(texture));
}
void Shader_INTERNAL_CALL_SetGlobalMatrix(int nameID, const Matrix4x4f* matrix)
{
    // A matrix is stored as an array of 16 floats, 4 by 4, in the order GetPtr lays them out.
    Tintscript::GetGlobalPropertySheet().SetArray(nameID, 16, matrix->GetPtr());
}
void Shader_SetGlobalBuffer(ScriptingStringPtr name, ScriptingObjectPtr buffer)
{
    // This call takes the name as a string, so the property ID is made here.
    Tintscript::GetGlobalPropertySheet().SetBuffer(ID(name), BufferHandleOf(buffer));
}
// A name without a global texture changes nothing.
void Shader_SetGlobalTexGenMode(ScriptingStringPtr name, int mode)
{
    if (Tintscript::TexEnv* env = Tintscript::GetGlobalPropertySheet().GetTexEnv(ID(name)))
        env->SetTexGen(mode);
}
void Shader_SetGlobalTextureMatrixName(ICallString name, ICallString matrixName)
{
    // Empty names are refused with a logged message before any ID is made; neither case raises an
    // exception.
    if (name.GetLength() == 0)
    {
        ErrorString("SetGlobalTextureMatrixName: Invalid empty propertyName");
        return;
    }
    if (matrixName.GetLength() == 0)
    {
        ErrorString("SetGlobalTextureMatrixName: Invalid empty matrixName");
        return;
    }
    // The texture's entry gets the ID of the matrix property, not a matrix. Without a global
    // texture of that name nothing changes. The original managed strings go to ID, so no UTF-8
    // copy is needed.
    if (Tintscript::TexEnv* env = Tintscript::GetGlobalPropertySheet().GetTexEnv(ID(name.str)))
        env->SetMatrixProperty(ID(matrixName.str));
}

// ---- Material ----

ScriptingObjectPtr Material_Get_shader(ScriptingObjectPtr self) { return ObjectToScriptingObject(MaterialOf(self).GetShader()); }
void Material_Set_shader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    // The material must exist, but the shader may be null and is passed on as such.
    MaterialOf(self).SetShader(ScriptingObjectToObject<Shader>(shader));
}
void Material_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, int nameID, const ColorRGBAf* color)
{
    // The INTERNAL_CALL functions get their structs by pointer from the managed side, hence the
    // dereference.
    MaterialOf(self).SetColor(nameID, *color);
}
ColorRGBAf Material_GetColor(ScriptingObjectPtr self, int nameID) { return MaterialOf(self).GetColor(nameID); }
void Material_SetTexture(ScriptingObjectPtr self, int nameID, ScriptingObjectPtr texture)
{
    // A null texture is passed on to the material, whereas the property block's SetTexture below
    // refuses it.
    MaterialOf(self).SetTexture(nameID, ScriptingObjectToObject<Texture>(texture));
}
ScriptingObjectPtr Material_GetTexture(ScriptingObjectPtr self, int nameID)
{
    return ObjectToScriptingObject(MaterialOf(self).GetTexture(nameID));
}
// The result goes to the caller's storage instead of being returned. The offset and scale calls
// take the property name as a string, unlike SetTexture and GetTexture, which take an ID.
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
    // The name is the texture's property name, the same one under which SetTexture stores the
    // texture.
    MaterialOf(self).SetTextureOffset(ID(name), *offset);
}
void Material_INTERNAL_CALL_SetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector2f* scale)
{
    MaterialOf(self).SetTextureScale(ID(name), *scale);
}
void Material_INTERNAL_CALL_SetMatrix(ScriptingObjectPtr self, int nameID, const Matrix4x4f* matrix)
{
    MaterialOf(self).SetMatrix(nameID, *matrix);
}
Matrix4x4f Material_GetMatrix(ScriptingObjectPtr self, int nameID) { return MaterialOf(self).GetMatrix(nameID); }
void Material_SetFloat(ScriptingObjectPtr self, int nameID, float value) { MaterialOf(self).SetFloat(nameID, value); }
float Material_GetFloat(ScriptingObjectPtr self, int nameID) { return MaterialOf(self).GetFloat(nameID); }
void Material_SetBuffer(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr buffer)
{
    // As for the global buffer, null or a released buffer becomes handle 0 instead of raising.
    MaterialOf(self).SetBuffer(ID(name), BufferHandleOf(buffer));
}
bool Material_HasProperty(ScriptingObjectPtr self, int nameID) { return MaterialOf(self).HasProperty(nameID); }
ScriptingStringPtr Material_GetTag(ScriptingObjectPtr self, ICallString tag, bool searchFallbacks, ICallString defaultValue)
{
    // The material is resolved before the strings are converted, so a missing one raises before
    // any string copy is made.
    Material& material = MaterialOf(self);
    return CreateScriptingStringFromStdString(material.GetTag(tag.ToUTF8(), searchFallbacks, defaultValue.ToUTF8()));
}
// All three materials are resolved before the blend starts, so a missing start or end raises while
// the target is still unchanged.
void Material_Lerp(ScriptingObjectPtr self, ScriptingObjectPtr start, ScriptingObjectPtr end, float t)
{
    Material& material = MaterialOf(self);
    Material& from = MaterialOf(start);
    Material& to = MaterialOf(end);
    material.Lerp(from, to, t);
}
int Material_Get_passCount(ScriptingObjectPtr self) { return MaterialOf(self).GetPassCount(); }

// Makes a pass of sub-shader 0 current for immediate drawing and tells the script whether it may
// draw. The checks run in order: the index, then the soft vegetation setting, then the material's
// own SetPass; a failure in the first two leaves the former current pass in place.
bool Material_SetPass(ScriptingObjectPtr self, int pass)
{
    Material& material = MaterialOf(self);
    Shader* shader = material.GetShader();
    // Asking for the runtime shader also parses a deferred one, so the pass count below is that of
    // the parsed shader.
    Tintscript::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // The smaller of the two counts is the limit: with 3 passes of which 2 are valid, indices 0
    // and 1 are accepted and 2 is refused. No shader, or one without sub-shaders, gives 0, so
    // every index is refused.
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
    // The range check has passed, so there is at least one pass and runtime cannot be null here.
    const Tintscript::RuntimePass& chosen = runtime->GetSubShader(0).GetPass(pass);
    // Bit 0 of lightMode marks a pass meant for soft vegetation. With that quality setting off, or
    // without quality settings, the pass is refused without a message, since this is a normal
    // outcome.
    const bool needsSoftVegetation = (chosen.lightMode & 1) != 0;
    QualitySettings* quality = GetQualitySettingsPtr();
    if (needsSoftVegetation && (quality == nullptr || !quality->GetCurrent().softVegetation))
        return false;
    const ShaderChannelBinding* channels = material.SetPass(pass, 0);
    // The current pass is recorded even when channels is null, so a failed SetPass replaces the
    // former shader and channels there; the material's instance ID is registered on success alone.
    ImmediatePass& current = GetCurrentImmediatePass();
    current.shader = material.GetShaderReference();
    current.channels = channels;
    // The immediate draws of meshes, renderers and GL read the pass from here.
    if (channels != nullptr)
        SetCurrentPassMaterial(material.GetInstanceID(), channels);
    return channels != nullptr;
}

// Reads the queue in effect, while the setter stores a custom one, so the two need not mirror each
// other.
int Material_Get_renderQueue(ScriptingObjectPtr self) { return MaterialOf(self).GetActualRenderQueue(); }
void Material_Set_renderQueue(ScriptingObjectPtr self, int queue) { MaterialOf(self).SetCustomRenderQueue(queue); }

void Material_Internal_CreateWithString(ScriptingObjectPtr mono, ICallString contents)
{
    // The managed object already exists when its constructor calls this; the new native material
    // is tied to it here.
    ConnectScriptingWrapperToObject(mono, Material::CreateMaterialFromText(contents.ToUTF8(), 0));
}
void Material_Internal_CreateWithShader(ScriptingObjectPtr mono, ScriptingObjectPtr shader)
{
    // Resolved before anything is created, so a null shader raises and leaves no native material
    // behind.
    Shader& native = ShaderOf(shader);
    ConnectScriptingWrapperToObject(mono, Material::CreateMaterial(&native, 0));
}
void Material_Internal_CreateWithMaterial(ScriptingObjectPtr mono, ScriptingObjectPtr source)
{
    // A null source raises here, whereas CopyPropertiesFromMaterial logs a message and returns.
    ConnectScriptingWrapperToObject(mono, Material::CreateCopy(*ScriptingObjectToObjectOrRaise<Material>(source), 0));
}
void Material_CopyPropertiesFromMaterial(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    Material& material = MaterialOf(self);
    Material* source = ScriptingObjectToObject<Material>(other);
    // The target is left untouched when there is nothing to copy from.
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
    // The array is created at its final length, one slot for each keyword, so an empty list gives
    // an empty array and not null.
    ScriptingArrayPtr array = CreateScriptingArray(mono_get_string_class(), sizeof(ScriptingStringPtr), int(names.size()));
    // References are stored through mono_array_setref, which tells the garbage collector about the
    // write; a plain store could hide a new string from it.
    for (size_t i = 0; i < names.size(); ++i)
        mono_array_setref(reinterpret_cast<MonoArray*>(array), i, CreateScriptingStringFromStdString(names[i]));
    return array;
}
// Replaces the whole keyword list. A null array counts as length 0 and so sets an empty list.
void Material_Set_shaderKeywords(ScriptingObjectPtr self, ScriptingArrayPtr names)
{
    Material& material = MaterialOf(self);
    std::vector<std::string> keywords;
    const int count = GetScriptingArrayLengthOrZero(names);
    // Null entries are left out: an array of "A", null, "B" sets the two keywords "A" and "B".
    for (int i = 0; i < count; ++i)
        if (ScriptingStringPtr name =
                *static_cast<ScriptingStringPtr*>(GetScriptingArrayElementAddressSized(names, i, sizeof(ScriptingStringPtr))))
            keywords.push_back(ScriptingStringToStdString(name));
    material.SetShaderKeywords(keywords);
}

// ---- MaterialPropertyBlock ----

MaterialPropertyBlock& BlockOf(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<MaterialPropertyBlock>(self); }

void MaterialPropertyBlock_InitBlock(ScriptingObjectPtr self)
{
    // Natives whose wrappers have been finalized wait in a queue. Freeing them before a new block
    // is made keeps scripts that create many blocks from piling them up.
    ReleaseQueuedWrapperNatives();
    AttachNewWrapperNative<MaterialPropertyBlock>(self);
}
// The finalizer's call: the main thread frees the block (renderers read blocks there).
void MaterialPropertyBlock_DestroyBlock(ScriptingObjectPtr self) { ReleaseWrapperNativeOnMainThread(self); }
void MaterialPropertyBlock_SetFloat(ScriptingObjectPtr self, int nameID, float value)
{
    BlockOf(self).SetFloat(nameID, value, 1, 0);
}
void MaterialPropertyBlock_INTERNAL_CALL_SetVector(ScriptingObjectPtr self, int nameID, const Vector4f* value)
{
    // The wrapper must still have its block: BlockOf raises once DestroyBlock has released it.
    BlockOf(self).SetVector(nameID, *value);
}
void MaterialPropertyBlock_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, int nameID, const ColorRGBAf* color)
{
    // Colours have a block call of their own and are not sent as vectors, in contrast to the
    // global colour setter above.
    BlockOf(self).SetColor(nameID, *color);
}
void MaterialPropertyBlock_INTERNAL_CALL_SetMatrix(ScriptingObjectPtr self, int nameID, const Matrix4x4f* matrix)
{
    BlockOf(self).SetMatrix(nameID, *matrix);
}
// The block is given the texture's dimension and ID, not the object. Both are read from the native
// texture, so null cannot be stored; it is logged and the block stays as it was.
void MaterialPropertyBlock_SetTexture(ScriptingObjectPtr self, int nameID, ScriptingObjectPtr texture)
{
    MaterialPropertyBlock& block = BlockOf(self);
    Texture* native = ScriptingObjectToObject<Texture>(texture);
    if (native == nullptr)
    {
        ErrorString("Invalid argument for SetTexture()");
        return;
    }
    block.SetTexture(nameID, native->GetDimension(), uint32_t(native->GetTextureID()));
}
void MaterialPropertyBlock_AddFloat(ScriptingObjectPtr self, int nameID, float value)
{
    // The two numbers after the data pointer give the shape: 1 by 1 for a float, 1 by 4 for a
    // vector and 4 by 4 for a matrix. The getters below ask Find for the same shapes.
    BlockOf(self).AddProperty(nameID, &value, 1, 1, 1);
}
void MaterialPropertyBlock_INTERNAL_CALL_AddVector(ScriptingObjectPtr self, int nameID, const Vector4f* value)
{
    // The address of x stands for four floats in a row, which relies on Vector4f holding x, y, z
    // and w without gaps.
    BlockOf(self).AddProperty(nameID, &value->x, 1, 4, 1);
}
void MaterialPropertyBlock_INTERNAL_CALL_AddColor(ScriptingObjectPtr self, int nameID, const ColorRGBAf* color)
{
    // Like SetColor, this keeps colours apart from plain vectors; it does not go through
    // AddProperty here.
    BlockOf(self).AddColor(nameID, *color);
}
void MaterialPropertyBlock_INTERNAL_CALL_AddMatrix(ScriptingObjectPtr self, int nameID, const Matrix4x4f* matrix)
{
    // Shape 4 by 4, so 16 floats are read from the matrix.
    BlockOf(self).AddProperty(nameID, matrix->GetPtr(), 4, 4, 1);
}
void MaterialPropertyBlock_AddTexture(ScriptingObjectPtr self, int nameID, ScriptingObjectPtr texture)
{
    MaterialPropertyBlock& block = BlockOf(self);
    Texture* native = ScriptingObjectToObject<Texture>(texture);
    // Checked before the block is touched, as in SetTexture, because the dimension and ID come
    // from the native texture.
    if (native == nullptr)
    {
        ErrorString("Invalid argument for AddTexture()");
        return;
    }
    block.AddTexture(nameID, native->GetDimension(), uint32_t(native->GetTextureID()));
}
// The block hands out its data as 32-bit words. Copying the bytes gives back the float's exact
// bits, where reading the words through a float pointer would break the language's aliasing rules.
// A property that is not found gives 0.
float MaterialPropertyBlock_GetFloat(ScriptingObjectPtr self, int nameID)
{
    const uint32_t* words = BlockOf(self).Find(nameID, 1, 1);
    float value = 0.0f;
    if (words != nullptr)
        std::memcpy(&value, words, sizeof(value));
    return value;
}
Vector4f MaterialPropertyBlock_GetVector(ScriptingObjectPtr self, int nameID)
{
    // Asks for a shape of 1 by 4 and copies 16 bytes; when Find gives nothing the result stays all
    // zero.
    const uint32_t* words = BlockOf(self).Find(nameID, 1, 4);
    Vector4f value(0, 0, 0, 0);
    if (words != nullptr)
        std::memcpy(&value.x, words, sizeof(float) * 4);
    return value;
}
Matrix4x4f MaterialPropertyBlock_GetMatrix(ScriptingObjectPtr self, int nameID)
{
    // Asks for the shape that AddMatrix uses, 4 by 4, and copies 16 floats, which is 64 bytes.
    const uint32_t* words = BlockOf(self).Find(nameID, 4, 4);
    Matrix4x4f value;
    if (words != nullptr)
        std::memcpy(value.GetPtr(), words, sizeof(float) * 16);
    return value;
}
ScriptingObjectPtr MaterialPropertyBlock_GetTexture(ScriptingObjectPtr self, int nameID)
{
    // The block knows the texture by ID, so the object has to be looked up again. ID 0 means that
    // there is none, and null is returned without a lookup.
    const uint32_t id = BlockOf(self).GetTexture(nameID);
    return ObjectToScriptingObject(id != 0 ? FindTextureByID(TextureID(id)) : nullptr);
}
void MaterialPropertyBlock_Clear(ScriptingObjectPtr self) { BlockOf(self).Clear(); }

// ---- ComputeShader and ComputeBuffer ----

int ComputeShader_FindKernel(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // Kernel names go through the same ID table as property names. The index returned is what the
    // calls with a kernel parameter expect.
    return ComputeShaderOf(self).FindKernel(ID(name));
}
void ComputeShader_SetFloat(ScriptingObjectPtr self, ScriptingStringPtr name, float value)
{
    // Parameters are passed as raw bytes with their size, here 4 for one float.
    ComputeShaderOf(self).SetParam(ID(name), 4, &value);
}
void ComputeShader_SetInt(ScriptingObjectPtr self, ScriptingStringPtr name, int value)
{
    // The integer's own bits are passed, with no conversion to float, so the parameter must be
    // declared as an integer in the compute shader.
    ComputeShaderOf(self).SetParam(ID(name), 4, &value);
}
void ComputeShader_INTERNAL_CALL_SetVector(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector4f* value)
{
    // Four floats of 4 bytes make 16, read from x onwards.
    ComputeShaderOf(self).SetParam(ID(name), 16, &value->x);
}
// Serves both floats and ints, since the elements of either are 4 bytes and are passed on as raw
// bytes. Three values give a size of 12.
void SetArrayParam(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingArrayPtr values)
{
    ComputeShader& shader = ComputeShaderOf(self);
    const int count = GetScriptingArrayLengthOrZero(values);
    // A null or empty array has no first element to point at, so the shader gets size 0 with a
    // null pointer.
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
    // A null texture raises here, unlike in Material_SetTexture, because its ID is needed at once.
    Texture& native = *ScriptingObjectToObjectOrRaise<Texture>(texture);
    shader.SetTexture(kernel, ID(name), uint32_t(native.GetTextureID()));
}
void ComputeShader_SetBuffer(ScriptingObjectPtr self, int kernel, ScriptingStringPtr name, ScriptingObjectPtr buffer)
{
    ComputeShader& shader = ComputeShaderOf(self);
    // Null or a released buffer raises instead of giving handle 0 as BufferHandleOf does.
    ComputeBuffer& native = GetWrapperNativeOrRaise<ComputeBuffer>(buffer);
    shader.SetBuffer(kernel, ID(name), uint32_t(native.GetBufferHandle()));
}
// Without compute support the shader logs and dispatches nothing.
void ComputeShader_Dispatch(ScriptingObjectPtr self, int kernel, int x, int y, int z)
{
    ComputeShaderOf(self).Dispatch(kernel, x, y, z);
}

// Buffers larger than this many bytes are refused.
constexpr int64_t kMaxComputeBufferBytes = 2147483647;

// The arguments are checked before anything is allocated. RaiseArgumentException does not return,
// so each check can rely on the ones above it.
void ComputeBuffer_InitBuffer(ScriptingObjectPtr self, int count, int stride, int type)
{
    if (count < 1)
        RaiseArgumentException("ComputeBuffer count (%d) must be at least 1.", count);
    if (stride < 1)
        RaiseArgumentException("ComputeBuffer stride (%d) must be at least 1.", stride);
    // The product is taken in 64 bits, because 65536 elements of 65536 bytes would wrap to 0 in 32
    // bits and pass. With a stride of 4, 536870911 elements give 2147483644 bytes and are
    // accepted; one more gives 2147483648 and is refused.
    if (int64_t(count) * int64_t(stride) > kMaxComputeBufferBytes)
        RaiseArgumentException("ComputeBuffer of %d elements of %d bytes is larger than 2147483647 bytes.", count, stride);
    // Buffers released by finalizers are freed first, so their device memory is given back before
    // more is asked for.
    ReleaseQueuedWrapperNatives();
    // The wrapper keeps the native as a void pointer, so the deleter has to cast it back for the
    // ComputeBuffer destructor to run.
    AttachWrapperNative(self, new ComputeBuffer(count, stride, uint32_t(type)),
                        [](void* native) { delete static_cast<ComputeBuffer*>(native); });
}
// The finalizer's call too: the buffer leaves the engine's list and the device on the main thread.
void ComputeBuffer_DestroyBuffer(ScriptingObjectPtr self) { ReleaseWrapperNativeOnMainThread(self); }
// Raises once the buffer has been released; the stride getter does the same.
int ComputeBuffer_Get_count(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<ComputeBuffer>(self).GetCount(); }
int ComputeBuffer_Get_stride(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<ComputeBuffer>(self).GetStride(); }

// The bytes of the array's elements that a transfer may touch: the script's
// element size times the length, but never beyond the array's own storage (a
// marshalled size can exceed the stored one, as for bool).
size_t TransferableBytes(ScriptingArrayPtr data, int elementSize)
{
    const int count = GetScriptingArrayLengthOrZero(data);
    // Null and empty arrays and sizes below 1 give 0, which the two callers take as nothing to
    // transfer.
    if (count <= 0 || elementSize <= 0)
        return 0;
    // The stored size comes from the array's own class, not from the script, so a wrong
    // elementSize cannot raise the limit.
    const int stored = GetScriptingArrayElementSize(GetScriptingObjectClass(reinterpret_cast<ScriptingObjectPtr>(data)));
    // Ten bools with a marshalled size of 4 but a stored size of 1 give 10 bytes, not 40; three
    // elements of 16 stored bytes with an elementSize of 4 give 12. A negative stored size is
    // raised to 0 first, as it would become huge when converted to size_t.
    return size_t(count) * size_t(std::min(elementSize, std::max(stored, 0)));
}
void ComputeBuffer_InternalSetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int elementSize)
{
    ComputeBuffer& buffer = GetWrapperNativeOrRaise<ComputeBuffer>(self);
    // With 0 bytes the buffer is not called at all, so the address of element 0 is never taken
    // from an empty array. For index 0 the element size of 1 has no effect on the address.
    if (const size_t bytes = TransferableBytes(data, elementSize))
        buffer.SetData(GetScriptingArrayElementAddressSized(data, 0, 1), bytes);
}
void ComputeBuffer_InternalGetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int elementSize)
{
    // The buffer is resolved first, so a released one raises even when the array is empty.
    ComputeBuffer& buffer = GetWrapperNativeOrRaise<ComputeBuffer>(self);
    // The data is written straight into the managed array, so the byte limit is what keeps the
    // copy from running over the objects behind it.
    if (const size_t bytes = TransferableBytes(data, elementSize))
        buffer.GetData(GetScriptingArrayElementAddressSized(data, 0, 1), bytes);
}
void ComputeBuffer_CopyCount(ScriptingObjectPtr source, ScriptingObjectPtr destination, int offset)
{
    ComputeBuffer* from = static_cast<ComputeBuffer*>(GetWrapperNativePointer(source));
    ComputeBuffer* to = static_cast<ComputeBuffer*>(GetWrapperNativePointer(destination));
    ComputeBuffer::CopyCount(from, to, uint32_t(offset));
}

// ---- RuntimeUndo: nothing to record in the player ----

void RuntimeUndo_SetTransformParent(ScriptingObjectPtr, ScriptingObjectPtr, ScriptingStringPtr) {}
// The undo functions have empty bodies but stay in the table, so that scripts calling them in the
// player still find a native function.
void RuntimeUndo_RecordObject(ScriptingObjectPtr, ScriptingStringPtr) {}
void RuntimeUndo_RecordObjects(ScriptingArrayPtr, ScriptingStringPtr) {}

// The text is all that ties a managed method to its function, so it must match the class and
// method name exactly, and the function's parameters must match the managed declaration. A new
// binding needs both the function above and an entry here.
const InternalCallEntry kShaderInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Shader::Find", Shader_Find),
    NORVA_BINDING("NorvaEngine.Shader::FindBuiltin", Shader_FindBuiltin),
    NORVA_BINDING("NorvaEngine.Shader::get_isSupported", Shader_Get_isSupported),
    NORVA_BINDING("NorvaEngine.Shader::get_maximumLOD", Shader_Get_maximumLOD),
    NORVA_BINDING("NorvaEngine.Shader::set_maximumLOD", Shader_Set_maximumLOD),
    NORVA_BINDING("NorvaEngine.Shader::get_globalMaximumLOD", Shader_Get_globalMaximumLOD),
    NORVA_BINDING("NorvaEngine.Shader::set_globalMaximumLOD", Shader_Set_globalMaximumLOD),
    NORVA_BINDING("NorvaEngine.Shader::get_renderQueue", Shader_Get_renderQueue),
    NORVA_BINDING("NorvaEngine.Shader::EnableKeyword", Shader_EnableKeyword),
    NORVA_BINDING("NorvaEngine.Shader::DisableKeyword", Shader_DisableKeyword),
    NORVA_BINDING("NorvaEngine.Shader::PropertyToID", Shader_PropertyToID),
    NORVA_BINDING("NorvaEngine.Shader::SetGlobalFloat", Shader_SetGlobalFloat),
    NORVA_BINDING("NorvaEngine.Shader::INTERNAL_CALL_SetGlobalColor", Shader_INTERNAL_CALL_SetGlobalColor),
    NORVA_BINDING("NorvaEngine.Shader::SetGlobalTexture", Shader_SetGlobalTexture),
    NORVA_BINDING("NorvaEngine.Shader::INTERNAL_CALL_SetGlobalMatrix", Shader_INTERNAL_CALL_SetGlobalMatrix),
    NORVA_BINDING("NorvaEngine.Shader::SetGlobalBuffer", Shader_SetGlobalBuffer),
    NORVA_BINDING("NorvaEngine.Shader::SetGlobalTexGenMode", Shader_SetGlobalTexGenMode),
    NORVA_BINDING("NorvaEngine.Shader::SetGlobalTextureMatrixName", Shader_SetGlobalTextureMatrixName),

    NORVA_BINDING("NorvaEngine.Material::get_shader", Material_Get_shader),
    NORVA_BINDING("NorvaEngine.Material::set_shader", Material_Set_shader),
    NORVA_BINDING("NorvaEngine.Material::INTERNAL_CALL_SetColor", Material_INTERNAL_CALL_SetColor),
    NORVA_BINDING("NorvaEngine.Material::GetColor", Material_GetColor),
    NORVA_BINDING("NorvaEngine.Material::SetTexture", Material_SetTexture),
    NORVA_BINDING("NorvaEngine.Material::GetTexture", Material_GetTexture),
    NORVA_BINDING("NorvaEngine.Material::Internal_GetTextureOffset", Material_Internal_GetTextureOffset),
    NORVA_BINDING("NorvaEngine.Material::Internal_GetTextureScale", Material_Internal_GetTextureScale),
    NORVA_BINDING("NorvaEngine.Material::INTERNAL_CALL_SetTextureOffset", Material_INTERNAL_CALL_SetTextureOffset),
    NORVA_BINDING("NorvaEngine.Material::INTERNAL_CALL_SetTextureScale", Material_INTERNAL_CALL_SetTextureScale),
    NORVA_BINDING("NorvaEngine.Material::INTERNAL_CALL_SetMatrix", Material_INTERNAL_CALL_SetMatrix),
    NORVA_BINDING("NorvaEngine.Material::GetMatrix", Material_GetMatrix),
    NORVA_BINDING("NorvaEngine.Material::SetFloat", Material_SetFloat),
    NORVA_BINDING("NorvaEngine.Material::GetFloat", Material_GetFloat),
    NORVA_BINDING("NorvaEngine.Material::SetBuffer", Material_SetBuffer),
    NORVA_BINDING("NorvaEngine.Material::HasProperty", Material_HasProperty),
    NORVA_BINDING("NorvaEngine.Material::GetTag", Material_GetTag),
    NORVA_BINDING("NorvaEngine.Material::Lerp", Material_Lerp),
    NORVA_BINDING("NorvaEngine.Material::get_passCount", Material_Get_passCount),
    NORVA_BINDING("NorvaEngine.Material::SetPass", Material_SetPass),
    NORVA_BINDING("NorvaEngine.Material::get_renderQueue", Material_Get_renderQueue),
    NORVA_BINDING("NorvaEngine.Material::set_renderQueue", Material_Set_renderQueue),
    NORVA_BINDING("NorvaEngine.Material::Internal_CreateWithString", Material_Internal_CreateWithString),
    NORVA_BINDING("NorvaEngine.Material::Internal_CreateWithShader", Material_Internal_CreateWithShader),
    NORVA_BINDING("NorvaEngine.Material::Internal_CreateWithMaterial", Material_Internal_CreateWithMaterial),
    NORVA_BINDING("NorvaEngine.Material::CopyPropertiesFromMaterial", Material_CopyPropertiesFromMaterial),
    NORVA_BINDING("NorvaEngine.Material::EnableKeyword", Material_EnableKeyword),
    NORVA_BINDING("NorvaEngine.Material::DisableKeyword", Material_DisableKeyword),
    NORVA_BINDING("NorvaEngine.Material::get_shaderKeywords", Material_Get_shaderKeywords),
    NORVA_BINDING("NorvaEngine.Material::set_shaderKeywords", Material_Set_shaderKeywords),

    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::InitBlock", MaterialPropertyBlock_InitBlock),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::DestroyBlock", MaterialPropertyBlock_DestroyBlock),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::SetFloat", MaterialPropertyBlock_SetFloat),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::INTERNAL_CALL_SetVector", MaterialPropertyBlock_INTERNAL_CALL_SetVector),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::INTERNAL_CALL_SetColor", MaterialPropertyBlock_INTERNAL_CALL_SetColor),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::INTERNAL_CALL_SetMatrix", MaterialPropertyBlock_INTERNAL_CALL_SetMatrix),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::SetTexture", MaterialPropertyBlock_SetTexture),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::AddFloat", MaterialPropertyBlock_AddFloat),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::INTERNAL_CALL_AddVector", MaterialPropertyBlock_INTERNAL_CALL_AddVector),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::INTERNAL_CALL_AddColor", MaterialPropertyBlock_INTERNAL_CALL_AddColor),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::INTERNAL_CALL_AddMatrix", MaterialPropertyBlock_INTERNAL_CALL_AddMatrix),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::AddTexture", MaterialPropertyBlock_AddTexture),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::GetFloat", MaterialPropertyBlock_GetFloat),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::GetVector", MaterialPropertyBlock_GetVector),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::GetMatrix", MaterialPropertyBlock_GetMatrix),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::GetTexture", MaterialPropertyBlock_GetTexture),
    NORVA_BINDING("NorvaEngine.MaterialPropertyBlock::Clear", MaterialPropertyBlock_Clear),

    NORVA_BINDING("NorvaEngine.ComputeShader::FindKernel", ComputeShader_FindKernel),
    NORVA_BINDING("NorvaEngine.ComputeShader::SetFloat", ComputeShader_SetFloat),
    NORVA_BINDING("NorvaEngine.ComputeShader::SetInt", ComputeShader_SetInt),
    NORVA_BINDING("NorvaEngine.ComputeShader::INTERNAL_CALL_SetVector", ComputeShader_INTERNAL_CALL_SetVector),
    NORVA_BINDING("NorvaEngine.ComputeShader::Internal_SetFloats", ComputeShader_Internal_SetFloats),
    NORVA_BINDING("NorvaEngine.ComputeShader::Internal_SetInts", ComputeShader_Internal_SetInts),
    NORVA_BINDING("NorvaEngine.ComputeShader::SetTexture", ComputeShader_SetTexture),
    NORVA_BINDING("NorvaEngine.ComputeShader::SetBuffer", ComputeShader_SetBuffer),
    NORVA_BINDING("NorvaEngine.ComputeShader::Dispatch", ComputeShader_Dispatch),
    NORVA_BINDING("NorvaEngine.ComputeBuffer::InitBuffer", ComputeBuffer_InitBuffer),
    NORVA_BINDING("NorvaEngine.ComputeBuffer::DestroyBuffer", ComputeBuffer_DestroyBuffer),
    NORVA_BINDING("NorvaEngine.ComputeBuffer::get_count", ComputeBuffer_Get_count),
    NORVA_BINDING("NorvaEngine.ComputeBuffer::get_stride", ComputeBuffer_Get_stride),
    NORVA_BINDING("NorvaEngine.ComputeBuffer::InternalSetData", ComputeBuffer_InternalSetData),
    NORVA_BINDING("NorvaEngine.ComputeBuffer::InternalGetData", ComputeBuffer_InternalGetData),
    NORVA_BINDING("NorvaEngine.ComputeBuffer::CopyCount", ComputeBuffer_CopyCount),

    NORVA_BINDING("NorvaEngine.RuntimeUndo::SetTransformParent", RuntimeUndo_SetTransformParent),
    NORVA_BINDING("NorvaEngine.RuntimeUndo::RecordObject", RuntimeUndo_RecordObject),
    NORVA_BINDING("NorvaEngine.RuntimeUndo::RecordObjects", RuntimeUndo_RecordObjects),
};
}

// The name map comes first, so a shader found there hides a builtin one of the same name. Without
// a manager the builtin file alone is searched, and null means that neither knows the name.
Shader* FindShaderByName(const std::string& name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    return shader != nullptr ? shader : FindBuiltinShader(name);
}

// The span refers to a static array, so it stays valid for the whole run and the caller does not
// free it.
std::span<const InternalCallEntry> GetShaderInternalCalls() { return kShaderInternalCalls; }
