// Internal calls of the managed Application: loading state and priority, versions
// and the player's fixed facts on this platform.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Files/StringHelpers.h"
#include "Runtime/Player/LevelState.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Loading/PreloadLevelOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Bindings/AsyncOperationHandle.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"

namespace
{
// Answers the managed Application's questions about levels, background loading and versions.
// Nearly all functions forward to the level state, the build settings or the preload manager, and
// the rest return constants, so nothing here holds changing state. A level load first resolves the
// name or index to paths, then starts a preload operation and hands the script a handle to it. The
// stream calls exist for scripts that ask about download progress; here a level counts as fully
// present as soon as it is in the list.
const char* const kEngineVersion = "4.6.3f1";

int Application_Get_Custom_PropLoadedLevel() { return GetLoadedLevelIndex(); }

ScriptingStringPtr Application_Get_Custom_PropLoadedLevelName()
{
    return CreateScriptingStringFromStdString(GetLoadedLevelName());
}

int Application_Get_Custom_PropLevelCount() { return GetLevelCount(); }

// Level names are looked up in the build settings, never joined into file paths.
ScriptingObjectPtr Application_CUSTOM_LoadLevelAsync(ICallString name, int index, bool additive, bool mustCompleteNextFrame)
{
    std::string levelPath;
    std::string assetPath;
    int levelIndex = -1;
    // The lookup fills both paths and the final index from either the name or the index. When it
    // finds no level, no operation is started and the script gets null instead of a handle.
    if (!GetLevelPathAndAssetPath(name.ToUTF8(), index, levelPath, assetPath, levelIndex))
        return nullptr;
    // Additive mode and the demand to finish by the next frame are passed on to the operation;
    // this call does not wait for the load itself.
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
        levelPath, assetPath, levelIndex, additive ? kLoadLevelAdditive : kLoadLevelSingle, mustCompleteNextFrame);
    // The handle is an object of the managed asyncOperation class, through which the script
    // follows the native operation.
    return CreateOperationHandle(GetScriptingManager().GetCommonClasses().asyncOperation, operation);
}

// There is no partial progress: with 3 levels, indices 0 to 2 give 1 and both -1 and 3 give 0.
float Application_CUSTOM_GetStreamProgressForLevel(int index) { return index >= 0 && index < GetLevelCount() ? 1.0f : 0.0f; }

// Uses the same range test as GetStreamProgressForLevel, so the two agree for each index.
bool Application_CUSTOM_CanStreamedLevelBeLoaded(int index) { return index >= 0 && index < GetLevelCount(); }

// Looks in two places: first the level list of the build settings, then the streamed levels, which
// that list need not contain.
bool Application_CUSTOM_CanStreamedLevelBeLoadedByName(ICallString name)
{
    const std::string text = name.ToUTF8();
    // Without build settings the first search is skipped and the streamed levels alone decide.
    BuildSettings* build = GetBuildSettingsPtr();
    if (build != nullptr && build->GetLevelIndex(text) != -1)
        return true;
    return IsStreamedLevel(text);
}

void Application_CUSTOM_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    // Uses the converting call that does not raise, so a wrapper without a native object is
    // ignored and the script sees no exception.
    if (Object* object = ScriptingObjectToObject(target, kClassObject))
        DontDestroyOnLoad(object);
}

// Is also true for a load that is queued but has not begun.
bool Application_Get_Custom_PropIsLoadingLevel() { return GetPreloadManager().IsLoadingOrQueued(); }

// The priority crosses as a plain integer, and neither the getter nor the setter checks its range
// here.
int Application_Get_Custom_PropBackgroundLoadingPriority() { return GetPreloadManager().GetThreadPriority(); }

void Application_Set_Custom_PropBackgroundLoadingPriority(int priority) { GetPreloadManager().SetThreadPriority(priority); }

// The name is not looked up, so an unknown level also gives 1. CanStreamedLevelBeLoadedByName is
// the call that tells whether a level exists.
float Application_CUSTOM_GetStreamProgressForLevelByName(ICallString) { return 1.0f; }

