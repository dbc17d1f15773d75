// Pooled GL buffer objects of the OpenGL ES 3.0 device.
#include "Runtime/GraphicsDevices/gles/DataBufferGLES30.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/GraphicsDevices/gles/GLES3VBO.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
struct BindingRow
{
    GLenum target;
    GLenum usage;
};

// Indexed by the integer value of DataBufferBinding, so the rows must keep the enum's order.
// IndexDynamic is 4, for example, and picks GL_ELEMENT_ARRAY_BUFFER with GL_DYNAMIC_DRAW.
const BindingRow kBindings[DataBufferGLES30::kBindingCount] = {
    {GL_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_STATIC_COPY},
    {GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_STATIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW},
};

// Guards every index into kBindings and into the pool's m_Free, which both have kBindingCount
// entries: 0 to 6 pass.
bool IsValidBinding(DataBufferBinding binding) { return int(binding) >= 0 && int(binding) < DataBufferGLES30::kBindingCount; }
}

// size is only noted here; it becomes the storage size when the first write is partial or goes
// through Map.
DataBufferGLES30::DataBufferGLES30(DataBufferPoolGLES30& pool, int size, DataBufferBinding binding)
    : m_Pool(pool)
    , m_Name(0)
    , m_Size(size)
    , m_Binding(binding)
    , m_Target(GL_COPY_WRITE_BUFFER)
    , m_Usage(GL_DYNAMIC_DRAW)
    , m_StorageAllocated(false)
    , m_AllocationFrame(0)
    , m_UpdateFrame(0)
    , m_UseFrame(0)
{
    GLES_CALL(glGenBuffers(1, &m_Name));
    if (IsValidBinding(binding))
    {
        m_Target = kBindings[int(binding)].target;
        m_Usage = kBindings[int(binding)].usage;
        return;
    }
    PrintConsole("ERROR: Invalid DataBufferGLES30 binding: %d", int(binding));
    PrintConsole("ERROR: Invalid DataBufferGLES30 usage: %d", int(binding));
}

DataBufferGLES30::~DataBufferGLES30()
{
    if (m_Name == 0)
        return;
    // The records keyed by the name go before the name is deleted, because GL may give a deleted
    // name to the next buffer it generates.
    UnregisterExternalAllocation(GLBufferMemoryKey(m_Name), __FILE__, __LINE__);
    ForgetVertexAttributeBufferGLES3(m_Name);
    GLES_CALL_RECORDED(glDeleteBuffers, GLsizei(1), static_cast<const GLuint*>(&m_Name));
}

void DataBufferGLES30::Forget()
{
    if (m_Name != 0)
        UnregisterExternalAllocation(GLBufferMemoryKey(m_Name), __FILE__, __LINE__);
    // A zero name makes the destructor return early, so deleting the buffer afterwards issues no
    // GL call.
    m_Name = 0;
}

void DataBufferGLES30::Release() { m_Pool.Release(this); }

void DataBufferGLES30::Upload(int size, const void* data)
{
    GLES_CALL_RECORDED(glBindBuffer, GLenum(m_Target), GLuint(m_Name));
    GLES_CALL_RECORDED(glBufferData, GLenum(m_Target), GLsizeiptr(size), data, GLenum(m_Usage));
    GLES_CALL_RECORDED(glBindBuffer, GLenum(m_Target), GLuint(0));
    OnStorageAllocated(size);
}

void DataBufferGLES30::EnsureStorage(int size)
{
    if (!m_StorageAllocated || m_Size < size)
        RecreateStorage(size);
}

void DataBufferGLES30::OnStorageAllocated(int size)
{
    m_Size = size;
    m_AllocationFrame = m_Pool.GetFrame();
    m_StorageAllocated = true;
    // The key is the GL name, which stays the same when storage is replaced, so the record of the
    // previous size has to go before the new one is added. The clamp below keeps a negative size
    // from turning into a huge size_t.
    UnregisterExternalAllocation(GLBufferMemoryKey(m_Name), __FILE__, __LINE__);
    RegisterExternalAllocation(GLBufferMemoryKey(m_Name), size_t(std::max(size, 0)), this, __FILE__, __LINE__);
}

