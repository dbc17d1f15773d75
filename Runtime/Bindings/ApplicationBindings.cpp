// Internal calls of the managed Application: loading state and priority, versions
// and the player's fixed facts on this platform.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Files/StringHelpers.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"

namespace
{
const char* const kEngineVersion = "4.6.3f1";

bool Application_Get_Custom_PropIsLoadingLevel()
{
    return GetPreloadManager().IsLoadingOrQueued();
}

int Application_Get_Custom_PropBackgroundLoadingPriority()
{
    return GetPreloadManager().GetThreadPriority();
}

void Application_Set_Custom_PropBackgroundLoadingPriority(int priority)
{
    GetPreloadManager().SetThreadPriority(priority);
}

float Application_CUSTOM_GetStreamProgressForLevelByName(ICallString)
{
    return 1.0f;
}

int Application_Get_Custom_PropStreamedBytes()
{
    return 0;
}

bool Application_Get_Custom_PropIsEditor()
{
    return false;
}

bool Application_Get_Custom_PropIsWebPlayer()
{
    return false;
}

ScriptingStringPtr Application_Get_Custom_PropNorvaVersion()
{
    return CreateScriptingString(kEngineVersion);
}

int Application_CUSTOM_GetNumericNorvaVersion(ICallString version)
{
    return GetNumericVersion(version.ToUTF8().c_str());
}

bool Application_Get_Custom_PropWebSecurityEnabled()
{
    return false;
}

ScriptingStringPtr Application_Get_Custom_PropWebSecurityHostUrl()
{
    return CreateScriptingString("");
}

const InternalCallEntry kApplicationInternalCalls[] = {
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
    "applicationbindings", {}, {}, kApplicationInternalCalls, nullptr, nullptr, {},
};
}

NORVA_REGISTER_MODULE(NorvaBindingsApplication, kApplicationBindingsModule)
