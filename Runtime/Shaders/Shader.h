// Shader (class 48): the asset holding shader source text and the runtime shader
// parsed from it; the builtin error and clear shaders, shadow passes, dependency
// lookups for the parser, LOD control, the demotion of shaders whose programs
// cannot run, and the reload after a graphics-device reset.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Objects/PPtr.h"

namespace Tintscript
{
class RuntimePass;
class RuntimeShader;
}

class Shader : public TextAsset
{
    DECLARE_ENGINE_CLASS(Shader, TextAsset)

public:
    Shader(MemLabelId label, ObjectCreationMode mode);
    ~Shader() override;

    DECLARE_OBJECT_SERIALIZE()
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Stores the text and parses it; false when the shader cannot run (it then
    // draws with the error shader).
    bool SetScriptText(const std::string& text);
    void SetScriptValidated(const std::string& text) override { SetScriptText(text); }
    // Parses the text into this shader's runtime shader, with the console messages
    // of a shader that cannot run.
    void ParseAndPostLoad(const char* text, size_t length);
    // Takes a built runtime shader (null: the parse failed): a default pass where the
    // device needs one, else the error shader's runtime shader with its messages.
    void PostLoad(Tintscript::RuntimeShader* built);
    // Re-chooses the active sub-shader and finds the shadow passes.
    void CacheShadowPasses();
    // The first counted pass of any sub-shader whose "LIGHTMODE" names the mode.
    Tintscript::RuntimePass* FindPassWithLightMode(int lightMode) const;
    // A shader on the error shader's runtime shader drops it and waits to be parsed.
    void DeferParse();
    void EnsureParsed();
    // The device objects of the passes go (graphics device reset).
    bool ReleaseDeviceResources();

    // The name the text declares (materials are named after it).
    const std::string& GetShaderName() const { return m_ShaderName; }
    const std::string& GetScriptClassName() const override { return m_ShaderName; }
    bool IsSupported() const;
    // Parsed on first use; the error shader's runtime shader when this one cannot run.
    Tintscript::RuntimeShader* GetRuntimeShader()
    {
        if (m_ParseDeferred)
            EnsureParsed();
        return m_RuntimeShader;
    }
    const Tintscript::RuntimeShader* GetRuntimeShaderIfParsed() const { return m_RuntimeShader; }

    Tintscript::RuntimePass* GetShadowCasterPass(int subShaderIndex);
    Tintscript::RuntimePass* GetShadowCollectorPass(int subShaderIndex);
    Tintscript::RuntimePass* GetCachedShadowCasterPass() const { return m_ShadowCasterPass; }
    Tintscript::RuntimePass* GetCachedShadowCollectorPass() const { return m_ShadowCollectorPass; }
    int FindSubShaderWithTag(int tagNameID, int tagValueID);
    // The shader a dependency of this one names, null when none.
    Shader* GetDependency(const std::string& dependencyName);

    int GetMaximumLOD();
    void SetMaximumLOD(int lod);
    static int GetGlobalMaximumLOD();
    // A new value re-chooses the active sub-shader of every shader.
    static void SetGlobalMaximumLOD(int lod);

    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }

    // The builtin error shader ("Internal-ErrorShader.shader"), loaded on first use;
    // its runtime shader becomes the one every shader that cannot run uses.
    static Shader* GetDefault();
    // Makes the shader the error shader (the builtin loader does); its runtime shader
    // becomes the default one unless there is one already.
    static void SetDefault(Shader* shader);
    static Shader* GetClearShader();
    // Queued shaders go over to the error shader after the current camera.
    static void QueueUnsupported(Shader* shader);
    static void ProcessUnsupportedQueue();
    static void ReloadAllShaders();
    // Engine end: the error shader's runtime shader goes, then the shader globals.
    static void DeleteDefaultRuntimeShader();

private:
    void DestroyOwnedRuntimeShader();
    bool OwnsRuntimeShader() const;

    Tintscript::RuntimeShader* m_RuntimeShader = nullptr;
    Tintscript::RuntimePass* m_ShadowCasterPass = nullptr;
    Tintscript::RuntimePass* m_ShadowCollectorPass = nullptr;
    std::string m_ShaderName;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_ParseDeferred = false;
};

// A shader by name for a fallback, UsePass or dependency: among the dependencies
// only when baked, else through the shader name map (adding what it finds to the
// list). The parser's current shader name is kept.
Shader* FindShaderForDependency(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked);
