// Internal calls of the managed Renderer, SkinnedMeshRenderer and MeshFilter:
// enabling, shadows, materials (shared and renderer-owned copies), static
// batching, matrices and bounds, lightmaps and probes, the property block,
// sorting, the immediate draw, bones and blend-shape weights, and the filter's mesh.
#include <algorithm>
#include <vector>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
// RendererOf, SkinOf and FilterOf turn the managed this into the native object, and the calls
// below start with one of them. The OrRaise conversion is what lets them dereference straight
// away: a wrapper that yields no object of the class ends the call in a managed exception before
// native state is touched. The reference belongs to the engine, so use it within the call and do
// not keep it.
Renderer& RendererOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Renderer>(self); }
SkinnedMeshRenderer& SkinOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<SkinnedMeshRenderer>(self); }
MeshFilter& FilterOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<MeshFilter>(self); }

// Turns an engine object into its managed counterpart. The getters below hand it whatever their
// lookup returned, without a null test of their own, so an unset or unresolved reference goes
// through here too.
ScriptingObjectPtr Wrap(Object* object) { return ObjectToScriptingObject(object); }

bool Renderer_get_enabled(ScriptingObjectPtr self) { return RendererOf(self).GetEnabled(); }
void Renderer_set_enabled(ScriptingObjectPtr self, bool value) { RendererOf(self).SetEnabled(value); }
bool Renderer_get_castShadows(ScriptingObjectPtr self) { return RendererOf(self).GetCastShadows(); }
void Renderer_set_castShadows(ScriptingObjectPtr self, bool value) { RendererOf(self).SetCastShadows(value); }
bool Renderer_get_receiveShadows(ScriptingObjectPtr self) { return RendererOf(self).GetReceiveShadows(); }
void Renderer_set_receiveShadows(ScriptingObjectPtr self, bool value) { RendererOf(self).SetReceiveShadows(value); }
// Read only: the table below binds no setter for it.
bool Renderer_get_isVisible(ScriptingObjectPtr self) { return RendererOf(self).IsVisibleInScene(); }

// Hands out the first material itself, not a copy, so a change made through it reaches whatever
// else uses that material. A renderer with no materials gives null, and slot 0 is not asked for.
ScriptingObjectPtr Renderer_get_sharedMaterial(ScriptingObjectPtr self)
{
    Renderer& renderer = RendererOf(self);
    return renderer.GetMaterialCount() > 0 ? Wrap(renderer.GetMaterialObject(0)) : nullptr;
}

// Reading this has a side effect: the renderer is asked for its own instance of the material in
// slot 0, where get_sharedMaterial only looks the slot up. Scripts that merely inspect a material
// should use the shared getter.
ScriptingObjectPtr Renderer_get_material(ScriptingObjectPtr self)
{
    return Wrap(RendererOf(self).GetAndInstantiateMaterial(0, false));
}

// Shared or not, the first material is stored as given; nothing is copied.
void Renderer_set_material(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Renderer& renderer = RendererOf(self);
    // Slot 0 must exist before it is written, and existing slots must survive. A count of 0
    // becomes max(0, 1) = 1, while a count of 3 stays 3, so materials 1 and 2 are untouched.
    renderer.SetMaterialCount(std::max(renderer.GetMaterialCount(), 1));
    // The non-raising conversion is used here, so a wrapper of another class, or of a destroyed
    // material, stores no material in the slot instead of ending the call.
    renderer.SetMaterial(0, ScriptingObjectToObject<Material>(material));
}

// Shared body of the two array getters. With instantiate set, each slot goes through the same call
// as get_material, so reading the array can give the renderer its own copies; without it the slots
// are only looked up. The result has one element per slot in slot order, and a renderer without
// materials gives an empty array, not null.
ScriptingArrayPtr MaterialArray(Renderer& renderer, bool instantiate)
{
    const int count = renderer.GetMaterialCount();
    // The elements are object references, hence the pointer size, and the element class is the
    // managed class registered for Material.
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingClassForClassID(kClassMaterial), sizeof(ScriptingObjectPtr), count);
    for (int i = 0; i < count; ++i)
    {
        Material* material = instantiate ? renderer.GetAndInstantiateMaterial(i, false) : renderer.GetMaterialObject(i);
        SetScriptingArrayElementObject(array, i, Wrap(material));
    }
    return array;
}

