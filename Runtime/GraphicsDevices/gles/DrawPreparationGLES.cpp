// Draw preparation shared by the GLES devices: the program of each draw, the
// builtin matrices it reads (plain uniforms or uniform-block members) and the
// per-draw property block.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
// Indices into BuiltinInstanceParams::matrices. The eight texture matrices take 6 to 13, so unit 7
// is at 6 + 7 = 13, and the normal matrix follows at 14. Changing a value here breaks the match
// with whatever fills that array.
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
    // The name is looked up once, for unit 0. The other units are reached by adding to that index,
    // so the environment colours must be consecutive builtin vectors in unit order.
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

// Where a builtin of a uniform block goes: its buffer in the set and its byte
// offset; index -1 when the block is unknown.
int FindBlockBuffer(int constantBuffer, const GpuProgramParameters* blocks, UniformBufferSetGLES* buffers)
{
    // Plain uniforms carry a negative constantBuffer, and a caller without uniform buffers passes
    // null, so both end here with -1 instead of indexing the block list.
    if (blocks == nullptr || buffers == nullptr || constantBuffer < 0 ||
        constantBuffer >= int(blocks->GetConstantBuffers().size()))
        return -1;
    const GpuProgramParameters::ConstantBuffer& block = blocks->GetConstantBuffers()[size_t(constantBuffer)];
    return buffers->FindIndex(block.id, block.bindIndex, block.size);
}

// A 4x4 builtin: a plain uniform, or 64 bytes at its offset in its block's buffer.
struct MatrixUploader
{
    const GpuProgramParameters* blocks;
    UniformBufferSetGLES* buffers;

    void operator()(const InstanceMatrixSlot& slot, const Matrix4x4f& m) const
    {
        // The sign of constantBuffer decides what location means: a GL uniform location when
        // negative, a byte offset inside the block otherwise.
        if (slot.constantBuffer < 0)
        {
            // The matrix is stored column by column, as GL expects, so no transpose is requested.
            GLES_CALL_RECORDED(glUniformMatrix4fv, GLint(slot.location), GLsizei(1), GLboolean(GL_FALSE), m.GetPtr());
            return;
        }
        buffers->SetData(FindBlockBuffer(slot.constantBuffer, blocks, buffers), slot.location, m.GetPtr(), 64);
    }
};
}

// Gathers the state that BuildFixedFunctionStateGLES turns into a program key. Vertex colour and
// last topology come from the shared draw flags, the rest from the device's own members. State
// that should select a different fixed-function program has to be added here.
FixedFunctionDeviceState GfxDeviceGLES::GetFixedFunctionDeviceState() const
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

// Copies material, fog, alpha reference and colour into m_BuiltinParamValues. BindProgramForDraw
// passes those values to the program, so this has to run first or the draw sees the values of an
// earlier one. The static indices are looked up on the first call only.
void GfxDeviceGLES::PublishFixedFunctionValues()
{
    static const int kEmission = GetBuiltinVectorIndexGLES("_glesFrontMaterial.emission");
    static const int kAmbient = GetBuiltinVectorIndexGLES("_glesFrontMaterial.ambient");
    static const int kDiffuse = GetBuiltinVectorIndexGLES("_glesFrontMaterial.diffuse");
    static const int kSpecular = GetBuiltinVectorIndexGLES("_glesFrontMaterial.specular");
    static const int kShininess = GetBuiltinVectorIndexGLES("_glesFrontMaterial.shininess");
    static const int kFogColor = GetBuiltinVectorIndexGLES("_glesFogColor");
    static const int kFogParams = GetBuiltinVectorIndexGLES("_glesFogParams");
    static const int kAlphaReference = GetBuiltinVectorIndexGLES("_glesAlphaTestReference");
    static const int kColor = GetBuiltinVectorIndexGLES("_glesFFColor");
    auto set = [this](int index, const float* v) {
        // A name without a builtin index is skipped, as a negative index must not reach GetVector.
        if (index >= 0)
            m_BuiltinParamValues.GetVector(index) = Vector4f(v[0], v[1], v[2], v[3]);
    };
    // Called for its side effects alone while either of the two low dirty bits is set; the matrix
    // it returns is dropped.
    if (m_TransformDirty & 3)
    {
        Matrix4x4f unused;
        GetWorldViewMatrix(unused);
    }
    if (m_Lighting)
    {
        set(kEmission, m_MaterialColors[3]);
        set(kAmbient, m_MaterialColors[0]);
        set(kDiffuse, m_MaterialColors[1]);
        set(kSpecular, m_MaterialColors[2]);
        const float shininess[4] = {m_Shininess, m_Shininess, m_Shininess, m_Shininess};
        set(kShininess, shininess);
    }
    if (m_Fog.mode > kFogDisabled)
    {
        // The last two parameters give a linear fog factor as z * distance + w, which equals (end
        // - distance) / (end - start). With start 10 and end 110, z is -0.01 and w is 1.1, so
        // distance 60 gives 0.5. When start and end nearly coincide, both stay 0 to avoid dividing
        // by almost nothing.
        const float d = m_Fog.end - m_Fog.start;
        const bool linear = m_Fog.mode == kFogLinear && std::fabs(d) > 0.0001f;
        const float params[4] = {m_Fog.density * 1.2011224f, m_Fog.density * 1.442695f, linear ? -1.0f / d : 0.0f,
                                 linear ? m_Fog.end / d : 0.0f};
        set(kFogColor, m_Fog.color.GetPtr());
        set(kFogParams, params);
    }
    const float reference[4] = {m_AlphaRef, m_AlphaRef, m_AlphaRef, m_AlphaRef};
    set(kAlphaReference, reference);
    // The constant colour is published only when no shader program is set, that is, for
    // fixed-function draws.
    if (m_Program == nullptr)
        set(kColor, m_ConstantColor);
}

