// The frame's calls into scripts on behalf of native code.
#include "Classes/ScriptCallbacks.h"

#include <atomic>
#include "Classes/Norva/DisplayManager.h"
#include "Classes/UserAuthorization.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/GameObjectMessages.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Scene/TransformPathLookups.h"

namespace
{
// Set by whichever thread the application callback runs on; read and cleared on the main thread.
enum PendingCallback
{
    // The values index s_Pending and, up to the authorization, kManagedCallbacks as well. A new
    // managed callback therefore goes before kAuthorizationFinished and at the same place in the
    // table. This order is also the order of the calls within one frame.
    kDisplaysUpdated,
    kBannerClicked,
    kBannerLoaded,
    kInterstitialLoaded,
    kAuthorizationFinished,
    kPendingCallbackCount
};
// Static storage starts each flag false. A flag keeps no count: two clicks marked before one
// dispatch give a single managed call.
std::atomic<bool> s_Pending[kPendingCallbackCount];

struct ManagedCallback
{
    const char* className;
    const char* methodName;
};
const ManagedCallback kManagedCallbacks[] = {
    {"Display", "FireDisplaysUpdated"},
    {"ADBannerView", "FireBannerWasClicked"},
    {"ADBannerView", "FireBannerWasLoaded"},
    {"ADInterstitialAd", "FireInterstitialWasLoaded"},
};
// Only the number of entries is checked here; their order has to be matched to the enum by hand.
static_assert(sizeof(kManagedCallbacks) / sizeof(kManagedCallbacks[0]) == kAuthorizationFinished,
              "one managed callback per flag before the authorization");

bool ScriptsRunning()
{
    // The manager can exist before its engine assembly is loaded, and a static call needs both.
    const MonoManager* scripts = GetMonoManagerPtr();
    return scripts != nullptr && scripts->GetAssemblyImage(MonoManager::kEngineAssembly) != nullptr;
}
}

void DeliverScriptMessage(const QueuedScriptMessage& message, void*)
{
    Transform* found = FindActiveTransformWithPath(message.objectName());
    // The lookup yields a transform, while messages are sent to the game object that holds it;
    // either one missing ends in the same console line, and the message is dropped.
    GameObject* target = found != nullptr ? found->GetGameObjectPtr() : nullptr;
    if (target == nullptr)
    {
        PrintConsole("SendMessage: object %s not found!\n", message.objectName());
        return;
    }
    ScriptingStringPtr text = CreateScriptingStringWithLength(message.text(), int(message.textLength()));
    // The activity test comes first, so an inactive object gets no call and is reported as having
    // no receiver.
    const bool received =
        target->IsActive() && SendMessageToGameObject(*target, message.methodName(), reinterpret_cast<ScriptingObjectPtr>(text));
    if (!received)
        PrintConsole("SendMessage: object %s does not have receiver for function %s!\n", message.objectName(),
                     message.methodName());
}

void DispatchScriptMessages() { ScriptMessageQueue::Get().Deliver(&DeliverScriptMessage, nullptr); }

void MarkDisplaysUpdated() { s_Pending[kDisplaysUpdated].store(true); }
void MarkBannerClicked() { s_Pending[kBannerClicked].store(true); }
void MarkBannerLoaded() { s_Pending[kBannerLoaded].store(true); }
void MarkInterstitialLoaded() { s_Pending[kInterstitialLoaded].store(true); }
void MarkAuthorizationFinished() { s_Pending[kAuthorizationFinished].store(true); }

void DispatchPendingScriptCallbacks()
{
    // The exchange stands before the check on purpose: a flag raised while scripts are not running
    // is cleared too, so its callback is dropped rather than kept for later.
    for (int i = 0; i < kAuthorizationFinished; ++i)
        if (s_Pending[i].exchange(false) && ScriptsRunning())
            CallStaticMethod(kManagedCallbacks[i].className, kManagedCallbacks[i].methodName, nullptr);
    // Taken and cleared in one step: an answer arriving meanwhile raises it for the next frame.
    if (s_Pending[kAuthorizationFinished].exchange(false))
        CompleteUserAuthorizationRequest();
}

void UpdateDisplayList()
{
    // Raised ahead of the early return, so the next dispatch still sees a display change when the
    // list could not be rebuilt here.
    MarkDisplaysUpdated();
    if (!ScriptsRunning() || !DisplayManager::Exists())
        return;
    const std::vector<NorvaScreen*> screens = DisplayManager::Instance().availableScreens();
    // Each element is pointer-sized and holds the screen's address, not a copy of the screen; two
    // screens give an array of length 2.
    ScriptingArrayPtr handles =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().intPtr, sizeof(void*), int(screens.size()));
    for (size_t i = 0; i < screens.size(); ++i)
        SetScriptingArrayElementPtr(handles, int(i), screens[i]);
    ScriptingArguments arguments;
    arguments.AddArray(handles);
    CallStaticMethod(GetScriptingManager().GetCommonClasses().display, "RecreateDisplayList", &arguments);
}
