// Persistent manager: path names and file indices, lazy file opening, file-relative
// reference translation, main-thread and loading-thread object loads, and the
// main-thread integration of thread-loaded objects.
#include "Runtime/Serialization/PersistentManager.h"

#include <chrono>

#include <algorithm>
#include <climits>
#include <ctime>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/StringHelpers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/TransferBase.h"

namespace
{
// Maps path names to file indices and instance IDs to objects in files, and loads those objects on
// demand or on a loading thread. A load looks its ID up in the remapper, opens the file through
// GetStream and makes it the active file while reading, so that references inside it are
// translated relative to it. Threaded reads leave records, guarded by the integration mutex, until
// the main thread registers and awakes the objects. Functions here that hold both mutexes take the
// loading mutex before the integration mutex.
const char* const kBuiltinResourceFiles[] = {
    "library/norva default resources",
    "library/norva_web_old",
    "library/norva editor resources",
};

// How long a loading thread polls for the main thread's integration before it blocks.
const std::chrono::microseconds kDrainSpinTime(50);

// The loading thread's lock of the integration mutex while the main thread
// integrates: the main thread holds it for microseconds at a time, and a sleep
// on it would cost a wake (tens of microseconds, milliseconds on a busy machine).
void LockWhileIntegrating(Mutex& mutex)
{
    const std::chrono::steady_clock::time_point spinEnd = std::chrono::steady_clock::now() + kDrainSpinTime;
    for (int round = 0;; ++round)
    {
        // The plain look comes first, so TryLock is not attempted on a mutex that is seen to be
        // held.
        if (!mutex.IsLocked() && mutex.TryLock())
            return;
        CpuRelax();
        // The clock is read once in 64 rounds, at rounds 63, 127 and so on, to keep the spin
        // itself cheap.
        if ((round & 63) == 63 && std::chrono::steady_clock::now() >= spinEnd)
            break;
    }
    mutex.Lock();
}

double MonotonicSeconds()
{
    // A monotonic clock keeps the integration time limit right when the system's wall clock is
    // changed.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// What the object system asks of the persistent manager.
class PersistentManagerObjectProvider : public PersistentObjectProvider
{
public:
    Object* LoadObject(InstanceID id) override { return GetPersistentManager().LoadObject(id); }
    Object* LoadObjectThreadSafe(InstanceID id) override { return GetPersistentManager().LoadObjectThreaded(id); }
    bool IsObjectLoadable(InstanceID id) override { return GetPersistentManager().IsObjectAvailable(id); }
    void MakeObjectUnpersistent(InstanceID id, int mode) override
    {
        // Mode 1 also marks the object as destroyed in its file; other modes just cut the link
        // between object and file.
        GetPersistentManager().MakeObjectUnpersistent(id, mode == 1);
    }
    LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(InstanceID id) override
    {
        return GetPersistentManager().InstanceIDToFileIDAndPathID(id);
    }
    InstanceID FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) override
    {
        return GetPersistentManager().FileIDAndPathIDToInstanceID(fileID, pathID);
    }
};

// Thread-loaded list and map nodes: links plus a record or an (ID, list position) entry.
const int kThreadLoadedNodeSize = 48;
// One chunk has room for at most 341 nodes of 48 bytes (16368 bytes).
const int kPoolChunkSize = 16384;

// Null before InitPersistentManager and again after CleanupPersistentManager.
PersistentManager* s_PersistentManager = nullptr;
PersistentManagerObjectProvider s_ObjectProvider;

// The awake running on this thread for an object loaded on demand, and the objects
// loaded while it runs, awoken after it in load order.
thread_local int t_AwakeDepth = 0;
// IDs are stored rather than pointers, so an object destroyed before its turn is simply not found.
thread_local std::vector<std::pair<InstanceID, AwakeFromLoadMode>> t_DeferredAwakes;
}

// Awakes the object, then those that its awake caused to be loaded. If A's awake loads B and B's
// awake loads C, B is queued while A runs, and C is queued while the loop runs B, since the depth
// is still 1. The order is A, B, C, with no awake nested in another.
void AwakeLoadedObject(Object& object, AwakeFromLoadMode mode)
{
    // An awake that resolves a reference loads that object here again: its awake waits, so
    // a chain of references (a deep hierarchy) is loaded one object after another instead
    // of one inside the other.
    if (t_AwakeDepth > 0)
    {
        t_DeferredAwakes.emplace_back(object.GetInstanceID(), mode);
        return;
    }
    t_AwakeDepth++;
    object.AwakeFromLoad(mode);
    // By index: each awake may add more. An object destroyed meanwhile is skipped.
    for (size_t i = 0; i < t_DeferredAwakes.size(); ++i)
    {
        // Copied, because an awake can append to the vector and move its elements.
        const std::pair<InstanceID, AwakeFromLoadMode> deferred = t_DeferredAwakes[i];
        if (Object* loaded = FindObjectByInstanceID(deferred.first))
            loaded->AwakeFromLoad(deferred.second);
    }
    t_DeferredAwakes.clear();
    t_AwakeDepth--;
}

void LoadProgress::Advance()
{
    // With total 4 and weight 0.5, the third step stores 3 * 0.5 / 4 = 0.375. The minimum keeps
    // surplus steps from passing the weight, and a total of 0 reports 1 instead of dividing by
    // zero.
    done = std::min(done + 1.0f, total);
    if (destination != nullptr)
        destination->store(total == 0.0f ? 1.0f : done * weight / total, std::memory_order_release);
}

PersistentManager::PersistentManager(int maxCachedBlocks)
    : m_Remapper(NORVA_NEW(Remapper, kMemSerialization))
    , m_MaxCachedBlocks(maxCachedBlocks)
    , m_AllowIntegration(false)
    , m_ListPool(false, "Remapper pool", kThreadLoadedNodeSize, kPoolChunkSize, kMemSerialization)
    , m_ThreadLoadedList(ThreadLoadedList::allocator_type(&m_ListPool))
    , m_TimeSource(&MonotonicSeconds)
{
    // The map needs two keys that no entry uses, for empty and for deleted slots. Both lie far
    // below the range of a 32-bit instance ID.
    m_ThreadLoadedMap.SetEmptyKey(INT64_MIN);
    m_ThreadLoadedMap.SetDeletedKey(INT64_MIN + 1);
}

PersistentManager::~PersistentManager()
{
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        NORVA_DELETE(m_Streams[i].stream, kMemSerialization);
        m_Streams[i].stream = nullptr;
        // The images go here because DestroyStream leaves them with the entry when it closes a
        // file.
        FreeResourceImages(m_Streams[i]);
    }
    // Objects read on the loading thread but never integrated are known to nobody else.
    for (ThreadLoadedRecord& record : m_ThreadLoadedList)
    {
        if (record.object != nullptr)
            DeleteObjectStorage(record.object);
    }
    NORVA_DELETE(m_Remapper, kMemSerialization);
}