// Selects the draw's program and returns the slots of the builtins it reads. It also sets
// m_DrawProgram, m_DrawUniformCache and blocks, which UploadBuiltinMatrices and
// ApplyPendingProperties depend on, so it must come before both. Without both a program and its
// parameters, a fixed-function program is used.
const BuiltinInstanceParams& GfxDeviceGLES::BindProgramForDraw(UniformBufferSetGLES* uniformBuffers,
                                                               const GpuProgramParameters*& blocks)
{
    blocks = nullptr;
    if (m_Program != nullptr && m_ProgramParams != nullptr)
    {
        // The program's own blocks take their slots as its builtins are written.
        if (uniformBuffers != nullptr)
            uniformBuffers->ResetSlots();
        // The returned mode picks the linked variant, and the GL program and uniform cache must
        // both be taken with that same mode. A negative mode means there is no variant to draw
        // with.
        const int mode = m_Program->ApplyForDraw(*m_ProgramParams, m_Fog, m_BuiltinParamValues, m_ProgramValues);
        if (mode >= 0)
        {
            m_DrawProgram = m_Program->GetGLProgram(mode);
            m_DrawUniformCache = &m_Program->GetUniformCache(mode);
            blocks = m_ProgramParams;
            return m_ProgramParams->GetInstanceParams();
        }
        ErrorString("Draw skipped: the program has no linked variant");
        // Program 0 and a null cache mark the draw as having no program; blocks is still null from
        // the start of the method.
        m_DrawProgram = 0;
        m_DrawUniformCache = nullptr;
        return m_OwnInstanceParams;
    }
    const int units = std::min(m_UnitsInUse, 8);
    for (int i = 0; i < units; ++i)
    {
        const float* c = m_TextureUnits[i].envColor;
        m_BuiltinParamValues.GetVector(TextureEnvColorIndex(i)) = Vector4f(c[0], c[1], c[2], c[3]);
    }
    const FixedFunctionState key = BuildFixedFunctionStateGLES(GetFixedFunctionDeviceState(), m_Fog.mode);
    // Consecutive draws with the same state reuse the last program without asking the cache.
    // memcmp compares raw bytes, padding included, so equal states must be built with equal bytes
    // to match. The pointer outlives this draw, so the cached program must stay at its address.
    if (m_LastFixedFunctionProgram == nullptr || std::memcmp(&key, &m_LastFixedFunctionKey, sizeof(key)) != 0)
    {
        m_LastFixedFunctionProgram = &m_FixedFunctionCache.GetProgram(key);
        m_LastFixedFunctionKey = key;
    }
    FixedFunctionProgramGLES& program = *m_LastFixedFunctionProgram;
    program.Apply(m_BuiltinParamValues, uniformBuffers);
    m_DrawProgram = program.GetGLProgram();
    m_DrawUniformCache = &program.GetUniformCache();
    blocks = &program.GetParameters();
    return program.GetInstanceParams();
}

