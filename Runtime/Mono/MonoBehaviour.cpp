// MonoBehaviour: the managed instance, the life-cycle messages and the update
// calls, the serialized form, and every call by method or by name.
#include "Runtime/Mono/MonoBehaviour.h"

#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/MonoScriptCache/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldSerialization.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptUpdateDispatch.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/ChangeEpochs.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Serialization/FieldNameConversion.h"

// Tables of functions that may be absent. Each entry used in this file is tested for null first,
// so without it the feature is skipped and the behaviour still works.
NORVA_DEFINE_HOOK_SLOT(Collision2DMessageHooksSlot, Collision2DMessageHooks, "Collision2DMessageHooks", "physics2d")
NORVA_DEFINE_HOOK_SLOT(ImageFilterHooksSlot, ImageFilterHooks, "ImageFilterHooks", "imagefilters")
NORVA_DEFINE_HOOK_SLOT(GUIBehaviourHooksSlot, GUIBehaviourHooks, "GUIBehaviourHooks", "gui")

namespace
{
constexpr int kClassIDCamera = 20;

Object* CameraOf(MonoBehaviour& behaviour)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponentExactType(kClassIDCamera) : nullptr;
}
}

namespace
{
// Runtime type codes of method parameters.
enum ParameterTypeCode : int
{
    // These are the element type codes of the CLI metadata format, as Mono reports them, so they
    // must not be renumbered. InvokeMethodWithArgument also relies on their order: 2 to 13 spans
    // the primitive types from boolean to double.
    kTypeVoid = 1,
    kTypeBoolean = 2,
    kTypeInt32 = 8,
    kTypeSingle = 12,
    kTypeDouble = 13,
    kTypeString = 14,
    kTypeValueType = 17,
    kTypeClass = 18,
    kTypeObject = 28,
};

// Method() returns a reference, so a missing method needs an object that outlives the call.
const ScriptingMethod kNullMethod;

// After a call into a script: whether the instance still has its engine object.
// A script may destroy its own component; nothing of it may be touched then.
bool IsAlive(ScriptingObjectPtr instance) { return instance != nullptr && GetScriptingWrapperNativePointer(instance) != nullptr; }

DelayedCallManager* FindDelayedCallManager()
{
    return static_cast<DelayedCallManager*>(GetManagerFromContext(kDelayedCallManager));
}

int TypeCodeOfClass(ScriptingClassPtr klass) { return GetScriptingTypeCode(GetScriptingClassType(klass)); }

// Null while there is no scripting manager; callers treat that like a missing managed helper.
const CommonScriptingClasses* CommonClasses()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}
}

MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_ScriptCache(nullptr)
    , m_Methods(nullptr)
    , m_UpdateNode(this)
    , m_FixedUpdateNode(this)
    , m_LateUpdateNode(this)
    , m_UpdateSlots{kUpdateSlotUnresolved, kUpdateSlotUnresolved, kUpdateSlotUnresolved}
    , m_UpdateSlotsInstance(nullptr)
    , m_DidAwake(0)
    , m_DidStart(0)
    , m_UseGUILayout(1)
    , m_IsDestroying(0)
{
    // An empty ring points at its own head. The destructor's loop recognises the end of the list
    // by that address, not by null.
    m_ActiveCoroutines.prev = m_ActiveCoroutines.next = &m_ActiveCoroutines;
}

MonoBehaviour::~MonoBehaviour()
{
    // The object-creation lock is held by the deletion.
    ReleaseUpdateSlots();
    SetCachedScriptingObject(nullptr);
    m_Methods = nullptr;
    ReleaseScriptCache();
    StopAllCoroutines();
    UnlinkManagerNodes();
    // Takes whatever StopAllCoroutines left linked, always from the head. Each Detach has to
    // unlink its node, or this loop would not end.
    while (m_ActiveCoroutines.next != &m_ActiveCoroutines)
        static_cast<Coroutine*>(m_ActiveCoroutines.next)->Detach();
}

// Does part of the destructor's work early. The destructor repeats both steps, so they must
// tolerate nodes that are already unlinked and a cache that is already released.
int MonoBehaviour::ReleaseMainThreadResources()
{
    UnlinkManagerNodes();
    ReleaseScriptCache();
    return 1;
}

void MonoBehaviour::UnlinkManagerNodes()
{
    BaseBehaviourManager::RemoveBehaviour(m_UpdateNode);
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
    BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
    // Asked even when the cache is gone: the GUI list may still hold this behaviour.
    if (void (*remove)(MonoBehaviour&) = GUIBehaviourHooksSlot().Table().remove)
        remove(*this);
}

void MonoBehaviour::ReleaseScriptCache()
{
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    m_ScriptCache = nullptr;
}

bool MonoBehaviour::IsInstanceAlive() const { return IsAlive(GetInstance()); }

// Inline: the update calls ask at every call, and every caller is in this file.
inline bool MonoBehaviour::HasMethod(int index) const
{
    // Both pointers are tested because ReleaseMainThreadResources drops the cache and leaves
    // m_Methods set, although the array it points to belongs to that cache.
    return m_Methods != nullptr && m_ScriptCache != nullptr && m_ScriptCache->HasMethod(index);
}

// The reference points into the cache's method array, so it must not be used after a script call
// that may have destroyed or rebuilt this behaviour, unless that was checked.
const ScriptingMethod& MonoBehaviour::Method(int index) const { return HasMethod(index) ? m_Methods[index] : kNullMethod; }

