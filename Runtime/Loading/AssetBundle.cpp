// Asset bundles: their serialized form, creation from memory, files and streams, the
// compatibility check, asset lookups and unloading.
#include "Runtime/Loading/AssetBundle.h"

#include <cstdio>
#include <cstring>
#include <set>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/AssetTypeMatch.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/WebStream.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Settings/BuildSettings.h"

// The order of the fields is the order in the binary data, so it has to match what existing
// bundles contain.
template<class TransferFunction>
void AssetBundleAssetInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(preloadIndex);
    TRANSFER(preloadSize);
    TRANSFER(asset);
}

// The first three strings identify the script for FindLoadedScript; the hash is what
// CheckAssetBundleCompatibility compares.
template<class TransferFunction>
void AssetBundleScriptInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(className);
    TRANSFER(nameSpace);
    TRANSFER(assemblyName);
    TRANSFER(hash);
}

template<>
struct SerializeTraits<AssetBundleAssetInfo>
{
    static const char* GetTypeString() { return "AssetInfo"; }
    static constexpr uint32_t kMinimumBinarySize = 16;
    template<class TransferFunction>
    static void Transfer(AssetBundleAssetInfo& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template<>
struct SerializeTraits<AssetBundleScriptInfo>
{
    static const char* GetTypeString() { return "AssetBundleScriptInfo"; }
    static constexpr uint32_t kMinimumBinarySize = 16;
    template<class TransferFunction>
    static void Transfer(AssetBundleScriptInfo& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

namespace
{
// Stands in for the path in the messages about bundles that were created from memory.
const char kUnknownName[] = "<unknown>";

// A copy of one m_Container entry for the duration of a transfer. Reading has to write into the
// key, which a map's own entries do not allow because their keys are const.
struct ContainerPair
{
    std::string first;
    AssetBundleAssetInfo second;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(first);
        TRANSFER(second);
    }
};

// A type of its own around the vector, so that its traits can present the array as a "map" of
// "pair" elements.
struct ContainerMap
{
    std::vector<ContainerPair> entries;
};

// One m_ClassCompatibility entry in transferable form: the class ID, then the hash that the class
// had when the bundle was built.
struct ClassHashPair
{
    int32_t first = 0;
    uint32_t second = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(first);
        TRANSFER(second);
    }
};
}

template<>
struct SerializeTraits<ContainerPair>
{
    static const char* GetTypeString() { return "pair"; }
    // The 16 bytes of an AssetBundleAssetInfo plus 4 for the key.
    static constexpr uint32_t kMinimumBinarySize = 20;
    template<class TransferFunction>
    static void Transfer(ContainerPair& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template<>
struct SerializeTraits<ContainerMap>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr uint32_t kMinimumBinarySize = 4;
    template<class TransferFunction>
    static void Transfer(ContainerMap& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.entries);
    }
};

template<>
struct SerializeTraits<ClassHashPair>
{
    static const char* GetTypeString() { return "pair"; }
    // Two fields of 4 bytes each.
    static constexpr uint32_t kMinimumBinarySize = 8;
    template<class TransferFunction>
    static void Transfer(ClassHashPair& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
    SetHideFlags(4);
}

// Gives back the stream reference that CreateAssetBundleObject took; the two lists belong to the
// bundle alone.
AssetBundle::~AssetBundle()
{
    if (m_WebStream != nullptr)
        m_WebStream->Release();
    delete m_CachedFiles;
    delete m_FileList;
}

// The two maps pass through temporary arrays: filled from the members unless reading, transferred,
// then copied back. The order of the transfers is the binary layout and must stay the same for
// reading and writing.
template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Cleared first, so that data without this field leaves 0, which CheckAssetBundleCompatibility
    // refuses.
    if (transfer.IsReading())
        m_RuntimeCompatibility = 0;
    TRANSFER(m_PreloadTable);

    ContainerMap container;
    // The copy is filled for every transfer that does not read, since a remap needs the present
    // references to work on.
    if (!transfer.IsReading())
        for (auto& [key, info] : m_Container)
            container.entries.push_back({key, info});
    transfer.Transfer(container, "m_Container");
    // Reading fills the copy; the remap transfer rewrote its references.
    if (!transfer.IsWriting())
    {
        m_Container.clear();
        for (ContainerPair& entry : container.entries)
            m_Container.emplace(entry.first, entry.second);
    }

    TRANSFER(m_MainAsset);
    TRANSFER(m_ScriptCompatibility);

    // These pairs hold plain numbers and no references, so only reading has to copy them back; the
    // container also does so after a remap.
    std::vector<ClassHashPair> classes;
    if (!transfer.IsReading())
        for (const auto& [classID, hash] : m_ClassCompatibility)
            classes.push_back({classID, hash});
    transfer.Transfer(classes, "m_ClassCompatibility");
    if (transfer.IsReading())
    {
        m_ClassCompatibility.clear();
        for (const ClassHashPair& entry : classes)
            m_ClassCompatibility.emplace_back(entry.first, entry.second);
    }
    TRANSFER(m_RuntimeCompatibility);
}

IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)
IMPLEMENT_ENGINE_CLASS(AssetBundle)

bool AssetBundle::Contains(const std::string& name) { return m_Container.count(ToLowerResourcePath(name)) != 0; }

void AssetBundle::LoadPreloadRange(const AssetBundleAssetInfo& info)
{
    // The range comes from the file: clamp it to the table.
    const int64_t begin = info.preloadIndex;
    // The sum is made in 64 bits, so an index and size near the 32-bit limit cannot wrap. With a
    // table of 10, index 8 and size 5 load entries 8 and 9, and index -2 with size 5 loads 0 to 2.
    const int64_t end = begin + int64_t(info.preloadSize);
    for (int64_t i = std::max<int64_t>(begin, 0); i < end && i < int64_t(m_PreloadTable.size()); ++i)
        DereferencePPtr(m_PreloadTable[static_cast<size_t>(i)].GetInstanceID());
}

// The asset itself has to be loaded before its type can be tested, but the rest of its preload
// range is loaded only on a match. Null means that the asset is missing or of another type.
Object* AssetBundle::MatchType(const AssetBundleAssetInfo& info, ScriptingClassPtr klass)
{
    Object* asset = DereferencePPtr(info.asset.GetInstanceID());
    Object* match = MatchAssetToScriptingClass(asset, klass);
    if (match != nullptr)
        LoadPreloadRange(info);
    return match;
}

// Several assets may share one name and differ in type, so each entry of the name is tried and the
// first that matches klass is returned. Names are compared in lower case.
Object* AssetBundle::Load(const std::string& name, ScriptingClassPtr klass)
{
    Range range = m_Container.equal_range(ToLowerResourcePath(name));
    for (Container::iterator it = range.first; it != range.second; ++it)
        if (Object* match = MatchType(it->second, klass))
            return match;
    return nullptr;
}

// Visits the entries in container order and does not filter repeats: an asset listed under two
// names is returned twice.
std::vector<Object*> AssetBundle::LoadAll(ScriptingClassPtr klass)
{
    std::vector<Object*> found;
    for (Container::iterator it = m_Container.begin(); it != m_Container.end(); ++it)
        if (Object* match = MatchType(it->second, klass))
            found.push_back(match);
    return found;
}

// An empty name stands for the main asset. For a name with several entries, only the one that find
// returns is used, and an unknown name does nothing.
void AssetBundle::LoadAssetDependencies(const std::string& name)
{
    const AssetBundleAssetInfo* info = &m_MainAsset;
    if (!name.empty())
    {
        Container::iterator found = m_Container.find(ToLowerResourcePath(name));
        if (found == m_Container.end())
            return;
        info = &found->second;
    }
    // An asset already in memory is taken to have its dependencies there too, so its range is not
    // walked again.
    if (FindObjectByInstanceID(info->asset.GetInstanceID()) != nullptr || info->preloadSize <= 0)
        return;
    LoadPreloadRange(*info);
}

// The dependencies go first, because LoadAssetDependencies would skip them once the asset itself
// is in memory.
Object* AssetBundle::GetMainAsset()
{
    LoadAssetDependencies("");
    return DereferencePPtr(m_MainAsset.asset.GetInstanceID());
}

namespace
{
// A text shorter than the prefix compares unequal, so "CA" does not start with "CAB".
bool StartsWith(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

// Recognises a bundle by the prefix of its first file name. Streams may also have the
// "BuildPlayer-" file in second place; CreateAssetBundleFromFile does not allow that. An empty
// directory is no bundle.
bool IsBundleDirectory(const std::vector<std::string>& names, bool allowSecondFile)
{
    if (names.empty())
        return false;
    if (StartsWith(names[0], "BuildPlayer-") || StartsWith(names[0], "CustomAssetBundle") || StartsWith(names[0], "CAB"))
        return true;
    return allowSecondFile && names.size() >= 2 && StartsWith(names[1], "BuildPlayer-");
}

const char kNotABundle[] = "The norva3d file is not a valid asset bundle.";

std::string SameFilesError(const std::string& name, bool withPeriod)
{
    return FormatString(
        "The asset bundle '%s' can't be loaded because another asset bundle with the same files are already loaded%s",
        name.c_str(), withPeriod ? "." : "");
}

// Reported whenever registering a file fails, whatever the cause was.
std::string WrongVersionError(const std::string& name)
{
    return FormatString("The asset bundle '%s' can't be loaded because it was not built with the right version or build target.",
                        name.c_str());
}

// Registers every file through register(i); on a failure the files registered before
// it are closed again. The persistent manager's lock is held by the caller.
template<class Register>
bool RegisterBundleFiles(const std::vector<std::string>& names, Register registerFile)
{
    PersistentManager& manager = GetPersistentManager();
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (registerFile(i))
            continue;
        // Undoes the partial work: if the third file fails, the first two are closed, so a later
        // attempt does not find them open.
        for (size_t j = 0; j < i; ++j)
            manager.UnloadStream(names[j]);
        return false;
    }
    return true;
}

// Callers hold the persistent manager's lock from this test until the files are registered, so
// that no other thread can open one of the names in between.
bool AnyFileOpen(const std::vector<std::string>& names)
{
    PersistentManager& manager = GetPersistentManager();
    for (const std::string& name : names)
        if (manager.IsFileOpen(name))
            return true;
    return false;
}

// All three names must agree, since equal class names can occur in different namespaces or
// assemblies. Null also covers the case without a scripting manager, and the caller then has
// nothing to compare.
MonoScript* FindLoadedScript(const AssetBundleScriptInfo& info)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    for (InstanceID id : manager->GetRuntimeScripts())
    {
        Object* object = FindObjectByInstanceID(id);
        // A listed ID may have no object in memory, so the object is checked before the cast.
        if (object == nullptr || !IsDerivedFromClassID(object->GetClassID(), kClassMonoScript))
            continue;
        MonoScript* script = static_cast<MonoScript*>(object);
        if (script->GetScriptClassName() == info.className && script->GetNameSpace() == info.nameSpace &&
            script->GetAssemblyName() == info.assemblyName)
            return script;
    }
    return nullptr;
}
}

