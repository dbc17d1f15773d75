// Mesh vertex buffers on OpenGL ES 2.0 and the shared attribute and draw code.
#include "Runtime/GraphicsDevices/gles/GLES2VBO.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/BatchingHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/DynamicGLES2VBO.h"
#include "Runtime/GraphicsDevices/gles/FixedFunctionGLES.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
// Attribute a serves channel-binding target kAttributeTargets[a].
const int kAttributeTargets[11] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
// Targets whose default channel, when the buffer lacks it, drops the attribute.
const int kDroppableTargets[6][2] = {{1, kShaderChannelVertex},    {2, kShaderChannelColor},     {3, kShaderChannelNormal},
                                     {5, kShaderChannelTexCoord0}, {6, kShaderChannelTexCoord1}, {7, kShaderChannelTangent}};
// Indexed by topology, so the order of the entries matters. ES has no quad mode, which is why
// quads must be turned into triangle indices before they get here; DrawIndexedGLES2 uses
// GL_TRIANGLES for a topology outside 0 to 5.
const GLenum kTopologyModes[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES, GL_LINES, GL_LINE_STRIP, GL_POINTS};

// Bits stand for channel-binding targets, not attribute numbers: attribute a is bit
// kAttributeTargets[a], so attribute 3 is bit 5. Code that turns an array on or off behind this
// mask's back makes the next setup compute the wrong difference.
uint32_t s_EnabledAttributes = 0;

// What GL holds, so unchanged bindings and pointers are not sent again.
const unsigned kUnknownBuffer = ~0u;
// Slot 0 is the array buffer and slot 1 the element array buffer. The unknown value differs from
// 0, because 0 is a real binding that means client memory.
unsigned s_BoundBuffers[2] = {kUnknownBuffer, kUnknownBuffer};
// The arguments of the last glVertexAttribPointer call for one attribute, with the array buffer
// bound at that time. GL captures that buffer with the pointer, so the same offset in another
// buffer is a different setting.
struct AttributePointer
{
    bool known;
    unsigned buffer;
    int components;
    unsigned type;
    bool normalized;
    int stride;
    const void* pointer;
};
AttributePointer s_AttributePointers[16];

// Makes the next bind and the next pointer of each attribute go to GL whatever their values. It
// changes no GL state itself and leaves the enabled mask alone.
void ForgetBindings()
{
    s_BoundBuffers[0] = s_BoundBuffers[1] = kUnknownBuffer;
    for (AttributePointer& a : s_AttributePointers)
        a.known = false;
}

void ForgetBufferMemory(unsigned name) { UnregisterExternalAllocation(GLBufferMemoryKey(name), __FILE__, __LINE__); }

void RecordBufferMemory(unsigned name, size_t bytes, const void* owner)
{
    // The record is keyed by buffer name, so the old one is removed first and a buffer that gets
    // new storage is counted once, at its new size.
    UnregisterExternalAllocation(GLBufferMemoryKey(name), __FILE__, __LINE__);
    RegisterExternalAllocation(GLBufferMemoryKey(name), bytes, owner, __FILE__, __LINE__);
}

// Primitives of count indices; quads arrive as triangles (six indices a quad).
int PrimitivesOf(int count, int topology) { return topology == kPrimitiveQuads ? count / 3 : GetPrimitiveCount(count, topology); }

// The entry-point table's pointers are cast to these signatures before the call, so they have to
// match the GL prototypes exactly.
typedef void* (*MapBufferRangeFn)(GLenum, GLintptr, GLsizeiptr, GLbitfield);
typedef void* (*MapBufferFn)(GLenum, GLenum);
typedef GLboolean (*UnmapBufferFn)(GLenum);
}

uint32_t GetEnabledVertexAttributesGLES2() { return s_EnabledAttributes; }

