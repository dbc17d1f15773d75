// Mesh and dynamic vertex buffers of the OpenGL ES 3.0 device on pooled buffer
// objects, and the device's vertex-attribute layer.
#include "Runtime/GraphicsDevices/gles/GLES3VBO.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/BatchingHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/DataBufferGLES30.h"
#include "Runtime/GraphicsDevices/gles/DynamicGLES2VBO.h"
#include "Runtime/GraphicsDevices/gles/FixedFunctionGLES.h"
#include "Runtime/GraphicsDevices/gles/GLES2VBO.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
// Attribute a serves channel-binding target kAttributeTargets[a].
const int kAttributeTargets[VertexAttributeSetupGLES3::kAttributeCount] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
// The index is the engine topology. Entry 2, quads, is GL_TRIANGLES because ES has no quad mode
// and quads reach the draw with their indices already converted.
const GLenum kTopologyModes[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES, GL_LINES, GL_LINE_STRIP, GL_POINTS};
// Unsynchronized mapping makes GL skip the wait for earlier draws, so the mapped buffer must not
// be in flight; MapVertexStream picks one that is not. Invalidation drops the old contents, so
// whoever maps has to write the full stream.
const GLbitfield kStreamMapAccess = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
// With explicit flushing, written bytes reach GL just for the ranges that are flushed.
// ReleaseChunk therefore has to flush before it unmaps, and can flush less than GetChunk reserved.
const GLbitfield kChunkMapAccess =
    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;

// Bit a mirrors the GL enable state of attribute a. It stays right as long as arrays are enabled
// and disabled through the functions here.
uint32_t s_EnabledAttributes = 0;

// What each attribute array was last pointed at, so an unchanged array costs no
// GL call (the same as the previous draw's, the common case).
struct AttributePointer
{
    // False means GL's pointer for this attribute is not known, so the description is ignored and
    // the next use points the array again.
    bool known = false;
    VertexAttributeGLES3 description;
};
// Entries stay known while their array is disabled, because GL keeps the pointer. Enabling it
// again with the same description then costs one enable call.
AttributePointer s_AttributePointers[VertexAttributeSetupGLES3::kAttributeCount];

// The buffer counts as much as the pointer: the same value is a byte offset with a buffer and a
// client address with buffer 0.
bool SameDescription(const VertexAttributeGLES3& a, const VertexAttributeGLES3& b)
{
    return a.buffer == b.buffer && a.pointer == b.pointer && a.format == b.format && a.components == b.components &&
           a.stride == b.stride;
}

GLenum GLTypeOfFormat(int format)
{
    // A format without a case of its own, plain float included, is read as GL_FLOAT.
    switch (format)
    {
    case kVertexFormatHalfGLES3:
        return GL_HALF_FLOAT;
    case kVertexFormatColorGLES3:
        return GL_UNSIGNED_BYTE;
    case kVertexFormatByteGLES3:
        return GL_BYTE;
    default:
        return GL_FLOAT;
    }
}

// Rounds up to a multiple of 64 by carrying into the higher bits and clearing the low six: 0 stays
// 0, 1 and 64 give 64, 65 gives 128.
int RoundUp64(int value) { return (value + 63) & ~63; }

// Primitives of count indices drawn as the topology (quads arrive as triangles).
int PrimitivesOf(int count, int topology) { return topology == kPrimitiveQuads ? count / 3 : GetPrimitiveCount(count, topology); }

// A pooled buffer of the binding holding the bytes, ready to draw from.
DataBufferGLES30* UploadTemporary(DataBufferBinding binding, int bytes, const void* data)
{
    // The caller owns the returned buffer and has to release it once its draw has been issued.
    DataBufferGLES30* buffer = DataBufferPoolGLES30::Get().Acquire(bytes, binding);
    buffer->Upload(bytes, data);
    return buffer;
}

