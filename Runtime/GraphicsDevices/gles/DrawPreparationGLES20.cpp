// Draw preparation of the OpenGL ES 2.0 device: the program of each draw, the
// builtin matrices it reads and the per-draw property block.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
// Positions in BuiltinInstanceParams::matrices. Texture unit i is read at kSlotTexture0 + i, so
// units 0 to 7 fill 6 to 13 and kSlotNormalMatrix cannot be lower than 14.
enum
{
    kSlotMVP = 0,
    kSlotModelView = 1,
    kSlotObject2World = 2,
    kSlotWorld2Object = 3,
    kSlotTransposeModelView = 4,
    kSlotInvTransModelView = 5,
    kSlotTexture0 = 6,
    kSlotNormalMatrix = 14,
};

int TextureEnvColorIndex(int unit)
{
    // Resolved on first use and then kept. Adding the unit number is valid only while the
    // environment colours sit next to each other in unit order.
    static const int first = [] {
        int index = -1;
        FindBuiltinVectorParam("_glesTextureEnvColor0", index);
        return index;
    }();
    return first + unit;
}

// The upper 3x3 scaled by s (normals of uniformly scaled objects).
void ScaleUpper3x3(Matrix4x4f& m, float s)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m.Get(row, column) *= s;
}

// Here location is used directly as a GL uniform location; constantBuffer is not consulted, since
// OpenGL ES 2.0 has no uniform blocks. The write goes to the program currently in use.
void UploadMatrix(const InstanceMatrixSlot& slot, const Matrix4x4f& m)
{
    GLES_CALL_RECORDED(glUniformMatrix4fv, GLint(slot.location), GLsizei(1), GLboolean(GL_FALSE), m.GetPtr());
}
}

// Input for the fixed-function key: two draws that differ only in state left out here would share
// one program.
FixedFunctionDeviceState GfxDeviceGLES20::GetFixedFunctionDeviceState() const
{
    FixedFunctionDeviceState state;
    state.textureUnits = m_TextureUnits;
    state.unitsInUse = m_UnitsInUse;
    state.lighting = m_Lighting;
    state.separateSpecular = m_SeparateSpecular;
    state.colorMaterial = m_ColorMaterial;
    state.lightCount = m_LightCount;
    state.lightTypes = m_LightTypes;
    state.vertexColor = GetGLESDrawFlags().vertexColor;
    state.alphaTestFunc = m_AlphaFunc;
    state.lastTopology = GetGLESDrawFlags().lastTopology;
    return state;
}

// Picks the program for the draw and leaves it in m_DrawProgram, with its cache in
// m_DrawUniformCache. The returned reference points to the slots of that program, or to
// m_OwnInstanceParams when no variant is linked. If m_Program or m_ProgramParams is null, the
// fixed-function path is taken.
const BuiltinInstanceParams& GfxDeviceGLES20::BindProgramForDraw()
{
    if (m_Program != nullptr && m_ProgramParams != nullptr)
    {
        const int mode = m_Program->ApplyForDraw(*m_ProgramParams, m_Fog, m_BuiltinParamValues, m_ProgramValues);
        if (mode >= 0)
        {
            m_DrawProgram = m_Program->GetGLProgram(mode);
            m_DrawUniformCache = &m_Program->GetUniformCache(mode);
            return m_ProgramParams->GetInstanceParams();
        }
        ErrorString("Draw skipped: the program has no linked variant");
        // Both members are reset so that nothing from the previous draw's program is used;
        // BeforeDrawCall tests the null cache.
        m_DrawProgram = 0;
        m_DrawUniformCache = nullptr;
        return m_OwnInstanceParams;
    }
    // The loop stops at eight units, the number of texture matrix slots, even if m_UnitsInUse is
    // larger.
    const int units = std::min(m_UnitsInUse, 8);
    for (int i = 0; i < units; ++i)
    {
        const float* c = m_TextureUnits[i].envColor;
        m_BuiltinParamValues.GetVector(TextureEnvColorIndex(i)) = Vector4f(c[0], c[1], c[2], c[3]);
    }
    const FixedFunctionState key = BuildFixedFunctionStateGLES(GetFixedFunctionDeviceState(), m_Fog.mode);
    // The key is compared byte by byte with that of the last fixed-function draw, and the cache is
    // asked only on a difference. Key and pointer must be updated together, or a later match would
    // return the wrong program.
    if (m_LastFixedFunctionProgram == nullptr || std::memcmp(&key, &m_LastFixedFunctionKey, sizeof(key)) != 0)
    {
        m_LastFixedFunctionProgram = &m_FixedFunctionCache.GetProgram(key);
        m_LastFixedFunctionKey = key;
    }
    FixedFunctionProgramGLES& program = *m_LastFixedFunctionProgram;
    // Null because this device passes no uniform buffer set.
    program.Apply(m_BuiltinParamValues, nullptr);
    m_DrawProgram = program.GetGLProgram();
    m_DrawUniformCache = &program.GetUniformCache();
    return program.GetInstanceParams();
}