// Every bind of these two targets should go through here, since a direct glBindBuffer would leave
// the cached name stale and a later needed bind would be skipped. Any target other than the
// element array buffer shares slot 0.
void BindBufferGLES2(unsigned target, unsigned buffer)
{
    unsigned& bound = s_BoundBuffers[target == GL_ELEMENT_ARRAY_BUFFER ? 1 : 0];
    if (bound == buffer)
        return;
    GLES_CALL_RECORDED(glBindBuffer, GLenum(target), GLuint(buffer));
    bound = buffer;
}

// The pointer is an offset when an array buffer is bound and a client address when buffer 0 is
// bound, so the caller binds the right buffer first. Attributes from 16 up have no cache entry and
// are sent each time.
void PointVertexAttributeGLES2(unsigned attribute, int components, unsigned type, bool normalized, int stride,
                               const void* pointer)
{
    const unsigned buffer = s_BoundBuffers[0];
    if (attribute < 16)
    {
        AttributePointer& a = s_AttributePointers[attribute];
        if (a.known && buffer != kUnknownBuffer && a.buffer == buffer && a.components == components && a.type == type &&
            a.normalized == normalized && a.stride == stride && a.pointer == pointer)
            return;
        // An entry recorded while the bound buffer is unknown stays unusable, as a later
        // comparison could not tell which buffer GL captured.
        a = AttributePointer{buffer != kUnknownBuffer, buffer, components, type, normalized, stride, pointer};
    }
    GLES_CALL_RECORDED(glVertexAttribPointer, GLuint(attribute), GLint(components), GLenum(type), GLboolean(normalized),
                       GLsizei(stride), pointer);
}

// The destination needs room for 6 * quadCount indices. Quad 1 starts at vertex 4 and gives 5, 6,
// 4 and 6, 7, 4: two triangles that share the edge 4-6 and keep the same winding. With 16-bit
// indices 16384 quads are the limit, the last one ending at vertex 65535; one more would wrap to
// 0.
void FillQuadIndexListGLES2(uint16_t* destination, int quadCount)
{
    for (int q = 0; q < quadCount; ++q)
    {
        const uint16_t v = uint16_t(4 * q);
        uint16_t* d = destination + 6 * q;
        d[0] = uint16_t(v + 1);
        d[1] = uint16_t(v + 2);
        d[2] = v;
        d[3] = uint16_t(v + 2);
        d[4] = uint16_t(v + 3);
        d[5] = v;
    }
}

void DeleteBuffersGLES2(int count, const unsigned* buffers)
{
    GLES_CALL(glDeleteBuffers(count, buffers));
    // GL resets a binding to 0 when the bound buffer is deleted, and may hand the same name out
    // again. Without this, a new buffer with a reused name could look already bound or already
    // pointed at.
    ForgetBindings();
}

// Brings GL and the mask to a known state by disabling every attribute the context has, not just
// those the mask lists, so it also works when other code changed the arrays.
void DisableAllVertexAttributesGLES2()
{
    ForgetBindings();
    const int count = GetGLESCapabilities().maxVertexAttribs;
    for (int a = 0; a < count; ++a)
        GLES_CALL_RECORDED(glDisableVertexAttribArray, GLuint(a));
    s_EnabledAttributes = 0;
}

