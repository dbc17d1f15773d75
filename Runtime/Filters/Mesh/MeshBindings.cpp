// "NorvaEngine.Graphics" immediate mesh draws with the pass that scripts set
// last and the mesh draws queued for a frame's cameras, and the calls of "NorvaEngine.Mesh": creation, channel arrays copied in
// and out (refused on meshes that are not readable), indices, strips, skin and
// blend-shape names.
#include "Runtime/Filters/Mesh/MeshBindings.h"

#include <cstring>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

namespace
{
// The channels of the current pass; false (and the error) when no pass is set or
// its material is gone.
bool CurrentPassChannels(ChannelAssigns& channels)
{
    // The pass keeps its material as an instance ID, not a pointer, so a material destroyed since
    // the pass was set is noticed here: ID 0 or an ID that no longer resolves counts as no pass.
    const CurrentPassMaterial& pass = GetCurrentPassMaterial();
    if (!pass.hasChannels || pass.materialInstanceID == 0 || DereferencePPtr(pass.materialInstanceID) == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return false;
    }
    // The output is written only on success, so a caller must return on false before it reads its
    // channels variable.
    channels = pass.channels;
    return true;
}

// Draws at once with the channels of the current pass, placing the mesh by position and rotation.
// The pass is looked up first, so with no pass set the call logs and returns without ever touching
// the mesh reference.
void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1(ScriptingObjectPtr mesh, const Vector3f* position,
                                                         const Quaternionf* rotation, int materialIndex)
{
    ChannelAssigns channels;
    if (!CurrentPassChannels(channels))
        return;
    // A null or destroyed mesh raises here, so the dereference is reached only with a live mesh.
    Mesh& target = *ScriptingObjectToObjectOrRaise<Mesh>(mesh);
    DrawMeshWithPositionRotation(channels, target, *position, *rotation, materialIndex);
}

// Same order as the position and rotation form, pass first and mesh second, but the caller's whole
// matrix is used, so it can carry scale as well.
void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2(ScriptingObjectPtr mesh, const Matrix4x4f* matrix, int materialIndex)
{
    ChannelAssigns channels;
    if (!CurrentPassChannels(channels))
        return;
    Mesh& target = *ScriptingObjectToObjectOrRaise<Mesh>(mesh);
    DrawMeshWithMatrix(channels, target, *matrix, materialIndex);
}

// Queued for this frame's cameras (or the one given); the block's entries are
// copied now, so later changes to it leave this draw alone. The camera, mesh and
// material convert without raising: another class or a dead object is null.
void QueueMeshDraw(const Matrix4x4f& matrix, int layer, int submeshIndex, int castShadows, int receiveShadows,
                   ScriptingObjectPtr properties, ScriptingObjectPtr material, ScriptingObjectPtr mesh, ScriptingObjectPtr camera)
{
    // The managed side passes the shadow switches as ints, and any non-zero value turns one on. A
    // null camera is passed through as it is and stands for all of the frame's cameras.
    MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
        matrix, ScriptingObjectToObject<Mesh>(mesh), ScriptingObjectToObject<Material>(material), layer, castShadows != 0,
        receiveShadows != 0, submeshIndex, ScriptingObjectToObject<Camera>(camera));
    // The property block is not an engine object with an instance ID, so its native pointer is
    // taken straight from the wrapper. A null managed reference gives a null block, and the draw
    // then goes without overrides.
    const MaterialPropertyBlock* block =
        properties != nullptr ? static_cast<const MaterialPropertyBlock*>(GetWrapperNativePointer(properties)) : nullptr;
    if (block != nullptr)
        renderer->SetPropertyBlock(*block);
}

// Scripts hand over the plain values in one argument record and the object references beside it.
// This form only builds the matrix and leaves the rest to QueueMeshDraw.
void Graphics_Internal_DrawMeshTR(const DrawMeshTRArguments* arguments, ScriptingObjectPtr properties,
                                  ScriptingObjectPtr material, ScriptingObjectPtr mesh, ScriptingObjectPtr camera)
{
    Matrix4x4f matrix;
    // Only translation and rotation go in; a draw that needs scale has to come through the matrix
    // form.
    matrix.SetTR(arguments->position, arguments->rotation);
    QueueMeshDraw(matrix, arguments->layer, arguments->submeshIndex, arguments->castShadows, arguments->receiveShadows,
                  properties, material, mesh, camera);
}

