// The render loop: listing the visible pairs, the stages of one camera's render,
// the temporary textures of a frame and the forward loop's passes and sorts.
#include "Runtime/Camera/RenderLoop.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ForwardLights.h"
#include "Runtime/Camera/ForwardShadows.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// Turns the culled objects of one camera into sorted draw passes and draws them. DoRenderLoop
// writes one record per visible object and material slot into an opaque or a transparent list; the
// forward or vertex-lit loop then picks lights and passes for each record, sorts the passes and
// draws them through a shared batch. The skybox and image filters run between the two lists, and
// renderables registered with the render manager are called as the queue rises. Both loops read
// the cull results through the RenderLoop, so they work only while DoRenderLoop has that pointer
// set. They also share one set of scratch buffers, so one list must be finished before the next
// begins.
RenderLoop::RenderLoop(Camera& camera)
    : m_Camera(camera)
{
}

// Returns any temporary textures still held to the pool; the grab textures are left to
// ReleaseTemporaryTextures.
RenderLoop::~RenderLoop() { ReleaseTextures(); }

// The caller owns the returned loop and ends it with DeleteRenderLoop. The loop keeps a reference
// to the camera, so the camera must outlive it.
RenderLoop* CreateRenderLoop(Camera& camera) { return new RenderLoop(camera); }

void DeleteRenderLoop(RenderLoop* loop) { delete loop; }

// Takes the camera's matrix, position and rectangle once, so the whole render works from the same
// values. It sets the texture count to zero without returning anything to the pool, so textures of
// an earlier render must have been released before this runs.
void RenderLoop::Prepare(bool suppressRenderables, bool hasReplacement)
{
    m_WorldToCameraMatrix = m_Camera.GetWorldToCameraMatrix();
    m_CameraPosition = m_Camera.GetPosition();
    m_RenderRect = m_Camera.GetRenderRectangle();
    const int sortMode = m_Camera.GetTransparencySortMode();
    // Mode 2 forces sorting by view depth and mode 1 by distance from the camera. With another
    // value the projection decides: orthographic cameras sort by depth, perspective ones by
    // distance.
    m_SortByViewDepth = sortMode == 2 ? true : sortMode == 1 ? false : m_Camera.GetOrthographic();
    m_SuppressRenderables = suppressRenderables;
    m_HasReplacementShader = hasReplacement;
    m_Objects[0].clear();
    m_Objects[1].clear();
    m_TemporaryTextureCount = 0;
}

// Hands the texture over to the loop, which returns it to the pool in ReleaseTextures. Null is
// ignored. When the slots are full the texture goes back at once, so a caller must not count on it
// staying valid after this call.
void RenderLoop::AddTemporaryTexture(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (m_TemporaryTextureCount >= kMaxTemporaryTextures)
    {
        // Never kept past the last slot: returned to the pool right away.
        ErrorString("Too many temporary render textures in one camera render; the texture is released at once");
        GetRenderBufferManager().ReleaseTempBuffer(texture);
        return;
    }
    m_TemporaryTextures[m_TemporaryTextureCount++] = texture;
}

// Clears each slot and then the count, so a second call, such as the destructor's after
// ReleaseTemporaryTextures, releases nothing twice.
void RenderLoop::ReleaseTextures()
{
    for (int i = 0; i < m_TemporaryTextureCount; ++i)
    {
        GetRenderBufferManager().ReleaseTempBuffer(m_TemporaryTextures[i]);
        m_TemporaryTextures[i] = nullptr;
    }
    m_TemporaryTextureCount = 0;
}

void RenderLoop::ReleaseTemporaryTextures()
{
    ReleaseTextures();
    // Grabs live for one camera's render: the next camera grabs its own image.
    Tintscript::ReleaseGrabTextures();
}

namespace
{
// Keyword index looked up on first use; -1 means not looked up yet.
int gLODFadeKeyword = -1;

// True when the exponent bits are all set, which in a 32-bit float means infinity or NaN. An
// inverse scale of 1/0 is infinity, 0x7F800000, and is caught; 1.0, 0x3F800000, is not.
bool IsDegenerateScale(float invScale)
{
    const uint32_t bits = std::bit_cast<uint32_t>(invScale);
    return (bits & 0x7F800000u) == 0x7F800000u;
}

// Gives null both for a missing shader and for one that has no runtime shader, so callers need a
// single test.
Tintscript::RuntimeShader* RuntimeOf(Shader* shader) { return shader != nullptr ? shader->GetRuntimeShader() : nullptr; }
}

// Sets the per-object inverse scale and the global fade keyword. The value 0.999f stands for no
// fade and is compared exactly, so callers that want the keyword off must pass that same float
// literal.
void SetupLODFade(float lodFade, float invScale)
{
    GfxDevice& device = GetGfxDevice();
    device.SetInverseScale(invScale);
    if (gLODFadeKeyword < 0)
        gLODFadeKeyword = GetShaderKeywordIndex("ENABLE_LOD_FADE");
    if (lodFade != 0.999f)
        GetGlobalShaderKeywords().Enable(gLODFadeKeyword);
    else
        GetGlobalShaderKeywords().Disable(gLODFadeKeyword);
}

