// The persistent manager: owner of every open serialized file and the only way
// persistent objects come into memory, on the main thread or the loading thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include "Runtime/Core/Memory/HashMap.h"
#include <unordered_set>
#include <utility>
#include <vector>
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialization/Remapper.h"
#include "Runtime/Serialization/ResourceImage.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Core/Memory/PoolNodeAllocator.h"

class LoadAwakeQueue;

// Progress of a bulk load: each finished or skipped object advances done (up to total)
// and writes done x weight / total (1 when total is 0) to the destination.
struct LoadProgress
{
    // Read by other threads while the load runs (an operation's progress).
    std::atomic<float>* destination = nullptr;
    float weight = 1.0f;
    float total = 0.0f;
    float done = 0.0f;

    void Advance();
};

class PersistentManager
{
public:
    struct StreamEntry
    {
        SerializedFile* stream = nullptr; // null while not open
        int32_t highestLocalID = 0;
        ResourceImage* resourceImages[kResourceImageKindCount] = {nullptr, nullptr, nullptr};
    };

    explicit PersistentManager(int maxCachedBlocks);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // The file index of the path (case-insensitive), -1 when unknown and create is clear.
    virtual int InsertPathName(const std::string& path, bool create) = 0;
    virtual std::string FileIndexToPathName(int fileIndex) = 0;

    // The loading lock, for callers that batch several calls.
    void Lock() { m_LoadingMutex.Lock(); }
    void Unlock() { m_LoadingMutex.Unlock(); }

    // One of the three builtin resource file names (exact comparison).
    bool IsBuiltinResourceFile(const std::string& path) const;
    // Points a path at a real file; an empty real path removes the entry.
    void SetPathRemap(const std::string& path, const std::string& realPath);
    // The stream of a file index, opening the file on first use.
    StreamEntry& GetStream(int fileIndex);
    SerializedFile* GetSerializedFile(const std::string& path);
    bool IsFileOpen(const std::string& path);
    bool LoadExternalStream(const std::string& path, const std::string& realPath);
    bool LoadExternalStreamWithOptions(const std::string& path, const std::string& realPath, uint32_t options,
                                       size_t startOffset);
    bool LoadMemoryBlockStream(const std::string& path, uint8_t** blocks, size_t length, size_t startOffset);
    bool IsStreamLoaded(const std::string& path);
    void UnloadStream(const std::string& path);
    void UnloadNonDirtyStreams();

    InstanceID GetInstanceIDFromPathAndLocalID(const std::string& path, int32_t localIdentifierInFile);
    // -1 when the file cannot be opened or does not hold the object.
    int GetClassIDFromPathAndLocalID(const std::string& path, int32_t localIdentifierInFile);
    // Both relative to the file on top of the active-file stack.
    InstanceID FileIDAndPathIDToInstanceID(int32_t fileID, int32_t pathID);
    LocalSerializedObjectIdentifier InstanceIDToFileIDAndPathID(InstanceID instanceID);
    bool ForgetObjectsOfFile(const std::string& path);
    void MakeObjectUnpersistent(InstanceID instanceID, bool destroyInFile);
    bool IsObjectAvailable(InstanceID instanceID);
    void GetLoadedObjectsOfFile(const std::string& path, std::set<InstanceID>& out);
    void PrepareForGlobalManagers();

    // Main thread: the object of an ID, read from its file and awoken (mode 1) when needed.
    // Objects it loads while it is awoken are awoken after it, before this call returns.
    Object* LoadObject(InstanceID instanceID);
    bool ReloadFromDisk(Object* object);

    // Loading thread: objects are read with creation mode 1 and stay out of the instance-ID
    // map until the main thread integrates them.
    Object* LoadObjectThreaded(InstanceID instanceID);
    void LoadObjectsThreaded(const InstanceID* instanceIDs, int count, LoadProgress* progress);
    // count -1 loads every loadable object and fills localIDs. True (nothing loaded) when
    // the file is missing; false after loading.
    bool LoadFileCompletelyThreaded(const std::string& path, std::vector<int32_t>& localIDs, std::vector<InstanceID>& instanceIDs,
                                    int count, bool preallocate, LoadProgress* progress);