ScriptingArrayPtr Renderer_get_sharedMaterials(ScriptingObjectPtr self) { return MaterialArray(RendererOf(self), false); }
ScriptingArrayPtr Renderer_get_materials(ScriptingObjectPtr self) { return MaterialArray(RendererOf(self), true); }

// Replaces the whole list, so the slot count follows the array: passing 2 materials to a renderer
// with 5 slots leaves 2, and an empty array leaves none. The table binds this one function to both
// the materials and the sharedMaterials setter.
void Renderer_set_materials(ScriptingObjectPtr self, ScriptingArrayPtr materials)
{
    // The renderer is resolved before the array is tested, so a dead renderer is the error
    // reported when both are bad.
    Renderer& renderer = RendererOf(self);
    if (materials == nullptr)
        RaiseNullException("material array is null");
    const int count = GetScriptingArrayLength(materials);
    // The count is set before the loop so that slots 0 to count - 1 exist when they are written.
    renderer.SetMaterialCount(count);
    // An element that is null, destroyed or of another class still uses up its slot, which keeps
    // slot i matched to element i.
    for (int i = 0; i < count; ++i)
        renderer.SetMaterial(i, ScriptingObjectToObject<Material>(GetScriptingArrayElementObject(materials, i)));
}

// Chooses which subset the material slot at index draws.
void Renderer_SetSubsetIndex(ScriptingObjectPtr self, int index, int subsetIndex)
{
    Renderer& renderer = RendererOf(self);
    // Grows the slot list to reach index but does not shrink it. With 2 slots, index 3 gives
    // max(4, 2) = 4 slots, while index 0 gives max(1, 2) = 2 and changes nothing.
    renderer.SetMaterialCount(std::max(index + 1, renderer.GetMaterialCount()));
    renderer.SetSubsetIndex(index, subsetIndex);
}

ScriptingObjectPtr Renderer_get_staticBatchRootTransform(ScriptingObjectPtr self)
{
    // The root is held as an instance ID and looked up on each read, so no pointer to the
    // Transform is kept that could outlive it.
    return Wrap(RendererOf(self).m_StaticBatchRoot.Resolve());
}

// Stored by instance ID without a class test.
void Renderer_set_staticBatchRootTransform(ScriptingObjectPtr self, ScriptingObjectPtr transform)
{
    RendererOf(self).m_StaticBatchRoot = PPtr<Transform>(GetInstanceIDFromScriptingWrapper(transform));
}

int Renderer_get_staticBatchIndex(ScriptingObjectPtr self) { return RendererOf(self).GetStaticBatchIndex(); }
// Index 0 is reserved to mean that the renderer is in no static batch, so any other value counts
// as membership.
bool Renderer_get_isPartOfStaticBatch(ScriptingObjectPtr self) { return RendererOf(self).GetStaticBatchIndex() != 0; }

// The INTERNAL_ calls pass structs by pointer: the managed side supplies the storage and the
// native side fills it or reads it during the call. The pointer is used without a null test, so
// the managed wrapper must pass a real variable.
void Renderer_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* out)
{
    RendererOf(self).GetWorldToLocalMatrix(*out);
}
void Renderer_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* out)
{
    RendererOf(self).GetLocalToWorldMatrix(*out);
}

// World-space bounds, computed through the GameObject and not read from the renderer. With no
// GameObject, or when no bounds can be worked out for it, the answer is a zero-sized box at the
// origin, so a caller merging several boxes should expect that the origin may be pulled in.
AABB Renderer_get_bounds(ScriptingObjectPtr self)
{
    AABB bounds;
    GameObject* gameObject = RendererOf(self).GetGameObjectPtr();
    // The order of the two tests matters: the GameObject is dereferenced only once it is known to
    // exist.
    if (gameObject == nullptr || !GetRendererWorldBounds(*gameObject, bounds))
        bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    return bounds;
}

