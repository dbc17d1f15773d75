// ShapeModule: emission positions and directions per shape, mesh sampling, the
// procedural bounds and the clamps after a read.
#include "Runtime/Particles/Modules/ShapeModule.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Particles/Modules/InitialModule.h"

namespace
{
const float kTwoPi = 6.28318548f;
const float kPi = 3.14159274f;

// An angle from a draw: (1 - f) * 2 pi.
inline float AngleFrom(float f) { return (1.0f - f) * kTwoPi; }

// Vectors of length 1e-5 or less become zero instead of being divided by a tiny number. A zero
// direction then gives the particle zero velocity in PlaceParticle.
inline Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// A point of the unit sphere from two draws.
inline Vector3f SpherePoint(float f1, float f2)
{
    // Equal slices of z cover equal areas of a sphere, so a uniform z spreads points evenly
    // instead of crowding the poles. For example, f1 = 0.25 gives z = 0.5 and a ring radius q of
    // about 0.866.
    const float z = 1.0f - 2.0f * f1;
    const float phi = AngleFrom(f2);
    const float q = std::sqrt(1.0f - z * z);
    return Vector3f(q * std::cos(phi), q * std::sin(phi), z);
}

// A point of the unit disc from an angle draw and a radius draw.
inline void DiscPoint(float fAngle, float fRadius, float& u, float& v)
{
    const float phi = AngleFrom(fAngle);
    // The square root keeps the density even over the disc's area. A draw of 0.75 gives rho = 0.5,
    // so a quarter of the draws fall within half the radius, which holds a quarter of the area.
    const float rho = std::sqrt(1.0f - fRadius);
    u = rho * std::cos(phi);
    v = rho * std::sin(phi);
}

// A point of the unit circle, unit length (zero when degenerate).
inline void CirclePoint(float fAngle, float& u, float& v)
{
    const float phi = AngleFrom(fAngle);
    u = std::cos(phi);
    v = std::sin(phi);
    const float length = std::sqrt(u * u + v * v);
    if (length > 1e-5f)
    {
        u = u / length;
        v = v / length;
    }
    else
    {
        u = v = 0.0f;
    }
}

// Adding 1 to y makes 255 the exact identity: x * 256 >> 8 is x. A channel of 200 tinted by 127
// gives 200 * 128 >> 8 = 100.
inline uint32_t TintChannel(uint32_t x, uint32_t y) { return (x * (y + 1)) >> 8; }
}

ShapeModule::ShapeModule()
    : ParticleSystemModule(true)
    , type(kShapeCone)
    , radius(1.0f)
    , angle(25.0f)
    , length(5.0f)
    , boxX(1.0f)
    , boxY(1.0f)
    , boxZ(1.0f)
    , placementMode(kPlacementVertex)
    , randomDirection(false)
    , m_Random(0)
    , m_CachedMesh(nullptr)
    , m_TotalArea(0.0f)
{
}

ShapeModule::~ShapeModule() { m_MeshUserNode.Unlink(); }

// The node is unlinked first because it may still be registered with the mesh of an earlier load.
// BuildMeshData reads m_CachedMesh, so it has to follow Resolve.
void ShapeModule::AwakeFromLoad(Object& system, const ParticleSystemSettings& settings)
{
    m_MeshUserNode.Unlink();
    m_MeshUserNode.SetOwner(&system);
    m_CachedMesh = m_Mesh.Resolve();
    if (m_CachedMesh != nullptr)
        m_CachedMesh->AddObjectUser(m_MeshUserNode);
    BuildMeshData();
    ResetSeed(settings);
}

// A nonzero settings seed starts this generator from the same number as InitialModule's, but the
// two advance separately, so draws made here do not shift the start values there.
void ShapeModule::ResetSeed(const ParticleSystemSettings& settings)
{
    uint32_t seed = settings.randomSeed;
    if (seed == 0)
        seed = NextAutomaticParticleSeed();
    m_Random.SetSeed(seed);
}

void ShapeModule::ClearMeshData()
{
    m_MeshVertices.clear();
    m_MeshTriangles.clear();
    m_TotalArea = 0.0f;
}