// Attributes 3 + i read the position or the normal where a unit generates its
// texture coordinates from them.
void AddTexGenAttributes(VertexAttributeSetupGLES3& setup, uint32_t available, const VertexAttributeGLES3& position,
                         const VertexAttributeGLES3& normal)
{
    // Whether a unit generates its coordinates is state of the device, not of the channel binding,
    // so it is asked anew for every attribute set-up.
    const GfxDevice& device = GetRealGfxDevice();
    const int units = std::min(GetGLESCapabilities().maxTextureUnits, 8);
    struct Feed
    {
        bool required;
        const VertexAttributeGLES3& description;
        bool (GfxDevice::*unitRequired)(int) const;
    };
    // A feed takes part only if the mesh has the channel and some unit asks for it. This test also
    // protects the descriptions, which callers fill in even for a channel the mesh lacks.
    const Feed feeds[2] = {
        {(available & (1u << kShaderChannelVertex)) != 0 && device.IsPositionRequiredForTexGen(), position,
         &GfxDevice::IsPositionRequiredForTexGenUnit},
        {(available & (1u << kShaderChannelNormal)) != 0 && device.IsNormalRequiredForTexGen(), normal,
         &GfxDevice::IsNormalRequiredForTexGenUnit},
    };
    // Position goes first and normal second, so a unit that asks for both ends up reading the
    // normal.
    for (const Feed& feed : feeds)
    {
        if (!feed.required)
            continue;
        for (int i = 0; i < units && 3 + i < VertexAttributeSetupGLES3::kAttributeCount; ++i)
        {
            if (!(device.*feed.unitRequired)(i))
                continue;
            // Replaces whatever the channel binding put on this attribute, which is why callers
            // add the generated coordinates after their own attributes. Unit 2, for example, takes
            // over attribute 5.
            setup.attributes[3 + i] = feed.description;
            setup.enableMask |= 1u << (3 + i);
        }
    }
}
}

uint32_t GetEnabledVertexAttributesGLES3() { return s_EnabledAttributes; }

void DisableAllVertexAttributesGLES3()
{
    // Runs over the full attribute range of the context rather than the attributes cached here, so
    // arrays enabled by other code are switched off as well.
    const int count = GetGLESCapabilities().maxVertexAttribs;
    for (int a = 0; a < count; ++a)
        GLES_CALL_RECORDED(glDisableVertexAttribArray, GLuint(a));
    s_EnabledAttributes = 0;
    for (AttributePointer& pointer : s_AttributePointers)
        pointer.known = false;
}

// Needed when a buffer name dies or its storage is no longer what the arrays refer to. GL may hand
// the same name out again, and the cached description would then match and skip a
// glVertexAttribPointer call that is required.
void ForgetVertexAttributeBufferGLES3(unsigned buffer)
{
    for (AttributePointer& pointer : s_AttributePointers)
        if (pointer.known && pointer.description.buffer == buffer)
            pointer.known = false;
}

// Brings GL from the previous draw's attribute state to the given one with as few calls as
// possible: enables and disables follow the difference between the two masks, and pointers follow
// the cached descriptions.
void ApplyVertexAttributesGLES3(const VertexAttributeSetupGLES3& setup)
{
    // GL_ARRAY_BUFFER is bound only for arrays that are pointed anew; other
    // code leaves it anywhere, so it counts as unknown until then.
    bool boundKnown = false;
    unsigned bound = 0;
    for (int a = 0; a < VertexAttributeSetupGLES3::kAttributeCount; ++a)
    {
        const uint32_t bit = 1u << a;
        if (setup.enableMask & bit)
        {
            const VertexAttributeGLES3& attribute = setup.attributes[a];
            // Enabling is settled before the pointer comparison, since an array can be disabled
            // while its cached pointer is still right.
            if (!(s_EnabledAttributes & bit))
                GLES_CALL_RECORDED(glEnableVertexAttribArray, GLuint(a));
            AttributePointer& last = s_AttributePointers[a];
            if (last.known && SameDescription(last.description, attribute))
                continue;
            // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the time of the
            // call, so the bind has to come first. Attributes that share a buffer in a row share
            // one bind.
            if (!boundKnown || attribute.buffer != bound)
            {
                GLES_CALL_RECORDED(glBindBuffer, GLenum(GL_ARRAY_BUFFER), GLuint(attribute.buffer));
                bound = attribute.buffer;
                boundKnown = true;
            }
            // Byte formats are scaled to 0..1 or -1..1 for the shader, so a colour byte of 255
            // reads as 1.0. Attribute 0 is exempt and delivers byte values unscaled.
            const bool normalized =
                a != 0 && (attribute.format == kVertexFormatColorGLES3 || attribute.format == kVertexFormatByteGLES3);
            GLES_CALL_RECORDED(glVertexAttribPointer, GLuint(a), GLint(attribute.components), GLTypeOfFormat(attribute.format),
                               GLboolean(normalized), GLsizei(attribute.stride), attribute.pointer);
            last.known = true;
            last.description = attribute;
        }
        else if (s_EnabledAttributes & bit)
        {
            GLES_CALL_RECORDED(glDisableVertexAttribArray, GLuint(a));
        }
    }
    // Stored after the loop because each step compares against the mask of the previous draw.
    s_EnabledAttributes = setup.enableMask;
}

GLES3VBO::GLES3VBO() = default;

GLES3VBO::~GLES3VBO() { DeleteBuffers(); }

int GLES3VBO::VertexBinding(int stream) const
{
    // Any usage other than static selects the dynamic binding, under which the pool is asked for
    // this stream's buffers.
    return int(m_StreamUsage[stream] != kStreamUsageStatic ? DataBufferBinding::VertexDynamic : DataBufferBinding::VertexStatic);
}

