// The kit's SDK object (scenes, cooked meshes, CCD skeletons, parameters), the
// routing of Bullet's memory to the SDK's allocator, and the error reports.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "Platform/PhysicsKit/internal/KitCloth.h"
#include "Platform/PhysicsKit/internal/KitObjects.h"

namespace kit
{
namespace
{
// Bullet's allocations carry a header naming the allocator that made them, so
// that a block made before or after an SDK's allocator is freed the right way.
struct BlockHeader
{
    // Null stands for the C heap, in which case KitFree hands the block to std::free.
    NxUserAllocator* allocator;
    // The address exactly as the allocator returned it. It has to be given back unchanged, while
    // the pointer Bullet holds lies kHeaderSize bytes further on.
    void* base;
};
// Stepping a multiple of 16 bytes keeps whatever alignment up to 16 the block itself has: a base
// of 0x1000 gives Bullet 0x1010.
constexpr size_t kHeaderSize = 16;
static_assert(sizeof(BlockHeader) <= kHeaderSize, "header fits its slot");

// Allocator for new blocks, null meaning std::malloc. It is set by the first live SDK and cleared
// with the last one; blocks already handed out go by their own header instead.
NxUserAllocator* s_Allocator = nullptr;
int s_LiveSDKs = 0;

// Takes size + 16 bytes, writes the header at the front and returns the address behind it. A
// failed allocation comes back as null with nothing written.
void* KitAllocate(size_t size)
{
    NxUserAllocator* allocator = s_Allocator;
    void* base = allocator != nullptr ? allocator->malloc(size + kHeaderSize) : std::malloc(size + kHeaderSize);
    if (base == nullptr)
        return nullptr;
    BlockHeader header = {allocator, base};
    std::memcpy(base, &header, sizeof(header));
    return static_cast<char*>(base) + kHeaderSize;
}

void KitFree(void* memory)
{
    if (memory == nullptr)
        return;
    BlockHeader header;
    // The header is copied out first, because freeing the base also gives up the memory the header
    // lies in. The pointer must come from KitAllocate, or bytes that are no header would be read
    // as one.
    std::memcpy(&header, static_cast<char*>(memory) - kHeaderSize, sizeof(header));
    if (header.allocator != nullptr)
        header.allocator->free(header.base);
    else
        std::free(header.base);
}

void InstallBulletMemory()
{
    // The hooks go in once and stay after the last SDK is gone. Memory Bullet took before this
    // call has no header, so the call must come ahead of Bullet's first allocation.
    static bool installed = false;
    if (!installed)
    {
        btAlignedAllocSetCustom(&KitAllocate, &KitFree);
        installed = true;
    }
}

// Defaults of the parameters the kit simulates with.
void DefaultParameters(float* parameters)
{
    // Clearing first makes every parameter without a line below read as 0.
    std::fill(parameters, parameters + NX_PARAMS_NUM_VALUES, 0.0f);
    parameters[NX_PENALTY_FORCE] = 0.6f;
    parameters[NX_SKIN_WIDTH] = 0.025f;
    // Kept as a squared speed: 0.15 * 0.15 = 0.0225. The angular limit below is likewise 0.14 *
    // 0.14 = 0.0196.
    parameters[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED] = 0.15f * 0.15f;
    // Negative by convention: Scene::Substep negates it, so -2 becomes a restitution velocity
    // threshold of 2 in Bullet's solver.
    parameters[NX_BOUNCE_THRESHOLD] = -2.0f;
    parameters[NX_DYN_FRICT_SCALING] = 1.0f;
    parameters[NX_STA_FRICT_SCALING] = 1.0f;
    parameters[NX_MAX_ANGULAR_VELOCITY] = 7.0f;
    parameters[NX_CONTINUOUS_CD] = 0.0f;
    parameters[NX_CCD_EPSILON] = 0.01f;
    parameters[NX_DEFAULT_SLEEP_ANG_VEL_SQUARED] = 0.14f * 0.14f;
    parameters[NX_SOLVER_CONVERGENCE_THRESHOLD] = 0.0f;
    parameters[NX_IMPROVED_SPRING_SOLVER] = 1.0f;
}
}

// One slot shared by all SDKs, returned by reference so that the SDK's constructor and destructor
// can assign it. As a function-local static it is ready at its first use.
NxUserOutputStream*& CurrentOutputStream()
{
    static NxUserOutputStream* s_Output = nullptr;
    return s_Output;
}

// Without a current stream the report is dropped, so callers need not check for one.
void ReportError(NxErrorCode code, const char* message, const char* file, int line)
{
    if (NxUserOutputStream* output = CurrentOutputStream())
        output->reportError(code, message, file, line);
}

// Elements are passed row by row, as Bullet's nine-value constructor takes them. FromBt copies by
// the same row and column, so a matrix survives the round trip.
btMatrix3x3 ToBt(const Matrix3x3f& m)
{
    return btMatrix3x3(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2), m.Get(1, 0), m.Get(1, 1), m.Get(1, 2), m.Get(2, 0), m.Get(2, 1),
                       m.Get(2, 2));
}

