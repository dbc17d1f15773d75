// Texture environments: the value of one texture property in a property sheet
// (and of each builtin texture of the device): which texture is bound, by handle
// and by object, the dimensions declared and bound, the fallback default texture,
// texture-coordinate generation and the texture matrix with the material's scale
// and offset. Also the per-unit record the devices bind from it.
#pragma once

#include <cstdint>
#include <string>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

// The graphics device's texture ID (the same type as GfxDeviceTypes.h names).
typedef int32_t TextureID;

// Texture dimension codes; TextureDimensionName gives their names in messages.
enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
};
// "NONE", "1D", "2D", "3D", "cubemap", "any"; "" for other codes.
const char* TextureDimensionName(int dimension);

// One texture unit as a device binds it (80 bytes, also packed into program
// parameter buffers).
struct TexEnvBinding
{
    TextureID textureID = 0;
    int32_t samplerUnit = 0;
    float bias = 0.0f;
    uint16_t flags = 0; // bits 0-3 dimension, 4-7 texture-coordinate generation, 8 identity matrix
    Matrix4x4f matrix;
};

namespace Tintscript
{
class PropertySheet;
class TexEnv;

// What an environment reads from the texture object it is bound to, and the
// users list it joins there; textures implement it.
class BindableTexture
{
public:
    virtual TextureID GetTextureID() const = 0;
    virtual int GetDimension() const = 0;
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    // 1 / width and 1 / height (negative height for a texture stored upside down).
    virtual float GetTexelSizeX() const = 0;
    virtual float GetTexelSizeY() const = 0;
    // The texture's own texture-coordinate scale.
    virtual float GetUVScaleX() const = 0;
    virtual float GetUVScaleY() const = 0;
    virtual float GetMipMapBias() const = 0;
    // Registers the environment and records its index with SetRegistrationIndex.
    virtual void AddTexEnvUser(TexEnv* user) = 0;
    // Removes the user at the index (the last one moves into its place).
    virtual void RemoveTexEnvUser(TexEnv* user, int index) = 0;

protected:
    ~BindableTexture() = default;
};

// The default a texture property declares: its matrix property and default
// texture names (empty for none), dimension and generation mode.
struct TextureDefault
{
    std::string matrixName;
    std::string defaultTextureName;
    int dimension = kTexDimAny;
    int texGen = 0;
};

class TexEnv
{
public:
    // A fresh environment: both dimensions "any", nothing bound, identity matrix,
    // scale (1, 1), offset (0, 0), no default texture.
    TexEnv();
    // The default environment of one dimension (declared and bound both).
    explicit TexEnv(int dimension);
    // From a property's declared default: default texture and matrix properties by name.
    explicit TexEnv(const TextureDefault& textureDefault);
    // Leaves its texture's users.
    ~TexEnv();
    TexEnv(const TexEnv&) = delete;
    TexEnv& operator=(const TexEnv&) = delete;

    // Everything but the owning sheet and the scale-offset vector, joining the
    // same texture's users.
    void CopyFrom(const TexEnv& other);

    // Binds a handle (0: none, the default texture then supplies one) of a bound
    // dimension, with the texture object when there is one. A declared dimension
    // other than "any" that the texture's differs from is reported; the texture
    // stays bound.
    void SetTexture(TextureID handle, int boundDimension, BindableTexture* texture, Vector4f* scaleOffset);
    // SetTexture from the texture's own handle and dimension (null: nothing bound);
    // its texel sizes go to the vector given and to the builtin vector of the index
    // (-1: none).
    void SetTextureFromObject(BindableTexture* texture, Vector4f* texelSize, int builtinVectorIndex);
    // A native handle without a texture object; forgets the scale-offset vector.
    void SetTextureSize(TextureID handle, float scaleX, float scaleY);

    // The material's scale and offset of texture coordinates. Values within 1e-6 of
    // (1, 1) and (0, 0) are stored exactly so that the matrix stays the identity.
    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    // Index 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetMatrixComponent(int index, float value);
    void SetMatrix(const float matrix[16]);
    void SetTexGen(int mode) { m_TexGen = mode; }
    // The matrix comes from that property from now on, so it is no identity any more.
    void SetMatrixProperty(int nameID)
    {
        m_MatrixProperty = nameID;
        m_Identity = false;
    }
    // Both mark the owning sheet's material changed.
    void SetMipBias(float bias);
    void SetTexelScale(float x, float y);

    // Fills the device record for a unit: the bound handle, else the default
    // texture's, else the device's default texture of the declared dimension; the
    // matrix from the property given (-1: the environment's own matrix property,
    // else its matrix), scaled by the texture's coordinate scale.
    void PrepareForDevice(int unit, int matrixProperty, const PropertySheet* sheet, TexEnvBinding& out);

    // The users-list side: the texture records the index, or forgets the environment
    // when it goes away.
    void SetRegistrationIndex(int index) { m_RegistrationIndex = index; }
    int GetRegistrationIndex() const { return m_RegistrationIndex; }
    void ForgetTexture();

    void SetOwner(PropertySheet* sheet) { m_Owner = sheet; }
    PropertySheet* GetOwner() const { return m_Owner; }
    void SetScaleOffsetVector(Vector4f* vector) { m_ScaleOffset = vector; }
    Vector4f* GetScaleOffsetVector() const { return m_ScaleOffset; }
    // Scale-offset as the sheet keeps it: texture scale times material scale, then the offset.
    Vector4f ComputeScaleOffset() const;

    int GetBoundDimension() const { return m_BoundDimension; }
    int GetDeclaredDimension() const { return m_DeclaredDimension; }
    void SetDeclaredDimension(int dimension) { m_DeclaredDimension = dimension; }
    TextureID GetTextureHandle() const { return m_Handle; }
    TextureID GetEffectiveHandle() const { return m_EffectiveHandle; }
    BindableTexture* GetTexture() const { return m_Texture; }
    float GetScaleX() const { return m_ScaleX; }
    float GetScaleY() const { return m_ScaleY; }
    float GetOffsetX() const { return m_OffsetX; }
    float GetOffsetY() const { return m_OffsetY; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    float GetMipBias() const { return m_MipBias; }
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    int GetMatrixProperty() const { return m_MatrixProperty; }
    bool IsIdentity() const { return m_Identity; }
    int GetTexGen() const { return m_TexGen; }
    int GetDefaultTextureProperty() const { return m_DefaultTexture; }
    void SetDefaultTextureProperty(int nameID) { m_DefaultTexture = nameID; }

private:
    void JoinTexture(BindableTexture* texture);
    void MarkOwnerChanged();

    int m_BoundDimension = kTexDimAny;
    int m_DeclaredDimension = kTexDimAny;
    TextureID m_Handle = 0;
    TextureID m_EffectiveHandle = 0;
    BindableTexture* m_Texture = nullptr;
    int m_RegistrationIndex = 0;
    PropertySheet* m_Owner = nullptr;
    Vector4f* m_ScaleOffset = nullptr;
    float m_UVScaleX = 1.0f;
    float m_UVScaleY = 1.0f;
    float m_MipBias = 0.0f;
    Matrix4x4f m_Matrix;
    int m_MatrixProperty = -1;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_OffsetX = 0.0f;
    float m_OffsetY = 0.0f;
    bool m_Identity = true;
    int m_TexGen = 0;
    int m_DefaultTexture = -1;
};
}
