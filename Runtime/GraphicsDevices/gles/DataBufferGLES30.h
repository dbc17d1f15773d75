// GL buffer objects of the OpenGL ES 3.0 device and the process-wide pool they
// return to: a released buffer waits until the GPU can no longer read it, is
// handed out again for requests of a similar size, and is deleted after staying
// unused for a while. The pool's clock is the frame counter the device's
// EndFrame advances.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

// Selects the GL target and usage of a buffer.
enum class DataBufferBinding : int
{
    VertexStatic = 0,
    VertexDynamic = 1,
    TransformFeedback = 2,
    IndexStatic = 3,
    IndexDynamic = 4,
    UniformStatic = 5,
    UniformDynamic = 6,
};

class DataBufferPoolGLES30;

class DataBufferGLES30
{
public:
    enum
    {
        kBindingCount = 7
    };

    // Makes the GL name; storage comes with the first write. A binding outside
    // the table is reported and taken as a dynamic copy-write buffer.
    DataBufferGLES30(DataBufferPoolGLES30& pool, int size, DataBufferBinding binding);
    // Deletes the GL name (none after Disown) and its memory record.
    ~DataBufferGLES30();
    DataBufferGLES30(const DataBufferGLES30&) = delete;
    DataBufferGLES30& operator=(const DataBufferGLES30&) = delete;

    // The name belongs to someone else now: it is neither deleted nor recorded.
    void Disown() { m_Name = 0; }
    // The name died with its context: its memory record goes, without a GL call.
    void Forget();
    // Back to the pool; the caller must not touch the buffer afterwards.
    void Release();

    // New storage of size bytes (data may be null).
    void Upload(int size, const void* data);
    void RecreateStorage(int size) { Upload(size, nullptr); }
    // New storage only when there is none or it is smaller than size.
    void EnsureStorage(int size);
    // Writes into the storage (made first when missing; a whole-buffer write
    // without storage is one glBufferData).
    void UploadSubData(int offset, int size, const void* data);
    // The contents were written through Map.
    void MarkUpdated();
    // GL's pointer to the range (null when the driver refuses).
    void* Map(int offset, int length, unsigned access);
    void FlushMappedRange(int offset, int length);
    void Unmap();
    // Every draw reading the buffer calls this.
    void RecordRender();
    // Drawn from in the pool's current or previous frame (wrapping arithmetic).
    bool IsInUse() const;

    unsigned GetName() const { return m_Name; }
    int GetSize() const { return m_Size; }
    DataBufferBinding GetBinding() const { return m_Binding; }
    unsigned GetTarget() const { return m_Target; }
    bool HasStorage() const { return m_StorageAllocated; }
    uint32_t GetAllocationFrame() const { return m_AllocationFrame; }
    uint32_t GetUpdateFrame() const { return m_UpdateFrame; }
    uint32_t GetUseFrame() const { return m_UseFrame; }

private:
    void OnStorageAllocated(int size);

    DataBufferPoolGLES30& m_Pool;
    unsigned m_Name;
    int m_Size;
    DataBufferBinding m_Binding;
    unsigned m_Target;
    unsigned m_Usage;
    bool m_StorageAllocated;
    uint32_t m_AllocationFrame, m_UpdateFrame, m_UseFrame;
};

class DataBufferPoolGLES30
{
public:
    // The process-wide pool, made on first use.
    static DataBufferPoolGLES30& Get();

    // A free buffer of the binding whose size is at least size and below twice
    // size (the smallest such), else a new one without storage.
    DataBufferGLES30* Acquire(int size, DataBufferBinding binding);
    // Pending while the GPU may still read it, else free.
    void Release(DataBufferGLES30* buffer);
    // Advances the clock, frees pending buffers two frames after their last use
    // and, every tenth frame, deletes buffers idle for long (large ones sooner).
    void OnFrameEnd();
    // The context is gone: every pooled buffer is freed without GL calls.
    void ForgetAll();
    // The context is about to go: every pooled buffer is deleted.
    void DeleteAll();

    uint32_t GetFrame() const { return m_Frame; }
    // Sets the clock (tests step it across long idle spans and the wrap).
    void SetFrame(uint32_t frame) { m_Frame = frame; }
    int GetPendingCount() const { return int(m_Pending.size()); }
    int GetFreeCount(DataBufferBinding binding) const { return int(m_Free[int(binding)].size()); }
    bool IsPending(const DataBufferGLES30* buffer) const;
    bool IsFree(const DataBufferGLES30* buffer) const;

private:
    DataBufferPoolGLES30() = default;
    void AddFree(DataBufferGLES30* buffer);
    void Collect();

    uint32_t m_Frame = 0;
    std::vector<DataBufferGLES30*> m_Pending;
    std::multimap<int, DataBufferGLES30*> m_Free[DataBufferGLES30::kBindingCount];
};