// The three arrays grow together, so a file index is valid in each of them. InsertPathName relies
// on this when it hands out the next index.
void PersistentManager::AddStreamForNewPath()
{
    m_Streams.emplace_back();
    m_GlobalToLocalNameSpace.emplace_back();
    m_LocalToGlobalNameSpace.emplace_back();
}

// Adds, replaces or, with an empty realPath, removes a remap. The key is stored as passed while
// GetRealPath searches with a lower-case name, so path has to arrive in lower case.
void PersistentManager::SetPathRemap(const std::string& path, const std::string& realPath)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    // The vector stays sorted by name, as the binary searches here and in GetRealPath need; a new
    // entry goes in at the place this search finds.
    auto found = std::lower_bound(
        m_PathRemap.begin(), m_PathRemap.end(), path,
        [](const std::pair<std::string, std::string>& entry, const std::string& key) { return entry.first < key; });
    const bool exists = found != m_PathRemap.end() && found->first == path;
    if (realPath.empty())
    {
        if (exists)
            m_PathRemap.erase(found);
    }
    else if (exists)
        found->second = realPath;
    else
        m_PathRemap.insert(found, std::make_pair(path, realPath));
}

// Remapped names are kept in lower case, as file names are compared: a file first
// named in another case ("Library/norva default resources") still finds its remap.
std::string PersistentManager::GetRealPath(const std::string& path)
{
    const std::string key = ToLowerASCII(path);
    auto found =
        std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), key,
                         [](const std::pair<std::string, std::string>& entry, const std::string& k) { return entry.first < k; });
    if (found != m_PathRemap.end() && found->first == key)
        return found->second;
    return PathToAbsolutePath(path);
}

bool PersistentManager::IsBuiltinResourceFile(const std::string& path) const
{
    const std::string key = ToLowerASCII(path);
    // The key is lower-cased before the comparison, so a name added to the table must be in lower
    // case to match.
    for (const char* name : kBuiltinResourceFiles)
    {
        if (key == name)
            return true;
    }
    return false;
}

void PersistentManager::FreeResourceImages(StreamEntry& entry)
{
    for (ResourceImage*& image : entry.resourceImages)
    {
        NORVA_DELETE(image, kMemSerialization);
        image = nullptr;
    }
}

// Returns the entry of a file index and opens its file on first use. With an unknown name, a
// missing file or a failed open the entry comes back without a stream, and the next call tries
// again, so callers test stream for null. Opening also registers the names of the files it refers
// to, but does not open them.
PersistentManager::StreamEntry& PersistentManager::GetStream(int fileIndex)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Streams.size())
    {
        // The shared placeholder is reset each time, so nothing written into it by one caller
        // reaches the next.
        m_NoStream = StreamEntry();
        return m_NoStream;
    }
    StreamEntry& entry = m_Streams[fileIndex];
    if (entry.stream != nullptr)
        return entry;

    const std::string path = FileIndexToPathName(fileIndex);
    if (path.empty())
        return entry;
    const std::string realPath = GetRealPath(path);
    if (!IsFileCreated(realPath))
        return entry;

    // Judged by the registered name, not the real path, so a builtin file that is remapped
    // elsewhere keeps its flag.
    const bool builtin = IsBuiltinResourceFile(path);
    // Images stay with the file index for the manager's life: objects may hold addresses into them.
    ResourceImageSet images;
    for (int kind = 0; kind < kResourceImageKindCount; ++kind)
    {
        // A file that was closed and is opened again finds its images still here, at the same
        // addresses.
        if (entry.resourceImages[kind] == nullptr)
        {
            const std::string imagePath =
                AppendPathExtension(realPath, GetResourceImageExtension(static_cast<ResourceImageKind>(kind)));
            if (IsFileCreated(imagePath))
                entry.resourceImages[kind] =
                    NORVA_NEW(ResourceImage, kMemSerialization, imagePath, kind == kResourceImageStreamed);
        }
        images.images[kind] = entry.resourceImages[kind];
    }

    SerializedFile* file = OpenForRead(realPath, images, builtin ? uint32_t(kBuiltinResourceFileFlag) : 0u, 0);
    if (file == nullptr)
        return entry;
    // Set before SetupNameSpace, which fetches the file from the entry.
    entry.stream = file;
    SetupNameSpace(fileIndex);
    // Looked up afresh: SetupNameSpace can register new path names and grow m_Streams, so the
    // reference taken earlier is not relied on.
    return m_Streams[fileIndex];
}

// Fills both translation maps of a file just opened. Local index 0 is the file itself and
// externals count from 1: if external 0 has global index 7, the maps gain 7 -> 1 and 1 -> 7.
void PersistentManager::SetupNameSpace(int fileIndex)
{
    SerializedFile& file = *m_Streams[fileIndex].stream;
    m_Streams[fileIndex].highestLocalID = std::max(m_Streams[fileIndex].highestLocalID, file.GetHighestPathID());
    for (size_t i = 0; i < file.GetExternalCount(); ++i)
    {
        // References are followed only to files inside the data folder (and to the builtin
        // resource files, which are mapped); the others stay null.
        const std::string& pathName = file.GetExternal(i).pathName;
        if (!IsPathInsideFolder(pathName))
        {
            ErrorString(FormatString(
                "The file '%s' refers to objects of '%s', which is outside the data folder; those references are not followed.",
                FileIndexToPathName(fileIndex).c_str(), pathName.c_str()));
            continue;
        }
        const int globalIndex = InsertPathName(pathName, true);
        // Taken from the position in the file's own list, so a skipped external leaves a gap
        // instead of shifting those after it. FileIDAndPathIDToInstanceID finds no entry for the
        // gap and returns 0.
        const int localIndex = static_cast<int>(i) + 1;
        m_GlobalToLocalNameSpace[fileIndex][globalIndex] = localIndex;
        m_LocalToGlobalNameSpace[fileIndex][localIndex] = globalIndex;
    }
    // Written after the externals, so a file that lists itself still maps to 0.
    m_GlobalToLocalNameSpace[fileIndex][fileIndex] = 0;
    m_LocalToGlobalNameSpace[fileIndex][0] = fileIndex;
}

// The caller owns the file returned until it is stored in a stream entry. A file that fails to
// initialize is deleted here and gives null.
SerializedFile* PersistentManager::OpenForRead(const std::string& realPath, const ResourceImageSet& images, uint32_t options,
                                               size_t startOffset)
{
    SerializedFile* file = NORVA_NEW(SerializedFile, kMemSerialization);
    if (!file->InitializeRead(realPath, images, kSerializedFileBlockSize, m_MaxCachedBlocks, options, startOffset))
    {
        NORVA_DELETE(file, kMemSerialization);
        return nullptr;
    }
    return file;
}