const char* MonoBehaviour::GetName() const
{
    if (GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    // On a component the name is the game object's, so setting it renames the object for all its
    // components. m_Name serves behaviours without a game object.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

// ---- Script and instance ----

ScriptingClassPtr MonoBehaviour::GetScriptClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr; }

int MonoBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

ScriptingArrayPtr MonoBehaviour::GetRequiredComponentTypes(ScriptingClassPtr klass)
{
    const CommonScriptingClasses* common = CommonClasses();
    // Without a class or the managed helper the answer is null, not an empty array.
    if (klass == nullptr || common == nullptr || common->getRequiredComponents.IsNull())
        return nullptr;
    ScriptingInvocation invocation(common->getRequiredComponents);
    invocation.arguments.AddObject(GetScriptingTypeObject(klass));
    return reinterpret_cast<ScriptingArrayPtr>(invocation.Invoke());
}

ScriptingArrayPtr MonoBehaviour::GetRequiredComponentTypes() const { return GetRequiredComponentTypes(GetScriptClass()); }

// Returns whether the instance still has its engine object, and true when there was no script or
// instance to ask. Only the two script types that AwakeFromLoad treats as assets are called here;
// other behaviours get OnDisable from RemoveFromManager.
bool MonoBehaviour::CallDisableForUnload()
{
    ScriptingObjectPtr instance = GetInstance();
    if (m_Script.Resolve() == nullptr || instance == nullptr)
        return true;
    const int type = GetScriptType();
    if (type != kScriptTypeScriptableObjectDerived && type != kScriptTypeValid)
        return IsAlive(instance);
    if (HasMethod(kScriptOnDisable))
        CallMethod(Method(kScriptOnDisable));
    // The liveness test comes first: if OnDisable destroyed this object, HasMethod would already
    // read freed members.
    if (IsAlive(instance) && HasMethod(kScriptOnDisableINTERNAL))
        CallMethod(Method(kScriptOnDisableINTERNAL));
    return IsAlive(instance);
}

std::string MonoBehaviour::GetScriptClassName() const
{
    // The script asset is asked first because it can still name a class that failed to load. The
    // cached class serves behaviours that were set up from a class alone.
    if (MonoScript* script = m_Script.Resolve())
        return script->GetScriptClassName();
    if (ScriptingClassPtr klass = GetScriptClass())
        return GetScriptingClassName(klass);
    return std::string();
}

std::string MonoBehaviour::GetScriptFullClassName() const
{
    if (MonoScript* script = m_Script.Resolve())
        return script->GetScriptFullClassName();
    if (ScriptingClassPtr klass = GetScriptClass())
    {
        const std::string nameSpace = GetScriptingClassNamespace(klass);
        // Class Door in namespace Game gives "Game.Door"; without a namespace it gives "Door".
        return nameSpace.empty() ? std::string(GetScriptingClassName(klass)) : nameSpace + "." + GetScriptingClassName(klass);
    }
    return std::string();
}

namespace
{
// A script of a script assembly that did not load: the assembly is reported once,
// in place of each of its scripts.
bool ReportScriptAssemblyNotLoaded(const PPtr<MonoScript>& reference)
{
    MonoScript* script = reference.Resolve();
    MonoManager* manager = GetMonoManagerPtr();
    // False when there is no script or no manager, so the caller then logs its own warning.
    return script != nullptr && manager != nullptr && manager->ReportScriptAssemblyNotLoaded(script->GetAssemblyName());
}
}

void MonoBehaviour::RebuildInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    // Undoes the old script before building the new one. The slots were acquired for the old
    // instance, and m_Methods points into the old cache, so both go before that cache is released.
    ReleaseUpdateSlots();
    SetCachedScriptingObject(nullptr);
    m_Methods = nullptr;
    ReleaseScriptCache();

    // A cache is built for a null class too, and carries the reason in its script type. SetScript
    // relies on this: a non-null cache means the current script has already been tried.
    m_ScriptCache = BuildMonoScriptCache(klass, this);
    m_ScriptCache->Retain();

    const int type = m_ScriptCache->scriptType;
    if (!IsValidScriptType(type))
    {
        // Warnings appear only while the world plays. For a missing class the assembly report is
        // tried first and, if it answers true, replaces the warning for this behaviour.
        if (IsWorldPlaying() && !(type == kScriptTypeNoClass && ReportScriptAssemblyNotLoaded(m_Script)))
            LogWarning(FormatScriptTypeError(type, GetScriptFullClassName()) +
                           (type == kScriptTypeNoClass ? MissingScriptDetails() : std::string()),
                       __LINE__, GetInstanceID());
        return;
    }
    // Set only for a valid script type. For an invalid one it stays null, so HasMethod answers
    // false for every index and no script call is attempted.
    m_Methods = m_ScriptCache->methods.data();

    if (instance != nullptr)
    {
        // An instance handed in is adopted as it is: its constructor is not run here.
        ConnectScriptingWrapperToObject(instance, this);
        return;
    }
    ScriptingObjectPtr created = ScriptingInstantiateObject(m_ScriptCache->klass);
    if (created == nullptr)
    {
        if (IsWorldPlaying())
        {
            std::string text =
                FormatString("The script behaviour '%s' could not be instantiated!", GetScriptFullClassName().c_str());
            LogWarning(text, __LINE__, GetInstanceID());
        }
        return;
    }
    // Connected before the constructor runs, so script code in constructors and field initialisers
    // already finds its engine object.
    ConnectScriptingWrapperToObject(created, this);
    ScriptingExceptionPtr exception = nullptr;
    {
        // The inner braces end this scope right after the constructor, before an exception is
        // logged.
        ManagedConstructorScope constructing;
        RunScriptingDefaultConstructor(created, &exception);
    }
    // An exception in the constructor is logged but does not undo the connection; the behaviour
    // keeps the instance.
    if (exception != nullptr)
        LogScriptingException(exception, GetInstanceIDFromScriptingWrapper(created), "");
}

void MonoBehaviour::SetClassAndRebuild(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    // The old script must leave the managers while its own method table is still in place, because
    // RemoveFromManager asks HasMethod which callbacks and delayed calls to deal with. The new
    // script is then added by its own table.
    const bool added = IsAddedToManager();
    if (added)
        RemoveFromManager();
    RebuildInstance(klass, instance);
    if (added)
        AddToManager();
}

void MonoBehaviour::CheckMissingScript()
{
    // Called when an assignment changes nothing, so a behaviour whose class is still missing is
    // reported again, but only during play.
    if (GetScriptClass() != nullptr || !IsWorldPlaying())
        return;
    if (ReportScriptAssemblyNotLoaded(m_Script))
        return;
    LogWarning(FormatScriptTypeError(kScriptTypeNoClass, "") + MissingScriptDetails(), __LINE__, GetInstanceID());
}