// Runs one camera's render in a fixed order: gather records, opaque list, skybox, image filters,
// transparent list, depth textures. The records point into cullResults.nodes, so that array must
// not be changed or moved until the render is over.
void DoRenderLoop(RenderLoop& loop, int renderPath, CullResults& cullResults, bool suppressRenderables)
{
    GfxDevice& device = GetGfxDevice();
    loop.m_CullResults = &cullResults;
    // Kept so the device gets its wireframe setting back at the end, whatever the stages in
    // between do to it.
    const bool wireframe = device.GetWireframe();
    Shader* replacement = cullResults.replacementShader;
    loop.Prepare(suppressRenderables, replacement != nullptr);
    const Matrix4x4f& view = loop.m_WorldToCameraMatrix;
    Material* defaultMaterial = nullptr;

    for (const VisibleNode& node : cullResults.nodes)
    {
        // An infinite or NaN inverse scale would spoil the state comparisons and the light choice
        // later on, so such an object gets no record at all.
        if (IsDegenerateScale(node.invScale))
            continue;
        BaseRenderer* renderer = node.renderer;
        const Vector3f& center = node.worldAABB.m_Center;
        // Third row of the view matrix applied to the bounds' centre. Points in front of the
        // camera come out negative: a centre 10 units ahead gives -10, and distanceAlongView below
        // turns that into 10.
        const float viewZ = view.Get(2, 0) * center.x + view.Get(2, 1) * center.y + view.Get(2, 2) * center.z + view.Get(2, 3);
        // In both modes a larger value means nearer. For a centre 10 units straight ahead, view
        // depth gives -10 and distance mode gives -100, the negated square, which avoids a square
        // root and keeps the same order.
        const float nearValue = loop.m_SortByViewDepth ? viewZ : -SqrMagnitude(loop.m_CameraPosition - center);
        const float fudge = renderer->GetSortingDistanceBias();
        const int materialCount = renderer->GetMaterialCount();
        for (int i = 0; i < materialCount; ++i)
        {
            // Empty or unresolved slots draw with the default material, which is fetched the first
            // time one is met and then reused for the rest of the render. The slot is skipped if
            // there is no default either.
            Material* material = PPtr<Material>(renderer->GetMaterial(i)).Resolve();
            if (material == nullptr)
            {
                if (defaultMaterial == nullptr)
                    defaultMaterial = Material::GetDefaultMaterial();
                material = defaultMaterial;
            }
            if (material == nullptr)
                continue;
            Shader* shader = material->GetShader();
            int subShaderIndex = -1;
            int queue;
            if (replacement != nullptr)
            {
                // Without a replacement tag, sub-shader 0 of the replacement shader is used for
                // everything. With a tag, the object's own shader must carry it and the
                // replacement must have a sub-shader with the same value; otherwise this slot is
                // not drawn.
                subShaderIndex = 0;
                if (cullResults.replacementTagSet)
                {
                    Tintscript::RuntimeShader* runtime = RuntimeOf(shader);
                    const int value = runtime != nullptr ? runtime->GetTag(cullResults.replacementTagID, true) : -1;
                    if (value < 0)
                        continue;
                    subShaderIndex = replacement->FindSubShaderWithTag(cullResults.replacementTagID, value);
                    if (subShaderIndex < 0)
                        continue;
                }
                Tintscript::RuntimeShader* runtime = RuntimeOf(replacement);
                // A custom queue on the material wins even under replacement. Next comes the queue
                // of the chosen replacement sub-shader, then the geometry queue if the replacement
                // has no runtime shader.
                queue = material->GetCustomRenderQueue() >= 0 ? material->GetCustomRenderQueue()
                        : runtime != nullptr                  ? runtime->GetSubShaderRenderQueue(subShaderIndex)
                                                              : Tintscript::kQueueGeometry;
            }
            else
                queue = material->GetActualRenderQueue();

            RenderObjectData record;
            record.material = material;
            record.queueIndex = int16_t(queue);
            record.subsetIndex = uint16_t(renderer->GetSubsetIndex(i));
            // Stays -1 when there is no replacement, which tells the draw loops to choose the
            // sub-shader themselves.
            record.subShaderIndex = int16_t(subShaderIndex);
            record.sourceMaterialIndex = uint16_t(i);
            // A negative index, meaning no lightmap, is stored as 255 because the field is
            // unsigned. Code that needs the original value asks the renderer again.
            record.lightmapIndex = uint16_t(renderer->GetLightmapIndex() < 0 ? 255 : renderer->GetLightmapIndex());
            record.customSortKey = 0;
            record.staticBatchIndex = renderer->GetStaticBatchIndex();
            // A positive bias makes an object count as farther: with a distance value of -100, a
            // bias of 5 gives -105. In distance mode the bias is therefore in squared units. It
            // draws such an object earlier in the transparent list and later among equal-state
            // opaque ones.
            record.distance = nearValue - fudge;
            record.distanceAlongView = -viewZ;
            record.visibleNode = &node;
            record.shader = replacement != nullptr ? replacement : shader;
            record.sortingWord = renderer->GetSortingWord();
            // The queue alone picks the list, so one object with an opaque and a transparent
            // material ends up in both.
            loop.m_Objects[queue > kQueueOpaqueLast ? 1 : 0].push_back(record);
        }
    }

    const bool linear = GetActiveColorSpace() == 1;
    // The range is half open, [0, kQueueOpaqueLast + 1), and limits which renderables the opaque
    // stage calls. It must be set before the list is drawn, because the draw loops read it from
    // the loop.
    loop.SetQueueRange(0, kQueueOpaqueLast + 1);
    // Filled by the pre-pass path alone. The other paths hand it to RenderDepthTexturesForLoop at
    // the end in its initial state.
    PrePassOutputs prePass;
    switch (renderPath)
    {
    case kRenderPathVertex:
        RenderVertexLitObjects(loop, loop.m_Objects[0], true, true);
        break;
    case kRenderPathPrePass:
        // Deferred lighting needs both its shader and a current target texture. If either is
        // missing, control drops out of this block to the forward fallback below.
        if (IsPrePassLightingAvailable() && loop.m_Camera.GetCurrentTargetTexture() != nullptr)
        {
            RenderObjectList forward;
            // The pre-pass loop puts the objects it leaves to forward rendering into this second
            // list. They are drawn on top of its result, so the forward call does not clear and
            // also turns dynamic batching off.
            DoPrePassRenderLoop(loop, loop.m_Objects[0], forward, prePass, cullResults.activeLights, linear);
            if (!forward.empty())
            {
                RenderForwardObjects(loop, forward, true, true, false);
                RenderDepthTexturesForLoop(loop.m_Camera, prePass.depth, prePass.depthNormals, forward, prePass.depthCopied, true,
                                           true);
            }
            break;
        }
        {
            // Static, so the message appears once per run and not on every frame.
            static bool reported = false;
            if (!reported)
                ErrorString("The deferred lighting shader Hidden/Internal-PrePassLighting is missing; cameras render forward");
            reported = true;
        }
        renderPath = kRenderPathForward;
        RenderForwardObjects(loop, loop.m_Objects[0], true, false, true);
        break;
    case kRenderPathForward:
    default:
        RenderForwardObjects(loop, loop.m_Objects[0], true, false, true);
        break;
    }

    // In linear colour space the skybox is drawn with sRGB conversion on write. It is switched off
    // right after, so the image filters and the transparent stage start without it.
    device.SetSRGBWrite(linear);
    loop.m_Camera.RenderSkybox();
    device.SetSRGBWrite(false);
    RenderImageFilters(loop, loop.m_Camera.GetTargetTexture(), true);

    // Starts exactly where the opaque range ended, so a renderable's queue falls into at most one
    // of the two stages. The order matters here too: the range must change before the transparent
    // list is drawn.
    loop.SetQueueRange(kQueueOpaqueLast + 1, 5000);
    if (renderPath == kRenderPathVertex)
        RenderVertexLitObjects(loop, loop.m_Objects[1], false, false);
    else
        RenderForwardObjects(loop, loop.m_Objects[1], false, false, false);
    RenderDepthTexturesForLoop(loop.m_Camera, prePass.depth, prePass.depthNormals, loop.m_Objects[1], prePass.depthCopied, false,
                               false);

    // The cull results belong to the caller and may be gone after this call, so the loop does not
    // keep the pointer.
    loop.m_CullResults = nullptr;
    device.SetWireframe(wireframe);
}

// ---- Sort orders ----