// Checks scripts, then engine classes, then the runtime mark. Each of the first two stages logs
// all its mismatches before it refuses, so one attempt shows the full list. The error gets only
// the summary and is left untouched on success.
bool CheckAssetBundleCompatibility(AssetBundle& bundle, const std::string& name, std::string& error)
{
    bool failed = false;
    for (const AssetBundleScriptInfo& info : bundle.m_ScriptCompatibility)
    {
        MonoScript* script = FindLoadedScript(info);
        // A script that is not loaded here cannot conflict and passes.
        if (script != nullptr && script->GetPropertiesHash() != info.hash)
        {
            WarningString(
                FormatString("AssetBundle loading failed because the %s script serialization hash does not match. "
                             "Supported: %08x, loading: %08x\n",
                             script->GetScriptFullClassName().c_str(), script->GetPropertiesHash(), info.hash));
            failed = true;
        }
    }
    if (failed)
    {
        error = FormatString(
            "The asset bundle '%s' could not be loaded because it references scripts that are not compatible "
            "with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
            name.c_str());
        return false;
    }
    BuildSettings* build = GetBuildSettingsPtr();
    for (const auto& [classID, hash] : bundle.m_ClassCompatibility)
    {
        const uint32_t current = build != nullptr ? build->GetClassHash(classID) : 0;
        // A current hash of 0 means there is none to compare with, as when the build settings are
        // absent, and the class passes.
        if (current != 0 && current != hash)
        {
            const std::string& className = ClassIDToString(classID);
            WarningString(
                FormatString("AssetBundle loading failed because the %s class serialization hash does not match. "
                             "Supported: %08x, loading: %08x\n",
                             className.c_str(), current, hash));
            failed = true;
        }
    }
    if (failed)
    {
        error = FormatString(
            "The asset bundle '%s' could not be loaded because it contains run-time classes of incompatible "
            "version. Rebuild the AssetBundle to fix this error.",
            name.c_str());
        return false;
    }
    // This also refuses the substitute object from LoadOrCreateAssetBundleObject, whose mark is 0.
    if (bundle.m_RuntimeCompatibility == 0)
    {
        error = FormatString(
            "The asset bundle '%s' could not be loaded because it is not compatible with this newer version of "
            "the Norva runtime. Rebuild the AssetBundle to fix this error.",
            name.c_str());
        return false;
    }
    return true;
}