int GLES3VBO::IndexBinding() const
{
    return int(m_IndicesDynamic ? DataBufferBinding::IndexDynamic : DataBufferBinding::IndexStatic);
}

DataBufferGLES30* GLES3VBO::GetStreamBuffer(int stream) const
{
    // Draws and maps both go through the current slot of the ring; the other slots hold buffers
    // used earlier or nothing.
    const Stream& s = m_Streams[stream];
    return s.buffers[s.current];
}

void GLES3VBO::ReleaseStreamBuffers()
{
    // Empties every slot of the ring but leaves the current index as it is. That is fine because
    // UpdateVertexData fills whichever slot is current.
    for (Stream& s : m_Streams)
    {
        for (DataBufferGLES30*& buffer : s.buffers)
        {
            if (buffer)
                buffer->Release();
            buffer = nullptr;
        }
        if (s.clientCopy)
            NORVA_FREE(kMemVertexData, s.clientCopy);
        s.clientCopy = nullptr;
    }
}

void GLES3VBO::DeleteBuffers()
{
    ReleaseStreamBuffers();
    if (m_IndexBuffer)
        m_IndexBuffer->Release();
    m_IndexBuffer = nullptr;
}

// Replaces the whole vertex layout and contents. Each used stream gets a fresh pooled buffer plus
// a client copy, so draws still in flight keep reading the buffers they were issued with.
void GLES3VBO::UpdateVertexData(const VertexBufferData& data)
{
    ReleaseStreamBuffers();
    m_VertexCount = std::max(data.vertexCount, 0);
    std::copy(data.channels, data.channels + kShaderChannelCount, m_Channels);
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        Stream& stream = m_Streams[s];
        stream.channelMask = data.streams[s].channelMask;
        stream.stride = data.streams[s].stride;
        if (stream.channelMask == 0)
            continue;
        // StreamBytes works from the vertex count and the stride, so both must already be stored
        // at this point.
        const int bytes = StreamBytes(s);
        const uint8_t* source = data.data != nullptr ? data.data + data.streams[s].offset : nullptr;
        // The sum is formed in size_t so that it cannot wrap as an int would. With 1000 bytes of
        // data, a stream at offset 600 that needs 480 bytes ends at 1080 and is refused.
        if (source != nullptr && size_t(data.streams[s].offset) + size_t(bytes) > data.dataSize)
        {
            ErrorString(FormatString("Vertex stream %d reaches past the %d bytes of vertex data", s, int(data.dataSize)));
            source = nullptr;
        }
        DataBufferGLES30* buffer = DataBufferPoolGLES30::Get().Acquire(bytes, DataBufferBinding(VertexBinding(s)));
        // Without usable source data the stream still gets storage and a zeroed client copy, so it
        // can be mapped and filled later.
        if (source != nullptr)
            buffer->Upload(bytes, source);
        else
            buffer->RecreateStorage(bytes);
        stream.buffers[stream.current] = buffer;
        // The copy is what MapVertexStream hands out when buffers are not updated by mapping, and
        // what Recreate uploads after a lost context.
        stream.clientCopy = static_cast<uint8_t*>(NORVA_MALLOC_ALIGNED(kMemVertexData, size_t(bytes) + 16, 16));
        if (source != nullptr)
            std::memcpy(stream.clientCopy, source, size_t(bytes));
        else
            std::memset(stream.clientCopy, 0, size_t(bytes));
    }
}

void GLES3VBO::UpdateIndexData(const IndexBufferData& data)
{
    // A null index pointer counts as an empty list, whatever count comes with it.
    const int count = data.indices != nullptr ? std::max(data.count, 0) : 0;
    const int bytes = 2 * count;
    // Overwriting a buffer that a queued draw still reads would stall or disturb that draw, so a
    // busy one goes back to the pool and another takes its place. An idle one is reused.
    if (m_IndexBuffer != nullptr && m_IndexBuffer->IsInUse())
    {
        m_IndexBuffer->Release();
        m_IndexBuffer = nullptr;
    }
    if (m_IndexBuffer == nullptr)
        m_IndexBuffer = DataBufferPoolGLES30::Get().Acquire(bytes, DataBufferBinding(IndexBinding()));
    m_IndexBuffer->Upload(bytes, data.indices);
    // The copy serves the range check in Draw, the conversion of quads, which needs readable
    // indices, and the refill in Recreate.
    m_IndexCopy.assign(data.indices, data.indices + count);
}