int Renderer_get_lightmapIndex(ScriptingObjectPtr self) { return RendererOf(self).GetLightmapIndex(); }
void Renderer_set_lightmapIndex(ScriptingObjectPtr self, int index) { RendererOf(self).SetLightmapIndex(index); }
// Travels as one four-component vector, and by pointer like the matrices above.
void Renderer_INTERNAL_get_lightmapTilingOffset(ScriptingObjectPtr self, Vector4f* out)
{
    *out = RendererOf(self).GetLightmapTilingOffset();
}
void Renderer_INTERNAL_set_lightmapTilingOffset(ScriptingObjectPtr self, const Vector4f* value)
{
    RendererOf(self).SetLightmapTilingOffset(*value);
}
// This flag is read and written directly on the member, with no setter in between, so writing it
// triggers no further work. Anything that has to react to a change must read the flag itself.
bool Renderer_get_useLightProbes(ScriptingObjectPtr self) { return RendererOf(self).m_UseLightProbes; }
void Renderer_set_useLightProbes(ScriptingObjectPtr self, bool value) { RendererOf(self).m_UseLightProbes = value; }
ScriptingObjectPtr Renderer_get_lightProbeAnchor(ScriptingObjectPtr self)
{
    // Like the static batch root, the anchor is an instance ID that is resolved at each read.
    return Wrap(RendererOf(self).m_LightProbeAnchor.Resolve());
}
void Renderer_set_lightProbeAnchor(ScriptingObjectPtr self, ScriptingObjectPtr transform)
{
    // Only the ID is stored, so a wrapper of the wrong class is not rejected here; what matters is
    // what the ID resolves to later.
    RendererOf(self).m_LightProbeAnchor = PPtr<Transform>(GetInstanceIDFromScriptingWrapper(transform));
}

// Finds the native block behind a managed one. Null comes back both for a null wrapper and for a
// wrapper whose native pointer is null, so callers need a single test. It raises nothing itself,
// because the two callers treat null differently: the setter clears, the getter raises.
MaterialPropertyBlock* NativeBlock(ScriptingObjectPtr block)
{
    return block != nullptr ? static_cast<MaterialPropertyBlock*>(GetWrapperNativePointer(block)) : nullptr;
}

// Passing null is the way to remove the overrides: the renderer's block is cleared, and the
// renderer goes back to the plain material values.
void Renderer_SetPropertyBlock(ScriptingObjectPtr self, ScriptingObjectPtr block)
{
    Renderer& renderer = RendererOf(self);
    if (MaterialPropertyBlock* native = NativeBlock(block))
        renderer.SetPropertyBlock(*native);
    else
        renderer.ClearPropertyBlock();
}

// Fills a block the caller already owns instead of creating one, which is why a missing
// destination is an error here while null is a valid argument to SetPropertyBlock.
void Renderer_GetPropertyBlock(ScriptingObjectPtr self, ScriptingObjectPtr destination)
{
    Renderer& renderer = RendererOf(self);
    MaterialPropertyBlock* native = NativeBlock(destination);
    if (native == nullptr)
        RaiseNullException("dest property block is null");
    renderer.GetPropertyBlock(*native);
}

