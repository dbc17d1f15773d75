// libFuzzer target: any bytes as an asset bundle from memory (the web stream header,
// the LZMA or stored payload and its directory, the bundle's files registered and its
// objects loaded as real engine classes), and as an uncompressed bundle file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>
#include "Runtime/Loading/AssetBundle.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/Support/DestroyGameObjects.h"
#include "tests/Support/PersistentFiles.h"
#include "tests/Support/QuietDataWriterEngine.h"

namespace
{
// Every asset of the container and the main asset, read as the bundle's callers read them.
void Exercise(AssetBundle& bundle)
{
    size_t loaded = 0;
    for (auto& [name, info] : bundle.m_Container)
    {
        if (++loaded > 32)
            break;
        bundle.Contains(name);
        bundle.LoadAssetDependencies(name);
        DereferencePPtr(info.asset.GetInstanceID());
    }
    bundle.GetMainAsset();
}

// A fresh persistent manager per input keeps its tables small.
void FreeEverythingLoaded()
{
    DestroyAllGameObjects();
    UnloadFileObjects();
}

std::string ScratchFile()
{
    static const std::string path = "/tmp/norva-webstream-fuzz-" + std::to_string(getpid());
    return path;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartQuietDataWriterEngine();
    if (AssetBundle* bundle = CreateAssetBundleFromMemoryImmediate(data, size))
    {
        Exercise(*bundle);
        UnloadAssetBundle(*bundle, true);
    }
    FreeEverythingLoaded();
    if (size >= 8 && std::string(reinterpret_cast<const char*>(data), 8) == "NorvaRaw")
    {
        if (FILE* file = std::fopen(ScratchFile().c_str(), "wb"))
        {
            std::fwrite(data, 1, size, file);
            std::fclose(file);
            if (AssetBundle* bundle = CreateAssetBundleFromFile(ScratchFile()))
            {
                Exercise(*bundle);
                UnloadAssetBundle(*bundle, false);
            }
            FreeEverythingLoaded();
            std::remove(ScratchFile().c_str());
        }
    }
    return 0;
}
