// Image filter chains and the full-screen blits.
#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The chain being run, saved around every DoRender so that chains may nest.
struct RunningChain
{
    // True from just before a filter's surfaces are fetched until its callback returns.
    // GetSurfaces lends out the source's depth only during that time.
    bool insideFilter = false;
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
};
// Shared by all ImageFilters objects, because GetSurfaces is also reached through blits that know
// nothing of the chain that is running.
RunningChain s_Running;
InstanceID s_BlitCopyMaterial = 0;

int MainTexID()
{
    static const int id = GetFastPropertyNameID("_MainTex");
    return id;
}

bool LinearColorSpace() { return GetActiveColorSpace() == 1; }

// Prepare and DoRender both ask this, so when filters cannot run, no targets are made and no chain
// is started.
bool CanUseFilters() { return RenderTexture::IsEnabled() && GetGraphicsCaps().hasNPOTRenderTextures; }

// Begins a device frame for the blit's duration when none is running.
class FrameScope
{
public:
    // Remembers whether this scope began the frame, so a blit inside a running frame does not end
    // the outer one.
    FrameScope()
        : m_Began(!GetGfxDevice().IsInsideFrame())
    {
        if (m_Began)
            GetGfxDevice().BeginFrame();
    }
    ~FrameScope()
    {
        if (m_Began)
            GetGfxDevice().EndFrame();
    }
    // A copy would end the same frame a second time.
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    bool m_Began;
};

// A null active target is the back buffer and counts as not anti-aliased.
bool ActiveIsAntiAliased()
{
    const RenderTexture* active = RenderTexture::GetActive();
    return active != nullptr && active->GetAntiAliasing() > 1;
}

// The caller has to work out antiAliased before this call, as it describes the target being left,
// and that is replaced here.
void SetTarget(RenderTexture* target, bool antiAliased)
{
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    ImageFilters::GetSurfaces(target, color, depth);
    RenderTexture::SetActiveSurfaces(1, &color, depth, target, 0, -1, antiAliased ? kRTActivateResolvePrevious : 0);
    // Conversion on write is for linear colour space alone, and there for the back buffer or a
    // texture marked sRGB. DoRender switches it off again at its end.
    GetGfxDevice().SetSRGBWrite(LinearColorSpace() && (target == nullptr || target->GetSRGB()));
}

void SetMainTexture(Material& material, Texture* source)
{
    // A material without the property draws with whatever it has; it is not an error.
    if (material.HasProperty(MainTexID()))
        material.SetTexture(MainTexID(), source);
}
}

ImageFilters::~ImageFilters()
{
    ReleaseTempBuffer(m_FirstTarget);
    ReleaseTempBuffer(m_SecondTarget);
}

// The position among the object's components gives the filters their order. A null object, one
// that is not a component, or one without a game object gives -1.
int ImageFilters::GetComponentIndex(Object* component)
{
    Component* asComponent = dynamic_cast<Component*>(component);
    GameObject* gameObject = asComponent != nullptr ? asComponent->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return -1;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (gameObject->GetComponentAtIndex(i) == asComponent)
            return i;
    return -1;
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    std::vector<ImageFilter>& chain = filter.opaque != 0 ? m_OpaqueFilters : m_Filters;
    const int index = GetComponentIndex(filter.component);
    size_t position = 0;
    // Searches from the back for the last filter whose component does not come after the new one,
    // and inserts behind it. With indices 1, 3, 3, a new 2 goes to position 1 and a new 3 to the
    // end, so equal ones keep the order they were added in. If none qualifies, the filter goes to
    // the front.
    for (size_t i = chain.size(); i-- > 0;)
    {
        if (GetComponentIndex(chain[i].component) <= index)
        {
            position = i + 1;
            break;
        }
    }
    chain.insert(chain.begin() + std::ptrdiff_t(position), filter);
}