std::string MonoBehaviour::MissingScriptDetails() const
{
    // A scene of many behaviours needs to say which one, and what it asked for.
    const GameObject* owner = GetGameObjectPtr();
    // For a behaviour without a script on the object Door the text becomes " (game object 'Door',
    // no script)". The leading space lets it be appended straight to the warning.
    std::string text = " (game object '";
    text += owner != nullptr ? owner->GetName() : "";
    if (const MonoScript* script = m_Script.Resolve())
        return text + "', script class '" + script->GetScriptFullClassName() + "' of '" + script->GetAssemblyName() + "')";
    return text + "', no script)";
}

void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, ScriptingObjectPtr instance)
{
    // Setting the same script again keeps the instance and its field values, and the instance
    // argument is ignored. Without a cache the rebuild goes ahead even for an equal reference,
    // which covers a new behaviour and one after ReleaseInstance.
    if (script == m_Script && m_ScriptCache != nullptr)
    {
        CheckMissingScript();
        return;
    }
    m_Script = script;
    MonoScript* resolved = script.Resolve();
    SetClassAndRebuild(resolved != nullptr ? resolved->GetClass() : nullptr, instance);
}

void MonoBehaviour::SetScriptClass(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    if (klass == nullptr)
    {
        CheckMissingScript();
        return;
    }
    ScriptingManager* manager = GetScriptingManagerPtr();
    // The lookup uses the bare class name without its namespace. Anything found that is not
    // exactly a MonoScript counts as not found.
    Object* found = manager != nullptr ? manager->FindRuntimeScript(GetScriptingClassName(klass)) : nullptr;
    MonoScript* script = found != nullptr && found->GetClassID() == kClassMonoScript ? static_cast<MonoScript*>(found) : nullptr;
    if (script == nullptr)
    {
        // A class without a script asset is used directly, and m_Script keeps its earlier value.
        SetClassAndRebuild(klass, instance);
        return;
    }
    if (IsValidScriptType(script->GetScriptType()) && script->GetClass() != nullptr)
    {
        SetScript(PPtr<MonoScript>(script), instance);
        return;
    }
    const char* name = GetScriptingClassName(klass);
    // A valid type at this point means that the class itself was null, since the case with both
    // was handled above. Otherwise the type was the obstacle.
    if (IsValidScriptType(script->GetScriptType()))
        LogError(FormatString("Instance of %s couldn't be created. All script needs to successfully compile first!", name),
                 __LINE__);
    else
        LogError(
            FormatString("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name),
            __LINE__);
    // After either error the behaviour is still built from the class that was passed in, so the
    // messages do not mean it was left unchanged.
    SetClassAndRebuild(klass, instance);
}

// Drops the managed side but keeps m_Script and the manager nodes. With the cache gone, a later
// SetScript with the same script builds a fresh instance.
void MonoBehaviour::ReleaseInstance()
{
    ReleaseUpdateSlots();
    SetCachedScriptingObject(nullptr);
    m_Methods = nullptr;
    ReleaseScriptCache();
}

// Copies which script is used, not the values of its fields.
void MonoBehaviour::CopyScriptFrom(MonoBehaviour& other)
{
    if (MonoScript* script = other.m_Script.Resolve())
        SetScript(PPtr<MonoScript>(script));
    else
        SetScriptClass(other.GetScriptClass());
}

void MonoBehaviour::ResetAndAwake()
{
    // The native defaults come first, so the script's Reset sees them and can override them before
    // the behaviour awakes.
    Reset();
    ResetScript();
    AwakeFromLoad(kInstantiateOrStateChangeAwake);
}

void MonoBehaviour::ResetScript()
{
    if (GetInstance() == nullptr || IsWorldPlaying())
        return;
    CallNamedMethod("Reset");
}

// ---- Life cycle ----

void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GameObject* gameObject = GetGameObjectPtr();
    // The set of messages the game object handles depends on its scripts' methods, so it is
    // refreshed even when this behaviour has no instance.
    if (gameObject != nullptr)
        gameObject->RefreshSupportedMessages();
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
    {
        Behaviour::AwakeFromLoad(mode);
        return;
    }
    const bool active = gameObject != nullptr && gameObject->IsActive();
    if ((mode & 0x10) != 0 && active && HasMethod(kScriptOnDidApplyAnimationProperties))
    {
        CallMethod(Method(kScriptOnDidApplyAnimationProperties));
        if (!IsAlive(instance))
            return;
    }
    // An enabled behaviour on an active object takes the base path alone, because AddToManager
    // makes its Awake and OnEnable calls. The code below serves disabled behaviours and assets.
    if (GetEnabled() && active)
    {
        Behaviour::AwakeFromLoad(mode);
        return;
    }
    if (m_DidAwake == 0)
    {
        const int type = GetScriptType();
        const bool isAsset = type == kScriptTypeScriptableObjectDerived || type == kScriptTypeValid;
        // A disabled component on an active object gets Awake but no OnEnable; an asset gets both.
        // A component of another script type on an inactive object gets neither, and m_DidAwake
        // stays 0 for a later try.
        if (active || isAsset)
        {
            CallAwake();
            if (!IsAlive(instance))
                return;
        }
        if (isAsset && HasMethod(kScriptOnEnable))
        {
            CallMethod(Method(kScriptOnEnable));
            if (!IsAlive(instance))
                return;
        }
    }
    Behaviour::AwakeFromLoad(mode);
}

void MonoBehaviour::CallAwake()
{
    // Set before the call, so Awake runs at most once even if it leads back here. It is also set
    // when the script has no Awake, since OnDisable and OnDestroy depend on this flag.
    m_DidAwake = 1;
    if (!HasMethod(kScriptAwake))
        return;
    ScriptingObjectPtr instance = GetInstance();
    const bool succeeded = CallMethod(Method(kScriptAwake));
    // An Awake that raised an exception disables the behaviour. AddToManager checks the enabled
    // state afterwards and then leaves out OnEnable.
    if (!succeeded && IsAlive(instance))
        SetEnabled(false);
}

