// The internal calls of the scripts' Terrain (over the terrain instance its
// handle names), Tree, TerrainCollider and the terrain data's users, and the
// check of the managed TreeInstance's layout when the engine assembly loads.
#include "Runtime/Terrain/TerrainBindings.h"

#include <cstring>
#include <iterator>
#include <vector>
#include <mono/metadata/assembly.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedRecordLayouts.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/Tree.h"

namespace
{
// The handle is the pointer Terrain_Construct returned, cast back unchecked. It must not be null,
// and it is valid until Terrain_Cleanup gets it.
TerrainInstance& Instance(void* handle) { return *static_cast<TerrainInstance*>(handle); }

// The scripts' Terrain component of a game object, null when it has none.
ScriptingObjectPtr ManagedTerrainOf(GameObject* gameObject)
{
    // The class can be missing, in which case no component could match and the search is skipped.
    ScriptingClassPtr terrainClass = GetScriptingManager().GetCommonClasses().terrain;
    if (gameObject == nullptr || terrainClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentAtIndex(i);
        // The cast to MonoBehaviour below relies on this test; empty component slots are passed
        // over too.
        if (component == nullptr || !component->IsScriptComponent())
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
        ScriptingClassPtr klass = behaviour->GetScriptClass();
        // A behaviour may have no class, hence the null test. Scripts derived from Terrain count
        // as well, and the first match in component order wins.
        if (klass != nullptr && ScriptingClassIsSubclassOf(klass, terrainClass))
            return behaviour->GetInstance();
    }
    return nullptr;
}

// ---- Life cycle and the manager ----

void Terrain_MakeSureObjectIsAlive(ScriptingObjectPtr self) { (void)ScriptingObjectToObject(self, kClassMonoBehaviour); }

// Makes the native side of a scripts' Terrain, which is itself a MonoBehaviour. The script owns
// the result: it passes the pointer back as the handle of the calls below and must give it to
// Terrain_Cleanup in the end.
void* Terrain_Construct(ScriptingObjectPtr self)
{
    Object* behaviour = ScriptingObjectToObject(self, kClassMonoBehaviour);
    // The raise has to leave this function, because the next statement dereferences the behaviour.
    if (behaviour == nullptr)
        RaiseNullExceptionObject(self);
    return new TerrainInstance(static_cast<MonoBehaviour*>(behaviour)->GetGameObjectPtr());
}

// A null handle does nothing here, unlike in the other handle calls. Internal_OnDisable is the
// call that takes the instance off the manager's list, so it belongs before this one.
void Terrain_Cleanup(void* handle) { delete static_cast<TerrainInstance*>(handle); }

// The instance is enabled before the manager learns of it and makes it the active terrain. Without
// a manager it is still enabled, but the activeTerrain getters will not find it.
void Terrain_Internal_OnEnable(void* handle)
{
    Instance(handle).OnEnable();
    if (ITerrainManager* manager = GetITerrainManager())
        manager->AddTerrainAndSetActive(&Instance(handle));
}

// The reverse order of enabling: the manager drops the terrain first, so it no longer hands out an
// instance that is being shut down. The renderers are flushed last, after the instance's own
// OnDisable.
void Terrain_Internal_OnDisable(void* handle)
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->RemoveTerrain(&Instance(handle));
    Instance(handle).OnDisable();
    Instance(handle).FlushRenderers();
}

// The manager knows native instances, while scripts expect their component, so the answer is
// looked up through the instance's game object. It is null without a manager, without an active
// terrain, or when the object carries no Terrain script.
ScriptingObjectPtr Terrain_get_activeTerrain()
{
    ITerrainManager* manager = GetITerrainManager();
    TerrainInstance* active = manager != nullptr ? manager->GetActiveTerrain() : nullptr;
    return active != nullptr ? ManagedTerrainOf(active->GetGameObject()) : nullptr;
}

// Gives scripts a new array on each call, empty rather than null when there is no manager.
ScriptingArrayPtr Terrain_get_activeTerrains()
{
    ITerrainManager* manager = GetITerrainManager();
    // A copy of the manager's list, so that the array's length and the loop that fills it work
    // from the same entries.
    std::vector<TerrainInstance*> terrains;
    if (manager != nullptr)
        terrains.assign(manager->GetActiveTerrains().begin(), manager->GetActiveTerrains().end());
    // The elements are object references, hence the pointer size.
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().terrain, sizeof(void*), int(terrains.size()));
    // Indices follow the manager's order. A terrain whose game object has no Terrain script leaves
    // a null element instead of shortening the array.
    for (size_t i = 0; i < terrains.size(); ++i)
        SetScriptingArrayElementObject(array, int(i), ManagedTerrainOf(terrains[i]->GetGameObject()));
    return array;
}

