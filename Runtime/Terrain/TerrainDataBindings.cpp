// The internal calls of the scripts' TerrainData: the heightmap, the detail,
// tree and splat databases, with the rectangles of the bulk calls checked
// here so that a bad one raises and writes nothing, and the prototype records
// converted field by field (a null element raises naming its index).
#include <cstring>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Terrain/TerrainBindings.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// The way in for the calls that work on an existing asset: a wrapper with no native object behind
// it raises here, so the callers use the reference without a check of their own.
TerrainData& Data(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<TerrainData>(self); }

// ---- Records ----

ScriptingClassPtr EngineClass(const char* name)
{
    // The record classes are looked up in the same assembly image as the Terrain class, so they
    // are found only once that class is known; before that the result is null.
    ScriptingClassPtr terrain = GetScriptingManager().GetCommonClasses().terrain;
    return terrain != nullptr ? FindScriptingClassInImage(GetScriptingClassImage(terrain), "NorvaEngine", name) : nullptr;
}

template<class T>
void GetField(ScriptingObjectPtr record, ScriptingClassPtr klass, const char* name, T& out)
{
    // A field the class does not have is skipped and out keeps its value, so callers must pass
    // something already initialised. Mono writes as many bytes as the managed field has, whatever
    // T is, so the two types must agree in size.
    if (ScriptingFieldPtr field = GetScriptingClassField(klass, name))
        mono_field_get_value(record, field, &out);
}

template<class T>
void SetField(ScriptingObjectPtr record, ScriptingClassPtr klass, const char* name, const T& value)
{
    // For value types Mono wants the address of the value, through a non-const pointer; it only
    // reads from it. As in GetField, an unknown name is skipped without an error.
    if (ScriptingFieldPtr field = GetScriptingClassField(klass, name))
        mono_field_set_value(record, field, const_cast<T*>(&value));
}

void SetObjectField(ScriptingObjectPtr record, ScriptingClassPtr klass, const char* name, InstanceID id)
{
    // Reference fields need a function of their own: Mono takes the object pointer itself here,
    // not its address as SetField would pass. ID 0 is written as null.
    if (ScriptingFieldPtr field = GetScriptingClassField(klass, name))
        mono_field_set_value(record, field, id != 0 ? ScriptingWrapperForInstanceID(id) : nullptr);
}

InstanceID GetObjectField(ScriptingObjectPtr record, ScriptingClassPtr klass, const char* name)
{
    // Starts at null so that a missing field, which GetField leaves alone, reads as ID 0 just like
    // an empty one.
    ScriptingObjectPtr value = nullptr;
    GetField(record, klass, name, value);
    return value != nullptr ? GetInstanceIDFromScriptingWrapper(value) : 0;
}

void ToScript(const TreePrototype& from, ScriptingObjectPtr to, ScriptingClassPtr klass)
{
    // The field names are strings matched at run time. One renamed on the script side is passed
    // over silently, so the ToScript and FromScript of a record must be changed together with the
    // managed class.
    SetObjectField(to, klass, "m_Prefab", from.prefab.GetInstanceID());
    SetField(to, klass, "m_BendFactor", from.bendFactor);
}

void FromScript(ScriptingObjectPtr from, ScriptingClassPtr klass, TreePrototype& to)
{
    // Only the ID is taken over; the prefab is not resolved here, so a reference to nothing simply
    // becomes ID 0.
    to.prefab = PPtr<GameObject>(GetObjectField(from, klass, "m_Prefab"));
    GetField(from, klass, "m_BendFactor", to.bendFactor);
}

void ToScript(const DetailPrototype& from, ScriptingObjectPtr to, ScriptingClassPtr klass)
{
    // The mesh prefab and the texture both go across whatever the render mode is, and one that is
    // not set arrives as null.
    SetObjectField(to, klass, "m_Prototype", from.prototype.GetInstanceID());
    SetObjectField(to, klass, "m_PrototypeTexture", from.prototypeTexture.GetInstanceID());
    SetField(to, klass, "m_HealthyColor", from.healthyColor);
    SetField(to, klass, "m_DryColor", from.dryColor);
    SetField(to, klass, "m_MinWidth", from.minWidth);
    SetField(to, klass, "m_MaxWidth", from.maxWidth);
    SetField(to, klass, "m_MinHeight", from.minHeight);
    SetField(to, klass, "m_MaxHeight", from.maxHeight);
    SetField(to, klass, "m_NoiseSpread", from.noiseSpread);
    SetField(to, klass, "m_BendFactor", from.bendFactor);
    // Passed by its native type like the numbers above, so the managed field must have the same
    // size as the native one.
    SetField(to, klass, "m_RenderMode", from.renderMode);
    SetField(to, klass, "m_UsePrototypeMesh", from.usePrototypeMesh);
}