// Returns the bundle object stored under the ID. With an ID of 0, a failed load or an object of
// another class it makes an empty bundle instead, so the caller always has an object to attach the
// files to.
AssetBundle* LoadOrCreateAssetBundleObject(InstanceID id)
{
    if (id != 0)
    {
        Object* loaded = GetPersistentManager().LoadObject(id);
        if (loaded != nullptr && IsDerivedFromClassID(loaded->GetClassID(), kClassAssetBundle))
            return static_cast<AssetBundle*>(loaded);
    }
    AssetBundle* bundle = static_cast<AssetBundle*>(ProduceObject(kClassAssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
    bundle->Reset();
    bundle->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    bundle->m_RuntimeCompatibility = 0;
    return bundle;
}

// Expects the files to be registered already, as it looks up the bundle object in the first one.
// It takes ownership of fileList on every path and holds its own reference to the stream. Null is
// returned only when the compatibility check fails, and by then the bundle is unloaded and its
// files are closed.
AssetBundle* CreateAssetBundleObject(const std::string& name, const std::string& firstFile,
                                     std::vector<AssetBundleFileRegion>* fileList, WebStream* stream, bool checkCompatibility,
                                     std::string* reason)
{
    PersistentManager& manager = GetPersistentManager();
    int localID = 0;
    // The bundle object is expected under local ID 1 or 2 of the first file, with 1 preferred;
    // otherwise 0 leads to an empty bundle.
    if (manager.GetClassIDFromPathAndLocalID(firstFile, 1) == kClassAssetBundle)
        localID = 1;
    else if (manager.GetClassIDFromPathAndLocalID(firstFile, 2) == kClassAssetBundle)
        localID = 2;
    AssetBundle* bundle =
        LoadOrCreateAssetBundleObject(localID != 0 ? manager.GetInstanceIDFromPathAndLocalID(firstFile, localID) : 0);
    if (fileList != nullptr)
    {
        // The object may have been in memory already and still own an earlier list.
        delete bundle->m_FileList;
        bundle->m_FileList = fileList;
    }
    if (stream != nullptr)
    {
        // Retaining before the old reference is released keeps the stream alive when both are the
        // same one.
        stream->Retain();
        if (bundle->m_WebStream != nullptr)
            bundle->m_WebStream->Release();
        bundle->m_WebStream = stream;
        // This link lets a second ExtractAssetBundle on the same stream return the existing
        // bundle.
        stream->SetAssetBundleInstanceID(bundle->GetInstanceID());
    }
    // The check has to follow the attachments above: UnloadAssetBundle learns from the list or the
    // stream which files to close.
    if (checkCompatibility)
    {
        std::string error;
        if (!CheckAssetBundleCompatibility(*bundle, name, error))
        {
            LogError(error, __LINE__);
            if (reason != nullptr)
                *reason = error;
            UnloadAssetBundle(*bundle, true);
            return nullptr;
        }
    }
    return bundle;
}

// Turns a decoded stream into a bundle: look for an earlier result, check the directory, register
// each file's memory blocks under the lock, then create the object. Refusals are logged and copied
// to reason when one is given; a null stream, or one without a file stream, returns null silently.
AssetBundle* ExtractAssetBundle(WebStream* stream, const char* name, bool checkCompatibility, std::string* reason)
{
    const auto refuse = [reason](const std::string& text, int line) -> AssetBundle* {
        LogError(text, line);
        if (reason != nullptr)
            *reason = text;
        return nullptr;
    };
    if (stream == nullptr || stream->GetFileStream() == nullptr)
        return nullptr;
    // If the earlier bundle has since been unloaded, its ID finds no object and the files are
    // registered anew.
    if (stream->GetAssetBundleInstanceID() != 0)
    {
        Object* existing = FindObjectByInstanceID(stream->GetAssetBundleInstanceID());
        if (existing != nullptr && IsDerivedFromClassID(existing->GetClassID(), kClassAssetBundle))
            return static_cast<AssetBundle*>(existing);
    }
    // A stream that failed leaves no usable files; its reader reports why.
    if (stream->HasError())
        return refuse(stream->GetErrorMessage(), __LINE__);
    const std::vector<WebStreamFileEntry> directory = stream->GetFileStream()->GetDirectory();
    std::vector<std::string> names;
    for (const WebStreamFileEntry& entry : directory)
        names.push_back(entry.name);
    if (!IsBundleDirectory(names, true))
        return refuse(kNotABundle, __LINE__);
    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    // The lock is released before refuse runs, on this path and after a failed registration alike.
    if (AnyFileOpen(names))
    {
        manager.Unlock();
        return refuse(SameFilesError(name, false), __LINE__);
    }
    const bool registered = RegisterBundleFiles(names, [&](size_t i) {
        const WebStreamFileEntry& entry = directory[i];
        // The disk-cache kinds keep no blocks: their files are read from the cache.
        return entry.blocks != nullptr && manager.LoadMemoryBlockStream(entry.name, entry.blocks, entry.end, entry.begin);
    });
    manager.Unlock();
    if (!registered)
        return refuse(WrongVersionError(name), __LINE__);
    // No list is passed, because the stream's own directory supplies the names when the bundle is
    // unloaded.
    return CreateAssetBundleObject(name, names[0], nullptr, stream, checkCompatibility, reason);
}

// Parses the header up front, so bad or cut-off data is reported before a stream is created, then
// decodes and extracts within this call. Empty input returns null without a message.
AssetBundle* CreateAssetBundleFromMemoryImmediate(const uint8_t* bytes, size_t length)
{
    if (bytes == nullptr || length == 0)
        return nullptr;
    WebStreamHeader header;
    const WebStreamHeaderResult parsed = ParseWebStreamHeader(header, bytes, bytes + length);
    if (parsed == kWebStreamHeaderInvalid)
    {
        LogError("Error parsing asset bundle", __LINE__);
        return nullptr;
    }
    if (parsed == kWebStreamHeaderIncomplete)
    {
        LogError("Asset bundle is incomplete", __LINE__);
        return nullptr;
    }
    WebStream* stream = new WebStream(nullptr, 0, 0);
    // Holds the stream for the length of this function. A bundle takes its own reference, so the
    // Release at the end ends the stream only when no bundle was made.
    stream->Retain();
    stream->SetDecoderPriority(static_cast<ThreadPriority>(GetPreloadManager().GetThreadPriority()));
    stream->FeedData(bytes, length, true);
    // Blocks until the data is decoded; the directory that ExtractAssetBundle reads has to be
    // complete.
    stream->WaitAndUpdateProgress();
    AssetBundle* bundle = ExtractAssetBundle(stream, kUnknownName, true);
    stream->Release();
    return bundle;
}

namespace
{
const size_t kFileProbeSize = 43;
const size_t kMinimumFileHeaderSize = 47;

// Succeeds only if all the requested bytes were read. The buffer is resized in either case, so its
// size says nothing about success.
bool ReadFileRange(FILE* file, uint64_t offset, size_t size, std::vector<uint8_t>& out)
{
    out.resize(size);
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(out.data(), 1, size, file) == size;
}
}

// Opens an uncompressed bundle in place. It reads only the header and the directory, then
// registers each contained file as a region of the file at path, so the bytes stay on disk until
// they are needed. Each failure returns null; some of them, such as a file that cannot be opened,
// without a message.
AssetBundle* CreateAssetBundleFromFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    std::fseek(file, 0, SEEK_END);
    const long fileLength = std::ftell(file);
    std::vector<uint8_t> probe(kFileProbeSize);
    std::fseek(file, 0, SEEK_SET);
    if (fileLength < 0 || std::fread(probe.data(), 1, kFileProbeSize, file) != kFileProbeSize)
    {
        std::fclose(file);
        LogError("Error while reading asset bundle header!", __LINE__);
        return nullptr;
    }
    // The signature ends at the first zero byte; without one all 43 bytes are used, so the string
    // cannot run past the probe.
    const void* zero = std::memchr(probe.data(), 0, probe.size());
    const std::string signature(reinterpret_cast<const char*>(probe.data()),
                                zero != nullptr ? static_cast<const uint8_t*>(zero) - probe.data() : probe.size());
    if (signature != "NorvaRaw")
    {
        std::fclose(file);
        LogError(
            FormatString("This asset bundle was not created with UncompressedAssetBundle flag, expected id 'NorvaRaw', got '%s'",
                         signature.c_str()),
            __LINE__);
        return nullptr;
    }

    // The strings are read with their real lengths, so the header size and the level
    // table are found wherever they lie.
    std::vector<uint8_t> head;
    // The header's size is not known yet, so a first pass reads up to 65536 bytes, or the whole of
    // a smaller file, just to find the headerSize field.
    const size_t headProbe = static_cast<size_t>(std::min<long>(fileLength, 65536));
    uint32_t headerSize = 0;
    {
        if (!ReadFileRange(file, 0, headProbe, head))
        {
            std::fclose(file);
            return nullptr;
        }
        BigEndianReader reader(head.data(), head.data() + head.size());
        std::string text;
        uint32_t skipped = 0;
        if (!reader.ReadString(text) || !reader.ReadUInt32(skipped) || !reader.ReadString(text) || !reader.ReadString(text) ||
            !reader.ReadUInt32(skipped) || !reader.ReadUInt32(headerSize))
        {
            std::fclose(file);
            return nullptr;
        }
    }
    // The upper bound is tested before the read, so a wrong size cannot request a buffer larger
    // than the file.
    if (headerSize < kMinimumFileHeaderSize || headerSize > static_cast<uint64_t>(fileLength) ||
        !ReadFileRange(file, 0, headerSize, head))
    {
        std::fclose(file);
        return nullptr;
    }
    BigEndianReader reader(head.data(), head.data() + head.size());
    std::string text;
    uint32_t skipped = 0, levelCount = 0, directorySize = 0;
    // The second pass follows the same field order as the first, with headerSize skipped this
    // time, and goes on to the level table.
    bool ok = reader.ReadString(text) && reader.ReadUInt32(skipped) && reader.ReadString(text) && reader.ReadString(text) &&
              reader.ReadUInt32(skipped) && reader.ReadUInt32(skipped) && reader.ReadUInt32(skipped) &&
              reader.ReadUInt32(levelCount);
    // The count comes from the file, but the loop stops at the first failed read, so a huge count
    // ends with the header's bytes. Each level takes two 32-bit values.
    for (uint32_t i = 0; ok && i < levelCount; ++i)
        ok = reader.ReadUInt32(skipped) && reader.ReadUInt32(skipped);
    ok = ok && reader.ReadUInt32(skipped) && reader.ReadUInt32(directorySize);
    std::vector<uint8_t> directoryBytes;
    // The directory lies directly behind the header. The sum is made in 64 bits because in 32 bits
    // 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass the test.
    if (!ok || uint64_t(headerSize) + directorySize > static_cast<uint64_t>(fileLength) ||
        !ReadFileRange(file, headerSize, directorySize, directoryBytes))
    {
        std::fclose(file);
        return nullptr;
    }
    std::fclose(file);

    // Allocated on the heap because the bundle will own it. Until it is handed to
    // CreateAssetBundleObject, each failure path has to delete it.
    std::vector<AssetBundleFileRegion>* regions = new std::vector<AssetBundleFileRegion>();
    std::vector<std::string> names;
    {
        BigEndianReader entries(directoryBytes.data(), directoryBytes.data() + directoryBytes.size());
        uint32_t count = 0;
        bool complete = entries.ReadUInt32(count);
        for (uint32_t i = 0; complete && i < count; ++i)
        {
            AssetBundleFileRegion region;
            // Offsets count from the end of the header: with a header of 100 bytes, offset 60 and
            // size 40 need a file of at least 200 bytes.
            complete = entries.ReadString(region.name) && entries.ReadUInt32(region.offset) && entries.ReadUInt32(region.size) &&
                       IsSafeBundleFileName(region.name) &&
                       uint64_t(headerSize) + region.offset + region.size <= static_cast<uint64_t>(fileLength);
            if (complete)
            {
                names.push_back(region.name);
                regions->push_back(region);
            }
        }
        // One bad entry refuses the whole bundle, so names and regions always match index for
        // index below.
        if (!complete)
        {
            delete regions;
            LogError("Failed to parsed asset bundle header", __LINE__);
            return nullptr;
        }
    }
    if (!IsBundleDirectory(names, false))
    {
        delete regions;
        LogError(kNotABundle, __LINE__);
        return nullptr;
    }
    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    if (AnyFileOpen(names))
    {
        manager.Unlock();
        delete regions;
        LogError(SameFilesError(path, true), __LINE__);
        return nullptr;
    }
    const bool registered = RegisterBundleFiles(names, [&](size_t i) {
        // The region offset is turned into a position in the whole file by adding the header size.
        return manager.LoadExternalStreamWithOptions(names[i], path, kReadFromSerializedFile,
                                                     size_t(headerSize) + (*regions)[i].offset);
    });
    manager.Unlock();
    if (!registered)
    {
        delete regions;
        LogError(WrongVersionError(path), __LINE__);
        return nullptr;
    }
    // From here the list belongs to the bundle, even if the check fails, so it must not be deleted
    // or read afterwards.
    return CreateAssetBundleObject(path, names[0], regions, nullptr, true);
}

// Collects the file names, deletes the loaded objects if asked, removes the bundle object and
// closes the files last. Preloading stays locked throughout, so each way out has to unlock it. The
// bundle reference is invalid when this returns.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    PreloadManager& preload = GetPreloadManager();
    preload.LockPreloading();
    // The names are copied because the directory's owner or the lists can go away with the bundle,
    // while closing the files still needs them.
    std::vector<std::string> names;
    WebStream* stream = bundle.m_WebStream;
    WebStreamFile* streamFile = stream != nullptr ? stream->GetFileStream() : nullptr;
    // Only the two memory kinds are named from the stream's directory; other kinds fall through to
    // the cached files or the file list.
    if (streamFile != nullptr && (streamFile->GetKind() == WebStreamFile::kCompressedMemory ||
                                  streamFile->GetKind() == WebStreamFile::kUncompressedMemory))
    {
        for (const WebStreamFileEntry& entry : streamFile->GetDirectory())
            names.push_back(entry.name);
    }
    else if (bundle.m_CachedFiles != nullptr)
        names = bundle.m_CachedFiles->names;
    else if (bundle.m_FileList != nullptr)
        for (const AssetBundleFileRegion& region : *bundle.m_FileList)
            names.push_back(region.name);
    else
    {
        LogError("Resource file has already been unloaded.", __LINE__);
        preload.UnlockPreloading();
        return;
    }

    PersistentManager& manager = GetPersistentManager();
    for (const std::string& name : names)
    {
        // When this is false the objects stay alive, yet the manager is still told to forget them.
        if (unloadAllLoadedObjects)
        {
            std::set<InstanceID> loaded;
            manager.GetLoadedObjectsOfFile(name, loaded);
            // The bundle is left out of the deletion because its instance ID is used below. The
            // others are gathered first and deleted in one call.
            std::vector<Object*> doomed;
            for (InstanceID id : loaded)
                if (Object* object = FindObjectByInstanceID(id); object != nullptr && object != &bundle)
                    doomed.push_back(object);
            DeleteObjectsUnderLock(doomed);
        }
        manager.ForgetObjectsOfFile(name);
    }
    // The files read the stream's blocks in place: keep them until the files are closed,
    // although the bundle (which holds the stream) goes first.
    if (stream != nullptr)
        stream->Retain();
    UnloadObjectByInstanceID(bundle.GetInstanceID());
    for (const std::string& name : names)
        manager.UnloadStream(name);
    // Pairs with the Retain above; the pointer was saved in a local because the bundle's own field
    // is gone by now.
    if (stream != nullptr)
        stream->Release();
    preload.UnlockPreloading();
}

