// The OpenGL ES 2.0 streaming buffer, its buffer rings and the shared scratch.
#include "Runtime/GraphicsDevices/gles/DynamicGLES2VBO.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/BatchingHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/FixedFunctionGLES.h"
#include "Runtime/GraphicsDevices/gles/GLES2VBO.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
// Streams geometry that is written once and then drawn, either straight from client memory or
// through GL buffers used in turn. A chunk passes through GetChunk, which hands out memory to
// fill, ReleaseChunk, which uploads the part that was used and works out the channel addresses,
// and DrawChunk, which binds buffers, sets up attributes and draws. Capabilities read in the
// constructor decide between scratch memory and rings. LockShared and UnlockShared lend out the
// same memory, so a borrower of it must not come between a chunk's GetChunk and its DrawChunk.
const int kQuadIndexCount = 16380;
// Twelve bytes hold six 16-bit indices, the two triangles of one quad, so the count above is in
// quads. 16,380 quads reach vertex 65,519, which still fits a 16-bit index.
const int kQuadIndexBytes = kQuadIndexCount * 12; // 196,560
const int kVertexScratchBytes = 8096;
const int kIndexScratchBytes = 4096;

// Integer division drops the remainder after the bias: RoundUp(2400, 1024) is 3423 / 1024 * 1024 =
// 3072, while an exact multiple and 0 stay as they are.
int RoundUp(int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }

uint8_t* AllocateScratch(int bytes)
{
    return static_cast<uint8_t*>(NORVA_MALLOC_ALIGNED(kMemDynamicGeometry, size_t(bytes), 32));
}
}

StreamBufferRingGLES2::StreamBufferRingGLES2(unsigned target, int size, int count)
    : m_Target(target)
    , m_Names(size_t(count), 0u)
    , m_Sizes(size_t(count), RoundUp(size, 8))
    , m_Next(0)
    , m_Last(-1)
    , m_Staging(nullptr)
    , m_StagingCapacity(RoundUp(size, 8))
    , m_Locked(0)
{
    // CreateBuffers uploads from the staging area, so it must exist, be as large as the initial
    // buffer size and hold defined bytes before that call.
    m_Staging = AllocateScratch(m_StagingCapacity);
    std::memset(m_Staging, 0, size_t(m_StagingCapacity));
    CreateBuffers();
}

StreamBufferRingGLES2::~StreamBufferRingGLES2()
{
    // The memory records are keyed by buffer name, so they are dropped while the names are still
    // at hand.
    for (unsigned name : m_Names)
        UnregisterExternalAllocation(GLBufferMemoryKey(name), __FILE__, __LINE__);
    DeleteBuffersGLES2(GLsizei(m_Names.size()), m_Names.data());
    NORVA_FREE(kMemDynamicGeometry, m_Staging);
}

void StreamBufferRingGLES2::CreateBuffers()
{
    // Overwrites m_Names, so the old names must have been deleted or forgotten first. Uploading
    // m_Sizes[i] bytes stays inside the staging area because that area never shrinks and, as long
    // as Unlock gets no more than was locked, is at least as large as any recorded size.
    GLES_CALL(glGenBuffers(GLsizei(m_Names.size()), m_Names.data()));
    for (size_t i = 0; i < m_Names.size(); ++i)
    {
        BindBufferGLES2(m_Target, m_Names[i]);
        GLES_CALL_RECORDED(glBufferData, GLenum(m_Target), GLsizeiptr(m_Sizes[i]), static_cast<const void*>(m_Staging),
                           GLenum(GL_STREAM_DRAW));
        // A new context can hand out a name used before, so a record left under this key is
        // removed before the new one is added.
        UnregisterExternalAllocation(GLBufferMemoryKey(m_Names[i]), __FILE__, __LINE__);
        RegisterExternalAllocation(GLBufferMemoryKey(m_Names[i]), size_t(m_Sizes[i]), this, __FILE__, __LINE__);
    }
    // Leaves the target unbound: with a buffer bound, GL would read later client pointers as
    // offsets into it.
    BindBufferGLES2(m_Target, 0);
}