ScriptingStringPtr Renderer_get_sortingLayerName(ScriptingObjectPtr self)
{
    // The native name is a standard string, so each read builds a new managed string.
    return CreateScriptingStringFromStdString(RendererOf(self).GetSortingLayerName());
}
void Renderer_set_sortingLayerName(ScriptingObjectPtr self, ICallString name)
{
    // Managed strings are UTF-16 and the native name is UTF-8, hence the conversion.
    RendererOf(self).SetSortingLayerName(name.ToUTF8());
}
// This is the user-facing ID of the layer, as the setter expects it too, so a value read here can
// be passed back unchanged.
int Renderer_get_sortingLayerID(ScriptingObjectPtr self) { return RendererOf(self).GetSortingLayerUserID(); }
void Renderer_set_sortingLayerID(ScriptingObjectPtr self, int id) { RendererOf(self).SetSortingLayerUserID(id); }
// Read straight from the member, so a script sees the stored 16-bit value and not the one it
// passed: 40000 is stored as 40000 - 65536 = -25536 and reads back as that.
int Renderer_get_sortingOrder(ScriptingObjectPtr self) { return RendererOf(self).m_SortingOrder; }
// The order is 16 bits wide: larger values wrap.
void Renderer_set_sortingOrder(ScriptingObjectPtr self, int order) { RendererOf(self).SetSortingOrder(int16_t(order)); }

// Draws one subset at once with whatever pass is current, so the script must have called SetPass
// on a material first. The call places the object with its own matrix, draws, then puts the
// device's view and world matrices back, leaving later immediate drawing in the coordinates the
// script had set up.
void Renderer_Render(ScriptingObjectPtr self, int subset)
{
    Renderer& renderer = RendererOf(self);
    const CurrentPassMaterial& pass = GetCurrentPassMaterial();
    // Three things must hold: the pass recorded its vertex channels, it came from a material, and
    // that material still exists. The last needs the lookup, because the recorded ID stays
    // non-zero after the material is destroyed. Failure logs and returns before any device state
    // has changed, so there is nothing to restore.
    if (!pass.hasChannels || pass.materialInstanceID == 0 || DereferencePPtr(pass.materialInstanceID) == nullptr)
    {
        ErrorString("Render requires material.SetPass before!");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // Both matrices are copied by value. A reference into the device would follow the changes made
    // below and restore nothing.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f matrix;
    int transformType = kNoScaleTransformType;
    // The transform yields two results: the matrix, and a type that says what kind of scale it
    // contains. They belong together and are passed on as a pair.
    if (Transform* transform = renderer.GetTransform())
        transformType = transform->CalculateTransformMatrix(matrix);
    SetupObjectMatrix(matrix, transformType);
    // The pass record is shared state reached by reference, so the channels are copied out before
    // drawing and stay fixed even if the draw changes the current pass.
    const ChannelAssigns channels = pass.channels;
    renderer.Render(subset, channels);
    // Any new early exit after the matrices are set up must go through these two calls, or the
    // object's matrix leaks into whatever is drawn next.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Bone order is meaningful, since skin weights refer to bones by index. No entry is therefore
// skipped: a bone that does not resolve keeps its place, and element i is still bone i.
ScriptingArrayPtr SkinnedMeshRenderer_get_bones(ScriptingObjectPtr self)
{
    const std::vector<PPtr<Transform>>& bones = SkinOf(self).GetBones();
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingClassForClassID(kClassTransform), sizeof(ScriptingObjectPtr), int(bones.size()));
    for (size_t i = 0; i < bones.size(); ++i)
        SetScriptingArrayElementObject(array, int(i), Wrap(bones[i].Resolve()));
    return array;
}

// Replaces the whole bone list. Unlike the material setter, a null array does not raise: its
// length counts as zero, so it leaves the renderer with no bones.
void SkinnedMeshRenderer_set_bones(ScriptingObjectPtr self, ScriptingArrayPtr bones)
{
    SkinnedMeshRenderer& skin = SkinOf(self);
    const int count = GetScriptingArrayLengthOrZero(bones);
    // The IDs are collected first and handed over in one call, so the renderer does not see a
    // half-replaced list. Null elements keep their index, as the mesh's weights depend on it.
    std::vector<InstanceID> ids(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        ids[size_t(i)] = GetInstanceIDFromScriptingWrapper(GetScriptingArrayElementObject(bones, i));
    skin.SetBones(ids.data(), ids.size());
}

ScriptingObjectPtr SkinnedMeshRenderer_get_rootBone(ScriptingObjectPtr self) { return Wrap(SkinOf(self).GetRootBone()); }
void SkinnedMeshRenderer_set_rootBone(ScriptingObjectPtr self, ScriptingObjectPtr root)
{
    // The root is converted with a class test, so an object that is not a live Transform sets no
    // root bone. The entries of the bones array are taken by ID without that test.
    SkinOf(self).SetRootBone(ScriptingObjectToObject<Transform>(root));
}
// The quality crosses as a plain int and is not range-checked here.
int SkinnedMeshRenderer_get_quality(ScriptingObjectPtr self) { return SkinOf(self).GetQuality(); }
void SkinnedMeshRenderer_set_quality(ScriptingObjectPtr self, int quality) { SkinOf(self).SetQuality(quality); }
ScriptingObjectPtr SkinnedMeshRenderer_get_sharedMesh(ScriptingObjectPtr self) { return Wrap(SkinOf(self).GetMesh()); }
void SkinnedMeshRenderer_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    // Another class or a destroyed mesh counts as no mesh. MeshFilter_set_sharedMesh differs: it
    // stores the ID without looking at the object.
    SkinOf(self).SetMesh(ScriptingObjectToObject<Mesh>(mesh));
}
bool SkinnedMeshRenderer_get_updateWhenOffscreen(ScriptingObjectPtr self) { return SkinOf(self).GetUpdateWhenOffscreen(); }
void SkinnedMeshRenderer_set_updateWhenOffscreen(ScriptingObjectPtr self, bool value)
{
    SkinOf(self).SetUpdateWhenOffscreen(value);
}
// These bounds are in local space and can be set, unlike Renderer.bounds, which is in world space
// and only read.
void SkinnedMeshRenderer_INTERNAL_get_localBounds(ScriptingObjectPtr self, AABB* out) { *out = SkinOf(self).GetLocalAABB(); }
void SkinnedMeshRenderer_INTERNAL_set_localBounds(ScriptingObjectPtr self, const AABB* value)
{
    SkinOf(self).SetLocalAABB(*value);
}
void SkinnedMeshRenderer_BakeMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    // Resolved in its own statement so that a dead renderer is reported before a bad mesh. The
    // target mesh must already exist: it is filled, not created, and a null or destroyed one
    // raises.
    SkinnedMeshRenderer& skin = SkinOf(self);
    skin.BakeMesh(*ScriptingObjectToObjectOrRaise<Mesh>(mesh));
}
float SkinnedMeshRenderer_GetBlendShapeWeight(ScriptingObjectPtr self, int index)
{
    // The index goes to the renderer as given; any range check is up to it, and the same holds for
    // the setter.
    return SkinOf(self).GetBlendShapeWeight(index);
}
void SkinnedMeshRenderer_SetBlendShapeWeight(ScriptingObjectPtr self, int index, float weight)
{
    SkinOf(self).SetBlendShapeWeight(index, weight);
}

