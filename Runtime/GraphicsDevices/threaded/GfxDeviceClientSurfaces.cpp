// The client device's render surfaces: client records in front of the real
// surfaces, binding render targets, resolves, discards, grabs, restore
// tracking and the default render-texture formats.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceClient.h"

namespace
{
// The cast is unchecked: a handle given to this device must be one of its own client records, not
// a surface of the real device.
ClientDeviceRenderSurface* Record(RenderSurfaceHandle surface) { return static_cast<ClientDeviceRenderSurface*>(surface); }
}

// Null stays null here. What it means is up to the caller: SetRenderTargetsImpl, for one, replaces
// it with the real back buffer.
RenderSurfaceHandle GfxDeviceClient::RealSurface(RenderSurfaceHandle surface) const
{
    return surface != nullptr ? Record(surface)->realSurface : nullptr;
}

// Returns a client record at once. On the direct path its realSurface is filled before the return;
// on the serialized path the record's address goes first in the command and realSurface is still
// unset here, so client code has to work with the record and not with the surface behind it.
RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                              int dimension, int format, uint32_t createFlags)
{
    ClientDeviceRenderSurface* record = new ClientDeviceRenderSurface();
    record->width = width;
    record->height = height;
    record->samples = 1;
    record->colorSurface = false;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::CreateRenderColorSurface);
        Write<const void*>(record);
        // The order of these words is the command's format. createFlags is cast to a signed word
        // to fit the array and keeps its bits.
        const int32_t words[8] = {textureID, width, height, samples, depth, dimension, format, int32_t(createFlags)};
        Write(words);
    }
    else
    {
        record->realSurface =
            m_RealDevice->CreateRenderColorSurface(textureID, width, height, samples, depth, dimension, format, createFlags);
    }
    return record;
}

// Like the colour version, but with seven words, since there is no depth count, and with the depth
// format also kept in the record.
RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                              int dimension, int depthFormat, uint32_t createFlags)
{
    ClientDeviceRenderSurface* record = new ClientDeviceRenderSurface();
    record->width = width;
    record->height = height;
    record->samples = 1;
    record->colorSurface = false;
    record->depthFormat = depthFormat;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::CreateRenderDepthSurface);
        Write<const void*>(record);
        const int32_t words[7] = {textureID, width, height, samples, dimension, depthFormat, int32_t(createFlags)};
        Write(words);
    }
    else
    {
        record->realSurface =
            m_RealDevice->CreateRenderDepthSurface(textureID, width, height, samples, dimension, depthFormat, createFlags);
    }
    return record;
}

// The caller's handle is nulled first, whatever follows, so it cannot be used again by accident.
// Null and the back-buffer records end there: the latter are held by smart pointers in the client,
// and deleting them here would free them twice.
void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    ClientDeviceRenderSurface* record = Record(surface);
    surface = nullptr;
    // The back-buffer records are the client's own.
    if (record == nullptr || record == m_BackBufferColorRecord.get() || record == m_BackBufferDepthRecord.get())
        return;
    // A destroyed record is no longer a target.
    for (ClientDeviceRenderSurface*& active : m_ActiveColorSurfaces)
        if (active == record)
            active = nullptr;
    // Without this and the loop above, CurrentTargetRecord and the restore tracking would follow a
    // pointer to a destroyed record.
    if (m_ActiveDepthSurface == record)
        m_ActiveDepthSurface = nullptr;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::DestroyRenderSurface);
        // The record is not deleted on this path, because commands already in the stream may still
        // hold its address. After this command the client must not touch it.
        Write<const void*>(record);
        return;
    }
    if (record->realSurface != nullptr)
        m_RealDevice->DestroyRenderSurface(record->realSurface);
    delete record;
}

// Compares the targets still active with those about to be bound, so it has to run before
// SetRenderTargetsImpl overwrites the active slots.
void GfxDeviceClient::TrackSurfaceRestoreOnSwitch(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth)
{
    if (!m_TrackSurfaceRestore)
        return;
    for (int slot = 0; slot < kWorkerMaxColorTargets; ++slot)
    {
        ClientDeviceRenderSurface* active = m_ActiveColorSurfaces[slot];
        // The comparison is slot by slot. With a count of 1, surfaces in slot 1 and up count as
        // left, and so does a surface that moves from slot 0 to slot 1.
        const bool same = slot < count && colors != nullptr && Record(colors[slot]) == active;
        // A surface in the None state stays there; this is how a discard or a
        // MarkSurfaceRestoreExpected before the switch keeps it from being marked as switched
        // away.
        if (!same && active != nullptr && active->restoreState != kSurfaceRestoreNone)
            active->restoreState = kSurfaceRestoreSwitchedAway;
    }
    if (Record(depth) != m_ActiveDepthSurface && m_ActiveDepthSurface != nullptr &&
        m_ActiveDepthSurface->restoreState != kSurfaceRestoreNone)
        m_ActiveDepthSurface->restoreState = kSurfaceRestoreSwitchedAway;
}

