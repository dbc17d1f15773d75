// Cooking: mesh descriptions checked and written in the kit's cooked format,
// and read back when a mesh is made. The format is ours, versioned, little
// endian: magic, version, kind, flags, then the counts and the data
// (triangle meshes: vertices and 32-bit triangle indices; convex meshes: the
// hull's vertices, from Bullet's hull computer).
#include <cmath>
#include <cstring>
#include "Platform/PhysicsKit/internal/KitObjects.h"
#include <LinearMath/btConvexHullComputer.h>

namespace kit
{
namespace
{
// Limits that keep a corrupt count from asking for absurd memory.
constexpr uint32_t kMaxCookedVertices = 1u << 24;
// At this limit the index block is 67108864 x 3 x 4 = 805306368 bytes, so the 32-bit byte count
// handed to readBuffer cannot wrap. A limit above 357913941 triangles would let it.
constexpr uint32_t kMaxCookedTriangles = 1u << 26;

// Gathers points laid out at a given stride into a packed array: with a stride of 32, point 3 is
// copied from byte 96. memcpy is used because the source need not be aligned for Vector3f. The
// first point that is not finite ends the work and leaves the array partly filled.
template<class Desc>
bool ReadPoints(const Desc& desc, std::vector<Vector3f>& points)
{
    points.resize(desc.numVertices);
    for (uint32_t i = 0; i < desc.numVertices; ++i)
    {
        std::memcpy(&points[i], static_cast<const char*>(desc.points) + size_t(i) * desc.pointStrideBytes, sizeof(Vector3f));
        if (!IsFinite(points[i]))
            return false;
    }
    return true;
}

void WriteHeader(NxStream& stream, uint32_t kind, uint32_t flags)
{
    // The order of these four words must match header[0] to header[3] in ReadHeader. A change of
    // layout needs another kCookedVersion, so that data in the old layout is turned away.
    stream.storeDword(kCookedMagic);
    stream.storeDword(kCookedVersion);
    stream.storeDword(kind);
    stream.storeDword(flags);
}

bool ReadHeader(NxStream& stream, uint32_t kind, uint32_t& flags)
{
    uint32_t header[4];
    if (!stream.readBuffer(header, sizeof(header)))
        return false;
    // flags is filled even when the magic, version or kind is then refused, so it means something
    // only after a true result.
    flags = header[3];
    return header[0] == kCookedMagic && header[1] == kCookedVersion && header[2] == kind;
}

bool ReadVertices(NxStream& stream, uint32_t count, std::vector<Vector3f>& vertices)
{
    // The memory is taken before anything is read, so callers have to bound count first.
    vertices.resize(count);
    if (count != 0 && !stream.readBuffer(vertices.data(), uint32_t(count * sizeof(Vector3f))))
        return false;
    for (const Vector3f& v : vertices)
        if (!IsFinite(v))
            return false;
    return true;
}
}

bool ReadCookedTriangleMesh(NxStream& stream, std::vector<Vector3f>& vertices, std::vector<uint32_t>& triangles, uint32_t& flags)
{
    uint32_t counts[2];
    if (!ReadHeader(stream, kCookedTriangleMesh, flags) || !stream.readBuffer(counts, sizeof(counts)))
        return false;
    const uint32_t vertexCount = counts[0], triangleCount = counts[1];
    if (vertexCount == 0 || triangleCount == 0 || vertexCount > kMaxCookedVertices || triangleCount > kMaxCookedTriangles)
        return false;
    if (!ReadVertices(stream, vertexCount, vertices))
        return false;
    triangles.resize(size_t(triangleCount) * 3);
    if (!stream.readBuffer(triangles.data(), uint32_t(triangles.size() * sizeof(uint32_t))))
        return false;
    // Each index has to name a stored vertex: with 8 vertices, 7 passes and 8 fails the whole
    // mesh. On failure both vectors keep what was read, so the caller must drop them.
    for (uint32_t index : triangles)
        if (index >= vertexCount)
            return false;
    return true;
}

bool ReadCookedConvexMesh(NxStream& stream, std::vector<Vector3f>& vertices)
{
    uint32_t flags = 0, count = 0;
    if (!ReadHeader(stream, kCookedConvexMesh, flags) || !stream.readBuffer(&count, sizeof(count)))
        return false;
    // Fewer than four points cannot enclose a volume; NxCookConvexMesh applies the same floor
    // before it writes.
    if (count < 4 || count > kMaxCookedVertices)
        return false;
    return ReadVertices(stream, count, vertices);
}
}