void Terrain_Internal_OnTerrainChanged(void* handle, int flags) { Instance(handle).OnTerrainChanged(flags); }
void Terrain_Internal_Flush(void* handle) { Instance(handle).FlushRenderers(); }
Vector3f Terrain_Internal_GetPosition(void* handle) { return Instance(handle).GetPosition(); }

// Neighbour handles may be null, since they are cast but not dereferenced here; only the first
// handle must name an instance.
void Terrain_Internal_SetNeighbors(void* handle, void* left, void* top, void* right, void* bottom)
{
    Instance(handle).SetNeighbors(static_cast<TerrainInstance*>(left), static_cast<TerrainInstance*>(top),
                                  static_cast<TerrainInstance*>(right), static_cast<TerrainInstance*>(bottom));
}

// In the INTERNAL_CALL functions structs arrive by pointer, and the unnamed first parameter is the
// managed object, which goes unused because the handle already names the terrain. The pointer is
// read during the call and not kept by this function.
float Terrain_INTERNAL_CALL_Internal_SampleHeight(ScriptingObjectPtr, void* handle, const Vector3f* position)
{
    return Instance(handle).SampleHeight(*position);
}

void Terrain_Internal_ApplyDelayedHeightmapModification(void* handle) { Instance(handle).ApplyDelayedHeightmapModification(); }

// Reads the managed record in place as a native TreeInstance, with no conversion field by field.
// This works only while both layouts agree, which CheckTerrainLayoutsOnLoad verifies against
// kTerrainRecordLayouts.
void Terrain_INTERNAL_CALL_Internal_AddTreeInstance(ScriptingObjectPtr, void* handle, const TreeInstance* instance)
{
    Instance(handle).AddTreeInstance(*instance);
}

// As with the heights, the position comes by pointer; the radius and the prototype index are plain
// values and are passed on unchanged.
void Terrain_INTERNAL_CALL_Internal_RemoveTrees(ScriptingObjectPtr, void* handle, const Vector2f* position, float radius,
                                                int prototypeIndex)
{
    Instance(handle).RemoveTrees(*position, radius, prototypeIndex);
}

// ---- Settings ----

int Terrain_GetEditorRenderFlags(void* handle) { return Instance(handle).GetRenderFlags(); }
// The flags are passed through as a whole, so a script that wants to change one bit has to read
// the current value first and write back the combination.
void Terrain_SetEditorRenderFlags(void* handle, int flags) { Instance(handle).SetRenderFlags(flags); }

// Hands scripts the managed wrapper of the data, not the native pointer.
ScriptingObjectPtr Terrain_Internal_GetTerrainData(void* handle)
{
    return ObjectToScriptingObject(Instance(handle).GetTerrainData());
}

// Takes the instance ID from the wrapper and stores a PPtr, so the data need not be resolved here.
// A destroyed asset therefore raises nothing in this call, unlike in the calls that use
// ScriptingObjectToObjectOrRaise.
void Terrain_Internal_SetTerrainData(void* handle, ScriptingObjectPtr data)
{
    Instance(handle).SetTerrainData(PPtr<TerrainData>(GetInstanceIDFromScriptingWrapper(data)));
}

