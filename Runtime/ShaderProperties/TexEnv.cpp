// Texture environments and their device binding records.
#include "Runtime/ShaderProperties/TexEnv.h"

#include <cmath>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/PropertySheet.h"

namespace
{
// Tolerance for snapping: SetScale stores exactly 1 and SetOffset exactly 0 when both components
// lie within it, so rounding noise does not cost an environment its identity flag.
const float kPlacementEpsilon = 0.000001f;

// The comparison is unsigned, so -1 would become 0xFFFFFFFF and pass as a builtin ID; it has to be
// ruled out first.
bool IsBuiltinID(int nameID) { return nameID != -1 && uint32_t(nameID) > kShaderPropBuiltinIndexMask; }

int BuiltinIndex(int nameID) { return int(uint32_t(nameID) & kShaderPropBuiltinIndexMask); }

// The effective handle of the environment a default-texture property names.
TextureID DefaultTextureHandleOf(int nameID)
{
    if (nameID == -1)
        return 0;
    if (IsBuiltinID(nameID))
    {
        const Tintscript::BuiltinPropertyValues* builtins = Tintscript::GetBuiltinPropertyValues();
        const int index = BuiltinIndex(nameID);
        // Only the texture environment kind of builtin ID has an entry in texEnvs. The null test
        // must come before texEnvCount is read.
        if ((uint32_t(nameID) & kShaderPropBuiltinMask) != kShaderPropBuiltinTexEnv || builtins == nullptr ||
            index >= builtins->texEnvCount)
            return 0;
        return builtins->texEnvs[index].GetEffectiveHandle();
    }
    const Tintscript::TexEnv* env = Tintscript::GetGlobalPropertySheet().GetTexEnv(nameID);
    return env != nullptr ? env->GetEffectiveHandle() : 0;
}
}

const char* TextureDimensionName(int dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    // A dimension outside the table gives an empty string rather than null, so the result can go
    // straight to a %s.
    return dimension >= kTexDimNone && dimension <= kTexDimAny ? kNames[dimension] : "";
}

