// libFuzzer target: any bytes as a NavMesh asset's tile set, created as a loaded
// asset is; a mesh that comes alive answers a path, corner, ray, sample, edge and
// triangulation query at points taken from its own bounds.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Scene/DestroyRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = InitializeEngine();
    if (!started)
        return 0;
    NavMesh* navMesh = static_cast<NavMesh*>(ProduceObject(kClassNavMesh, 0, kMemBaseObject, kCreateObjectDefault));
    navMesh->SetMeshData(std::vector<uint8_t>(data, data + size));
    navMesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (navMesh->GetDetourQuery() != nullptr)
    {
        QueryFilter filter;
        NavMeshTriangulation triangulation;
        navMesh->Triangulate(triangulation);
        Vector3f a(1.0f, 0.0f, 1.0f), b(8.0f, 0.0f, 8.0f);
        if (triangulation.vertices.size() >= 2)
        {
            a = triangulation.vertices.front();
            b = triangulation.vertices.back();
        }
        NavMeshPath path;
        if (navMesh->CalculatePolygonPath(path, a, b, filter) > 0)
        {
            Vector3f corners[32];
            navMesh->CalculatePathCorners(corners, 32, path);
        }
        NavMeshHit hit;
        navMesh->Raycast(hit, a, b, filter);
        navMesh->SamplePosition(hit, b, filter, 2.0f);
        navMesh->DistanceToEdge(hit, a, filter);
    }
    DestroyObjectHighLevel(navMesh, true);
    return 0;
}