// Computes and uploads only the matrices whose slot has a location of 0 or more. Plain uniforms go
// to the GL program in use, so BindProgramForDraw must have run, and blocks must be the value it
// gave for the same draw.
void GfxDeviceGLES::UploadBuiltinMatrices(const BuiltinInstanceParams& slots, const GpuProgramParameters* blocks)
{
    const InstanceMatrixSlot* m = slots.matrices;
    const MatrixUploader UploadMatrix{blocks, &m_UniformBuffers};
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
        // Works on a copy because the slots below still need worldView as it is.
        Matrix4x4f transposed = worldView;
        UploadMatrix(m[kSlotTransposeModelView], transposed.Transpose());
    }
    if (m[kSlotInvTransModelView].location >= 0)
    {
        // With rescaling on, the scale is taken out before inverting. If the world scale is 2 and
        // inverseScale is 0.5, the upper 3x3 returns to unit length and normals keep their length.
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
        // With rescaling on, the result is the inverse of the rescaled matrix, not of m_World
        // itself. The translation is not scaled.
        Matrix4x4f scaled = m_World, inverse;
        if (rescale)
            ScaleUpper3x3(scaled, inverseScale);
        InvertAffineMatrix4x4(scaled, inverse);
        UploadMatrix(m[kSlotWorld2Object], inverse);
    }
    if (m[kSlotNormalMatrix].location >= 0)
    {
        const float s = rescale ? inverseScale : 1.0f;
        // Takes the first three rows of the first three columns; elements 3 and 7 are skipped
        // because they belong to the bottom row. No inverse is taken, so normals stay
        // perpendicular only under uniform scale.
        const float normal[9] = {worldView[0] * s, worldView[1] * s, worldView[2] * s, worldView[4] * s, worldView[5] * s,
                                 worldView[6] * s, worldView[8] * s, worldView[9] * s, worldView[10] * s};
        const InstanceMatrixSlot& slot = m[kSlotNormalMatrix];
        if (slot.constantBuffer < 0)
        {
            GLES_CALL_RECORDED(glUniformMatrix3fv, GLint(slot.location), GLsizei(1), GLboolean(GL_FALSE), normal);
        }
        else
        {
            // A 3x3 block member keeps each column in a 16-byte slot.
            const float columns[12] = {normal[0], normal[1], normal[2], 0.0f,      normal[3], normal[4],
                                       normal[5], 0.0f,      normal[6], normal[7], normal[8], 0.0f};
            // The 44 bytes are two full 16-byte columns plus the 12 bytes of the third; the final
            // padding float is not written.
            m_UniformBuffers.SetData(FindBlockBuffer(slot.constantBuffer, blocks, &m_UniformBuffers), slot.location, columns, 44);
        }
    }
    if (slots.vector.location >= 0)
    {
        // The dimension is held to 1 to 4 because scale points at four floats. In a block,
        // dimension 3 writes 4 * 3 = 12 bytes.
        const int components = std::clamp(int(slots.vector.dimension), 1, 4);
        const float* scale = m_BuiltinParamValues.GetVector(kShaderVecScale).GetPtr();
        if (slots.vector.constantBuffer >= 0)
            m_UniformBuffers.SetData(FindBlockBuffer(slots.vector.constantBuffer, blocks, &m_UniformBuffers),
                                     slots.vector.location, scale, 4 * components);
        else if (m_DrawUniformCache != nullptr)
            SetUniformCached(*m_DrawUniformCache, components, false, slots.vector.location, scale);
    }
    for (int i = 0; i < 8; ++i)
    {
        const InstanceMatrixSlot& slot = m[kSlotTexture0 + i];
        if (slot.location < 0)
            continue;
        // Uploaded as constructed when the unit is not in use or its matrix is flagged as
        // identity, so a program that reads more units than are set still gets a value for each.
        Matrix4x4f texture;
        if (i < m_UnitsInUse)
        {
            const TextureUnitState& unit = m_TextureUnits[i];
            switch (unit.texGen)
            {
            case 3:
                texture = unit.matrix;
                texture *= worldView;
                break;
            case 4:
            case 5:
            {
                // The view's rotation only, without the object's scale.
                texture = worldView;
                texture.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
                // The length of the world matrix's first column stands for the whole object scale,
                // which assumes uniform scaling. A column of (0, 2, 0) has length 2, so the 3x3 is
                // multiplied by 0.5. A zero length is left alone to avoid dividing by zero.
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
                ErrorString(FormatString("Unknown TexGen mode %d", unit.texGen));
                break;
            }
        }
        UploadMatrix(slot, texture);
    }
}

// Writes the per-draw properties through the uniform cache chosen by BindProgramForDraw, so it has
// to follow that call.
void GfxDeviceGLES::ApplyPendingProperties()
{
    if (m_DrawUniformCache != nullptr)
    {
        GLESUniformSetter setter(*this, *m_DrawUniformCache);
        ApplyPendingPropertyBlock(m_PendingProperties, m_Program != nullptr, m_ProgramParams, setter);
    }
    else
    {
        // With no program to receive them, the pending properties are dropped so they cannot carry
        // over into a later draw.
        m_PendingProperties.entries.clear();
        m_PendingProperties.values.clear();
        m_PendingProperties.textures.clear();
    }
}
