// The physics kit's SDK object: scenes, cooked meshes, CCD skeletons and the
// global parameters; and the cooking library that turns mesh descriptions
// into the kit's cooked format (versioned, our own) in a stream.
#pragma once

#include <cstdint>
#include <vector>
#include "Platform/PhysicsKit/NxHeightField.h"
#include "Platform/PhysicsKit/NxScene.h"

// Global parameters. The kit keeps each value; those it simulates with are
// noted.
enum NxParameter
{
    NX_PENALTY_FORCE = 0,
    NX_SKIN_WIDTH = 1,                    // contact margin (default 0.025)
    NX_DEFAULT_SLEEP_LIN_VEL_SQUARED = 2, // body sleep threshold (default 0.0225)
    NX_BOUNCE_THRESHOLD = 3,              // negative; slower impacts do not bounce (default -2)
    NX_DYN_FRICT_SCALING = 4,
    NX_STA_FRICT_SCALING = 5,
    NX_MAX_ANGULAR_VELOCITY = 6, // default body limit (default 7)
    NX_CONTINUOUS_CD = 7,
    NX_CCD_EPSILON = 8,
    NX_DEFAULT_SLEEP_ANG_VEL_SQUARED = 9, // (default 0.0196)
    NX_SOLVER_CONVERGENCE_THRESHOLD = 10,
    NX_IMPROVED_SPRING_SOLVER = 98,
    NX_PARAMS_NUM_VALUES = 99,
};

// Mesh description flags.
enum NxMeshFlags : uint32_t
{
    NX_MF_FLIPNORMALS = 1 << 0, // reverse every triangle's winding
    NX_MF_16_BIT_INDICES = 1 << 1,
    NX_MF_HARDWARE_MESH = 1 << 2,
};

enum NxConvexFlags : uint32_t
{
    NX_CF_FLIPNORMALS = 1 << 0,
    NX_CF_16_BIT_INDICES = 1 << 1,
    NX_CF_COMPUTE_CONVEX = 1 << 2, // the hull of the points; the triangles are not needed
};

class NxTriangleMeshDesc
{
public:
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 0;
    uint32_t triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0; // NxMeshFlags
    uint32_t heightFieldVerticalAxis = 0;
    float heightFieldVerticalExtent = 0.0f;
    float convexEdgeThreshold = 0.001f;

    // Points and triangles present, strides large enough, every index in range.
    bool isValid() const;
};

class NxConvexMeshDesc
{
public:
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 0;
    uint32_t triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0; // NxConvexFlags

    bool isValid() const;
};

// Cooked geometry, shared by the shapes made from it.
class NxTriangleMesh
{
public:
    virtual ~NxTriangleMesh() {}
    virtual uint32_t getNbVertices() const = 0;
    virtual uint32_t getNbTriangles() const = 0;
    virtual const Vector3f* getVertices() const = 0;
    virtual const uint32_t* getTriangles() const = 0; // three per triangle, as cooked (flipped when asked)
    virtual uint32_t getReferenceCount() const = 0;
};

class NxConvexMesh
{
public:
    virtual ~NxConvexMesh() {}
    virtual uint32_t getNbVertices() const = 0; // hull vertices
    virtual const Vector3f* getVertices() const = 0;
    virtual uint32_t getReferenceCount() const = 0;
};

class NxPhysicsSDKDesc
{
public:
    uint32_t hwPageSize = 65536;
    uint32_t hwPageMax = 256;
    uint32_t hwConvexMax = 2048;
    uint32_t cookerThreadMask = 0;
    uint32_t flags = 0x80000000;
    uint32_t gpuHeapSize = 128;
    uint32_t meshCacheSize = 0xFFFFFFFF;
};

enum NxSDKCreateError
{
    NXCE_NO_ERROR = 0,
    NXCE_KIT_NOT_FOUND = 1,
    NXCE_WRONG_VERSION = 2,
    NXCE_DESCRIPTOR_INVALID = 3,
};

class NxPhysicsSDK
{
public:
    virtual ~NxPhysicsSDK() {}
    // Releases what is left (scenes, meshes, skeletons) and the SDK itself.
    virtual void release() = 0;

    // False for an unknown parameter or an invalid value.
    virtual bool setParameter(NxParameter parameter, float value) = 0;
    virtual float getParameter(NxParameter parameter) const = 0;

    virtual NxScene* createScene(const NxSceneDesc& desc) = 0;
    virtual void releaseScene(NxScene& scene) = 0;
    virtual uint32_t getNbScenes() const = 0;

    // From a cooked stream; null when the stream is not a complete cooked mesh of the kind.
    virtual NxTriangleMesh* createTriangleMesh(NxStream& stream) = 0;
    virtual void releaseTriangleMesh(NxTriangleMesh& mesh) = 0;
    virtual uint32_t getNbTriangleMeshes() const = 0;
    virtual NxConvexMesh* createConvexMesh(NxStream& stream) = 0;
    virtual void releaseConvexMesh(NxConvexMesh& mesh) = 0;
    virtual uint32_t getNbConvexMeshes() const = 0;

    // A new height field holding a copy of the description's samples; null for
    // an invalid description. A field still used by shapes is not released.
    virtual NxHeightField* createHeightField(const NxHeightFieldDesc& desc) = 0;
    virtual void releaseHeightField(NxHeightField& field) = 0;
    virtual uint32_t getNbHeightFields() const = 0;

    // From a cooked cloth mesh stream; null when it is not one. A mesh still
    // used by cloths is not released.
    virtual NxClothMesh* createClothMesh(NxStream& stream) = 0;
    virtual void releaseClothMesh(NxClothMesh& mesh) = 0;
    virtual uint32_t getNbClothMeshes() const = 0;

    // A copy of the mesh; null for a mesh without triangles.
    virtual NxCCDSkeleton* createCCDSkeleton(const NxSimpleTriangleMesh& mesh) = 0;
    virtual void releaseCCDSkeleton(NxCCDSkeleton& skeleton) = 0;
    virtual uint32_t getNbCCDSkeletons() const = 0;

    virtual NxUserOutputStream* getOutputStream() const = 0;
};

// A new SDK; null (with the reason in errorCode when given) for another
// interface version or an invalid descriptor. The allocator, when given,
// serves the kit's own allocations.
NxPhysicsSDK* NxCreatePhysicsSDK(uint32_t sdkVersion, NxUserAllocator* allocator, NxUserOutputStream* outputStream,
                                 const NxPhysicsSDKDesc& desc = NxPhysicsSDKDesc(), NxSDKCreateError* errorCode = nullptr);

// ---- Cooking ----

// Cooking works without an SDK; the output stream takes its errors.
bool NxInitCooking(NxUserAllocator* allocator = nullptr, NxUserOutputStream* outputStream = nullptr);
void NxCloseCooking();
// Writes the cooked mesh; false (the stream may hold part of it) when the
// description is invalid or its geometry is not finite. Triangle meshes keep
// their triangles (winding reversed with NX_MF_FLIPNORMALS); convex meshes keep
// the hull of their points (at least four points not in one plane).
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream);
bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream);
