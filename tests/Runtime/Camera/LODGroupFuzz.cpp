// The LOD group's and the renderer's serialized reads under arbitrary bytes, over
// a real scene: an active game object with a transform, a renderer with mesh bounds
// and a LOD group, which the seeds reference.
#include "tests/Runtime/Camera/LODGroupFuzz.h"

#include <cstring>
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Camera/CameraTestEngine.h"
#include "tests/Support/SilentLog.h"

namespace
{

// One scene is built once and kept in these globals across inputs, while the object made from each
// input lives for a single call. FuzzLODGroupInitialize has to run first, because Exercise
// dereferences g_Renderer and LODGroupFuzzSeeds reads g_Scene. The seeds are serialized from the
// scene's own components, so a mutated input can still refer to live objects.
GameObject* g_Scene = nullptr;
MeshRenderer* g_Renderer = nullptr;
InstanceID g_Mesh = 0;

// The order is shared with the sources in LODGroupFuzzSeeds: selector 0 is the LOD group, 1 the
// mesh renderer.
const int kClasses[] = {kClassLODGroup, kClassMeshRenderer};

void Exercise(Object& object, const uint8_t* data, size_t size)
{
    int32_t index = 0;
    // Five bytes are the selector plus one whole integer, so the index never takes in the
    // selector; shorter inputs keep 0. Copied with memcpy because the address may be unaligned.
    if (size >= 5)
        std::memcpy(&index, data + size - 4, sizeof(index));
    if (object.GetClassID() == kClassLODGroup)
    {
        LODGroup& group = static_cast<LODGroup&>(object);
        group.RecalculateBounds();
        group.ForceLOD(index);
        // The last level, or -1 when the group was read with no levels.
        group.ForceLOD(group.GetLODCount() - 1);
        uint32_t groupIndex = 0, mask = 0;
        group.GetLODGroupIndexAndMask(*g_Renderer, groupIndex, mask);
        group.SetEnabled(!group.GetEnabled());
        std::vector<uint32_t> masks;
        std::vector<float> fades;
        GetLODGroupManager().CalculateLODMasks(LODCameraParameters(), masks, fades);
        return;
    }
    Renderer& renderer = static_cast<Renderer&>(object);
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        renderer.GetMaterial(i);
    // The mask keeps the count within 0 to 7 for negative values too (-1 gives 7), so an input
    // cannot ask for a huge array. The lightmap index below gets the raw value.
    renderer.SetMaterialCount(index & 7);
    renderer.SetLightmapIndex(index);
}
}

void FuzzLODGroupInitialize()
{
    // A non-null scene marks the setup as done, so repeated calls do nothing.
    if (g_Scene != nullptr)
        return;
    if (!StartCameraEngine())
        abort();
    SilenceEngineLog();
    g_Scene = CreateGameObject("FuzzScene", {"Transform", "MeshRenderer", "LODGroup"});
    g_Renderer = static_cast<MeshRenderer*>(g_Scene->QueryComponentImplementation(kClassMeshRenderer));
    g_Mesh = NewTestMesh(AABB(Vector3f(1.0f, 0.5f, 3.0f), Vector3f(2.0f, 0.5f, 1.0f))).GetInstanceID();
    g_Renderer->SetSharedMesh(PPtr<Mesh>(g_Mesh));
}

void FuzzLODGroupShutdown()
{
    if (g_Scene == nullptr)
        return;
    DestroyObjectHighLevel(g_Scene, true);
    // Looked up by id, so a mesh that is already gone is skipped.
    if (Object* mesh = FindObjectByInstanceID(g_Mesh))
        DestroyObject(mesh);
    g_Scene = nullptr;
    g_Renderer = nullptr;
    g_Mesh = 0;
}

void FuzzLODGroupOneInput(const uint8_t* data, size_t size)
{
    // The selector needs one byte; an input of exactly one byte goes on with an empty body.
    if (size == 0)
        return;
    // The remainder makes every selector byte valid: 7 picks the mesh renderer.
    Object* object = ProduceObject(kClasses[data[0] % 2], 0, kMemBaseObject, kCreateObjectDefault);
    std::vector<uint8_t> bytes(data + 1, data + size);
    DeserializeObjectFromBytes(*object, bytes, 0);
    object->AwakeFromLoad(kDidLoadFromDisk);
    Exercise(*object, data, size);
    std::vector<uint8_t> written;
    SerializeObjectToBytes(*object, written, 0);
    // Through the destroy rules: a component read with a reference to the scene's game
    // object joined that game object's list when it was awoken, and leaves it again.
    DestroyObjectHighLevel(object, true);
}

std::vector<std::vector<uint8_t>> LODGroupFuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    LODGroup& group = *static_cast<LODGroup*>(g_Scene->QueryComponentImplementation(kClassLODGroup));
    std::vector<LOD> lods(3);
    const float heights[] = {0.6f, 0.3f, 0.1f};
    for (size_t i = 0; i < lods.size(); ++i)
    {
        lods[i].screenRelativeHeight = heights[i];
        LODRenderer entry;
        entry.renderer = PPtr<Renderer>(g_Renderer);
        lods[i].renderers.push_back(entry);
    }
    // Changes the scene's own group, so its seed carries three levels with a renderer reference
    // each, and not an empty list.
    group.SetLODs(lods);
    Object* sources[] = {&group, g_Renderer};
    for (uint8_t selector = 0; selector < 2; ++selector)
    {
        std::vector<uint8_t> bytes;
        SerializeObjectToBytes(*sources[selector], bytes, 0);
        // Puts the selector where FuzzLODGroupOneInput reads it, so each seed is read back as its
        // own class.
        bytes.insert(bytes.begin(), selector);
        seeds.push_back(bytes);
    }
    return seeds;
}