    Object* FindThreadLoadedObject(InstanceID instanceID);
    bool IsBeingThreadLoaded(InstanceID instanceID);
    bool HasThreadLoadedObjects();
    Object* ActivateThreadLoadedObject(InstanceID instanceID);
    // Integrates in arrival order while the elapsed time does not exceed timeLimit seconds.
    void IntegrateThreadLoadedObjects(double timeLimit);
    // Loading thread: until the main thread has integrated every read object.
    // The main thread's integration or move that empties the list ends the
    // wait; the thread polls for it briefly before it blocks, and looks again
    // at least every 0.1 s. requested, when given, runs once the main thread
    // may integrate: to wake it.
    void WaitForIntegrationOfThreadLoadedObjects(void (*requested)() = nullptr);
    // Times an integration wait has looked again without being woken.
    uint64_t GetIntegrationWaitTimeouts() const { return m_DrainTimeouts.load(std::memory_order_relaxed); }
    // The longest single block of an integration wait (0.1 s by default).
    void SetIntegrationWaitBound(double seconds) { m_DrainWaitBound.store(seconds, std::memory_order_relaxed); }
    void MoveThreadLoadedObjectsToQueue(LoadAwakeQueue& queue);
    void AwakeAllThreadLoadedObjects();
    void AwakeQueueAfterThreadedLoad(LoadAwakeQueue& queue);

    // Writes every live object of the file (as given to GetInstanceIDFromPathAndLocalID) into a
    // new serialized file at realPath (the absolute form of path when empty).
    bool WriteFile(const std::string& path, const std::string& realPath, const SerializedFileWriteSettings& settings);

    Remapper& GetRemapper() { return *m_Remapper; }
    // Seconds since some fixed point; the integration time limit is measured with it.
    typedef double (*TimeSource)();
    void SetTimeSource(TimeSource source) { m_TimeSource = source; }

protected:
    // A new file index gets an empty stream entry and empty tables.
    void AddStreamForNewPath();

private:
    struct ThreadLoadedRecord
    {
        InstanceID instanceID;
        int classID; // taken with the object, while it is still in cache
        Object* object;
        bool completed;
    };
    typedef std::list<ThreadLoadedRecord, PoolNodeAllocator<ThreadLoadedRecord>> ThreadLoadedList;
    // A flat table keyed by the ID widened to 64 bits: its reserved markers are never an ID.
    typedef DenseHashMap<int64_t, ThreadLoadedList::iterator, DenseHashMapRunHash> ThreadLoadedMap;

    void SetupNameSpace(int fileIndex);
    // A file opened for reading with the manager's block settings; null when it cannot be read.
    SerializedFile* OpenForRead(const std::string& realPath, const ResourceImageSet& images, uint32_t options,
                                size_t startOffset);
    // Makes an opened file the stream of the index and records its path as loaded.
    void InstallLoadedStream(int fileIndex, SerializedFile* file, const std::string& path);
    void DestroyStream(int fileIndex);
    void FreeResourceImages(StreamEntry& entry);
    std::string GetRealPath(const std::string& path);
    void PushActiveFile(int fileIndex) { m_ActiveFiles.push_back(fileIndex); }
    void PopActiveFile() { m_ActiveFiles.pop_back(); }