// Flattens submesh 0 into a triangle list with areas and a vertex list, which Start samples
// without touching the mesh again. An early return leaves both lists empty, and Start then places
// no particles on the mesh.
void ShapeModule::BuildMeshData()
{
    ClearMeshData();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    const VertexData& vertexData = mesh->GetVertexData();
    const uint32_t vertexCount = mesh->GetVertexCount();
    const StrideIterator<Vector3f> positions = vertexData.MakeVector3ChannelIterator(kShaderChannelVertex);
    const uint16_t* indices = mesh->GetSubMeshCount() > 0 ? mesh->GetSubMeshIndexData(0) : nullptr;
    if (positions.GetPointer() == nullptr || indices == nullptr)
        return;
    const SubMesh& sub = mesh->GetSubMeshFast(0);
    // Declared outside the strip branch because list may point into it until the triangle loop
    // below has finished.
    TriangleIndices16 converted;
    const uint16_t* list = indices;
    size_t triangles = 0;
    if (sub.topology == kPrimitiveTriangles)
    {
        // Integer division drops an incomplete last triangle: 10 indices give 3 triangles.
        triangles = sub.indexCount / 3;
    }
    else if (sub.topology == kPrimitiveTriangleStrip)
    {
        triangles = size_t(CountStripTriangles(indices, int(sub.indexCount)));
        converted.resize(triangles * 3);
        StripToTriangles16(indices, int(sub.indexCount), converted.data());
        list = converted.data();
    }
    else
    {
        // Other topologies have no triangles to sample. Clearing the pointer makes Start return
        // early and CalculateProceduralBounds use an empty box at the origin.
        m_CachedMesh = nullptr;
        return;
    }

    m_MeshTriangles.resize_uninitialized(triangles);
    for (size_t t = 0; t < triangles; ++t)
    {
        MeshSampleTriangle& triangle = m_MeshTriangles[t];
        triangle.index0 = list[3 * t];
        triangle.index1 = list[3 * t + 1];
        triangle.index2 = list[3 * t + 2];
        // Indices beyond the vertices add no area and are never sampled.
        if (triangle.index0 >= vertexCount || triangle.index1 >= vertexCount || triangle.index2 >= vertexCount)
        {
            // Index 0 keeps the entry within the vertex list. If all areas are 0, SampleMesh still
            // settles on the first entry and reads its vertices.
            triangle.index0 = triangle.index1 = triangle.index2 = 0;
            triangle.area = 0.0f;
            continue;
        }
        const Vector3f p0 = positions[triangle.index0];
        // The cross product's length is the area of the parallelogram, so half of it is the
        // triangle's. Edges (2, 0, 0) and (0, 3, 0) give 6 * 0.5 = 3.
        triangle.area = Magnitude(Cross(positions[triangle.index1] - p0, positions[triangle.index2] - p0)) * 0.5f;
        m_TotalArea += triangle.area;
    }
    // With the largest triangles first, the linear walk in SampleMesh tends to stop early, and its
    // fallback entry 0 is the largest triangle.
    std::sort(m_MeshTriangles.data(), m_MeshTriangles.data() + triangles,
              [](const MeshSampleTriangle& a, const MeshSampleTriangle& b) { return a.area > b.area; });

    const StrideIterator<Vector3f> normals = vertexData.MakeVector3ChannelIterator(kShaderChannelNormal);
    const StrideIterator<ColorRGBA32> colors = vertexData.MakeColorChannelIterator(kShaderChannelColor);
    m_MeshVertices.resize_uninitialized(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        MeshSampleVertex& vertex = m_MeshVertices[v];
        vertex.position = positions[v];
        // Without normals the direction is zero, so particles get no velocity from the shape
        // unless randomDirection is set. Missing colours become white, which TintChannel leaves
        // unchanged.
        vertex.normal = normals.GetPointer() != nullptr ? normals[v] : Vector3f(0.0f, 0.0f, 0.0f);
        vertex.color = colors.GetPointer() != nullptr ? colors[v] : ColorRGBA32(255, 255, 255, 255);
    }
}