namespace
{
// Three-way comparison built on less-than alone: -1, 0 or 1. Swapping the arguments at the call
// gives descending order, which the sorts below use for distance and batch index.
template<class T>
int Compare(T a, T b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// Orders objects by instance ID and not by address, with 0 for null. The order has no visual
// meaning; it merely brings equal shaders and materials together.
int InstanceIDOf(const Object* object) { return object != nullptr ? object->GetInstanceID() : 0; }

// Material index only counts when neither object is statically batched.
int CompareMaterialIndex(const RenderObjectData& a, const RenderObjectData& b)
{
    // Callers compare the batch indices first, so both are equal by the time this runs. Members of
    // one static batch thus pass straight on to the later keys and group by material, while
    // unbatched objects draw slot 0 before slot 1.
    if (a.staticBatchIndex != 0 || b.staticBatchIndex != 0)
        return 0;
    return Compare(a.sourceMaterialIndex, b.sourceMaterialIndex);
}

// Puts the entry with the bit set first. If both or neither have it, the next key decides.
int CompareFirstPass(uint32_t a, uint32_t b, uint32_t bit)
{
    const bool firstA = (a & bit) != 0;
    const bool firstB = (b & bit) != 0;
    return firstA == firstB ? 0 : firstA ? -1 : 1;
}
}

namespace
{
// Steps shared by every order: sorting layer order, sorting order, queue.
int CompareLayersAndQueue(const RenderObjectData& a, const RenderObjectData& b)
{
    // The sorting layer outranks the queue, so the queue can fall again along the sorted list:
    // layer 0 with queue 3000 comes before layer 1 with queue 2600. The draw loops allow for this
    // by reacting only when the queue rises above the highest one reached.
    int c;
    if ((c = Compare(a.GetSortingLayerOrder(), b.GetSortingLayerOrder())) != 0)
        return c;
    if ((c = Compare(a.GetSortingOrder(), b.GetSortingOrder())) != 0)
        return c;
    return Compare(a.queueIndex, b.queueIndex);
}

// The forward orders' batching keys from the first-pass bit to the pass index.
int CompareForwardState(const RenderObjectData& a, const RenderObjectData& b, uint32_t keyA, uint32_t keyB)
{
    // The first-pass bit leads, so among entries that reach this point first passes come before
    // additional ones. The batch index is compared with its arguments swapped, which puts static
    // batches ahead of unbatched objects, whose index is 0.
    int c;
    if ((c = CompareFirstPass(keyA, keyB, kForwardFirstPassBit)) != 0)
        return c;
    if ((c = Compare(a.lightmapIndex, b.lightmapIndex)) != 0)
        return c;
    if ((c = Compare(b.staticBatchIndex, a.staticBatchIndex)) != 0)
        return c;
    if ((c = CompareMaterialIndex(a, b)) != 0)
        return c;
    if ((c = Compare(InstanceIDOf(a.shader), InstanceIDOf(b.shader))) != 0)
        return c;
    if ((c = Compare(InstanceIDOf(a.material), InstanceIDOf(b.material))) != 0)
        return c;
    return Compare(keyA & 0xFFu, keyB & 0xFFu);
}
}

// State comes before distance, so front-to-back order applies only among passes that share
// lightmap, shader, material and pass index. Grouping them this way lets more neighbours reuse one
// pass set-up.
bool ForwardOpaqueLess(const RenderObjectList& objects, const RenderPassEntry& ea, const RenderPassEntry& eb)
{
    const RenderObjectData& a = objects[ea.objectIndex];
    const RenderObjectData& b = objects[eb.objectIndex];
    int c;
    if ((c = CompareLayersAndQueue(a, b)) != 0)
        return c < 0;
    if ((c = CompareForwardState(a, b, ea.key, eb.key)) != 0)
        return c < 0;
    // Front to back, then the custom key descending.
    if ((c = Compare(b.distance, a.distance)) != 0)
        return c < 0;
    if ((c = Compare(b.customSortKey, a.customSortKey)) != 0)
        return c < 0;
    // std::sort does not keep the order of equal elements. Ending on the object index makes the
    // result the same from frame to frame for the same list.
    return ea.objectIndex < eb.objectIndex;
}

// Distance leads here because blending depends on drawing order. Passes of one material slot have
// the same distance and custom key, so they normally stay together; state decides only between
// entries at exactly equal depth.
bool ForwardTransparentLess(const RenderObjectList& objects, const RenderPassEntry& ea, const RenderPassEntry& eb)
{
    const RenderObjectData& a = objects[ea.objectIndex];
    const RenderObjectData& b = objects[eb.objectIndex];
    int c;
    if ((c = CompareLayersAndQueue(a, b)) != 0)
        return c < 0;
    // Back to front before anything that would batch.
    if ((c = Compare(a.distance, b.distance)) != 0)
        return c < 0;
    if ((c = Compare(a.customSortKey, b.customSortKey)) != 0)
        return c < 0;
    if ((c = CompareForwardState(a, b, ea.key, eb.key)) != 0)
        return c < 0;
    return ea.objectIndex < eb.objectIndex;
}

namespace
{
// The vertex-lit orders' batching keys: lightmap, static batch ascending,
// material index, material.
int CompareVertexLitState(const RenderObjectData& a, const RenderObjectData& b)
{
    // The shader is not compared. A record's shader is either the replacement shared by the whole
    // list or the material's own, so equal materials already imply equal shaders.
    int c;
    if ((c = Compare(a.lightmapIndex, b.lightmapIndex)) != 0)
        return c;
    if ((c = Compare(a.staticBatchIndex, b.staticBatchIndex)) != 0)
        return c;
    if ((c = CompareMaterialIndex(a, b)) != 0)
        return c;
    return Compare(InstanceIDOf(a.material), InstanceIDOf(b.material));
}
}

// Differs from the forward order in that the pass index comes after the material, and unbatched
// objects, with index 0, come before static batches.
bool VertexLitOpaqueLess(const RenderObjectList& objects, const RenderPassEntry& ea, const RenderPassEntry& eb)
{
    const RenderObjectData& a = objects[ea.objectIndex];
    const RenderObjectData& b = objects[eb.objectIndex];
    int c;
    if ((c = CompareLayersAndQueue(a, b)) != 0)
        return c < 0;
    if ((c = CompareFirstPass(ea.key, eb.key, kVertexFirstPassBit)) != 0)
        return c < 0;
    if ((c = CompareVertexLitState(a, b)) != 0)
        return c < 0;
    if ((c = Compare(ea.key & 0xFFu, eb.key & 0xFFu)) != 0)
        return c < 0;
    if ((c = Compare(b.distance, a.distance)) != 0)
        return c < 0;
    if ((c = Compare(b.customSortKey, a.customSortKey)) != 0)
        return c < 0;
    return ea.objectIndex < eb.objectIndex;
}

// Same back-to-front rule as the forward transparent order; the first-pass bit and the state keys
// serve to break ties at equal distance.
bool VertexLitTransparentLess(const RenderObjectList& objects, const RenderPassEntry& ea, const RenderPassEntry& eb)
{
    const RenderObjectData& a = objects[ea.objectIndex];
    const RenderObjectData& b = objects[eb.objectIndex];
    int c;
    if ((c = CompareLayersAndQueue(a, b)) != 0)
        return c < 0;
    if ((c = Compare(a.distance, b.distance)) != 0)
        return c < 0;
    if ((c = Compare(a.customSortKey, b.customSortKey)) != 0)
        return c < 0;
    if ((c = CompareFirstPass(ea.key, eb.key, kVertexFirstPassBit)) != 0)
        return c < 0;
    if ((c = CompareVertexLitState(a, b)) != 0)
        return c < 0;
    if ((c = Compare(ea.key & 0xFFu, eb.key & 0xFFu)) != 0)
        return c < 0;
    return ea.objectIndex < eb.objectIndex;
}

// ---- Pass choice of the vertex-lit passes ----

// ALWAYS; VERTEX unless lightmapped; the lightmapped pair by RGBM.
bool VertexLitShouldUsePass(uint32_t availableOptions, uint32_t requiredOptions, int lightMode, bool lightmapped, bool rgbm)
{
    // Refuses a pass that needs an option which is not available: required 0b101 with available
    // 0b001 leaves 0b100. The draw loops pass 0 as available, so there a pass that requires any
    // option is dropped.
    if ((requiredOptions & ~availableOptions) != 0)
        return false;
    switch (lightMode)
    {
    case Tintscript::kLightModeAlways:
        return true;
    case Tintscript::kLightModeVertex:
        return !lightmapped;
    case Tintscript::kLightModeVertexLM:
        return lightmapped && !rgbm;
    case Tintscript::kLightModeVertexLMRGBM:
        return lightmapped && rgbm;
    default:
        return false;
    }
}

// ---- Forward loop ----

namespace
{
// Forward mode: ALWAYS and FORWARDBASE, FORWARDADD with additive lights.
// Vertex-lit mode: as the vertex-lit loop chooses.
bool ForwardShouldUsePass(uint32_t availableOptions, uint32_t requiredOptions, int lightMode, bool lightmapped, bool rgbm,
                          bool vertexLit, bool hasAdditiveLights)
{
    if (vertexLit)
        return VertexLitShouldUsePass(availableOptions, requiredOptions, lightMode, lightmapped, rgbm);
    if ((requiredOptions & ~availableOptions) != 0)
        return false;
    switch (lightMode)
    {
    case Tintscript::kLightModeAlways:
    case Tintscript::kLightModeForwardBase:
        return true;
    case Tintscript::kLightModeForwardAdd:
        return hasAdditiveLights;
    default:
        return false;
    }
}

// Invokes, once each, the renderables whose queue lies in [from, to).
void InvokeRenderables(RenderLoop& loop, int from, int to, std::vector<const Renderable*>& done)
{
    if (loop.GetSuppressRenderables())
        return;
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    for (const auto& [queue, renderable] : manager->GetRenderables())
    {
        if (queue < from || queue >= to)
            continue;
        if (std::find(done.begin(), done.end(), renderable) != done.end())
            continue;
        // Recorded before the call, so a renderable registered under several queues in the range
        // still runs once.
        done.push_back(renderable);
        renderable->RenderRenderable(*loop.GetCullResults());
    }
}
}

namespace
{
// What two consecutive forward passes must share for the second to reuse the
// first's pass set-up and join its batch.
struct ForwardDrawState
{
    int rendererType = -1;
    int transformType = -1;
    float invScale = 0.0f;
    float lodFade = 0.0f;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    int lightMode = -1;
    int pass = -1;
    // Points into the scratch light buffer. Null marks a state that matches nothing, which is how
    // the draw loop forces a fresh set-up.
    const ForwardLightsBlock* block = nullptr;
    bool receivesShadow = false;
    int lightmapIndex = -1;
    // Scale 1 and offset 0, the neutral value. Statically batched objects keep it, so their
    // differing renderer offsets do not split a batch.
    Vector4f lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
    uint32_t propertyHash = 0;