void MonoBehaviour::AddToManager()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    if (HasMethod(kScriptStart) || HasMethod(kScriptMain))
    {
        // Start is queued rather than called. If an update, OnGUI or render call comes first, it
        // runs Start itself, and m_DidStart turns the queued call into a no-op.
        if (DelayedCallManager* calls = FindDelayedCallManager())
            calls->CallDelayed(&MonoBehaviour::DelayedStartCall, this, -10.0f, nullptr, 0.0f, nullptr,
                               kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame);
    }

    MonoScript* script = m_Script.Resolve();
    // A behaviour without a script asset sorts as order 0, the same value
    // GetScriptComponentExecutionOrder gives.
    const int order = script != nullptr ? script->GetExecutionOrder() : 0;
    if (HasMethod(kScriptUpdate))
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (HasMethod(kScriptFixedUpdate))
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (HasMethod(kScriptLateUpdate))
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (HasMethod(kScriptOnGUI))
        if (void (*add)(MonoBehaviour&) = GUIBehaviourHooksSlot().Table().add)
            add(*this);

    if (m_DidAwake == 0)
    {
        CallAwake();
        // Awake may have destroyed the component, disabled it, or failed and so disabled it. In
        // none of these cases may OnEnable follow.
        if (!IsAlive(instance) || !GetEnabled())
            return;
    }
    // The active state is asked again because Awake may have deactivated the game object.
    if (HasMethod(kScriptOnEnable) && IsGameObjectActive())
        CallMethod(Method(kScriptOnEnable));
    AttachImageFilter();
}

void MonoBehaviour::AttachImageFilter()
{
    const ImageFilterHooks& hooks = ImageFilterHooksSlot().Table();
    Object* camera = HasMethod(kScriptOnRenderImage) ? CameraOf(*this) : nullptr;
    if (camera == nullptr || hooks.add == nullptr)
        return;
    const CommonScriptingClasses* common = CommonClasses();
    const ScriptingMethodPtr method = Method(kScriptOnRenderImage).method;
    // The attribute class may be null when the managed side has none; the flag is then false. Both
    // flags are also false without a scripting manager.
    const auto carries = [method](ScriptingClassPtr attribute) {
        return attribute != nullptr && ScriptingMethodHasAttribute(method, attribute);
    };
    hooks.add(*camera, *this, common != nullptr && carries(common->imageEffectTransformsToLDR),
              common != nullptr && carries(common->imageEffectOpaque));
}

void MonoBehaviour::RemoveFromManager()
{
    // Taken off the update lists before any script code runs, so OnDisable already sees a
    // behaviour that the managers no longer hold.
    UnlinkManagerNodes();
    if (HasMethod(kScriptOnRenderImage) && ImageFilterHooksSlot().Table().remove != nullptr)
        if (Object* camera = CameraOf(*this))
            ImageFilterHooksSlot().Table().remove(*camera, *this);
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || !IsAlive(instance))
        return;
    // A script that never had its Awake gets no OnDisable either, so the two calls stay paired.
    if (HasMethod(kScriptOnDisable) && m_DidAwake != 0)
    {
        CallMethod(Method(kScriptOnDisable));
        if (!IsAlive(instance))
            return;
    }
    if (HasMethod(kScriptOnDisableINTERNAL) && m_DidAwake != 0)
    {
        CallMethod(Method(kScriptOnDisableINTERNAL));
        if (!IsAlive(instance))
            return;
    }
    if (HasMethod(kScriptStart) || HasMethod(kScriptMain))
    {
        // Cancels a Start that is still queued, so a behaviour disabled before its first frame
        // does not start while disabled. AddToManager queues it again.
        if (DelayedCallManager* calls = FindDelayedCallManager())
            calls->CancelCallDelayed(this, &MonoBehaviour::DelayedStartCall, nullptr, nullptr);
    }
}

// Gives the delayed call a plain function. Its address, together with the object, is also what
// RemoveFromManager uses to find the queued call.
void MonoBehaviour::DelayedStartCall(Object* object, void*) { static_cast<MonoBehaviour*>(object)->CallDelayedStart(); }

void HandleGUIException(ScriptingExceptionPtr exception, int contextInstanceID)
{
    ScriptingInvocation handler("NorvaEngine.dll", "NorvaEngine", "GUIUtility", "EndGUIFromException");
    handler.arguments.AddObject(reinterpret_cast<ScriptingObjectPtr>(exception));
    ScriptingExceptionPtr handlerException = nullptr;
    // The managed handler answers true when it has dealt with the exception. Otherwise the
    // original one is logged; whatever the handler itself raised is not.
    if (!handler.InvokeReturningBool(&handlerException))
        LogScriptingException(exception, contextInstanceID, "");
}

// Runs one OnGUI call between the managed begin and end calls. True means that all three steps
// were made; false covers both a script that could not be called and one that raised.
bool MonoBehaviour::RunOnGUI(int layoutMode, int skinMode)
{
    ScriptingObjectPtr instance = GetInstance();
    const CommonScriptingClasses* common = CommonClasses();
    if (instance == nullptr || !HasMethod(kScriptOnGUI) || common == nullptr)
        return false;
    // Start has to run before the first OnGUI, and may destroy the component.
    CallDelayedStart();
    if (!IsAlive(instance))
        return false;
    // Read before the script runs, because the error paths and the end call need it after OnGUI
    // may have destroyed this object.
    const int id = GetInstanceID();
    ScriptingInvocation begin(common->beginGUI);
    begin.arguments.AddInt(skinMode);
    begin.arguments.AddInt(id);
    begin.arguments.AddInt(layoutMode);
    begin.objectInstanceIDContextForException = id;
    begin.Invoke();

    ScriptingInvocation call(Method(kScriptOnGUI));
    call.object = instance;
    // HandleGUIException decides whether the exception is logged, so the invocation must not log
    // it as well.
    call.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    if (exception != nullptr)
    {
        HandleGUIException(exception, id);
        // The end call is skipped here; EndGUIFromException was called in its place.
        return false;
    }
    ScriptingInvocation end(common->endGUI);
    end.arguments.AddInt(layoutMode);
    end.objectInstanceIDContextForException = id;
    end.Invoke();
    return true;
}

