// The state record and the slots the OpenGL ES 2.0 and 3.0 devices share: GL
// caches with redundant-call filtering, render state objects, transforms,
// fixed-function lighting, material, colour and fog, texture units, programs,
// and the draw preparation that turns them into uniforms.
#pragma once

#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxRenderStateCache.h"
#include "Runtime/GraphicsDevices/gles/FixedFunctionGLES.h"
#include "Runtime/GraphicsDevices/gles/FixedFunctionProgramGLES.h"
#include "Runtime/GraphicsDevices/gles/GLESUniforms.h"

class GlslGpuProgramGLES;
class GpuProgramParameters;

class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    enum
    {
        kTextureUnitCount = 32
    };

    void SetInvertProjectionMatrix(bool) override {}
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override { return m_States.CreateBlendState(state); }
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override { return m_States.CreateDepthState(state); }
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override { return m_States.CreateStencilState(state); }
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override { return m_States.CreateRasterState(state); }
    // Cull modes other than 0 (off), 1 (front) and 2 (back) are cached without a GL call.
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& out) const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_BuiltinParamValues.GetMatrix(kShaderMatView); }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Projection; }
    void SetNormalizationBackface(int mode, bool backface) override;
    void SetFixedFunctionLighting(bool on, bool separateSpecular, int colorMaterial) override;
    void SetFixedFunctionMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                  const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    GfxRect GetViewport() const override { return m_Viewport; }
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled == 1; }
    GfxRect GetScissorRect() const override { return m_Scissor; }

    void SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) override;
    // Null when the stages and the three fixed attributes would not fit the vertex inputs.
    TextureCombiners* CreateTextureCombiners(int count, const TextureCombinerStage* stages,
                                             const Tintscript::PropertySheet* sheet) override;
    void SetTextureCombinersThreadable(TextureCombiners* combiners, const TexEnvBinding* bindings,
                                       const Vector4f* colors) override;
    const TextureUnitState& GetTextureUnit(int unit) const { return m_TextureUnits[unit]; }
    int GetActiveTextureUnit() const { return m_ActiveTextureUnit; }
    int GetTextureUnitsInUse() const { return m_UnitsInUse; }
    bool IsShaderActive(ShaderType stage) const override;
    // A GLSL program of the GLES kind in the vertex slot becomes the current
    // program with a copy of its values; anything else leaves fixed function.
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const values[kShaderTypeCount]) override;
    // Builds the entry program's variant for the fog mode with the mode's
    // parameters (mode 0's for a negative mode); the fog mode built, else 0.
    int CreateShaderParameters(ProgramKindEntry& entry, int fogMode) override;
    void DestroyShaderParameters(GpuProgramParameters* parameters) override;

    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    const GfxFogParams& GetFogParams() const { return m_Fog; }
    // Programs draw with the parameter set of the fog mode's variant.
    int GetProgramVariantIndex() const override { return m_Fog.mode; }
    int GetLightCount() const { return m_LightCount; }

    // Deletes the GL texture; units that held it forget it.
    void DeleteTexture(TextureID texture) override;
    int64_t GetTextureMemoryBytes() const override;
    void DeleteVBO(VBO* vbo) override;
    void SetTextureName(TextureID, const char*) override {}
    void* GetNativeTexturePointer(TextureID texture) override
    {
        return reinterpret_cast<void*>(uintptr_t(GetGLTextureName(texture)));
    }
    bool IsPositionRequiredForTexGenUnit(int unit) const override;
    bool IsNormalRequiredForTexGenUnit(int unit) const override;
    bool IsPositionRequiredForTexGen() const override { return m_TexGenPositionMask != 0 && m_Program == nullptr; }
    bool IsNormalRequiredForTexGen() const override { return m_TexGenNormalMask != 0 && m_Program == nullptr; }
    bool IsValidState() const override { return true; }
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    // The alpha test of the last blend state (function 0: none) and its reference.
    int GetAlphaTestFunc() const { return m_AlphaFunc; }
    float GetAlphaTestReference() const { return m_AlphaRef; }
    // The program and parameters the next draw uses (draw preparation binds them).
    // The values are a packed stream of the parameters (PrepareValues); null takes
    // the builtin values only.
    void SetProgram(GlslGpuProgramGLES* program, GpuProgramParameters* params, const uint8_t* values = nullptr)
    {
        m_Program = program;
        m_ProgramParams = params;
        m_ProgramValues = values;
    }
    // Called after each present: the platform shows the frame on its displays.
    // Platform hooks: making the app layer's context current on the calling thread
    // and making none current; asking whether the context was lost (-1 the query
    // failed, 0 no reload needed, 1 resources must be reloaded).
    void SetContextHandlers(void (*makeCurrent)(), void (*release)(), int (*queryReload)())
    {
        m_MakeContextCurrent = makeCurrent;
        m_ReleaseContext = release;
        m_QueryContextReload = queryReload;
    }
    // Native GL name of a texture ID (0 when none).
    unsigned GetGLTextureName(TextureID texture) const { return unsigned(GetNativeTextureID(texture)); }
    // The state the next fixed-function key is built from.
    FixedFunctionDeviceState GetFixedFunctionDeviceState() const;
    FixedFunctionProgramCache& GetFixedFunctionCache() { return m_FixedFunctionCache; }
    // The program the last draw preparation bound (0 when none).
    unsigned GetBoundProgramForDraw() const { return m_DrawProgram; }
    UniformBufferSetGLES& GetUniformBuffers() { return m_UniformBuffers; }
    // glActiveTexture unless the unit is already the active one.
    void ActivateTextureUnit(int unit);
    // Code that binds textures behind the unit records (skinning) makes the
    // unit's record forget what it holds, so the next SetTexture reaches GL.
    void ForgetTextureBinding(int unit)
    {
        if (unit >= 0 && unit < kTextureUnitCount)
            m_TextureUnits[unit].bound = -1;
    }