// From here to the collect-detail-patches pair, each getter and setter moves one value unchanged
// between script and instance. Nothing is clamped or checked at this level, so any limit on a
// setting has to be sought in TerrainInstance. A new setting needs both functions and an entry for
// each in kTerrainInternalCalls.
float Terrain_Internal_GetTreeDistance(void* handle) { return Instance(handle).GetTreeDistance(); }
void Terrain_Internal_SetTreeDistance(void* handle, float value) { Instance(handle).SetTreeDistance(value); }
float Terrain_Internal_GetTreeBillboardDistance(void* handle) { return Instance(handle).GetTreeBillboardDistance(); }
void Terrain_Internal_SetTreeBillboardDistance(void* handle, float value) { Instance(handle).SetTreeBillboardDistance(value); }
float Terrain_Internal_GetTreeCrossFadeLength(void* handle) { return Instance(handle).GetTreeCrossFadeLength(); }
void Terrain_Internal_SetTreeCrossFadeLength(void* handle, float value) { Instance(handle).SetTreeCrossFadeLength(value); }
int Terrain_Internal_GetTreeMaximumFullLODCount(void* handle) { return Instance(handle).GetTreeMaximumFullLODCount(); }
void Terrain_Internal_SetTreeMaximumFullLODCount(void* handle, int value) { Instance(handle).SetTreeMaximumFullLODCount(value); }
float Terrain_Internal_GetDetailObjectDistance(void* handle) { return Instance(handle).GetDetailObjectDistance(); }
void Terrain_Internal_SetDetailObjectDistance(void* handle, float value) { Instance(handle).SetDetailObjectDistance(value); }
float Terrain_Internal_GetDetailObjectDensity(void* handle) { return Instance(handle).GetDetailObjectDensity(); }
void Terrain_Internal_SetDetailObjectDensity(void* handle, float value) { Instance(handle).SetDetailObjectDensity(value); }
float Terrain_Internal_GetHeightmapPixelError(void* handle) { return Instance(handle).GetHeightmapPixelError(); }
void Terrain_Internal_SetHeightmapPixelError(void* handle, float value) { Instance(handle).SetHeightmapPixelError(value); }
int Terrain_Internal_GetHeightmapMaximumLOD(void* handle) { return Instance(handle).GetHeightmapMaximumLOD(); }
void Terrain_Internal_SetHeightmapMaximumLOD(void* handle, int value) { Instance(handle).SetHeightmapMaximumLOD(value); }
float Terrain_Internal_GetBasemapDistance(void* handle) { return Instance(handle).GetBasemapDistance(); }
void Terrain_Internal_SetBasemapDistance(void* handle, float value) { Instance(handle).SetBasemapDistance(value); }
int Terrain_Internal_GetLightmapIndex(void* handle) { return Instance(handle).GetLightmapIndex(); }
void Terrain_Internal_SetLightmapIndex(void* handle, int value) { Instance(handle).SetLightmapIndex(value); }
int Terrain_Internal_GetLightmapSize(void* handle) { return Instance(handle).GetLightmapSize(); }
void Terrain_Internal_SetLightmapSize(void* handle, int value) { Instance(handle).SetLightmapSize(value); }
bool Terrain_Internal_GetCastShadows(void* handle) { return Instance(handle).GetCastShadows(); }
void Terrain_Internal_SetCastShadows(void* handle, bool value) { Instance(handle).SetCastShadows(value); }
bool Terrain_Internal_GetDrawTreesAndFoliage(void* handle) { return Instance(handle).GetDrawTreesAndFoliage(); }
void Terrain_Internal_SetDrawTreesAndFoliage(void* handle, bool value) { Instance(handle).SetDrawTreesAndFoliage(value); }
bool Terrain_Internal_GetCollectDetailPatches(void* handle) { return Instance(handle).GetCollectDetailPatches(); }
void Terrain_Internal_SetCollectDetailPatches(void* handle, bool value) { Instance(handle).SetCollectDetailPatches(value); }

// The counterpart of the setter below: the setter stores an instance ID, while this returns the
// wrapper of the material object.
ScriptingObjectPtr Terrain_Internal_GetMaterialTemplate(void* handle)
{
    return ObjectToScriptingObject(Instance(handle).GetMaterialTemplate());
}

// Resolves the native object first, unlike the terrain data setter, so what is stored is the ID of
// a material that exists at this moment.
void Terrain_Internal_SetMaterialTemplate(void* handle, ScriptingObjectPtr material)
{
    Object* native = ScriptingObjectToObject(material, kClassMaterial);
    // A null or destroyed material becomes ID 0, meaning no template; SplatMaterials likewise
    // counts 0 as none and then uses the builtin terrain shaders.
    Instance(handle).SetMaterialTemplate(native != nullptr ? native->GetInstanceID() : 0);
}

// ---- Tree, TerrainCollider and the data's users ----

bool TerrainData_HasUser(ScriptingObjectPtr self, ScriptingObjectPtr user)
{
    // Only the data itself raises when it is gone. The user is resolved without raising, so a null
    // or destroyed game object reaches HasUser as a null pointer.
    TerrainData* data = ScriptingObjectToObjectOrRaise<TerrainData>(self);
    return data->HasUser(static_cast<GameObject*>(ScriptingObjectToObject(user, kClassGameObject)));
}

ScriptingObjectPtr Tree_get_data(ScriptingObjectPtr self)
{
    (void)ScriptingObjectToObjectOrRaise<Tree>(self);
    return nullptr;
}

void Tree_set_data(ScriptingObjectPtr self, ScriptingObjectPtr data)
{
    (void)ScriptingObjectToObjectOrRaise<Tree>(self);
    (void)GetInstanceIDFromScriptingWrapper(data);
}