// Overwrites the entry's stream without deleting it, so callers first make sure that it is empty,
// by DestroyStream or by a test. The caller holds the loading mutex.
void PersistentManager::InstallLoadedStream(int fileIndex, SerializedFile* file, const std::string& path)
{
    m_Streams[fileIndex].stream = file;
    SetupNameSpace(fileIndex);
    // The names have a mutex of their own, so IsStreamLoaded can answer while a long load holds
    // the loading mutex.
    Mutex::AutoLock nameLock(m_StreamNameMutex);
    m_LoadedStreamNames.insert(path);
}

// Closes the file but keeps its index, path name and images. The maps are cleared because the next
// file opened under this index may number its externals differently.
void PersistentManager::DestroyStream(int fileIndex)
{
    StreamEntry& entry = m_Streams[fileIndex];
    NORVA_DELETE(entry.stream, kMemSerialization);
    entry.stream = nullptr;
    m_GlobalToLocalNameSpace[fileIndex].clear();
    m_LocalToGlobalNameSpace[fileIndex].clear();
}

SerializedFile* PersistentManager::GetSerializedFile(const std::string& path)
{
    // GetStream locks this mutex again, so it has to allow nested locking by one thread.
    Mutex::AutoLock lock(m_LoadingMutex);
    return GetStream(InsertPathName(path, true)).stream;
}

bool PersistentManager::IsFileOpen(const std::string& path)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    // Asking does not register the path: an unknown one gives -1 and no new index.
    const int fileIndex = InsertPathName(path, false);
    return fileIndex != -1 && m_Streams[fileIndex].stream != nullptr;
}

bool PersistentManager::LoadExternalStream(const std::string& path, const std::string& realPath)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    const int fileIndex = InsertPathName(path, true);
    // This is a report and not a refusal: the load goes on and replaces the open stream.
    if (m_Streams[fileIndex].stream != nullptr)
        ErrorString("Tryng to load a stream which is already loaded.");
    if (!IsFileCreated(realPath))
        return false;

    // The new file is opened before the old stream is destroyed, so a failed open leaves the old
    // one in use.
    SerializedFile* file = OpenForRead(realPath, ResourceImageSet(), kReadFromSerializedFile, 0);
    if (file == nullptr)
        return false;
    DestroyStream(fileIndex);
    file->SetExplicitlyLoaded(true);
    InstallLoadedStream(fileIndex, file, path);
    return true;
}

bool PersistentManager::LoadExternalStreamWithOptions(const std::string& path, const std::string& realPath, uint32_t options,
                                                      size_t startOffset)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    const int fileIndex = InsertPathName(path, true);
    // An index that already has a stream is refused here, unlike in LoadExternalStream, so no
    // stream has to be destroyed below.
    if (m_Streams[fileIndex].stream != nullptr || !IsFileCreated(realPath))
        return false;

    SerializedFile* file = OpenForRead(realPath, ResourceImageSet(), options, startOffset);
    if (file == nullptr)
        return false;
    file->SetExplicitlyLoaded(true);
    InstallLoadedStream(fileIndex, file, path);
    return true;
}

bool PersistentManager::LoadMemoryBlockStream(const std::string& path, uint8_t** blocks, size_t length, size_t startOffset)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    const int fileIndex = InsertPathName(path, true);
    SerializedFile* file = NORVA_NEW(SerializedFile, kMemSerialization);
    const uint32_t options =
        IsBuiltinResourceFile(path) ? (kBuiltinResourceFileFlag | kReadFromSerializedFile) : kReadFromSerializedFile;
    // As with LoadExternalStream, an existing stream is destroyed once the new file has
    // initialized, not before.
    if (!file->InitializeReadFromMemory(blocks, length, startOffset, options))
    {
        NORVA_DELETE(file, kMemSerialization);
        return false;
    }
    DestroyStream(fileIndex);
    InstallLoadedStream(fileIndex, file, path);
    return true;
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    Mutex::AutoLock nameLock(m_StreamNameMutex);
    return m_LoadedStreamNames.count(path) != 0;
}

// Closes the stream alone: the file index and the object mappings stay, so instance IDs handed out
// for this file remain known.
void PersistentManager::UnloadStream(const std::string& path)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    const int fileIndex = InsertPathName(path, false);
    if (fileIndex == -1 || m_Streams[fileIndex].stream == nullptr)
        return;
    DestroyStream(fileIndex);
    Mutex::AutoLock nameLock(m_StreamNameMutex);
    m_LoadedStreamNames.erase(path);
}

void PersistentManager::UnloadNonDirtyStreams()
{
    Mutex::AutoLock lock(m_LoadingMutex);
    int destroyed = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        SerializedFile* file = m_Streams[i].stream;
        if (file == nullptr)
            continue;
        // These could not simply come back: GetStream reopens a file from the real path of its
        // name, while these were supplied from memory or from a path given by the caller.
        if (file->IsMemoryBacked() || file->IsExplicitlyLoaded())
        {
            ++kept;
            continue;
        }
        DestroyStream(static_cast<int>(i));
        ++destroyed;
    }
    PrintConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n",
                 destroyed, kept, 0);
}

InstanceID PersistentManager::GetInstanceIDFromPathAndLocalID(const std::string& path, int32_t localIdentifierInFile)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    // The path is registered if it is new, but the file need not exist or be open to get an ID for
    // one of its objects.
    const int fileIndex = InsertPathName(path, true);
    return m_Remapper->GetOrCreateInstanceID(ObjectFileKey{fileIndex, localIdentifierInFile});
}

int PersistentManager::GetClassIDFromPathAndLocalID(const std::string& path, int32_t localIdentifierInFile)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    SerializedFile* file = GetStream(InsertPathName(path, true)).stream;
    // -1 stands both for a file that cannot be opened and for an object it does not have.
    if (file == nullptr || !file->IsAvailable(localIdentifierInFile))
        return -1;
    return file->GetClassID(localIdentifierInFile);
}

// Turns a reference as stored in the active file into an instance ID, making one if the object has
// none yet. The object itself is not loaded. An unknown file ID gives the null ID 0.
InstanceID PersistentManager::FileIDAndPathIDToInstanceID(int32_t fileID, int32_t pathID)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    // Path ID 0 is the null reference, and without an active file a file ID has nothing to be
    // relative to.
    if (pathID == 0 || m_ActiveFiles.empty())
        return 0;
    const int activeFile = m_ActiveFiles.back();
    int globalIndex = activeFile;
    if (fileID != 0)
    {
        const std::map<int, int>& localToGlobal = m_LocalToGlobalNameSpace[activeFile];
        auto found = localToGlobal.find(fileID);
        if (found == localToGlobal.end())
            return 0;
        globalIndex = found->second;
    }
    return m_Remapper->GetOrCreateInstanceID(ObjectFileKey{globalIndex, pathID});
}