bool GLES3VBO::MapVertexStream(VertexStreamData& out, int stream)
{
    if (stream < 0 || stream >= kMaxVertexStreams || m_Streams[stream].channelMask == 0)
        return false;
    Stream& s = m_Streams[stream];
    const int bytes = StreamBytes(stream);
    DataBufferPoolGLES30& pool = DataBufferPoolGLES30::Get();
    // The ring advances only when the current buffer is in flight, so mapping twice without a draw
    // in between writes to the same buffer. This check is what makes the unsynchronized map access
    // valid.
    if (s.buffers[s.current] != nullptr && s.buffers[s.current]->IsInUse())
    {
        s.current = (s.current + 1) % kBufferRing;
        // The next buffer may be in flight too (several maps in one frame): a
        // free one from the pool takes its place.
        DataBufferGLES30*& next = s.buffers[s.current];
        if (next != nullptr && next->IsInUse())
        {
            next->Release();
            next = nullptr;
        }
        if (next == nullptr)
            next = pool.Acquire(bytes, DataBufferBinding(VertexBinding(stream)));
    }
    // The writer gets either the client copy, which still holds its earlier contents, or freshly
    // mapped memory, whose earlier contents are undefined. Code that fills a stream has to work
    // with both.
    uint8_t* pointer = s.clientCopy;
    if (GetGLESCapabilities().bufferUpdatesByMapping)
        pointer = static_cast<uint8_t*>(s.buffers[s.current]->Map(0, bytes, kStreamMapAccess));
    if (pointer == nullptr)
        return false;
    out.buffer = pointer;
    out.channelMask = s.channelMask;
    out.stride = s.stride;
    out.vertexCount = m_VertexCount;
    // Lets UnmapVertexStream ignore a call that has no successful map before it.
    m_StreamMapped[stream] = true;
    return true;
}

void GLES3VBO::UnmapVertexStream(int stream)
{
    if (stream < 0 || stream >= kMaxVertexStreams || !m_StreamMapped[stream])
        return;
    Stream& s = m_Streams[stream];
    // This is the buffer MapVertexStream chose, because the current slot moves at the start of a
    // map and not at its end.
    DataBufferGLES30* buffer = s.buffers[s.current];
    if (GetGLESCapabilities().bufferUpdatesByMapping)
        buffer->Unmap();
    else
        buffer->Upload(StreamBytes(stream), s.clientCopy);
    m_StreamMapped[stream] = false;
}

void GLES3VBO::BuildVertexAttributes(VertexAttributeSetupGLES3& setup, const ChannelAssigns& channels) const
{
    // Collects the channels that some stream really carries. A binding may ask for others, and
    // those attributes stay disabled, so the shader reads GL's constant attribute value for them.
    uint32_t available = 0;
    for (const Stream& s : m_Streams)
        available |= s.channelMask;
    // The channel offset counts from the start of its own stream, since each stream sits at byte 0
    // of its own buffer. Colours are four bytes whatever dimension the channel states.
    auto describe = [&](int channel) {
        const ChannelInfo& info = m_Channels[channel];
        const Stream& s = m_Streams[info.stream];
        const DataBufferGLES30* buffer = s.buffers[s.current];
        return VertexAttributeGLES3{buffer ? buffer->GetName() : 0u, reinterpret_cast<const void*>(uintptr_t(info.offset)),
                                    int(info.format), info.format == kVertexFormatColorGLES3 ? 4 : int(info.dimension), s.stride};
    };
    const uint32_t targets = channels.GetTargetMap();
    for (int a = 0; a < VertexAttributeSetupGLES3::kAttributeCount; ++a)
    {
        if (!(targets & (1u << kAttributeTargets[a])))
            continue;
        const int source = channels.GetSourceForTarget(kAttributeTargets[a]);
        if (source < 0 || source >= kShaderChannelCount || !(available & (1u << source)))
            continue;
        setup.attributes[a] = describe(source);
        setup.enableMask |= 1u << a;
    }
    // Comes last so that generated texture coordinates win over the ones from the channel binding.
    AddTexGenAttributes(setup, available, describe(kShaderChannelVertex), describe(kShaderChannelNormal));
}