    // Compares contents, because each object has its own block even when the lights are the same.
    // The light counts are checked first so that the list comparison at the end never reads past
    // the shorter list; the SH values must be equal bit for bit.
    static bool SameLights(const ForwardLightsBlock& a, const ForwardLightsBlock& b)
    {
        if (a.mainLight != b.mainLight || a.addLightCount != b.addLightCount || a.vertexLightCount != b.vertexLightCount ||
            std::fabs(a.lastAddLightBlend - b.lastAddLightBlend) > 1e-6f ||
            std::fabs(a.lastVertexLightBlend - b.lastVertexLightBlend) > 1e-6f || std::memcmp(a.sh, b.sh, sizeof(a.sh)) != 0)
            return false;
        return std::equal(a.GetLights(), a.GetLights() + a.GetTotalLightCount(), b.GetLights());
    }

    // The scale and fade comparisons have tolerances, 1e-6 and 1/16. The draw loop compares
    // against the state that was last set up, not against the last object drawn, so small
    // differences cannot add up along a batch.
    bool Matches(const ForwardDrawState& o) const
    {
        return block != nullptr && o.block != nullptr && rendererType == o.rendererType && transformType == o.transformType &&
               material == o.material && shader == o.shader && SameLights(*block, *o.block) && subShader == o.subShader &&
               lightMode == o.lightMode && pass == o.pass && std::fabs(invScale - o.invScale) <= 1e-6f &&
               std::fabs(lodFade - o.lodFade) <= 0.0625f && receivesShadow == o.receivesShadow &&
               lightmapIndex == o.lightmapIndex && lightmapScaleOffset == o.lightmapScaleOffset && propertyHash == o.propertyHash;
    }
};
}

namespace
{
// What the objects of one forward list share while their passes are chosen and drawn.
struct ForwardContext
{
    // Lives for one RenderForwardObjects call and owns nothing: the references are to the caller's
    // objects, and lightmapSettings may be null.
    RenderLoop& loop;
    RenderObjectList& objects;
    RenderLoop::DrawScratch& scratch;
    const CullResults& cullResults;
    ForwardShadows& shadows;
    LightmapSettings* lightmapSettings;
    int maxPixelLights;
    bool dualLightmaps;
    ColorRGBAf ambient;
};

// Chooses the object's sub-shader (vertex-lit when the shader has no forward
// one) and its lights, and queues the passes it draws with.
void QueueForwardObjectPasses(ForwardContext& context, size_t k)
{
    const RenderObjectData& record = context.objects[k];
    RenderLoop::DrawScratch& scratch = context.scratch;
    const CullResults& cullResults = context.cullResults;
    Tintscript::RuntimeShader* runtime = RuntimeOf(record.shader);
    // An object that leaves early here queues no pass, so its placeholder sub-shader of -1 and
    // light offset of 0 are never read by the draw side.
    if (runtime == nullptr)
        return;
    // Judged by the stored index alone. The vertex-lit loop is stricter and also asks whether the
    // lightmap has a texture.
    const bool lightmapped = record.lightmapIndex < BaseRenderer::kLightmappedWithoutTextureIndex;
    bool vertexLit = false;
    int subShader = record.subShaderIndex;
    if (subShader < 0)
    {
        // Path 2 is the forward sub-shader. Without one, the object falls back to path 1 if
        // lightmapped or path 0 if not, and is treated as vertex-lit from here on. A replacement
        // sub-shader skips this choice and stays in forward mode.
        subShader = runtime->GetPathSubShaderIndex(2);
        if (subShader < 0)
        {
            subShader = runtime->GetPathSubShaderIndex(lightmapped ? 1 : 0);
            vertexLit = true;
        }
    }
    if (subShader < 0 || subShader >= runtime->GetSubShaderCount())
        return;
    scratch.subShaders[k] = subShader;
    scratch.vertexLitMode[k] = vertexLit ? 1 : 0;
    const Tintscript::RuntimeSubShader& sub = runtime->GetSubShader(subShader);
    // Tells the light choice below whether this sub-shader has a pass that could draw additive
    // lights.
    bool hasAddPass = false;
    for (int j = 0; j < sub.validPassCount; ++j)
        hasAddPass = hasAddPass || sub.GetPass(j).GetLightModeCode() == Tintscript::kLightModeForwardAdd;
    // The offsets are indexed by node, so the position is recovered from the record's pointer into
    // the node array. With offsets {0, 3, 3, 5}, node 0 has three lights, node 1 none and node 2
    // two, starting at 3. A node without an end offset gets no lights.
    const size_t nodeIndex = size_t(record.visibleNode - cullResults.nodes.data());
    const bool hasLightLists = nodeIndex + 1 < cullResults.lightOffsets.size();
    const int firstLight = hasLightLists ? int(cullResults.lightOffsets[nodeIndex]) : 0;
    const int lightCount = hasLightLists ? int(cullResults.lightOffsets[nodeIndex + 1]) - firstLight : 0;
    ForwardLightsObject lit;
    lit.center = record.visibleNode->worldAABB.m_Center;
    lit.localExtents = record.visibleNode->localAABB.m_Extent;
    lit.invScale = record.visibleNode->invScale;
    // Turns the layer into a bit, layer 8 into 256. The mask with 31 keeps the shift within 32
    // bits, as a larger one would be undefined.
    lit.layerMask = 1u << (record.visibleNode->layer & 31);
    // The light description points at this local array, so it must stay in scope until the lights
    // have been selected.
    float probeSH[27];
    if (GetRendererLightProbeSH(*record.visibleNode->renderer, lit.center, probeSH))
        lit.probeSH = probeSH;
    // Kept as an offset and not as a pointer, because later objects append to the same buffer and
    // may move it.
    scratch.lightBlocks[k] = SelectForwardLightsForObject(
        scratch.lightBuffer, cullResults.lightIndices.data() + firstLight, lightCount, cullResults.activeLights, lit, lightmapped,
        context.dualLightmaps, vertexLit, context.maxPixelLights, !hasAddPass, context.ambient);
    const ForwardLightsBlock& block = GetForwardLightsBlock(scratch.lightBuffer, scratch.lightBlocks[k]);
    const bool hasAdditiveLights = block.addLightCount > 0;
    // Objects are announced to the shadows while passes are being queued, so the set is complete
    // when RenderShadowMaps runs.
    context.shadows.AddObject(*record.visibleNode, block, sub.forwardAddShadows);
    // Counts up to two and stops, since only the difference between one pass and several matters.
    // It must run before the next loop, which writes the result into every key, the first one
    // included.
    int accepted = 0;
    for (int j = 0; j < sub.validPassCount && accepted < 2; ++j)
    {
        const Tintscript::RuntimePass& pass = sub.GetPass(j);
        if (ForwardShouldUsePass(0, pass.lightMode & 0xFFFFu, pass.GetLightModeCode(), lightmapped, false, vertexLit,
                                 hasAdditiveLights))
            ++accepted;
    }
    bool first = true;
    for (int j = 0; j < sub.validPassCount; ++j)
    {
        const Tintscript::RuntimePass& pass = sub.GetPass(j);
        const int mode = pass.GetLightModeCode();
        if (!ForwardShouldUsePass(0, pass.lightMode & 0xFFFFu, mode, lightmapped, false, vertexLit, hasAdditiveLights))
            continue;
        // Pass index in the low byte, light mode in the next, flags in the bits above. Pass 2 with
        // mode code 3 gives 0x0302. The draw side unpacks both bytes, so a pass index must stay
        // below 256.
        uint32_t key = uint32_t(j) | uint32_t(mode) << 8;
        if (first)
            key |= kForwardFirstPassBit;
        if (accepted >= 2)
            key |= kForwardMultiPassBit;
        first = false;
        scratch.passes.push_back({uint32_t(k), key});
    }
}

// The draw side of a forward list: the batch being built, the state it was set
// up for, the render queue reached, and the scissor to restore.
struct ForwardDrawing
{
    GfxDevice& device;
    RenderSettings* settings;
    bool disableBatching;
    bool scissorEnabled;
    int scissor[4];
    Rectf renderRect;
    std::vector<const Renderable*> invoked;
    // Highest queue reached so far. It only rises, even where a later sorting layer starts again
    // at a lower queue.
    int currentQueue;
    // State the current pass was set up for. A default value matches nothing and so forces a new
    // set-up.
    ForwardDrawState previous;
    // Result of the last pass set-up; null means there is no pass set that a following object
    // could reuse.
    const ChannelAssigns* channels = nullptr;
};

// The exact value for which SetupLODFade turns the fade keyword off.
const float kForwardLODFade = 0.999f;

// An additive pass draws once per additive light, each in its scissor when local.
void DrawForwardAddPass(ForwardContext& context, ForwardDrawing& drawing, const RenderObjectData& record,
                        const ForwardLightsBlock& block, int pass, int subShader)
{
    const VisibleNode& node = *record.visibleNode;
    for (int i = 0; i < block.addLightCount; ++i)
    {
        Light& light = *block.GetLights()[i]->light;
        // Only the last additive light is faded. With three lights and a last blend of 0.25 the
        // factors are 1, 1 and 0.25.
        const float fade = i == block.addLightCount - 1 ? block.lastAddLightBlend : 1.0f;
        SetupForwardAddLight(light, fade);
        const bool local = light.GetType() != kLightTypeDirectional;
        // Restricts drawing to the light's screen rectangle. Directional lights have no such limit
        // and keep the scissor that was active before.
        if (local)
            SetLightScissorRect(block.GetLights()[i]->screenRect, drawing.renderRect, false, drawing.device);
        // Light and shadow set-up come before the pass is set, so that it is applied with their
        // state in place. This is also why the pass is set again for each light.
        const bool shadowed = context.shadows.SetupAddLight(*block.GetLights()[i], node);
        const ChannelAssigns* addChannels = record.material->SetPassWithShader(pass, record.shader, subShader);
        if (addChannels != nullptr)
        {
            SetupObjectMatrix(node.worldMatrix, node.transformType);
            node.renderer->Render(record.subsetIndex, *addChannels);
        }
        // Takes back the shadow keywords, so that the next light or pass does not inherit them.
        if (shadowed)
            SetNoShadowsKeywords();
        if (local)
            RestoreScissor(drawing.scissorEnabled, drawing.scissor, drawing.device);
    }
}

// One queued pass: renderables of the queues reached first, then the pass set
// up anew (lights, lightmaps, shadows) unless it can join the batch of the
// previous one.
void DrawForwardPass(ForwardContext& context, ForwardDrawing& drawing, const RenderPassEntry& entry)
{
    static const float kNoSH[27] = {};
    RenderLoop& loop = context.loop;
    RenderLoop::DrawScratch& scratch = context.scratch;
    BatchRenderer& batch = scratch.batch;
    ForwardShadows& shadows = context.shadows;
    const RenderObjectData& record = context.objects[entry.objectIndex];
    // The waiting batch is flushed first, or its geometry would be drawn after the renderables and
    // with their state. The upper bound includes the object's own queue: with objects at 2000 and
    // 2450, a renderable at 2100 or 2450 runs just before the second one.
    if (record.queueIndex > drawing.currentQueue)
    {
        batch.Flush();
        InvokeRenderables(loop, loop.GetQueueRangeStart(), record.queueIndex + 1, drawing.invoked);
        drawing.currentQueue = record.queueIndex;
        // Renderables may have changed any device state, so nothing set up before them is reused.
        drawing.previous = ForwardDrawState();
    }
    const VisibleNode& node = *record.visibleNode;
    const int mode = int((entry.key >> 8) & 0xFFu);
    const int pass = int(entry.key & 0xFFu);
    const int subShader = scratch.subShaders[entry.objectIndex];
    const ForwardLightsBlock& block = GetForwardLightsBlock(scratch.lightBuffer, scratch.lightBlocks[entry.objectIndex]);
    // Read from the renderer because the record stores a negative index as 255, while the lightmap
    // set-up is given the original value.
    const int lightmapIndex = record.visibleNode->renderer->GetLightmapIndex();
    const bool staticallyBatched = record.staticBatchIndex != 0;

    ForwardDrawState state;
    state.rendererType = node.renderer->GetRendererType();
    state.transformType = node.transformType;
    state.invScale = node.invScale;
    state.lodFade = kForwardLODFade;
    state.material = record.material;
    state.shader = record.shader;
    state.subShader = subShader;
    state.lightMode = mode;
    state.pass = pass;
    state.block = &block;
    state.receivesShadow = shadows.ReceivesShadows(node);
    state.lightmapIndex = lightmapIndex;
    if (!staticallyBatched)
        state.lightmapScaleOffset = node.renderer->GetLightmapTilingOffset();
    state.propertyHash = node.renderer->GetCustomPropertiesHash();
    // Additive passes never join a batch; equal states reuse the pass set-up.
    const bool reuse = mode != Tintscript::kLightModeForwardAdd && drawing.channels != nullptr && state.Matches(drawing.previous);
    if (!reuse)
    {
        batch.Flush();
        drawing.previous = mode != Tintscript::kLightModeForwardAdd ? state : ForwardDrawState();
    }
    else if (!staticallyBatched && (drawing.disableBatching || (entry.key & kForwardMultiPassBit) != 0 ||
                                    (shadows.HasMainShadowMap() && node.renderer->GetCastShadows())))
        batch.Flush();

    if (drawing.settings != nullptr)
        drawing.settings->SetupAmbient();
    // Runs for reused passes as well. That does not disturb objects waiting in the batch, since
    // their inverse scales differ from this one by at most 1e-6.
    SetupLODFade(kForwardLODFade, node.invScale);
    const Vector4f scaleOffset = state.lightmapScaleOffset;
    if (mode == Tintscript::kLightModeForwardAdd)
    {
        DrawForwardAddPass(context, drawing, record, block, pass, subShader);
        // Every additive light set the pass for itself, so what the device holds now fits no other
        // object. Null channels make the next entry set up its own.
        drawing.channels = nullptr;
        return;
    }
    if (!reuse)
    {
        GfxDevice& device = drawing.device;
        Matrix4x4f identity;
        if (mode == Tintscript::kLightModeAlways)
        {
            // An ALWAYS pass is drawn without light from the block: lights are disabled and the SH
            // constants set to zero, so values of the previous object do not leak in.
            device.DisableLights(0);
            SetSHConstants(kNoSH);
            SetupObjectLightmaps(context.lightmapSettings, lightmapIndex, scaleOffset, false);
        }
        else if (mode == Tintscript::kLightModeForwardBase)
        {
            device.SetWorldMatrix(identity);
            SetupForwardBaseLights(block);
            SetupObjectLightmaps(context.lightmapSettings, lightmapIndex, scaleOffset, false);
            // The light constants are written first, then the main light's shadow. The matching
            // reset stands at the end of this method.
            shadows.SetupMainLight(block, node);
        }
        else
        {
            device.SetWorldMatrix(identity);
            SetupObjectLightmaps(context.lightmapSettings, lightmapIndex, scaleOffset, true);
            // The block lists additive lights first and vertex lights after them. With two
            // additive and three vertex lights, the vertex lights are entries 2 to 4.
            SetupObjectVertexLights(block.vertexLightCount, block.GetLights() + block.addLightCount);
        }
        // Comes last, once lights, lightmaps and shadow state are in place. A null result leaves
        // the object undrawn and makes the next entry try a set-up again.
        drawing.channels = record.material->SetPassWithShader(pass, record.shader, subShader);
    }
    if (drawing.channels != nullptr)
        batch.Add(node.renderer, record.subsetIndex, drawing.channels, node.worldMatrix, node.transformType);
    // The batch may still hold this object, and a reusing object reaches its draw with the
    // keywords already off. Both rely on the pass as it was set above and not on the current
    // keywords.
    if (mode == Tintscript::kLightModeForwardBase)
        SetNoShadowsKeywords();
}
}

// Works in three steps: queue the passes of all objects, sort them, then draw. The device is
// touched only after the sort, and light blocks are complete before the first draw, so pointers
// into the light buffer stay valid while drawing. An empty list still clears if asked and still
// calls the renderables of the range.
void RenderForwardObjects(RenderLoop& loop, RenderObjectList& objects, bool opaque, bool disableBatching, bool clear)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = loop.GetCamera();
    RenderLoop::DrawScratch& scratch = loop.GetDrawScratch();
    scratch.subShaders.assign(objects.size(), -1);
    scratch.vertexLitMode.assign(objects.size(), 0);
    std::vector<RenderPassEntry>& passes = scratch.passes;
    passes.clear();
    passes.reserve(objects.size());
    scratch.lightBlocks.assign(objects.size(), 0);
    scratch.lightBuffer.clear();
    scratch.lightBuffer.reserve(objects.size() * 140);
    const CullResults& cullResults = *loop.GetCullResults();
    QualitySettings* quality = GetQualitySettingsPtr();
    RenderSettings* renderSettings = GetRenderSettingsPtr();
    ColorRGBAf ambient(0.0f, 0.0f, 0.0f, 0.0f);
    if (renderSettings != nullptr)
    {
        // Converted per channel in linear colour space, where 0.5 becomes about 0.214; alpha is
        // kept as it is. Without render settings the ambient stays zero.
        const ColorRGBAf& a = renderSettings->GetAmbientLight();
        ambient = GetActiveColorSpace() == 1
                      ? ColorRGBAf(GammaToLinearSpace(a.r), GammaToLinearSpace(a.g), GammaToLinearSpace(a.b), a.a)
                      : a;
    }
    LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    ForwardShadows shadows(camera, cullResults, opaque);
    // Missing settings have defaults: no quality settings means a limit of zero pixel lights, no
    // lightmap settings means no dual lightmaps.
    ForwardContext context{
        .loop = loop,
        .objects = objects,
        .scratch = scratch,
        .cullResults = cullResults,
        .shadows = shadows,
        .lightmapSettings = lightmapSettings,
        .maxPixelLights = quality != nullptr ? quality->GetCurrent().pixelLightCount : 0,
        .dualLightmaps = lightmapSettings != nullptr && lightmapSettings->GetLightmapsMode() == kDualLightmapsMode,
        .ambient = ambient,
    };
    for (size_t k = 0; k < objects.size(); ++k)
        QueueForwardObjectPasses(context, k);

