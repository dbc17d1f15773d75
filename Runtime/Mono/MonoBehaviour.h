// MonoBehaviour (class 114): the engine object behind every script component and
// script asset. It owns the managed instance of its script class, shares the
// class's method cache, joins the update managers for the messages the script
// has, sends the life-cycle messages in order, runs coroutines and takes calls
// by name.
#pragma once

#include <cstdint>
#include <string>
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Mono/ScriptUpdateDispatch.h"
#include "Runtime/Scene/BehaviourManager.h"

class MonoScriptCache;
struct MessageReceiver;

class MonoBehaviour : public Behaviour
{
    DECLARE_ENGINE_CLASS(MonoBehaviour, Behaviour)

public:
    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    // Leaves every list and releases the cache.
    int ReleaseMainThreadResources() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool IsScriptComponent() const override { return true; }
    bool LayoutVariesPerObject() const override { return true; }
    DECLARE_OBJECT_SERIALIZE()

    uint32_t CalculateSupportedMessages() override;
    void WillDestroyComponent() override;
    // Stops the coroutines, then leaves the managers.
    void Deactivate(int operation) override;

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The script asset and the managed instance. A given instance is connected
    // as it is; otherwise a new one is made and its default constructor run.
    void SetScript(const PPtr<MonoScript>& script, ScriptingObjectPtr instance = nullptr);
    void SetScriptClass(ScriptingClassPtr klass, ScriptingObjectPtr instance = nullptr);
    PPtr<MonoScript> GetScript() const { return m_Script; }
    void ReleaseInstance();
    void CopyScriptFrom(MonoBehaviour& other);
    void ResetAndAwake();
    // Calls the script's "Reset" unless the world is playing.
    void ResetScript();

    ScriptingClassPtr GetScriptClass() const;
    int GetScriptType() const;
    // The component types the class's required-component annotations name (null
    // entries kept), or null when there are none.
    static ScriptingArrayPtr GetRequiredComponentTypes(ScriptingClassPtr klass);
    ScriptingArrayPtr GetRequiredComponentTypes() const;
    // Script assets about to be unloaded get OnDisable and OnDisableINTERNAL;
    // false when the instance died in them.
    bool CallDisableForUnload();
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingObjectPtr GetInstance() const { return static_cast<ScriptingObjectPtr>(GetCachedScriptingObject()); }
    bool DidAwake() const { return m_DidAwake != 0; }
    bool DidStart() const { return m_DidStart != 0; }
    bool IsDestroying() const { return m_IsDestroying != 0; }

    // Calls by method: true when nothing was raised (a failed check counts as success).
    bool CallMethod(const ScriptingMethod& method);
    // An instance method of that name in the script class or its bases, any parameter count.
    ScriptingMethod FindMethod(const char* name) const;
    // FindMethod's result for a message, looked up once per class (null: no instance or class).
    const MessageReceiver* FindMessageReceiver(const char* name) const;
    // Calls a message receiver as InvokeMethodOrCoroutine does.
    void InvokeMessageReceiver(const MessageReceiver& receiver, ScriptingObjectPtr argument);
    // A parameterless method (static or instance) of that name; false when there is none.
    bool CallNamedMethod(const char* name);
    // The method with zero or one argument matched to its parameter (see the source).
    ScriptingObjectPtr InvokeMethodWithArgument(const ScriptingMethod& method, ScriptingObjectPtr argument,
                                                ScriptingExceptionPtr* exception);
    // The call above; a returned enumerator becomes a coroutine of this behaviour.
    Coroutine* InvokeMethodOrCoroutine(const ScriptingMethod& method, ScriptingObjectPtr argument);
    void RenderObject();
    // The camera's image filter callback: OnRenderImage(source, destination).
    void RenderImageFilter(Object* source, Object* destination);

    // The handler pair registered for every engine message of class 114.
    static void HandleEngineMessage(void* receiver, int messageID, MessageArgs& args);
    static bool CanHandleEngineMessage(void* receiver, int messageID, MessageArgs& args);