void DataBufferGLES30::UploadSubData(int offset, int size, const void* data)
{
    if (!m_StorageAllocated)
    {
        if (offset == 0 && size == m_Size)
        {
            Upload(size, data);
            return;
        }
        // A partial write needs a store to land in, so the full m_Size is allocated first. Bytes
        // outside the written range stay undefined until something writes them.
        RecreateStorage(m_Size);
    }
    GLES_CALL_RECORDED(glBindBuffer, GLenum(m_Target), GLuint(m_Name));
    if (GetGLESCapabilities().bufferDataInsteadOfSubData)
    {
        void* pointer =
            GLES_CALL_RECORDED(glMapBufferRange, GLenum(m_Target), GLintptr(offset), GLsizeiptr(size),
                               GLbitfield(GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT));
        if (pointer != nullptr)
        {
            std::memcpy(pointer, data, size_t(size));
            GLES_CALL(glUnmapBuffer(m_Target));
        }
    }
    else
    {
        GLES_CALL_RECORDED(glBufferSubData, GLenum(m_Target), GLintptr(offset), GLsizeiptr(size), data);
    }
    GLES_CALL_RECORDED(glBindBuffer, GLenum(m_Target), GLuint(0));
    m_UpdateFrame = m_Pool.GetFrame();
}

void DataBufferGLES30::MarkUpdated() { m_UpdateFrame = m_Pool.GetFrame(); }

void* DataBufferGLES30::Map(int offset, int length, unsigned access)
{
    // GL refuses to map a range that reaches past the buffer's storage, and a buffer without
    // storage has size zero.
    if (!m_StorageAllocated)
        RecreateStorage(m_Size);
    GLES_CALL_RECORDED(glBindBuffer, GLenum(m_Target), GLuint(m_Name));
    void* pointer =
        GLES_CALL_RECORDED(glMapBufferRange, GLenum(m_Target), GLintptr(offset), GLsizeiptr(length), GLbitfield(access));
    // Unbinding does not end the mapping, which belongs to the buffer object and not to the
    // target. FlushMappedRange and Unmap therefore bind the buffer again.
    GLES_CALL_RECORDED(glBindBuffer, GLenum(m_Target), GLuint(0));
    return pointer;
}

// offset counts from the start of the mapped range, not of the buffer: after Map(256, ...), offset
// 0 flushes from byte 256. GL requires that the range was mapped with GL_MAP_FLUSH_EXPLICIT_BIT.
void DataBufferGLES30::FlushMappedRange(int offset, int length)
{
    GLES_CALL_RECORDED(glBindBuffer, GLenum(m_Target), GLuint(m_Name));
    GLES_CALL_RECORDED(glFlushMappedBufferRange, GLenum(m_Target), GLintptr(offset), GLsizeiptr(length));
    GLES_CALL_RECORDED(glBindBuffer, GLenum(m_Target), GLuint(0));
}

void DataBufferGLES30::Unmap()
{
    GLES_CALL_RECORDED(glBindBuffer, GLenum(m_Target), GLuint(m_Name));
    GLES_CALL(glUnmapBuffer(m_Target));
    GLES_CALL_RECORDED(glBindBuffer, GLenum(m_Target), GLuint(0));
    m_UpdateFrame = m_Pool.GetFrame();
}

void DataBufferGLES30::RecordRender() { m_UseFrame = m_Pool.GetFrame(); }

// The unsigned difference survives the counter's wrap: last use at 0xFFFFFFFF and current frame 0
// give 1, still in use, while frame 1 gives 2, no longer in use.
bool DataBufferGLES30::IsInUse() const { return uint32_t(m_Pool.GetFrame() - m_UseFrame) < 2u; }

DataBufferPoolGLES30& DataBufferPoolGLES30::Get()
{
    // Allocated once and never deleted, so no pool destructor runs at process exit.
    static DataBufferPoolGLES30* pool = new DataBufferPoolGLES30();
    return *pool;
}

DataBufferGLES30* DataBufferPoolGLES30::Acquire(int size, DataBufferBinding binding)
{
    if (IsValidBinding(binding))
    {
        std::multimap<int, DataBufferGLES30*>& free = m_Free[int(binding)];
        auto found = free.lower_bound(size);
        // For a request of 1000, a free buffer of 1500 is taken, but one of 2000 is not, since the
        // limit is strict. The 64-bit product keeps large sizes from overflowing. A reused buffer
        // keeps its own size, storage and old contents.
        if (found != free.end() && int64_t(found->first) < 2 * int64_t(size))
        {
            DataBufferGLES30* buffer = found->second;
            free.erase(found);
            return buffer;
        }
    }
    return new DataBufferGLES30(*this, size, binding);
}