// The shared end of all mesh draws. The offset is in bytes into the index buffer, and vertexCount
// goes into the frame statistics only; GL takes the vertices from the indices.
void GLES3VBO::DrawIndexed(DataBufferGLES30* indexBuffer, const ChannelAssigns& channels, int topology, int count, size_t offset,
                           int vertexCount)
{
    SetVertexColorFlag(channels.GetSourceForTarget(2) == kShaderChannelColor);
    SetLastPrimitiveTopology(topology);
    GfxDevice& device = GetRealGfxDevice();
    device.BeforeDrawCall();
    VertexAttributeSetupGLES3 setup;
    BuildVertexAttributes(setup, channels);
    // Reaches GL after BeforeDrawCall, so the attribute arrays are in their final state when the
    // draw is issued.
    ApplyVertexAttributesGLES3(setup);
    GLES_CALL_RECORDED(glBindBuffer, GLenum(GL_ELEMENT_ARRAY_BUFFER), GLuint(indexBuffer->GetName()));
    const GLenum mode = topology >= 0 && topology < 6 ? kTopologyModes[topology] : GL_TRIANGLES;
    const uint64_t start = GfxDevice::GetTicks();
    // With an element buffer bound, the last argument is a byte offset and not an address. The
    // ticks around the call measure the CPU time spent in it, not the GPU's work.
    GLES_CALL_RECORDED(glDrawElements, mode, GLsizei(count), GLenum(GL_UNSIGNED_SHORT), reinterpret_cast<const void*>(offset));
    const uint64_t end = GfxDevice::GetTicks();
    device.GetFrameStats().AddDrawCall(PrimitivesOf(count, topology), vertexCount, int64_t(end - start));
    // Leaves no element buffer bound, because a later draw from client memory would otherwise have
    // its index pointer taken as an offset.
    GLES_CALL_RECORDED(glBindBuffer, GLenum(GL_ELEMENT_ARRAY_BUFFER), GLuint(0));
    // Recording the draw is what the IsInUse tests before a map or an update rely on. Each
    // stream's current buffer is recorded, even if this binding read nothing from it.
    for (const Stream& s : m_Streams)
        if (s.buffers[s.current] != nullptr)
            s.buffers[s.current]->RecordRender();
    indexBuffer->RecordRender();
}

void GLES3VBO::Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology, uint32_t,
                    uint32_t vertexCount)
{
    // The byte position becomes an index position before the comparison. With 12 indices held, a
    // start at byte 12 and a count of 6 give 6 + 6 = 12 and pass, while a count of 7 is refused.
    if (m_IndexBuffer == nullptr || size_t(firstIndexByte) / 2 + size_t(indexCount) > m_IndexCopy.size())
    {
        ErrorString("Draw of indices the vertex buffer does not hold");
        return;
    }
    if (topology != kPrimitiveQuads)
    {
        DrawIndexed(m_IndexBuffer, channels, topology, int(indexCount), firstIndexByte, int(vertexCount));
        return;
    }
    // Four indices make a quad and each quad becomes six 16-bit indices, or 12 bytes. A count of
    // 10 gives 2 quads, 12 indices and 24 bytes; the two left over are not drawn.
    const int quads = int(indexCount) / 4;
    std::vector<uint16_t> triangles(size_t(quads) * 6);
    ConvertQuadIndicesToTriangles(triangles.data(), triangles.size() * 2, m_IndexCopy.data() + firstIndexByte / 2, quads);
    DataBufferGLES30* temporary = UploadTemporary(DataBufferBinding::IndexDynamic, quads * 12, triangles.data());
    // Passes triangles as the topology, so the statistics count two primitives for each quad.
    DrawIndexed(temporary, channels, kPrimitiveTriangles, quads * 6, 0, int(vertexCount));
    temporary->Release();
}

void GLES3VBO::DrawCustomIndexed(const ChannelAssigns& channels, const void* indices, int indexCount, int topology,
                                 int vertexRangeBegin, int vertexRangeEnd, int)
{
    if (indices == nullptr || indexCount <= 0)
        return;
    // The caller's indices go into a temporary buffer because DrawIndexed draws from buffer
    // objects only. Quads have to arrive as triangles, since they are not converted on this path.
    DataBufferGLES30* temporary = UploadTemporary(DataBufferBinding::IndexDynamic, 2 * indexCount, indices);
    DrawIndexed(temporary, channels, topology, indexCount, 0, vertexRangeEnd - vertexRangeBegin);
    // Released after DrawIndexed has recorded the draw on it, so the pool receives a buffer whose
    // last use is known.
    temporary->Release();
}

void GLES3VBO::Recreate()
{
    DataBufferPoolGLES30& pool = DataBufferPoolGLES30::Get();
    if (m_IndexBuffer != nullptr)
    {
        // The names belonged to the lost context. Forget followed by delete drops the object
        // without handing a dead name back to the pool, which Release would do.
        m_IndexBuffer->Forget();
        delete m_IndexBuffer;
        const int bytes = int(m_IndexCopy.size() * sizeof(uint16_t));
        m_IndexBuffer = pool.Acquire(bytes, DataBufferBinding(IndexBinding()));
        m_IndexBuffer->Upload(bytes, m_IndexCopy.data());
    }
    for (int i = 0; i < kMaxVertexStreams; ++i)
    {
        Stream& s = m_Streams[i];
        for (DataBufferGLES30*& buffer : s.buffers)
        {
            if (buffer != nullptr)
            {
                buffer->Forget();
                delete buffer;
            }
            buffer = nullptr;
        }
        // Only the first slot is refilled. The others stay empty until MapVertexStream moves on to
        // them and acquires a buffer.
        s.current = 0;
        const int bytes = StreamBytes(i);
        if (s.channelMask != 0 && bytes > 0)
        {
            s.buffers[0] = pool.Acquire(bytes, DataBufferBinding(VertexBinding(i)));
            s.buffers[0]->Upload(bytes, s.clientCopy);
        }
    }
}