void MonoBehaviour::CallDelayedStart()
{
    if (m_DidStart != 0)
        return;
    // Set before the calls, so Start cannot run twice when Main or Start leads back here, and is
    // not repeated after an exception.
    m_DidStart = 1;
    // The same epoch is bumped in ReleaseUpdateSlots: both are points where an earlier answer of
    // PrepareDispatchedUpdate may no longer hold.
    gUpdatePassEpoch.Bump();
    ScriptingObjectPtr instance = GetInstance();
    if (HasMethod(kScriptMain))
    {
        // Main runs before Start, and either may be a coroutine. Main can destroy the component,
        // so its result is checked before Start is looked up.
        InvokeMethodOrCoroutine(Method(kScriptMain), nullptr);
        if (!IsAlive(instance))
            return;
    }
    if (HasMethod(kScriptStart))
        InvokeMethodOrCoroutine(Method(kScriptStart), nullptr);
}

bool MonoBehaviour::ReadyForUpdateCall(int index)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return false;
    if (m_DidStart == 0)
    {
        CallDelayedStart();
        if (!IsAlive(instance))
            return false;
    }
    // Asked after Start, which may have deactivated the game object or changed the script.
    return HasMethod(index) && IsGameObjectActive();
}

void MonoBehaviour::InvokeUpdateMethod(int index)
{
    // Callers must have had true from ReadyForUpdateCall for this index; nothing is checked again
    // here.
    ScriptingInvocationNoArgs invocation(Method(index));
    invocation.object = GetInstance();
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.Invoke();
}

void MonoBehaviour::CallUpdateMethod(int index)
{
    if (ReadyForUpdateCall(index))
        InvokeUpdateMethod(index);
}

// Gets an update ready for a caller that runs many scripts together. A result of 0 or more is the
// slot the caller has to run. The result -1 means there is nothing left to do, either because the
// script is not ready or because it was already called here.
int MonoBehaviour::PrepareDispatchedUpdate(int index)
{
    if (!ReadyForUpdateCall(index))
        return -1;
    ScriptingObjectPtr instance = GetInstance();
    // Slots are acquired for one managed instance. After the script was replaced they are
    // released, so no call goes to the old instance.
    if (m_UpdateSlotsInstance != instance)
    {
        ReleaseUpdateSlots();
        m_UpdateSlotsInstance = instance;
    }
    // The method index is also the position in this array, so it must be one of the three update
    // methods.
    int& slot = m_UpdateSlots[index];
    // The answer is stored even when it is negative. Unless it equals kUpdateSlotUnresolved, a
    // refused method is not asked for again until the slots are released.
    if (slot == kUpdateSlotUnresolved)
        slot = AcquireScriptUpdateSlot(instance, Method(index).method);
    if (slot >= 0)
        return slot;
    InvokeUpdateMethod(index);
    return -1;
}

void MonoBehaviour::ReleaseUpdateSlots()
{
    gUpdatePassEpoch.Bump();
    for (int& slot : m_UpdateSlots)
    {
        // Negative values stand for unresolved or refused, so there is nothing to give back for
        // them.
        if (slot >= 0)
            ReleaseScriptUpdateSlot(slot);
        slot = kUpdateSlotUnresolved;
    }
    m_UpdateSlotsInstance = nullptr;
}

void MonoBehaviour::Update() { CallUpdateMethod(kScriptUpdate); }
void MonoBehaviour::FixedUpdate() { CallUpdateMethod(kScriptFixedUpdate); }
void MonoBehaviour::LateUpdate() { CallUpdateMethod(kScriptLateUpdate); }

void MonoBehaviour::WillDestroyComponent()
{
    // OnDisable or OnDestroy below may destroy the same object again. The flag stops that second
    // entry before it repeats the callbacks.
    if (m_IsDestroying != 0)
    {
        LogError("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour", __LINE__);
        return;
    }
    m_IsDestroying = 1;
    ScriptingObjectPtr instance = GetInstance();
    // A script that never awoke gets no OnDestroy, just as it gets no OnDisable.
    if (instance == nullptr || m_DidAwake == 0)
        return;
    const int type = GetScriptType();
    // Assets are not disabled through a game object, so their OnDisable is sent here, before
    // OnDestroy. For a component RemoveFromManager is the place that sends it.
    if (type == kScriptTypeScriptableObjectDerived || type == kScriptTypeValid)
    {
        if (HasMethod(kScriptOnDisable))
        {
            CallMethod(Method(kScriptOnDisable));
            if (!IsAlive(instance))
                return;
        }
        if (HasMethod(kScriptOnDisableINTERNAL))
        {
            CallMethod(Method(kScriptOnDisableINTERNAL));
            if (!IsAlive(instance))
                return;
        }
    }
    else if (!IsAlive(instance))
        return;
    if (HasMethod(kScriptOnDestroy))
        CallMethod(Method(kScriptOnDestroy));
}

void MonoBehaviour::Deactivate(int operation)
{
    StopAllCoroutines();
    Behaviour::Deactivate(operation);
}

// ---- Calls by method and by name ----