// Picks a triangle with probability proportional to its area, then a point in it by barycentric
// weights, and blends position, normal and colour with the same weights. Both lists must be
// non-empty, which Start checks first.
void ShapeModule::SampleMesh(Vector3f& position, Vector3f& normal, ColorRGBA32& color, bool edgeMode)
{
    // With areas 3 and 1 the total is 4. A target of 2.5 stops at the first triangle, while 3.5
    // passes its sum of 3 and stops at the second, so the first is chosen three times in four.
    const float target = m_TotalArea * (1.0f - m_Random.GetFloat());
    // The total was summed before sorting, so rounding can leave the walk's final sum just under
    // the target. No triangle is then picked in the loop and this default stands.
    size_t chosen = 0;
    float sum = 0.0f;
    for (size_t t = 0; t < m_MeshTriangles.size(); ++t)
    {
        sum += m_MeshTriangles[t].area;
        if (!(sum < target))
        {
            chosen = t;
            break;
        }
    }
    float a = m_Random.GetFloat();
    float b = m_Random.GetFloat();
    // Two free draws cover a parallelogram, and this folds its outer half back onto the triangle.
    // For a = 0.8 and b = 0.6 they become 0.2 and 0.4 with c = 0.4; unfolded, c would be -0.4 and
    // the point would lie outside.
    if (a + b > 1.0f)
    {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    const float c = 1.0f - a - b;
    float w[3] = {a, b, c};
    if (edgeMode)
    {
        // Splitting one weight equally between the other two moves the point onto an edge while
        // the weights still sum to 1. Weights (0.2, 0.4, 0.4) become (0.4, 0, 0.6) on edge 0-2, or
        // (0, 0.5, 0.5) on edge 1-2.
        if ((m_Random.Get() & 1) != 0)
        {
            w[0] = a + b / 2.0f;
            w[1] = 0.0f;
            w[2] = c + b / 2.0f;
        }
        else
        {
            w[0] = 0.0f;
            w[1] = b + a / 2.0f;
            w[2] = c + a / 2.0f;
        }
    }
    const MeshSampleTriangle& triangle = m_MeshTriangles[chosen];
    const MeshSampleVertex* v[3] = {&m_MeshVertices[triangle.index0], &m_MeshVertices[triangle.index1],
                                    &m_MeshVertices[triangle.index2]};
    position = v[0]->position * w[0] + v[1]->position * w[1] + v[2]->position * w[2];
    normal = v[0]->normal * w[0] + v[1]->normal * w[1] + v[2]->normal * w[2];
    // The blend runs in floats and is converted to bytes once, so rounding does not build up over
    // the three vertices.
    ColorRGBAf sampled(0.0f, 0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 3; ++k)
    {
        const ColorRGBA32& c8 = v[k]->color;
        sampled.r += c8.r / 255.0f * w[k];
        sampled.g += c8.g / 255.0f * w[k];
        sampled.b += c8.b / 255.0f * w[k];
        sampled.a += c8.a / 255.0f * w[k];
    }
    color = ColorRGBA32::FromColorRGBAf(sampled);
}

// Turns a shape-local point and direction into the particle's final position and velocity. It
// relies on what earlier steps stored: position holds the emitter origin, and the length of
// velocity is the start speed.
void ShapeModule::PlaceParticle(const Matrix4x4f& emitMatrix, const Vector3f& emitterScale, ParticleSystemParticles& ps, size_t i,
                                Vector3f p, Vector3f d, bool withRandomDirection)
{
    if (withRandomDirection)
    {
        // The draws go into named variables because C++ does not fix the order in which function
        // arguments are evaluated. Calling GetFloat twice inside the argument list could swap them
        // between compilers.
        const float f1 = m_Random.GetFloat();
        const float f2 = m_Random.GetFloat();
        d = SpherePoint(f1, f2);
    }
    d = NormalizeOrZero(d);
    // The emitter scale stretches the point but not the direction, which was normalized just
    // before.
    p = Scale(p, emitterScale);
    const Vector3f o = emitMatrix.MultiplyVector3(p);
    ps.position[i] += o;
    const float speed = Magnitude(ps.velocity[i]);
    ps.velocity[i] = emitMatrix.MultiplyVector3(d * speed);
    if (ps.usesAxisOfRotation)
    {
        // This is the z axis crossed with the direction, so it is perpendicular to both. It
        // shrinks to nothing as the direction nears z; at a squared length of 0.01 or less the
        // offset from the emitter is used instead, and then plain y.
        Vector3f axis(-d.y, d.x, 0.0f);
        if (!(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z > 0.01))
        {
            axis = Vector3f(-o.y, o.x, 0.0f);
            if (!(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z > 0.01))
                axis = Vector3f(0.0f, 1.0f, 0.0f);
        }
        ps.axisOfRotation[i] = Normalize(axis);
    }
}

// Must run after InitialModule::Start has filled the same range, since positions, velocities and
// colours are modified here rather than set from scratch.
void ShapeModule::Start(const ParticleSystemState& state, ParticleSystemParticles& ps, const Matrix4x4f& emitMatrix, size_t from)
{
    const size_t count = ps.GetParticleCount();
    const Vector3f& scale = state.emitterScale;
    if (type == kShapeMesh)
    {
        if (m_CachedMesh == nullptr || m_MeshVertices.empty() || m_MeshTriangles.empty())
            return;
        if (placementMode < kPlacementVertex || placementMode > kPlacementTriangle)
            return;
        for (size_t i = from; i < count; ++i)
        {
            Vector3f p, n;
            ColorRGBA32 c;
            if (placementMode == kPlacementVertex)
            {
                // Vertices are chosen evenly by index, not by area, so densely tessellated parts
                // of a mesh emit more particles. The empty check above keeps the modulus from
                // being zero.
                const MeshSampleVertex& vertex = m_MeshVertices[m_Random.Get() % uint32_t(m_MeshVertices.size())];
                p = vertex.position;
                n = vertex.normal;
                c = vertex.color;
            }
            else
            {
                SampleMesh(p, n, c, placementMode == kPlacementEdge);
            }
            PlaceParticle(emitMatrix, scale, ps, i, p, n, randomDirection);
            ColorRGBA32& tinted = ps.color[i];
            tinted = ColorRGBA32(uint8_t(TintChannel(tinted.r, c.r)), uint8_t(TintChannel(tinted.g, c.g)),
                                 uint8_t(TintChannel(tinted.b, c.b)), uint8_t(TintChannel(tinted.a, c.a)));
        }
        return;
    }

    // Converts degrees to radians: 25 / 360 taken twice is about 0.1389, and times pi about 0.436.
    const float A = (angle / 360.0f + angle / 360.0f) * kPi;
    const float sA = std::sin(A);
    const float cA = std::cos(A);
    const float hx = boxX * 0.5f, hy = boxY * 0.5f, hz = boxZ * 0.5f;
    for (size_t i = from; i < count; ++i)
    {
        Vector3f p, d;
        bool flag = randomDirection;
        switch (type)
        {
        case kShapeSphere:
        case kShapeHemisphere:
        {
            const float f1 = m_Random.GetFloat();
            const float f2 = m_Random.GetFloat();
            const float f3 = m_Random.GetFloat();
            // The cube root keeps the density even through the volume. A draw of 0.125 gives s =
            // 0.5, so an eighth of the draws land within half the radius, which holds an eighth of
            // the volume.
            const float s = std::pow(f3, 0.333333343f);
            p = SpherePoint(f1, f2) * (radius * s);
            // Mirroring the lower half upwards keeps the spread even and needs no redraws.
            if (type == kShapeHemisphere)
                p.z = std::fabs(p.z);
            d = p;
            break;
        }
        case kShapeSphereShell:
        case kShapeHemisphereShell:
        {
            const float f1 = m_Random.GetFloat();
            const float f2 = m_Random.GetFloat();
            p = SpherePoint(f1, f2) * radius;
            if (type == kShapeHemisphereShell)
                p.z = std::fabs(p.z);
            d = p;
            break;
        }
        case kShapeCone:
        case kShapeConeShell:
        {
            float u, v;
            if (type == kShapeCone)
            {
                const float f1 = m_Random.GetFloat();
                const float f2 = m_Random.GetFloat();
                DiscPoint(f1, f2, u, v);
            }
            else
            {
                CirclePoint(m_Random.GetFloat(), u, v);
            }
            float du = u, dv = v;
            // Random direction on a cone means a second disc point, so the particle still leaves
            // within the cone's angle. The flag is cleared below, or PlaceParticle would replace
            // this with a direction from the full sphere.
            if (randomDirection)
            {
                const float fa = m_Random.GetFloat();
                const float fr = m_Random.GetFloat();
                DiscPoint(fa, fr, du, dv);
            }
            p = Vector3f(radius * u, radius * v, 0.0f);
            // The tilt grows with the distance from the axis: a particle at the centre goes
            // straight along z, and one at the rim leans by the full angle. The vector is not unit
            // length here; PlaceParticle normalizes it.
            d = Vector3f(sA * du, sA * dv, cA);
            flag = false;
            break;
        }
        case kShapeConeVolume:
        case kShapeConeVolumeShell:
        {
            float u, v;
            if (type == kShapeConeVolume)
            {
                const float f1 = m_Random.GetFloat();
                const float f2 = m_Random.GetFloat();
                DiscPoint(f1, f2, u, v);
            }
            else
            {
                CirclePoint(m_Random.GetFloat(), u, v);
            }
            const float along = length * m_Random.GetFloat();
            const Vector3f base(radius * u, radius * v, 0.0f);
            d = Vector3f(sA * u, sA * v, cA);
            // The distance is measured along the slanted direction, not along z. On the rim with
            // radius 1, angle 30 and length 5, the far end lies 1 + 2.5 = 3.5 from the axis at a
            // height of about 4.33.
            p = base + NormalizeOrZero(d) * along;
            break;
        }
        case kShapeBox:
        {
            const float f1 = m_Random.GetFloat();
            const float f2 = m_Random.GetFloat();
            const float f3 = m_Random.GetFloat();
            // Equals hx * (1 - 2 * f1), a point between -hx and hx. With boxX = 2, f1 = 0.25 gives
            // 0.5.
            p = Vector3f(hx * (1.0f - f1) - hx * f1, hy * (1.0f - f2) - hy * f2, hz * (1.0f - f3) - hz * f3);
            d = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        }
        default:
            return;
        }
        PlaceParticle(emitMatrix, scale, ps, i, p, d, flag);
    }
}

// Builds a box from the shape's own extent and the range of directions Start can give, stretched
// by the two travel distances. Changes to a shape's placement or direction in Start need a
// matching change here.
void ShapeModule::CalculateProceduralBounds(Vector3f& boundsMin, Vector3f& boundsMax, const Vector3f& emitterScale,
                                            float nearTravel, float farTravel) const
{
    const float r = radius;
    const float A = (angle / 360.0f + angle / 360.0f) * kPi;
    const float sA = std::sin(A);
    // Starting from the incoming bounds gives a type without a case here a defined extent.
    Vector3f shapeMin = boundsMin, shapeMax = boundsMax;
    switch (type)
    {
    case kShapeSphere:
    case kShapeSphereShell:
        shapeMin = Vector3f(-r, -r, -r);
        shapeMax = Vector3f(r, r, r);
        break;
    case kShapeHemisphere:
    case kShapeHemisphereShell:
        shapeMin = Vector3f(-r, -r, 0.0f);
        shapeMax = Vector3f(r, r, r);
        break;
    case kShapeCone:
    case kShapeConeShell:
        shapeMin = Vector3f(-r, -r, -0.0f);
        shapeMax = Vector3f(r, r, 0.0f);
        break;
    case kShapeConeVolume:
    case kShapeConeVolumeShell:
    {
        const float e = r + length * sA;
        shapeMin = Vector3f(-e, -e, -0.0f);
        shapeMax = Vector3f(e, e, length * std::cos(A));
        break;
    }
    case kShapeBox:
        shapeMin = Vector3f(-boxX * 0.5f, -boxY * 0.5f, -boxZ * 0.5f);
        shapeMax = Vector3f(boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f);
        break;
    case kShapeMesh:
        if (m_CachedMesh != nullptr && m_CachedMesh->GetSubMeshCount() > 0)
        {
            const AABB& box = m_CachedMesh->GetSubMeshFast(0).localAABB;
            shapeMin = box.m_Center - box.m_Extent;
            shapeMax = box.m_Center + box.m_Extent;
        }
        else
        {
            shapeMin = shapeMax = Vector3f(0.0f, 0.0f, 0.0f);
        }
        break;
    default:
        break;
    }
    shapeMin = Scale(shapeMin, emitterScale);
    shapeMax = Scale(shapeMax, emitterScale);

    const float inf = std::numeric_limits<float>::infinity();
    Vector3f dMin, dMax;
    // The two flat cones are left out because Start keeps their random directions inside the cone.
    // For the rest a direction can point anywhere, so the sign of a travel distance carries no
    // information and is dropped.
    if (randomDirection && type != kShapeCone && type != kShapeConeShell)
    {
        dMin = Vector3f(-1.0f, -1.0f, -1.0f);
        dMax = Vector3f(1.0f, 1.0f, 1.0f);
        nearTravel = std::fabs(nearTravel);
        farTravel = std::fabs(farTravel);
    }
    else
    {
        switch (type)
        {
        case kShapeSphere:
        case kShapeSphereShell:
        // Mesh normals may point anywhere, so the mesh gets the full range of directions, like the
        // sphere.
        case kShapeMesh:
            dMin = Vector3f(-1.0f, -1.0f, -1.0f);
            dMax = Vector3f(1.0f, 1.0f, 1.0f);
            break;
        case kShapeHemisphere:
        case kShapeHemisphereShell:
            dMin = Vector3f(-1.0f, -1.0f, 0.0f);
            dMax = Vector3f(1.0f, 1.0f, 1.0f);
            break;
        case kShapeCone:
        case kShapeConeShell:
        case kShapeConeVolume:
        case kShapeConeVolumeShell:
            dMin = Vector3f(-sA, -sA, 0.0f);
            dMax = Vector3f(sA, sA, 1.0f);
            break;
        case kShapeBox:
            dMin = Vector3f(0.0f, 0.0f, 0.0f);
            dMax = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        default:
            dMin = Vector3f(inf, inf, inf);
            dMax = Vector3f(-inf, -inf, -inf);
            break;
        }
    }
    for (int k = 0; k < 3; ++k)
    {
        // Near travel is multiplied by both direction limits because a negative distance swaps
        // which one is the smaller. For a flat cone with radius 1, sA = 0.5, unit scale, near
        // travel 0 and far travel 10, x runs from -1 - 5 = -6 to 6 and z from 0 to 10.
        boundsMin[k] = std::min({shapeMin[k], shapeMin[k] + farTravel * dMin[k], nearTravel * dMin[k], nearTravel * dMax[k]});
        boundsMax[k] = std::max({shapeMax[k], shapeMax[k] + farTravel * dMax[k], nearTravel * dMin[k], nearTravel * dMax[k]});
    }
}

void ShapeModule::CheckConsistency()
{
    // The clamp relies on kShapeSphere and kShapeConeVolumeShell being the lowest and highest
    // shape values. A shape added beyond them would be changed to the nearer end unless this line
    // is updated.
    type = type < kShapeSphere ? kShapeSphere : (type > kShapeConeVolumeShell ? kShapeConeVolumeShell : type);
    placementMode = placementMode < kPlacementVertex ? kPlacementVertex
                                                     : (placementMode > kPlacementTriangle ? kPlacementTriangle : placementMode);
    // NaN fails both comparisons and becomes 90. For the radius and the lengths below, the negated
    // tests send NaN to the lower limit instead.
    angle = angle < 0.0f ? 0.0f : (angle < 90.0f ? angle : 90.0f);
    if (!(radius > 0.01f))
        radius = 0.01f;
    for (float* value : {&length, &boxX, &boxY, &boxZ})
        if (!(*value > 0.0f))
            *value = 0.0f;
}