// Always returns a request. With a bad header it is already done, has no stream and is never
// queued, so its bundle ID is not set by IntegrateMainThread.
AssetBundleCreateRequest* AssetBundleCreateRequest::Create(const uint8_t* bytes, size_t length)
{
    AssetBundleCreateRequest* request = new AssetBundleCreateRequest();
    WebStreamHeader header;
    // Null bytes are treated as an incomplete bundle, without calling the parser.
    const WebStreamHeaderResult parsed =
        bytes != nullptr ? ParseWebStreamHeader(header, bytes, bytes + length) : kWebStreamHeaderIncomplete;
    if (parsed != kWebStreamHeaderParsed)
    {
        LogError(parsed == kWebStreamHeaderInvalid ? "Error parsing asset bundle" : "Asset bundle is incomplete", __LINE__);
        request->MarkDone();
        return request;
    }
    request->m_WebStream = new WebStream(nullptr, 0, 0);
    request->m_WebStream->SetDecoderPriority(static_cast<ThreadPriority>(GetPreloadManager().GetThreadPriority()));
    request->m_WebStream->Retain();
    request->m_WebStream->FeedData(bytes, length, true);
    // Queued last, when the stream exists and has its data, because Perform uses m_WebStream
    // without a test.
    GetPreloadManager().AddToQueue(request);
    return request;
}