// The reverse of FileIDAndPathIDToInstanceID, used while objects are written. The result stays at
// its defaults for ID 0, for an object that belongs to no file, and when no file is active.
LocalSerializedObjectIdentifier PersistentManager::InstanceIDToFileIDAndPathID(InstanceID instanceID)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    LocalSerializedObjectIdentifier result;
    ObjectFileKey key;
    if (instanceID == 0 || m_ActiveFiles.empty() || !m_Remapper->LookupInstanceID(instanceID, key))
        return result;

    const int activeFile = m_ActiveFiles.back();
    std::map<int, int>& globalToLocal = m_GlobalToLocalNameSpace[activeFile];
    auto found = globalToLocal.find(key.serializedFileIndex);
    if (found != globalToLocal.end())
    {
        result.localSerializedFileIndex = found->second;
        result.localIdentifierInFile = key.localIdentifierInFile;
        return result;
    }

    SerializedFile* file = m_Streams[activeFile].stream;
    if (file == nullptr)
        return result;
    // The active file has not referred to this file before: it is added to the externals, and both
    // maps record the new index so that later references reuse it.
    ExternalReference external;
    external.pathName = FileIndexToPathName(key.serializedFileIndex);
    const int localIndex = file->AddExternal(external);
    globalToLocal[key.serializedFileIndex] = localIndex;
    m_LocalToGlobalNameSpace[activeFile][localIndex] = key.serializedFileIndex;
    result.localSerializedFileIndex = localIndex;
    result.localIdentifierInFile = key.localIdentifierInFile;
    return result;
}

bool PersistentManager::ForgetObjectsOfFile(const std::string& path)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    const int fileIndex = InsertPathName(path, false);
    if (fileIndex == -1)
        return false;
    std::vector<InstanceID> removed;
    m_Remapper->RemoveFile(fileIndex, removed);
    return true;
}

void PersistentManager::MakeObjectUnpersistent(InstanceID instanceID, bool destroyInFile)
{
    Object* object = FindObjectByInstanceID(instanceID);
    // An ID without a live object goes on, since its mapping to a file can exist without the
    // object being loaded.
    if (object != nullptr && !object->IsPersistent())
        return;

    Mutex::AutoLock lock(m_LoadingMutex);
    if (destroyInFile)
    {
        // Has to happen before the mapping is removed below, which is where the file and local ID
        // come from. A file that is not open is not opened for this.
        ObjectFileKey key;
        if (m_Remapper->LookupInstanceID(instanceID, key) && key.serializedFileIndex >= 0 &&
            static_cast<size_t>(key.serializedFileIndex) < m_Streams.size() &&
            m_Streams[key.serializedFileIndex].stream != nullptr)
            m_Streams[key.serializedFileIndex].stream->MarkObjectDestroyed(key.localIdentifierInFile);
    }
    m_Remapper->Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

bool PersistentManager::IsObjectAvailable(InstanceID instanceID)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    // A pending threaded read answers at once, without going to the file.
    if (IsBeingThreadLoaded(instanceID))
        return true;
    ObjectFileKey key;
    if (!m_Remapper->LookupInstanceID(instanceID, key))
        return false;
    SerializedFile* file = GetStream(key.serializedFileIndex).stream;
    if (file == nullptr || !file->IsAvailable(key.localIdentifierInFile))
        return false;
    // Being stored in the file is not enough: the class must be registered and must not be
    // abstract, or no object could be created.
    const RTTI* rtti = GetClassRTTI(file->GetClassID(key.localIdentifierInFile));
    return rtti != nullptr && !rtti->isAbstract;
}

void PersistentManager::GetLoadedObjectsOfFile(const std::string& path, std::set<InstanceID>& out)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    const int fileIndex = InsertPathName(path, false);
    if (fileIndex != -1)
        m_Remapper->CollectExistingObjectsOfFile(fileIndex, out);
}

void PersistentManager::PrepareForGlobalManagers()
{
    Mutex::AutoLock lock(m_LoadingMutex);
    // Raises the mark and does not lower it: 240 becomes 10000, while 25000 stays.
    m_Remapper->SetHighestInstanceID(std::max(m_Remapper->GetHighestInstanceID(), 10000));
    ResetInstanceIDCounter();
}

// Looks in turn for a thread-loaded record, a live object and the stored object, under the loading
// mutex throughout. Null means that the ID has no file, that the file cannot be opened or that the
// read gave no object.
Object* PersistentManager::LoadObject(InstanceID instanceID)
{
    Mutex::AutoLock lock(m_LoadingMutex);

    {
        // A thread read in progress owns the ID: reading it here as well would make a second
        // object under the same instance ID.
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        auto found = m_ThreadLoadedMap.Find(instanceID);
        if (found != m_ThreadLoadedMap.end() && !found->second->completed)
        {
            ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
            return nullptr;
        }
    }
    // A completed record whose read gave no object also yields null, and the search goes on below.
    if (Object* integrated = ActivateThreadLoadedObject(instanceID))
        return integrated;
    if (Object* live = FindObjectByInstanceIDLocked(instanceID))
        return live;

    ObjectFileKey key;
    if (!m_Remapper->LookupInstanceID(instanceID, key) || key.serializedFileIndex == -1)
        return nullptr;
    SerializedFile* file = GetStream(key.serializedFileIndex).stream;
    if (file == nullptr)
        return nullptr;

    Object* object = nullptr;
    // References met during the read are translated relative to the file on top of this stack. It
    // is popped before the awake, which may load objects of other files.
    PushActiveFile(key.serializedFileIndex);
    file->ReadObject(key.localIdentifierInFile, instanceID, kCreateObjectDefault, true, object);
    PopActiveFile();
    if (object != nullptr)
        AwakeLoadedObject(*object, kDidLoadFromDisk);
    return object;
}

// Reads the stored data into an object that already exists, under its present ID, and awakes it
// again. The object must be mapped to a file that can be opened; otherwise it is left unchanged.
bool PersistentManager::ReloadFromDisk(Object* object)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    ObjectFileKey key;
    if (object == nullptr || !m_Remapper->LookupInstanceID(object->GetInstanceID(), key))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = GetStream(key.serializedFileIndex).stream;
    if (file == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    PushActiveFile(key.serializedFileIndex);
    file->ReadObject(key.localIdentifierInFile, object->GetInstanceID(), kCreateObjectDefault, true, object);
    PopActiveFile();
    object->AwakeFromLoad(kDidLoadFromDisk);
    return true;
}

