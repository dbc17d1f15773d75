// Internal calls of the managed Application that reach the platform: quitting,
// the run state, folders, language, reachability, screenshots, the log hook and
// the capture authorization.
#include "Runtime/Bindings/ApplicationPlatform.h"

#include <csignal>
#include <cstdlib>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/threads.h>
#include "Platform/Services/SystemServices.h"
#include "Runtime/Bindings/AsyncOperationHandle.h"
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Player/ScreenCapture.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Core/Utilities/UserAuthorizationManager.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/ManagerContext.h"

namespace
{
// The handheld the player reports itself as.
const int kPlatformNumber = 8;
// What scripts read as the platform. It starts as the player's own number and changes only through
// SetReportedPlatform, which puts that number back when given a negative value.
int gReportedPlatform = kPlatformNumber;

struct LanguageCode
{
    // Two letters and the terminating zero, so that an entry can be compared as a C string.
    char code[3];
    int number;
};

// Search order matters: "hr" and "sr" share a number.
const LanguageCode kLanguageCodes[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
    {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
    {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
    {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31},
    {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};
// One above the highest number in the table, 39, so it cannot be mistaken for a listed language.
const int kUnknownLanguage = 40;
}

// Cuts off region and script parts by looking at two characters only: "en-US" gives 10 and
// "zh-Hans" gives 6. The comparison is case-sensitive, so "EN" gives 40, as does a text shorter
// than two characters.
int SystemLanguageFromCode(const std::string& code)
{
    if (code.size() < 2)
        return kUnknownLanguage;
    // Older and newer codes of one language have entries of their own with the same number, such
    // as "iw" and "he" with 17 or "in" and "id" with 20.
    for (const LanguageCode& entry : kLanguageCodes)
        if (code.compare(0, 2, entry.code) == 0)
            return entry.number;
    return kUnknownLanguage;
}

int GetSystemLanguage()
{
    // The static is initialised on the first call, and C++ makes other threads wait for it. A
    // language changed in the system later is not seen until the process starts again.
    static const int s_Language = SystemLanguageFromCode(GetFirstPreferredLanguage());
    return s_Language;
}

std::string MakeWritableFolder(const std::string& folder)
{
    // Tested before joining, so that an unknown folder does not turn into some other path that
    // would then be created.
    if (folder.empty())
        return std::string();
    const std::string path = AppendPathName(folder, "");
    // The path returned is the one just created, so a non-empty result means that creation
    // succeeded.
    return CreateDirectoryWithParents(path) ? path : std::string();
}

void CommitSuicide(int mode)
{
    switch (mode)
    {
    case 0:
        // Printed first, because nothing after the signal can be relied on to run.
        PrintConsole("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        // Raises the signal directly instead of reading through a null pointer, which a compiler
        // may treat as undefined behaviour and drop. The abort after it ends the process if a
        // signal handler returns.
        std::raise(SIGSEGV);
        std::abort();
    case 1:
        // Unlike mode 2, this mode leaves an error in the log before the process ends.
        ErrorString("Intentionally caused fatal error");
        std::abort();
    case 2:
        std::abort();
    default:
        break;
    }
}

namespace
{
// Only sets a flag on the input manager, so the call returns and the script runs on. Without an
// input manager the request is dropped.
void Application_CUSTOM_Quit()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetQuitRequested(true);
}

// Clears the same flag that Quit sets, which withdraws a quit request that has not been acted on
// yet.
void Application_CUSTOM_CancelQuit()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetQuitRequested(false);
}

bool Application_Get_Custom_PropIsPlaying() { return IsWorldPlaying(); }
int Application_Get_Custom_PropPlatform() { return gReportedPlatform; }
bool Application_Get_Custom_PropRunInBackground() { return GetRunInBackground(); }
void Application_Set_Custom_PropRunInBackground(bool value) { SetRunInBackground(value); }
int Application_Get_Custom_PropTargetFrameRate() { return GetTargetFrameRate(); }
void Application_Set_Custom_PropTargetFrameRate(int fps) { SetTargetFrameRate(fps); }
void Application_CUSTOM_CommitSuicide(int mode) { CommitSuicide(mode); }
// Goes through the cached value, so repeated reads do not ask the system again.
int Application_Get_Custom_PropSystemLanguage() { return GetSystemLanguage(); }

int Application_Get_Custom_PropInternetReachability() { return GetInternetReachability(); }

// The root of the shipped content: a bundle at /apps/Game.app gives /apps/Game.app/Data, and the
// streaming assets lie in Raw below it. Neither folder is created here, unlike the writable ones.
std::string DataPath() { return AppendPathName(GetApplicationBundlePath(), "Data"); }

ScriptingStringPtr Application_Get_Custom_PropDataPath() { return CreateScriptingStringFromStdString(DataPath()); }

ScriptingStringPtr Application_Get_Custom_PropStreamingAssetsPath()
{
    return CreateScriptingStringFromStdString(AppendPathName(DataPath(), "Raw"));
}

// Reading the property creates the folder when it is missing, so a script can write there at once.
// An empty result means there is no such folder or it could not be made.
ScriptingStringPtr Application_Get_Custom_PropPersistentDataPath()
{
    return CreateScriptingStringFromStdString(MakeWritableFolder(GetUserDocumentsDirectory()));
}

// Works like the persistent path, but below the caches folder.
ScriptingStringPtr Application_Get_Custom_PropTemporaryCachePath()
{
    return CreateScriptingStringFromStdString(MakeWritableFolder(GetUserCachesDirectory()));
}

// Without player settings the script gets an empty string, not null; the absolute URL below does
// the same.
ScriptingStringPtr Application_Get_Custom_PropSrcValue()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return CreateScriptingStringFromStdString(settings != nullptr ? settings->srcValue : std::string());
}

ScriptingStringPtr Application_Get_Custom_PropAbsoluteURL()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return CreateScriptingStringFromStdString(settings != nullptr ? settings->absoluteURL : std::string());
}

int Application_CUSTOM_GetBuildNorvaVersion()
{
    BuildSettings* build = GetBuildSettingsPtr();
    // Zero stands for missing build settings.
    return build != nullptr ? build->GetIntVersion() : 0;
}

// The picture is only queued here, so the file need not exist when the call returns.
void Application_CUSTOM_CaptureScreenshot(ICallString fileName, int superSize) { QueueScreenshot(fileName.ToUTF8(), superSize); }

void Application_CUSTOM_OpenURL(ICallString url) { OpenURLWithSystem(url.ToUTF8(), false); }

void Application_CUSTOM_Internal_ExternalCall(ICallString script)
{
    // The script text is logged and not run. It is passed as an argument to the format, so percent
    // signs inside it are printed as they are.
    LogInfoString(FormatString("External Call: %s", script.ToUTF8().c_str()));
}

// Hands a log entry to Application.CallLogCallback while the script runtime runs.
void ForwardLogToScripts(const char* message, const char* stackTrace, LogType type)
{
    // Log entries can arrive while there is no scripting manager or before its callback method is
    // known; those are not forwarded.
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || manager->GetCommonClasses().callLogCallback.method == nullptr)
        return;
    // An entry may come from a native thread that Mono does not know. Such a thread has no current
    // domain and must be attached before it can run managed code.
    if (mono_domain_get() == nullptr)
        mono_thread_attach(mono_get_root_domain());
    ScriptingInvocation invocation(manager->GetCommonClasses().callLogCallback);
    // The order message, stack trace, type has to match the parameters of the managed callback.
    invocation.arguments.AddString(message);
    invocation.arguments.AddString(stackTrace);
    invocation.arguments.AddInt(static_cast<int>(type));
    invocation.Invoke();
}

