// AssetBundle (class 142): the table of contents of a package of serialized files
// loaded at run time from memory, an uncompressed bundle file, a download or the disk
// cache. Its files are registered with the persistent manager until it is unloaded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"

class WebStream;

struct AssetBundleAssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AssetBundleScriptInfo
{
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    uint32_t hash = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A bundle file opened from disk: one region of the file per serialized file.
struct AssetBundleFileRegion
{
    std::string name;
    uint32_t offset = 0;
    uint32_t size = 0;
};

class AssetBundle : public NamedObject
{
    DECLARE_ENGINE_CLASS(AssetBundle, NamedObject)

public:
    typedef std::multimap<std::string, AssetBundleAssetInfo, CompareStrings> Container;
    typedef std::pair<Container::iterator, Container::iterator> Range;

    AssetBundle(MemLabelId label, ObjectCreationMode mode);
    ~AssetBundle() override;
    DECLARE_OBJECT_SERIALIZE()
    bool HasNoObjectReferences() const override { return true; }

    bool Contains(const std::string& name);
    // The first asset of the name whose script class is klass or derives from it (or such a
    // component of a game object found there), its dependencies loaded; null when none.
    Object* Load(const std::string& name, ScriptingClassPtr klass);
    std::vector<Object*> LoadAll(ScriptingClassPtr klass);
    Object* GetMainAsset();
    void LoadAssetDependencies(const std::string& name);

    std::vector<PPtr<Object>> m_PreloadTable;
    Container m_Container;
    AssetBundleAssetInfo m_MainAsset;
    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    std::vector<std::pair<int32_t, uint32_t>> m_ClassCompatibility;
    uint32_t m_RuntimeCompatibility = 1;

    // Where the files came from; unloading closes them.
    WebStream* m_WebStream = nullptr;
    struct CachedFiles
    {
        int version = 0;
        std::vector<std::string> names;
    };
    CachedFiles* m_CachedFiles = nullptr;
    std::vector<AssetBundleFileRegion>* m_FileList = nullptr;

private:
    void LoadPreloadRange(const AssetBundleAssetInfo& info);
    Object* MatchType(const AssetBundleAssetInfo& info, ScriptingClassPtr klass);
};

// From memory: the bytes are decoded on the calling thread (waiting for the decoder).
AssetBundle* CreateAssetBundleFromMemoryImmediate(const uint8_t* bytes, size_t length);
// An uncompressed ("NorvaRaw") bundle file: its files are read in place.
AssetBundle* CreateAssetBundleFromFile(const std::string& path);
// The bundle made from a decoded stream (once per stream); null after reporting why
// (logged, and in reason when given).
AssetBundle* ExtractAssetBundle(WebStream* stream, const char* name, bool checkCompatibility, std::string* reason = nullptr);
// The bundle object of that ID when it loads as one, else a new empty bundle that fails
// the compatibility check.
AssetBundle* LoadOrCreateAssetBundleObject(InstanceID id);
// The bundle object of the first file, or a new empty one; keeps the origin; null when
// the compatibility check failed (the bundle is then unloaded).
AssetBundle* CreateAssetBundleObject(const std::string& name, const std::string& firstFile,
                                     std::vector<AssetBundleFileRegion>* fileList, WebStream* stream, bool checkCompatibility,
                                     std::string* reason = nullptr);
// True, or false with the reason in error.
bool CheckAssetBundleCompatibility(AssetBundle& bundle, const std::string& name, std::string& error);
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);

// A bundle from memory made on the loading thread; the bundle is extracted on the main thread.
class AssetBundleCreateRequest : public PreloadManagerOperation
{
public:
    // A request that is done already (and not queued) when the header is bad.
    static AssetBundleCreateRequest* Create(const uint8_t* bytes, size_t length);

    void Perform() override;
    bool NeedsMainThreadIntegration() override { return true; }
    void IntegrateMainThread() override;
    float GetProgress() override;

    int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }
    void DisableCompatibilityChecks() { m_CheckCompatibility = false; }

protected:
    ~AssetBundleCreateRequest() override;

private:
    WebStream* m_WebStream = nullptr;
    int m_AssetBundleInstanceID = 0;
    bool m_CheckCompatibility = true;
};