    // Callers hold the integration lock.
    ThreadLoadedList::iterator CreateThreadLoadedRecord(InstanceID instanceID);
    bool HasThreadLoadedRecord(InstanceID instanceID) { return m_ThreadLoadedMap.Find(instanceID) != m_ThreadLoadedMap.end(); }
    Object* IntegrateRecord(ThreadLoadedList::iterator record);
    // After the list changed, under the integration lock.
    void NoteRecordsPending()
    {
        const bool pending = !m_ThreadLoadedList.empty();
        if (m_RecordsPending.load(std::memory_order_relaxed) != pending)
            m_RecordsPending.store(pending, std::memory_order_relaxed);
    }
    // Sets to 0 the IDs that are thread-loaded already or exist as objects: nothing to read.
    // IDs above madeAbove were just handed out by the remapper: nothing can have them yet.
    void ClearLoadedIDs(std::vector<InstanceID>& ids, InstanceID madeAbove = INT32_MAX);
    // True for 0 and for an ID this load has read already.
    bool SkipThreadedRead(InstanceID id);
    // Callers hold the integration lock: an emptied list ends a loading thread's wait.
    void NotifyIfDrained();
    // Reads one object on the loading thread into a fresh record.
    Object* ReadObjectThreaded(SerializedFile& file, int32_t localID, InstanceID instanceID, bool persistent,
                               LoadProgress* progress);
    // A fresh record and the count of wholesale moves when it was made.
    struct ClaimedRecord
    {
        ThreadLoadedList::iterator record;
        uint64_t moves = 0;
    };
    // SkipThreadedRead and the fresh record under one lock: false (and no record) for an ID to skip.
    bool ClaimThreadedRead(InstanceID id, ClaimedRecord& claim);
    // Callers hold the integration lock: the claimed record, null once it has been moved out.
    ThreadLoadedRecord* FindClaimedRecord(InstanceID instanceID, const ClaimedRecord& claim);
    // Moves the thread-loaded records into the queue from the records alone; a record whose
    // object is still being read stays in the list and the map.
    // Callers hold the integration lock.
    void MoveRecordsToQueue(LoadAwakeQueue& queue);
    // ReadObjectThreaded once the record exists.
    Object* ReadClaimedObjectThreaded(SerializedFile& file, int32_t localID, InstanceID instanceID, bool persistent,
                                      LoadProgress* progress, const ClaimedRecord& claim);

    std::deque<StreamEntry> m_Streams; // a deque: entries stay in place while paths are added
    StreamEntry m_NoStream;
    std::vector<std::map<int, int>> m_GlobalToLocalNameSpace;
    std::vector<std::map<int, int>> m_LocalToGlobalNameSpace;
    Remapper* m_Remapper;
    std::vector<std::pair<std::string, std::string>> m_PathRemap; // sorted by path
    int m_MaxCachedBlocks;
    std::deque<int> m_ActiveFiles;
    std::set<std::string> m_LoadedStreamNames;
    Mutex m_LoadingMutex;
    Mutex m_IntegrationMutex;
    Mutex m_StreamNameMutex;
    // On a line of its own: a main thread that runs its frames back to back reads
    // it every frame, and the loading thread takes the locks beside it per object.
    alignas(64) std::atomic<bool> m_AllowIntegration;
    // Whether the list holds records: written under the integration lock when
    // that changes, read without it, so that a main-thread pass with nothing to
    // integrate leaves the lock alone (its try-locks would make the loading
    // thread's lock sleep and wait to be woken).
    std::atomic<bool> m_RecordsPending{false};
    // Counts the main thread's integrations that emptied the list while a wait
    // allowed them; the loading thread waits for it to move.
    // Moved under the mutex, read without it while the thread polls.
    alignas(64) std::mutex m_DrainedMutex;
    std::condition_variable m_Drained;
    std::atomic<uint64_t> m_DrainedCount{0};
    std::atomic<uint64_t> m_DrainTimeouts{0};
    std::atomic<double> m_DrainWaitBound{0.1};
    MemoryPool m_ListPool; // thread-loaded list nodes
    ThreadLoadedList m_ThreadLoadedList;
    ThreadLoadedMap m_ThreadLoadedMap;
    uint64_t m_RecordMoves = 0; // times the records were moved out wholesale
    std::unordered_set<InstanceID> m_LoadingSet;
    TimeSource m_TimeSource;
};

// Maps lower-cased path names to file indices; keeps the first spelling of each.
class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int maxCachedBlocks);
    ~PathNamePersistentManager() override;

    int InsertPathName(const std::string& path, bool create) override;
    std::string FileIndexToPathName(int fileIndex) override;

private:
    std::map<std::string, int> m_PathToIndex;
    std::vector<std::string> m_IndexToPath;
};

// The awake of a loaded object. Objects loaded while it runs (its references resolved) are
// awoken after it, in load order, before this returns: a chain of references is loaded one
// object after another, not one inside the other.
void AwakeLoadedObject(Object& object, AwakeFromLoadMode mode);

// The one persistent manager: created before any data file is read. It also answers the
// object system's persistent-object questions.
void InitPersistentManager();
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();
void CleanupPersistentManager();