// Stays 0 however many levels are loaded; it is no measure of progress.
int Application_Get_Custom_PropStreamedBytes() { return 0; }

// A constant, like the web player and web security answers below, so scripts that branch on it
// take the same path throughout a run.
bool Application_Get_Custom_PropIsEditor() { return false; }

bool Application_Get_Custom_PropIsWebPlayer() { return false; }

ScriptingStringPtr Application_Get_Custom_PropNorvaVersion() { return CreateScriptingString(kEngineVersion); }

// Converts the version text the caller passes, which need not be this engine's own version.
int Application_CUSTOM_GetNumericNorvaVersion(ICallString version) { return GetNumericVersion(version.ToUTF8().c_str()); }

bool Application_Get_Custom_PropWebSecurityEnabled() { return false; }

ScriptingStringPtr Application_Get_Custom_PropWebSecurityHostUrl() { return CreateScriptingString(""); }

// These strings must equal the managed class and method names letter for letter, since Mono binds
// by name; the C++ function names are free to differ.
const InternalCallEntry kApplicationInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Application::get_loadedLevel", Application_Get_Custom_PropLoadedLevel),
    NORVA_BINDING("NorvaEngine.Application::get_loadedLevelName", Application_Get_Custom_PropLoadedLevelName),
    NORVA_BINDING("NorvaEngine.Application::get_levelCount", Application_Get_Custom_PropLevelCount),
    NORVA_BINDING("NorvaEngine.Application::LoadLevelAsync", Application_CUSTOM_LoadLevelAsync),
    NORVA_BINDING("NorvaEngine.Application::GetStreamProgressForLevel", Application_CUSTOM_GetStreamProgressForLevel),
    NORVA_BINDING("NorvaEngine.Application::CanStreamedLevelBeLoaded", Application_CUSTOM_CanStreamedLevelBeLoaded),
    NORVA_BINDING("NorvaEngine.Application::CanStreamedLevelBeLoadedByName", Application_CUSTOM_CanStreamedLevelBeLoadedByName),
    NORVA_BINDING("NorvaEngine.Application::DontDestroyOnLoad", Application_CUSTOM_DontDestroyOnLoad),
    NORVA_BINDING("NorvaEngine.Application::get_isLoadingLevel", Application_Get_Custom_PropIsLoadingLevel),
    NORVA_BINDING("NorvaEngine.Application::get_backgroundLoadingPriority", Application_Get_Custom_PropBackgroundLoadingPriority),
    NORVA_BINDING("NorvaEngine.Application::set_backgroundLoadingPriority", Application_Set_Custom_PropBackgroundLoadingPriority),
    NORVA_BINDING("NorvaEngine.Application::GetStreamProgressForLevelByName", Application_CUSTOM_GetStreamProgressForLevelByName),
    NORVA_BINDING("NorvaEngine.Application::get_streamedBytes", Application_Get_Custom_PropStreamedBytes),
    NORVA_BINDING("NorvaEngine.Application::get_isEditor", Application_Get_Custom_PropIsEditor),
    NORVA_BINDING("NorvaEngine.Application::get_isWebPlayer", Application_Get_Custom_PropIsWebPlayer),
    NORVA_BINDING("NorvaEngine.Application::get_norvaVersion", Application_Get_Custom_PropNorvaVersion),
    NORVA_BINDING("NorvaEngine.Application::GetNumericNorvaVersion", Application_CUSTOM_GetNumericNorvaVersion),
    NORVA_BINDING("NorvaEngine.Application::get_webSecurityEnabled", Application_Get_Custom_PropWebSecurityEnabled),
    NORVA_BINDING("NorvaEngine.Application::get_webSecurityHostUrl", Application_Get_Custom_PropWebSecurityHostUrl),
};

const ModuleDescription kApplicationBindingsModule = {
    .name = "applicationbindings",
    .internalCalls = kApplicationInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsApplication, kApplicationBindingsModule)
