// Internal calls of the component shortcut properties of Component and GameObject:
// one lookup by engine class per property, exact or including derived classes.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Bindings/ComponentShortcuts.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"

Component* FindComponentOfKind(GameObject& gameObject, int classID, bool exact)
{
    if (GetClassRTTI(classID) == nullptr)
        return nullptr;
    return exact ? gameObject.QueryComponentExactType(classID) : gameObject.QueryComponentImplementation(classID);
}

namespace
{
template<int ClassID, bool Exact>
ScriptingObjectPtr GameObjectShortcut(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(FindComponentOfKind(GameObjectOrRaise(self), ClassID, Exact));
}

template<int ClassID, bool Exact>
ScriptingObjectPtr ComponentShortcut(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(FindComponentOfKind(GetComponentGameObjectOrRaise(self), ClassID, Exact));
}

#define NORVA_SHORTCUT(property, classID, exact)                                                \
    NORVA_BINDING("NorvaEngine.Component::get_" property, (ComponentShortcut<classID, exact>)), \
        NORVA_BINDING("NorvaEngine.GameObject::get_" property, (GameObjectShortcut<classID, exact>))

const InternalCallEntry kComponentShortcutInternalCalls[] = {
    NORVA_SHORTCUT("rigidbody", kClassRigidbody, false),
    NORVA_SHORTCUT("rigidbody2D", kClassRigidbody2D, true),
    NORVA_SHORTCUT("camera", kClassCamera, true),
    NORVA_SHORTCUT("light", kClassLight, true),
    NORVA_SHORTCUT("animation", kClassAnimation, true),
    NORVA_SHORTCUT("constantForce", kClassConstantForce, false),
    NORVA_SHORTCUT("renderer", kClassRenderer, false),
    NORVA_SHORTCUT("audio", kClassAudioSource, false),
    NORVA_SHORTCUT("guiText", kClassGUIText, false),
    NORVA_SHORTCUT("networkView", kClassNetworkView, false),
    NORVA_SHORTCUT("guiElement", kClassGUIElement, false),
    NORVA_SHORTCUT("guiTexture", kClassGUITexture, false),
    NORVA_SHORTCUT("collider", kClassCollider, false),
    NORVA_SHORTCUT("collider2D", kClassCollider2D, false),
    NORVA_SHORTCUT("hingeJoint", kClassHingeJoint, false),
    NORVA_SHORTCUT("particleEmitter", kClassParticleEmitter, false),
    NORVA_SHORTCUT("particleSystem", kClassParticleSystem, false),
};

const ModuleDescription kComponentShortcutBindingsModule = {
    .name = "componentshortcutbindings",
    .internalCalls = kComponentShortcutInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsComponentShortcuts, kComponentShortcutBindingsModule)
