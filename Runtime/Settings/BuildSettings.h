// The build settings (class 141, global manager slot 10): the build's levels and
// their data files, its switches, the data version and the class hashes.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialization/TransferBase.h"

// One (class ID, hash) entry of the class-hash table.
struct ClassHashEntry
{
    int32_t first = 0;
    uint32_t second = 0;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

template<>
struct SerializeTraits<ClassHashEntry>
{
    static const char* GetTypeString() { return "pair"; }
    static constexpr uint32_t kMinimumBinarySize = 8;
    template<class TransferFunction>
    static void Transfer(ClassHashEntry& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

class BuildSettings : public GlobalGameManager
{
    DECLARE_ENGINE_CLASS(BuildSettings, GlobalGameManager)

public:
    BuildSettings(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    bool HasNoObjectReferences() const override { return true; }
    // Derives the level file names and the packed version.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // "" when the index is out of range.
    std::string GetLevelFileName(int index) const;
    // The level path's last component without its extension; "" out of range.
    std::string GetLevelName(int index) const;
    // First level whose name equals name, ASCII case-insensitively; -1 when none.
    int GetLevelIndex(const std::string& name) const;
    int GetLevelCount() const { return static_cast<int>(levels.size()); }
    // 0 when the class has no hash.
    uint32_t GetClassHash(int classID) const;
    int GetIntVersion() const { return m_IntVersion; }

    std::vector<std::string> levels;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasOculusPlugin = false;
    std::string m_Version = "1.6.0";
    std::vector<ClassHashEntry> runtimeClassHashes; // sorted by class ID

private:
    std::vector<std::string> m_LevelFileNames;
    int m_IntVersion = 0;
};

// The manager in slot 10 of the global manager table, or null.
BuildSettings* GetBuildSettingsPtr();
BuildSettings& GetBuildSettings();