// Checks and reports, but stores nothing and does not stop the binding. A 512x512 colour surface
// with a 512x256 depth surface logs the error; a back-buffer colour surface, or a missing colour
// or depth surface, is not compared.
void GfxDeviceClient::UpdateCurrentTargetSize(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth)
{
    const ClientDeviceRenderSurface* color = count > 0 && colors != nullptr ? Record(colors[0]) : nullptr;
    if (color != nullptr && !color->backBuffer && depth != nullptr &&
        (color->width != depth->width || color->height != depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
}

void GfxDeviceClient::SetRenderTargetsImpl(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                                           int face, const uint32_t* flags)
{
    // Rejected before anything changes, so the previous targets stay bound. The limit is the
    // length of the slot arrays used below.
    if (count < 0 || count > kWorkerMaxColorTargets)
    {
        ErrorString(FormatString("SetRenderTargets: %d colour targets (at most %d)", count, int(kWorkerMaxColorTargets)));
        return;
    }
    TrackSurfaceRestoreOnSwitch(count, colors, depth);
    // Slots at or past count are set to null, so no surface from an earlier binding lingers in
    // them.
    for (int slot = 0; slot < kWorkerMaxColorTargets; ++slot)
        m_ActiveColorSurfaces[slot] = slot < count && colors != nullptr ? Record(colors[slot]) : nullptr;
    m_ActiveDepthSurface = Record(depth);
    UpdateCurrentTargetSize(count, colors, depth);
    if (m_Serialize)
    {
        // The two commands differ by the trailing flags word, which is written in the flagged form
        // alone.
        WriteCommand(flags ? WorkerCommand::SetRenderTargetsWithFlags : WorkerCommand::SetRenderTargets);
        // The full set of slots is written whatever count says, so the fields after it sit at
        // fixed positions.
        for (ClientDeviceRenderSurface* active : m_ActiveColorSurfaces)
            Write<const void*>(active);
        Write<const void*>(m_ActiveDepthSurface);
        Write<int32_t>(count);
        Write<int32_t>(mipLevel);
        Write<int32_t>(face);
        if (flags)
            Write<uint32_t>(*flags);
        Submit();
        return;
    }
    RenderSurfaceHandle handles[kWorkerMaxColorTargets] = {};
    for (int slot = 0; slot < count; ++slot)
    {
        const RenderSurfaceHandle real = RealSurface(m_ActiveColorSurfaces[slot]);
        // A null handle and a record without a real surface both fall back to the real device's
        // back buffer; the depth target below is treated the same way.
        handles[slot] = real != nullptr ? real : m_RealDevice->GetBackBufferColorSurface();
    }
    RenderSurfaceHandle realDepth = RealSurface(m_ActiveDepthSurface);
    if (realDepth == nullptr)
        realDepth = m_RealDevice->GetBackBufferDepthSurface();
    if (flags)
        m_RealDevice->SetRenderTargetsWithFlags(count, handles, realDepth, mipLevel, face, *flags);
    else
        m_RealDevice->SetRenderTargets(count, handles, realDepth, mipLevel, face);
}

// Colour slot 0 decides, then the depth surface, then the back buffer. A depth-only pass therefore
// reports the size of its depth surface.
const ClientDeviceRenderSurface* GfxDeviceClient::CurrentTargetRecord() const
{
    if (m_ActiveColorSurfaces[0] != nullptr)
        return m_ActiveColorSurfaces[0];
    return m_ActiveDepthSurface != nullptr ? m_ActiveDepthSurface : m_BackBufferColorRecord.get();
}

int GfxDeviceClient::GetCurrentTargetWidth() const { return CurrentTargetRecord()->width; }

int GfxDeviceClient::GetCurrentTargetHeight() const { return CurrentTargetRecord()->height; }

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, int face)
{
    SetRenderTargetsImpl(count, colors, depth, mipLevel, face, nullptr);
}

void GfxDeviceClient::SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                                                int face, uint32_t flags)
{
    // Passing the address keeps a flags value of 0 distinct from no flags at all: 0 still takes
    // the flagged command.
    SetRenderTargetsImpl(count, colors, depth, mipLevel, face, &flags);
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::ResolveColorSurface);
        // Client records go into the stream; the direct path below has to translate them to real
        // surfaces itself.
        Write<const void*>(source);
        Write<const void*>(destination);
    }
    else
    {
        m_RealDevice->ResolveColorSurface(RealSurface(source), RealSurface(destination));
    }
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface)
{
    ClientDeviceRenderSurface* record = Record(surface);
    if (record == nullptr)
        return;
    // Reset even when restore tracking is off. A later switch then leaves the surface in the None
    // state.
    record->restoreState = kSurfaceRestoreNone;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::DiscardContents);
        Write<const void*>(record);
    }
    else
    {
        // The real device takes the handle by reference, so it gets a local copy and cannot change
        // the record's own field.
        RenderSurfaceHandle real = record->realSurface;
        m_RealDevice->DiscardContents(real);
    }
}

