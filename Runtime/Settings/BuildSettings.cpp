// The build settings' fields, level lookups and class hashes.
#include "Runtime/Settings/BuildSettings.h"

#include <algorithm>
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/StringHelpers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Keeps the build's level list, flags, version text and class hashes, and answers lookups on them.
// Transfer carries the stored fields; AwakeFromLoad then derives the level file names and the
// numeric version and sorts the hashes. GetLevelFileName and GetClassHash rely on that step, so it
// has to run again after the levels or hashes change.
BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    m_IntVersion = GetNumericVersion(m_Version.c_str());
}

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The names are rebuilt from scratch, so a repeated call does not append them twice.
    m_LevelFileNames.clear();
    if (levels.empty())
    {
        m_LevelFileNames.push_back("mainData");
        // An empty path stands in for the one level, keeping both lists the same length.
        levels.push_back(std::string());
    }
    else
    {
        // File numbers trail the level index by one: index 0 is "mainData", 1 is "level0", 2 is
        // "level1".
        for (size_t i = 0; i < levels.size(); ++i)
            m_LevelFileNames.push_back(i == 0 ? std::string("mainData") : FormatString("level%d", static_cast<int>(i - 1)));
    }
    // Loaded tables may come unsorted; lookups search them.
    std::sort(runtimeClassHashes.begin(), runtimeClassHashes.end(),
              [](const ClassHashEntry& a, const ClassHashEntry& b) { return a.first < b.first; });
    // Reading may have replaced the version text the constructor parsed.
    m_IntVersion = GetNumericVersion(m_Version.c_str());
}

std::string BuildSettings::GetLevelFileName(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_LevelFileNames.size()))
        return std::string();
    return m_LevelFileNames[index];
}

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || index >= static_cast<int>(levels.size()))
        return std::string();
    return RemovePathExtension(GetLastPathComponent(levels[index]));
}

int BuildSettings::GetLevelIndex(const std::string& name) const
{
    // When two levels share a name, the lower index wins.
    for (int i = 0; i < static_cast<int>(levels.size()); ++i)
        if (StrICmp(GetLevelName(i).c_str(), name.c_str()) == 0)
            return i;
    return -1;
}

uint32_t BuildSettings::GetClassHash(int classID) const
{
    auto it = std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), classID,
                               [](const ClassHashEntry& entry, int id) { return entry.first < id; });
    // The search stops at the first entry not below classID, which may be a larger ID, hence the
    // equality test. 0 means absent.
    return it != runtimeClassHashes.end() && it->first == classID ? it->second : 0u;
}

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The remap visitor needs only the base class's part. The lines below are still compiled for
    // it, so it must offer those calls too.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    transfer.Transfer(levels, "levels");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasOculusPlugin, "hasOculusPlugin");
    // Pads after the flags so that the version string's count starts on a 4-byte boundary.
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(runtimeClassHashes, "runtimeClassHashes");
}

IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)
IMPLEMENT_ENGINE_CLASS(BuildSettings)

BuildSettings* GetBuildSettingsPtr() { return static_cast<BuildSettings*>(GetManagerFromContext(kBuildSettings)); }

// Requires the manager to be in the context already; callers that cannot be sure should test
// GetBuildSettingsPtr.
BuildSettings& GetBuildSettings() { return *GetBuildSettingsPtr(); }