// Drops only the request's reference; a bundle made from the stream keeps its own and outlives the
// request.
AssetBundleCreateRequest::~AssetBundleCreateRequest()
{
    if (m_WebStream != nullptr)
        m_WebStream->Release();
}

// Waits for the decoding here, so the extraction in IntegrateMainThread finds a finished stream
// and does not stall on it.
void AssetBundleCreateRequest::Perform() { m_WebStream->WaitAndUpdateProgress(); }

void AssetBundleCreateRequest::IntegrateMainThread()
{
    AssetBundle* bundle = ExtractAssetBundle(m_WebStream, kUnknownName, m_CheckCompatibility);
    // An ID of 0 tells the readers that no bundle was made. It has to be stored before MarkDone.
    m_AssetBundleInstanceID = bundle != nullptr ? bundle->GetInstanceID() : 0;
    // MarkDone's release store publishes the bundle's ID to IsDone's readers.
    MarkDone();
}

// A refused request has no stream and reports 1. While the work is going on, the stream's own
// progress is refreshed and stored; once done, the base class answers and the stream is not asked
// any more.
float AssetBundleCreateRequest::GetProgress()
{
    if (m_WebStream == nullptr)
        return 1.0f;
    if (IsDone())
        return PreloadManagerOperation::GetProgress();
    m_WebStream->UpdateProgress();
    const float progress = m_WebStream->GetProgress();
    SetProgress(progress);
    return progress;
}