// Puts the bound targets back to None, so that switching away right afterwards does not mark them
// as switched away. A draw in between sets them to Rendered again through BeforeDrawCall.
void GfxDeviceClient::MarkActiveSurfacesRestoreExpected()
{
    for (ClientDeviceRenderSurface* active : m_ActiveColorSurfaces)
        if (active != nullptr)
            active->restoreState = kSurfaceRestoreNone;
    if (m_ActiveDepthSurface != nullptr)
        m_ActiveDepthSurface->restoreState = kSurfaceRestoreNone;
}

void GfxDeviceClient::MarkSurfaceRestoreExpected(RenderSurfaceHandle surface)
{
    if (surface != nullptr)
        Record(surface)->restoreState = kSurfaceRestoreNone;
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::ResolveDepthIntoTexture);
        Write<const void*>(color);
        Write<const void*>(depth);
    }
    else
    {
        m_RealDevice->ResolveDepthIntoTexture(RealSurface(color), RealSurface(depth));
    }
}

// Gives out the client's record, not the real surface. Null means an index out of range or an
// empty slot.
RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < kWorkerMaxColorTargets ? m_ActiveColorSurfaces[index] : nullptr;
}

// The question goes straight to the real device, without the stream; with no real device the base
// class answers.
bool GfxDeviceClient::IsRenderTargetConfigValid(int width, int height, int colorFormat, int depthFormat) const
{
    return m_RealDevice != nullptr ? m_RealDevice->IsRenderTargetConfigValid(width, height, colorFormat, depthFormat)
                                   : GfxDevice::IsRenderTargetConfigValid(width, height, colorFormat, depthFormat);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags)
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetSurfaceFlags);
        Write<const void*>(surface);
        Write<uint32_t>(flags);
        Write<uint32_t>(keepFlags);
    }
    else
    {
        m_RealDevice->SetSurfaceFlags(RealSurface(surface), flags, keepFlags);
    }
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                                            int height)
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::GrabIntoRenderTexture);
        Write<const void*>(color);
        Write<const void*>(depth);
        const int32_t rect[4] = {x, y, width, height};
        Write(rect);
        Submit();
    }
    else
    {
        m_RealDevice->GrabIntoRenderTexture(RealSurface(color), RealSurface(depth), x, y, width, height);
    }
}

// Has to run before a draw while the draw's targets are still the active ones. It moves them to
// Rendered, from which TrackSurfaceRestoreOnSwitch later takes them to SwitchedAway.
void GfxDeviceClient::BeforeDrawCall()
{
    if (!m_TrackSurfaceRestore)
        return;
    for (ClientDeviceRenderSurface* active : m_ActiveColorSurfaces)
        if (active != nullptr)
            active->restoreState = kSurfaceRestoreRendered;
    if (m_ActiveDepthSurface != nullptr)
        m_ActiveDepthSurface->restoreState = kSurfaceRestoreRendered;
}

// Both back-buffer records must exist by now; neither is tested for null.
void GfxDeviceClient::MarkBackBufferRestoreNone()
{
    m_BackBufferColorRecord->restoreState = kSurfaceRestoreNone;
    m_BackBufferDepthRecord->restoreState = kSurfaceRestoreNone;
}

int GfxDeviceClient::GetDefaultRTFormat() const
{
    // Other renderers, or no real device, get 0 without the cost of moving thread ownership.
    if (m_RealDevice == nullptr || m_RealDevice->GetRenderer() != kGfxRendererOpenGLES20)
        return 0;
    // The real device answers from the format of its active target (which the
    // worker has bound once ownership moved), asking GL for the back buffer's.
    GfxDeviceClient& self = const_cast<GfxDeviceClient&>(*this);
    // The acquire and release must stay paired around the call, so the answer is held in a local
    // and returned after the release. The cast is needed because both are non-const while this
    // query is const.
    self.AcquireThreadOwnership();
    const int format = m_RealDevice->GetDefaultRTFormat();
    self.ReleaseThreadOwnership();
    return format;
}

int GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    // 2 is both the format returned and the index of its support flag. On OpenGL ES 2.0 without
    // that support the ordinary default format is used instead.
    if (m_Renderer == kGfxRendererOpenGLES20 && !GetGraphicsCaps().renderTextureFormatSupported[2])
        return GetDefaultRTFormat();
    return 2;
}