// Adds an unfinished record at the list's end and points the map at it. The caller holds the
// integration mutex.
PersistentManager::ThreadLoadedList::iterator PersistentManager::CreateThreadLoadedRecord(InstanceID instanceID)
{
    m_ThreadLoadedList.push_back(ThreadLoadedRecord{instanceID, 0, nullptr, false});
    NoteRecordsPending();
    auto record = std::prev(m_ThreadLoadedList.end());
    auto inserted = m_ThreadLoadedMap.Insert(instanceID, record);
    // The ID has an entry already: lookups now lead to the newer record, while the older one stays
    // in the list.
    if (!inserted.second && inserted.first != m_ThreadLoadedMap.end())
        inserted.first->second = record;
    return record;
}

// Makes the record and reads into it. It does not refuse an ID that has a record, so callers check
// that first, by a map lookup or SkipThreadedRead.
Object* PersistentManager::ReadObjectThreaded(SerializedFile& file, int32_t localID, InstanceID instanceID, bool persistent,
                                              LoadProgress* progress)
{
    ClaimedRecord claim;
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        claim.record = CreateThreadLoadedRecord(instanceID);
        claim.moves = m_RecordMoves;
    }
    return ReadClaimedObjectThreaded(file, localID, instanceID, persistent, progress, claim);
}

// Reserves an ID for one read, in a single step under the integration mutex. False means that the
// ID is 0, is in the loading set or has a record, and that the caller must not read it.
bool PersistentManager::ClaimThreadedRead(InstanceID id, ClaimedRecord& claim)
{
    if (id == 0)
        return false;
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    if (!m_LoadingSet.empty() && m_LoadingSet.count(id) != 0)
        return false;
    // The insert is the lookup: it fails when the ID has a record already.
    auto inserted = m_ThreadLoadedMap.Insert(id, m_ThreadLoadedList.end());
    if (!inserted.second)
        return false;
    m_ThreadLoadedList.push_back(ThreadLoadedRecord{id, 0, nullptr, false});
    NoteRecordsPending();
    claim.record = std::prev(m_ThreadLoadedList.end());
    claim.moves = m_RecordMoves;
    // Until here the entry held the list's end as a placeholder. The mutex has been held since the
    // insert, so no other thread that takes it can see that value.
    inserted.first->second = claim.record;
    return true;
}

PersistentManager::ThreadLoadedRecord* PersistentManager::FindClaimedRecord(InstanceID instanceID, const ClaimedRecord& claim)
{
    // Until the records are moved out wholesale the claimed one stays in place: integration
    // takes only completed records, and a claimed record is completed last.
    if (claim.moves == m_RecordMoves)
        return &*claim.record;
    // The records have been moved since the claim, so the stored iterator may point to a freed
    // node. The map still has the record if the move kept it; otherwise the result is null and the
    // caller has nothing to update.
    auto found = m_ThreadLoadedMap.Find(instanceID);
    return found != m_ThreadLoadedMap.end() ? &*found->second : nullptr;
}

// Reads in three steps: the object is created and stored in its record, it runs its
// off-main-thread awake, and the record is marked completed. The integration mutex is held just
// for the two record updates, so the main thread can integrate other records during the read and
// the awake.
Object* PersistentManager::ReadClaimedObjectThreaded(SerializedFile& file, int32_t localID, InstanceID instanceID,
                                                     bool persistent, LoadProgress* progress, const ClaimedRecord& claim)
{
    Object* object = nullptr;
    file.ReadObject(localID, instanceID, kCreateObjectFromNonMainThread, persistent, object);
    // Queueing needs the class: asked now, the awake queue never has to touch the object for it.
    const int classID = object != nullptr ? object->QueryClassID() : 0;
    // The main thread may have emptied the records meanwhile.
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        if (ThreadLoadedRecord* record = FindClaimedRecord(instanceID, claim))
        {
            record->object = object;
            record->classID = classID;
        }
    }
    // Counted whether or not the read gave an object, so the progress still reaches its total.
    if (progress != nullptr)
        progress->Advance();
    if (object != nullptr)
        object->AwakeFromLoadOffMainThread();
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    // Comes after the off-main-thread awake, because a completed record may be integrated at once
    // and awoken on the main thread. A failed read is completed as well, so its empty record does
    // not block the ones behind it.
    if (ThreadLoadedRecord* record = FindClaimedRecord(instanceID, claim))
        record->completed = true;
    return object;
}

// Loads one object from a loading thread, often for a reference met while another object is read.
// If the ID has a record, that record's object is returned, which is null while its read is still
// under way.
Object* PersistentManager::LoadObjectThreaded(InstanceID instanceID)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        auto found = m_ThreadLoadedMap.Find(instanceID);
        // One record per ID: a second read would make a second object under the same ID.
        if (found != m_ThreadLoadedMap.end())
            return found->second->object;
    }
    if (Object* live = FindObjectByInstanceIDLocked(instanceID))
        return live;

    ObjectFileKey key;
    if (!m_Remapper->LookupInstanceID(instanceID, key))
        return nullptr;
    SerializedFile* file = GetStream(key.serializedFileIndex).stream;
    if (file == nullptr)
        return nullptr;

    PushActiveFile(key.serializedFileIndex);
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        // The ID stays in the set after this call, and the batch loads empty the set when they
        // finish. Until then they will not read this object again, even once its record has been
        // integrated.
        m_LoadingSet.insert(instanceID);
    }
    Object* object =
        ReadObjectThreaded(*file, key.localIdentifierInFile, instanceID, !m_Remapper->IsInPreallocatedRange(instanceID), nullptr);
    PopActiveFile();
    return object;
}

// Replaces by 0 the IDs that need no read, because they have a record or a live object. IDs above
// madeAbove were made just now and cannot have either: with madeAbove 50, the list 12, 0, 57 has
// just 12 looked up.
void PersistentManager::ClearLoadedIDs(std::vector<InstanceID>& ids, InstanceID madeAbove)
{
    bool anyOld = false;
    for (InstanceID id : ids)
        anyOld |= id != 0 && id <= madeAbove;
    // A list of new IDs, as on the first load of a file, returns without taking either lock.
    if (!anyOld)
        return;
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        // Without records there is nothing to find: an emptied map keeps its buckets.
        if (!m_ThreadLoadedMap.Empty())
        {
            for (InstanceID& id : ids)
            {
                if (id <= madeAbove && HasThreadLoadedRecord(id))
                    id = 0;
            }
        }
    }
    // Held across the whole walk instead of once per ID, and taken after the integration mutex has
    // been released.
    LockObjectCreation();
    for (InstanceID& id : ids)
    {
        if (id != 0 && id <= madeAbove && FindObjectByInstanceID(id) != nullptr)
            id = 0;
    }
    UnlockObjectCreation();
}