void ImageFilters::RemoveImageFilter(Object* component, ImageFilterCallback callback)
{
    // Both component and callback have to match, so other filters of the same component stay. Both
    // chains are searched because the caller does not say which one holds the filter.
    const auto matches = [&](const ImageFilter& f) { return f.component == component && f.callback == callback; };
    m_OpaqueFilters.erase(std::remove_if(m_OpaqueFilters.begin(), m_OpaqueFilters.end(), matches), m_OpaqueFilters.end());
    m_Filters.erase(std::remove_if(m_Filters.begin(), m_Filters.end(), matches), m_Filters.end());
}

RenderTexture* ImageFilters::GetTargetAfterOpaque(bool usesFilters, bool opaquePass) const
{
    // With opaque filters present, this comes down to: the second target if the camera uses
    // filters, or if later filters exist and this is not the opaque pass. With both chains filled
    // and usesFilters false, opaquePass true gives the first target and false the second.
    if (!m_OpaqueFilters.empty() && (!m_Filters.empty() || usesFilters) && (usesFilters || !opaquePass))
        return m_SecondTarget;
    return m_FirstTarget;
}

RenderTexture* ImageFilters::GetTempBuffer(bool depth, bool hdr, bool linear, int antiAliasing)
{
    GfxDevice& device = GetGfxDevice();
    // The sRGB mode is asked for only in linear colour space without HDR; the HDR format holds
    // linear values itself.
    RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(
        -1, -1, depth ? kDepthFormat24 : kDepthFormatNone, hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat(), 0,
        linear && !hdr ? kRTReadWriteSRGB : kRTReadWriteLinear, antiAliasing);
    if (texture != nullptr)
        RenderTexture::SetTexelHeightSign(texture, true);
    return texture;
}

void ImageFilters::Prepare(bool force, bool hdr, int antiAliasing)
{
    // Returning here leaves both targets null, which the release code accepts.
    if (IsEmpty() && !force)
        return;
    if (!CanUseFilters())
    {
        // Static, so the message appears once per run and not once per frame.
        static bool reported = false;
        if (!reported)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        reported = true;
        return;
    }
    const bool linear = LinearColorSpace();
    bool secondHDR = hdr;
    // The second target receives the result of the opaque chain. One filter that brings the image
    // down to LDR is enough to make an HDR buffer there needless.
    for (const ImageFilter& filter : m_OpaqueFilters)
        if (filter.transformsToLDR != 0)
            secondHDR = false;
    m_FirstTarget = GetTempBuffer(true, hdr, linear, antiAliasing);
    // The second target has no depth of its own; GetSurfaces pairs it with the source's depth
    // while a filter writes to it as the chain's destination.
    m_SecondTarget = GetTempBuffer(false, secondHDR, linear, antiAliasing);
}

RenderTexture* ImageFilters::SwapToLDRBuffer(RenderTexture* target, bool linear)
{
    if (target == nullptr)
        return nullptr;
    // The new buffer is taken while the old one is still held, so the pool cannot hand the same
    // one back. A member that named the old buffer then follows to the new one.
    RenderTexture* swapped = GetTempBuffer(false, false, linear, 1);
    GetRenderBufferManager().ReleaseTempBuffer(target);
    if (m_FirstTarget == target)
        m_FirstTarget = swapped;
    else if (m_SecondTarget == target)
        m_SecondTarget = swapped;
    return swapped;
}

// Clears the caller's pointer as well as a member naming the same texture, so a later release does
// not give it back twice.
void ImageFilters::ReleaseTempBuffer(RenderTexture*& target)
{
    if (target == nullptr)
        return;
    GetRenderBufferManager().ReleaseTempBuffer(target);
    if (m_FirstTarget == target)
        m_FirstTarget = nullptr;
    if (m_SecondTarget == target)
        m_SecondTarget = nullptr;
    target = nullptr;
}