void Application_CUSTOM_SetLogCallbackDefined(bool defined, bool threaded)
{
    // A null callback takes the hook out, so that log entries no longer reach managed code.
    SetScriptLogCallback(defined ? &ForwardLogToScripts : nullptr, threaded);
}

// A request waiting for the answers of the platform's capture prompts.
class UserAuthorizationOperation : public AsyncOperation
{
public:
    // Takes the number of prompts that will be answered; 0 makes an operation that is done from
    // the start.
    explicit UserAuthorizationOperation(int kinds)
        : m_Remaining(kinds)
    {
    }
    bool IsDone() override { return m_Remaining == 0; }
    // Jumps from 0 to 1 with the last answer; one answer out of two still reads as 0.
    float GetProgress() override { return m_Remaining == 0 ? 1.0f : 0.0f; }
    // Called once for each answered prompt. The guard keeps a surplus answer from taking the count
    // below zero, where IsDone would never become true.
    void Answer()
    {
        if (m_Remaining > 0)
            --m_Remaining;
    }

private:
    int m_Remaining;
};

// The user's decision is ignored: a refusal also counts as an answer, so the operation ends either
// way. Scripts learn the outcome from HasUserAuthorization.
void AnswerCapturePrompt(void* operation, bool) { static_cast<UserAuthorizationOperation*>(operation)->Answer(); }