size_t GLES3VBO::GetAllocatedSize() const
{
    // Counts the buffer objects in every slot of the ring, so a stream that has rotated counts
    // more than once. The client copies are not included.
    size_t bytes = m_IndexBuffer ? size_t(m_IndexBuffer->GetSize()) : 0;
    for (const Stream& s : m_Streams)
        for (const DataBufferGLES30* buffer : s.buffers)
            if (buffer)
                bytes += size_t(buffer->GetSize());
    return bytes;
}

// Returns the buffer that a transform feedback pass writes stream 0 into. It also becomes the
// stream's current buffer, so the draws that follow read the captured vertices.
unsigned GLES3VBO::GetTransformFeedbackTarget()
{
    Stream& s = m_Streams[0];
    const int bytes = StreamBytes(0);
    DataBufferPoolGLES30& pool = DataBufferPoolGLES30::Get();
    // Makes a slot hold an idle buffer of the transform feedback binding. One that already
    // qualifies is kept; otherwise the slot's buffer is exchanged, and its contents are not
    // carried over.
    auto take = [&](DataBufferGLES30*& slot) {
        if (slot != nullptr && slot->GetBinding() == DataBufferBinding::TransformFeedback && !slot->IsInUse())
            return;
        if (slot != nullptr)
            slot->Release();
        slot = pool.Acquire(bytes, DataBufferBinding::TransformFeedback);
        slot->EnsureStorage(bytes);
    };
    DataBufferGLES30*& current = s.buffers[s.current];
    if (current == nullptr || current->GetBinding() != DataBufferBinding::TransformFeedback)
        take(current);
    // A target still read by an earlier draw must not be written, so the ring moves on and the
    // next slot is prepared in the same way.
    if (s.buffers[s.current]->IsInUse())
    {
        s.current = (s.current + 1) % kBufferRing;
        take(s.buffers[s.current]);
    }
    // Read through s.current again, because the reference taken above still names the old slot
    // after the ring has moved.
    DataBufferGLES30* target = s.buffers[s.current];
    target->MarkUpdated();
    return target->GetName();
}

DynamicGLES3VBO::~DynamicGLES3VBO()
{
    // Reset leaves the quad index buffer alone, as it is kept from chunk to chunk, so it is
    // released separately here.
    Reset();
    if (m_QuadIndexBuffer)
        m_QuadIndexBuffer->Release();
}

void DynamicGLES3VBO::Reset()
{
    if (m_VertexBuffer)
        m_VertexBuffer->Release();
    if (m_IndexBuffer)
        m_IndexBuffer->Release();
    m_VertexBuffer = m_IndexBuffer = nullptr;
    m_VertexCount = m_IndexCount = 0;
    m_Mode = 0;
    m_ChannelMask = 0;
    m_Stride = 0;
    // Clearing a vector keeps its capacity, so the next chunk of similar size needs no new
    // allocation.
    m_Vertices.clear();
    m_Indices.clear();
}

// Reserves room for one chunk and returns where to write it. Vertices and indices choose
// separately between a mapped buffer and client memory. ReleaseChunk has to follow with the real
// counts before DrawChunk can draw.
bool DynamicGLES3VBO::GetChunk(uint32_t channelMask, int maxVertices, int maxIndices, int mode, void** outVertices,
                               void** outIndices)
{
    Reset();
    const int stride = GetBatchVertexStride(channelMask);
    // Ten vertices of 24 bytes are 240 bytes and reserve 256. The rounding leaves ReleaseChunk
    // room to flush or upload in whole blocks of 64.
    const int vertexBytes = RoundUp64(stride * std::max(maxVertices, 0));
    const int indexBytes = RoundUp64(2 * std::max(maxIndices, 0));
    const bool mapping = GetGLESCapabilities().bufferUpdatesByMapping;
    DataBufferPoolGLES30& pool = DataBufferPoolGLES30::Get();
    void* vertices = nullptr;
    void* indices = nullptr;
    // Small chunks stay in client memory even when mapping is available, and are then drawn
    // straight from there.
    if (mapping && vertexBytes >= kBufferThresholdBytes)
    {
        m_VertexBuffer = pool.Acquire(vertexBytes, DataBufferBinding::VertexDynamic);
        vertices = m_VertexBuffer->Map(0, vertexBytes, kChunkMapAccess);
    }
    else if (vertexBytes > 0)
    {
        m_Vertices.resize(size_t(vertexBytes));
        vertices = m_Vertices.data();
    }
    if (mapping && indexBytes >= kBufferThresholdBytes)
    {
        m_IndexBuffer = pool.Acquire(indexBytes, DataBufferBinding::IndexDynamic);
        indices = m_IndexBuffer->Map(0, indexBytes, kChunkMapAccess);
    }
    else if (indexBytes > 0)
    {
        m_Indices.resize(size_t(indexBytes / 2));
        indices = m_Indices.data();
    }
    // A null pointer means failure only where a buffer was acquired; a request for zero vertices
    // or indices yields null and still succeeds. On failure the out pointers are left untouched.
    if ((m_VertexBuffer && vertices == nullptr) || (m_IndexBuffer && indices == nullptr))
    {
        Reset();
        return false;
    }
    if (outVertices)
        *outVertices = vertices;
    if (outIndices)
        *outIndices = indices;
    m_Mode = mode;
    m_ChannelMask = channelMask;
    m_Stride = stride;
    return true;
}

