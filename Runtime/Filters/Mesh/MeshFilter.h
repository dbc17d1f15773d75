// MeshFilter (class 33): names the mesh a game object shows and hands it to the
// mesh renderer beside it.
#pragma once

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"

class Mesh;

class MeshFilter : public Component
{
    DECLARE_ENGINE_CLASS(MeshFilter, Component)

public:
    MeshFilter(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // The component awake, then the mesh handed to the renderer.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Stores the mesh and hands it to the game object's mesh renderer, also when
    // that already holds it.
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // The filter's own instance of its mesh (made on first use), which it then shows.
    Mesh* GetInstantiatedMesh();
    void SetInstantiatedMesh(Mesh* mesh);
    // Hands the mesh to a mesh renderer whose mesh differs (one added later gets it this way).
    void AssignMeshToRenderer();

    // The former field name and the "OnDidAddComponent" handler.
    static void InitializeClass();

private:
    PPtr<Mesh> m_Mesh;
};

// The owner's own instance of the mesh: the mesh itself when the owner already
// owns it, else a copy named with " Instance" (or, for no mesh or an empty one,
// a fresh mesh named after the owner), owned by it.
Mesh* InstantiateMeshIfNeeded(Mesh* mesh, Object& owner);
