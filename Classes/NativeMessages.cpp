// Delivery of the plug-ins' messages: a script string per message, sent by name.
#include "Classes/NativeMessages.h"

#include "Platform/NativePlugins/NativeReplies.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/GameObjectMessages.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Scene/TransformPathLookups.h"

// Messages are handled in the order they were taken, and the target is looked up anew for each
// one, so an object that an earlier message's script deactivated or renamed is no longer found
// under its old path.
void DispatchNativeMessages()
{
    for (const NativeMessage& message : TakeDueNativeMessages())
    {
        Transform* found = FindActiveTransformWithPath(message.objectName.c_str());
        if (found == nullptr)
        {
            LogWarning(FormatString("SendMessage: object %s not found!", message.objectName.c_str()), __LINE__);
            // One missing target does not hold up the messages after it.
            continue;
        }
        ScriptingStringPtr text = CreateScriptingStringFromStdString(message.text);
        // The string travels as the method's single argument, in the general object type that the
        // call takes.
        SendMessageToGameObject(found->GetGameObject(), message.methodName.c_str(), reinterpret_cast<ScriptingObjectPtr>(text));
    }
}