// The record already holds the matrix, so nothing is derived and the fields go on to QueueMeshDraw
// in its parameter order. The layer comes before the sub-mesh index, and as both are ints the
// compiler would not catch a swap.
void Graphics_Internal_DrawMeshMatrix(const DrawMeshMatrixArguments* arguments, ScriptingObjectPtr properties,
                                      ScriptingObjectPtr material, ScriptingObjectPtr mesh, ScriptingObjectPtr camera)
{
    QueueMeshDraw(arguments->matrix, arguments->layer, arguments->submeshIndex, arguments->castShadows, arguments->receiveShadows,
                  properties, material, mesh, camera);
}

// Builds the strip natively first, because its length is known only afterwards, and then copies it
// into a managed int array. A sub-mesh without triangles gives an empty array, not null.
ScriptingArrayPtr Mesh_GetTriangleStrip(ScriptingObjectPtr self, int subMesh)
{
    const Mesh& mesh = *ScriptingObjectToObjectOrRaise<Mesh>(self);
    TriangleIndices32 strip;
    GetSubMeshTriangleStrip(mesh, uint32_t(subMesh), strip);
    ScriptingArrayPtr array = CreateScriptingArray(mono_get_int32_class(), sizeof(int32_t), int(strip.size()));
    // Element 0 does not exist in an empty array, so its address is asked for only when there is
    // something to copy. The unsigned indices and the managed ints are both 4 bytes wide: a strip
    // of 5 indices copies 20 bytes.
    if (!strip.empty())
        std::memcpy(GetScriptingArrayElementAddressSized(array, 0, sizeof(int32_t)), strip.data(),
                    strip.size() * sizeof(int32_t));
    return array;
}

// A null strip stores no triangles.
void Mesh_SetTriangleStrip(ScriptingObjectPtr self, ScriptingArrayPtr triangles, int subMesh)
{
    // The mesh is resolved before the array is looked at, so a dead mesh raises whatever the strip
    // holds.
    Mesh& mesh = *ScriptingObjectToObjectOrRaise<Mesh>(self);
    const int count = GetScriptingArrayLengthOrZero(triangles);
    // The pointer leads into the managed array itself and is used only during this call. With a
    // count of 0 it stays null, which covers a null array and an empty one alike.
    const uint32_t* strip =
        count != 0 ? static_cast<const uint32_t*>(GetScriptingArrayElementAddressSized(triangles, 0, sizeof(int32_t))) : nullptr;
    SetSubMeshTriangleStrip(mesh, strip, count, uint32_t(subMesh));
}

// The shared way from a managed self to its mesh. It raises instead of returning null, which is
// why callers use the reference without a check.
Mesh& MeshOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Mesh>(self); }

// The gate of the array calls: a mesh whose data went to the device only.
Mesh* ReadableMeshOrLog(ScriptingObjectPtr self, const char* what)
{
    // Two failures are told apart here: a null or destroyed mesh raises, while a live mesh that
    // scripts may not read only logs and gives null.
    Mesh& mesh = MeshOf(self);
    if (mesh.CanAccessFromScript())
        return &mesh;
    // The caller's text is used as the format string and must hold exactly one %s, which takes the
    // mesh name.
    ErrorString(FormatString(what, mesh.GetName()));
    return nullptr;
}

// Copies a native vector into a new managed array byte for byte. The element size is that of T, so
// T must have the same layout as the managed class passed with it; nothing here checks that.
template<class T>
ScriptingArrayPtr NewArray(ScriptingClassPtr klass, const std::vector<T>& items)
{
    ScriptingArrayPtr array = CreateScriptingArray(klass, int(sizeof(T)), int(items.size()));
    if (!items.empty())
        std::memcpy(GetScriptingArrayElementAddressSized(array, 0, int(sizeof(T))), items.data(), items.size() * sizeof(T));
    return array;
}

// Gives a typed view of a managed array without copying it, and sets count in every case. A null
// or empty array gives count 0 and a null pointer, so callers must go by count and must not keep
// the pointer after the call.
template<class T>
const T* ArrayData(ScriptingArrayPtr array, int& count)
{
    count = GetScriptingArrayLengthOrZero(array);
    return count != 0 ? static_cast<const T*>(GetScriptingArrayElementAddressSized(array, 0, int(sizeof(T)))) : nullptr;
}

