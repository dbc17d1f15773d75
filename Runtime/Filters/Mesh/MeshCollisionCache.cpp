// MeshCollisionCache: collision shapes of a mesh through the physics module.
#include "Runtime/Filters/Mesh/MeshCollisionCache.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Objects/ModuleInterfaces.h"

namespace
{
// The usage values are bits, so 0x06 asks for both shapes, and other bits are ignored here.
constexpr int kUsageConvex = 0x02;
constexpr int kUsageTriangleMesh = 0x04;

// Cooks with an identity matrix, so the shape stays in the mesh's own space. The result is
// untyped, and the caller casts it by the convex flag it passed.
void* CookShape(Mesh& mesh, bool convex)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return nullptr;
    Matrix4x4f identity;
    identity.SetIdentity();
    return physics->CreateNxMeshFromMesh(mesh, convex, identity, 0);
}
}

void MeshCollisionCache::Clear()
{
    m_Convex = nullptr;
    m_TriangleMesh = nullptr;
    m_Dirty = false;
    m_HoldsStreams = false;
}

void MeshCollisionCache::Release()
{
    IPhysics* physics = GetIPhysics();
    if (physics != nullptr)
    {
        // Streams not yet made into shapes are streams: releasing them as shapes would free the wrong kind.
        if (m_HoldsStreams)
        {
            physics->DeleteMemoryStream(static_cast<MemoryStream*>(m_TriangleMesh));
            physics->DeleteMemoryStream(static_cast<MemoryStream*>(m_Convex));
        }
        else
        {
            if (m_TriangleMesh != nullptr)
                physics->ReleaseNxTriangleMesh(*static_cast<NxTriangleMesh*>(m_TriangleMesh));
            if (m_Convex != nullptr)
                physics->ReleaseNxConvexMesh(*static_cast<NxConvexMesh*>(m_Convex));
        }
    }
    // The handles are emptied even without a physics module, so the destructor finds nothing left
    // to free after an explicit release.
    m_TriangleMesh = nullptr;
    m_Convex = nullptr;
    m_HoldsStreams = false;
}

void MeshCollisionCache::MarkDirty()
{
    if (m_TriangleMesh != nullptr || m_Convex != nullptr)
        m_Dirty = true;
}

NxTriangleMesh* MeshCollisionCache::GetTriangleMesh(Mesh& mesh)
{
    // Held streams must become shapes first, or the cast below would hand out a stream as a shape.
    if (m_HoldsStreams)
        AwakeFromLoad(kDidLoadThreaded);
    // A failed cook leaves the handle null, so the next call tries again.
    if (m_TriangleMesh == nullptr)
        m_TriangleMesh = CookShape(mesh, false);
    return static_cast<NxTriangleMesh*>(m_TriangleMesh);
}

NxConvexMesh* MeshCollisionCache::GetConvexMesh(Mesh& mesh)
{
    if (m_HoldsStreams)
        AwakeFromLoad(kDidLoadThreaded);
    if (m_Convex == nullptr)
        m_Convex = CookShape(mesh, true);
    return static_cast<NxConvexMesh*>(m_Convex);
}

void MeshCollisionCache::PrepareCookedData(Mesh& mesh, int usageFlags)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || (usageFlags & (kUsageConvex | kUsageTriangleMesh)) == 0)
        return;
    // Whatever is held goes back first, while m_HoldsStreams still tells its kind; the new streams
    // would otherwise overwrite the handles.
    Release();
    if ((usageFlags & kUsageTriangleMesh) != 0)
        m_TriangleMesh = physics->CookMeshToNewStream(mesh, false);
    if ((usageFlags & kUsageConvex) != 0)
        m_Convex = physics->CookMeshToNewStream(mesh, true);
    // Set last because Release clears it. A shape not asked for stays null and is cooked on first
    // use.
    m_HoldsStreams = true;
}

void MeshCollisionCache::AwakeFromLoad(int awakeMode)
{
    if ((m_TriangleMesh != nullptr || m_Convex != nullptr) && (awakeMode & 1) == 0)
        m_Dirty = true;
    // Bit 2 of the mode asks for the conversion; a second call finds no streams and stops here.
    if ((awakeMode & 2) == 0 || !m_HoldsStreams)
        return;
    IPhysics* physics = GetIPhysics();
    MemoryStream* streams[2] = {static_cast<MemoryStream*>(m_TriangleMesh), static_cast<MemoryStream*>(m_Convex)};
    // Emptied before the loop, so a stream that yields no shape leaves null behind and not a stale
    // stream pointer.
    m_TriangleMesh = m_Convex = nullptr;
    m_HoldsStreams = false;
    for (int kind = 0; kind < 2; ++kind)
    {
        if (streams[kind] == nullptr)
            continue;
        // Slot 0 is the triangle mesh and slot 1 the convex one, so kind == 1 doubles as the
        // convex argument.
        void* shape = physics != nullptr ? physics->CreateNxMeshFromNxStream(kind == 1, *streams[kind]) : nullptr;
        (kind == 0 ? m_TriangleMesh : m_Convex) = shape;
        if (physics != nullptr)
            physics->DeleteMemoryStream(streams[kind]);
    }
}