// Sends only the differences from the last setup. The four arrays are indexed by source channel,
// while the loop runs over attributes, and the array buffer the pointers refer to must be bound
// already.
void SetupVertexAttributesGLES2(const ChannelAssigns& channels, const void* const pointers[kShaderChannelCount],
                                const int strides[kShaderChannelCount], const int components[kShaderChannelCount],
                                const unsigned types[kShaderChannelCount], uint32_t missingSources)
{
    uint32_t targets = channels.GetTargetMap();
    // A target is dropped when its default channel is missing, so its array is disabled below
    // instead of reading data the buffer does not have.
    for (const auto& droppable : kDroppableTargets)
        if (missingSources & (1u << droppable[1]))
            targets &= ~(1u << droppable[0]);
    // With targets 1 and 2 on (0x6) and 1 and 5 wanted (0x22), enable is 0x20 and disable is 0x4:
    // attribute 3 goes on, attribute 1 goes off and attribute 0 only gets its pointer checked.
    const uint32_t enable = targets & ~s_EnabledAttributes;
    const uint32_t disable = s_EnabledAttributes & ~targets;
    const int attributeCount = std::min(11, GetGLESCapabilities().maxVertexAttribs);
    for (int a = 0; a < attributeCount; ++a)
    {
        const uint32_t bit = 1u << kAttributeTargets[a];
        if (targets & bit)
        {
            const int source = channels.GetSourceForTarget(kAttributeTargets[a]);
            if (source < 0 || source >= kShaderChannelCount)
                continue;
            if (enable & bit)
                GLES_CALL_RECORDED(glEnableVertexAttribArray, GLuint(a));
            // Positions keep their raw values and colours are scaled to the 0..1 or -1..1 range.
            // Other attributes are normalized only when stored as signed bytes; floats and half
            // floats pass unchanged.
            const bool normalized = a == 0 ? false : a == 1 ? true : types[source] == GL_BYTE;
            PointVertexAttributeGLES2(unsigned(a), components[source], types[source], normalized, strides[source],
                                      pointers[source]);
        }
        else if (disable & bit)
        {
            GLES_CALL_RECORDED(glDisableVertexAttribArray, GLuint(a));
        }
    }
    s_EnabledAttributes = targets;

    // Generated texture coordinates read the position or normal through the
    // stage's coordinate attribute.
    GfxDevice& device = GetRealGfxDevice();
    // Eight stages at most, because stage i uses attribute 3 + i and the target table ends at
    // attribute 10.
    const int units = std::min(GetGLESCapabilities().maxTextureUnits, 8);
    const uint32_t sources = channels.GetSourceMap();
    struct Feed
    {
        bool required;
        int channel;
        bool (GfxDevice::*unitRequired)(int) const;
    };
    // A feed is on only if some stage needs the channel and the channel assignment has it as a
    // source. The member pointer lets one loop ask the per-stage question for both channels.
    const Feed feeds[2] = {
        {device.IsPositionRequiredForTexGen() && (sources & (1u << kShaderChannelVertex)) != 0, kShaderChannelVertex,
         &GfxDevice::IsPositionRequiredForTexGenUnit},
        {device.IsNormalRequiredForTexGen() && (sources & (1u << kShaderChannelNormal)) != 0, kShaderChannelNormal,
         &GfxDevice::IsNormalRequiredForTexGenUnit},
    };
    for (const Feed& feed : feeds)
    {
        if (!feed.required)
            continue;
        const int c = feed.channel;
        for (int i = 0; i < units; ++i)
        {
            if (!(device.*feed.unitRequired)(i))
                continue;
            GLES_CALL_RECORDED(glEnableVertexAttribArray, GLuint(3 + i));
            // This runs after the main loop on purpose: it replaces whatever texture-coordinate
            // pointer the stage's attribute was given there.
            PointVertexAttributeGLES2(unsigned(3 + i), components[c], types[c], false, strides[c], pointers[c]);
            // Attribute 3 + i belongs to target 5 + i, so stage 0 sets bit 5. With the bit
            // recorded, the next setup disables the array if its own targets do not include it.
            s_EnabledAttributes |= 1u << (5 + i);
        }
    }
}