    if (opaque)
        std::sort(passes.begin(), passes.end(),
                  [&objects](const RenderPassEntry& a, const RenderPassEntry& b) { return ForwardOpaqueLess(objects, a, b); });
    else
        std::sort(passes.begin(), passes.end(), [&objects](const RenderPassEntry& a, const RenderPassEntry& b) {
            return ForwardTransparentLess(objects, a, b);
        });

    // Must follow the queueing loop, which adds the objects. The view matrix and the clear come
    // after it, so a matrix left by the shadow rendering cannot reach the camera's passes.
    shadows.RenderShadowMaps();
    device.SetViewMatrix(loop.GetWorldToCameraMatrix());
    if (clear)
        camera.ClearNoSkybox(false);

    // Remembered so that each local light and the end of the loop can go back to the scissor the
    // caller had set.
    const GfxRect savedScissor = device.GetScissorRect();
    ForwardDrawing drawing{
        .device = device,
        .settings = renderSettings,
        .disableBatching = disableBatching,
        .scissorEnabled = device.IsScissorEnabled(),
        .scissor = {savedScissor.x, savedScissor.y, savedScissor.width, savedScissor.height},
        .renderRect = camera.GetRenderRectangle(),
        .invoked = {},
        .currentQueue = loop.GetQueueRangeStart(),
        .previous = {},
    };
    for (const RenderPassEntry& entry : passes)
        DrawForwardPass(context, drawing, entry);

