// The camera tests' engine: real modules plus the stand-in meshes module.
#include "tests/Runtime/Camera/CameraTestEnvironment.h"

#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tools/DataWriter/DataWriter.h"

namespace
{
void RegisterTestMeshRenderer()
{
    RegisterEngineClassOf<TestMeshRenderer, kEngineClassNoFlags>();
}

bool TestMeshBounds(GameObject& gameObject, AABB& bounds)
{
    Component* component = gameObject.QueryComponentImplementation(kClassRenderer);
    if (component == nullptr || component->GetClassID() != kClassMeshRenderer)
        return false;
    TestMeshRenderer& renderer = static_cast<TestMeshRenderer&>(*component);
    if (!renderer.hasMesh)
        return false;
    bounds = renderer.meshBounds;
    return true;
}

void FillMeshHooks()
{
    RendererMeshBoundsHooks hooks = {};
    hooks.getRendererMeshBounds = &TestMeshBounds;
    RendererMeshBoundsHooksSlot().Fill(hooks);
}

void ClearMeshHooks()
{
    RendererMeshBoundsHooksSlot().Clear();
}

HookSlotBase& MeshBoundsSlot() { return RendererMeshBoundsHooksSlot(); }

const char* const kMeshesDependencies[] = { "camera" };
const ModuleClassEntry kMeshesClasses[] = {
    { kClassMeshRenderer, { &RegisterTestMeshRenderer, nullptr, nullptr, nullptr } },
};
const HookSlotAccessor kMeshesHooks[] = { &MeshBoundsSlot };
const ModuleDescription kMeshesStandIn = {
    "meshes", kMeshesDependencies, kMeshesClasses, {}, &FillMeshHooks, &ClearMeshHooks, kMeshesHooks,
};
}

void StartCameraTestEngine()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    EngineOptions options;
    options.standInModules.push_back(&kMeshesStandIn);
    ASSERT_TRUE(InitializeEngine(options));
}

void CameraTest::TearDown()
{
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

TestMeshRenderer& CameraTest::MakeRenderer(const char* name, bool hasMesh, const AABB& bounds)
{
    GameObject& gameObject = MakeGameObject(name, { "Transform", "MeshRenderer" });
    TestMeshRenderer& renderer = *static_cast<TestMeshRenderer*>(gameObject.QueryComponentImplementation(kClassMeshRenderer));
    renderer.hasMesh = hasMesh;
    renderer.meshBounds = bounds;
    return renderer;
}

LODGroup& CameraTest::MakeGroup(const char* name, const std::vector<float>& heights,
                                const std::vector<std::vector<Renderer*>>& renderers)
{
    GameObject& gameObject = MakeGameObject(name, { "Transform", "LODGroup" });
    LODGroup& group = *static_cast<LODGroup*>(gameObject.QueryComponentImplementation(kClassLODGroup));
    group.SetLODs(MakeLODs(heights, renderers));
    return group;
}

Transform& CameraTest::TransformOf(Component& component)
{
    return *static_cast<Transform*>(component.GetGameObject().QueryComponentImplementation(kClassTransform));
}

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