// The common end of both draw paths. A buffer name of 0 means the data is in client memory;
// otherwise pointers and indices are byte offsets into the buffer. Indices are 16-bit, and quads
// must already be triangles, with count giving the converted number.
void DrawIndexedGLES2(const BufferedVBO& vbo, unsigned vertexBuffer, unsigned indexBuffer, const ChannelAssigns& channels,
                      const void* indices, int count, int topology, int vertexCount)
{
    // Data that is in neither GL nor client memory (a lost context not yet
    // uploaded again) cannot be drawn: GL would read through null pointers.
    const uint8_t* base = vbo.GetClientData();
    if ((vertexBuffer == 0 && base == nullptr) || (indexBuffer == 0 && indices == nullptr))
        return;
    uint32_t present = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        present |= vbo.GetStream(s).channelMask;
    // Channels the assignment reads but no stream holds. SetupVertexAttributesGLES2 uses them to
    // drop the matching attributes.
    const uint32_t missing = channels.GetSourceMap() & ~present;
    SetVertexColorFlag(channels.GetSourceForTarget(2) == kShaderChannelColor);
    BindBufferGLES2(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // Must come before the attribute setup, since glVertexAttribPointer ties each pointer to the
    // array buffer bound at the time of the call.
    BindBufferGLES2(GL_ARRAY_BUFFER, vertexBuffer);

    const void* pointers[kShaderChannelCount];
    int strides[kShaderChannelCount];
    int components[kShaderChannelCount];
    unsigned types[kShaderChannelCount];
    size_t offsets[kShaderChannelCount];
    vbo.GetChannelOffsets(offsets, strides);
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = vbo.GetChannel(c);
        if (vertexBuffer != 0)
            pointers[c] = reinterpret_cast<const void*>(offsets[c]);
        else
            pointers[c] = info.IsValid() ? base + offsets[c] : nullptr;
        if (vertexBuffer == 0 && !info.IsValid())
            strides[c] = 0;
        // Format 2 is sent as four unsigned bytes whatever dimension the channel states; other
        // formats use their own dimension.
        components[c] = info.format == 2 ? 4 : info.dimension;
        switch (info.format)
        {
        case 0:
            types[c] = GL_FLOAT;
            break;
        case 1:
            types[c] = GetGLESCapabilities().halfFloatType;
            break;
        case 2:
            types[c] = GL_UNSIGNED_BYTE;
            break;
        case 3:
            types[c] = GL_BYTE;
            break;
        default:
            if (info.dimension != 0)
                ErrorString("Vertex channel has invalid type for GLES");
            types[c] = GL_FLOAT;
            break;
        }
    }
    SetupVertexAttributesGLES2(channels, pointers, strides, components, types, missing);

    SetLastPrimitiveTopology(topology);
    GfxDevice& device = GetRealGfxDevice();
    // Called after the attributes are set and before the draw, outside the timed span, so the
    // recorded ticks cover the glDrawElements call alone.
    device.BeforeDrawCall();
    const GLenum mode = topology >= 0 && topology < 6 ? kTopologyModes[topology] : GL_TRIANGLES;
    const uint64_t start = GfxDevice::GetTicks();
    GLES_CALL_RECORDED(glDrawElements, mode, GLsizei(count), GLenum(GL_UNSIGNED_SHORT), indices);
    const uint64_t end = GfxDevice::GetTicks();
    device.GetFrameStats().AddDrawCall(PrimitivesOf(count, topology), vertexCount, int64_t(end - start));
}

GLES2VBO::GLES2VBO()
    : m_SourceIndices(nullptr)
    , m_SourceIndexCount(0)
    , m_TopologyMask(0)
    , m_VertexBuffers{0, 0, 0}
    , m_CurrentBuffer(0)
    , m_IndexBuffer(0)
    , m_IndexBytes(0)
    , m_VertexUsage(GL_STATIC_DRAW)
    , m_IndexUsage(GL_STATIC_DRAW)
    , m_UsesVertexBuffers(false)
    , m_UsesIndexBuffer(false)
    , m_MappedWithMapBufferOES(false)
    , m_DrawnSinceMap(false)
{
}

GLES2VBO::~GLES2VBO() { GLES2VBO::DeleteBuffers(); }

// Streams without channels are skipped, so a usage left on an empty stream does not affect the
// choice of buffers.
bool GLES2VBO::HasStreamWithUsage(int usage) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_Streams[s].channelMask != 0 && m_StreamUsage[s] == usage)
            return true;
    return false;
}

// Client memory is chosen only when all conditions agree: a streaming stream, a threading mode
// other than 1, client arrays allowed, no forced buffers and at most 1024 bytes. Streaming data of
// 1024 bytes can stay in client memory, while 1025 bytes go to a buffer.
bool GLES2VBO::ShouldUseVertexBuffer() const
{
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    return !HasStreamWithUsage(kStreamUsageStreaming) || GetGfxThreadingMode() == 1 || !caps.useClientVertexArrays ||
           caps.forceBufferForDynamicData || m_DataSize > 1024;
}