// Both tests are needed: an object read earlier through a reference may be integrated by now and
// have no record left, but the loading set still names it.
bool PersistentManager::SkipThreadedRead(InstanceID id)
{
    if (id == 0)
        return true;
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    // The loading set holds single-object reads; a record means the ID came twice.
    return m_LoadingSet.count(id) != 0 || HasThreadLoadedRecord(id);
}

void PersistentManager::LoadObjectsThreaded(const InstanceID* instanceIDs, int count, LoadProgress* progress)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    // Works on a copy, since ClearLoadedIDs overwrites entries. A negative count gives an empty
    // list.
    std::vector<InstanceID> ids(instanceIDs, instanceIDs + std::max(count, 0));
    ClearLoadedIDs(ids);

    for (InstanceID id : ids)
    {
        ObjectFileKey key;
        SerializedFile* file = nullptr;
        if (!SkipThreadedRead(id) && m_Remapper->LookupInstanceID(id, key))
            file = GetStream(key.serializedFileIndex).stream;
        // ID 0, an ID already taken care of, an ID without a file and a file that cannot be opened
        // all end here, each still counting as one step of progress.
        if (file == nullptr)
        {
            if (progress != nullptr)
                progress->Advance();
            continue;
        }
        PushActiveFile(key.serializedFileIndex);
        ReadObjectThreaded(*file, key.localIdentifierInFile, id, true, progress);
        PopActiveFile();
    }

    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    m_LoadingSet.clear();
}

// Reads the first count objects of localIDs, or all loadable ones of the file with count -1, and
// fills instanceIDs in the same order. An instance ID of 0 marks an object found loaded before the
// reads began. The result is true when the file could not be opened and false after a load.
bool PersistentManager::LoadFileCompletelyThreaded(const std::string& path, std::vector<int32_t>& localIDs,
                                                   std::vector<InstanceID>& instanceIDs, int count, bool preallocate,
                                                   LoadProgress* progress)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    const int fileIndex = InsertPathName(path, true);
    SerializedFile* file = fileIndex != -1 ? GetStream(fileIndex).stream : nullptr;
    if (file == nullptr)
        return true;

    if (count == -1)
    {
        localIDs.clear();
        file->GetAllLoadableObjectIDs(localIDs);
        count = static_cast<int>(localIDs.size());
        if (progress != nullptr)
            progress->total += static_cast<float>(count);
    }
    // The count is held between 0 and the number of local IDs, as the loops below index localIDs
    // with it.
    count = std::max(0, std::min(count, static_cast<int>(localIDs.size())));
    instanceIDs.assign(static_cast<size_t>(count), 0);

    // Path IDs come from the file: the range must hold them all without leaving 32 bits.
    const InstanceID highest = m_Remapper->GetHighestInstanceID();
    int64_t largest = 0;
    for (int i = 0; i < count; ++i)
    {
        // A negative path ID would land below the start of the range, so the remapper assigns the
        // IDs instead.
        if (localIDs[i] < 0)
            preallocate = false;
        largest = std::max<int64_t>(largest, localIDs[i]);
    }
    // Each object's ID is first + 2 * path ID. With highest 100 and path IDs 1 and 5, first is
    // 102, the IDs are 104 and 112, and 112 becomes the new highest.
    const int64_t first = int64_t(highest) + 2;
    // Computed in 64 bits so that the test itself cannot overflow. A path ID of 1100000000 would
    // need an ID above 2200000000, so it falls back to the remapper.
    if (first + 2 * largest > INT32_MAX)
        preallocate = false;

    if (preallocate)
    {
        const InstanceID last = static_cast<InstanceID>(first + 2 * largest);
        m_Remapper->SetPreallocatedRange(static_cast<InstanceID>(first), last, fileIndex);
        m_Remapper->SetHighestInstanceID(last);
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = static_cast<InstanceID>(first + 2 * int64_t(localIDs[i]));
    }
    else
    {
        // Taken before any ID is made: those at or below it existed earlier and may have objects,
        // so ClearLoadedIDs has to check just these.
        const InstanceID highestBefore = m_Remapper->GetHighestInstanceID();
        m_Remapper->Reserve(fileIndex, static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = m_Remapper->GetOrCreateInstanceID(ObjectFileKey{fileIndex, localIDs[i]});
        ClearLoadedIDs(instanceIDs, highestBefore);
    }

    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        m_ThreadLoadedMap.ResizeDelta(static_cast<size_t>(count));
    }

    // One record at a time: an object that a read dereferences ahead of its turn is
    // read then, not found as a record that is not read yet. Its turn then finds it
    // live: a second read would make a second object the ID map refuses.
    PushActiveFile(fileIndex);
    for (int i = 0; i < count; ++i)
    {
        const InstanceID id = instanceIDs[i];
        ClaimedRecord claim;
        // ID 0, left by ClearLoadedIDs, is skipped here too, since ClaimThreadedRead refuses it.
        if (FindObjectByInstanceIDLocked(id) != nullptr || !ClaimThreadedRead(id, claim))
        {
            if (progress != nullptr)
                progress->Advance();
            continue;
        }
        ReadClaimedObjectThreaded(*file, localIDs[i], id, !preallocate, progress, claim);
    }
    PopActiveFile();
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        m_LoadingSet.clear();
    }
    // The range has to last until the final read, because LoadObjectThreaded asks it whether an
    // object loaded through a reference is persistent.
    if (preallocate)
        m_Remapper->ClearPreallocatedRange();
    return false;
}

// Null means either that there is no record or that its object has not been read yet.
Object* PersistentManager::FindThreadLoadedObject(InstanceID instanceID)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    auto found = m_ThreadLoadedMap.Find(instanceID);
    return found != m_ThreadLoadedMap.end() ? found->second->object : nullptr;
}

bool PersistentManager::IsBeingThreadLoaded(InstanceID instanceID)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    return HasThreadLoadedRecord(instanceID) || m_LoadingSet.count(instanceID) != 0;
}

bool PersistentManager::HasThreadLoadedObjects()
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    return !m_ThreadLoadedList.empty();
}

// Wakes a loading thread that waits for the list to become empty. Both callers hold the
// integration mutex, so the list cannot change during the test.
void PersistentManager::NotifyIfDrained()
{
    if (!m_ThreadLoadedList.empty() || !m_AllowIntegration.load(std::memory_order_relaxed))
        return;
    {
        // The count changes under the mutex that the waiter holds while testing it, so the change
        // cannot fall between that test and its sleep and leave the notification unheard.
        std::lock_guard<std::mutex> lock(m_DrainedMutex);
        m_DrainedCount.fetch_add(1, std::memory_order_release);
    }
    m_Drained.notify_all();
}