void DataBufferPoolGLES30::AddFree(DataBufferGLES30* buffer)
{
    // A buffer of an invalid binding has no list of its own: it goes.
    if (!IsValidBinding(buffer->GetBinding()))
    {
        delete buffer;
        return;
    }
    // Filed under its size at this moment, so the size must not change while the buffer is in the
    // list. Acquire removes the entry before handing the buffer out, and a later release files it
    // under its new size.
    m_Free[int(buffer->GetBinding())].emplace(buffer->GetSize(), buffer);
}

void DataBufferPoolGLES30::Release(DataBufferGLES30* buffer)
{
    if (buffer == nullptr)
        return;
    if (buffer->IsInUse())
        m_Pending.push_back(buffer);
    else
        AddFree(buffer);
}

void DataBufferPoolGLES30::OnFrameEnd()
{
    ++m_Frame;
    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES30* buffer = m_Pending[i];
        // The opposite of IsInUse: a buffer last used in frame 10 stays pending in frame 11 and is
        // freed in frame 12.
        if (uint32_t(m_Frame - buffer->GetUseFrame()) > 1u)
        {
            // The last entry fills the gap, and i stays put so that the moved entry is examined
            // next.
            m_Pending[i] = m_Pending.back();
            m_Pending.pop_back();
            AddFree(buffer);
        }
        else
        {
            ++i;
        }
    }
    if (m_Frame % 10 == 0)
        Collect();
}

void DataBufferPoolGLES30::Collect()
{
    for (std::multimap<int, DataBufferGLES30*>& free : m_Free)
    {
        for (auto it = free.begin(); it != free.end();)
        {
            const float idle = float(uint32_t(m_Frame - it->second->GetUseFrame()));
            // Size shortens the allowed idle time, by at most 50 frames. A buffer of 60000 bytes
            // weighs about 10 and goes after about 49 idle frames, one of 600000 is capped at 50
            // and goes after 9, and a tiny one lasts about 59. Deletion waits for the next tenth
            // frame.
            const float weight = std::min(float(it->first) * (1.0f / 6000.0f), 50.0f);
            if (idle + weight >= 59.0f)
            {
                delete it->second;
                it = free.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
}

void DataBufferPoolGLES30::ForgetAll()
{
    for (DataBufferGLES30* buffer : m_Pending)
    {
        // Forget must precede delete, or the destructor would pass a dead name to glDeleteBuffers.
        // Buffers currently handed out are in neither list, so their holders have to deal with
        // them.
        buffer->Forget();
        delete buffer;
    }
    m_Pending.clear();
    for (std::multimap<int, DataBufferGLES30*>& free : m_Free)
    {
        for (auto& entry : free)
        {
            entry.second->Forget();
            delete entry.second;
        }
        free.clear();
    }
}

void DataBufferPoolGLES30::DeleteAll()
{
    // Needs the context current, since each destructor deletes a GL name. Pending buffers need no
    // wait: GL keeps the storage until commands already issued have finished with it.
    for (DataBufferGLES30* buffer : m_Pending)
        delete buffer;
    m_Pending.clear();
    for (std::multimap<int, DataBufferGLES30*>& free : m_Free)
    {
        for (auto& entry : free)
            delete entry.second;
        free.clear();
    }
}

bool DataBufferPoolGLES30::IsPending(const DataBufferGLES30* buffer) const
{
    return std::find(m_Pending.begin(), m_Pending.end(), buffer) != m_Pending.end();
}

bool DataBufferPoolGLES30::IsFree(const DataBufferGLES30* buffer) const
{
    // Compares pointers without reading through buffer, so it searches every list instead of
    // asking for the binding, and a pointer to a deleted buffer can be passed.
    for (const std::multimap<int, DataBufferGLES30*>& free : m_Free)
        for (const auto& entry : free)
            if (entry.second == buffer)
                return true;
    return false;
}