namespace Tintscript
{
TexEnv::TexEnv() = default;

TexEnv::TexEnv(int dimension)
    : m_BoundDimension(dimension)
    , m_DeclaredDimension(dimension)
{
}

TexEnv::TexEnv(const TextureDefault& textureDefault)
    : m_BoundDimension(textureDefault.dimension)
    , m_DeclaredDimension(textureDefault.dimension)
    , m_TexGen(textureDefault.texGen)
{
    if (!textureDefault.defaultTextureName.empty())
        m_DefaultTexture = GetFastPropertyNameID(textureDefault.defaultTextureName.c_str());
    if (!textureDefault.matrixName.empty())
    {
        // The matrix will come from a property looked up in PrepareForDevice, so its value is
        // unknown here and the environment cannot count as identity.
        m_MatrixProperty = GetFastPropertyNameID(textureDefault.matrixName.c_str());
        m_Identity = false;
    }
}

// Leaves the texture's user list, which would otherwise keep a pointer to a destroyed environment.
TexEnv::~TexEnv() { JoinTexture(nullptr); }

void TexEnv::CopyFrom(const TexEnv& other)
{
    m_BoundDimension = other.m_BoundDimension;
    m_DeclaredDimension = other.m_DeclaredDimension;
    m_Handle = other.m_Handle;
    m_EffectiveHandle = other.m_EffectiveHandle;
    m_UVScaleX = other.m_UVScaleX;
    m_UVScaleY = other.m_UVScaleY;
    m_MipBias = other.m_MipBias;
    m_Matrix = other.m_Matrix;
    m_MatrixProperty = other.m_MatrixProperty;
    m_ScaleX = other.m_ScaleX;
    m_ScaleY = other.m_ScaleY;
    m_OffsetX = other.m_OffsetX;
    m_OffsetY = other.m_OffsetY;
    m_Identity = other.m_Identity;
    m_TexGen = other.m_TexGen;
    m_DefaultTexture = other.m_DefaultTexture;
    // The owner and the companion vector belong to the source's sheet. Keeping them would make
    // changes here write into that sheet's vector and notify its owner.
    m_Owner = nullptr;
    m_ScaleOffset = nullptr;
    // The registration index is not copied, as it belongs to the other environment's entry; this
    // one registers with the texture on its own account.
    JoinTexture(other.m_Texture);
}

// Moves the registration from the old texture to the new one. Joining the texture already held
// returns early, so an environment is not added twice.
void TexEnv::JoinTexture(BindableTexture* texture)
{
    if (texture == m_Texture)
        return;
    if (m_Texture != nullptr)
        m_Texture->RemoveTexEnvUser(this, m_RegistrationIndex);
    m_Texture = nullptr;
    m_RegistrationIndex = 0;
    if (texture != nullptr)
    {
        m_Texture = texture;
        texture->AddTexEnvUser(this);
    }
}

// Drops the link without calling RemoveTexEnvUser, unlike JoinTexture(nullptr), so the texture's
// user list must be dealt with by the caller. The handles stay as they were.
void TexEnv::ForgetTexture()
{
    m_Texture = nullptr;
    m_RegistrationIndex = 0;
}

void TexEnv::SetTexture(TextureID handle, int boundDimension, BindableTexture* texture, Vector4f* scaleOffset)
{
    m_ScaleOffset = scaleOffset;
    m_Handle = handle;
    // The default texture's handle is read at this moment, and m_Handle stays 0, so the two fields
    // differ while the default stands in.
    m_EffectiveHandle = handle != 0 ? handle : DefaultTextureHandleOf(m_DefaultTexture);
    m_BoundDimension = boundDimension;
    m_UVScaleX = 1.0f;
    m_UVScaleY = 1.0f;
    m_MipBias = 0.0f;
    // An environment stays in a texture's users only while bound to it, so that the
    // texture's later changes never reach an environment that moved on.
    JoinTexture(texture);
    if (texture == nullptr)
        return;
    m_UVScaleX = texture->GetUVScaleX();
    m_UVScaleY = texture->GetUVScaleY();
    m_MipBias = texture->GetMipMapBias();
    // A mismatch is only reported; by now the texture is bound and registered. A cubemap put on a
    // property declared 2D logs "Error assigning cubemap texture to 2D texture property".
    if (m_DeclaredDimension != kTexDimAny && texture->GetDimension() != m_DeclaredDimension)
        ErrorString(FormatString("Error assigning %s texture to %s texture property: Dimensions must match",
                                 TextureDimensionName(texture->GetDimension()), TextureDimensionName(m_DeclaredDimension)));
}

void TexEnv::SetTextureFromObject(BindableTexture* texture, Vector4f* texelSize, int builtinVectorIndex)
{
    if (texture == nullptr)
    {
        // Unbinding keeps the companion vector attached and leaves the texel size vector and
        // builtin slot with their previous values.
        SetTexture(0, kTexDimNone, nullptr, m_ScaleOffset);
        return;
    }
    SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, m_ScaleOffset);
    const Vector4f texel(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetDataWidth()),
                         float(texture->GetDataHeight()));
    if (texelSize != nullptr)
        *texelSize = texel;
    if (builtinVectorIndex != -1)
        if (Vector4f* slot = GetBuiltinVectorSlot(builtinVectorIndex))
            *slot = texel;
}

void TexEnv::SetTextureSize(TextureID handle, float scaleX, float scaleY)
{
    // There is no texture object behind this handle, so the old one must be left first, or its
    // later changes would still reach this environment.
    JoinTexture(nullptr);
    m_Handle = handle;
    m_EffectiveHandle = handle != 0 ? handle : DefaultTextureHandleOf(m_DefaultTexture);
    m_UVScaleX = scaleX;
    m_UVScaleY = scaleY;
    m_MipBias = 0.0f;
    m_ScaleOffset = nullptr;
}

void TexEnv::SetScale(float x, float y)
{
    // Both components must be close: (1.0000005, 1) is stored as (1, 1), while (1, 2) is kept as
    // given. Snapping does not set m_Identity back to true, since the offset or other matrix
    // elements may still differ.
    if (std::fabs(x - 1.0f) < kPlacementEpsilon && std::fabs(y - 1.0f) < kPlacementEpsilon)
    {
        m_ScaleX = 1.0f;
        m_ScaleY = 1.0f;
    }
    else
    {
        m_ScaleX = x;
        m_ScaleY = y;
        m_Identity = false;
    }
    // Elements 0 and 5 hold the scale, and 12 and 13 the offset. The rest of the matrix is left
    // alone.
    m_Matrix.m_Data[0] = m_ScaleX;
    m_Matrix.m_Data[5] = m_ScaleY;
}