// A negative location means the program does not read that matrix, so its multiplication or
// inversion is skipped. The world-view matrix is fetched once and shared by the slots derived from
// it.
void GfxDeviceGLES20::UploadBuiltinMatrices(const BuiltinInstanceParams& slots)
{
    const InstanceMatrixSlot* m = slots.matrices;
    Matrix4x4f worldView;
    GetWorldViewMatrix(worldView);
    const float inverseScale = m_BuiltinParamValues.GetVector(kShaderVecScale).w;
    const bool rescale = m_NormalizationMode == 1;

    if (m[kSlotMVP].location >= 0)
    {
        Matrix4x4f mvp = m_Projection;
        mvp *= worldView;
        UploadMatrix(m[kSlotMVP], mvp);
    }
    if (m[kSlotModelView].location >= 0)
        UploadMatrix(m[kSlotModelView], worldView);
    if (m[kSlotTransposeModelView].location >= 0)
    {
        Matrix4x4f transposed = worldView;
        UploadMatrix(m[kSlotTransposeModelView], transposed.Transpose());
    }
    if (m[kSlotInvTransModelView].location >= 0)
    {
        // Rescaling comes before the inversion, as the inverse of a scaled matrix carries the
        // opposite scale: with scale 2 and no rescaling, normals would come out half as long.
        Matrix4x4f scaled = worldView, inverse;
        if (rescale)
            ScaleUpper3x3(scaled, inverseScale);
        InvertMatrix4x4_Full(scaled, inverse);
        UploadMatrix(m[kSlotInvTransModelView], inverse.Transpose());
    }
    if (m[kSlotObject2World].location >= 0)
        UploadMatrix(m[kSlotObject2World], m_World);
    if (m[kSlotWorld2Object].location >= 0)
    {
        Matrix4x4f scaled = m_World, inverse;
        if (rescale)
            ScaleUpper3x3(scaled, inverseScale);
        InvertAffineMatrix4x4(scaled, inverse);
        UploadMatrix(m[kSlotWorld2Object], inverse);
    }
    if (m[kSlotNormalMatrix].location >= 0)
    {
        const float s = rescale ? inverseScale : 1.0f;
        // Nine floats, column by column, from the upper 3x3 of worldView; the translation in
        // elements 12 to 14 is left out because normals are directions.
        const float normal[9] = {worldView[0] * s, worldView[1] * s, worldView[2] * s, worldView[4] * s, worldView[5] * s,
                                 worldView[6] * s, worldView[8] * s, worldView[9] * s, worldView[10] * s};
        GLES_CALL_RECORDED(glUniformMatrix3fv, GLint(m[kSlotNormalMatrix].location), GLsizei(1), GLboolean(GL_FALSE), normal);
    }
    if (slots.vector.location >= 0 && m_DrawUniformCache != nullptr)
        SetUniformCached(*m_DrawUniformCache, std::clamp(int(slots.vector.dimension), 1, 4), false, slots.vector.location,
                         m_BuiltinParamValues.GetVector(kShaderVecScale).GetPtr());
    for (int i = 0; i < 8; ++i)
    {
        const InstanceMatrixSlot& slot = m[kSlotTexture0 + i];
        if (slot.location < 0)
            continue;
        Matrix4x4f texture;
        if (i < m_UnitsInUse)
        {
            const TextureUnitState& unit = m_TextureUnits[i];
            switch (unit.texGen)
            {
            case 3:
                // Mode 3 combines the unit's matrix with worldView, so the texture matrix follows
                // the object and the camera and must be rebuilt for each draw.
                texture = unit.matrix;
                texture *= worldView;
                break;
            case 4:
            case 5:
            {
                // The view's rotation only, without the object's scale.
                texture = worldView;
                texture.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
                // Only the x axis of m_World is measured, so the division removes the scale fully
                // just for uniformly scaled objects. An axis of length 4 gives a factor of 0.25.
                const float length = std::sqrt(m_World[0] * m_World[0] + m_World[1] * m_World[1] + m_World[2] * m_World[2]);
                if (length > 0.0f)
                    ScaleUpper3x3(texture, 1.0f / length);
                break;
            }
            case 0:
            case 1:
            case 2:
                if (!unit.identity)
                    texture = unit.matrix;
                break;
            default:
                // An unknown mode is reported, and the matrix is then uploaded as constructed.
                ErrorString(FormatString("Unknown TexGen mode %d", unit.texGen));
                break;
            }
        }
        UploadMatrix(slot, texture);
    }
}

// Prepares the device for one draw, in a fixed order: values are published before the program
// reads them, and the program is bound before matrices and properties are written to its uniforms.
void GfxDeviceGLES20::BeforeDrawCall()
{
    ApplyRenderTargets();
    PublishFixedFunctionValues();
    const BuiltinInstanceParams& slots = BindProgramForDraw();
    // Keeps a pointer past this call, so the slots must belong to an object that outlives the
    // draw; BindProgramForDraw returns no local.
    m_StageInstanceParams[kShaderVertex] = &slots;
    UploadBuiltinMatrices(slots);
    if (m_DrawUniformCache != nullptr)
    {
        GLESUniformSetter setter(*this, *m_DrawUniformCache);
        ApplyPendingPropertyBlock(m_PendingProperties, m_Program != nullptr, m_ProgramParams, setter);
    }
    else
    {
        // Without a linked program the properties are discarded, so the next draw does not pick
        // them up.
        m_PendingProperties.entries.clear();
        m_PendingProperties.values.clear();
        m_PendingProperties.textures.clear();
    }
}