// Keeps m_Sizes, so a following CreateBuffers gives each new buffer the storage its predecessor
// had grown to.
void StreamBufferRingGLES2::ForgetBuffers()
{
    for (unsigned& name : m_Names)
    {
        UnregisterExternalAllocation(GLBufferMemoryKey(name), __FILE__, __LINE__);
        name = 0;
    }
}

void* StreamBufferRingGLES2::Lock(int bytes)
{
    m_Locked = bytes;
    // Growing frees the old area without copying, so earlier contents and pointers from earlier
    // locks are lost. A lock of 100 bytes on a smaller area allocates 104, while m_Locked keeps
    // the 100.
    if (m_StagingCapacity < bytes)
    {
        NORVA_FREE(kMemDynamicGeometry, m_Staging);
        m_StagingCapacity = RoundUp(bytes, 8);
        m_Staging = AllocateScratch(m_StagingCapacity);
    }
    return m_Staging;
}

void StreamBufferRingGLES2::Unlock(int bytes)
{
    // Zero stands for the whole lock, so releasing a chunk with no vertices still uploads the
    // locked range and moves the ring on.
    if (bytes == 0)
        bytes = m_Locked;
    // Moving to another buffer on each unlock keeps the upload away from one that a recent draw
    // may still be reading. With 32 buffers, index 31 is followed by 0.
    const int i = m_Next;
    m_Last = i;
    m_Next = i + 1 == int(m_Names.size()) ? 0 : i + 1;
    BindBufferGLES2(m_Target, m_Names[size_t(i)]);
    // The buffer is too small, so its storage is replaced by one of exactly this size, and both
    // the size and the memory record follow.
    if (m_Sizes[size_t(i)] < bytes)
    {
        GLES_CALL_RECORDED(glBufferData, GLenum(m_Target), GLsizeiptr(bytes), static_cast<const void*>(m_Staging),
                           GLenum(GL_STREAM_DRAW));
        m_Sizes[size_t(i)] = bytes;
        UnregisterExternalAllocation(GLBufferMemoryKey(m_Names[size_t(i)]), __FILE__, __LINE__);
        RegisterExternalAllocation(GLBufferMemoryKey(m_Names[size_t(i)]), size_t(bytes), this, __FILE__, __LINE__);
    }
    else if (GetGLESCapabilities().bufferDataInsteadOfSubData)
    {
        // Replaces the storage instead of writing into it. m_Sizes keeps its larger figure here,
        // as a high-water mark; with this capability on, later unlocks go through glBufferData in
        // either branch.
        GLES_CALL_RECORDED(glBufferData, GLenum(m_Target), GLsizeiptr(bytes), static_cast<const void*>(m_Staging),
                           GLenum(GL_STREAM_DRAW));
    }
    else
    {
        GLES_CALL_RECORDED(glBufferSubData, GLenum(m_Target), GLintptr(0), GLsizeiptr(bytes),
                           static_cast<const void*>(m_Staging));
    }
    BindBufferGLES2(m_Target, 0);
    m_Locked = 0;
}

unsigned StreamBufferRingGLES2::GetLastBuffer() const
{
    return m_Last >= 0 && m_Last < int(m_Names.size()) ? m_Names[size_t(m_Last)] : 0;
}