// A channel copied out: vertex-count elements, or an empty array when absent.
// The channel is written straight into the new managed array.
template<class T>
ScriptingArrayPtr GetChannelArray(ScriptingObjectPtr self, const char* refusal, ScriptingClassPtr klass,
                                  bool (*get)(const Mesh&, T*))
{
    // A refused mesh takes the same way out as a mesh without vertices: count becomes 0 and the
    // script receives an empty array after the logged error, never null.
    Mesh* mesh = ReadableMeshOrLog(self, refusal);
    const int count = mesh != nullptr ? int(mesh->GetVertexCount()) : 0;
    if (count == 0)
        return CreateScriptingArray(klass, int(sizeof(T)), 0);
    // Every element is written, or the array is dropped.
    ScriptingArrayPtr array = CreateScriptingArrayForOverwrite(klass, int(sizeof(T)), count);
    // The getter returns false when the mesh lacks the channel. The array, already sized for the
    // vertex count, is then given up for one of length 0: a mesh of 24 vertices without normals
    // gives 0 elements, not 24 unset ones.
    if (!get(*mesh, static_cast<T*>(GetScriptingArrayElementAddressSized(array, 0, int(sizeof(T))))))
        return CreateScriptingArray(klass, int(sizeof(T)), 0);
    return array;
}

// The managed classes are looked up through the scripting manager on each call, so no class
// pointer is cached in this module.
const CommonScriptingClasses& Classes() { return GetScriptingManager().GetCommonClasses(); }

// Makes the native half of a managed Mesh that already exists. The mesh gets its instance ID and
// its default state first, is then tied to the wrapper, and awakes last, so the awake runs on a
// complete and connected object.
void Mesh_Internal_Create(ScriptingObjectPtr mono)
{
    Mesh* mesh = static_cast<Mesh*>(NewObjectForFactory<Mesh>(kMemBaseObject, kCreateObjectDefault));
    AllocateAndAssignInstanceID(mesh);
    mesh->Reset();
    ConnectScriptingWrapperToObject(mono, mesh);
    mesh->AwakeFromLoad(kInstantiateOrStateChangeAwake);
}

// Clears without asking whether the mesh is readable; the flag is handed on unchanged.
void Mesh_Clear(ScriptingObjectPtr self, bool keepVertexLayout) { MeshOf(self).Clear(keepVertexLayout); }
// One function serves two managed properties, get_isReadable and get_canAccess, so a change here
// changes both. It tests the same condition as the gate of the array calls but logs nothing.
bool Mesh_Get_isReadable(ScriptingObjectPtr self) { return MeshOf(self).CanAccessFromScript(); }

// The pattern of the channel getters: a lambda without captures turns into the plain function
// pointer that GetChannelArray takes. A lambda that captured something would not convert.
ScriptingArrayPtr Mesh_Get_vertices(ScriptingObjectPtr self)
{
    return GetChannelArray<Vector3f>(self, "Not allowed to access vertices on mesh '%s'", Classes().vector3,
                                     [](const Mesh& m, Vector3f* out) { return m.GetVertices(out); });
}

// The pattern of the channel setters. A null array is not refused here: it reaches the mesh as a
// null pointer with count 0, just as an empty array does.
void Mesh_Set_vertices(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMeshOrLog(self, "Not allowed to access vertices on mesh '%s'"))
    {
        int count;
        const Vector3f* data = ArrayData<Vector3f>(values, count);
        // The element count goes along with the data, and no check against the present vertex
        // count is made at this level.
        mesh->SetVertices(data, uint32_t(count));
    }
}

ScriptingArrayPtr Mesh_Get_normals(ScriptingObjectPtr self)
{
    return GetChannelArray<Vector3f>(self, "Not allowed to access normals on mesh '%s'", Classes().vector3,
                                     [](const Mesh& m, Vector3f* out) { return m.GetNormals(out); });
}

void Mesh_Set_normals(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMeshOrLog(self, "Not allowed to access normals on mesh '%s'"))
    {
        int count;
        const Vector3f* data = ArrayData<Vector3f>(values, count);
        mesh->SetNormals(data, uint32_t(count));
    }
}

// Tangents have four components, so the element type and the managed class both change to the
// four-component vector; the two must be changed together.
ScriptingArrayPtr Mesh_Get_tangents(ScriptingObjectPtr self)
{
    return GetChannelArray<Vector4f>(self, "Not allowed to access tangents on mesh '%s'", Classes().vector4,
                                     [](const Mesh& m, Vector4f* out) { return m.GetTangents(out); });
}

void Mesh_Set_tangents(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMeshOrLog(self, "Not allowed to access tangents on mesh '%s'"))
    {
        int count;
        const Vector4f* data = ArrayData<Vector4f>(values, count);
        mesh->SetTangents(data, uint32_t(count));
    }
}

// The managed uv is set 0 and uv2 is set 1. The setters use the same numbers, so a value written
// through one property is read back through the same one.
ScriptingArrayPtr Mesh_Get_uv(ScriptingObjectPtr self)
{
    return GetChannelArray<Vector2f>(self, "Not allowed to access uv on mesh '%s'", Classes().vector2,
                                     [](const Mesh& m, Vector2f* out) { return m.GetUV(0, out); });
}

