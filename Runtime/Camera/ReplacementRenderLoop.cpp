// Replacement drawing: entries per (node, material) sorted by sorting layer,
// sorting order, replacement sub-shader, then nearest first; no batching.
#include "Runtime/Camera/ReplacementRenderLoop.h"

#include <algorithm>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// Draws visible objects with one replacement shader while each object's own material stays in use
// for the pass set-up. Both public draw functions turn their input into entries through AddEntry,
// which drops materials that have no matching sub-shader, and hand them to DrawEntries to be
// sorted and drawn. RenderDepthTexturesForLoop uses this to fill the camera's depth and
// depth-normals textures, and sets the camera up again after each one because the render target
// was changed. Entries only point at the caller's visible nodes, so those must outlive the call.
Shader* SupportedBuiltinShader(const char* resourceName)
{
    Shader* shader = static_cast<Shader*>(GetBuiltinResourceManager().GetResource(kClassShader, resourceName));
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

// One draw candidate. The sorting word packs two signed 16-bit values, the layer in the low half
// and the order in the high half: 0x0002FFFF reads as layer -1, order 2.
struct ReplacementEntry
{
    float distance;
    int subShaderIndex;
    Material* material;
    const VisibleNode* node;
    Shader* shader;
    uint32_t materialIndex;
    uint32_t sortingWord;
    uint16_t customSortKey;

    int16_t SortingLayerOrder() const { return int16_t(sortingWord & 0xFFFF); }
    int16_t SortingOrder() const { return int16_t(sortingWord >> 16); }
};

// Grouping by sub-shader comes before distance, so distance only orders entries within one
// sub-shader.
bool ReplacementLess(const ReplacementEntry& a, const ReplacementEntry& b)
{
    if (a.SortingLayerOrder() != b.SortingLayerOrder())
        return a.SortingLayerOrder() < b.SortingLayerOrder();
    if (a.SortingOrder() != b.SortingOrder())
        return a.SortingOrder() < b.SortingOrder();
    if (a.subShaderIndex != b.subShaderIndex)
        return a.subShaderIndex < b.subShaderIndex;
    // The larger value goes first. That means nearest first where depths ahead of the camera are
    // negative: -2 is drawn before -10.
    if (a.distance != b.distance)
        return a.distance > b.distance;
    // AddEntry stores 0 in each key, so entries that tie up to here compare equal and std::sort
    // leaves their order unspecified.
    return a.customSortKey > b.customSortKey;
}

// The renderer answers with an instance ID, which is resolved here; an empty or vanished slot
// falls back to the empty material, so its geometry can still be considered.
Material* RendererMaterial(const BaseRenderer& renderer, int index)
{
    Material* material = PPtr<Material>(renderer.GetMaterial(index)).Resolve();
    return material != nullptr ? material : Material::GetEmptyMaterial();
}

// The replacement sub-shader for a material, -1 when the material is left out.
int ReplacementSubShader(Material& material, Shader& replacement, bool hasTag, int tagID)
{
    // Without a tag nothing is filtered: each material takes the replacement's first sub-shader.
    if (!hasTag)
        return 0;
    Shader* shader = material.GetShader();
    Tintscript::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const int value = runtime != nullptr ? runtime->GetTag(tagID, true) : -1;
    // A material with no shader, no runtime shader or no value for the tag is left out. Otherwise
    // its value picks the sub-shader of the replacement that carries the same value, and the
    // result is again negative when none does.
    if (value < 0)
        return -1;
    return replacement.FindSubShaderWithTag(tagID, value);
}

// Stores the address of the node, so callers have to pass a reference to the list's element and
// not to a loop copy.
void AddEntry(std::vector<ReplacementEntry>& entries, const VisibleNode& node, int materialIndex, float distance,
              Shader& replacement, bool hasTag, int tagID)
{
    Material* material = RendererMaterial(*node.renderer, materialIndex);
    if (material == nullptr)
        return;
    const int subShader = ReplacementSubShader(*material, replacement, hasTag, tagID);
    if (subShader < 0)
        return;
    ReplacementEntry entry;
    entry.distance = distance;
    entry.subShaderIndex = subShader;
    entry.material = material;
    entry.node = &node;
    entry.shader = &replacement;
    entry.materialIndex = uint32_t(materialIndex);
    entry.sortingWord = node.renderer->GetSortingWord();
    entry.customSortKey = 0;
    entries.push_back(entry);
}

// Sorts the caller's list in place, then draws each entry once per valid pass of its chosen
// sub-shader.
void DrawEntries(std::vector<ReplacementEntry>& entries, const Matrix4x4f& view)
{
    std::sort(entries.begin(), entries.end(), &ReplacementLess);
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(view);
    for (const ReplacementEntry& entry : entries)
    {
        device.SetInverseScale(1.0f);
        Tintscript::RuntimeShader* runtime = entry.shader->GetRuntimeShader();
        // An untagged draw uses index 0 without asking the shader, so this is where a replacement
        // that has no sub-shaders is caught.
        if (runtime == nullptr || entry.subShaderIndex >= runtime->GetSubShaderCount())
            continue;
        const Tintscript::RuntimeSubShader& sub = runtime->GetSubShader(entry.subShaderIndex);
        for (int pass = 0; pass < sub.validPassCount; ++pass)
        {
            // The pass comes from the replacement shader but is set through the object's own
            // material. A null result means the pass could not be set, and only that pass is
            // skipped.
            const ChannelAssigns* channels = entry.material->SetPassWithShader(pass, entry.shader, entry.subShaderIndex);
            if (channels == nullptr)
                continue;
            device.SetWorldMatrixAndType(entry.node->worldMatrix, entry.node->transformType);
            BaseRenderer* renderer = entry.node->renderer;
            // The material slot is translated to a mesh subset here, as the two need not have the
            // same number.
            renderer->Render(renderer->GetSubsetIndex(int(entry.materialIndex)), *channels);
        }
    }
}

const Matrix4x4f& CurrentWorldToCamera()
{
    // Static because a reference is returned, which has to stay valid after the call when there is
    // no current camera.
    static const Matrix4x4f kIdentity;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    return camera != nullptr ? camera->GetWorldToCameraMatrix() : kIdentity;
}

// Either makes the texture the target as it is, or pairs its colour surface with the depth surface
// of the camera's current target, so that the draws share that depth. With no target texture the
// back buffer's depth is used.
void ActivateWithCameraDepth(Camera& camera, RenderTexture* texture, bool whole)
{
    if (whole)
    {
        RenderTexture::SetActive(texture);
        return;
    }
    RenderTexture* target = camera.GetCurrentTargetTexture();
    RenderSurfaceHandle color = texture->GetColorSurface();
    RenderSurfaceHandle depth = target != nullptr ? target->GetDepthSurface() : GetGfxDevice().GetBackBufferDepthSurface();
    RenderTexture::SetActiveSurfaces(1, &color, depth, texture, 0, -1, 0);
}
}