void ImageFilters::GetSurfaces(RenderTexture* texture, RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
{
    if (texture == nullptr)
    {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
        return;
    }
    // The surfaces are read right after this, so the texture has to be created by now.
    if (!texture->IsCreated())
        texture->Create();
    color = texture->GetColorSurface();
    depth = texture->GetDepthSurface();
    // The last filter of a chain writes over the source's depth, which it keeps.
    const RenderTexture* source = s_Running.source;
    // The sizes have to agree, or the borrowed depth would not line up with the colour surface
    // pixel for pixel.
    if (s_Running.insideFilter && texture == s_Running.destination && source != nullptr &&
        texture->GetWidth() == source->GetWidth() && texture->GetHeight() == source->GetHeight())
        depth = source->GetDepthSurface();
}

void ImageFilters::DoRender(RenderTexture* finalTarget, bool usesFilters, bool opaquePass, bool intermediate, bool hdr)
{
    if (!CanUseFilters())
        return;
    m_LastTarget = RenderTexture::GetActive();
    RenderTexture* source = nullptr;
    RenderTexture* destination = finalTarget;
    if (opaquePass)
    {
        source = m_FirstTarget;
        // The final pass picks its source by the same condition below: the second target if the
        // camera uses filters, or if later filters exist and no intermediate target is in use. The
        // two must change together, or the final pass reads a buffer the opaque pass did not
        // write.
        if ((!m_Filters.empty() && !intermediate) || usesFilters)
            destination = m_SecondTarget;
    }
    else if (m_OpaqueFilters.empty())
        source = m_FirstTarget;
    else
        source = (!m_Filters.empty() || usesFilters) && (usesFilters || !intermediate) ? m_SecondTarget : m_FirstTarget;

    // A callback may start another chain, so the outer chain's state is kept here and put back at
    // the end.
    const RunningChain saved = s_Running;
    s_Running.insideFilter = false;
    s_Running.source = source;
    s_Running.destination = destination;

    const std::vector<ImageFilter>& chain = opaquePass ? m_OpaqueFilters : m_Filters;
    const bool linear = LinearColorSpace();
    GfxDevice& device = GetGfxDevice();
    const auto isIntermediate = [this](RenderTexture* t) { return t == m_FirstTarget || t == m_SecondTarget; };
    RenderTexture* temporary = nullptr;
    bool workingHDR = hdr;
    // Source and temporary swap roles after every filter. For three LDR filters from the first
    // target F with one temporary A: F to A, A to F, then F to the destination, so one extra
    // buffer serves a chain of any length.
    for (size_t i = 0; i < chain.size(); ++i)
    {
        const ImageFilter& filter = chain[i];
        RenderTexture* target = destination;
        if (i + 1 < chain.size())
        {
            // From the first filter that lowers the range onwards, buffers in between need no HDR.
            // The last filter is left out, since it writes to the destination whatever its format.
            if (filter.transformsToLDR != 0 && workingHDR)
            {
                temporary = SwapToLDRBuffer(temporary, linear);
                workingHDR = false;
            }
            if (temporary == nullptr)
                temporary = GetTempBuffer(false, workingHDR, linear, 1);
            target = temporary;
        }
        // Set before GetSurfaces, which otherwise would not lend the source's depth to the
        // destination.
        s_Running.insideFilter = true;
        RenderSurfaceHandle color = nullptr, depth = nullptr;
        GetSurfaces(target, color, depth);
        if (color != nullptr)
            device.DiscardContents(color);
        if (depth != nullptr)
        {
            // A depth surface shared with the source still holds the scene's depth and has to
            // survive; a separate one holds nothing the filter needs.
            if (source != nullptr && depth == source->GetDepthSurface())
                device.MarkSurfaceRestoreExpected(depth);
            else
                device.DiscardContents(depth);
        }
        filter.callback(filter.component, source, target);
        s_Running.insideFilter = false;

        RenderTexture* oldSource = source;
        // The last filter leaves the chain's temporary unused: give it back now.
        if (temporary != nullptr && temporary != target && temporary != oldSource && !isIntermediate(temporary))
            ReleaseTempBuffer(temporary);
        // The output becomes the next input and the old input the next temporary.
        source = target;
        temporary = oldSource;
        // Once the chain works in LDR, the old source is not reused as a temporary; the next round
        // takes a new buffer of the right format. This may be one of the two members, which the
        // release then clears.
        if (hdr && filter.transformsToLDR != 0 && oldSource != nullptr && !workingHDR)
        {
            ReleaseTempBuffer(oldSource);
            temporary = nullptr;
        }
        if (temporary != nullptr)
            RenderTexture::SetTexelHeightSign(temporary, true);
    }

    // The camera drew into a filter target although no filter is present, so the image still has
    // to be copied to its final place.
    if (!opaquePass && usesFilters && chain.empty())
    {
        BlitCopy(source, finalTarget);
        m_LastTarget = finalTarget;
    }
    else if (!chain.empty())
        m_LastTarget = finalTarget;

    // The two members are left out here because the opaque pass has to keep them for the final
    // pass, which gives them back below.
    if (temporary != nullptr && !isIntermediate(temporary))
        ReleaseTempBuffer(temporary);
    if (source != nullptr && source != finalTarget && !isIntermediate(source))
        ReleaseTempBuffer(source);
    if (!opaquePass)
    {
        // The second target is about to return to the pool, so the last target must not go on
        // naming it.
        if (m_LastTarget != nullptr && m_LastTarget == m_SecondTarget)
            m_LastTarget = nullptr;
        ReleaseTempBuffer(m_FirstTarget);
        ReleaseTempBuffer(m_SecondTarget);
    }
    device.SetSRGBWrite(false);
    s_Running = saved;
}

// Draws the unit square, which fills the view under the callers' full-screen projection. Flipping
// swaps the v of the bottom and top edges: with v1 = 0.5 the bottom gets 0.5 and the top 0.
void ImageFilters::DrawQuad(bool flip, float u1, float v1)
{
    GfxDevice& device = GetGfxDevice();
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, flip ? v1 : 0.0f, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, flip ? 0.0f : v1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u1, flip ? 0.0f : v1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u1, flip ? v1 : 0.0f, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

// The material has to be valid. The source may be null, and the quad then uses the full 0 to 1
// range.
void ImageFilters::Blit(Texture* source, RenderTexture* destination, Material* material, int pass, bool setTarget)
{
    FrameScope frame;
    GfxDevice& device = GetGfxDevice();
    const bool antiAliased = ActiveIsAntiAliased();
    // An anti-aliased active target forces the switch even without setTarget, because the resolve
    // is asked for as part of it.
    if (antiAliased || setTarget)
        SetTarget(destination, antiAliased);
    bool flip = false;
    float u1 = 1.0f, v1 = 1.0f;
    if (source != nullptr)
    {
        SetMainTexture(*material, source);
        flip = source->GetTexelSizeY() < 0.0f;
        if (source->GetUsageMode() == 6)
        {
            // The image may fill just part of a larger texture, so the coordinates stop at its
            // edge: 640 texels of data in 1024 give u1 = 0.625.
            u1 = float(source->GetDataWidth()) / float(source->GetGLWidth());
            v1 = float(source->GetDataHeight()) / float(source->GetGLHeight());
        }
    }
    DeviceMatricesState matrices;
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, device);
    const int passCount = material->GetPassCount();
    // Pass -1 draws every pass in order. Another number outside the material's range draws nothing
    // and is reported, though the target may already have been switched.
    if (pass == -1)
    {
        for (int i = 0; i < passCount; ++i)
        {
            material->SetPass(i);
            DrawQuad(flip, u1, v1);
        }
    }
    else if (pass >= 0 && pass < passCount)
    {
        material->SetPass(pass);
        DrawQuad(flip, u1, v1);
    }
    else
        ErrorString("Invalid pass number for Graphics.Blit");
}

void ImageFilters::BlitCopy(Texture* source, RenderTexture* destination)
{
    // Without the hidden material nothing happens and the destination keeps its contents.
    if (Material* copy = GetHiddenMaterial(s_BlitCopyMaterial, "Hidden/BlitCopy", "Internal-BlitCopy.shader"))
        Blit(source, destination, copy, -1, true);
}

// Draws every pass with one texture coordinate set per tap. The offsets array needs at least
// tapCount elements; with a count of 0 it is not read.
void ImageFilters::BlitMultiTap(Texture* source, RenderTexture* destination, Material* material, int tapCount,
                                const Vector2f* offsets)
{
    FrameScope frame;
    GfxDevice& device = GetGfxDevice();
    SetTarget(destination, ActiveIsAntiAliased());
    bool flip = false;
    float stepX = 0.0f, stepY = 0.0f;
    if (source != nullptr)
    {
        SetMainTexture(*material, source);
        flip = source->GetTexelSizeY() < 0.0f;
        // Offsets are given in texels, so they are scaled to texture coordinates: 2 texels of a
        // 256 wide texture become 0.0078125. Without a source both steps stay 0 and all taps
        // coincide.
        stepX = 1.0f / float(source->GetGLWidth());
        stepY = 1.0f / float(source->GetGLHeight());
    }
    DeviceMatricesState matrices;
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, device);
    static const int blurOffsets = GetFastPropertyNameID("_BlurOffsets");
    const float vA = flip ? 1.0f : 0.0f, vB = flip ? 0.0f : 1.0f;
    // Each row is x, y, u, v.
    const float corners[4][4] = {{0, 0, 0, vA}, {0, 1, 0, vB}, {1, 1, 1, vB}, {1, 0, 1, vA}};
    // With v running the other way, the offset's y is negated too, so a tap still reaches towards
    // the same side of the image.
    const float ySign = flip ? -1.0f : 1.0f;
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        const Vector2f first = tapCount > 0 ? offsets[0] : Vector2f(0.0f, 0.0f);
        // Set before SetPass so that the pass is set up with the new value. It carries the first
        // tap's offset and the flip.
        material->SetColor(blurOffsets, ColorRGBAf(first.x, first.y, 0.0f, flip ? 1.0f : 0.0f));
        material->SetPass(pass);
        device.ImmediateBegin(kPrimitiveQuads);
        for (const float* corner : corners)
        {
            // In immediate mode a vertex takes the coordinates current at that moment, so they all
            // have to come before it.
            for (int k = 0; k < tapCount; ++k)
                device.ImmediateTexCoord(k, corner[2] + offsets[k].x * stepX, corner[3] + ySign * offsets[k].y * stepY, 0.0f);
            device.ImmediateVertex(corner[0], corner[1], 0.1f);
        }
        device.ImmediateEnd();
    }
}