bool NxInitCooking(NxUserAllocator*, NxUserOutputStream* outputStream)
{
    // A null stream leaves the one set earlier in place.
    if (outputStream != nullptr)
        kit::CurrentOutputStream() = outputStream;
    return true;
}

void NxCloseCooking() {}

bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream)
{
    using namespace kit;
    if (!desc.isValid())
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxCookTriangleMesh: mesh description invalid");
        return false;
    }
    std::vector<Vector3f> points;
    if (!ReadPoints(desc, points))
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxCookTriangleMesh: vertices must be finite");
        return false;
    }
    const bool sixteen = (desc.flags & NX_MF_16_BIT_INDICES) != 0;
    const bool flip = (desc.flags & NX_MF_FLIPNORMALS) != 0;
    std::vector<uint32_t> triangles(size_t(desc.numTriangles) * 3);
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
    {
        const char* source = static_cast<const char*>(desc.triangles) + size_t(t) * desc.triangleStrideBytes;
        uint32_t corner[3];
        for (int i = 0; i < 3; ++i)
        {
            if (sixteen)
            {
                uint16_t small;
                // 16-bit indices lie two bytes apart and are widened here, so corner holds 32-bit
                // values whichever branch ran.
                std::memcpy(&small, source + i * 2, 2);
                corner[i] = small;
            }
            else
            {
                std::memcpy(&corner[i], source + i * 4, 4);
            }
        }
        triangles[size_t(t) * 3 + 0] = corner[0];
        // Swapping the last two corners turns (0, 1, 2) into (0, 2, 1), which reverses the winding
        // and with it the side the normal points to.
        triangles[size_t(t) * 3 + 1] = flip ? corner[2] : corner[1];
        triangles[size_t(t) * 3 + 2] = flip ? corner[1] : corner[2];
    }
    // The indices are stored as 32-bit whatever the source had, so the flag for the source's width
    // must not go along.
    WriteHeader(stream, kCookedTriangleMesh, desc.flags & ~uint32_t(NX_MF_16_BIT_INDICES));
    stream.storeDword(desc.numVertices);
    stream.storeDword(desc.numTriangles);
    stream.storeBuffer(points.data(), uint32_t(points.size() * sizeof(Vector3f)));
    stream.storeBuffer(triangles.data(), uint32_t(triangles.size() * sizeof(uint32_t)));
    return true;
}

bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream)
{
    using namespace kit;
    if (!desc.isValid())
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxCookConvexMesh: mesh description invalid");
        return false;
    }
    std::vector<Vector3f> points;
    if (!ReadPoints(desc, points))
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxCookConvexMesh: vertices must be finite");
        return false;
    }
    // The hull is computed anew from the points alone. Points inside it drop out: the eight
    // corners of a cube and its centre give eight vertices.
    btConvexHullComputer hull;
    const float result = hull.compute(&points[0].x, int(sizeof(Vector3f)), int(points.size()), 0.0f, 0.0f);
    // A hull needs volume: four points not in one plane.
    if (result < 0.0f || hull.vertices.size() < 4 || hull.faces.size() < 4)
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxCookConvexMesh: the points span no volume");
        return false;
    }
    WriteHeader(stream, kCookedConvexMesh, desc.flags & ~uint32_t(NX_CF_16_BIT_INDICES));
    stream.storeDword(uint32_t(hull.vertices.size()));
    for (int i = 0; i < hull.vertices.size(); ++i)
    {
        // btVector3 carries a fourth component, so the vertices are converted one by one to the
        // packed form ReadVertices expects.
        const Vector3f v = FromBt(hull.vertices[i]);
        stream.storeBuffer(&v, sizeof(v));
    }
    return true;
}