Shader* GetCameraDepthTextureShader() { return SupportedBuiltinShader("Camera-DepthTexture.shader"); }

Shader* GetCameraDepthNormalsTextureShader() { return SupportedBuiltinShader("Camera-DepthNormalTexture.shader"); }

// Only guards the depth texture; the depth-normals branch of RenderDepthTexturesForLoop does not
// ask it.
bool CanUseCameraDepthTextures()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.renderTextureFormatSupported[kRTFormatDepth];
}

void RenderReplacementObjects(const std::vector<VisibleNode>& nodes, Shader* replacement, const std::string& tag)
{
    if (replacement == nullptr)
        return;
    const Matrix4x4f& view = CurrentWorldToCamera();
    const bool hasTag = !tag.empty();
    const int tagID = hasTag ? Tintscript::GetShaderTagID(tag.c_str()) : 0;
    std::vector<ReplacementEntry> entries;
    // Only a starting capacity; the vector grows when more entries pass the tag filter.
    entries.reserve(nodes.size() / 4);
    for (const VisibleNode& node : nodes)
    {
        const Vector3f& c = node.worldAABB.m_Center;
        // Only the third row of the view matrix is needed for the depth of the box centre. With an
        // unrotated view whose z offset is -5, a centre at z -3 gives -8.
        const float viewZ = view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
        const int materialCount = node.renderer->GetMaterialCount();
        for (int i = 0; i < materialCount; ++i)
            AddEntry(entries, node, i, viewZ, *replacement, hasTag, tagID);
    }
    DrawEntries(entries, view);
}

// Here each record already names one material of one node and carries its own distance, so it
// yields at most one entry and no depth is computed.
void RenderSceneShaderReplacement(const RenderObjectList& objects, Shader* replacement, const std::string& tag)
{
    if (replacement == nullptr)
        return;
    const bool hasTag = !tag.empty();
    const int tagID = hasTag ? Tintscript::GetShaderTagID(tag.c_str()) : 0;
    std::vector<ReplacementEntry> entries;
    entries.reserve(objects.size() / 4);
    for (const RenderObjectData& record : objects)
        AddEntry(entries, *record.visibleNode, record.sourceMaterialIndex, record.distance, *replacement, hasTag, tagID);
    DrawEntries(entries, CurrentWorldToCamera());
}

// Renders up to two textures from the same object list, each only when the camera's mode asks for
// it and its shader is supported.
void RenderDepthTexturesForLoop(Camera& camera, RenderTexture* depth, RenderTexture* depthNormals,
                                const RenderObjectList& objects, bool depthCopied, bool skipDepth, bool afterForwardOpaque)
{
    // A missing depth texture ends the call for both, even when a depth-normals texture was
    // passed.
    if (depth == nullptr || objects.empty())
        return;
    const uint32_t setupFlags =
        afterForwardOpaque ? kRenderFlagSetRenderTarget : kRenderFlagSetRenderTarget | kRenderFlagSetRenderTargetFinal;
    const uint32_t mode = camera.GetDepthTextureMode();
    if (CanUseCameraDepthTextures() && !skipDepth && (mode & kDepthTextureModeDepth) != 0)
    {
        if (Shader* shader = GetCameraDepthTextureShader())
        {
            ActivateWithCameraDepth(camera, depth, depthCopied);
            // Objects whose shader has no "RenderType" tag, or a value the depth shader lacks, do
            // not appear in the texture.
            RenderSceneShaderReplacement(objects, shader, "RenderType");
            // The activation above replaced the render target, so the camera's own must be set
            // again before further drawing.
            camera.SetupRender(setupFlags);
        }
    }
    if (depthNormals != nullptr && (mode & kDepthTextureModeDepthNormals) != 0)
    {
        if (Shader* shader = GetCameraDepthNormalsTextureShader())
        {
            // Passing false here means this texture always borrows the camera's depth surface,
            // whereas the depth texture does so only when depthCopied is false.
            ActivateWithCameraDepth(camera, depthNormals, false);
            RenderSceneShaderReplacement(objects, shader, "RenderType");
            camera.SetupRender(setupFlags);
        }
    }
}