ScriptingArrayPtr Mesh_Get_uv2(ScriptingObjectPtr self)
{
    return GetChannelArray<Vector2f>(self, "Not allowed to access uv2 on mesh '%s'", Classes().vector2,
                                     [](const Mesh& m, Vector2f* out) { return m.GetUV(1, out); });
}

// Shared body of the two uv setters. The refusal text comes from the caller so that the log names
// the property the script used.
void SetUvSet(ScriptingObjectPtr self, ScriptingArrayPtr values, int set, const char* refusal)
{
    if (Mesh* mesh = ReadableMeshOrLog(self, refusal))
    {
        int count;
        const Vector2f* data = ArrayData<Vector2f>(values, count);
        mesh->SetUv(set, data, uint32_t(count));
    }
}

void Mesh_Set_uv(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    SetUvSet(self, values, 0, "Not allowed to access uv on mesh '%s'");
}
void Mesh_Set_uv2(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    SetUvSet(self, values, 1, "Not allowed to access uv2 on mesh '%s'");
}

// The float form of the colours. The colors32 pair uses the same refusal text but moves
// ColorRGBA32 elements through its own mesh calls, so each pair needs its own managed class.
ScriptingArrayPtr Mesh_Get_colors(ScriptingObjectPtr self)
{
    return GetChannelArray<ColorRGBAf>(self, "Not allowed to access colors on mesh '%s'", Classes().color,
                                       [](const Mesh& m, ColorRGBAf* out) { return m.GetColors(out); });
}

void Mesh_Set_colors(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMeshOrLog(self, "Not allowed to access colors on mesh '%s'"))
    {
        int count;
        const ColorRGBAf* data = ArrayData<ColorRGBAf>(values, count);
        mesh->SetColors(data, uint32_t(count));
    }
}

ScriptingArrayPtr Mesh_Get_colors32(ScriptingObjectPtr self)
{
    return GetChannelArray<ColorRGBA32>(self, "Not allowed to access colors on mesh '%s'", Classes().color32,
                                        [](const Mesh& m, ColorRGBA32* out) { return m.GetColors32(out); });
}

void Mesh_Set_colors32(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMeshOrLog(self, "Not allowed to access colors on mesh '%s'"))
    {
        int count;
        const ColorRGBA32* data = ArrayData<ColorRGBA32>(values, count);
        mesh->SetColors32(data, uint32_t(count));
    }
}

// Shared by the index getters. They call it even after a refusal, with the list still empty, so a
// script gets an empty array rather than null.
ScriptingArrayPtr IndexArray(const TriangleIndices32& indices)
{
    ScriptingArrayPtr array = CreateScriptingArray(mono_get_int32_class(), sizeof(int32_t), int(indices.size()));
    if (!indices.empty())
        std::memcpy(GetScriptingArrayElementAddressSized(array, 0, sizeof(int32_t)), indices.data(),
                    indices.size() * sizeof(int32_t));
    return array;
}

// Reads the triangles of the mesh as a whole, while GetTriangles takes one sub-mesh.
ScriptingArrayPtr Mesh_Get_triangles(ScriptingObjectPtr self)
{
    TriangleIndices32 triangles;
    if (Mesh* mesh = ReadableMeshOrLog(self, "Not allowed to access triangles on mesh '%s'"))
        mesh->GetTriangles(triangles);
    return IndexArray(triangles);
}

void Mesh_Set_triangles(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMeshOrLog(self, "Not allowed to access triangles on mesh '%s'"))
    {
        int count;
        const uint32_t* data = ArrayData<uint32_t>(values, count);
        // The whole list goes into sub-mesh 0, so the count is brought to 1 first; otherwise the
        // other sub-meshes would stay beside the new list. Setting 6 indices on a mesh of 3
        // sub-meshes leaves one sub-mesh with 2 triangles.
        mesh->SetSubMeshCount(1, true);
        // The stale flag goes with each index write in this module, since collision shapes made
        // from the old triangles no longer match.
        mesh->SetIndices(data, uint32_t(count), 0, kPrimitiveTriangles, kMeshIndicesCollisionStale);
    }
}

ScriptingArrayPtr Mesh_GetTriangles(ScriptingObjectPtr self, int subMesh)
{
    TriangleIndices32 triangles;
    if (Mesh* mesh = ReadableMeshOrLog(self, "Not allowed to call GetTriangles() on mesh '%s'"))
        mesh->GetSubMeshTriangles(triangles, uint32_t(subMesh));
    return IndexArray(triangles);
}