bool MonoBehaviour::CallMethod(const ScriptingMethod& method)
{
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.objectInstanceIDContextForException = GetInstanceID();
    // No argument was added, so the count is fitted to the declaration before Check looks at the
    // call.
    invocation.AdjustArgumentCountToMethod();
    // A call that cannot be made counts as success: false is kept for a script that raised, and
    // CallAwake disables the behaviour on false.
    if (!invocation.Check())
        return true;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

ScriptingMethod MonoBehaviour::FindMethod(const char* name) const
{
    ScriptingClassPtr klass = GetScriptClass();
    if (GetInstance() == nullptr || klass == nullptr)
        return ScriptingMethod();
    return FindScriptingMethodInHierarchy(klass, name, kScriptingMethodInstanceOnly);
}

namespace
{
// What FindMethod finds for a name, with the direct entry of a method without parameters or result.
MessageReceiver FindMessageReceiverOfClass(ScriptingClassPtr klass, const char* name)
{
    MessageReceiver receiver;
    receiver.method = FindScriptingMethodInHierarchy(klass, name, kScriptingMethodInstanceOnly);
    // InvokeMessageReceiver calls the thunk with the instance and an exception pointer and nothing
    // else, so only a method without parameters or result may have one. Any other method leaves
    // the thunk unset and goes through the general call.
    if (!receiver.method.IsNull() && GetScriptingMethodParamCount(receiver.method.method) == 0 &&
        GetScriptingTypeCode(GetScriptingMethodReturnType(receiver.method.method)) == kTypeVoid)
        receiver.thunk = GetScriptingMethodThunk(receiver.method.method);
    return receiver;
}
}

// Finds a message's method through two caches kept with the script class: the last name asked for,
// then a table of names. The class hierarchy is searched only when both miss. Null means there is
// no instance or class; a name without a method gives a receiver whose method is null, so callers
// must test both.
const MessageReceiver* MonoBehaviour::FindMessageReceiver(const char* name) const
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr || m_ScriptCache->klass == nullptr)
        return nullptr;
    MonoScriptCache& cache = *m_ScriptCache;
    if (cache.lastMessageReceiver != nullptr && cache.lastMessageName == name)
        return cache.lastMessageReceiver;
    auto& receivers = cache.messageReceivers;
    auto found = receivers.find(std::string_view(name));
    // A failed search is stored too, so a name the class lacks costs one hierarchy search and not
    // one per send.
    if (found == receivers.end())
        found = receivers.emplace(name, FindMessageReceiverOfClass(cache.klass, name)).first;
    cache.lastMessageName = name;
    // Points into the table, so the container must keep its elements in place when further names
    // are added.
    cache.lastMessageReceiver = &found->second;
    return &found->second;
}

void MonoBehaviour::InvokeMessageReceiver(const MessageReceiver& receiver, ScriptingObjectPtr argument)
{
    if (receiver.thunk == nullptr)
    {
        InvokeMethodOrCoroutine(receiver.method, argument);
        return;
    }
    // No parameters and no result: the argument is dropped and no coroutine can start.
    typedef void (*Thunk)(ScriptingObjectPtr, ScriptingExceptionPtr*);
    // Read before the call: the receiver may destroy this object, and the log still needs the ID.
    const InstanceID id = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    reinterpret_cast<Thunk>(receiver.thunk)(GetInstance(), &exception);
    if (exception != nullptr)
        LogScriptingException(exception, id, "");
}

bool MonoBehaviour::CallNamedMethod(const char* name)
{
    ScriptingClassPtr klass = GetScriptClass();
    if (klass == nullptr)
        return false;
    // Unlike FindMethod this accepts static methods, but only ones without parameters.
    ScriptingMethod method = FindScriptingMethodInHierarchy(klass, name, kScriptingMethodNoParameters);
    if (method.IsNull())
        return false;
    if (!ScriptingMethodIsInstance(method))
    {
        // A static method takes no target.
        ScriptingInvocation invocation(method);
        invocation.objectInstanceIDContextForException = GetInstanceID();
        invocation.Invoke();
        return true;
    }
    CallMethod(method);
    // True says that a method was found, not that it ran without an exception.
    return true;
}