// Ends the writing of a chunk. Mapped memory is flushed and unmapped, large client memory is moved
// to a pooled buffer, and small client memory stays where DrawChunk will read it.
void DynamicGLES3VBO::ReleaseChunk(int actualVertices, int actualIndices)
{
    DataBufferPoolGLES30& pool = DataBufferPoolGLES30::Get();
    // A chunk holds no more than it reserved.
    const int vertexBytes =
        std::min(std::max(actualVertices, 0) * m_Stride, m_VertexBuffer ? m_VertexBuffer->GetSize() : int(m_Vertices.size()));
    const int indexBytes =
        std::min(2 * std::max(actualIndices, 0), m_IndexBuffer ? m_IndexBuffer->GetSize() : int(m_Indices.size() * 2));
    if (m_VertexBuffer)
    {
        // The flush covers the used part, rounded up and cut to the buffer: 5 vertices of 24 bytes
        // are 120 bytes, so 128 are flushed however many were reserved.
        m_VertexBuffer->FlushMappedRange(0, std::min(RoundUp64(vertexBytes), m_VertexBuffer->GetSize()));
        m_VertexBuffer->Unmap();
    }
    else if (vertexBytes >= kBufferThresholdBytes)
    {
        const int size = std::min(RoundUp64(vertexBytes), int(m_Vertices.size()));
        m_VertexBuffer = pool.Acquire(size, DataBufferBinding::VertexDynamic);
        m_VertexBuffer->UploadSubData(0, size, m_Vertices.data());
    }
    if (m_IndexBuffer)
    {
        m_IndexBuffer->FlushMappedRange(0, std::min(RoundUp64(indexBytes), m_IndexBuffer->GetSize()));
        m_IndexBuffer->Unmap();
    }
    else if (indexBytes >= kBufferThresholdBytes)
    {
        const int size = std::min(RoundUp64(indexBytes), int(m_Indices.size() * 2));
        m_IndexBuffer = pool.Acquire(size, DataBufferBinding::IndexDynamic);
        m_IndexBuffer->UploadSubData(0, size, m_Indices.data());
    }
    // The count comes from the limited byte size, so it cannot exceed the chunk. With 256 bytes
    // reserved and a stride of 24, a claim of 12 vertices is cut from 288 to 256 bytes and yields
    // 10.
    m_VertexCount = m_Stride > 0 ? vertexBytes / m_Stride : 0;
    m_IndexCount = indexBytes / 2;
}

DataBufferGLES30* DynamicGLES3VBO::PrepareQuadIndexBuffer(int vertexCount)
{
    const int quads = vertexCount / 4;
    const int bytes = quads * 12;
    // The list for fewer quads is the beginning of the list for more, so a larger buffer serves
    // every smaller draw. Ten vertices, for example, need 2 quads and 24 bytes.
    if (m_QuadIndexBuffer != nullptr && m_QuadIndexBuffer->GetSize() >= bytes)
        return m_QuadIndexBuffer;
    std::vector<uint16_t> indices(size_t(quads) * 6);
    FillQuadIndexListGLES2(indices.data(), quads);
    // Growing rewrites the list, so a buffer that a queued draw still reads is exchanged rather
    // than overwritten.
    if (m_QuadIndexBuffer != nullptr && m_QuadIndexBuffer->IsInUse())
    {
        m_QuadIndexBuffer->Release();
        m_QuadIndexBuffer = nullptr;
    }
    if (m_QuadIndexBuffer == nullptr)
        m_QuadIndexBuffer = DataBufferPoolGLES30::Get().Acquire(bytes, DataBufferBinding::IndexStatic);
    m_QuadIndexBuffer->Upload(bytes, indices.data());
    return m_QuadIndexBuffer;
}