// Reading mesh asks the filter for its own instance, as Renderer.material does, whereas sharedMesh
// below only resolves the stored reference.
ScriptingObjectPtr MeshFilter_get_mesh(ScriptingObjectPtr self) { return Wrap(FilterOf(self).GetInstantiatedMesh()); }
ScriptingObjectPtr MeshFilter_get_sharedMesh(ScriptingObjectPtr self) { return Wrap(FilterOf(self).GetSharedMesh().Resolve()); }
// Bound to both mesh and sharedMesh, so assigning either stores the same reference and copies
// nothing. The two properties differ only when read.
void MeshFilter_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    FilterOf(self).SetSharedMesh(PPtr<Mesh>(GetInstanceIDFromScriptingWrapper(mesh)));
}

// Pairs each managed method's full name with its native function. The string must match the
// managed declaration exactly, and the function's parameters must match it in order and type, with
// the object first, because the compiler cannot check the managed side. Some functions appear
// twice on purpose: the material and mesh setters serve both the plain and the shared property.
const InternalCallEntry kRendererInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Renderer::get_enabled", Renderer_get_enabled),
    NORVA_BINDING("NorvaEngine.Renderer::set_enabled", Renderer_set_enabled),
    NORVA_BINDING("NorvaEngine.Renderer::get_castShadows", Renderer_get_castShadows),
    NORVA_BINDING("NorvaEngine.Renderer::set_castShadows", Renderer_set_castShadows),
    NORVA_BINDING("NorvaEngine.Renderer::get_receiveShadows", Renderer_get_receiveShadows),
    NORVA_BINDING("NorvaEngine.Renderer::set_receiveShadows", Renderer_set_receiveShadows),
    NORVA_BINDING("NorvaEngine.Renderer::get_isVisible", Renderer_get_isVisible),
    NORVA_BINDING("NorvaEngine.Renderer::get_material", Renderer_get_material),
    NORVA_BINDING("NorvaEngine.Renderer::set_material", Renderer_set_material),
    NORVA_BINDING("NorvaEngine.Renderer::get_sharedMaterial", Renderer_get_sharedMaterial),
    NORVA_BINDING("NorvaEngine.Renderer::set_sharedMaterial", Renderer_set_material),
    NORVA_BINDING("NorvaEngine.Renderer::get_materials", Renderer_get_materials),
    NORVA_BINDING("NorvaEngine.Renderer::set_materials", Renderer_set_materials),
    NORVA_BINDING("NorvaEngine.Renderer::get_sharedMaterials", Renderer_get_sharedMaterials),
    NORVA_BINDING("NorvaEngine.Renderer::set_sharedMaterials", Renderer_set_materials),
    NORVA_BINDING("NorvaEngine.Renderer::SetSubsetIndex", Renderer_SetSubsetIndex),
    NORVA_BINDING("NorvaEngine.Renderer::get_staticBatchRootTransform", Renderer_get_staticBatchRootTransform),
    NORVA_BINDING("NorvaEngine.Renderer::set_staticBatchRootTransform", Renderer_set_staticBatchRootTransform),
    NORVA_BINDING("NorvaEngine.Renderer::get_staticBatchIndex", Renderer_get_staticBatchIndex),
    NORVA_BINDING("NorvaEngine.Renderer::get_isPartOfStaticBatch", Renderer_get_isPartOfStaticBatch),
    NORVA_BINDING("NorvaEngine.Renderer::INTERNAL_get_worldToLocalMatrix", Renderer_INTERNAL_get_worldToLocalMatrix),
    NORVA_BINDING("NorvaEngine.Renderer::INTERNAL_get_localToWorldMatrix", Renderer_INTERNAL_get_localToWorldMatrix),
    NORVA_BINDING("NorvaEngine.Renderer::get_bounds", Renderer_get_bounds),
    NORVA_BINDING("NorvaEngine.Renderer::get_lightmapIndex", Renderer_get_lightmapIndex),
    NORVA_BINDING("NorvaEngine.Renderer::set_lightmapIndex", Renderer_set_lightmapIndex),
    NORVA_BINDING("NorvaEngine.Renderer::INTERNAL_get_lightmapTilingOffset", Renderer_INTERNAL_get_lightmapTilingOffset),
    NORVA_BINDING("NorvaEngine.Renderer::INTERNAL_set_lightmapTilingOffset", Renderer_INTERNAL_set_lightmapTilingOffset),
    NORVA_BINDING("NorvaEngine.Renderer::get_useLightProbes", Renderer_get_useLightProbes),
    NORVA_BINDING("NorvaEngine.Renderer::set_useLightProbes", Renderer_set_useLightProbes),
    NORVA_BINDING("NorvaEngine.Renderer::get_lightProbeAnchor", Renderer_get_lightProbeAnchor),
    NORVA_BINDING("NorvaEngine.Renderer::set_lightProbeAnchor", Renderer_set_lightProbeAnchor),
    NORVA_BINDING("NorvaEngine.Renderer::SetPropertyBlock", Renderer_SetPropertyBlock),
    NORVA_BINDING("NorvaEngine.Renderer::GetPropertyBlock", Renderer_GetPropertyBlock),
    NORVA_BINDING("NorvaEngine.Renderer::get_sortingLayerName", Renderer_get_sortingLayerName),
    NORVA_BINDING("NorvaEngine.Renderer::set_sortingLayerName", Renderer_set_sortingLayerName),
    NORVA_BINDING("NorvaEngine.Renderer::get_sortingLayerID", Renderer_get_sortingLayerID),
    NORVA_BINDING("NorvaEngine.Renderer::set_sortingLayerID", Renderer_set_sortingLayerID),
    NORVA_BINDING("NorvaEngine.Renderer::get_sortingOrder", Renderer_get_sortingOrder),
    NORVA_BINDING("NorvaEngine.Renderer::set_sortingOrder", Renderer_set_sortingOrder),
    NORVA_BINDING("NorvaEngine.Renderer::Render", Renderer_Render),
    NORVA_BINDING("NorvaEngine.SkinnedMeshRenderer::get_bones", SkinnedMeshRenderer_get_bones),
    NORVA_BINDING("NorvaEngine.SkinnedMeshRenderer::set_bones", SkinnedMeshRenderer_set_bones),
    NORVA_BINDING("NorvaEngine.SkinnedMeshRenderer::get_rootBone", SkinnedMeshRenderer_get_rootBone),
    NORVA_BINDING("NorvaEngine.SkinnedMeshRenderer::set_rootBone", SkinnedMeshRenderer_set_rootBone),
    NORVA_BINDING("NorvaEngine.SkinnedMeshRenderer::get_quality", SkinnedMeshRenderer_get_quality),
    NORVA_BINDING("NorvaEngine.SkinnedMeshRenderer::set_quality", SkinnedMeshRenderer_set_quality),
    NORVA_BINDING("NorvaEngine.SkinnedMeshRenderer::get_sharedMesh", SkinnedMeshRenderer_get_sharedMesh),
    NORVA_BINDING("NorvaEngine.SkinnedMeshRenderer::set_sharedMesh", SkinnedMeshRenderer_set_sharedMesh),
    NORVA_BINDING("NorvaEngine.SkinnedMeshRenderer::get_updateWhenOffscreen", SkinnedMeshRenderer_get_updateWhenOffscreen),
    NORVA_BINDING("NorvaEngine.SkinnedMeshRenderer::set_updateWhenOffscreen", SkinnedMeshRenderer_set_updateWhenOffscreen),
    NORVA_BINDING("NorvaEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds", SkinnedMeshRenderer_INTERNAL_get_localBounds),
    NORVA_BINDING("NorvaEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds", SkinnedMeshRenderer_INTERNAL_set_localBounds),
    NORVA_BINDING("NorvaEngine.SkinnedMeshRenderer::BakeMesh", SkinnedMeshRenderer_BakeMesh),
    NORVA_BINDING("NorvaEngine.SkinnedMeshRenderer::GetBlendShapeWeight", SkinnedMeshRenderer_GetBlendShapeWeight),
    NORVA_BINDING("NorvaEngine.SkinnedMeshRenderer::SetBlendShapeWeight", SkinnedMeshRenderer_SetBlendShapeWeight),
    NORVA_BINDING("NorvaEngine.MeshFilter::get_mesh", MeshFilter_get_mesh),
    NORVA_BINDING("NorvaEngine.MeshFilter::set_mesh", MeshFilter_set_sharedMesh),
    NORVA_BINDING("NorvaEngine.MeshFilter::get_sharedMesh", MeshFilter_get_sharedMesh),
    NORVA_BINDING("NorvaEngine.MeshFilter::set_sharedMesh", MeshFilter_set_sharedMesh),
};

// The description points at the table above, so a new call needs only a table entry and no change
// here.
const ModuleDescription kRendererBindingsModule = {
    .name = "rendererbindings",
    .internalCalls = kRendererInternalCalls,
};
}

// Registration is at file scope, after the unnamed namespace closes; the description is still
// visible because it is in the same translation unit.
NORVA_REGISTER_MODULE(NorvaBindingsRenderer, kRendererBindingsModule)
