// ShapeModule: where inside or on the emitter shape each new particle starts and
// which way it leaves (spheres, hemispheres, four cones, a box, or a mesh's
// vertices, edges or triangles weighted by area and tinted by its colours), and
// the box a procedural system's particles stay in.
#pragma once

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Filters/Mesh/MeshUsers.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class Mesh;
class Object;

enum ParticleShapeType
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereShell = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShell = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeShell = 9,
};

enum ParticleShapePlacement
{
    kPlacementVertex = 0,
    kPlacementEdge = 1,
    kPlacementTriangle = 2,
};

struct MeshSampleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
};

struct MeshSampleTriangle
{
    float area;
    uint16_t index0, index1, index2;
};

class ShapeModule : public ParticleSystemModule
{
public:
    ShapeModule();
    ~ShapeModule() override;

    // The mesh resolved, this system registered as its user and its copy built; the generator reseeded.
    void AwakeFromLoad(Object& system, const ParticleSystemSettings& settings);
    void ResetSeed(const ParticleSystemSettings& settings);
    // Places particles [from, count) that the initial module started.
    void Start(const ParticleSystemState& state, ParticleSystemParticles& ps, const Matrix4x4f& emitMatrix, size_t from);
    // The box the particles of a procedural system stay in (the incoming box is replaced).
    void CalculateProceduralBounds(Vector3f& boundsMin, Vector3f& boundsMax, const Vector3f& emitterScale, float nearTravel,
                                   float farTravel) const;
    // The copy of the cached mesh's vertices and area-sorted triangles.
    void BuildMeshData();
    void DidDeleteMesh() { m_CachedMesh = nullptr; }
    void CheckConsistency();

    const ParticleArray<MeshSampleVertex>& GetMeshVertices() const { return m_MeshVertices; }
    const ParticleArray<MeshSampleTriangle>& GetMeshTriangles() const { return m_MeshTriangles; }
    float GetTotalArea() const { return m_TotalArea; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }

    static const char* GetTypeString() { return "ShapeModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TransferEnabled(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
    }

    int32_t type;
    float radius;
    float angle;
    float length;
    float boxX, boxY, boxZ;
    int32_t placementMode;
    PPtr<Mesh> m_Mesh;
    bool randomDirection;
    Rand m_Random;

private:
    void PlaceParticle(const Matrix4x4f& emitMatrix, const Vector3f& emitterScale, ParticleSystemParticles& ps, size_t i,
                       Vector3f p, Vector3f d, bool withRandomDirection);
    void SampleMesh(Vector3f& position, Vector3f& normal, ColorRGBA32& color, bool edgeMode);
    void ClearMeshData();

    Mesh* m_CachedMesh;
    ParticleArray<MeshSampleVertex> m_MeshVertices;
    ParticleArray<MeshSampleTriangle> m_MeshTriangles;
    float m_TotalArea;
    MeshObjectUserNode m_MeshUserNode;
};