DynamicGLES2VBO::DynamicGLES2VBO()
    : m_ChannelPointers{}
    , m_ChunkMode(0)
    , m_ChannelMask(0)
    , m_Stride(0)
    , m_VertexCount(0)
    , m_IndexCount(0)
    , m_ChunkOutstanding(false)
    , m_ChunkVertexBytes(0)
    , m_ChunkIndexBytes(0)
    , m_SmallVertexRing(nullptr)
    , m_LargeVertexRing(nullptr)
    , m_VertexRing(nullptr)
    , m_SmallIndexRing(nullptr)
    , m_LargeIndexRing(nullptr)
    , m_IndexRing(nullptr)
    , m_SharedRing(nullptr)
    , m_QuadIndices(nullptr)
    , m_QuadIndexBuffer(0)
    , m_VertexScratch(nullptr)
    , m_VertexScratchCapacity(0)
    , m_IndexScratch(nullptr)
    , m_IndexScratchCapacity(0)
{
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    // Chunks use the scratch areas whenever client vertex arrays are on. If client index arrays
    // are off, the rings are built as well and serve shared locks that force a buffer; with both
    // on there are no rings and such a lock gets null.
    if (caps.useClientVertexArrays)
    {
        m_VertexScratch = AllocateScratch(kVertexScratchBytes);
        m_VertexScratchCapacity = kVertexScratchBytes;
        m_IndexScratch = AllocateScratch(kIndexScratchBytes);
        m_IndexScratchCapacity = kIndexScratchBytes;
        if (caps.useClientIndexArrays)
            return;
    }
    m_SmallVertexRing = new StreamBufferRingGLES2(GL_ARRAY_BUFFER, 8096, 32);
    m_SmallIndexRing = new StreamBufferRingGLES2(GL_ELEMENT_ARRAY_BUFFER, 4096, 16);
    m_LargeVertexRing = new StreamBufferRingGLES2(GL_ARRAY_BUFFER, 32768, 32);
    m_LargeIndexRing = new StreamBufferRingGLES2(GL_ELEMENT_ARRAY_BUFFER, 16384, 32);
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    if (m_VertexScratch)
        NORVA_FREE(kMemDynamicGeometry, m_VertexScratch);
    if (m_IndexScratch)
        NORVA_FREE(kMemDynamicGeometry, m_IndexScratch);
    delete m_SmallVertexRing;
    delete m_LargeVertexRing;
    delete m_SmallIndexRing;
    delete m_LargeIndexRing;
    if (m_QuadIndexBuffer != 0)
    {
        UnregisterExternalAllocation(GLBufferMemoryKey(m_QuadIndexBuffer), __FILE__, __LINE__);
        DeleteBuffersGLES2(1, &m_QuadIndexBuffer);
    }
    if (m_QuadIndices)
        NORVA_FREE(kMemDynamicGeometry, m_QuadIndices);
}

void* DynamicGLES2VBO::GrowScratch(uint8_t*& scratch, int& capacity, int bytes)
{
    // The contents are not carried over on growth, so callers must refetch the pointer and refill
    // the memory. Capacity only ever grows.
    if (capacity < bytes)
    {
        if (scratch)
            NORVA_FREE(kMemDynamicGeometry, scratch);
        scratch = AllocateScratch(bytes);
        capacity = bytes;
    }
    return scratch;
}

void* DynamicGLES2VBO::GrowVertexScratch(int bytes) { return GrowScratch(m_VertexScratch, m_VertexScratchCapacity, bytes); }

StreamBufferRingGLES2* DynamicGLES2VBO::ChooseVertexRing(int bytes) const
{
    if (m_LargeVertexRing == nullptr)
        return m_SmallVertexRing;
    // The small ring takes requests up to twice its next buffer's size, unless that buffer has
    // reached a quarter of the next large one. At the starting sizes 2 * 8096 = 16,192 is below
    // 32,768 / 2 = 16,384, so 16,000 bytes go to the small ring and 17,000 to the large one.
    const int s = 2 * m_SmallVertexRing->GetNextSize();
    return s < bytes || s >= m_LargeVertexRing->GetNextSize() / 2 ? m_LargeVertexRing : m_SmallVertexRing;
}

StreamBufferRingGLES2* DynamicGLES2VBO::ChooseIndexRing(int bytes) const
{
    if (m_LargeIndexRing == nullptr)
        return m_SmallIndexRing;
    // Same rule as for vertices, with a tie going to the large ring: at the starting sizes 2 *
    // 4096 equals 16,384 / 2, so the large ring is taken.
    const int s = 2 * m_SmallIndexRing->GetNextSize();
    return s < bytes || s >= m_LargeIndexRing->GetNextSize() / 2 ? m_LargeIndexRing : m_SmallIndexRing;
}