// Draws the chunk as ReleaseChunk left it. It leaves the chunk in place, so the same vertices can
// be drawn again with another channel binding.
void DynamicGLES3VBO::DrawChunk(const ChannelAssigns& channels)
{
    if (m_VertexCount == 0)
        return;
    const unsigned vertexName = m_VertexBuffer ? m_VertexBuffer->GetName() : 0;
    // With a buffer the base is null, so base plus offset is a byte offset; without one it is the
    // address in client memory. The same description code serves both.
    const uint8_t* base = m_VertexBuffer ? nullptr : m_Vertices.data();
    VertexAttributeSetupGLES3 setup;
    VertexAttributeGLES3 described[kShaderChannelCount];
    // Channels lie one after the other in channel order, each taking its default size. Whoever
    // fills the chunk has to write this layout. A float channel of 12 bytes has 12 / 4 = 3
    // components.
    int offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(m_ChannelMask & (1u << c)))
            continue;
        const bool color = c == kShaderChannelColor;
        described[c] = VertexAttributeGLES3{vertexName, base + offset, color ? kVertexFormatColorGLES3 : kVertexFormatFloatGLES3,
                                            color ? 4 : GetDefaultChannelSize(c) / 4, m_Stride};
        offset += GetDefaultChannelSize(c);
    }
    const uint32_t targets = channels.GetTargetMap();
    for (int a = 0; a < VertexAttributeSetupGLES3::kAttributeCount; ++a)
    {
        if (!(targets & (1u << kAttributeTargets[a])))
            continue;
        const int source = channels.GetSourceForTarget(kAttributeTargets[a]);
        if (source < 0 || source >= kShaderChannelCount || !(m_ChannelMask & (1u << source)))
            continue;
        setup.attributes[a] = described[source];
        setup.enableMask |= 1u << a;
    }
    AddTexGenAttributes(setup, m_ChannelMask, described[kShaderChannelVertex], described[kShaderChannelNormal]);

    if (m_Mode >= 0 && m_Mode <= 6)
        SetLastPrimitiveTopology(ChunkModeTopology(m_Mode));
    SetVertexColorFlag(channels.GetSourceForTarget(2) == kShaderChannelColor);
    GfxDevice& device = GetRealGfxDevice();
    device.BeforeDrawCall();
    ApplyVertexAttributesGLES3(setup);

    const void* indices = nullptr;
    // Binding 0 matters as much as binding a buffer: it makes GL read the pointer below as an
    // address in client memory. With a buffer bound, the null pointer means offset 0.
    GLES_CALL_RECORDED(glBindBuffer, GLenum(GL_ELEMENT_ARRAY_BUFFER), GLuint(m_IndexBuffer ? m_IndexBuffer->GetName() : 0));
    if (m_IndexBuffer == nullptr && !m_Indices.empty())
        indices = m_Indices.data();
    // Quads without indices draw from the shared quad list. It is bound after it has been
    // prepared, since preparing may upload, and it replaces the binding made just above.
    DataBufferGLES30* quads = m_Mode == kDrawQuadsNoIndices ? PrepareQuadIndexBuffer(m_VertexCount) : nullptr;
    if (quads != nullptr)
        GLES_CALL_RECORDED(glBindBuffer, GLenum(GL_ELEMENT_ARRAY_BUFFER), GLuint(quads->GetName()));
    const int primitives = DrawChunkElementsGLES(m_Mode, m_VertexCount, m_IndexCount, indices);
    if (quads != nullptr)
    {
        GLES_CALL_RECORDED(glBindBuffer, GLenum(GL_ELEMENT_ARRAY_BUFFER), GLuint(0));
        quads->RecordRender();
    }
    // Client memory has nothing to record; buffer objects do, so that the pool can tell when a
    // released one is still in flight.
    if (m_VertexBuffer)
        m_VertexBuffer->RecordRender();
    if (m_IndexBuffer)
    {
        GLES_CALL_RECORDED(glBindBuffer, GLenum(GL_ELEMENT_ARRAY_BUFFER), GLuint(0));
        m_IndexBuffer->RecordRender();
    }
    device.GetFrameStats().AddDrawCall(primitives, m_VertexCount, 0);
}

void DynamicGLES3VBO::Recreate()
{
    // Called after the context was lost: the held names are dead, not pooled.
    for (DataBufferGLES30** buffer : {&m_VertexBuffer, &m_IndexBuffer, &m_QuadIndexBuffer})
    {
        if (*buffer == nullptr)
            continue;
        (*buffer)->Forget();
        delete *buffer;
        *buffer = nullptr;
    }
    // The buffer pointers are null by now, so Reset has nothing to release and just clears the
    // counts, the layout and the client memory.
    Reset();
}