// Takes one record out of the list and the map and registers its object. The caller holds the
// integration mutex and awakes the object after releasing it.
Object* PersistentManager::IntegrateRecord(ThreadLoadedList::iterator record)
{
    // Copied first, as erasing the list node destroys the record; the map entry goes before the
    // node because its key is read from it.
    Object* object = record->object;
    m_ThreadLoadedMap.Erase(record->instanceID);
    m_ThreadLoadedList.erase(record);
    NoteRecordsPending();
    // The last record integrated ends a wait of the loading thread.
    NotifyIfDrained();
    // Registered before the caller releases the mutex: LoadObjectThreaded looks in the records and
    // then among live objects, and an object in neither would be read twice.
    if (object != nullptr)
        RegisterObjectInIDMapLocked(object);
    return object;
}

// Integrates the record of a single ID out of turn, for a main-thread request that cannot wait.
// Null means no record, an unfinished one (which is reported) or a read that gave no object.
Object* PersistentManager::ActivateThreadLoadedObject(InstanceID instanceID)
{
    m_IntegrationMutex.Lock();
    auto found = m_ThreadLoadedMap.Find(instanceID);
    if (found == m_ThreadLoadedMap.end())
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    if (!found->second->completed)
    {
        m_IntegrationMutex.Unlock();
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        return nullptr;
    }
    Object* object = IntegrateRecord(found->second);
    // Released before the awake, which may load further objects and need this mutex again.
    m_IntegrationMutex.Unlock();
    if (object != nullptr)
        AwakeLoadedObject(*object, kDidLoadThreaded);
    return object;
}

// Integrates finished records in list order until the list is empty, the time is used up or
// integration is no longer allowed. The mutex is released around each awake, so the loading thread
// can go on adding records.
void PersistentManager::IntegrateThreadLoadedObjects(double timeLimit)
{
    // The flag is set after the records it allows: seen set, their hint is seen too.
    if (!m_AllowIntegration.load() || !m_RecordsPending.load(std::memory_order_relaxed))
        return;
    // A rebuild of the ID map that the first registration would run (after an
    // unload, tens of microseconds) runs here, outside the lock the loading thread waits for.
    ReserveInstanceIDMapLocked(1);
    // The main thread does not wait here: if the loading thread holds the mutex, the records stay
    // for a later call.
    if (!m_IntegrationMutex.TryLock())
        return;
    // Tested again because the waiting thread may have withdrawn permission between the first test
    // and the lock.
    if (!m_AllowIntegration.load())
    {
        m_IntegrationMutex.Unlock();
        return;
    }

    const double start = m_TimeSource();
    while (!m_ThreadLoadedList.empty())
    {
        ThreadLoadedList::iterator record = m_ThreadLoadedList.begin();
        // An unfinished record at the front also holds back the finished ones behind it.
        if (!record->completed)
        {
            ErrorString("Stalling Integration because ThreadAwake for object is not completed");
            break;
        }
        Object* object = IntegrateRecord(record);
        m_IntegrationMutex.Unlock();
        if (object != nullptr)
            object->AwakeFromLoad(kDidLoadThreaded);
        // The mutex is not held at this point whichever test fails, so returning needs no unlock.
        if (!m_AllowIntegration.load() || !m_IntegrationMutex.TryLock())
            return;
        // Checked after an object is done, so even a limit of 0 lets a finished first record
        // through.
        if (m_TimeSource() - start > timeLimit)
            break;
    }
    m_IntegrationMutex.Unlock();
}

// Called by the loading thread to let the main thread integrate, and returns when the list has
// been seen empty. Each round looks at the list, spins briefly on the drained count and then
// blocks for a bounded time. Integration is forbidden again at the end.
void PersistentManager::WaitForIntegrationOfThreadLoadedObjects(void (*requested)())
{
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        m_AllowIntegration.store(true);
    }
    // Called after the flag is set, so a main thread that it prompts finds integration already
    // allowed.
    if (requested != nullptr)
        requested();
    for (;;)
    {
        // Read before the list is looked at: an integration that empties it
        // after the look moves the count, and the wait below returns at once.
        const uint64_t seen = m_DrainedCount.load(std::memory_order_acquire);
        LockWhileIntegrating(m_IntegrationMutex);
        const bool empty = m_ThreadLoadedList.empty();
        m_IntegrationMutex.Unlock();
        if (empty)
            break;
        // A main thread that runs its frames back to back integrates a few
        // objects within microseconds: waking from a block would cost more.
        const std::chrono::steady_clock::time_point spinEnd = std::chrono::steady_clock::now() + kDrainSpinTime;
        bool drained = false;
        for (int round = 0; !drained; ++round)
        {
            drained = m_DrainedCount.load(std::memory_order_acquire) != seen;
            CpuRelax();
            if ((round & 63) == 63 && std::chrono::steady_clock::now() >= spinEnd)
                break;
        }
        // A changed count is a hint and not the answer: the loop looks at the list again before it
        // ends.
        if (drained)
            continue;
        std::unique_lock<std::mutex> lock(m_DrainedMutex);
        const bool woken =
            m_Drained.wait_for(lock, std::chrono::duration<double>(m_DrainWaitBound.load(std::memory_order_relaxed)),
                               [&] { return m_DrainedCount.load(std::memory_order_relaxed) != seen; });
        // A timeout is counted and the loop goes round again, so the list is examined again even
        // without a notification.
        if (!woken)
            m_DrainTimeouts.fetch_add(1, std::memory_order_relaxed);
    }
    LockWhileIntegrating(m_IntegrationMutex);
    m_AllowIntegration.store(false);
    m_IntegrationMutex.Unlock();
}