// This and the next function are stored with the pending request, so the authorization manager can
// resume the waiting coroutine and drop its reference knowing only an untyped pointer.
void CompletePendingAuthorization(void* operation) { static_cast<AsyncOperation*>(operation)->InvokeCoroutine(); }

void ReleasePendingAuthorization(void* operation) { static_cast<AsyncOperation*>(operation)->Release(); }

// Tries the cheapest answer first: a platform hook takes over entirely, a second request is
// refused while one is pending, and an access already granted needs no prompt. Only then is a new
// operation made and the user asked. Each path returns a handle.
ScriptingObjectPtr Application_CUSTOM_RequestUserAuthorization(int mode)
{
    UserAuthorizationManager& authorization = GetUserAuthorizationManager();
    ScriptingClassPtr handleClass = GetScriptingManager().GetCommonClasses().asyncOperation;
    // The platform asks the user itself where its shell is built.
    if (PlatformAuthorizationHooks& platform = PlatformAuthorizationHooksSlot().Table(); platform.requestAuthorization)
        return CreateOperationHandle(handleClass, platform.requestAuthorization(mode));
    // The manager holds one pending request at a time. The refused call gets a handle with no
    // operation behind it, and the first request goes on undisturbed.
    if (authorization.HasPendingOperation())
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return CreateOperationHandle(handleClass, nullptr);
    }
    // With nothing to wait for, the operation is complete at once, so a script can yield on the
    // handle as usual.
    if (authorization.HasUserAuthorization(mode))
        return CreateOperationHandle(handleClass, new UserAuthorizationOperation(0));

    // Counts the prompts the loop below will send: both kinds give 2, the camera alone gives 1.
    // The two must stay in step, because an operation expecting more answers than there are
    // prompts would never finish.
    const int kinds = ((mode & kUserAuthorizationWebCam) != 0 ? 1 : 0) + ((mode & kUserAuthorizationMicrophone) != 0 ? 1 : 0);
    UserAuthorizationOperation* operation = new UserAuthorizationOperation(kinds);
    // This reference belongs to the pending request and is given back through
    // ReleasePendingAuthorization. It also keeps the operation alive for the prompt callbacks,
    // which hold only a raw pointer.
    operation->Retain();
    // Registered before the first prompt goes out, so an answer that comes immediately finds the
    // request in place.
    authorization.SetPendingRequest(mode, {operation, &CompletePendingAuthorization, &ReleasePendingAuthorization});
    for (int kind : {kUserAuthorizationWebCam, kUserAuthorizationMicrophone})
        if ((mode & kind) != 0)
            RequestCaptureAccess(kind, &AnswerCapturePrompt, operation);
    return CreateOperationHandle(handleClass, operation);
}

bool Application_CUSTOM_HasUserAuthorization(int mode) { return HasUserAuthorization(mode); }

// Passes a reply to the manager, which holds the pending request; the operation made above is not
// touched directly here.
void Application_CUSTOM_ReplyToUserAuthorizationRequest(bool reply, bool remember)
{
    GetUserAuthorizationManager().ReplyToRequest(reply, remember);
}

int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal() { return GetUserAuthorizationManager().GetRequestMode(); }

