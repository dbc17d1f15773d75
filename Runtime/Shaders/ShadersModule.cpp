// The shaders module: shader, material, compute shader, shader name map and
// program text classes; the shader system's globals from engine start to end,
// and the shader reload after a graphics device reset.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Shaders/BuiltinShaders.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderBindings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"

namespace
{
const char* const kDependencies[] = {"objects", "serialization", "settings", "scripting", "textures"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<Material>(),     EngineClassRow<Shader>(),    EngineClassRow<ComputeShader>(),
    EngineClassRow<ScriptMapper>(), EngineClassRow<CGProgram>(),
};

// The clear quad draws with pass (flags & 7) of the builtin clear shader, whose
// active sub-shader has one pass per combination of colour, depth and stencil.
bool ApplyClearShaderPass(int pass)
{
    Shader* shader = Shader::GetClearShader();
    Tintscript::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return false;
    Tintscript::RuntimeSubShader& subShader = runtime->GetActiveSubShader();
    if (subShader.GetPassCount() != 8 || pass < 0 || pass >= 8)
        return false;
    return subShader.GetPass(pass).ApplyPass(0, &runtime->GetPropertyDefaults(), shader) != nullptr;
}

void InitializeShaders()
{
    Tintscript::InitShaderGlobals();
    Tintscript::ResetGrabTextures();
    ShaderReloaderSlot().Fill(&Shader::ReloadAllShaders);
    BuiltinResourceHooks builtins;
    builtins.loadBuiltinShaders = &LoadBuiltinShaders;
    BuiltinResourceHooksSlot().Fill(builtins);
    ClearShaderHooksSlot().Fill({.applyClearShaderPass = &ApplyClearShaderPass});
}

void CleanupShaders()
{
    ShaderReloaderSlot().Clear();
    BuiltinResourceHooksSlot().Clear();
    ClearShaderHooksSlot().Clear();
    Tintscript::ReleaseGrabTextures();
    std::vector<Object*> materials;
    FindAllDerivedObjects(kClassMaterial, &materials, false);
    for (Object* material : materials)
        static_cast<Material*>(material)->ReleasePropertySheet();
    Shader::DeleteDefaultRuntimeShader();
}

const HookSlotAccessor kFilledHooks[] = {
    &FilledHook<&ShaderReloaderSlot>,
    &FilledHook<&BuiltinResourceHooksSlot>,
    &FilledHook<&ClearShaderHooksSlot>,
};

const ModuleDescription kShadersModule = {
    .name = "shaders",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetShaderInternalCalls(),
    .initialize = &InitializeShaders,
    .cleanup = &CleanupShaders,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaShaders, kShadersModule)