// Hands the objects of all records to the queue, in list order, and leaves just the records that
// are still waiting for their object. The caller holds the integration mutex.
void PersistentManager::MoveRecordsToQueue(LoadAwakeQueue& queue)
{
    queue.Reserve(m_ThreadLoadedList.size());
    // One walk over the records, each node freed as it is passed; the objects are not touched.
    // A claimed record whose object is still being read stays: dropped, the object read
    // into it would belong to no record and never be awoken or freed.
    bool keptAny = false;
    for (ThreadLoadedList::iterator it = m_ThreadLoadedList.begin(); it != m_ThreadLoadedList.end();)
    {
        if (it->object == nullptr && !it->completed)
        {
            keptAny = true;
            ++it;
            continue;
        }
        // A completed record without an object, left by a failed read, is dropped without a queue
        // entry.
        if (it->object != nullptr)
            queue.Add(*it->object, it->instanceID, it->classID);
        it = m_ThreadLoadedList.erase(it);
    }
    // Cleared in one step and refilled with the few records kept, instead of being erased entry by
    // entry.
    m_ThreadLoadedMap.Clear();
    if (keptAny)
    {
        for (ThreadLoadedList::iterator it = m_ThreadLoadedList.begin(); it != m_ThreadLoadedList.end(); ++it)
            m_ThreadLoadedMap.Insert(it->instanceID, it);
    }
    NoteRecordsPending();
    // Tells FindClaimedRecord that iterators stored in earlier claims may point to freed nodes, so
    // it has to look the ID up in the map.
    ++m_RecordMoves;
    // Emptied wholesale on the main thread: a loading thread's wait ends as after the last single integration.
    NotifyIfDrained();
}

void PersistentManager::MoveThreadLoadedObjectsToQueue(LoadAwakeQueue& queue)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    MoveRecordsToQueue(queue);
}

void PersistentManager::AwakeAllThreadLoadedObjects()
{
    LoadAwakeQueue queue(kMemTempAlloc);
    {
        // Registered before the integration lock goes, as a single integration does: an object
        // in neither the records nor the instance-ID map would be read a second time by a
        // loading-thread request meanwhile. Read objects have their class ID bits already.
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        MoveRecordsToQueue(queue);
        queue.RegisterProducedObjectsInIDMap();
    }
    // The awakes run after the integration mutex is released, since they may load objects
    // themselves.
    queue.AwakeAll(kDidLoadThreaded);
    queue.Clear();
}

void PersistentManager::AwakeQueueAfterThreadedLoad(LoadAwakeQueue& queue) { queue.AwakeAll(kDidLoadThreaded); }

// Collects the live objects mapped to this path into a new file image and writes it to disk. The
// writing stream exists just for this call and is destroyed on success and failure alike, so the
// next GetStream opens the file from disk.
bool PersistentManager::WriteFile(const std::string& path, const std::string& realPath,
                                  const SerializedFileWriteSettings& settings)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    const int fileIndex = InsertPathName(path, true);
    // The file on disk is about to be replaced: an open reader of it goes.
    DestroyStream(fileIndex);

    SerializedFile* file = NORVA_NEW(SerializedFile, kMemSerialization);
    file->InitializeWrite(IsBuiltinResourceFile(path) ? uint32_t(kBuiltinResourceFileFlag) : 0u);
    // Installed as the file's stream because InstanceIDToFileIDAndPathID adds externals to the
    // active file's stream while the objects are written.
    m_Streams[fileIndex].stream = file;
    m_GlobalToLocalNameSpace[fileIndex][fileIndex] = 0;
    m_LocalToGlobalNameSpace[fileIndex][0] = fileIndex;

    std::vector<InstanceID> ids;
    m_Remapper->GetAllInstanceIDsOfFile(fileIndex, ids);
    bool written = true;
    PushActiveFile(fileIndex);
    for (InstanceID id : ids)
    {
        Object* object = FindObjectByInstanceID(id);
        ObjectFileKey key;
        // An object that is mapped to the file but not loaded is left out, so whatever the new
        // file should contain has to be loaded before the call.
        if (object == nullptr || !m_Remapper->LookupInstanceID(id, key))
            continue;
        // The call stands on the left of the && so that the remaining objects are still written
        // after one has failed.
        written = file->WriteObject(*object, key.localIdentifierInFile) && written;
    }
    PopActiveFile();
    for (int32_t strippedID : settings.strippedLocalIDs)
        file->MarkObjectDestroyed(strippedID);

    std::vector<uint8_t> image;
    // After a failed object no image is built, and the file on disk is left as it was.
    written = written && file->WriteFileImage(settings, image);
    if (written)
    {
        // Without a real path the destination comes from the name itself; remaps set by
        // SetPathRemap are not consulted.
        const std::string destination = realPath.empty() ? PathToAbsolutePath(path) : realPath;
        written = WriteBufferToFile(image.data(), image.size(), destination);
        if (!written)
            ErrorString(FormatString("Could not write serialized file '%s'.", destination.c_str()));
    }
    DestroyStream(fileIndex);
    return written;
}

PathNamePersistentManager::PathNamePersistentManager(int maxCachedBlocks)
    : PersistentManager(maxCachedBlocks)
{
}

PathNamePersistentManager::~PathNamePersistentManager() = default;

// Finds a path's file index regardless of case, or assigns the next one if create is set. The
// first spelling is kept for display: after "Data/A.bin", the name "data/a.bin" gives the same
// index, and FileIndexToPathName returns "Data/A.bin".
int PathNamePersistentManager::InsertPathName(const std::string& path, bool create)
{
    Lock();
    const std::string key = ToLowerASCII(path);
    auto found = m_PathToIndex.find(key);
    int fileIndex = -1;
    if (found != m_PathToIndex.end())
        fileIndex = found->second;
    else if (create)
    {
        // The new index is the size before the push, and AddStreamForNewPath adds the slots with
        // the same index, so these steps have to stay together.
        fileIndex = static_cast<int>(m_IndexToPath.size());
        m_PathToIndex.emplace(key, fileIndex);
        m_IndexToPath.push_back(path);
        AddStreamForNewPath();
    }
    Unlock();
    return fileIndex;
}

// Returns a copy, and an empty string for an index out of range, which GetStream takes as having
// no file.
std::string PathNamePersistentManager::FileIndexToPathName(int fileIndex)
{
    Lock();
    std::string path;
    if (fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_IndexToPath.size())
        path = m_IndexToPath[fileIndex];
    Unlock();
    return path;
}

// Creates the manager with 2 cached blocks per file and connects it to the object system. A second
// call changes nothing.
void InitPersistentManager()
{
    if (s_PersistentManager != nullptr)
        return;
    s_PersistentManager = NORVA_NEW(PathNamePersistentManager, kMemSerialization, 2);
    SetPersistentObjectProvider(&s_ObjectProvider);
}

// Requires InitPersistentManager to have run; GetPersistentManagerPtr is the form that can be
// tested for null.
PersistentManager& GetPersistentManager() { return *s_PersistentManager; }

PersistentManager* GetPersistentManagerPtr() { return s_PersistentManager; }

void CleanupPersistentManager()
{
    if (s_PersistentManager == nullptr)
        return;
    // A provider that somebody else has installed since is left in place.
    if (GetPersistentObjectProvider() == &s_ObjectProvider)
        SetPersistentObjectProvider(nullptr);
    NORVA_DELETE(s_PersistentManager, kMemSerialization);
    s_PersistentManager = nullptr;
}