bool DynamicGLES2VBO::GetChunk(uint32_t channelMask, int maxVertices, int maxIndices, int mode, void** outVertices,
                               void** outIndices)
{
    // Stays set if this call returns false, so DrawChunk draws nothing until a release.
    m_ChunkOutstanding = true;
    m_ChunkMode = mode;
    m_ChannelMask = channelMask;
    m_Stride = GetBatchVertexStride(channelMask);
    // A maximum of 0 reserves room for 8 vertices. A stride of 24 and 100 vertices need 2400
    // bytes, rounded up to 3072.
    m_ChunkVertexBytes = RoundUp(m_Stride * (maxVertices != 0 ? maxVertices : 8), 1024);
    m_ChunkIndexBytes = 0;
    // Cleared so that ReleaseChunk and DrawChunk cannot pick up the ring of an earlier chunk, for
    // instance when this one has no indices.
    m_VertexRing = nullptr;
    m_IndexRing = nullptr;
    if (m_VertexScratch != nullptr)
    {
        *outVertices = GrowScratch(m_VertexScratch, m_VertexScratchCapacity, m_ChunkVertexBytes);
    }
    else
    {
        m_VertexRing = ChooseVertexRing(m_ChunkVertexBytes);
        *outVertices = m_VertexRing ? m_VertexRing->Lock(m_ChunkVertexBytes) : nullptr;
        if (*outVertices == nullptr)
            return false;
    }
    // For the modes without indices, or a maximum of 0, *outIndices is not written, so the caller
    // must not read it.
    if (maxIndices > 0 && mode != kDrawTriangleStripNoIndices && mode != kDrawQuadsNoIndices)
    {
        m_ChunkIndexBytes = RoundUp(2 * maxIndices, 1024);
        if (m_IndexScratch != nullptr)
        {
            *outIndices = GrowScratch(m_IndexScratch, m_IndexScratchCapacity, m_ChunkIndexBytes);
        }
        else
        {
            m_IndexRing = ChooseIndexRing(m_ChunkIndexBytes);
            *outIndices = m_IndexRing ? m_IndexRing->Lock(m_ChunkIndexBytes) : nullptr;
        }
        if (*outIndices == nullptr)
            return false;
    }
    return true;
}

void DynamicGLES2VBO::ReleaseChunk(int actualVertices, int actualIndices)
{
    m_ChunkOutstanding = false;
    m_VertexCount = actualVertices;
    m_IndexCount = actualIndices;
    // Uploads just the vertices written, not the rounded reservation. Client scratch needs no
    // upload.
    if (m_VertexScratch == nullptr && m_VertexRing != nullptr)
        m_VertexRing->Unlock(m_Stride * actualVertices);
    if (m_IndexScratch == nullptr && m_IndexRing != nullptr)
        m_IndexRing->Unlock(2 * actualIndices);
    const bool indexed = m_ChunkMode != kDrawTriangleStripNoIndices && m_ChunkMode != kDrawQuadsNoIndices;
    if (actualVertices == 0 || (actualIndices == 0 && indexed))
    {
        // An empty mask marks the chunk as having nothing to draw, which DrawChunk tests first.
        m_ChannelMask = 0;
        return;
    }
    // Interleaved in channel order, no padding; offsets from 0 when in a ring.
    const uint8_t* base = m_VertexScratch;
    int offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (m_ChannelMask & (1u << c))
        {
            // In a ring the first present channel has offset 0 and so a null pointer, just like an
            // absent one; the mask tells them apart, not the pointer. With channels 0 (three
            // floats) and 2 (four bytes), channel 2 starts at 12.
            m_ChannelPointers[c] = base + offset;
            offset += GetDefaultChannelSize(c);
        }
        else
        {
            m_ChannelPointers[c] = nullptr;
        }
    }
}