    // The last batch is still waiting and has to be drawn before the scissor, the keywords and the
    // shadow maps it depends on are changed or released.
    scratch.batch.Flush();
    SetNoShadowsKeywords();
    RestoreScissor(drawing.scissorEnabled, drawing.scissor, device);
    shadows.Release();
    // Picks up the renderables no object's queue has triggered, such as those above the last
    // object's queue or in the start queue itself.
    InvokeRenderables(loop, loop.GetQueueRangeStart(), loop.GetQueueRangeEnd(), drawing.invoked);
    device.SetSRGBWrite(false);
    // Set once more because a renderable may have left its own view matrix on the device.
    device.SetViewMatrix(loop.GetWorldToCameraMatrix());
}

// ---- Vertex-lit loop ----

namespace
{
// Set while this loop draws objects and cleared around renderables, so that other code can ask
// through IsDrawingVertexLitObjects.
bool gDrawingVertexLitObjects = false;

// A lightmap index counts only when the settings list that lightmap with a texture.
bool HasLightmap(const BaseRenderer& renderer)
{
    const int index = renderer.GetLightmapIndex();
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (index < 0 || settings == nullptr)
        return false;
    const std::vector<LightmapData>& lightmaps = settings->GetLightmaps();
    return size_t(index) < lightmaps.size() && PPtr<Texture>(lightmaps[size_t(index)].m_Lightmap.instanceID).Resolve() != nullptr;
}

// What two consecutive vertex-lit draws must share to keep the pass set.
struct VertexLitDrawState
{
    int rendererType = -1;
    int transformType = -1;
    float invScale = 0.0f;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    int pass = -1;
    int lightmapIndex = -1;
    Vector4f lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
    int lightCount = 0;
    // Points into the scratch light buffer, so it is valid until the next list is prepared.
    const ActiveLight* const* lights = nullptr;
    uint32_t propertyHash = 0;

