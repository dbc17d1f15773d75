// Internal calls of the message senders of NorvaEngine.GameObject and
// NorvaEngine.Component: a method by name on script components with the
// descendants or the ancestors. The options argument has no effect. SendMessage
// itself is made in managed code (MessageDispatch.cpp).
#include <string>
#include <mono/metadata/object.h>
#include "Runtime/Mono/GameObjectMessages.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// The common shape of the broadcast and upwards senders, so that Send can do the null check and
// the name conversion once for both.
typedef bool (*MessageSender)(GameObject&, const char*, ScriptingObjectPtr);

GameObject* GameObjectFromThis(ScriptingObjectPtr self)
{
    // A wrapper whose engine object is gone and a wrapper of some other engine type both end up as
    // null here, and both raise the same exception in the script.
    GameObject* gameObject = CheckedObjectCast<GameObject>(ScriptingWrapperToObject(self));
    if (gameObject == nullptr)
        RaiseNullExceptionObject(self);
    return gameObject;
}

Component* ComponentFromThis(ScriptingObjectPtr self)
{
    Component* component = CheckedObjectCast<Component>(ScriptingWrapperToObject(self));
    // The component calls below dereference the result at once, so the raise must not return to
    // this point.
    if (component == nullptr)
        RaiseNullExceptionObject(self);
    return component;
}

void Send(MessageSender sender, GameObject* gameObject, ScriptingStringPtr name, ScriptingObjectPtr value)
{
    // A live component may have no game object; the message then goes nowhere and the script sees
    // no error.
    if (gameObject == nullptr)
        return;
    // Both name buffers live in this frame, so the converted name stays valid for the whole walk,
    // including the script code that the receivers run.
    char buffer[kScriptingNameBufferSize];
    std::string fallback;
    // The sender's result is dropped: a script is not told whether anything received the message.
    sender(*gameObject, ScriptingStringToName(name, buffer, fallback), value);
}

void GameObject_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int)
{
    Send(&SendMessageUpwardsFromGameObject, GameObjectFromThis(self), name, value);
}

void GameObject_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int)
{
    Send(&BroadcastMessageToGameObject, GameObjectFromThis(self), name, value);
}

void Component_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int)
{
    // The walk starts at the component's game object, so sibling scripts on that object receive
    // the message too, the calling component included if it is a script.
    Send(&SendMessageUpwardsFromGameObject, ComponentFromThis(self)->GetGameObjectPtr(), name, value);
}

void Component_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int)
{
    Send(&BroadcastMessageToGameObject, ComponentFromThis(self)->GetGameObjectPtr(), name, value);
}

// Receivers run script code: every call is entered raw.
const InternalCallEntry kMessageInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.GameObject::SendMessageUpwards", GameObject_SendMessageUpwards),
    NORVA_BINDING("NorvaEngine.GameObject::BroadcastMessage", GameObject_BroadcastMessage),
    NORVA_BINDING("NorvaEngine.Component::SendMessageUpwards", Component_SendMessageUpwards),
    NORVA_BINDING("NorvaEngine.Component::BroadcastMessage", Component_BroadcastMessage),
};

const char* const kDependencies[] = {"scripting"};

const ModuleDescription kMessageBindingsModule = {
    .name = "messagebindings",
    .dependencies = kDependencies,
    .internalCalls = kMessageInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaMessageBindings, kMessageBindingsModule)
