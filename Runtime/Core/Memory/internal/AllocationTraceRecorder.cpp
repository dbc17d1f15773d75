// The allocation trace recorder (NORVA_ALLOC_TRACE builds only).
#include "Runtime/Core/Memory/internal/AllocationTraceRecorder.h"

#if defined(NORVA_ALLOC_TRACE) && NORVA_ALLOC_TRACE

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>
#include <zlib.h>

namespace
{
// The recorder's own memory comes from the system heap: recording must not
// allocate through the manager it records.
template<class T>
struct SystemAllocator
{
    typedef T value_type;
    SystemAllocator() = default;
    // Containers convert the allocator to their internal node types through this constructor.
    template<class U>
    SystemAllocator(const SystemAllocator<U>&)
    {
    }
    T* allocate(size_t count)
    {
        void* memory = std::malloc(count * sizeof(T));
        // Running out of memory ends the process; no exception escapes into the allocation being
        // recorded.
        if (memory == nullptr)
            std::abort();
        return static_cast<T*>(memory);
    }
    void deallocate(T* ptr, size_t) { std::free(ptr); }
    template<class U>
    bool operator==(const SystemAllocator<U>&) const
    {
        // The allocator has no state, so memory from one instance may be released through another.
        return true;
    }
    template<class U>
    bool operator!=(const SystemAllocator<U>&) const
    {
        return false;
    }
};

// The mutex guards the byte stream, the live map and the counter together, because each record's
// meaning depends on the order of the records before it.
struct Recorder
{
    std::mutex mutex;
    bool enabled = false;
    const char* path = nullptr;
    uint64_t allocations = 0;
    std::vector<uint8_t, SystemAllocator<uint8_t>> bytes;
    // Maps a block's address to the index of its allocation record.
    std::unordered_map<uintptr_t, uint64_t, std::hash<uintptr_t>, std::equal_to<uintptr_t>,
                       SystemAllocator<std::pair<const uintptr_t, uint64_t>>>
        live;

    // Writes seven bits per byte, lowest first, with the high bit set while more follow: 300
    // becomes 0xAC 0x02, and values below 128 take one byte.
    void Put(uint64_t value)
    {
        while (value >= 0x80)
        {
            bytes.push_back(uint8_t(value | 0x80));
            value >>= 7;
        }
        bytes.push_back(uint8_t(value));
    }
};

std::atomic<uint32_t> s_NextThread{0};
// The value ~0u means no index has been given yet; ThreadIndex assigns one at the thread's first
// record.
thread_local uint32_t t_Thread = ~0u;
// Set while this thread is inside the recorder.
thread_local bool t_Inside = false;

void WriteTrace();

Recorder& GetRecorder()
{
    // Never destroyed: frees arrive until the very end of the process.
    static Recorder* recorder = [] {
        Recorder* r = new (std::malloc(sizeof(Recorder))) Recorder();
        r->path = std::getenv("NORVA_ALLOC_TRACE_FILE");
        r->enabled = r->path != nullptr && r->path[0] != '\0';
        if (r->enabled)
        {
            // Reserving 64 MiB up front keeps the stream from being regrown and copied early on.
            r->bytes.reserve(size_t(64) << 20);
            std::atexit(WriteTrace);
        }
        return r;
    }();
    return *recorder;
}

uint32_t ThreadIndex()
{
    if (t_Thread == ~0u)
        t_Thread = s_NextThread.fetch_add(1, std::memory_order_relaxed);
    return t_Thread;
}

void WriteTrace()
{
    Recorder& recorder = GetRecorder();
    std::lock_guard<std::mutex> lock(recorder.mutex);
    if (!recorder.enabled)
        return;
    // Cleared before any file work, so that allocations made while writing are turned away before
    // they try to take the mutex held here.
    recorder.enabled = false;
    gzFile file = gzopen(recorder.path, "wb9");
    if (file == nullptr)
    {
        std::fprintf(stderr, "allocation trace: cannot write %s\n", recorder.path);
        return;
    }
    const uint8_t header[8] = {'N', 'V', 'A', 'T', 1, 0, 0, 0};
    bool ok = gzwrite(file, header, sizeof(header)) == int(sizeof(header));
    for (size_t offset = 0; ok && offset < recorder.bytes.size();)
    {
        // Pieces of at most 16 MiB keep each length within the unsigned parameter and int result
        // of gzwrite.
        const unsigned n = unsigned(std::min<size_t>(recorder.bytes.size() - offset, size_t(1) << 24));
        ok = gzwrite(file, recorder.bytes.data() + offset, n) == int(n);
        offset += n;
    }
    // Closing flushes the remaining data and can fail by itself, so it is called first, whatever
    // ok says.
    if (gzclose(file) != Z_OK || !ok)
        std::fprintf(stderr, "allocation trace: writing %s failed\n", recorder.path);
    else
        std::fprintf(stderr, "allocation trace: %llu allocations written to %s\n",
                     static_cast<unsigned long long>(recorder.allocations), recorder.path);
}
}

void AllocationTraceRecorder::RecordAllocate(const void* ptr, size_t size)
{
    // An allocation made inside the recorder on this thread must not come back in: it would lock
    // the same mutex twice.
    if (ptr == nullptr || t_Inside)
        return;
    t_Inside = true;
    Recorder& recorder = GetRecorder();
    if (recorder.enabled)
    {
        const uint32_t thread = ThreadIndex();
        std::lock_guard<std::mutex> lock(recorder.mutex);
        // Tested again under the lock because WriteTrace may have ended recording in between.
        if (recorder.enabled)
        {
            // The low bit tells the record kinds apart: thread 2 writes 4 for an allocation and 5
            // for a free.
            recorder.Put(uint64_t(thread) << 1);
            recorder.Put(size);
            recorder.live[reinterpret_cast<uintptr_t>(ptr)] = recorder.allocations++;
        }
    }
    t_Inside = false;
}

// Blocks still live at this point lose their map entry, so their later frees are not recorded.
// Thread indexes carry on unchanged.
void AllocationTraceRecorder::Restart()
{
    t_Inside = true;
    Recorder& recorder = GetRecorder();
    {
        std::lock_guard<std::mutex> lock(recorder.mutex);
        recorder.bytes.clear();
        recorder.live.clear();
        recorder.allocations = 0;
    }
    t_Inside = false;
}

// Call it before the block goes back to its allocator; otherwise another thread could get and
// record the same address first, and this call would erase the new entry.
void AllocationTraceRecorder::RecordFree(const void* ptr)
{
    if (ptr == nullptr || t_Inside)
        return;
    t_Inside = true;
    Recorder& recorder = GetRecorder();
    if (recorder.enabled)
    {
        const uint32_t thread = ThreadIndex();
        std::lock_guard<std::mutex> lock(recorder.mutex);
        auto found = recorder.live.find(reinterpret_cast<uintptr_t>(ptr));
        // Blocks made before recording began (or outside it) are left out.
        if (recorder.enabled && found != recorder.live.end())
        {
            recorder.Put(uint64_t(thread) << 1 | 1);
            // Names the block by its distance back from the newest allocation, which keeps numbers
            // short: with 10 allocations recorded, freeing index 7 writes 3, and freeing the
            // latest writes 1.
            recorder.Put(recorder.allocations - found->second);
            // The address may be reused, so its entry must go.
            recorder.live.erase(found);
        }
    }
    t_Inside = false;
}

#endif