protected:
    // The GLSL version of the generated fixed-function texts, and the GL compare
    // function that compare function 0 (disabled) stands for.
    GfxDeviceGLES(int fixedFunctionVersion, unsigned compareDisabled);
    ~GfxDeviceGLES() override;

    // Every GL cache takes its "unknown" value, texture units and lighting records
    // included; the program, the fixed-function key and the rectangles are forgotten.
    void ResetSharedState();
    // Depth test and writes off in GL and in the depth cache; the builtin
    // material, colour and environment vectors back to their defaults.
    void ResetDepthAndBuiltins();
    void ApplyFrontFace();
    // The engine-wide capability record takes the GLES limits and formats.
    static void PublishGraphicsCaps();
    // Level data shorter than the levels it announces would be read past its end:
    // false, reported.
    static bool CheckUploadSize(const uint8_t* data, int dataSize, int64_t needed);
    // The colour, depth and stencil clears of the flags (colour, depth, stencil
    // bits) with the state caches kept true; glClear runs with an empty mask too.
    void ClearTargets(uint32_t clearFlags, const float color[4], float depth, int stencil);
    // Applies a blend description to GL where it differs from the caches: the
    // colour mask given, blending, and the alpha test (with the QCOM entry point).
    void ApplyBlendDescription(const GfxBlendState& d, int colorMask, int alphaFunc, float alphaRef, bool minMaxAllowed);
    void UpdateTexGenBits(int unit);
    unsigned TranslateCompareFunction(int function) const;

    // The fixed-function values the programs read, written to the builtin block
    // before each draw (and the world-view product when stale).
    void PublishFixedFunctionValues();
    // Chooses and binds the draw's program; answers its builtin location table and,
    // through blocks, the parameter object whose uniform blocks the table refers
    // to. Uniform buffers (GLES 3) lose their slots when a fixed-function program
    // is applied.
    const BuiltinInstanceParams& BindProgramForDraw(UniformBufferSetGLES* uniformBuffers, const GpuProgramParameters*& blocks);
    // Uploads the builtin matrices the table names: plain uniforms, or 64 bytes
    // (36 for the normal matrix) into the uniform buffer of their block.
    void UploadBuiltinMatrices(const BuiltinInstanceParams& slots, const GpuProgramParameters* blocks);
    // The pending per-draw property block goes to the program bound for the draw.
    void ApplyPendingProperties();

    TextureUnitState m_TextureUnits[kTextureUnitCount];
    int m_ActiveTextureUnit = -1;
    int m_UnitsInUse = 0;
    uint32_t m_TexGenPositionMask = 0, m_TexGenNormalMask = 0;

    GfxRenderStateCache m_States;
    // GL-side caches (-1: unknown, the next set always reaches GL).
    int m_ColorMask, m_BlendEnabled, m_BlendFactors[4], m_BlendEquations[2];
    int m_CullMode, m_DepthTest, m_DepthFunc, m_DepthWrite;
    float m_PolygonOffset[2];
    int m_ScissorEnabled;
    int m_FrontFace;
    int m_AlphaFunc;
    float m_AlphaRef;
    int m_StencilRef;

    Matrix4x4f m_World, m_Projection;
    mutable Matrix4x4f m_WorldView;
    mutable unsigned m_TransformDirty;
    GfxRect m_Viewport, m_Scissor;
    bool m_UserBackface, m_NegativeScale;
    int m_NormalizationMode;
    bool m_Lighting, m_SeparateSpecular;
    int m_ColorMaterial;
    int m_LightCount;
    int m_LightTypes[kMaxSupportedVertexLights];
    // Ambient, diffuse, specular, emission.
    float m_MaterialColors[4][4];
    float m_Ambient[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float m_Shininess;
    float m_ConstantColor[4];
    GfxFogParams m_Fog;

    FixedFunctionProgramCache m_FixedFunctionCache;
    // The last key and its program: runs of draws in one state skip the lookup.
    FixedFunctionState m_LastFixedFunctionKey{};
    FixedFunctionProgramGLES* m_LastFixedFunctionProgram = nullptr;
    UniformValueCache* m_DrawUniformCache = nullptr;
    unsigned m_DrawProgram = 0;
    UniformBufferSetGLES m_UniformBuffers;

    GlslGpuProgramGLES* m_Program;
    GpuProgramParameters* m_ProgramParams;
    const uint8_t* m_ProgramValues = nullptr;
    // Values handed over by SetShadersThreadable, kept for the draws that follow.
    std::vector<uint8_t> m_ProgramValueCopy;
    void (*m_MakeContextCurrent)() = nullptr;
    void (*m_ReleaseContext)() = nullptr;
    int (*m_QueryContextReload)() = nullptr;

private:
    unsigned m_CompareDisabled;
};

// Index of a builtin vector (-1 when the name is unknown).
int GetBuiltinVectorIndexGLES(const char* name);
