// libFuzzer target: any bytes as a serialized file in memory, opened by the
// persistent manager, every listed object loaded and freed again.
#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "tools/DataWriter/SampleClasses.h"

namespace
{
    // Loading every object of a huge table proves nothing more than a few do.
    const size_t kMaxObjectsPerInput = 64;

    int Quiet(LogType, const char*, va_list) { return 0; }
    void Drop(const std::string&, std::string&, std::string&, int, std::string&, int&, LogMode, int) {}

    void Initialize()
    {
        static bool s_Done = false;
        if (s_Done)
            return;
        s_Done = true;
        SetConsolePrintHook(&Quiet);
        SetLogPreprocessCallback(&Drop);
        InitializeObjectSystem();
        RegisterSampleClasses();
        InitPersistentManager();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    // The blocks are reused between inputs: only the first size bytes are ever read.
    const size_t blockSize = kSerializedFileMemoryBlockSize;
    static std::vector<uint8_t> image;
    const size_t needed = ((size + blockSize - 1) / blockSize + 1) * blockSize;
    if (image.size() < needed)
        image.resize(needed);
    if (size != 0)
        std::memcpy(image.data(), data, size);
    std::vector<uint8_t*> blocks;
    for (size_t offset = 0; offset < image.size(); offset += blockSize)
        blocks.push_back(image.data() + offset);

    PersistentManager& manager = GetPersistentManager();
    if (manager.LoadMemoryBlockStream("fuzz", blocks.data(), size, 0))
    {
        SerializedFile* file = manager.GetSerializedFile("fuzz");
        std::vector<int32_t> ids;
        for (const ObjectTableEntry& entry : file->GetObjectTable())
        {
            if (ids.size() == kMaxObjectsPerInput)
                break;
            ids.push_back(entry.localIdentifierInFile);
        }
        std::vector<Object*> loaded;
        for (int32_t id : ids)
        {
            Object* object = manager.LoadObject(manager.GetInstanceIDFromPathAndLocalID("fuzz", id));
            if (object != nullptr)
                loaded.push_back(object);
        }
        for (Object* object : loaded)
            DeleteObjectUnderLock(object);
    }
    // A fresh manager per input keeps the remapper and path tables small.
    CleanupPersistentManager();
    InitPersistentManager();
    return 0;
}
