// The occlusion data's reads under arbitrary bytes, over the scene of the two-room
// tome: its static renderers, the door's portal, a camera in room A and the
// casters of a sun.
#include "tests/Runtime/Camera/OcclusionFuzz.h"

#include <cstring>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Camera/CameraTestEngine.h"
#include "tests/Support/SilentLog.h"

namespace
{
// Builds a small fixed scene once, then feeds arbitrary bytes to it as occlusion data and culls
// with whatever comes of them. Initialize fills these globals, each input replaces the settings'
// tome and toggles the door, and Shutdown destroys the objects again, so the calls must come in
// that order. Each input takes two routes: straight into the live settings, followed by camera and
// shadow culls, and through the stored form into a second settings object. Nothing is asserted
// here.
SceneSettings* g_Settings = nullptr;
// The order matters: the tome names renderers by their position in this list, so the one in room A
// comes first and the two in room B follow.
std::vector<PPtr<Renderer>> g_Objects;
std::vector<PPtr<OcclusionPortal>> g_Portals;
// Held as IDs, not pointers, so that shutdown can look each mesh up and pass over one that no
// longer exists.
std::vector<InstanceID> g_Meshes;
OcclusionPortal* g_Door = nullptr;
Camera* g_Camera = nullptr;
Light* g_Sun = nullptr;
// The stored form of settings with the scene's lists and no tome, after its byte count.
std::vector<uint8_t> g_StoredLists;

Transform& TransformOf(GameObject& gameObject)
{
    return *static_cast<Transform*>(gameObject.QueryComponentImplementation(kClassTransform));
}

// One frame's culling without drawing. The shadow cull reads the shadowCullData that the camera
// cull has just filled, so it must come second and use the same results.
void CullOnce()
{
    // New occlusion data reaches the scene's nodes and query here, so culling without this call
    // would not exercise the latest input.
    GetRendererScene().BeginCameraRender();
    CullResults results;
    g_Camera->Cull(results);
    std::vector<int> casters[kShadowCullingListCount];
    CullShadowCasters(*g_Sun, results.shadowCullData, casters);
    GetRendererScene().EndCameraRender();
}
}

