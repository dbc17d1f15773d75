// Graphics and other outside allocations, recorded under one mutex.
#include "Runtime/Core/Memory/ExternalAllocations.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Keeps a map from key to size and origin, plus a running byte total, and never touches the memory
// the keys stand for. Registering adds a record and its size, and unregistering takes both away.
// The two queries read the same shared tracker, which is built on first use.
struct Record
{
    size_t size;
    const void* owner;
    // Only the pointer is kept, so the text must outlive the record; a later clash message reads
    // it.
    const char* file;
    int line;
};

struct Tracker
{
    std::mutex lock;
    std::unordered_map<uintptr_t, Record> records;
    // Equals the sum of the sizes in records; both change under one hold of the lock.
    size_t total = 0;
};

// Never destroyed: buffers may be released by static destructors after main.
Tracker& GetTracker()
{
    static Tracker* tracker = new Tracker();
    return *tracker;
}
}

void RegisterExternalAllocation(uintptr_t key, size_t size, const void* owner, const char* file, int line)
{
    Tracker& tracker = GetTracker();
    std::string clash;
    {
        std::lock_guard<std::mutex> guard(tracker.lock);
        auto inserted =
            tracker.records.emplace(key, Record{size, owner ? owner : reinterpret_cast<const void*>(key), file, line});
        if (inserted.second)
            tracker.total += size;
        else
        {
            const Record& old = inserted.first->second;
            // Formatted while locked, since another thread could erase the old record once the
            // lock is released.
            clash = FormatString("allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?",
                                 reinterpret_cast<const void*>(key), old.file ? old.file : "", old.line, int(old.size),
                                 file ? file : "", line, int(size));
        }
    }
    // Reported outside the lock: the log may allocate and record in turn.
    if (!clash.empty())
        ErrorString(clash);
}

void UnregisterExternalAllocation(uintptr_t key, const char*, int)
{
    if (key == 0)
        return;
    Tracker& tracker = GetTracker();
    std::lock_guard<std::mutex> guard(tracker.lock);
    auto found = tracker.records.find(key);
    if (found == tracker.records.end())
        return;
    // Subtracts the size stored at registration: with records of 100 and 50, removing the first
    // takes 150 to 50.
    tracker.total -= found->second.size;
    tracker.records.erase(found);
}

size_t GetExternalAllocationSize(uintptr_t key)
{
    Tracker& tracker = GetTracker();
    std::lock_guard<std::mutex> guard(tracker.lock);
    auto found = tracker.records.find(key);
    // A record of size 0 also gives 0, so 0 does not prove the key is absent.
    return found == tracker.records.end() ? 0 : found->second.size;
}

size_t GetExternalAllocationTotal()
{
    Tracker& tracker = GetTracker();
    std::lock_guard<std::mutex> guard(tracker.lock);
    return tracker.total;
}