int DrawChunkElementsGLES(int mode, int vertexCount, int indexCount, const void* indices)
{
    auto elements = [&](GLenum glMode, int count, const void* from) {
        GLES_CALL_RECORDED(glDrawElements, glMode, GLsizei(count), GLenum(GL_UNSIGNED_SHORT), from);
    };
    switch (mode)
    {
    case kDrawTriangles:
    case kDrawQuads:
        // Indexed quads are drawn as triangles too, so their index list must already be split into
        // triangles.
        elements(GL_TRIANGLES, indexCount, indices);
        return indexCount / 3;
    case kDrawTriangleStripNoIndices:
        GLES_CALL_RECORDED(glDrawArrays, GLenum(GL_TRIANGLE_STRIP), GLint(0), GLsizei(vertexCount));
        return vertexCount - 2;
    case kDrawQuadsNoIndices:
        // Only whole quads: vertices past the last multiple of four are not drawn.
        elements(GL_TRIANGLES, vertexCount / 4 * 6, nullptr);
        // Ten vertices make 10 / 4 = 2 quads, drawn with 12 indices as 4 triangles. The quad index
        // buffer holds 16,380 quads, which bounds the vertex count.
        return vertexCount / 4 * 2;
    case kDrawTriangleStrip:
        elements(GL_TRIANGLE_STRIP, indexCount, indices);
        // A strip with fewer than three indices counts as no primitives rather than a negative
        // number.
        return std::max(indexCount - 2, 0);
    case kDrawLines:
        elements(GL_LINES, indexCount, indices);
        return indexCount / 2;
    case kDrawPoints:
        elements(GL_POINTS, indexCount, indices);
        return indexCount;
    default:
        return 0;
    }
}

int ChunkModeTopology(int mode)
{
    // Indexed by the mode's value, so the entries must stay in the order of the modes; other
    // values fall back to triangles.
    static const int kModeTopologies[7] = {kPrimitiveTriangles,     kPrimitiveTriangleStrip, kPrimitiveTriangles,
                                           kPrimitiveTriangleStrip, kPrimitiveLines,         kPrimitivePoints,
                                           kPrimitiveTriangles};
    return mode >= 0 && mode <= 6 ? kModeTopologies[mode] : kPrimitiveTriangles;
}

void DynamicGLES2VBO::DrawChunk(const ChannelAssigns& channels)
{
    if (m_ChannelMask == 0 || m_ChunkOutstanding)
        return;
    // Name 0 makes GL read the channel pointers as client addresses. Otherwise this is the buffer
    // ReleaseChunk filled, provided no other unlock has advanced that ring since.
    const unsigned vertexBuffer = m_VertexScratch != nullptr ? 0 : m_VertexRing->GetLastBuffer();
    unsigned indexBuffer = 0;
    const void* indices = nullptr;
    if (m_ChunkMode == kDrawQuadsNoIndices)
    {
        if (m_QuadIndexBuffer == 0)
        {
            // The list is built on the first draw that needs it and kept in memory, so after
            // Recreate only the GL buffer has to be made again.
            if (m_QuadIndices == nullptr)
            {
                m_QuadIndices = static_cast<uint16_t*>(NORVA_MALLOC_ALIGNED(kMemDynamicGeometry, size_t(kQuadIndexBytes), 32));
                FillQuadIndexListGLES2(m_QuadIndices, kQuadIndexCount);
            }
            GLES_CALL(glGenBuffers(1, &m_QuadIndexBuffer));
            BindBufferGLES2(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
            GLES_CALL_RECORDED(glBufferData, GLenum(GL_ELEMENT_ARRAY_BUFFER), GLsizeiptr(kQuadIndexBytes),
                               static_cast<const void*>(m_QuadIndices), GLenum(GL_STATIC_DRAW));
            RegisterExternalAllocation(GLBufferMemoryKey(m_QuadIndexBuffer), size_t(kQuadIndexBytes), this, __FILE__, __LINE__);
        }
        indexBuffer = m_QuadIndexBuffer;
    }
    else if (m_IndexScratch != nullptr)
    {
        indices = m_IndexScratch;
    }
    else if (m_IndexRing != nullptr)
    {
        indexBuffer = m_IndexRing->GetLastBuffer();
    }
    BindBufferGLES2(GL_ARRAY_BUFFER, vertexBuffer);
    BindBufferGLES2(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);

    // The fixed-function key depends on a last topology and a vertex color flag, so both are
    // recorded ahead of BeforeDrawCall.
    if (m_ChunkMode >= 0 && m_ChunkMode <= 6)
        SetLastPrimitiveTopology(ChunkModeTopology(m_ChunkMode));
    SetVertexColorFlag((m_ChannelMask & (1u << kShaderChannelColor)) != 0);
    GfxDevice& device = GetRealGfxDevice();
    device.BeforeDrawCall();

    static const int kComponents[kShaderChannelCount] = {3, 3, 4, 2, 2, 4};
    static const unsigned kTypes[kShaderChannelCount] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE, GL_FLOAT, GL_FLOAT, GL_FLOAT};
    int strides[kShaderChannelCount];
    std::fill(strides, strides + kShaderChannelCount, m_Stride);
    // The last argument holds the channels the shader reads but the chunk does not supply.
    SetupVertexAttributesGLES2(channels, m_ChannelPointers, strides, kComponents, kTypes,
                               channels.GetSourceMap() & ~m_ChannelMask);

    const uint64_t start = GfxDevice::GetTicks();
    const int primitives = DrawChunkElementsGLES(m_ChunkMode, m_VertexCount, m_IndexCount, indices);
    const uint64_t end = GfxDevice::GetTicks();
    device.GetFrameStats().AddDrawCall(primitives, m_VertexCount, int64_t(end - start));
}