void TexEnv::SetOffset(float x, float y)
{
    if (std::fabs(x) < kPlacementEpsilon && std::fabs(y) < kPlacementEpsilon)
    {
        m_OffsetX = 0.0f;
        m_OffsetY = 0.0f;
    }
    else
    {
        m_OffsetX = x;
        m_OffsetY = y;
        m_Identity = false;
    }
    m_Matrix.m_Data[12] = m_OffsetX;
    m_Matrix.m_Data[13] = m_OffsetY;
}

// Index 0 is scale x, 1 scale y, 2 offset x and 3 offset y. Values are stored without the snapping
// SetScale and SetOffset do.
void TexEnv::SetMatrixComponent(int index, float value)
{
    m_Identity = false;
    switch (index)
    {
    case 0:
        m_ScaleX = value;
        break;
    case 1:
        m_ScaleY = value;
        break;
    case 2:
        m_OffsetX = value;
        break;
    case 3:
        m_OffsetY = value;
        break;
    default:
        return;
    }
    m_Matrix.m_Data[0] = m_ScaleX;
    m_Matrix.m_Data[5] = m_ScaleY;
    m_Matrix.m_Data[12] = m_OffsetX;
    m_Matrix.m_Data[13] = m_OffsetY;
}

void TexEnv::SetMatrix(const float matrix[16])
{
    // A matrix property left set would win over m_Matrix in PrepareForDevice.
    m_MatrixProperty = -1;
    m_Matrix.SetFromArray(matrix);
    m_Identity = false;
}

void TexEnv::MarkOwnerChanged()
{
    // Both links may be missing: a copied environment has no sheet until one attaches it, and a
    // sheet may have no owner.
    if (m_Owner != nullptr && m_Owner->GetOwner() != nullptr)
        m_Owner->GetOwner()->OnPropertySheetChanged();
}

void TexEnv::SetMipBias(float bias)
{
    m_MipBias = bias;
    MarkOwnerChanged();
}

void TexEnv::SetTexelScale(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
    // The companion vector contains the UV scale, so it must be recomputed along with it.
    if (m_ScaleOffset != nullptr)
        *m_ScaleOffset = ComputeScaleOffset();
    MarkOwnerChanged();
}

Vector4f TexEnv::ComputeScaleOffset() const
{
    // With UV scale 0.5, scale 2 and offset 0.25 on an axis, the results are 1 for the scale and
    // 0.25 for the offset.
    return Vector4f(m_UVScaleX * m_ScaleX, m_UVScaleY * m_ScaleY, m_OffsetX, m_OffsetY);
}

void TexEnv::PrepareForDevice(int unit, int matrixProperty, const PropertySheet* sheet, TexEnvBinding& out)
{
    out = TexEnvBinding();
    std::memset(out.matrix.m_Data, 0, sizeof(out.matrix.m_Data));
    int dimension = m_BoundDimension;
    if (m_EffectiveHandle == 0)
    {
        m_EffectiveHandle = GetDefaultTextureHandle(m_DeclaredDimension);
        if (dimension == kTexDimNone || dimension == kTexDimAny)
            dimension = kTexDim2D;
    }
    out.textureID = m_EffectiveHandle;
    out.samplerUnit = unit;
    out.bias = m_MipBias;
    bool identity = m_Identity;
    // The caller's matrix property takes precedence over the environment's own.
    const int property = matrixProperty != -1 ? matrixProperty : m_MatrixProperty;
    if (property != -1)
    {
        PropertySource source;
        ResolveArrayProperty(sheet, property, out.matrix.m_Data, 16, &source);
        // The resolved values are not inspected, so even an identity fallback goes out without the
        // identity flag.
        identity = false;
    }
    else
        out.matrix = m_Matrix;
    if (m_UVScaleX != 1.0f || m_UVScaleY != 1.0f)
    {
        // Scales the first two elements of each group of four, which includes the offset in 12 and
        // 13. This works on the outgoing copy, so m_Matrix does not accumulate the scale over
        // repeated calls.
        for (int i = 0; i < 16; i += 4)
        {
            out.matrix.m_Data[i] *= m_UVScaleX;
            out.matrix.m_Data[i + 1] *= m_UVScaleY;
        }
        identity = false;
    }
    // Bits 0-3 hold the dimension, 4-7 the generation mode and bit 8 the identity flag: dimension
    // 2, mode 1 and identity give 0x112.
    out.flags = uint16_t((dimension & 15) | ((m_TexGen & 15) << 4) | (identity ? 0x100 : 0));
}
}