void FromScript(ScriptingObjectPtr from, ScriptingClassPtr klass, DetailPrototype& to)
{
    // Mirrors ToScript field by field: a field named in only one of the two would be lost when a
    // script reads the list and assigns it back.
    to.prototype = PPtr<GameObject>(GetObjectField(from, klass, "m_Prototype"));
    to.prototypeTexture = PPtr<Texture2D>(GetObjectField(from, klass, "m_PrototypeTexture"));
    GetField(from, klass, "m_HealthyColor", to.healthyColor);
    GetField(from, klass, "m_DryColor", to.dryColor);
    GetField(from, klass, "m_MinWidth", to.minWidth);
    GetField(from, klass, "m_MaxWidth", to.maxWidth);
    GetField(from, klass, "m_MinHeight", to.minHeight);
    GetField(from, klass, "m_MaxHeight", to.maxHeight);
    GetField(from, klass, "m_NoiseSpread", to.noiseSpread);
    GetField(from, klass, "m_BendFactor", to.bendFactor);
    GetField(from, klass, "m_RenderMode", to.renderMode);
    // Read straight into the native member, which must therefore be as wide as the managed field;
    // a wider managed field would overwrite what lies after it.
    GetField(from, klass, "m_UsePrototypeMesh", to.usePrototypeMesh);
}

void ToScript(const SplatPrototype& from, ScriptingObjectPtr to, ScriptingClassPtr klass)
{
    SetObjectField(to, klass, "m_Texture", from.texture.GetInstanceID());
    // A layer without a normal map has ID 0 and shows up as null in the script.
    SetObjectField(to, klass, "m_NormalMap", from.normalMap.GetInstanceID());
    SetField(to, klass, "m_TileSize", from.tileSize);
    SetField(to, klass, "m_TileOffset", from.tileOffset);
}

void FromScript(ScriptingObjectPtr from, ScriptingClassPtr klass, SplatPrototype& to)
{
    to.texture = PPtr<Texture2D>(GetObjectField(from, klass, "m_Texture"));
    to.normalMap = PPtr<Texture2D>(GetObjectField(from, klass, "m_NormalMap"));
    // Tile size and offset are copied as whole structs, so the native and managed vector layouts
    // must match.
    GetField(from, klass, "m_TileSize", to.tileSize);
    GetField(from, klass, "m_TileOffset", to.tileOffset);
}

