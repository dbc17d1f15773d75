// The script runtime in the data-folder writer: the built assemblies are loaded
// through a script manager of the writer's own, so that script components get
// their class's fields (type tree, defaults, binary form) like in the player.
#include "tools/DataWriter/DataWriter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <mono/metadata/appdomain.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ManagerContext.h"

namespace
{
// Starts the script runtime on a folder of built assemblies, loads them through one script manager
// owned here, and answers the writer's questions about scripts and script components.
// StartDataWriterScripts checks the folder, lists the assemblies, links them under a scratch
// folder, starts the runtime and wakes the manager there; its later failures go through
// StopDataWriterScripts, which undoes whatever part was reached. The hooks called while objects
// are filled test the shared manager pointer first, so without a runtime they do nothing or return
// empty text.
const char kEngineAssemblyName[] = "NorvaEngine.dll";
const char kEditorAssemblyName[] = "NorvaEditor.dll";

// Non-null from the manager's creation until StopDataWriterScripts. The flag below is kept apart
// from it because the runtime starts before the manager exists, and a stop must be able to tell
// how far the start got.
MonoManager* gWriterManager = nullptr;
bool gRuntimeStarted = false;
std::string gLinkFolder;

int QuietConsole(LogType, const char*, va_list) { return 0; }

// The manager reads "Managed/NAME" under the base directory: a scratch folder
// whose "Managed" leads to the given one.
bool MakeLinkFolder(const std::filesystem::path& managed, std::string& error)
{
    char folderTemplate[] = "/tmp/norva-datawriter-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array, and
    // it holds the real path afterwards.
    if (mkdtemp(folderTemplate) == nullptr)
    {
        error = "could not make a scratch folder for the script assemblies";
        return false;
    }
    // Recorded before the link is tried, so that StopDataWriterScripts removes the folder even
    // when linking fails.
    gLinkFolder = folderTemplate;
    std::error_code failure;
    // A relative link target would be looked up from the scratch folder, so managed must be
    // absolute, as the caller makes it.
    std::filesystem::create_directory_symlink(managed, std::filesystem::path(gLinkFolder) / "Managed", failure);
    if (failure)
    {
        error = "could not link the script assemblies' folder";
        return false;
    }
    return true;
}
}

bool StartDataWriterScripts(const std::string& managedFolder, std::string& error)
{
    // Returns without StopDataWriterScripts, since that would tear down the runtime already in
    // use.
    if (gRuntimeStarted)
    {
        error = "the script runtime is already running";
        return false;
    }
    std::error_code failure;
    const std::filesystem::path managed = std::filesystem::absolute(managedFolder, failure).lexically_normal();
    if (failure || !std::filesystem::is_directory(managed, failure))
    {
        error = "'" + managedFolder + "' is no folder";
        return false;
    }
    if (!std::filesystem::is_regular_file(managed / kEngineAssemblyName, failure))
    {
        error = "'" + managedFolder + "' holds no " + kEngineAssemblyName;
        return false;
    }
    // Every other assembly of the folder is a script assembly, in name order.
    std::vector<std::string> names = {kEngineAssemblyName, kEditorAssemblyName};
    // Positions in names are the indices later passed to GetAssemblyImage, so the engine and
    // editor names stay in front and the scripts follow. The editor's name is listed whether or
    // not the folder has that file.
    std::vector<std::string> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(managed, failure))
    {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".dll" && name != kEngineAssemblyName && name != kEditorAssemblyName)
            scripts.push_back(name);
    }
    // A directory is listed in no fixed order; sorting gives an assembly the same index on each
    // run over the same files.
    std::sort(scripts.begin(), scripts.end());
    names.insert(names.end(), scripts.begin(), scripts.end());
    if (!MakeLinkFolder(managed, error))
    {
        StopDataWriterScripts();
        return false;
    }

    const std::string folder = managed.string();
    SetConsolePrintHook(&QuietConsole);
    gRuntimeStarted = InitializeScriptRuntime({folder}, folder);
    if (gRuntimeStarted)
    {
        // The base directory is the program's own setting, so it is pointed at the scratch folder
        // just while the manager wakes and then put back, with an empty one restored by clearing.
        const std::string baseDirectory = GetBaseDirectory();
        SetBaseDirectory(gLinkFolder);
        gWriterManager = static_cast<MonoManager*>(ProduceObject(kClassMonoManager, 0, kMemBaseObject, kCreateObjectDefault));
        // The names have to be in place before AwakeFromLoad, while the base directory still leads
        // to the linked assemblies.
        gWriterManager->GetAssemblyNames() = names;
        gWriterManager->AwakeFromLoad(kDefaultAwakeFromLoad);
        if (baseDirectory.empty())
            ClearBaseDirectory();
        else
            SetBaseDirectory(baseDirectory);
    }
    SetConsolePrintHook(nullptr);
    if (!gRuntimeStarted)
        error = "the script runtime did not start";
    else if (gWriterManager->GetAssemblyImage(MonoManager::kEngineAssembly) == nullptr)
        error = "'" + managedFolder + "/" + kEngineAssemblyName + "' did not load";
    if (!error.empty())
    {
        StopDataWriterScripts();
        return false;
    }
    for (size_t i = MonoManager::kScriptAssemblies; i < names.size(); ++i)
    {
        if (gWriterManager->GetAssemblyImage(static_cast<int>(i)) == nullptr)
        {
            error = "'" + managedFolder + "/" + names[i] + "' did not load";
            StopDataWriterScripts();
            return false;
        }
    }
    return true;
}