void RenderImageFilters(RenderLoop& loop, RenderTexture* finalTarget, bool opaquePass)
{
    Camera& camera = loop.GetCamera();
    ImageFilters& filters = loop.GetImageFilters();
    const bool usesFilters = camera.GetUsesImageFilters();
    // When the camera draws to an intermediate target, the filters' source has to be filled by
    // copying its pixels before the chain runs.
    const bool grab = !filters.IsEmpty() && camera.GetUsesIntermediateTarget(usesFilters);
    if (grab)
    {
        // The target chosen here has to be the one DoRender reads as its source for the same pass.
        RenderTexture* target = opaquePass ? filters.GetOpaqueTarget() : filters.GetTargetAfterOpaque(usesFilters, true);
        if (target != nullptr)
        {
            GetGfxDevice().MarkActiveSurfacesRestoreExpected();
            const RectInt rect = RoundRectToInt(camera.GetPixelRect());
            // The copied size is limited to the target's, as the camera's rectangle may be larger.
            RenderTexture::GrabPixels(target, rect.x, rect.y, std::min(rect.width, target->GetWidth()),
                                      std::min(rect.height, target->GetHeight()));
            RenderTexture::SetTexelHeightSign(target, true);
        }
    }
    filters.DoRender(finalTarget, usesFilters, opaquePass, grab, camera.GetUsingHDR());
    // Later drawing has to go on top of the opaque chain's result, so the camera moves to the
    // target that holds it. After a grab the camera keeps its own target.
    if (opaquePass && !grab)
        camera.SetCurrentTargetTexture(filters.GetTargetAfterOpaque(usesFilters, false));
}

void CleanupImageFilters()
{
    if (Material* copy = PPtr<Material>(s_BlitCopyMaterial).Resolve())
        DestroyObject(copy);
    // With the ID cleared, a later BlitCopy asks for a new material and not for the destroyed one.
    s_BlitCopyMaterial = 0;
}