Matrix3x3f FromBt(const btMatrix3x3& m)
{
    Matrix3x3f out;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out.Get(row, column) = m[row][column];
    return out;
}

bool IsFinite(float v) { return std::isfinite(v); }

bool IsFinite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Half the shortest side of the vertices' bounding box: a box of 2 x 1 x 0.5 gives 0.25. A flat
// skeleton has a side of 0 and gets 0.0001 instead, while one without vertices returns 0.
float CCDSkeleton::InnerRadius() const
{
    NxBounds3 bounds;
    for (const Vector3f& v : m_Vertices)
        bounds.include(v);
    if (bounds.isEmpty())
        return 0.0f;
    const Vector3f size = bounds.max - bounds.min;
    return std::max(1e-4f, 0.5f * std::min(size.x, std::min(size.y, size.z)));
}

TriangleMesh::TriangleMesh(std::vector<Vector3f>&& vertices, std::vector<uint32_t>&& triangles, uint32_t)
    : m_Vertices(std::move(vertices))
    , m_Triangles(std::move(triangles))
{
    // The array refers to the two member vectors and doesn't copy them, so they must be filled
    // before this and must not be resized or reallocated while the shape lives. Each triangle is
    // three consecutive 32-bit indices.
    m_Array = std::make_unique<btTriangleIndexVertexArray>(
        int(m_Triangles.size() / 3), reinterpret_cast<int*>(m_Triangles.data()), int(sizeof(uint32_t) * 3),
        int(m_Vertices.size()), reinterpret_cast<btScalar*>(m_Vertices.data()), int(sizeof(Vector3f)));
    // The two flags ask for quantized bounds and for the tree to be built right here, so the
    // vertices have to be final by now.
    m_Shape = std::make_unique<btBvhTriangleMeshShape>(m_Array.get(), true, true);
}

TriangleMesh::~TriangleMesh() = default;

// ---- SDK ----

SDK::SDK(NxUserAllocator* allocator, NxUserOutputStream* output)
    : m_Output(output)
{
    DefaultParameters(m_Parameters);
    InstallBulletMemory();
    // Only the first live SDK decides the allocator; one made while another lives has its own
    // ignored for Bullet's memory. The hooks and this choice come before any scene allocates
    // Bullet objects.
    if (s_LiveSDKs++ == 0)
        s_Allocator = allocator;
    // The newest SDK's stream takes over the reports, even when it is null.
    CurrentOutputStream() = output;
}

SDK::~SDK()
{
    // Scenes go first because their actors and cloths use the meshes, height fields and skeletons
    // cleared after them. The allocator is dropped last, once the objects held here have returned
    // their memory.
    m_Scenes.clear();
    m_HeightFields.clear();
    m_ClothMeshes.clear();
    m_TriangleMeshes.clear();
    m_ConvexMeshes.clear();
    m_Skeletons.clear();
    if (--s_LiveSDKs == 0)
        s_Allocator = nullptr;
    // A stream installed by a later SDK stays in place when this one goes.
    if (CurrentOutputStream() == m_Output)
        CurrentOutputStream() = nullptr;
}

// Requires an SDK made with new, as NxCreatePhysicsSDK does; the pointer is dead after the call.
void SDK::release() { delete this; }

bool SDK::setParameter(NxParameter parameter, float value)
{
    // An unknown index, a NaN or an infinity is refused and the old value stays.
    if (parameter < 0 || parameter >= NX_PARAMS_NUM_VALUES || !std::isfinite(value))
        return false;
    m_Parameters[parameter] = value;
    return true;
}