template<class Record>
ScriptingArrayPtr RecordsToScript(const std::vector<Record>& records, const char* className)
{
    // Looked up once for the whole list, as the same class serves both the array and each of its
    // elements.
    ScriptingClassPtr klass = EngineClass(className);
    // The elements are references, hence the pointer size, unlike the tree instances below, which
    // lie in their array as structs. An empty list gives an empty array, not null.
    ScriptingArrayPtr array = CreateScriptingArray(klass, sizeof(ScriptingObjectPtr), int(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
    {
        ScriptingObjectPtr record = ScriptingInstantiateObject(klass);
        ToScript(records[i], record, klass);
        // The record type picks the ToScript overload. The objects are new on each call, so a
        // script that edits one changes nothing in the terrain until it assigns the array back.
        SetScriptingArrayElementObject(array, int(i), record);
    }
    return array;
}

// Every element is checked before the list is built: a null one raises and
// the owner's list stays as it was.
template<class Record>
std::vector<Record> RecordsFromScript(ScriptingArrayPtr array, const char* className)
{
    // A null array counts as length 0, so assigning null to a prototype list passes on an empty
    // list and does not raise.
    const int count = GetScriptingArrayLengthOrZero(array);
    for (int i = 0; i < count; ++i)
        if (GetScriptingArrayElementObject(array, i) == nullptr)
            RaiseNullException("Element %d is null", i);
    ScriptingClassPtr klass = EngineClass(className);
    // The records start out default-constructed, which is what a field missing from the managed
    // class leaves in place.
    std::vector<Record> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        FromScript(GetScriptingArrayElementObject(array, i), klass, records[size_t(i)]);
    return records;
}

template<class T>
T* ArrayData(ScriptingArrayPtr array)
{
    // Points into the managed array itself, without a copy. Arrays of two and three dimensions are
    // one block with the last index running fastest, so the bulk calls can treat them as flat. T
    // must be the array's element type; nothing here checks it.
    return static_cast<T*>(GetScriptingArrayElementAddressSized(array, 0, int(sizeof(T))));
}

// The rectangle lies inside a map of the size (64-bit sums: no wrap).
bool Inside(int64_t xBase, int64_t yBase, int64_t width, int64_t height, int64_t mapWidth, int64_t mapHeight)
{
    // In 32 bits xBase 2147483647 plus width 1 would wrap to a negative number and pass; here it
    // is 2147483648 and fails. An empty rectangle may sit on the far edge: base 513 and width 0
    // fit a map 513 wide.
    return xBase >= 0 && yBase >= 0 && width >= 0 && height >= 0 && xBase + width <= mapWidth && yBase + height <= mapHeight;
}

// Total elements of a managed array: the rectangle must not ask for more.
int64_t ArrayElements(ScriptingArrayPtr array)
{
    // Mono counts across all dimensions, so a 3 by 4 array gives 12. A null array counts as 0.
    return array != nullptr ? int64_t(mono_array_length(reinterpret_cast<MonoArray*>(array))) : 0;
}

// ---- Creation and the heightmap ----

void TerrainData_Internal_Create(ScriptingObjectPtr self)
{
    // The native object is made first and tied to the script's wrapper below; self has no native
    // object yet, so Data cannot be used here.
    TerrainData* data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
    data->Reset();
    data->GetHeightmap().SetResolution(0);
    // Connected before the wake, so that code running during AwakeFromLoad already finds the
    // script's object. The wake comes last because it repairs sizes and refreshes prototypes from
    // the state set above.
    ConnectScriptingWrapperToObject(self, data);
    data->AwakeFromLoad(kInstantiateOrStateChangeAwake);
}

void TerrainData_AddUser(ScriptingObjectPtr self, ScriptingObjectPtr user)
{
    // The asset must exist, but the user goes through the conversion without a raise; AddUser
    // files a null one under ID 0.
    Data(self).AddUser(static_cast<GameObject*>(ScriptingObjectToObject(user, kClassGameObject)));
}
void TerrainData_RemoveUser(ScriptingObjectPtr self, ScriptingObjectPtr user)
{
    // The count RemoveUser returns is dropped, so the script is not told whether the object was a
    // user at all.
    Data(self).RemoveUser(static_cast<GameObject*>(ScriptingObjectToObject(user, kClassGameObject)));
}
// Also bound as get_heightmapResolution in the table below, so a change here changes both
// properties.
int TerrainData_get_heightmapWidth(ScriptingObjectPtr self) { return Data(self).GetHeightmap().GetWidth(); }
int TerrainData_get_heightmapHeight(ScriptingObjectPtr self) { return Data(self).GetHeightmap().GetHeight(); }
void TerrainData_set_heightmapResolution(ScriptingObjectPtr self, int value) { Data(self).GetHeightmap().SetResolution(value); }
// Structs go back through a pointer to the caller's variable and not as a return value; size,
// normal and grass tint work the same way.
void TerrainData_INTERNAL_get_heightmapScale(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Data(self).GetHeightmap().GetScale();
}
void TerrainData_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* out) { *out = Data(self).GetHeightmap().GetSize(); }
// The struct comes in by address and is handed on within the call; the pointer is not kept here.
void TerrainData_INTERNAL_set_size(ScriptingObjectPtr self, const Vector3f* size) { Data(self).GetHeightmap().SetSize(*size); }
float TerrainData_GetHeight(ScriptingObjectPtr self, int x, int y) { return Data(self).GetHeightmap().GetHeight(x, y); }
float TerrainData_GetInterpolatedHeight(ScriptingObjectPtr self, float x, float y)
{
    return Data(self).GetHeightmap().GetInterpolatedHeight(x, y);
}
float TerrainData_GetSteepness(ScriptingObjectPtr self, float x, float y) { return Data(self).GetHeightmap().GetSteepness(x, y); }
void TerrainData_INTERNAL_CALL_GetInterpolatedNormal(ScriptingObjectPtr self, float x, float y, Vector3f* out)
{
    *out = Data(self).GetHeightmap().GetInterpolatedNormal(x, y);
}
int TerrainData_GetAdjustedSize(ScriptingObjectPtr self, int size)
{
    (void)Data(self);
    // The calculation is static and needs no terrain. The Data call above is there only for its
    // raise on a wrapper without an object.
    return Heightmap::GetAdjustedSize(size);
}

ScriptingArrayPtr TerrainData_GetHeights(ScriptingObjectPtr self, int xBase, int yBase, int width, int height)
{
    Heightmap& map = Data(self).GetHeightmap();
    // The raise does not return, so below this line the rectangle is known to lie in the map and
    // no size is negative.
    if (!Inside(xBase, yBase, width, height, map.GetWidth(), map.GetHeight()))
        RaiseArgumentException("Trying to access out-of-bounds terrain height information.");
    // Rows come first: width 3 and height 2 make a [2,3] array, in which [1,1] is the flat element
    // 1 * 3 + 1 = 4.
    ScriptingArrayPtr array = CreateScriptingArray2D(mono_get_single_class(), height, width);
    // An empty rectangle passes the check and returns an empty array, which has no first element
    // to point at.
    if (width > 0 && height > 0)
        map.GetHeights(xBase, yBase, width, height, ArrayData<float>(array));
    return array;
}

// The common part of the two script calls, which differ only in delay. All checks come before the
// first write.
void SetHeights(ScriptingObjectPtr self, int xBase, int yBase, int width, int height, ScriptingArrayPtr heights, bool delay)
{
    TerrainData& data = Data(self);
    Heightmap& map = data.GetHeightmap();
    if (heights == nullptr)
        RaiseNullException("heights");
    // Only the total is compared, not each dimension: a 4 by 4 rectangle needs 16 elements in
    // whatever shape. The product is taken in 64 bits, as 65536 * 65536 would wrap to 0 in an int.
    // Inside is tested first and rules out negative sizes, two of which would multiply to a
    // positive number.
    if (!Inside(xBase, yBase, width, height, map.GetWidth(), map.GetHeight()) || int64_t(width) * height > ArrayElements(heights))
        RaiseArgumentException("Trying to access out-of-bounds terrain height information.");
    // Comes after the checks, so an empty rectangle with a base outside the map still raises.
    if (width == 0 || height == 0)
        return;
    map.SetHeights(xBase, yBase, width, height, ArrayData<float>(heights), delay);
    // Trees stand on the ground, so their positions are worked out again once it has moved. With
    // delay this is left out, and a script making many small edits can call
    // RecalculateTreePositions once at the end.
    if (!delay)
        data.GetTreeDatabase().RecalculateTreePositions();
}
void TerrainData_Internal_SetHeights(ScriptingObjectPtr self, int xBase, int yBase, int width, int height,
                                     ScriptingArrayPtr heights)
{
    // The immediate form: the trees follow the new heights before the call returns.
    SetHeights(self, xBase, yBase, width, height, heights, false);
}
void TerrainData_Internal_SetHeightsDelayLOD(ScriptingObjectPtr self, int xBase, int yBase, int width, int height,
                                             ScriptingArrayPtr heights)
{
    // The delayed form: this call does not start the tree recalculation.
    SetHeights(self, xBase, yBase, width, height, heights, true);
}

// ---- Details ----

DetailDatabase& Details(ScriptingObjectPtr self) { return Data(self).GetDetailDatabase(); }
// The waving settings below go straight between script and detail database; this layer neither
// checks nor changes the values.
float TerrainData_get_wavingGrassStrength(ScriptingObjectPtr self) { return Details(self).GetWavingGrassStrength(); }
void TerrainData_set_wavingGrassStrength(ScriptingObjectPtr self, float v) { Details(self).SetWavingGrassStrength(v); }
float TerrainData_get_wavingGrassAmount(ScriptingObjectPtr self) { return Details(self).GetWavingGrassAmount(); }
void TerrainData_set_wavingGrassAmount(ScriptingObjectPtr self, float v) { Details(self).SetWavingGrassAmount(v); }
float TerrainData_get_wavingGrassSpeed(ScriptingObjectPtr self) { return Details(self).GetWavingGrassSpeed(); }
void TerrainData_set_wavingGrassSpeed(ScriptingObjectPtr self, float v) { Details(self).SetWavingGrassSpeed(v); }
void TerrainData_INTERNAL_get_wavingGrassTint(ScriptingObjectPtr self, ColorRGBAf* out)
{
    *out = Details(self).GetWavingGrassTint();
}
void TerrainData_INTERNAL_set_wavingGrassTint(ScriptingObjectPtr self, const ColorRGBAf* tint)
{
    // Dereferenced at once, so the script's struct need only live as long as the call.
    Details(self).SetWavingGrassTint(*tint);
}
// The detail map is square, so the table binds this one function to detailWidth and detailHeight
// as well.
int TerrainData_get_detailResolution(ScriptingObjectPtr self) { return Details(self).GetResolution(); }
int TerrainData_get_detailResolutionPerPatch(ScriptingObjectPtr self) { return Details(self).GetPatchSamples(); }
void TerrainData_SetDetailResolution(ScriptingObjectPtr self, int resolution, int perPatch)
{
    // Resolution and samples per patch are set in one call, so the database gets both together and
    // is not left between an old and a new value.
    Details(self).SetDetailResolution(resolution, perPatch);
}
void TerrainData_ResetDirtyDetails(ScriptingObjectPtr self) { Details(self).ResetDirtyDetails(); }
void TerrainData_RefreshPrototypes(ScriptingObjectPtr self)
{
    // Details and trees both take their looks from prefabs and are refreshed together; the splat
    // prototypes are not touched by this call.
    Details(self).RefreshPrototypes();
    Data(self).GetTreeDatabase().RefreshPrototypes();
}
ScriptingArrayPtr TerrainData_get_detailPrototypes(ScriptingObjectPtr self)
{
    // A snapshot: changing the returned records has no effect until the array is assigned through
    // set_detailPrototypes.
    return RecordsToScript(Details(self).GetDetailPrototypes(), "DetailPrototype");
}
void TerrainData_set_detailPrototypes(ScriptingObjectPtr self, ScriptingArrayPtr prototypes)
{
    DetailDatabase& details = Details(self);
    // The conversion finishes before the setter is entered, so the database swaps its list in one
    // step and does not see a half-read one.
    details.SetDetailPrototypes(RecordsFromScript<DetailPrototype>(prototypes, "DetailPrototype"));
}
ScriptingArrayPtr TerrainData_GetSupportedLayers(ScriptingObjectPtr self, int xBase, int yBase, int width, int height)
{
    DetailDatabase& details = Details(self);
    // Two passes over the same rectangle: the first, with a null buffer, only counts, and the
    // second fills an array of exactly that size. The arguments of both must stay the same, or the
    // second could write more than was counted.
    const int count = details.GetSupportedLayers(xBase, yBase, width, height, nullptr);
    ScriptingArrayPtr array = CreateScriptingArray(mono_get_int32_class(), sizeof(int), count);
    if (count > 0)
        details.GetSupportedLayers(xBase, yBase, width, height, ArrayData<int>(array));
    return array;
}

// Detail rectangles lie inside the detail resolution.
void CheckDetailRectangle(const DetailDatabase& details, int xBase, int yBase, int width, int height)
{
    // One resolution serves both axes as the detail map is square. With resolution 512, base 500
    // and width 12 just fit, and width 13 raises.
    if (!Inside(xBase, yBase, width, height, details.GetResolution(), details.GetResolution()))
        RaiseArgumentException("Trying to access out-of-bounds terrain detail information.");
}
ScriptingArrayPtr TerrainData_GetDetailLayer(ScriptingObjectPtr self, int xBase, int yBase, int width, int height, int layer)
{
    DetailDatabase& details = Details(self);
    // Cells past the detail grid are left at 0, as cells without the layer are.
    if (width < 0 || height < 0)
        RaiseArgumentException("Trying to access out-of-bounds terrain detail information.");
    // A new managed array is all zero, which gives the cells GetLayer does not write their value.
    // That is why only a negative size raises here, while the base may lie outside the grid.
    ScriptingArrayPtr array = CreateScriptingArray2D(mono_get_int32_class(), height, width);
    if (width > 0 && height > 0)
        details.GetLayer(xBase, yBase, width, height, layer, ArrayData<int>(array));
    return array;
}
void TerrainData_Internal_SetDetailLayer(ScriptingObjectPtr self, int xBase, int yBase, int width, int height, int layer,
                                         ScriptingArrayPtr counts)
{
    DetailDatabase& details = Details(self);
    if (counts == nullptr)
        RaiseNullException("details");
    // Stricter than reading: the whole rectangle must lie in the grid. It also rules out negative
    // sizes before the product below is formed.
    CheckDetailRectangle(details, xBase, yBase, width, height);
    if (int64_t(width) * height > ArrayElements(counts))
        RaiseArgumentException("Trying to access out-of-bounds terrain detail information.");
    // With three prototypes the layers 0 to 2 are accepted. The negative test comes first because
    // the cast to size_t would turn -1 into a huge number.
    if (layer < 0 || size_t(layer) >= details.GetDetailPrototypes().size())
        RaiseArgumentException("Detail index out of bounds in DetailDatabase.SetLayers");
    // An empty rectangle ends here without a write, but only after its arguments have been checked
    // like those of a full one.
    if (width > 0 && height > 0)
        details.SetLayers(xBase, yBase, width, height, layer, ArrayData<int>(counts));
}
void TerrainData_RemoveDetailPrototype(ScriptingObjectPtr self, int index) { Details(self).RemoveDetailPrototype(index); }

// ---- Trees ----

TreeDatabase& Trees(ScriptingObjectPtr self) { return Data(self).GetTreeDatabase(); }
ScriptingArrayPtr TerrainData_get_treeInstances(ScriptingObjectPtr self)
{
    const std::vector<TreeInstance>& trees = Trees(self).GetInstances();
    // TreeInstance is a struct on the script side too, so the array holds the records themselves,
    // with the native size as element size.
    ScriptingArrayPtr array = CreateScriptingArray(EngineClass("TreeInstance"), sizeof(TreeInstance), int(trees.size()));
    // One raw copy of the whole block, which is right only while the managed and native structs
    // have the same layout. A field added to one must be added to the other in the same place.
    if (!trees.empty())
        std::memcpy(ArrayData<TreeInstance>(array), trees.data(), trees.size() * sizeof(TreeInstance));
    return array;
}
void TerrainData_set_treeInstances(ScriptingObjectPtr self, ScriptingArrayPtr array)
{
    TreeDatabase& trees = Trees(self);
    // Null raises here, unlike the prototype lists, where it means an empty list. To remove all
    // trees a script passes an empty array.
    if (array == nullptr)
        RaiseNullException("treeInstances");
    const int count = GetScriptingArrayLength(array);
    // Replaces the whole list; the trees are copied out of the managed array, so later changes to
    // it do not reach the terrain.
    trees.GetInstances().assign(ArrayData<TreeInstance>(array), ArrayData<TreeInstance>(array) + count);
    // The list was written directly through GetInstances, past the database's own methods, so the
    // database must be told to bring itself up to date.
    trees.UpdateTreeInstances();
}
ScriptingArrayPtr TerrainData_get_treePrototypes(ScriptingObjectPtr self)
{
    // New objects on each call, as for the detail prototypes: edits count only once the array is
    // assigned back.
    return RecordsToScript(Trees(self).GetTreePrototypes(), "TreePrototype");
}
void TerrainData_set_treePrototypes(ScriptingObjectPtr self, ScriptingArrayPtr prototypes)
{
    TreeDatabase& trees = Trees(self);
    // Tree instances refer to this list by index, so a new order or a shorter list changes which
    // prefab a tree stands for. TerrainCollider passes over trees whose index falls outside it.
    trees.SetTreePrototypes(RecordsFromScript<TreePrototype>(prototypes, "TreePrototype"));
}
void TerrainData_RemoveTreePrototype(ScriptingObjectPtr self, int index) { Trees(self).RemoveTreePrototype(index); }
// The counterpart of Internal_SetHeightsDelayLOD, which leaves the trees where they were.
void TerrainData_RecalculateTreePositions(ScriptingObjectPtr self) { Trees(self).RecalculateTreePositions(); }
// Answers without building the managed copy of all trees that get_treeInstances would make.
bool TerrainData_HasTreeInstances(ScriptingObjectPtr self) { return !Trees(self).GetInstances().empty(); }
// Adds a single tree without the copy in and out of the whole list that the treeInstances property
// needs.
void TerrainData_INTERNAL_CALL_AddTree(ScriptingObjectPtr self, const TreeInstance* tree) { Trees(self).AddTree(*tree); }
int TerrainData_INTERNAL_CALL_RemoveTrees(ScriptingObjectPtr self, const Vector2f* position, float radius, int prototype)
{
    return Trees(self).RemoveTrees(*position, radius, prototype);
}

// ---- Splat maps ----

SplatDatabase& Splats(ScriptingObjectPtr self) { return Data(self).GetSplatDatabase(); }
int TerrainData_get_alphamapLayers(ScriptingObjectPtr self) { return Splats(self).GetLayerCount(); }
void CheckAlphamapRectangle(SplatDatabase& splats, int x, int y, int width, int height)
{
    // Alphamaps are square, so one resolution bounds both axes. Reading and writing share this
    // check and its message.
    if (!Inside(x, y, width, height, splats.GetAlphamapResolution(), splats.GetAlphamapResolution()))
        RaiseArgumentException("Invalid argument for GetAlphaMaps");
}
ScriptingArrayPtr TerrainData_GetAlphamaps(ScriptingObjectPtr self, int x, int y, int width, int height)
{
    SplatDatabase& splats = Splats(self);
    CheckAlphamapRectangle(splats, x, y, width, height);
    const int layers = splats.GetLayerCount();
    // Row, column, layer, with the layer running fastest: in a map 2 wide with 3 layers, row 0,
    // column 1, layer 2 is the flat element (0 * 2 + 1) * 3 + 2 = 5.
    ScriptingArrayPtr array = CreateScriptingArray3D(mono_get_single_class(), height, width, layers);
    // A terrain without layers gives an array whose last dimension is 0, and there is nothing to
    // fill.
    if (width > 0 && height > 0 && layers > 0)
        splats.GetAlphamaps(x, y, width, height, ArrayData<float>(array));
    return array;
}
void TerrainData_Internal_SetAlphamaps(ScriptingObjectPtr self, int x, int y, int width, int height, ScriptingArrayPtr map)
{
    SplatDatabase& splats = Splats(self);
    if (map == nullptr)
        RaiseNullException("map");
    // Must come before the element count below, which relies on width and height not being
    // negative.
    CheckAlphamapRectangle(splats, x, y, width, height);
    // One weight per layer for each point: 64 by 64 with 4 layers needs 16384 floats. The count
    // uses the terrain's layers, not the array's third dimension, so an array made for fewer
    // layers is too short and raises.
    if (int64_t(width) * height * splats.GetLayerCount() > ArrayElements(map))
        RaiseArgumentException("Invalid argument for GetAlphaMaps");
    if (width > 0 && height > 0 && splats.GetLayerCount() > 0)
        splats.SetAlphamaps(x, y, width, height, ArrayData<float>(map));
}
// Bound to alphamapWidth and alphamapHeight too, since the map is square.
int TerrainData_get_alphamapResolution(ScriptingObjectPtr self) { return Splats(self).GetAlphamapResolution(); }
void TerrainData_set_alphamapResolution(ScriptingObjectPtr self, int value) { Splats(self).SetAlphamapResolution(value); }
int TerrainData_get_baseMapResolution(ScriptingObjectPtr self) { return Splats(self).GetBaseMapResolution(); }
void TerrainData_set_baseMapResolution(ScriptingObjectPtr self, int value) { Splats(self).SetBaseMapResolution(value); }
// The same step TerrainData takes at the end of a load that did not go through the loading thread.
void TerrainData_RecalculateBasemapIfDirty(ScriptingObjectPtr self) { Splats(self).RecalculateBasemapIfDirty(); }
void TerrainData_SetBasemapDirty(ScriptingObjectPtr self, bool dirty) { Splats(self).SetBasemapDirty(dirty); }
ScriptingObjectPtr TerrainData_GetAlphamapTexture(ScriptingObjectPtr self, int index)
{
    SplatDatabase& splats = Splats(self);
    // The limit is the number of textures, not of layers: with 2 textures the indices 0 and 1 are
    // accepted.
    if (index < 0 || index >= splats.GetAlphaTextureCount())
        RaiseArgumentException("Invalid alphamap index %d", index);
    return ObjectToScriptingObject(splats.GetAlphaTexture(index));
}
int TerrainData_get_alphamapTextureCount(ScriptingObjectPtr self) { return Splats(self).GetAlphaTextureCount(); }
ScriptingArrayPtr TerrainData_get_splatPrototypes(ScriptingObjectPtr self)
{
    // Textures and normal maps appear as references to the assets, while tile size and offset are
    // copied values; changing the latter needs the array assigned back.
    return RecordsToScript(Splats(self).GetSplatPrototypes(), "SplatPrototype");
}
void TerrainData_set_splatPrototypes(ScriptingObjectPtr self, ScriptingArrayPtr prototypes)
{
    SplatDatabase& splats = Splats(self);
    // A null element raises during the conversion, before the database's setter runs, so the old
    // layers stay in use.
    splats.SetSplatPrototypes(RecordsFromScript<SplatPrototype>(prototypes, "SplatPrototype"));
}

// Ties each script method's name to its function. The name carries no argument types, so a
// signature changed on one side must be changed by hand on the other. Some functions appear under
// several names: heightmap width doubles as resolution, and the detail and alphamap resolutions
// double as width and height.
const InternalCallEntry kTerrainDataCalls[] = {
    NORVA_BINDING("NorvaEngine.TerrainData::Internal_Create", TerrainData_Internal_Create),
    NORVA_BINDING("NorvaEngine.TerrainData::AddUser", TerrainData_AddUser),
    NORVA_BINDING("NorvaEngine.TerrainData::RemoveUser", TerrainData_RemoveUser),
    NORVA_BINDING("NorvaEngine.TerrainData::get_heightmapWidth", TerrainData_get_heightmapWidth),
    NORVA_BINDING("NorvaEngine.TerrainData::get_heightmapHeight", TerrainData_get_heightmapHeight),
    NORVA_BINDING("NorvaEngine.TerrainData::get_heightmapResolution", TerrainData_get_heightmapWidth),
    NORVA_BINDING("NorvaEngine.TerrainData::set_heightmapResolution", TerrainData_set_heightmapResolution),
    NORVA_BINDING("NorvaEngine.TerrainData::INTERNAL_get_heightmapScale", TerrainData_INTERNAL_get_heightmapScale),
    NORVA_BINDING("NorvaEngine.TerrainData::INTERNAL_get_size", TerrainData_INTERNAL_get_size),
    NORVA_BINDING("NorvaEngine.TerrainData::INTERNAL_set_size", TerrainData_INTERNAL_set_size),
    NORVA_BINDING("NorvaEngine.TerrainData::GetHeight", TerrainData_GetHeight),
    NORVA_BINDING("NorvaEngine.TerrainData::GetInterpolatedHeight", TerrainData_GetInterpolatedHeight),
    NORVA_BINDING("NorvaEngine.TerrainData::GetHeights", TerrainData_GetHeights),
    NORVA_BINDING("NorvaEngine.TerrainData::Internal_SetHeights", TerrainData_Internal_SetHeights),
    NORVA_BINDING("NorvaEngine.TerrainData::Internal_SetHeightsDelayLOD", TerrainData_Internal_SetHeightsDelayLOD),
    NORVA_BINDING("NorvaEngine.TerrainData::GetSteepness", TerrainData_GetSteepness),
    NORVA_BINDING("NorvaEngine.TerrainData::INTERNAL_CALL_GetInterpolatedNormal",
                  TerrainData_INTERNAL_CALL_GetInterpolatedNormal),
    NORVA_BINDING("NorvaEngine.TerrainData::GetAdjustedSize", TerrainData_GetAdjustedSize),
    NORVA_BINDING("NorvaEngine.TerrainData::get_wavingGrassStrength", TerrainData_get_wavingGrassStrength),
    NORVA_BINDING("NorvaEngine.TerrainData::set_wavingGrassStrength", TerrainData_set_wavingGrassStrength),
    NORVA_BINDING("NorvaEngine.TerrainData::get_wavingGrassAmount", TerrainData_get_wavingGrassAmount),
    NORVA_BINDING("NorvaEngine.TerrainData::set_wavingGrassAmount", TerrainData_set_wavingGrassAmount),
    NORVA_BINDING("NorvaEngine.TerrainData::get_wavingGrassSpeed", TerrainData_get_wavingGrassSpeed),
    NORVA_BINDING("NorvaEngine.TerrainData::set_wavingGrassSpeed", TerrainData_set_wavingGrassSpeed),
    NORVA_BINDING("NorvaEngine.TerrainData::INTERNAL_get_wavingGrassTint", TerrainData_INTERNAL_get_wavingGrassTint),
    NORVA_BINDING("NorvaEngine.TerrainData::INTERNAL_set_wavingGrassTint", TerrainData_INTERNAL_set_wavingGrassTint),
    NORVA_BINDING("NorvaEngine.TerrainData::get_detailWidth", TerrainData_get_detailResolution),
    NORVA_BINDING("NorvaEngine.TerrainData::get_detailHeight", TerrainData_get_detailResolution),
    NORVA_BINDING("NorvaEngine.TerrainData::get_detailResolution", TerrainData_get_detailResolution),
    NORVA_BINDING("NorvaEngine.TerrainData::get_detailResolutionPerPatch", TerrainData_get_detailResolutionPerPatch),
    NORVA_BINDING("NorvaEngine.TerrainData::SetDetailResolution", TerrainData_SetDetailResolution),
    NORVA_BINDING("NorvaEngine.TerrainData::ResetDirtyDetails", TerrainData_ResetDirtyDetails),
    NORVA_BINDING("NorvaEngine.TerrainData::RefreshPrototypes", TerrainData_RefreshPrototypes),
    NORVA_BINDING("NorvaEngine.TerrainData::get_detailPrototypes", TerrainData_get_detailPrototypes),
    NORVA_BINDING("NorvaEngine.TerrainData::set_detailPrototypes", TerrainData_set_detailPrototypes),
    NORVA_BINDING("NorvaEngine.TerrainData::GetSupportedLayers", TerrainData_GetSupportedLayers),
    NORVA_BINDING("NorvaEngine.TerrainData::GetDetailLayer", TerrainData_GetDetailLayer),
    NORVA_BINDING("NorvaEngine.TerrainData::Internal_SetDetailLayer", TerrainData_Internal_SetDetailLayer),
    NORVA_BINDING("NorvaEngine.TerrainData::RemoveDetailPrototype", TerrainData_RemoveDetailPrototype),
    NORVA_BINDING("NorvaEngine.TerrainData::get_treeInstances", TerrainData_get_treeInstances),
    NORVA_BINDING("NorvaEngine.TerrainData::set_treeInstances", TerrainData_set_treeInstances),
    NORVA_BINDING("NorvaEngine.TerrainData::get_treePrototypes", TerrainData_get_treePrototypes),
    NORVA_BINDING("NorvaEngine.TerrainData::set_treePrototypes", TerrainData_set_treePrototypes),
    NORVA_BINDING("NorvaEngine.TerrainData::RemoveTreePrototype", TerrainData_RemoveTreePrototype),
    NORVA_BINDING("NorvaEngine.TerrainData::RecalculateTreePositions", TerrainData_RecalculateTreePositions),
    NORVA_BINDING("NorvaEngine.TerrainData::HasTreeInstances", TerrainData_HasTreeInstances),
    NORVA_BINDING("NorvaEngine.TerrainData::INTERNAL_CALL_AddTree", TerrainData_INTERNAL_CALL_AddTree),
    NORVA_BINDING("NorvaEngine.TerrainData::INTERNAL_CALL_RemoveTrees", TerrainData_INTERNAL_CALL_RemoveTrees),
    NORVA_BINDING("NorvaEngine.TerrainData::get_alphamapLayers", TerrainData_get_alphamapLayers),
    NORVA_BINDING("NorvaEngine.TerrainData::GetAlphamaps", TerrainData_GetAlphamaps),
    NORVA_BINDING("NorvaEngine.TerrainData::Internal_SetAlphamaps", TerrainData_Internal_SetAlphamaps),
    NORVA_BINDING("NorvaEngine.TerrainData::get_alphamapResolution", TerrainData_get_alphamapResolution),
    NORVA_BINDING("NorvaEngine.TerrainData::get_alphamapWidth", TerrainData_get_alphamapResolution),
    NORVA_BINDING("NorvaEngine.TerrainData::get_alphamapHeight", TerrainData_get_alphamapResolution),
    NORVA_BINDING("NorvaEngine.TerrainData::set_alphamapResolution", TerrainData_set_alphamapResolution),
    NORVA_BINDING("NorvaEngine.TerrainData::get_baseMapResolution", TerrainData_get_baseMapResolution),
    NORVA_BINDING("NorvaEngine.TerrainData::set_baseMapResolution", TerrainData_set_baseMapResolution),
    NORVA_BINDING("NorvaEngine.TerrainData::RecalculateBasemapIfDirty", TerrainData_RecalculateBasemapIfDirty),
    NORVA_BINDING("NorvaEngine.TerrainData::SetBasemapDirty", TerrainData_SetBasemapDirty),
    NORVA_BINDING("NorvaEngine.TerrainData::GetAlphamapTexture", TerrainData_GetAlphamapTexture),
    NORVA_BINDING("NorvaEngine.TerrainData::get_alphamapTextureCount", TerrainData_get_alphamapTextureCount),
    NORVA_BINDING("NorvaEngine.TerrainData::get_splatPrototypes", TerrainData_get_splatPrototypes),
    NORVA_BINDING("NorvaEngine.TerrainData::set_splatPrototypes", TerrainData_set_splatPrototypes),
};
}

// A view of the constant table above, which lasts as long as the program, so the caller may keep
// it and frees nothing. The length comes from the array itself; a new entry needs no count
// changed.
std::span<const InternalCallEntry> GetTerrainDataInternalCalls() { return kTerrainDataCalls; }