// The pointer is null again after a failed start, because the failure paths that follow its
// creation run StopDataWriterScripts.
bool AreDataWriterScriptsRunning() { return gWriterManager != nullptr; }

void UseDataWriterScriptManager()
{
    // A described script manager took the manager's place when it was made.
    if (gWriterManager != nullptr)
        SetManagerInContext(kScriptingManagerSlot, gWriterManager);
}

std::string PrepareDescribedScript(Object& object)
{
    if (gWriterManager == nullptr || object.GetClassID() != kClassMonoScript)
        return std::string();
    MonoScript& script = static_cast<MonoScript&>(object);
    // The class is looked up before it is tested, so an empty answer for a script means that its
    // class was found.
    script.ResolveClass();
    if (script.GetClass() != nullptr)
        return std::string();
    return "MonoScript '" + std::string(script.GetName()) + "': class '" + script.GetScriptFullClassName() + "' of '" +
           script.GetAssemblyName() + "' is in none of the script assemblies";
}

// Objects of other classes are passed over silently, so the writer can call this without checking
// the class first.
void AttachDescribedScript(Object& scriptComponent, int scriptInstanceID)
{
    if (gWriterManager != nullptr && IsDerivedFromClassID(scriptComponent.GetClassID(), kClassMonoBehaviour))
        static_cast<MonoBehaviour&>(scriptComponent).SetScript(PPtr<MonoScript>(scriptInstanceID));
}

// Meant for after AttachDescribedScript, as it reads the class the component got from its script.
// The two texts separate a component without a script from one whose script names an unknown
// class.
std::string DescribeMissingScriptClass(Object& object)
{
    if (gWriterManager == nullptr || !IsDerivedFromClassID(object.GetClassID(), kClassMonoBehaviour))
        return std::string();
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(object);
    if (behaviour.GetScriptClass() != nullptr)
        return std::string();
    MonoScript* script = behaviour.GetScript().Resolve();
    if (script == nullptr)
        return "the script component has no script (m_Script)";
    return "script class '" + script->GetScriptFullClassName() + "' is not in '" + script->GetAssemblyName() +
           "' of the script assemblies";
}

// Each step tests its own state, so this works after a partial start and does nothing when called
// twice. The manager goes first, while the runtime it belongs to is still up.
void StopDataWriterScripts()
{
    if (gWriterManager != nullptr)
        DestroyObject(gWriterManager);
    gWriterManager = nullptr;
    if (gRuntimeStarted)
        CleanupScriptRuntime();
    gRuntimeStarted = false;
    if (!gLinkFolder.empty())
    {
        std::error_code ignored;
        // remove_all deletes a symbolic link itself and does not follow it, so the assemblies in
        // the given folder stay.
        std::filesystem::remove_all(gLinkFolder, ignored);
    }
    gLinkFolder.clear();
}
