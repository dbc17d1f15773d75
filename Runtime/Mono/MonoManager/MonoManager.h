// MonoManager (class 116): loads the script assemblies named in the player data,
// answers class lookups by assembly, namespace and name, and rebuilds the engine
// class tables after every load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Objects/EngineClass.h"

class MonoManager : public ScriptingManager
{
    DECLARE_ENGINE_CLASS(MonoManager, ScriptingManager)

public:
    // Bit i stands for assembly name i.
    typedef std::vector<bool> AssemblyMask;

    // Index 0 of the names is the engine's managed module, index 1 is reserved.
    enum
    {
        kEngineAssembly = 0,
        kEditorAssembly = 1,
        kScriptAssemblies = 2
    };

    // What a reload carries from its first half to its second.
    struct ReloadState
    {
        std::vector<InstanceID> scriptComponentIDs;
        uint64_t startTimeNanoseconds = 0;
    };
    enum ReloadResult
    {
        kReloadSucceeded = 0,
        kReloadFailed = 2
    };

    MonoManager(MemLabelId label, ObjectCreationMode mode);
    ~MonoManager() override;

    // Clears the process-wide vtable table and the log hook.
    int ReleaseMainThreadResources() override;
    // Loads the assemblies: the engine module first, then the script assemblies present.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    DECLARE_OBJECT_SERIALIZE()

    // The class-ID table of the scripting manager, then one runtime vtable per class ID.
    void RebuildClassIDToScriptingClass() override;
    void RebuildClassIDToVTable() { RebuildClassIDToScriptingClass(); }
    virtual void RebuildCommonScriptingClasses();

    // In the engine module (image 0); logs a missing class unless optional.
    ScriptingClassPtr GetScriptingClass(const char* name, const char* nameSpace, bool optional);
    ScriptingClassPtr GetEngineScriptingClass(const char* name, bool optional);
    // "mscorlib.dll", a listed file name, or an already loaded assembly's name.
    ScriptingClassPtr GetClassInAssembly(const std::string& fileName, const char* nameSpace, const char* name);
    // The core library first, then the loaded assemblies in index order.
    ScriptingClassPtr FindClassInAllAssemblies(const char* nameSpace, const char* name);
    int GetAssemblyIndex(const std::string& fileName) const;
    int GetImageIndex(ScriptingImagePtr image) const;
    // "Managed/" + the name.
    std::string GetAssemblyPath(int index) const;
    ScriptingImagePtr GetAssemblyImage(int index) const;
    int GetAssemblyCount() const { return static_cast<int>(m_AssemblyNames.size()); }

    std::vector<std::string>& GetAssemblyNames() { return m_AssemblyNames; }
    const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }

    // The two halves of a load; exposed for the reload path.
    ReloadResult BeginReloadAssembly(ReloadState& state);
    AssemblyMask BuildScriptAssemblyMask() const;
    // True when any assembly failed.
    bool EndReloadAssembly(const ReloadState& state, const AssemblyMask& mask);
    bool LoadAssemblies(const AssemblyMask& mask);
    void SetSecurityMode();

    // Whether the file is one of the game's script assemblies that is not loaded
    // (absent or refused). The first question about it after a load logs the
    // failed-load error once, so scripts of a missing assembly report it once.
    bool ReportScriptAssemblyNotLoaded(const std::string& fileName);

private:
    std::vector<ScriptingImagePtr> m_ScriptImages;
    std::vector<std::string> m_AssemblyNames;
    std::vector<ScriptingVTablePtr> m_ClassIDToVTable;
    std::vector<std::string> m_ReportedAssemblies;
};

MonoManager& GetMonoManager();
MonoManager* GetMonoManagerPtr();
// The runtime vtable for each class ID, or null while the table is not built.
ScriptingVTablePtr const* GetClassIDToVTableTable();

// A method of a class found in "NorvaEngine", "NorvaEditor" or "NorvaEditorInternal"; null when none.
ScriptingMethodPtr FindEngineMethodByClassName(const char* className, const char* methodName);
// Runs the managed stack-trace post-processing; result unchanged when it cannot run.
// Whether the assembly's folder is one of the runtime's assembly folders.
bool IsPlatformAssemblyPath(const char* path);
// An assembly name from the data is a plain file name: no separators, no "..".
bool IsSafeAssemblyFileName(const std::string& name);