bool GLES2VBO::ShouldUseIndexBuffer() const
{
    // Small dynamic index lists stay with their owner: 512 indices are drawn from client memory,
    // 513 get a buffer.
    if (m_IndicesDynamic && GetGfxThreadingMode() != 1 && GetGLESCapabilities().useClientVertexArrays)
        return m_SourceIndexCount > 512;
    return true;
}

void GLES2VBO::UpdateVertexData(const VertexBufferData& data)
{
    const size_t previousSize = m_DataSize;
    BufferAllVertexData(data);
    // Growth is judged against the previous size, not the largest one. Going from 4000 to 3000
    // bytes can reuse the storage, and going on to 3500 allocates it anew.
    UploadVertexBuffer(m_DataSize > previousSize);
}

// Brings the number of buffers in line with the stream usage, three for streaming and one
// otherwise, then fills each with the same data. The full flag marks new names or grown data,
// which need glBufferData because glBufferSubData cannot create or enlarge storage.
void GLES2VBO::UploadVertexBuffer(bool grown)
{
    const bool dynamic = HasStreamWithUsage(kStreamUsageStreaming);
    const int count = dynamic ? 3 : 1;
    int generateFrom = 0, generateCount = 0;
    bool full = grown;
    if (m_VertexBuffers[0] == 0)
    {
        generateCount = count;
        full = true;
    }
    else if (dynamic && m_VertexBuffers[1] == 0)
    {
        // The mesh became streaming after it had one buffer: slot 0 is kept and slots 1 and 2 are
        // generated. All three are then fully specified, so that they share the new usage hint.
        generateFrom = 1;
        generateCount = 2;
        full = true;
    }
    else if (!dynamic && m_VertexBuffers[1] != 0)
    {
        ForgetBufferMemory(m_VertexBuffers[1]);
        ForgetBufferMemory(m_VertexBuffers[2]);
        DeleteBuffersGLES2(2, &m_VertexBuffers[1]);
        m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
    }
    m_VertexUsage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    m_UsesVertexBuffers = ShouldUseVertexBuffer();
    if (m_UsesVertexBuffers)
    {
        if (generateCount > 0)
            GLES_CALL(glGenBuffers(generateCount, &m_VertexBuffers[generateFrom]));
        const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
        GfxDeviceStats& stats = GetRealGfxDevice().GetFrameStats();
        for (int i = 0; i < count; ++i)
        {
            BindBufferGLES2(GL_ARRAY_BUFFER, m_VertexBuffers[i]);
            // Some devices are set to respecify the storage even when the size would fit. The
            // memory record changes only on a full upload.
            if (full || caps.bufferDataInsteadOfSubData)
            {
                GLES_CALL_RECORDED(glBufferData, GLenum(GL_ARRAY_BUFFER), GLsizeiptr(m_DataSize),
                                   static_cast<const void*>(m_Data), GLenum(m_VertexUsage));
                if (full)
                    RecordBufferMemory(m_VertexBuffers[i], m_DataSize, this);
            }
            else
            {
                GLES_CALL_RECORDED(glBufferSubData, GLenum(GL_ARRAY_BUFFER), GLintptr(0), GLsizeiptr(m_DataSize),
                                   static_cast<const void*>(m_Data));
            }
            stats.AddVertexBufferUpload(int(m_DataSize));
        }
        // The client copy is kept while any stream is streaming or dynamic, as later updates may
        // write into it; otherwise GL holds the only copy from here on.
        if (!HasStreamWithUsage(kStreamUsageStreaming) && !HasStreamWithUsage(kStreamUsageDynamic))
            FreeClientData();
    }
    // Leaves client memory as the binding, so a pointer set by other code is not taken as an
    // offset into this mesh's buffer.
    BindBufferGLES2(GL_ARRAY_BUFFER, 0);
    m_CurrentBuffer = 0;
    m_DrawnSinceMap = false;
}