    // Coroutines.
    Coroutine* CreateCoroutine(ScriptingObjectPtr enumerator, const ScriptingMethod& method);
    Coroutine* StartCoroutineByName(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineManaged(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    Coroutine* TryStartCoroutine(const ScriptingMethod& method, ScriptingObjectPtr returned);
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutineByHandle(Coroutine* coroutine);
    void StopAllCoroutines();
    CoroutineListNode& GetActiveCoroutines() { return m_ActiveCoroutines; }

    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }
    // One OnGUI call of the GUI event under way, between the scripts' BeginGUI and
    // EndGUI. False without an instance or OnGUI, and after an exception (which
    // the scripts' GUI either takes, as when leaving the pass early, or which is
    // logged here); the caller then resets its clip stack.
    bool RunOnGUI(int layoutMode, int skinMode);

    // Start (and Main) once; the delayed call of AddToManager, also run on demand.
    static void DelayedStartCall(Object* object, void* userData);
    void CallDelayedStart();

    // An update call of the index (kScriptUpdate, kScriptLateUpdate or kScriptFixedUpdate)
    // up to the call itself: the delayed Start, then the checks. Answers the update
    // dispatcher's slot of the method for the caller to call, or -1 when nothing is
    // left to call (the call is skipped, or made here because the method has no slot).
    int PrepareDispatchedUpdate(int index);

private:
    bool IsInstanceAlive() const;
    void RebuildInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance);
    void SetClassAndRebuild(ScriptingClassPtr klass, ScriptingObjectPtr instance);
    void CheckMissingScript();
    // " (game object 'NAME', script class 'CLASS' of 'ASSEMBLY')" for the missing-script warning.
    std::string MissingScriptDetails() const;
    void ReleaseScriptCache();
    void CallAwake();
    void CallUpdateMethod(int index);
    // What an update call runs before the call; false when the call is skipped.
    bool ReadyForUpdateCall(int index);
    void InvokeUpdateMethod(int index);
    // Gives back the update dispatcher's slots of the instance.
    void ReleaseUpdateSlots();
    // Hands OnRenderImage to the game object's camera, when there is one.
    void AttachImageFilter();
    void UnlinkManagerNodes();
    bool HasMethod(int index) const;
    const ScriptingMethod& Method(int index) const;

    PPtr<MonoScript> m_Script;
    std::string m_Name;
    MonoScriptCache* m_ScriptCache;
    const ScriptingMethod* m_Methods; // the cache's table once the instance is built
    CoroutineListNode m_ActiveCoroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    // The update dispatcher's slots of the update methods, by index, for the instance
    // they were made for; kUpdateSlotUnresolved until first asked.
    int m_UpdateSlots[3];
    ScriptingObjectPtr m_UpdateSlotsInstance;
    uint8_t m_DidAwake;
    uint8_t m_DidStart;
    uint8_t m_UseGUILayout;
    uint8_t m_IsDestroying;
};

// An exception raised by GUI code (OnGUI or a window function) goes to the
// scripts' GUIUtility.EndGUIFromException; when that does not take it (as it
// takes the one that leaves a pass early) it is logged with the context given.
void HandleGUIException(ScriptingExceptionPtr exception, int contextInstanceID);

// Provider "gui": a behaviour whose script has OnGUI is in the GUI manager's
// list while it is in the update managers.
struct GUIBehaviourHooks
{
    void (*add)(MonoBehaviour& behaviour) = nullptr;
    void (*remove)(MonoBehaviour& behaviour) = nullptr;
};
HookSlot<GUIBehaviourHooks>& GUIBehaviourHooksSlot();

// Class 114's post-initialisation: the engine-message handler pair and two field renames.
void PostInitializeClass_MonoBehaviour();
// The script component behind an object, or null.
MonoBehaviour* AsMonoBehaviour(Object* object);
// Execution order of a script component's script asset (0 without one); installed for the load queue.
int GetScriptComponentExecutionOrder(Object& scriptComponent);

// Provider "physics2d": the Collision2D a script's 2D collision message receives,
// made from the message's record once per script method called.
struct Collision2DMessageHooks
{
    ScriptingObjectPtr (*createCollision2D)(const void* record) = nullptr;
};
HookSlot<Collision2DMessageHooks>& Collision2DMessageHooksSlot();

// Provider "imagefilters": the camera of a script's game object runs the
// script's OnRenderImage as an image filter while the script is enabled.
struct ImageFilterHooks
{
    void (*add)(Object& camera, MonoBehaviour& behaviour, bool transformsToLDR, bool opaque) = nullptr;
    void (*remove)(Object& camera, MonoBehaviour& behaviour) = nullptr;
};
HookSlot<ImageFilterHooks>& ImageFilterHooksSlot();
