// SendMessage from script code without entering the runtime per receiver: the
// managed loop NorvaEngine.MessageDispatch.Send asks NextScript for each script
// component in turn and calls its receiver through a delegate the instance bound
// once. The walk (order, active check, destroyed game object) is the one of
// SendMessageToGameObject; receivers that take the argument, return something or
// start a coroutine are called here, as SendMessageToGameObject calls them.
#include <cstdint>
#include <string>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ChangeEpochs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// The managed side's NorvaEngine.MessageDispatch.Walk, on the sender's stack.
struct MessageWalk
{
    MonoObject* sender;        // held by the sender's stack frame
    const uint32_t* listEpoch; // the component-list epoch word, read between receivers
    int32_t started;           // 0 until the first step
    int32_t fromComponent;     // the sender is a component: its game object receives
    InstanceID gameObjectID;
    int32_t next;          // the component position the next step looks at
    InstanceID receiverID; // the script component last handed out
    int32_t moreScripts;   // a script component's entry lies behind the one handed out
    uint32_t epoch;        // the epoch when it was handed out
};
static_assert(sizeof(InstanceID) == sizeof(int32_t), "the managed walk holds IDs as int");

enum ReceiverKind
{
    kNoReceiver = 0,
    kDirectReceiver = 1, // no parameters, no result: the managed side calls it
    kEngineReceiver = 2, // called here, with the argument matched to its parameter
};

GameObject* StartingGameObject(MonoObject* sender, bool fromComponent)
{
    if (!fromComponent)
    {
        Object* object = GetScriptingWrapperNativePointer(sender);
        if (object == nullptr)
            object = ScriptingWrapperToObject(sender);
        // The exact class first: the common case needs no look at the class tree.
        GameObject* gameObject = object != nullptr && object->GetClassID() == kClassGameObject
                                     ? static_cast<GameObject*>(object)
                                     : CheckedObjectCast<GameObject>(object);
        if (gameObject == nullptr)
            RaiseNullExceptionObject(sender);
        return gameObject;
    }
    Component* component = CheckedObjectCast<Component>(ScriptingWrapperToObject(sender));
    if (component == nullptr)
        RaiseNullExceptionObject(sender);
    return component->GetGameObjectPtr();
}

// The managed instance of the next script component, or null when the send is
// over. Which of them receive the name the managed side knows per instance.
MonoObject* MessageDispatch_NextScript(MessageWalk* walk)
{
    MonoObject* sender = walk->sender;
    GameObject* gameObject;
    if (walk->started == 0)
    {
        walk->started = 1;
        gameObject = StartingGameObject(sender, walk->fromComponent != 0);
        if (gameObject == nullptr || !gameObject->IsActive())
            return nullptr;
        walk->gameObjectID = gameObject->GetInstanceID();
    }
    else
    {
        // A receiver that destroyed the game object ends the send. A destroyed object's
        // wrapper no longer points at it, so a sender still pointing at its object is
        // alive (and a live component's game object too); otherwise the ID decides. The
        // ID was a game object's when the walk began; IDs are not reused.
        Object* live = GetScriptingWrapperNativePointer(sender);
        gameObject = live == nullptr            ? nullptr
                     : walk->fromComponent != 0 ? static_cast<Component*>(live)->GetGameObjectPtr()
                                                : static_cast<GameObject*>(live);
        if (gameObject == nullptr || gameObject->GetInstanceID() != walk->gameObjectID)
            gameObject = static_cast<GameObject*>(FindObjectByInstanceID(walk->gameObjectID));
        if (gameObject == nullptr)
            return nullptr;
    }
    // By position, read afresh at every step: components added behind the cursor are visited.
    const GameObject::Container& components = gameObject->GetComponentContainer();
    for (int i = walk->next; i < static_cast<int>(components.size()); ++i)
    {
        if (components[i].classID != kClassMonoBehaviour)
            continue;
        // Class ID 114 exactly: a script component; one not yet resolved is resolved as
        // the list resolves it.
        Object* resolved = components[i].component.GetResolvedObject();
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
            resolved != nullptr || components[i].component.IsNull() ? resolved : gameObject->GetComponentAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        walk->next = i + 1;
        walk->receiverID = behaviour->GetInstanceID();
        // While no list changes, a walk with no script entry left would find nothing
        // more: the managed loop ends it without a further step.
        int more = 0;
        for (int j = i + 1; j < static_cast<int>(components.size()) && more == 0; ++j)
            more = components[j].classID == kClassMonoBehaviour ? 1 : 0;
        walk->moreScripts = more;
        walk->listEpoch = gComponentListEpoch.Address();
        walk->epoch = gComponentListEpoch.Get();
        return behaviour->GetInstance();
    }
    walk->next = static_cast<int>(components.size());
    return nullptr;
}

// The script component last handed out and what the name finds on its class.
const MessageReceiver* ReceiverOf(MonoString* name, const MessageWalk& walk, MonoBehaviour*& behaviour)
{
    behaviour = AsMonoBehaviour(FindObjectByInstanceID(walk.receiverID));
    if (behaviour == nullptr)
        return nullptr;
    char buffer[kScriptingNameBufferSize];
    std::string fallback;
    return behaviour->FindMessageReceiver(ScriptingStringToName(name, buffer, fallback));
}

// What the name finds on the script component last handed out; for a direct
// receiver also its reflected method, for the instance to bind.
int32_t MessageDispatch_FindReceiver(MonoString* name, MessageWalk* walk, MonoObject** method)
{
    *method = nullptr;
    MonoBehaviour* behaviour = nullptr;
    const MessageReceiver* receiver = ReceiverOf(name, *walk, behaviour);
    if (receiver == nullptr || receiver->method.IsNull())
        return kNoReceiver;
    if (receiver->thunk == nullptr)
        return kEngineReceiver;
    MonoMethod* found = receiver->method.method;
    *method = reinterpret_cast<MonoObject*>(mono_method_get_object(mono_domain_get(), found, mono_method_get_class(found)));
    return *method != nullptr ? kDirectReceiver : kEngineReceiver;
}

// Calls the receiver on the script component last handed out, as the engine's send does.
void MessageDispatch_CallReceiver(MonoString* name, MonoObject* value, MessageWalk* walk)
{
    MonoBehaviour* behaviour = nullptr;
    const MessageReceiver* receiver = ReceiverOf(name, *walk, behaviour);
    if (receiver != nullptr && !receiver->method.IsNull() && behaviour->GetInstance() != nullptr)
        behaviour->InvokeMessageReceiver(*receiver, value);
}

// What a receiver raised, logged as any script call's exception is.
void MessageDispatch_LogException(MonoObject* exception, MessageWalk* walk)
{
    LogScriptingException(exception, walk->receiverID, "");
}

const InternalCallEntry kMessageDispatchInternalCalls[] = {
    // Raw: entered without a change of the thread's collector state; receivers run script code.
    NORVA_BINDING("NorvaEngine.MessageDispatch::NextScript", MessageDispatch_NextScript),
    NORVA_BINDING("NorvaEngine.MessageDispatch::FindReceiver", MessageDispatch_FindReceiver),
    NORVA_BINDING("NorvaEngine.MessageDispatch::CallReceiver", MessageDispatch_CallReceiver),
    NORVA_BINDING("NorvaEngine.MessageDispatch::LogException", MessageDispatch_LogException),
};

const char* const kDependencies[] = {"scripting"};

const ModuleDescription kMessageDispatchModule = {
    .name = "messagedispatch",
    .dependencies = kDependencies,
    .internalCalls = kMessageDispatchInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaMessageDispatch, kMessageDispatchModule)