void GLES2VBO::UpdateIndexData(const IndexBufferData& data)
{
    // Only the pointer is stored. The owner has to keep the indices alive and in place, because
    // quad draws, draws without an index buffer and Recreate read them later.
    m_SourceIndices = data.indices;
    m_SourceIndexCount = data.count;
    m_TopologyMask = data.topologyMask;
    UploadIndexBuffer();
}

void GLES2VBO::DeleteIndexBuffer()
{
    if (m_IndexBuffer == 0)
        return;
    ForgetBufferMemory(m_IndexBuffer);
    DeleteBuffersGLES2(1, &m_IndexBuffer);
    m_IndexBuffer = 0;
}

void GLES2VBO::UploadIndexBuffer()
{
    m_IndexUsage = m_IndicesDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    m_UsesIndexBuffer = ShouldUseIndexBuffer();
    if (!m_UsesIndexBuffer)
    {
        DeleteIndexBuffer();
        return;
    }
    // Two bytes an index. A null source gives a zero-byte buffer, so nothing is read through the
    // null pointer.
    const int bytes = m_SourceIndices != nullptr ? 2 * m_SourceIndexCount : 0;
    if (m_IndexBuffer == 0)
        GLES_CALL(glGenBuffers(1, &m_IndexBuffer));
    BindBufferGLES2(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
    GLES_CALL_RECORDED(glBufferData, GLenum(GL_ELEMENT_ARRAY_BUFFER), GLsizeiptr(bytes),
                       static_cast<const void*>(m_SourceIndices), GLenum(m_IndexUsage));
    RecordBufferMemory(m_IndexBuffer, size_t(bytes), this);
    GetRealGfxDevice().GetFrameStats().AddIndexBufferUpload(bytes);
    m_IndexBytes = bytes;
    BindBufferGLES2(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Gives write access to one stream, directly in GL memory where the device can map it and
// otherwise through the base class's client copy. Old contents are discarded by the GL mapping, so
// the caller must write the whole stream.
bool GLES2VBO::MapVertexStream(VertexStreamData& out, int stream)
{
    if (stream < 0 || stream >= kMaxVertexStreams)
        return false;
    const bool dynamic = HasStreamWithUsage(kStreamUsageStreaming);
    // One step per map cycle: streams mapped for one draw land in one buffer.
    if (!dynamic)
        m_CurrentBuffer = 0;
    else if (m_DrawnSinceMap)
        m_CurrentBuffer = (m_CurrentBuffer + 1) % 3;
    m_DrawnSinceMap = false;

    const StreamInfo& info = m_Streams[stream];
    const size_t offset = info.offset;
    const size_t bytes = size_t(info.stride) * size_t(m_VertexCount);
    // True when this stream fills the entire buffer. With 100 vertices of stride 12 and a data
    // size of 1200 it holds; with a second stream behind it, it does not.
    const bool whole = offset == 0 && bytes == m_DataSize;
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    if (m_UsesVertexBuffers && (caps.hasMapBufferRange || (whole && caps.hasMapBuffer)))
    {
        BindBufferGLES2(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]);
        uint8_t* pointer = nullptr;
        bool viaMapBufferOES = false;
        if (caps.hasMapBufferRange)
        {
            // Invalidating the whole buffer would also throw away the other streams, so a partial
            // mapping invalidates only its own range.
            const GLbitfield access =
                GL_MAP_WRITE_BIT_EXT | (whole ? GL_MAP_INVALIDATE_BUFFER_BIT_EXT : GL_MAP_INVALIDATE_RANGE_BIT_EXT);
            auto mapRange = reinterpret_cast<MapBufferRangeFn>(GetGLESEntryPoints().glMapBufferRange);
            pointer = static_cast<uint8_t*>(GLES_CALL(mapRange(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(bytes), access)));
        }
        else
        {
            auto map = reinterpret_cast<MapBufferFn>(GetGLESEntryPoints().glMapBuffer);
            uint8_t* mapped = static_cast<uint8_t*>(GLES_CALL(map(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES)));
            pointer = mapped ? mapped + offset : nullptr;
            viaMapBufferOES = true;
        }
        if (pointer == nullptr)
            return false;
        out.buffer = pointer;
        out.channelMask = info.channelMask;
        out.stride = info.stride;
        out.vertexCount = m_VertexCount;
        // The client copy would no longer match what is written through the mapping. It is freed
        // only after the mapping succeeded, so a failed map leaves it intact.
        FreeClientData();
        m_StreamMapped[stream] = true;
        m_MappedWithMapBufferOES = viaMapBufferOES;
        return true;
    }
    return BufferedVBO::MapVertexStream(out, stream);
}

// Ends what MapVertexStream began, on the same buffer: m_CurrentBuffer does not move between the
// two calls, and glUnmapBuffer acts on whichever buffer is bound. A mesh drawn from client memory
// needs no GL work.
void GLES2VBO::UnmapVertexStream(int stream)
{
    if (stream < 0 || stream >= kMaxVertexStreams)
        return;
    m_StreamMapped[stream] = false;
    if (!m_UsesVertexBuffers)
        return;
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    BindBufferGLES2(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]);
    // Where ranges can be mapped, each map of a buffered mesh went through GL. With only
    // whole-buffer mapping, the flag tells a GL mapping from a partial stream that was written to
    // the client copy.
    if (caps.hasMapBufferRange || (caps.hasMapBuffer && m_MappedWithMapBufferOES))
    {
        auto unmap =
            reinterpret_cast<UnmapBufferFn>(GetGLESEntryPoints().glUnmapBuffer ? GetGLESEntryPoints().glUnmapBuffer : nullptr);
        if (unmap)
            GLES_CALL(unmap(GL_ARRAY_BUFFER));
    }
    else if (m_Data != nullptr)
    {
        // The client copy was written: it goes to the buffer whole.
        if (caps.bufferDataInsteadOfSubData)
            GLES_CALL_RECORDED(glBufferData, GLenum(GL_ARRAY_BUFFER), GLsizeiptr(m_DataSize), static_cast<const void*>(m_Data),
                               GLenum(m_VertexUsage));
        else
            GLES_CALL_RECORDED(glBufferSubData, GLenum(GL_ARRAY_BUFFER), GLintptr(0), GLsizeiptr(m_DataSize),
                               static_cast<const void*>(m_Data));
    }
    BindBufferGLES2(GL_ARRAY_BUFFER, 0);
    m_MappedWithMapBufferOES = false;
}

void GLES2VBO::Reset()
{
    // The names died with the context: only their records go.
    for (unsigned name : m_VertexBuffers)
        if (name != 0)
            ForgetBufferMemory(name);
    if (m_IndexBuffer != 0)
        ForgetBufferMemory(m_IndexBuffer);
    // With names at 0 the upload functions generate new buffers instead of filling dead ones, and
    // until then a draw without client data returns early.
    m_VertexBuffers[0] = m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
    m_IndexBuffer = 0;
    if (!m_UsesVertexBuffers)
        FreeClientData();
    m_UsesVertexBuffers = true;
    m_UsesIndexBuffer = true;
}

void GLES2VBO::Recreate()
{
    // Has to come first, since the uploads decide from the zeroed names what to generate.
    Reset();
    if (m_DataSize >= 1)
        UploadVertexBuffer(true);
    if (m_IndexBytes >= 1)
        UploadIndexBuffer();
}

void GLES2VBO::DeleteBuffers()
{
    const int count = HasStreamWithUsage(kStreamUsageStreaming) ? 3 : 1;
    for (int i = 0; i < count; ++i)
        if (m_VertexBuffers[i] != 0)
            ForgetBufferMemory(m_VertexBuffers[i]);
    // glDeleteBuffers ignores names that are 0, so a mesh that was never uploaded can pass through
    // here.
    DeleteBuffersGLES2(count, m_VertexBuffers);
    m_VertexBuffers[0] = m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
    DeleteIndexBuffer();
    BindBufferGLES2(GL_ARRAY_BUFFER, 0);
    BindBufferGLES2(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GLES2VBO::Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology, uint32_t,
                    uint32_t vertexCount)
{
    m_DrawnSinceMap = true;
    unsigned indexBuffer = m_IndexBuffer;
    const uint8_t* sourceIndices = reinterpret_cast<const uint8_t*>(m_SourceIndices);
    // With an index buffer the value is a byte offset passed as a pointer; without one it is an
    // address inside the owner's indices.
    const void* indices = indexBuffer != 0 ? reinterpret_cast<const void*>(uintptr_t(firstIndexByte))
                                           : static_cast<const void*>(sourceIndices + firstIndexByte);
    int count = int(indexCount);
    void* temporary = nullptr;
    if (topology == kPrimitiveQuads)
    {
        // Quads are read from the owner's indices whatever the index buffer holds.
        if (m_SourceIndices == nullptr)
            return;
        const int quads = count / 4;
        // Six 2-byte indices a quad: 8 source indices are 2 quads, which take 24 bytes and are
        // drawn as 12 indices. Source indices past the last full group of four are ignored.
        const int bytes = 12 * quads;
        const bool client = GetGLESCapabilities().useClientVertexArrays;
        void* destination = client ? (temporary = NORVA_MALLOC_ALIGNED(kMemTempAlloc, size_t(bytes) + 16, 16))
                                   : LockSharedBufferGLES2(GL_ELEMENT_ARRAY_BUFFER, bytes, false);
        if (destination == nullptr)
            return;
        ConvertQuadIndicesToTriangles(static_cast<uint16_t*>(destination), size_t(bytes),
                                      reinterpret_cast<const uint16_t*>(sourceIndices + firstIndexByte), quads);
        if (client)
        {
            indexBuffer = 0;
            indices = temporary;
        }
        else
        {
            indexBuffer = UnlockSharedBufferGLES2(0, false);
            // Null here is offset 0, the start of the shared buffer's data, not a missing pointer.
            indices = nullptr;
        }
        count = 6 * quads;
    }
    else if (indexBuffer == 0 && m_SourceIndices == nullptr)
    {
        return;
    }
    const unsigned vertexBuffer = m_UsesVertexBuffers ? m_VertexBuffers[m_CurrentBuffer] : 0;
    DrawIndexedGLES2(*this, vertexBuffer, indexBuffer, channels, indices, count, topology, int(vertexCount));
    // Can be freed at once, because glDrawElements has finished reading client indices when it
    // returns.
    if (temporary)
        NORVA_FREE(kMemTempAlloc, temporary);
}

// Draws this mesh's vertices with indices supplied for one call; the mesh's own index buffer is
// not used. Quads are not converted here, so the caller passes them as triangles, and the count is
// in 16-bit indices.
void GLES2VBO::DrawCustomIndexed(const ChannelAssigns& channels, const void* indices, int indexCount, int topology, int, int,
                                 int drawVertexCount)
{
    m_DrawnSinceMap = true;
    unsigned indexBuffer = 0;
    const void* pointer = indices;
    // Where client index arrays are not allowed, the indices are copied to the shared index buffer
    // and drawn from its start. A failed lock skips the draw.
    if (!GetGLESCapabilities().useClientIndexArrays)
    {
        void* scratch = LockSharedBufferGLES2(GL_ELEMENT_ARRAY_BUFFER, 2 * indexCount, true);
        if (scratch == nullptr)
            return;
        std::memcpy(scratch, indices, size_t(indexCount) * 2);
        indexBuffer = UnlockSharedBufferGLES2(0, true);
        pointer = nullptr;
    }
    const unsigned vertexBuffer = m_UsesVertexBuffers ? m_VertexBuffers[m_CurrentBuffer] : 0;
    DrawIndexedGLES2(*this, vertexBuffer, indexBuffer, channels, pointer, indexCount, topology, drawVertexCount);
}