void DynamicGLES2VBO::Recreate()
{
    if (m_QuadIndexBuffer != 0)
        UnregisterExternalAllocation(GLBufferMemoryKey(m_QuadIndexBuffer), __FILE__, __LINE__);
    // The name is dropped without a GL delete because it belonged to the lost context; the next
    // draw of quads without indices creates a new buffer.
    m_QuadIndexBuffer = 0;
    for (StreamBufferRingGLES2* ring : {m_SmallVertexRing, m_LargeVertexRing, m_SmallIndexRing, m_LargeIndexRing})
    {
        if (ring == nullptr)
            continue;
        ring->ForgetBuffers();
        ring->CreateBuffers();
    }
}

void* DynamicGLES2VBO::LockShared(unsigned target, int bytes, bool forceBuffer)
{
    if (GetGLESCapabilities().useClientVertexArrays && !forceBuffer)
    {
        if (target == GL_ARRAY_BUFFER && m_VertexScratch != nullptr)
            return GrowScratch(m_VertexScratch, m_VertexScratchCapacity, bytes);
        if (target == GL_ELEMENT_ARRAY_BUFFER && m_IndexScratch != nullptr)
            return GrowScratch(m_IndexScratch, m_IndexScratchCapacity, bytes);
        return nullptr;
    }
    // One ring is remembered at a time, so each shared lock needs its unlock before the next. Null
    // comes back when there is no ring, and callers must check for it.
    if (target == GL_ARRAY_BUFFER)
        m_SharedRing = ChooseVertexRing(bytes);
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        m_SharedRing = ChooseIndexRing(bytes);
    return m_SharedRing != nullptr ? m_SharedRing->Lock(bytes) : nullptr;
}

unsigned DynamicGLES2VBO::UnlockShared(int bytes, bool forceBuffer)
{
    // Must be given the same forceBuffer as the lock, or a ring lock would be left without its
    // upload.
    if (GetGLESCapabilities().useClientVertexArrays && !forceBuffer)
        return 0;
    if (m_SharedRing == nullptr)
        return 0;
    m_SharedRing->Unlock(bytes);
    // Read after Unlock, which is what makes the filled buffer the last one.
    const unsigned name = m_SharedRing->GetLastBuffer();
    m_SharedRing = nullptr;
    return name;
}

namespace
{
// The cast is unchecked: it holds only while the real device's streaming buffer is a
// DynamicGLES2VBO.
DynamicGLES2VBO& RealDynamicVBO() { return static_cast<DynamicGLES2VBO&>(GetRealGfxDevice().GetDynamicVBO()); }
}

void* LockSharedBufferGLES2(unsigned target, int bytes, bool forceBuffer)
{
    return RealDynamicVBO().LockShared(target, bytes, forceBuffer);
}

unsigned UnlockSharedBufferGLES2(int bytes, bool forceBuffer) { return RealDynamicVBO().UnlockShared(bytes, forceBuffer); }
