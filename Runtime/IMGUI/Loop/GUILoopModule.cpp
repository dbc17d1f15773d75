// The GUI's side of the player loop and of the script components (module
// "gui"): behaviours whose script has OnGUI join the GUI manager, the frame
// hands it the queued input events and the repaint, and the input manager asks
// it for a modal window.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/State/GUIManager.h"
#include "Runtime/IMGUI/State/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Settings/BuiltinResourceManager.h"

namespace
{
const char* const kDependencies[] = {"guistate", "playerloop"};

// The GUI manager's view of one script component.
class ScriptGUIBehaviour final : public GUIBehaviour
{
public:
    explicit ScriptGUIBehaviour(MonoBehaviour& behaviour)
        : m_Behaviour(behaviour)
    {
    }
    bool UsesGUILayout() const override { return m_Behaviour.GetUseGUILayout(); }

protected:
    bool OnGUI(bool layout) override { return m_Behaviour.RunOnGUI(layout ? 1 : 0, 0); }

private:
    MonoBehaviour& m_Behaviour;
};

std::unordered_map<const MonoBehaviour*, std::unique_ptr<ScriptGUIBehaviour>> g_ScriptBehaviours;

void AddScriptBehaviour(MonoBehaviour& behaviour)
{
    GUIManager* manager = GetGUIManager();
    if (manager == nullptr)
        return;
    std::unique_ptr<ScriptGUIBehaviour>& entry = g_ScriptBehaviours[&behaviour];
    if (!entry)
        entry = std::make_unique<ScriptGUIBehaviour>(behaviour);
    manager->AddGUIBehaviour(*entry);
}

// The entry goes with the behaviour; a dispatch under way skips it from then
// on. The scripts drop its layout tree, which would otherwise stay for the run.
void RemoveScriptBehaviour(MonoBehaviour& behaviour)
{
    if (g_ScriptBehaviours.erase(&behaviour) == 0)
        return;
    ScriptingManager* scripting = GetScriptingManagerPtr();
    if (scripting == nullptr || scripting->GetCommonClasses().forgetGUILayoutCache.method == nullptr)
        return;
    ScriptingInvocation forget(scripting->GetCommonClasses().forgetGUILayoutCache);
    forget.arguments.AddInt(behaviour.GetInstanceID());
    forget.Invoke();
}

GUIFrameInput FrameInput()
{
    GUIFrameInput frame;
    if (const TimeManager* time = GetTimeManagerPtr())
        frame.realTime = static_cast<float>(time->GetRealtime());
    if (const ScreenManager* screen = GetScreenManagerPtr())
        frame.cursorLocked = screen->GetLockCursor();
    return frame;
}

void FeedInputEvents()
{
    if (GUIManager* manager = GetGUIManager())
        manager->ProcessInputEvents(FrameInput());
}

bool GetMouseUsed()
{
    GUIManager* manager = GetGUIManager();
    return manager != nullptr && manager->GetMouseUsed();
}

void Repaint()
{
    if (GUIManager* manager = GetGUIManager())
        manager->Repaint(FrameInput());
}

bool AnyModalWindow()
{
    GUIState* state = FindGUIState();
    if (state != nullptr && ::HasModalWindow(*state))
        return true;
    GUIManager* manager = GetGUIManager();
    GUIWindowList* windows = manager != nullptr ? manager->GetWindows() : nullptr;
    return windows != nullptr && windows->modalWindow != nullptr;
}

void MakeMasterEventCurrent()
{
    ScriptingManager* scripting = GetScriptingManagerPtr();
    if (scripting == nullptr)
        return;
    ScriptingInvocation invocation(scripting->GetCommonClasses().makeMasterEventCurrent);
    invocation.Invoke();
}

// Builtin skin 0 is the game skin of the builtin resources; null, and nothing
// logged, when the data's resource file has none (the scripts then use a skin
// of default styles). No other index has a skin.
ScriptingObjectPtr GUIUtility_GetBuiltinSkin(int32_t index)
{
    static const char kGameSkin[] = "GameSkin/GameSkin.guiskin";
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (index != 0 || !resources.HasResourceFile())
        return nullptr;
    const std::vector<BuiltinResourceManager::Entry>& entries = resources.GetEntries();
    const auto entry = std::find_if(entries.begin(), entries.end(), [](const BuiltinResourceManager::Entry& e) {
        return e.classID == kClassMonoBehaviour && e.name == kGameSkin;
    });
    if (entry == entries.end() || !IsObjectAvailable(entry->instanceID))
        return nullptr;
    Object* skin = resources.GetResource(kClassMonoBehaviour, kGameSkin);
    return skin != nullptr ? ObjectToScriptingObject(skin) : nullptr;
}

ScriptingObjectPtr GUIUtility_GetDefaultSkin(int32_t /*skinMode*/) { return GUIUtility_GetBuiltinSkin(0); }

const InternalCallEntry kGUIInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.GUIUtility::Internal_GetDefaultSkin", GUIUtility_GetDefaultSkin),
    NORVA_BINDING("NorvaEngine.GUIUtility::Internal_GetBuiltinSkin", GUIUtility_GetBuiltinSkin),
};

void FillGUIHooks()
{
    GuiLoopHooksSlot().Fill({.feedInputEvents = &FeedInputEvents, .getMouseUsed = &GetMouseUsed, .repaint = &Repaint});
    GUIBehaviourHooksSlot().Fill({.add = &AddScriptBehaviour, .remove = &RemoveScriptBehaviour});
    GUIScriptHooksSlot().Fill({.makeMasterEventCurrent = &MakeMasterEventCurrent});
    HasModalWindowSlot().Fill(&AnyModalWindow);
}

void ClearGUIHooks()
{
    GuiLoopHooksSlot().Clear();
    GUIBehaviourHooksSlot().Clear();
    GUIScriptHooksSlot().Clear();
    HasModalWindowSlot().Clear();
    g_ScriptBehaviours.clear();
}

const HookSlotAccessor kFilledHooks[] = {&FilledHook<&GuiLoopHooksSlot>, &FilledHook<&GUIBehaviourHooksSlot>,
                                         &FilledHook<&GUIScriptHooksSlot>, &FilledHook<&HasModalWindowSlot>};

const ModuleDescription kGUIModule = {
    .name = "gui",
    .dependencies = kDependencies,
    .internalCalls = kGUIInternalCalls,
    .initialize = &FillGUIHooks,
    .cleanup = &ClearGUIHooks,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaGUILoop, kGUIModule)