// Works on the component itself and not on a handle, so a destroyed collider raises instead of
// being dereferenced.
ScriptingObjectPtr TerrainCollider_get_terrainData(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(ScriptingObjectToObjectOrRaise<TerrainCollider>(self)->GetTerrainData());
}

// The collider must be alive, but the data goes by instance ID, as in
// Terrain_Internal_SetTerrainData, and is not resolved here.
void TerrainCollider_set_terrainData(ScriptingObjectPtr self, ScriptingObjectPtr data)
{
    ScriptingObjectToObjectOrRaise<TerrainCollider>(self)->SetTerrainData(
        PPtr<TerrainData>(GetInstanceIDFromScriptingWrapper(data)));
}

// The handle calls trust their handle; Construct and the component calls raise for a destroyed component.
const InternalCallEntry kTerrainInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Terrain::MakeSureObjectIsAlive", Terrain_MakeSureObjectIsAlive),
    NORVA_BINDING("NorvaEngine.Terrain::Construct", Terrain_Construct),
    NORVA_BINDING("NorvaEngine.Terrain::Cleanup", Terrain_Cleanup),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_OnEnable", Terrain_Internal_OnEnable),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_OnDisable", Terrain_Internal_OnDisable),
    NORVA_BINDING("NorvaEngine.Terrain::get_activeTerrain", Terrain_get_activeTerrain),
    NORVA_BINDING("NorvaEngine.Terrain::get_activeTerrains", Terrain_get_activeTerrains),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_OnTerrainChanged", Terrain_Internal_OnTerrainChanged),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_Flush", Terrain_Internal_Flush),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetPosition", Terrain_Internal_GetPosition),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetNeighbors", Terrain_Internal_SetNeighbors),
    NORVA_BINDING("NorvaEngine.Terrain::INTERNAL_CALL_Internal_SampleHeight", Terrain_INTERNAL_CALL_Internal_SampleHeight),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_ApplyDelayedHeightmapModification",
                  Terrain_Internal_ApplyDelayedHeightmapModification),
    NORVA_BINDING("NorvaEngine.Terrain::INTERNAL_CALL_Internal_AddTreeInstance", Terrain_INTERNAL_CALL_Internal_AddTreeInstance),
    NORVA_BINDING("NorvaEngine.Terrain::INTERNAL_CALL_Internal_RemoveTrees", Terrain_INTERNAL_CALL_Internal_RemoveTrees),
    NORVA_BINDING("NorvaEngine.Terrain::GetEditorRenderFlags", Terrain_GetEditorRenderFlags),
    NORVA_BINDING("NorvaEngine.Terrain::SetEditorRenderFlags", Terrain_SetEditorRenderFlags),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetTerrainData", Terrain_Internal_GetTerrainData),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetTerrainData", Terrain_Internal_SetTerrainData),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetTreeDistance", Terrain_Internal_GetTreeDistance),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetTreeDistance", Terrain_Internal_SetTreeDistance),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetTreeBillboardDistance", Terrain_Internal_GetTreeBillboardDistance),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetTreeBillboardDistance", Terrain_Internal_SetTreeBillboardDistance),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetTreeCrossFadeLength", Terrain_Internal_GetTreeCrossFadeLength),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetTreeCrossFadeLength", Terrain_Internal_SetTreeCrossFadeLength),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetTreeMaximumFullLODCount", Terrain_Internal_GetTreeMaximumFullLODCount),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetTreeMaximumFullLODCount", Terrain_Internal_SetTreeMaximumFullLODCount),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetDetailObjectDistance", Terrain_Internal_GetDetailObjectDistance),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetDetailObjectDistance", Terrain_Internal_SetDetailObjectDistance),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetDetailObjectDensity", Terrain_Internal_GetDetailObjectDensity),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetDetailObjectDensity", Terrain_Internal_SetDetailObjectDensity),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetHeightmapPixelError", Terrain_Internal_GetHeightmapPixelError),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetHeightmapPixelError", Terrain_Internal_SetHeightmapPixelError),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetHeightmapMaximumLOD", Terrain_Internal_GetHeightmapMaximumLOD),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetHeightmapMaximumLOD", Terrain_Internal_SetHeightmapMaximumLOD),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetBasemapDistance", Terrain_Internal_GetBasemapDistance),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetBasemapDistance", Terrain_Internal_SetBasemapDistance),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetLightmapIndex", Terrain_Internal_GetLightmapIndex),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetLightmapIndex", Terrain_Internal_SetLightmapIndex),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetLightmapSize", Terrain_Internal_GetLightmapSize),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetLightmapSize", Terrain_Internal_SetLightmapSize),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetCastShadows", Terrain_Internal_GetCastShadows),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetCastShadows", Terrain_Internal_SetCastShadows),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetDrawTreesAndFoliage", Terrain_Internal_GetDrawTreesAndFoliage),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetDrawTreesAndFoliage", Terrain_Internal_SetDrawTreesAndFoliage),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetCollectDetailPatches", Terrain_Internal_GetCollectDetailPatches),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetCollectDetailPatches", Terrain_Internal_SetCollectDetailPatches),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_GetMaterialTemplate", Terrain_Internal_GetMaterialTemplate),
    NORVA_BINDING("NorvaEngine.Terrain::Internal_SetMaterialTemplate", Terrain_Internal_SetMaterialTemplate),
    NORVA_BINDING("NorvaEngine.Tree::get_data", Tree_get_data),
    NORVA_BINDING("NorvaEngine.Tree::set_data", Tree_set_data),
    NORVA_BINDING("NorvaEngine.TerrainCollider::get_terrainData", TerrainCollider_get_terrainData),
    NORVA_BINDING("NorvaEngine.TerrainCollider::set_terrainData", TerrainCollider_set_terrainData),
    NORVA_BINDING("NorvaEngine.TerrainData::HasUser", TerrainData_HasUser),
};