// Replaces one sub-mesh and leaves the sub-mesh count alone, unlike the triangles property. The
// index is passed on as unsigned, so a negative value arrives as a very large one.
void Mesh_SetTriangles(ScriptingObjectPtr self, ScriptingArrayPtr values, int subMesh)
{
    if (Mesh* mesh = ReadableMeshOrLog(self, "Not allowed to call SetTriangles() on mesh '%s'"))
    {
        int count;
        const uint32_t* data = ArrayData<uint32_t>(values, count);
        mesh->SetIndices(data, uint32_t(count), uint32_t(subMesh), kPrimitiveTriangles, kMeshIndicesCollisionStale);
    }
}

// Hands back the indices as GetIndices gives them, whereas GetTriangles asks the mesh for
// triangles.
ScriptingArrayPtr Mesh_GetIndices(ScriptingObjectPtr self, int subMesh)
{
    TriangleIndices32 indices;
    if (Mesh* mesh = ReadableMeshOrLog(self, "Not allowed to call GetIndices() on mesh '%s'"))
        mesh->GetIndices(indices, uint32_t(subMesh));
    return IndexArray(indices);
}

void Mesh_SetIndices(ScriptingObjectPtr self, ScriptingArrayPtr values, int topology, int subMesh)
{
    if (Mesh* mesh = ReadableMeshOrLog(self, "Not allowed to call SetIndices() on mesh '%s'"))
    {
        int count;
        const uint32_t* data = ArrayData<uint32_t>(values, count);
        // The topology is the script's own number, passed on without a check here; the triangle
        // setters pass kPrimitiveTriangles in this place.
        mesh->SetIndices(data, uint32_t(count), uint32_t(subMesh), topology, kMeshIndicesCollisionStale);
    }
}

int Mesh_GetTopology(ScriptingObjectPtr self, int subMesh)
{
    Mesh& mesh = MeshOf(self);
    // One unsigned comparison covers both ends: -1 becomes 4294967295 and fails like any index
    // past the end. The check must come first, as the lookup below is given the index with no
    // further test.
    if (uint32_t(subMesh) >= mesh.GetSubMeshCount())
    {
        ErrorString("Failed getting topology. Submesh index is out of bounds.");
        // The error value 0 is an ordinary int to the script, so only the log shows that the call
        // failed.
        return 0;
    }
    return mesh.GetSubMeshFast(uint32_t(subMesh)).topology;
}

// Uses the mesh's count for scripts, not the GetVertexCount call that sizes the channel arrays.
int Mesh_Get_vertexCount(ScriptingObjectPtr self) { return int(MeshOf(self).GetVertexCountForScripts()); }
int Mesh_Get_subMeshCount(ScriptingObjectPtr self) { return int(MeshOf(self).GetSubMeshCount()); }

void Mesh_Set_subMeshCount(ScriptingObjectPtr self, int count)
{
    Mesh& mesh = MeshOf(self);
    // Without this test the cast below would turn -1 into 4294967295 sub-meshes. Zero is let
    // through.
    if (count < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    mesh.SetSubMeshCount(uint32_t(count), true);
}

// The box is returned through a pointer that the caller provides. Neither bounds call asks whether
// the mesh is readable, whereas recalculating the bounds does.
void Mesh_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* out) { *out = MeshOf(self).GetLocalAABB(); }
void Mesh_INTERNAL_set_bounds(ScriptingObjectPtr self, const AABB* value) { MeshOf(self).SetBounds(*value); }