    // The light count is compared before the list, which keeps std::equal within the other state's
    // entries. The lists are compared by content, so two objects with separate blocks but the same
    // lights still match.
    bool operator==(const VertexLitDrawState& o) const
    {
        return rendererType == o.rendererType && transformType == o.transformType && std::fabs(invScale - o.invScale) <= 1e-6f &&
               material == o.material && shader == o.shader && subShader == o.subShader && pass == o.pass &&
               lightmapIndex == o.lightmapIndex && lightmapScaleOffset == o.lightmapScaleOffset && lightCount == o.lightCount &&
               std::equal(lights, lights + lightCount, o.lights) && propertyHash == o.propertyHash;
    }
};
}

bool IsDrawingVertexLitObjects() { return gDrawingVertexLitObjects; }

// Follows the same steps as the forward loop, without shadows or additive passes: choose
// sub-shader, lights and passes, sort, draw. It reuses the same scratch buffers, so it must not be
// entered while a forward list is being drawn.
void RenderVertexLitObjects(RenderLoop& loop, RenderObjectList& objects, bool opaque, bool clear)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = loop.GetCamera();
    RenderLoop::DrawScratch& scratch = loop.GetDrawScratch();
    std::vector<int>& subShaders = scratch.subShaders;
    subShaders.assign(objects.size(), -1);
    std::vector<RenderPassEntry>& passes = scratch.passes;
    passes.clear();
    passes.reserve(objects.size());
    const CullResults& cullResults = *loop.GetCullResults();
    std::vector<size_t>& lightBlocks = scratch.lightBlocks;
    lightBlocks.assign(objects.size(), 0);
    std::vector<uint8_t>& lightBuffer = scratch.lightBuffer;
    lightBuffer.clear();
    // Room for two ints and four light pointers per object, 40 bytes with 8-byte pointers. It is a
    // reservation and not a limit; the offsets below stay right if the buffer grows.
    lightBuffer.reserve(objects.size() * (sizeof(int) * 2 + 4 * sizeof(const ActiveLight*)));

    for (size_t k = 0; k < objects.size(); ++k)
    {
        const RenderObjectData& record = objects[k];
        Tintscript::RuntimeShader* runtime = RuntimeOf(record.shader);
        if (runtime == nullptr)
            continue;
        const bool lightmapped = HasLightmap(*record.visibleNode->renderer);
        int subShader = record.subShaderIndex;
        // Path 1 is the lightmapped sub-shader and path 0 the plain one. A sub-shader chosen by
        // replacement is kept.
        if (subShader < 0)
            subShader = runtime->GetPathSubShaderIndex(lightmapped ? 1 : 0);
        if (subShader < 0 || subShader >= runtime->GetSubShaderCount())
            continue;
        subShaders[k] = subShader;
        const VisibleNode& node = *record.visibleNode;
        const size_t nodeIndex = size_t(&node - cullResults.nodes.data());
        const bool hasLightLists = nodeIndex + 1 < cullResults.lightOffsets.size();
        const int firstLight = hasLightLists ? int(cullResults.lightOffsets[nodeIndex]) : 0;
        const int lightCount = hasLightLists ? int(cullResults.lightOffsets[nodeIndex + 1]) - firstLight : 0;
        ForwardLightsObject lit;
        lit.center = node.worldAABB.m_Center;
        lit.localExtents = node.localAABB.m_Extent;
        lit.invScale = node.invScale;
        lit.layerMask = 1u << (node.layer & 31);
        // Taken before the selection appends its block, so it is the offset where this object's
        // data begins.
        lightBlocks[k] = lightBuffer.size();
        SelectVertexLightsForObject(lightBuffer, cullResults.lightIndices.data() + firstLight, lightCount,
                                    cullResults.activeLights, lit);
        const Tintscript::RuntimeSubShader& sub = runtime->GetSubShader(subShader);
        int accepted = 0;
        for (int j = 0; j < sub.validPassCount && accepted < 2; ++j)
        {
            const Tintscript::RuntimePass& pass = sub.GetPass(j);
            if (VertexLitShouldUsePass(0, pass.lightMode & 0xFFFFu, pass.GetLightModeCode(), lightmapped, false))
                ++accepted;
        }
        bool first = true;
        for (int j = 0; j < sub.validPassCount; ++j)
        {
            const Tintscript::RuntimePass& pass = sub.GetPass(j);
            if (!VertexLitShouldUsePass(0, pass.lightMode & 0xFFFFu, pass.GetLightModeCode(), lightmapped, false))
                continue;
            // The pass index alone goes into the low byte. The light mode is not stored, because
            // the draw loop sets up every vertex-lit pass in the same way.
            uint32_t key = uint32_t(j);
            if (first)
                key |= kVertexFirstPassBit;
            if (accepted >= 2)
                key |= kVertexMultiPassBit;
            first = false;
            passes.push_back({uint32_t(k), key});
        }
    }

    if (opaque)
        std::sort(passes.begin(), passes.end(),
                  [&objects](const RenderPassEntry& a, const RenderPassEntry& b) { return VertexLitOpaqueLess(objects, a, b); });
    else
        std::sort(passes.begin(), passes.end(), [&objects](const RenderPassEntry& a, const RenderPassEntry& b) {
            return VertexLitTransparentLess(objects, a, b);
        });

    device.SetViewMatrix(loop.GetWorldToCameraMatrix());
    if (clear)
        camera.ClearNoSkybox(false);
    gDrawingVertexLitObjects = true;

    std::vector<const Renderable*> invoked;
    int currentQueue = loop.GetQueueRangeStart();
    RenderSettings* settings = GetRenderSettingsPtr();
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    VertexLitDrawState previous;
    const ChannelAssigns* channels = nullptr;
    BatchRenderer& batch = scratch.batch;
    for (const RenderPassEntry& entry : passes)
    {
        const RenderObjectData& record = objects[entry.objectIndex];
        const VisibleNode& node = *record.visibleNode;
        // Same rule as in the forward loop: flush, call the renderables up to and including this
        // queue, then continue with a state that matches nothing. The default state has a null
        // material, while a record always has one.
        if (record.queueIndex > currentQueue)
        {
            batch.Flush();
            // Renderables draw without the vertex-lit flag, and every state is new after them.
            gDrawingVertexLitObjects = false;
            InvokeRenderables(loop, loop.GetQueueRangeStart(), record.queueIndex + 1, invoked);
            gDrawingVertexLitObjects = true;
            previous = VertexLitDrawState();
            currentQueue = record.queueIndex;
        }
        VertexLitDrawState state;
        state.rendererType = node.renderer->GetRendererType();
        state.transformType = node.transformType;
        state.invScale = node.invScale;
        state.material = record.material;
        state.shader = record.shader;
        state.subShader = subShaders[entry.objectIndex];
        state.pass = int(entry.key & 0xFFu);
        state.lightmapIndex = record.lightmapIndex;
        // Statically batched vertices carry their lightmap coordinates already placed.
        if (record.staticBatchIndex == 0)
            state.lightmapScaleOffset = node.renderer->GetLightmapTilingOffset();
        // Each block begins with the light count, followed by a second int and then the light
        // pointers, which is why the list starts two ints in. The layout must agree with what
        // SelectVertexLightsForObject writes.
        const uint8_t* block = lightBuffer.data() + lightBlocks[entry.objectIndex];
        std::memcpy(&state.lightCount, block, sizeof(int));
        state.lights = reinterpret_cast<const ActiveLight* const*>(block + sizeof(int) * 2);
        state.propertyHash = node.renderer->GetCustomPropertiesHash();
        // Unlike the forward loop, an unbatched object with several passes is not just drawn
        // separately here; its pass is set up again each time.
        const bool sameState =
            channels != nullptr && !(record.staticBatchIndex == 0 && (entry.key & kVertexMultiPassBit) != 0) && state == previous;
        if (!sameState)
            batch.Flush();
        Matrix4x4f identity;
        // The device keeps an identity world matrix; the object's own matrix travels with it into
        // the batch.
        device.SetWorldMatrix(identity);
        if (settings != nullptr)
            settings->SetupAmbient();
        SetupLODFade(0.999f, node.invScale);
        if (!sameState)
        {
            // Updated only on a new set-up, so the scale tolerance is measured from the first
            // object of a run and cannot drift along it.
            previous = state;
            SetupObjectLightmaps(lightmapSettings, node.renderer->GetLightmapIndex(), state.lightmapScaleOffset, true);
            SetupObjectVertexLights(state.lightCount, state.lights);
            channels = record.material->SetPassWithShader(state.pass, record.shader, state.subShader);
        }
        // The pass could not be set, so the object is not drawn. The null also stops the next
        // entry from treating the state as reusable.
        if (channels == nullptr)
            continue;
        batch.Add(node.renderer, record.subsetIndex, channels, node.worldMatrix, node.transformType);
    }

    // Flushed while the flag is still set, because these are vertex-lit objects; the remaining
    // renderables then run with it cleared.
    batch.Flush();
    gDrawingVertexLitObjects = false;
    InvokeRenderables(loop, loop.GetQueueRangeStart(), loop.GetQueueRangeEnd(), invoked);
    device.SetSRGBWrite(false);
    device.SetViewMatrix(loop.GetWorldToCameraMatrix());
}