// Calls a method with at most one argument and converts that argument where the types allow it. A
// null result can mean a void method, a refused call or an exception; only *exception tells the
// last apart. Nothing raised is logged here, that is left to the caller.
ScriptingObjectPtr MonoBehaviour::InvokeMethodWithArgument(const ScriptingMethod& method, ScriptingObjectPtr argument,
                                                           ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = GetInstance();
    const int parameterCount = GetScriptingMethodParamCount(method.method);
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.logException = false;
    // An argument sent to a method without parameters is dropped silently.
    if (parameterCount == 0)
        return invocation.Invoke(exception);

    const char* methodName = GetScriptingMethodName(method.method);
    // A null argument counts as no argument, even where the parameter could hold null. A method
    // with one parameter then logs "with no parameters but the function requires 1"; a real
    // argument for a two-parameter method logs "with 1 parameter but the function requires 2".
    if (argument == nullptr || parameterCount >= 2)
    {
        std::string text = FormatString("Failed to call function %s of class %s\n", methodName, GetScriptClassName().c_str());
        if (argument == nullptr)
            text +=
                FormatString("Calling function %s with no parameters but the function requires %d.", methodName, parameterCount);
        else
            text +=
                FormatString("Calling function %s with 1 parameter but the function requires %d.", methodName, parameterCount);
        LogError(text, __LINE__, GetInstanceID());
        return nullptr;
    }

    ScriptingTypePtr parameterType = GetScriptingMethodParamType(method.method, 0);
    const int parameterCode = GetScriptingTypeCode(parameterType);
    ScriptingClassPtr parameterClass = GetScriptingClassFromType(parameterType);
    ScriptingClassPtr argumentClass = GetScriptingObjectClass(argument);
    const int argumentCode = TypeCodeOfClass(argumentClass);
    ScriptingArguments& arguments = invocation.arguments;
    bool passed = false;
    if (parameterCode >= kTypeBoolean && parameterCode <= kTypeDouble)
    {
        if (argumentCode == parameterCode)
        {
            // With equal types the boxed value's own bytes are passed, without a conversion.
            arguments.AddValuePointer(UnboxScriptingObject(argument));
            passed = true;
        }
        else if (argumentCode == kTypeInt32 || argumentCode == kTypeSingle || argumentCode == kTypeDouble)
        {
            // Other numbers go through a double, which holds every 32-bit integer and every float
            // exactly, so precision can be lost only in the step to the parameter's type. A
            // parameter such as a byte or a 64-bit integer is not converted here and goes on to
            // the managed helper.
            const void* value = UnboxScriptingObject(argument);
            double number = 0.0;
            bool numeric = true;
            if (argumentCode == kTypeInt32)
                number = *static_cast<const int32_t*>(value);
            else if (argumentCode == kTypeSingle)
                number = *static_cast<const float*>(value);
            else if (argumentCode == kTypeDouble)
                number = *static_cast<const double*>(value);
            else
                numeric = false;
            if (numeric && parameterCode == kTypeDouble)
            {
                // Eight bytes by value: the double's bits.
                uint64_t bits;
                std::memcpy(&bits, &number, sizeof(bits));
                // The low word goes first: 1.0 has the bits 0x3FF0000000000000 and is passed as 0
                // and 0x3FF00000.
                arguments.AddInt64(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
                passed = true;
            }
            else if (numeric && parameterCode == kTypeSingle)
            {
                arguments.AddFloat(static_cast<float>(number));
                passed = true;
            }
            else if (numeric && parameterCode == kTypeInt32 && argumentCode != kTypeInt32)
            {
                // The fraction is cut off towards zero, so 2.9 arrives as 2 and -2.9 as -2.
                arguments.AddInt(static_cast<int32_t>(number));
                passed = true;
            }
        }
    }
    else if (parameterCode == kTypeString)
    {
        if (argumentCode == kTypeString)
        {
            arguments.AddObject(argument);
            passed = true;
        }
    }
    else if (parameterCode == kTypeValueType)
    {
        // The class must be exactly the same, because the method reads the unboxed bytes as its
        // own struct.
        if (argumentClass == parameterClass)
        {
            arguments.AddValuePointer(UnboxScriptingObject(argument));
            passed = true;
        }
    }
    else if (parameterCode == kTypeClass)
    {
        if (parameterClass != nullptr && ScriptingClassIsSubclassOf(argumentClass, parameterClass))
        {
            arguments.AddObject(argument);
            passed = true;
        }
    }
    else if (parameterCode == kTypeObject)
    {
        // An object parameter takes anything, boxed values included, so no check is needed.
        arguments.AddObject(argument);
        passed = true;
    }
    if (passed)
        return invocation.Invoke(exception);

    // Anything else: the managed helper matches the argument by reflection.
    const CommonScriptingClasses* common = CommonClasses();
    // Without the helper an argument that did not match is dropped with a null result and no
    // message.
    if (common == nullptr || common->setupCoroutineInvokeMember.IsNull())
        return nullptr;
    ScriptingInvocation helper(common->setupCoroutineInvokeMember);
    helper.logException = false;
    helper.arguments.AddObject(instance);
    // The helper gets the method's name, not the method found above, so it does its own lookup on
    // the instance.
    helper.arguments.AddString(methodName);
    helper.arguments.AddObject(argument);
    return helper.Invoke(exception);
}

Coroutine* MonoBehaviour::InvokeMethodOrCoroutine(const ScriptingMethod& method, ScriptingObjectPtr argument)
{
    ScriptingObjectPtr instance = GetInstance();
    // Instance and ID are kept in locals because the call may destroy this object, and both are
    // needed afterwards.
    const InstanceID id = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = InvokeMethodWithArgument(method, argument, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, id, "");
        return nullptr;
    }
    // A coroutine cannot be started on a destroyed behaviour, so its result is discarded. The test
    // uses the saved instance and touches no member.
    if (result == nullptr || !IsAlive(instance))
        return nullptr;
    return TryStartCoroutine(method, result);
}

void MonoBehaviour::RenderImageFilter(Object* source, Object* destination)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    // Rendering can come before the first update, so Start is caught up here as in the update
    // calls.
    if (m_DidStart == 0)
    {
        CallDelayedStart();
        if (!IsAlive(instance))
            return;
    }
    // Asked after Start. Unlike RenderObject, this does not look at the game object's active
    // state.
    if (!HasMethod(kScriptOnRenderImage))
        return;
    ScriptingInvocation invocation(Method(kScriptOnRenderImage));
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.arguments.AddObject(ObjectToScriptingObject(source));
    invocation.arguments.AddObject(ObjectToScriptingObject(destination));
    invocation.Invoke();
}

void MonoBehaviour::RenderObject()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    if (m_DidStart == 0)
    {
        CallDelayedStart();
        if (!IsAlive(instance))
            return;
    }
    if (HasMethod(kScriptOnRenderObject) && IsGameObjectActive())
        CallMethod(Method(kScriptOnRenderObject));
}

// ---- Engine messages ----

void MonoBehaviour::HandleEngineMessage(void* receiver, int messageID, MessageArgs& args)
{
    // The void pointer is read back as a Component first and only then narrowed, so it must have
    // been made from a Component pointer.
    MonoBehaviour& self = *static_cast<MonoBehaviour*>(static_cast<Component*>(receiver));
    ScriptingObjectPtr instance = self.GetInstance();
    // One method table serves both kinds of calls: the life-cycle methods take the first
    // kScriptMessageCount entries and engine messages follow by ID, so message 3 is at
    // kScriptMessageCount + 3.
    const int index = kScriptMessageCount + messageID;
    if (instance == nullptr || !self.HasMethod(index))
        return;
    MessageDispatchTable* table = GetMessageHandler();
    // A disabled behaviour still gets engine messages, except those whose descriptor asks for
    // enabled scripts.
    if (table != nullptr && !self.GetEnabled() && (table->GetDescriptor(messageID).options & kSendToScriptsOnlyIfEnabled) != 0)
        return;

    const ScriptingMethod& method = self.Method(index);
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = self.GetInstanceID();
    ScriptingArguments& arguments = invocation.arguments;
    switch (args.parameterType)
    {
    case kMessageParamNone:
        break;
    case kMessageParamInt:
        arguments.AddInt(static_cast<int>(args.data));
        break;
    case kMessageParamBool:
        arguments.AddBoolean(args.data != 0);
        break;
    case kMessageParamFloat:
    {
        // The sender stores the float's bits in the data word.
        float value;
        std::memcpy(&value, &args.data, sizeof(float));
        arguments.AddFloat(value);
        break;
    }
    case kMessageParamCollision:
    {
        // Made anew for every script called: a script may keep the one it got.
        IPhysics* physics = GetIPhysics();
        // Without a physics module the script is still called, with null for the collision.
        arguments.AddObject(physics != nullptr ? physics->ConvertContactToScript(reinterpret_cast<const void*>(args.data))
                                               : nullptr);
        break;
    }
    case kMessageParamCollision2D:
    {
        const Collision2DMessageHooks& hooks = Collision2DMessageHooksSlot().Table();
        arguments.AddObject(hooks.createCollision2D != nullptr ? hooks.createCollision2D(reinterpret_cast<const void*>(args.data))
                                                               : nullptr);
        break;
    }
    case kMessageParamScriptObject:
    {
        ScriptingObjectPtr object = reinterpret_cast<ScriptingObjectPtr>(args.scriptObject);
        // Tested before the call because the sender chose the object's type and the script its
        // parameter's. A mismatch is logged and the method is not called; a null object passes
        // unchecked.
        if (object != nullptr && GetScriptingMethodParamCount(method.method) > 0)
        {
            ScriptingClassPtr expected = GetScriptingClassFromType(GetScriptingMethodParamType(method.method, 0));
            ScriptingClassPtr actual = GetScriptingObjectClass(object);
            if (expected != nullptr && !ScriptingClassIsSubclassOf(actual, expected))
            {
                std::string text = FormatString("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                                GetScriptingMethodName(method.method), GetScriptingClassName(expected),
                                                GetScriptingClassName(actual));
                LogError(text, __LINE__, self.GetInstanceID());
                return;
            }
        }
        arguments.AddObject(object);
        break;
    }
    default:
        // Every other parameter type is taken to carry an engine object pointer in the data word.
        arguments.AddObject(ObjectToScriptingObject(reinterpret_cast<Object*>(args.data)));
        break;
    }
    // Comes after the argument was added, so a script may declare its handler without the
    // parameter.
    invocation.AdjustArgumentCountToMethod();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // self and method may be gone once the script has run, so they are used again only if the
    // instance is still alive.
    if (exception == nullptr && result != nullptr && IsAlive(instance))
        self.TryStartCoroutine(method, result);
}

