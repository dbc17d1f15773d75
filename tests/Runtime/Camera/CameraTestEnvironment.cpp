// The camera tests' fixture: game objects with renderers and LOD groups.
#include "tests/Runtime/Camera/CameraTestEnvironment.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"

// Builds the scene objects of the camera tests and removes them again. The helpers that create
// objects store instance IDs in m_Made, and TearDown looks those IDs up and destroys what it
// finds. MakeRenderer and MakeGroup go through MakeGameObject, then fetch the component by class,
// so the component names in their lists must match the class they cast to.
void StartCameraTestEngine() { ASSERT_TRUE(StartCameraEngine()); }

void CameraTest::TearDown()
{
    // IDs are kept instead of pointers because a test may destroy an object itself; such an ID is
    // looked up and skipped when nothing is found.
    for (InstanceID id : m_Made)
    {
        if (Object* object = FindObjectByInstanceID(id))
            DestroyObjectHighLevel(object, true);
    }
    m_Made.clear();
}

GameObject& CameraTest::MakeGameObject(const char* name, const std::vector<const char*>& components)
{
    GameObject* gameObject = CreateGameObject(name, components);
    m_Made.push_back(gameObject->GetInstanceID());
    return *gameObject;
}

MeshRenderer& CameraTest::MakeRenderer(const char* name, bool hasMesh, const AABB& bounds)
{
    GameObject& gameObject = MakeGameObject(name, {"Transform", "MeshRenderer"});
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(gameObject.QueryComponentImplementation(kClassMeshRenderer));
    if (hasMesh)
        renderer.SetSharedMesh(PPtr<Mesh>(MakeMesh(bounds)));
    return renderer;
}

InstanceID CameraTest::MakeMesh(const AABB& bounds)
{
    const InstanceID id = NewTestMesh(bounds).GetInstanceID();
    m_Made.push_back(id);
    return id;
}

LODGroup& CameraTest::MakeGroup(const char* name, const std::vector<float>& heights,
                                const std::vector<std::vector<Renderer*>>& renderers)
{
    GameObject& gameObject = MakeGameObject(name, {"Transform", "LODGroup"});
    LODGroup& group = *static_cast<LODGroup*>(gameObject.QueryComponentImplementation(kClassLODGroup));
    group.SetLODs(MakeLODs(heights, renderers));
    return group;
}

Transform& CameraTest::TransformOf(Component& component)
{
    return *static_cast<Transform*>(component.GetGameObject().QueryComponentImplementation(kClassTransform));
}

// The heights set the number of levels. A level past the end of renderers stays without any, and
// surplus renderer lists are ignored: two heights with one list give a filled level 0 and an empty
// level 1.
std::vector<LOD> CameraTest::MakeLODs(const std::vector<float>& heights, const std::vector<std::vector<Renderer*>>& renderers)
{
    std::vector<LOD> lods(heights.size());
    for (size_t i = 0; i < heights.size(); ++i)
    {
        lods[i].screenRelativeHeight = heights[i];
        if (i < renderers.size())
        {
            for (Renderer* renderer : renderers[i])
            {
                LODRenderer entry;
                entry.renderer = PPtr<Renderer>(renderer);
                lods[i].renderers.push_back(entry);
            }
        }
    }
    return lods;
}