// Each entry ties a managed name to a function above, and Mono does not verify that the parameters
// agree. A change to either signature therefore needs the same change on the other side.
const InternalCallEntry kApplicationPlatformInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Application::Quit", Application_CUSTOM_Quit),
    NORVA_BINDING("NorvaEngine.Application::CancelQuit", Application_CUSTOM_CancelQuit),
    NORVA_BINDING("NorvaEngine.Application::get_isPlaying", Application_Get_Custom_PropIsPlaying),
    NORVA_BINDING("NorvaEngine.Application::get_platform", Application_Get_Custom_PropPlatform),
    NORVA_BINDING("NorvaEngine.Application::get_runInBackground", Application_Get_Custom_PropRunInBackground),
    NORVA_BINDING("NorvaEngine.Application::set_runInBackground", Application_Set_Custom_PropRunInBackground),
    NORVA_BINDING("NorvaEngine.Application::get_targetFrameRate", Application_Get_Custom_PropTargetFrameRate),
    NORVA_BINDING("NorvaEngine.Application::set_targetFrameRate", Application_Set_Custom_PropTargetFrameRate),
    NORVA_BINDING("NorvaEngine.Application::CommitSuicide", Application_CUSTOM_CommitSuicide),
    NORVA_BINDING("NorvaEngine.Application::get_systemLanguage", Application_Get_Custom_PropSystemLanguage),
    NORVA_BINDING("NorvaEngine.Application::get_internetReachability", Application_Get_Custom_PropInternetReachability),
    NORVA_BINDING("NorvaEngine.Application::get_dataPath", Application_Get_Custom_PropDataPath),
    NORVA_BINDING("NorvaEngine.Application::get_streamingAssetsPath", Application_Get_Custom_PropStreamingAssetsPath),
    NORVA_BINDING("NorvaEngine.Application::get_persistentDataPath", Application_Get_Custom_PropPersistentDataPath),
    NORVA_BINDING("NorvaEngine.Application::get_temporaryCachePath", Application_Get_Custom_PropTemporaryCachePath),
    NORVA_BINDING("NorvaEngine.Application::get_srcValue", Application_Get_Custom_PropSrcValue),
    NORVA_BINDING("NorvaEngine.Application::get_absoluteURL", Application_Get_Custom_PropAbsoluteURL),
    NORVA_BINDING("NorvaEngine.Application::GetBuildNorvaVersion", Application_CUSTOM_GetBuildNorvaVersion),
    NORVA_BINDING("NorvaEngine.Application::CaptureScreenshot", Application_CUSTOM_CaptureScreenshot),
    NORVA_BINDING("NorvaEngine.Application::OpenURL", Application_CUSTOM_OpenURL),
    NORVA_BINDING("NorvaEngine.Application::Internal_ExternalCall", Application_CUSTOM_Internal_ExternalCall),
    NORVA_BINDING("NorvaEngine.Application::SetLogCallbackDefined", Application_CUSTOM_SetLogCallbackDefined),
    NORVA_BINDING("NorvaEngine.Application::RequestUserAuthorization", Application_CUSTOM_RequestUserAuthorization),
    NORVA_BINDING("NorvaEngine.Application::HasUserAuthorization", Application_CUSTOM_HasUserAuthorization),
    NORVA_BINDING("NorvaEngine.Application::ReplyToUserAuthorizationRequest", Application_CUSTOM_ReplyToUserAuthorizationRequest),
    NORVA_BINDING("NorvaEngine.Application::GetUserAuthorizationRequestMode_Internal",
                  Application_CUSTOM_GetUserAuthorizationRequestMode_Internal),
};

const ModuleDescription kApplicationPlatformBindingsModule = {
    .name = "applicationplatformbindings",
    .internalCalls = kApplicationPlatformInternalCalls,
};
}

// Hands the module description to the registry; it stands outside the unnamed namespace, while the
// table and functions it leads to stay private to this file.
NORVA_REGISTER_MODULE(NorvaBindingsApplicationPlatform, kApplicationPlatformBindingsModule)

void SetReportedPlatform(int platform) { gReportedPlatform = platform < 0 ? kPlatformNumber : platform; }