void FuzzOcclusionInitialize()
{
    // A set g_Settings marks the scene as built, so a second call adds no second set of objects.
    if (g_Settings != nullptr)
        return;
    if (!StartCameraEngine())
        abort();
    SilenceEngineLog();
    // The same centres as in the occlusion culling tests, so that the unchanged tome fits this
    // scene.
    const Vector3f centers[3] = {{0.0f, 1.0f, -2.0f}, {0.0f, 1.0f, 5.0f}, {9.4f, 1.0f, 8.5f}};
    for (const Vector3f& center : centers)
    {
        GameObject* holder = CreateGameObject("Static", {"Transform", "MeshRenderer"});
        MeshRenderer* renderer = static_cast<MeshRenderer*>(holder->QueryComponentImplementation(kClassMeshRenderer));
        // A unit cube about the origin: the first renderer, moved to z -2, spans z -2.5 to -1.5
        // and lies wholly in room A.
        g_Meshes.push_back(NewTestMesh(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f))).GetInstanceID());
        renderer->SetSharedMesh(PPtr<Mesh>(g_Meshes.back()));
        TransformOf(*holder).SetPosition(center);
        g_Objects.push_back(PPtr<Renderer>(renderer));
    }
    GameObject* door = CreateGameObject("Door", {"Transform", "OcclusionPortal"});
    g_Door = static_cast<OcclusionPortal*>(door->QueryComponentImplementation(kClassOcclusionPortal));
    g_Portals.push_back(PPtr<OcclusionPortal>(g_Door));
    GameObject* viewer = CreateGameObject("Viewer", {"Transform", "Camera"});
    g_Camera = static_cast<Camera*>(viewer->QueryComponentImplementation(kClassCamera));
    TransformOf(*viewer).SetPosition(Vector3f(0.0f, 1.5f, -5.0f));
    GameObject* sun = CreateGameObject("Sun", {"Transform", "Light"});
    g_Sun = static_cast<Light*>(sun->QueryComponentImplementation(kClassLight));
    g_Sun->SetType(kLightTypeDirectional);
    g_Sun->SetShadows(kShadowHard);
    // The angles are in radians, about 69 degrees down and 17 degrees sideways, so the light
    // direction is not parallel to any axis.
    TransformOf(*sun).SetRotation(EulerToQuaternion(Vector3f(1.2f, 0.3f, 0.0f)));
    UpdateAllRenderers();

    g_Settings = static_cast<SceneSettings*>(ProduceObject(kClassSceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
    g_Settings->Reset();
    SetManagerInContext(kSceneSettings, g_Settings);
    g_Settings->SetOcclusionData({}, g_Objects, g_Portals);
    // With an empty tome the stored form starts with a four-byte count of zero and goes straight
    // on to the two lists. Dropping those four bytes leaves a tail that can follow a tome of any
    // size.
    SerializeObjectToBytes(*g_Settings, g_StoredLists, 0);
    g_StoredLists.erase(g_StoredLists.begin(), g_StoredLists.begin() + 4);
}

void FuzzOcclusionOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    g_Settings->SetOcclusionData(bytes, g_Objects, g_Portals);
    // The same data is culled with the gate shut and then open, so both ways through the portal
    // are tried for each input.
    for (bool open : {false, true})
    {
        g_Door->SetOpen(open);
        CullOnce();
    }
    // A closed portal on an inactive object counts as open for culling. Activating it again closes
    // the gate, and the last cull runs in that state.
    g_Door->GetGameObject().SetActive(false);
    g_Door->SetOpen(false);
    CullOnce();
    g_Door->GetGameObject().SetActive(true);
    CullOnce();

    // The same bytes through the settings' stored form, into settings of their own.
    std::vector<uint8_t> stored(4 + ((size + 3) & ~size_t(3)), 0);
    // The count holds the unpadded size, while the buffer pads the bytes with zeros to a multiple
    // of four. Five input bytes give a count of 5 and 4 + 8 = 12 bytes before the lists.
    const uint32_t count = uint32_t(size);
    std::memcpy(stored.data(), &count, 4);
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size != 0)
        std::memcpy(stored.data() + 4, data, size);
    stored.insert(stored.end(), g_StoredLists.begin(), g_StoredLists.end());
    // This object is not put in the manager context, so g_Settings stays the scene's settings.
    SceneSettings* read =
        static_cast<SceneSettings*>(ProduceObject(kClassSceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
    DeserializeObjectFromBytes(*read, stored, 0);
    std::vector<uint8_t> written;
    // Writing the object out again makes use of everything the read stored in it; the written
    // bytes are then dropped.
    SerializeObjectToBytes(*read, written, 0);
    DestroyObject(read);
}

void FuzzOcclusionShutdown()
{
    // Does nothing before Initialize or on a second call, since g_Settings is null in both cases.
    if (g_Settings == nullptr)
        return;
    // The context lets go of the settings before they are destroyed, so it is not left with a
    // dangling pointer.
    SetManagerInContext(kSceneSettings, nullptr);
    // Destroying the settings unloads the occlusion data. While that data is loaded, a destroyed
    // static renderer would leave an empty node behind, so the settings go before the renderers.
    DestroyObject(g_Settings);
    g_Settings = nullptr;
    for (const PPtr<Renderer>& renderer : g_Objects)
        if (Renderer* live = renderer.Resolve())
            DestroyObjectHighLevel(&live->GetGameObject(), true);
    DestroyObjectHighLevel(&g_Door->GetGameObject(), true);
    DestroyObjectHighLevel(&g_Camera->GetGameObject(), true);
    DestroyObjectHighLevel(&g_Sun->GetGameObject(), true);
    g_Sun = nullptr;
    // The meshes go after the renderers that use them.
    for (InstanceID mesh : g_Meshes)
        if (Object* live = FindObjectByInstanceID(mesh))
            DestroyObject(live);
    g_Meshes.clear();
    g_Objects.clear();
    g_Portals.clear();
    g_StoredLists.clear();
    GetRendererScene().BeginCameraRender();
}
