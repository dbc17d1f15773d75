// The physics collision shapes of one mesh: a triangle-mesh shape and a convex
// shape, made through the physics module on first use and kept until the mesh
// goes. Between a mesh's read on the loading thread and its awake the two
// handles hold cooked streams instead of shapes.
#pragma once

class Mesh;
class NxConvexMesh;
class NxTriangleMesh;

class MeshCollisionCache
{
public:
    MeshCollisionCache() { Clear(); }
    ~MeshCollisionCache() { Release(); }
    MeshCollisionCache(const MeshCollisionCache&) = delete;
    MeshCollisionCache& operator=(const MeshCollisionCache&) = delete;

    // Forgets both handles without releasing them.
    void Clear();
    // Hands both shapes (or streams) back to the physics module.
    void Release();
    // Set when either shape exists: the mesh changed under it.
    void MarkDirty();
    bool IsDirty() const { return m_Dirty; }
    // Neither a shape nor a stream is held.
    bool IsEmpty() const { return m_TriangleMesh == nullptr && m_Convex == nullptr; }

    // The cached shape, cooked from the mesh when there is none; null without
    // the physics module or when cooking fails.
    NxTriangleMesh* GetTriangleMesh(Mesh& mesh);
    NxConvexMesh* GetConvexMesh(Mesh& mesh);

    // Loading thread: cooks what the mesh's usage flags ask for (0x04 triangle
    // mesh, 0x02 convex) into streams.
    void PrepareCookedData(Mesh& mesh, int usageFlags);
    // The mesh's awake: streams become shapes after a threaded load.
    void AwakeFromLoad(int awakeMode);

private:
    void* m_Convex;
    void* m_TriangleMesh;
    bool m_Dirty;
    bool m_HoldsStreams;
};