float SDK::getParameter(NxParameter parameter) const
{
    // An index out of range reads as 0, which a caller can't tell from a parameter that is 0.
    if (parameter < 0 || parameter >= NX_PARAMS_NUM_VALUES)
        return 0.0f;
    return m_Parameters[parameter];
}

NxScene* SDK::createScene(const NxSceneDesc& desc)
{
    if (!desc.isValid())
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxPhysicsSDK::createScene: scene descriptor invalid");
        return nullptr;
    }
    // The SDK owns the scene. Holding it by unique_ptr keeps the returned address valid when the
    // vector grows.
    m_Scenes.push_back(std::make_unique<Scene>(*this, desc));
    return m_Scenes.back().get();
}

void SDK::releaseScene(NxScene& scene)
{
    // Found by address, so a scene this SDK doesn't hold leaves the list untouched.
    m_Scenes.erase(
        std::remove_if(m_Scenes.begin(), m_Scenes.end(), [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; }),
        m_Scenes.end());
}

NxTriangleMesh* SDK::createTriangleMesh(NxStream& stream)
{
    std::vector<Vector3f> vertices;
    std::vector<uint32_t> triangles;
    uint32_t flags = 0;
    // The mesh object is made only after the whole stream was read, so a broken stream leaves
    // nothing behind in the SDK.
    if (!ReadCookedTriangleMesh(stream, vertices, triangles, flags))
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxPhysicsSDK::createTriangleMesh: the stream holds no complete cooked triangle mesh");
        return nullptr;
    }
    m_TriangleMeshes.push_back(std::make_unique<TriangleMesh>(std::move(vertices), std::move(triangles), flags));
    return m_TriangleMeshes.back().get();
}

void SDK::releaseTriangleMesh(NxTriangleMesh& mesh)
{
    // Shapes point into the mesh, so it is kept and an error reported until the last of them has
    // let go. The other mesh kinds and height fields follow the same rule.
    if (mesh.getReferenceCount() != 0)
    {
        KIT_ERROR(NXE_INVALID_OPERATION, "NxPhysicsSDK::releaseTriangleMesh: the mesh is still used by shapes");
        return;
    }
    m_TriangleMeshes.erase(std::remove_if(m_TriangleMeshes.begin(), m_TriangleMeshes.end(),
                                          [&](const std::unique_ptr<TriangleMesh>& m) { return m.get() == &mesh; }),
                           m_TriangleMeshes.end());
}

NxConvexMesh* SDK::createConvexMesh(NxStream& stream)
{
    std::vector<Vector3f> vertices;
    if (!ReadCookedConvexMesh(stream, vertices))
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxPhysicsSDK::createConvexMesh: the stream holds no complete cooked convex mesh");
        return nullptr;
    }
    m_ConvexMeshes.push_back(std::make_unique<ConvexMesh>(std::move(vertices)));
    return m_ConvexMeshes.back().get();
}

void SDK::releaseConvexMesh(NxConvexMesh& mesh)
{
    if (mesh.getReferenceCount() != 0)
    {
        KIT_ERROR(NXE_INVALID_OPERATION, "NxPhysicsSDK::releaseConvexMesh: the mesh is still used by shapes");
        return;
    }
    m_ConvexMeshes.erase(std::remove_if(m_ConvexMeshes.begin(), m_ConvexMeshes.end(),
                                        [&](const std::unique_ptr<ConvexMesh>& m) { return m.get() == &mesh; }),
                         m_ConvexMeshes.end());
}

NxHeightField* SDK::createHeightField(const NxHeightFieldDesc& desc)
{
    if (!desc.isValid())
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxPhysicsSDK::createHeightField: height field descriptor invalid");
        return nullptr;
    }
    m_HeightFields.push_back(std::make_unique<HeightField>(desc));
    return m_HeightFields.back().get();
}

void SDK::releaseHeightField(NxHeightField& field)
{
    if (field.getReferenceCount() != 0)
    {
        KIT_ERROR(NXE_INVALID_OPERATION, "NxPhysicsSDK::releaseHeightField: the height field is still used by shapes");
        return;
    }
    m_HeightFields.erase(std::remove_if(m_HeightFields.begin(), m_HeightFields.end(),
                                        [&](const std::unique_ptr<HeightField>& f) { return f.get() == &field; }),
                         m_HeightFields.end());
}