bool MonoBehaviour::CanHandleEngineMessage(void* receiver, int messageID, MessageArgs&)
{
    MonoBehaviour& self = *static_cast<MonoBehaviour*>(static_cast<Component*>(receiver));
    // Looks at the instance and the method only. HandleEngineMessage may still skip the message
    // for a disabled behaviour.
    return self.GetInstance() != nullptr && self.HasMethod(kScriptMessageCount + messageID);
}

uint32_t MonoBehaviour::CalculateSupportedMessages()
{
    if (GetInstance() == nullptr)
        return 0;
    auto has = [this](const MessageDescriptor& message) {
        // A negative ID has to be refused before the table is indexed: -1 would land on
        // kScriptMessageCount - 1, a life-cycle method, and set a wrong bit.
        return message.messageID >= 0 && HasMethod(kScriptMessageCount + message.messageID);
    };
    uint32_t mask = 0;
    if (has(kOnCollisionStay))
        mask |= kHasCollisionStay;
    // Enter and exit share one bit while stay has its own; the three 2D messages share a single
    // bit.
    if (has(kOnCollisionEnter) || has(kOnCollisionExit))
        mask |= kHasCollisionEnterExit;
    if (has(kOnWillRenderObject))
        mask |= kHasOnWillRenderObject;
    if (has(kOnAnimatorMove))
        mask |= kHasOnAnimatorMove;
    if (has(kOnAnimatorIK))
        mask |= kHasOnAnimatorIK;
    if (has(kOnCollisionEnter2D) || has(kOnCollisionExit2D) || has(kOnCollisionStay2D))
        mask |= kHasCollision2D;
    return mask;
}

// ---- Serialized form ----

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // The remap works on a copy, so the script is rebuilt only if the reference really
        // changed.
        PPtr<MonoScript> script = m_Script;
        transfer.Transfer(script, "m_Script");
        if (transfer.IsReadingPPtr() && script != m_Script)
            SetScript(script);
    }
    else if constexpr (TransferFunction::IsReading())
    {
        // Read into a copy because SetScript compares with m_Script. Read straight into the
        // member, a new script would look unchanged and an existing instance would be kept for the
        // wrong class.
        PPtr<MonoScript> script = m_Script;
        transfer.Transfer(script, "m_Script");
        transfer.Transfer(m_Name, "m_Name", 1);
        // Must come before the script's own fields, which are read into the instance and by the
        // class that this call sets up.
        SetScript(script);
    }
    else
    {
        transfer.Transfer(m_Script, "m_Script");
        transfer.Transfer(m_Name, "m_Name", 1);
    }
    // The script's own fields follow.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        // Describing the layout needs the class but no values, so a valid script type is enough
        // here and the instance may be null.
        if (IsValidScriptType(GetScriptType()))
            TransferScriptingObject(transfer, GetInstance(), GetScriptClass(), m_ScriptCache);
    }
    else if (ScriptingObjectPtr instance = GetInstance())
        TransferScriptingObject(transfer, instance, GetScriptClass(), m_ScriptCache);
}

IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)
IMPLEMENT_ENGINE_CLASS(MonoBehaviour)

MonoBehaviour* AsMonoBehaviour(Object* object)
{
    // Accepts derived classes too, and null in gives null out, so callers can pass the result of a
    // lookup directly.
    if (object == nullptr || !IsDerivedFromClassID(object->GetClassID(), kClassMonoBehaviour))
        return nullptr;
    return static_cast<MonoBehaviour*>(object);
}

void PostInitializeClass_MonoBehaviour()
{
    // From here on engine messages reach scripts through the two static functions, one asking
    // whether a message is handled and one delivering it.
    RegisterGeneralMessageHandler(kClassMonoBehaviour, &MonoBehaviour::HandleEngineMessage,
                                  &MonoBehaviour::CanHandleEngineMessage);
    RegisterFieldNameConversion("GUISkin", "customStyles", "m_CustomStyles");
    RegisterFieldNameConversion("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
}

int GetScriptComponentExecutionOrder(Object& scriptComponent)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(&scriptComponent);
    MonoScript* script = behaviour != nullptr ? behaviour->GetScript().Resolve() : nullptr;
    // An object that is not a script component, or has no script asset, sorts as 0.
    return script != nullptr ? script->GetExecutionOrder() : 0;
}