// The trees cross as raw 36-byte records.
const ManagedRecordLayout kTerrainRecordLayouts[] = {
    {"TreeInstance",
     sizeof(TreeInstance),
     {{"position", offsetof(TreeInstance, position)},
      {"widthScale", offsetof(TreeInstance, widthScale)},
      {"heightScale", offsetof(TreeInstance, heightScale)},
      {"m_Color", offsetof(TreeInstance, color)},
      {"m_LightmapColor", offsetof(TreeInstance, lightmapColor)},
      {"m_Index", offsetof(TreeInstance, index)},
      {"m_TemporaryDistance", offsetof(TreeInstance, temporaryDistance)}}},
};

// Mono calls this for every assembly loaded after the hook is installed, with the user pointer
// given at installation, here null. A field that moved in the managed TreeInstance would otherwise
// go unnoticed, and trees would be read with their values in the wrong members.
void CheckTerrainLayoutsOnLoad(MonoAssembly* assembly, void*)
{
    MonoAssemblyName* name = mono_assembly_get_name(assembly);
    // Scripts and system libraries come through here as well; only the engine assembly holds the
    // records, so the others leave before their image is examined.
    if (name == nullptr || std::strcmp(mono_assembly_name_get_name(name), "NorvaEngine") != 0)
        return;
    std::string error;
    // A mismatch is reported and nothing more: the assembly stays loaded and the tree calls stay
    // registered. The error text names the difference for the log.
    if (!CheckManagedRecordLayouts(mono_assembly_get_image(assembly), kTerrainRecordLayouts, error))
        LogReport(LogMode::Assert, "Terrain records of the engine assembly do not match the engine: " + error,
                  {.file = __FILE__, .line = __LINE__});
}
}

// Joins this table with the one of the terrain data's calls, so that whoever registers them needs
// a single list. Entries of this file come first.
std::span<const InternalCallEntry> GetTerrainInternalCalls()
{
    // Built once, on the first call. It is static because the returned span only points into the
    // vector; a local one would be gone on return. Being const, it never reallocates, so spans
    // from earlier calls stay valid.
    static const std::vector<InternalCallEntry> all = [] {
        std::vector<InternalCallEntry> calls(std::begin(kTerrainInternalCalls), std::end(kTerrainInternalCalls));
        const std::span<const InternalCallEntry> data = GetTerrainDataInternalCalls();
        calls.insert(calls.end(), data.begin(), data.end());
        return calls;
    }();
    return all;
}

// Must run before the engine assembly is loaded, since the hook does not see assemblies that are
// already there; for those, CheckTerrainRecordLayouts can be called directly.
void InitializeTerrainBindings()
{
    // Repeated calls are harmless: a second hook would run the check twice and report each
    // mismatch twice. The flag is a plain bool, so calls are expected from one thread.
    static bool hooked = false;
    if (!hooked)
    {
        mono_install_assembly_load_hook(CheckTerrainLayoutsOnLoad, nullptr);
        hooked = true;
    }
}

// The same comparison for an image the caller already has. It does not look at the assembly's name
// and logs nothing; the caller gets false with the reason in error, and decides what follows.
bool CheckTerrainRecordLayouts(MonoImage* image, std::string& error)
{
    return CheckManagedRecordLayouts(image, kTerrainRecordLayouts, error);
}