void Mesh_RecalculateBounds(ScriptingObjectPtr self)
{
    if (Mesh* mesh = ReadableMeshOrLog(self, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh->RecalculateBounds();
}

void Mesh_RecalculateNormals(ScriptingObjectPtr self)
{
    if (Mesh* mesh = ReadableMeshOrLog(self, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh->RecalculateNormals();
}

// Does no work on the mesh, but resolving it still makes a null or destroyed one raise.
void Mesh_Optimize(ScriptingObjectPtr self) { MeshOf(self); }

ScriptingArrayPtr Mesh_Get_boneWeights(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshOf(self);
    // The skin is copied into a temporary vector because NewArray takes one. A mesh without skin
    // gives an empty array.
    return NewArray(Classes().boneWeight, std::vector<BoneInfluence>(mesh.GetSkin().begin(), mesh.GetSkin().end()));
}

// Takes the mesh through MeshOf and not through the readable gate, as the other skin and bind pose
// calls do.
void Mesh_Set_boneWeights(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = MeshOf(self);
    int count;
    const BoneInfluence* data = ArrayData<BoneInfluence>(values, count);
    mesh.SetBoneWeights(data, uint32_t(count));
}

// One matrix for each stored bind pose, copied whole; the length follows the bind poses and not
// the vertex count.
ScriptingArrayPtr Mesh_Get_bindposes(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshOf(self);
    return NewArray(Classes().matrix4x4, std::vector<Matrix4x4f>(mesh.GetBindposes().begin(), mesh.GetBindposes().end()));
}

void Mesh_Set_bindposes(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    int count;
    const Matrix4x4f* data = ArrayData<Matrix4x4f>(values, count);
    MeshOf(self).SetBindposes(data, uint32_t(count));
}

int Mesh_Get_blendShapeCount(ScriptingObjectPtr self) { return MeshOf(self).GetBlendShapeData().GetChannelCount(); }

ScriptingStringPtr Mesh_GetBlendShapeName(ScriptingObjectPtr self, int index)
{
    const BlendShapeData& shapes = MeshOf(self).GetBlendShapeData();
    // With 3 channels the valid indices are 0 to 2. The raise has to leave the function, because
    // the next line uses the index unchecked.
    if (index < 0 || index >= shapes.GetChannelCount())
        RaiseArgumentException("Blend shape data index out of range.");
    return CreateScriptingString(shapes.GetChannelName(index));
}

// The name is turned into a temporary string that lives until the lookup has finished; what the
// lookup returns goes to the script unchanged.
int Mesh_GetBlendShapeIndex(ScriptingObjectPtr self, ICallString name)
{
    return MeshOf(self).GetBlendShapeData().GetChannelIndex(name.ToStdString().c_str());
}

// Turns an ID from a script record into a mesh without raising. ID 0, a dead object and an object
// of another class all give null; the class test is what makes the static cast valid.
Mesh* MeshFromInstanceID(int instanceID)
{
    Object* object = instanceID != 0 ? DereferencePPtr(instanceID) : nullptr;
    return object != nullptr && object->GetClassID() == kClassMesh ? static_cast<Mesh*>(object) : nullptr;
}

ScriptingObjectPtr CombineInstance_InternalGetMesh(int instanceID)
{
    return ObjectToScriptingObject(MeshFromInstanceID(instanceID));
}

// Converts the managed records into native ones and combines them into self. A record whose mesh
// is missing keeps its place with a null mesh, so the native list has the same length and order as
// the script's array.
void Mesh_CombineMeshes(ScriptingObjectPtr self, ScriptingArrayPtr combine, bool mergeSubMeshes, bool useMatrices)
{
    Mesh& mesh = MeshOf(self);
    int count;
    const ScriptingCombineInstance* entries = ArrayData<ScriptingCombineInstance>(combine, count);
    // ArrayData has set count to 0 for a null array, so the vector is then empty, the loop is
    // skipped and the null entries pointer is never read.
    std::vector<MeshCombineInstance> instances(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        instances[size_t(i)].mesh = MeshFromInstanceID(entries[i].meshInstanceID);
        instances[size_t(i)].subMeshIndex = entries[i].subMeshIndex;
        instances[size_t(i)].transform = entries[i].transform;
    }
    CombineMeshes(instances, mesh, mergeSubMeshes, useMatrices);
}

// First half of static batching: makes a new mesh and fills its vertices from all the records. The
// index half is a separate call that receives this mesh back from the script.
ScriptingObjectPtr StaticBatchingUtility_InternalCombineVertices(ScriptingArrayPtr meshes, ICallString meshName)
{
    int count;
    const ScriptingMeshInstance* entries = ArrayData<ScriptingMeshInstance>(meshes, count);
    std::vector<MeshCombineInstance> instances(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        MeshCombineInstance& instance = instances[size_t(i)];
        instance.mesh = MeshFromInstanceID(entries[i].meshInstanceID);
        instance.transform = entries[i].transform;
        // Four floats are copied, and the size is taken from the native field, so both fields must
        // keep the same length.
        std::memcpy(instance.lightmapTilingOffset, entries[i].lightmapTilingOffset, sizeof(instance.lightmapTilingOffset));
    }
    Mesh* combined = static_cast<Mesh*>(NewObjectForFactory<Mesh>(kMemBaseObject, kCreateObjectDefault));
    AllocateAndAssignInstanceID(combined);
    combined->Reset();
    // This mesh has no managed wrapper yet, unlike one made by Internal_Create, so it awakes
    // without one and the wrapper is asked for when the result is returned.
    combined->AwakeFromLoad(kDefaultAwakeFromLoad);
    CombineMeshVertices(instances, meshName.ToUTF8().c_str(), *combined, true);
    return ObjectToScriptingObject(combined);
}

// Second half of static batching: fills in the indices of the combined mesh and closes it to
// scripts.
void StaticBatchingUtility_InternalCombineIndices(ScriptingArrayPtr submeshes, ScriptingObjectPtr combinedMesh)
{
    int count;
    const ScriptingSubMeshInstance* entries = ArrayData<ScriptingSubMeshInstance>(submeshes, count);
    std::vector<MeshCombineInstance> instances(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        MeshCombineInstance& instance = instances[size_t(i)];
        instance.mesh = MeshFromInstanceID(entries[i].meshInstanceID);
        // The vertex offset travels with each record, so a source mesh's indices can be matched to
        // its own part of the shared vertices. If 100 vertices come before it, its index 5 means
        // combined vertex 105.
        instance.vertexOffset = entries[i].vertexOffset;
        instance.subMeshIndex = entries[i].subMeshIndex;
        instance.transform = entries[i].transform;
    }
    // Going through the instance ID makes a null, dead or wrong object come out as null, and the
    // call then ends quietly, where MeshOf would raise.
    Mesh* combined = MeshFromInstanceID(GetInstanceIDFromScriptingWrapper(combinedMesh));
    if (combined == nullptr)
        return;
    CombineMeshIndices(instances, *combined, false, true);
    // Readability is taken away only after the indices are in, and the flags are both set before
    // the awake, so the awake already sees the final state.
    combined->SetIsReadable(false);
    combined->SetKeepIndices(true);
    combined->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// A mesh that scripts may not access is passed over without a log, unlike in the array calls.
void Mesh_MarkDynamic(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshOf(self);
    if (mesh.CanAccessFromScript())
        mesh.MarkDynamic();
}

// A second call after the data was given up finds the mesh no longer accessible and does nothing.
void Mesh_UploadMeshData(ScriptingObjectPtr self, bool markNoLongerReadable)
{
    Mesh& mesh = MeshOf(self);
    if (mesh.CanAccessFromScript())
        mesh.UploadMeshData(markNoLongerReadable);
}

// A null or destroyed mesh raises, so the calls are entered raw.
const InternalCallEntry kMeshInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow1",
                  Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1),
    NORVA_BINDING("NorvaEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2",
                  Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2),
    NORVA_BINDING("NorvaEngine.Graphics::Internal_DrawMeshTR", Graphics_Internal_DrawMeshTR),
    NORVA_BINDING("NorvaEngine.Graphics::Internal_DrawMeshMatrix", Graphics_Internal_DrawMeshMatrix),
    NORVA_BINDING("NorvaEngine.Mesh::GetTriangleStrip", Mesh_GetTriangleStrip),
    NORVA_BINDING("NorvaEngine.Mesh::SetTriangleStrip", Mesh_SetTriangleStrip),
    NORVA_BINDING("NorvaEngine.Mesh::Internal_Create", Mesh_Internal_Create),
    NORVA_BINDING("NorvaEngine.Mesh::Clear", Mesh_Clear),
    NORVA_BINDING("NorvaEngine.Mesh::get_isReadable", Mesh_Get_isReadable),
    NORVA_BINDING("NorvaEngine.Mesh::get_canAccess", Mesh_Get_isReadable),
    NORVA_BINDING("NorvaEngine.Mesh::get_vertices", Mesh_Get_vertices),
    NORVA_BINDING("NorvaEngine.Mesh::set_vertices", Mesh_Set_vertices),
    NORVA_BINDING("NorvaEngine.Mesh::get_normals", Mesh_Get_normals),
    NORVA_BINDING("NorvaEngine.Mesh::set_normals", Mesh_Set_normals),
    NORVA_BINDING("NorvaEngine.Mesh::get_tangents", Mesh_Get_tangents),
    NORVA_BINDING("NorvaEngine.Mesh::set_tangents", Mesh_Set_tangents),
    NORVA_BINDING("NorvaEngine.Mesh::get_uv", Mesh_Get_uv),
    NORVA_BINDING("NorvaEngine.Mesh::set_uv", Mesh_Set_uv),
    NORVA_BINDING("NorvaEngine.Mesh::get_uv2", Mesh_Get_uv2),
    NORVA_BINDING("NorvaEngine.Mesh::set_uv2", Mesh_Set_uv2),
    NORVA_BINDING("NorvaEngine.Mesh::get_colors", Mesh_Get_colors),
    NORVA_BINDING("NorvaEngine.Mesh::set_colors", Mesh_Set_colors),
    NORVA_BINDING("NorvaEngine.Mesh::get_colors32", Mesh_Get_colors32),
    NORVA_BINDING("NorvaEngine.Mesh::set_colors32", Mesh_Set_colors32),
    NORVA_BINDING("NorvaEngine.Mesh::get_triangles", Mesh_Get_triangles),
    NORVA_BINDING("NorvaEngine.Mesh::set_triangles", Mesh_Set_triangles),
    NORVA_BINDING("NorvaEngine.Mesh::GetTriangles", Mesh_GetTriangles),
    NORVA_BINDING("NorvaEngine.Mesh::SetTriangles", Mesh_SetTriangles),
    NORVA_BINDING("NorvaEngine.Mesh::GetIndices", Mesh_GetIndices),
    NORVA_BINDING("NorvaEngine.Mesh::SetIndices", Mesh_SetIndices),
    NORVA_BINDING("NorvaEngine.Mesh::GetTopology", Mesh_GetTopology),
    NORVA_BINDING("NorvaEngine.Mesh::get_vertexCount", Mesh_Get_vertexCount),
    NORVA_BINDING("NorvaEngine.Mesh::get_subMeshCount", Mesh_Get_subMeshCount),
    NORVA_BINDING("NorvaEngine.Mesh::set_subMeshCount", Mesh_Set_subMeshCount),
    NORVA_BINDING("NorvaEngine.Mesh::INTERNAL_get_bounds", Mesh_INTERNAL_get_bounds),
    NORVA_BINDING("NorvaEngine.Mesh::INTERNAL_set_bounds", Mesh_INTERNAL_set_bounds),
    NORVA_BINDING("NorvaEngine.Mesh::RecalculateBounds", Mesh_RecalculateBounds),
    NORVA_BINDING("NorvaEngine.Mesh::RecalculateNormals", Mesh_RecalculateNormals),
    NORVA_BINDING("NorvaEngine.Mesh::Optimize", Mesh_Optimize),
    NORVA_BINDING("NorvaEngine.Mesh::get_boneWeights", Mesh_Get_boneWeights),
    NORVA_BINDING("NorvaEngine.Mesh::set_boneWeights", Mesh_Set_boneWeights),
    NORVA_BINDING("NorvaEngine.Mesh::get_bindposes", Mesh_Get_bindposes),
    NORVA_BINDING("NorvaEngine.Mesh::set_bindposes", Mesh_Set_bindposes),
    NORVA_BINDING("NorvaEngine.Mesh::get_blendShapeCount", Mesh_Get_blendShapeCount),
    NORVA_BINDING("NorvaEngine.Mesh::GetBlendShapeName", Mesh_GetBlendShapeName),
    NORVA_BINDING("NorvaEngine.Mesh::GetBlendShapeIndex", Mesh_GetBlendShapeIndex),
    NORVA_BINDING("NorvaEngine.Mesh::CombineMeshes", Mesh_CombineMeshes),
    NORVA_BINDING("NorvaEngine.CombineInstance::InternalGetMesh", CombineInstance_InternalGetMesh),
    NORVA_BINDING("NorvaEngine.StaticBatchingUtility::InternalCombineVertices", StaticBatchingUtility_InternalCombineVertices),
    NORVA_BINDING("NorvaEngine.StaticBatchingUtility::InternalCombineIndices", StaticBatchingUtility_InternalCombineIndices),
    NORVA_BINDING("NorvaEngine.Mesh::MarkDynamic", Mesh_MarkDynamic),
    NORVA_BINDING("NorvaEngine.Mesh::UploadMeshData", Mesh_UploadMeshData),
};
}

// The span points at a constant table with static lifetime, so the caller may keep it. A new call
// becomes visible to scripts only through an entry in that table.
std::span<const InternalCallEntry> GetMeshInternalCalls() { return kMeshInternalCalls; }

void GetSubMeshTriangleStrip(const Mesh& mesh, uint32_t subMesh, TriangleIndices32& strip)
{
    TriangleIndices32 triangles;
    mesh.GetSubMeshTriangles(triangles, subMesh);
    // Cleared before the test, so a caller that reuses its list does not keep an old strip when
    // the sub-mesh has no triangles.
    strip.clear();
    if (!triangles.empty())
        Stripify(triangles.data(), int(triangles.size()), strip);
}

bool SetSubMeshTriangleStrip(Mesh& mesh, const uint32_t* strip, int count, uint32_t subMesh)
{
    TriangleIndices32 triangles;
    // The mesh stores a plain triangle list, so the strip is expanded first: a strip 0 1 2 3
    // stands for two triangles and becomes 6 indices. Reading it back builds a new strip, which
    // need not equal the one given.
    StripToTriangles(strip, count, triangles);
    return mesh.SetIndices(triangles.empty() ? nullptr : triangles.data(), uint32_t(triangles.size()), subMesh,
                           kPrimitiveTriangles, kMeshIndicesCollisionStale);
}
