// Particle geometry: four view-space vertices per quad particle (billboard,
// stretched, horizontal, vertical) written straight into a device chunk, the
// transformed mesh copies of the mesh mode, and the per-draw constants.
#pragma once

#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

class Camera;
class ParticleSystem;
class ParticleSystemParticles;
class ParticleSystemRenderer;
struct ParticleRenderArrays;

// The vertex of the quad modes (channels position, normal, colour, uv0, tangent).
struct ParticleVertex
{
    Vector3f position; // view space
    Vector3f normal;   // world space, not normalised
    ColorRGBA32 color;
    Vector2f uv;      // the corner of the current sheet tile
    Vector4f tangent; // the corner of the next tile, the frame blend, 0
};
static_assert(sizeof(ParticleVertex) == 52, "a particle vertex is 52 bytes");

constexpr uint32_t kParticleQuadChannels = 47; // position, normal, colour, uv0, tangent
constexpr size_t kParticleQuadBytes = 4 * sizeof(ParticleVertex);

struct ParticleGeometryParams
{
    Matrix4x4f viewMatrix;
    Vector3f cameraVelocity;
    const ParticleSystemRenderer* renderer = nullptr;
    const uint16_t* meshIndices[4] = {};
    int meshIndexCounts[4] = {};
    int tilesX = 1, tilesY = 1;
    float sizeLimitSlope = 0.0f;
    float sizeLimitOffset = 0.0f;
    float frameCount = 1.0f;
    float invTilesX = 1.0f, invTilesY = 1.0f;
    Vector3f axisX, axisY;
    bool usesSheet = false;
    float cornerNormalWeight = 0.0f;
    Vector3f flatNormal;
};

void ComputeGeometryParams(ParticleGeometryParams& params, const ParticleSystemRenderer& renderer, const ParticleSystem& system,
                           const Camera& camera, const Matrix4x4f& viewMatrix, bool sheetPresent);

// count particles from first into dest (four vertices each); nothing for a mode above 3.
void GenerateParticleGeometry(const ParticleGeometryParams& params, const ParticleSystemRenderer& renderer,
                              const Matrix4x4f& modelView, const Matrix4x4f& invView, const ParticleSystemParticles& ps,
                              const ParticleRenderArrays& arrays, ParticleVertex* dest, size_t first, size_t count,
                              int renderMode);

// One channel of a mesh: a pointer and a byte stride (stride 0 repeats a default).
template<class T>
struct ChannelReader
{
    const uint8_t* data;
    int stride;
    const T& operator[](size_t i) const { return *reinterpret_cast<const T*>(data + i * size_t(stride)); }
};

// A usable mesh of the mesh mode: its channels (missing ones read fixed
// defaults) and its triangle-list indices.
struct MeshParticleSource
{
    int vertexCount = 0;
    ChannelReader<Vector3f> positions{};
    ChannelReader<Vector3f> normals{};
    ChannelReader<Vector4f> tangents{};
    ChannelReader<ColorRGBA32> colors{};
    ChannelReader<Vector2f> uvs{};
    int indexCount = 0;
    const uint16_t* indices = nullptr;
};

// The particle's two matrices: rotation and position (R), and R scaled by the size (Ms).
void ComputeMeshParticleMatrices(const ParticleSystemParticles& ps, const ParticleRenderArrays& arrays, size_t i,
                                 Matrix4x4f& rotation, Matrix4x4f& scaled);
// The mesh's vertices for one particle in the layout of the normal/tangent mask
// (0, 2 or 34); the write position advances past them. False for another mask.
bool WriteMeshParticleVertices(const MeshParticleSource& mesh, ColorRGBA32 color, const Matrix4x4f& scaled,
                               const Matrix4x4f& rotation, int normalTangentMask, uint8_t*& dest);
// The bytes of one mesh-particle vertex for the mask.
int MeshParticleVertexStride(int normalTangentMask);