NxClothMesh* SDK::createClothMesh(NxStream& stream)
{
    std::vector<Vector3f> vertices;
    std::vector<uint32_t> triangles;
    bool tearable = false;
    if (!ReadCookedClothMesh(stream, vertices, triangles, tearable))
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxPhysicsSDK::createClothMesh: the stream holds no complete cooked cloth mesh");
        return nullptr;
    }
    m_ClothMeshes.push_back(std::make_unique<ClothMesh>(std::move(vertices), std::move(triangles), tearable));
    return m_ClothMeshes.back().get();
}

void SDK::releaseClothMesh(NxClothMesh& mesh)
{
    if (mesh.getReferenceCount() != 0)
    {
        KIT_ERROR(NXE_INVALID_OPERATION, "NxPhysicsSDK::releaseClothMesh: the mesh is still used by cloths");
        return;
    }
    m_ClothMeshes.erase(std::remove_if(m_ClothMeshes.begin(), m_ClothMeshes.end(),
                                       [&](const std::unique_ptr<ClothMesh>& m) { return m.get() == &mesh; }),
                        m_ClothMeshes.end());
}

// Copies the caller's mesh into tightly packed vertices and 32-bit indices, so the source may go
// afterwards. Bad input returns null without an error report.
NxCCDSkeleton* SDK::createCCDSkeleton(const NxSimpleTriangleMesh& mesh)
{
    if (mesh.numVertices == 0 || mesh.numTriangles == 0 || mesh.points == nullptr || mesh.triangles == nullptr ||
        mesh.pointStrideBytes < 12)
        return nullptr;
    const bool sixteen = (mesh.flags & NX_MF_16_BIT_INDICES) != 0;
    // A stride of 0 means tightly packed: three indices take 6 bytes in 16-bit form and 12 in
    // 32-bit form. Triangle 4 of a packed 16-bit mesh thus starts at byte 24.
    const uint32_t stride = mesh.triangleStrideBytes != 0 ? mesh.triangleStrideBytes : (sixteen ? 6 : 12);
    std::vector<Vector3f> vertices(mesh.numVertices);
    // Copied bytewise, since a caller's stride needn't leave the points aligned for floats.
    for (uint32_t i = 0; i < mesh.numVertices; ++i)
        std::memcpy(&vertices[i], static_cast<const char*>(mesh.points) + size_t(i) * mesh.pointStrideBytes, sizeof(Vector3f));
    std::vector<uint32_t> triangles(size_t(mesh.numTriangles) * 3);
    for (uint32_t t = 0; t < mesh.numTriangles; ++t)
    {
        const char* triangle = static_cast<const char*>(mesh.triangles) + size_t(t) * stride;
        for (int i = 0; i < 3; ++i)
        {
            uint32_t index = 0;
            if (sixteen)
            {
                uint16_t small;
                std::memcpy(&small, triangle + i * 2, 2);
                index = small;
            }
            else
            {
                std::memcpy(&index, triangle + i * 4, 4);
            }
            // One index past the vertices rejects the whole mesh. Nothing was stored in the SDK
            // yet, and the local vectors free themselves.
            if (index >= mesh.numVertices)
                return nullptr;
            triangles[size_t(t) * 3 + i] = index;
        }
    }
    m_Skeletons.push_back(std::make_unique<CCDSkeleton>(std::move(vertices), std::move(triangles)));
    return m_Skeletons.back().get();
}

void SDK::releaseCCDSkeleton(NxCCDSkeleton& skeleton)
{
    m_Skeletons.erase(std::remove_if(m_Skeletons.begin(), m_Skeletons.end(),
                                     [&](const std::unique_ptr<CCDSkeleton>& s) { return s.get() == &skeleton; }),
                      m_Skeletons.end());
}
}

NxPhysicsSDK* NxCreatePhysicsSDK(uint32_t sdkVersion, NxUserAllocator* allocator, NxUserOutputStream* outputStream,
                                 const NxPhysicsSDKDesc&, NxSDKCreateError* errorCode)
{
    // The version must match exactly. The error code is optional, and it is written on success as
    // well so that a caller never reads a stale one.
    if (sdkVersion != NX_PHYSICS_SDK_VERSION)
    {
        if (errorCode != nullptr)
            *errorCode = NXCE_WRONG_VERSION;
        return nullptr;
    }
    if (errorCode != nullptr)
        *errorCode = NXCE_NO_ERROR;
    // The caller owns the SDK and gives it back through release().
    return new kit::SDK(allocator, outputStream);
}
