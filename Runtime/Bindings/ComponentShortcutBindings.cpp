// Internal calls of the component shortcut properties of Component and GameObject:
// one lookup by engine class per property, exact or including derived classes.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Bindings/ComponentShortcuts.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"

// Answers the shortcut properties of Component and GameObject by searching one game object for a
// component of a given engine class. Two function templates, one for each kind of managed caller,
// find the game object and pass it with their fixed class and match mode to the shared lookup. The
// table creates one instance per property and binds it to the managed getter's name.
Component* FindComponentOfKind(GameObject& gameObject, int classID, bool exact)
{
    // The class ID is tested before the search, so a shortcut whose engine class is not registered
    // reads as null instead of querying for an unknown class.
    if (GetClassRTTI(classID) == nullptr)
        return nullptr;
    return exact ? gameObject.QueryComponentExactType(classID) : gameObject.QueryComponentImplementation(classID);
}

namespace
{
// The class and match mode are template arguments because a bound getter receives only self. Each
// instance is thus an ordinary function that the table can hold.
template<int ClassID, bool Exact>
ScriptingObjectPtr GameObjectShortcut(ScriptingObjectPtr self)
{
    // Only an unusable self raises. A game object lacking the component is a normal case: the null
    // result goes on to the wrapper conversion.
    return ObjectToScriptingObject(FindComponentOfKind(GameObjectOrRaise(self), ClassID, Exact));
}

template<int ClassID, bool Exact>
ScriptingObjectPtr ComponentShortcut(ScriptingObjectPtr self)
{
    // The search covers the component's owner, not the component itself, so the result may be a
    // sibling or, when self is the first match, self again.
    return ObjectToScriptingObject(FindComponentOfKind(GetComponentGameObjectOrRaise(self), ClassID, Exact));
}

// Every property has a Component and a GameObject entry, and both must carry the same class and
// match mode to give the same answer. Exact matching is used for rigidbody2D, camera, light and
// animation; the others accept derived classes, so renderer, with false, finds a component of any
// class derived from the renderer class. The extra parentheses keep the comma between the template
// arguments from splitting the macro's argument in two.
const InternalCallEntry kComponentShortcutInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Component::get_rigidbody", (ComponentShortcut<kClassRigidbody, false>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_rigidbody", (GameObjectShortcut<kClassRigidbody, false>)),
    NORVA_BINDING("NorvaEngine.Component::get_rigidbody2D", (ComponentShortcut<kClassRigidbody2D, true>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_rigidbody2D", (GameObjectShortcut<kClassRigidbody2D, true>)),
    NORVA_BINDING("NorvaEngine.Component::get_camera", (ComponentShortcut<kClassCamera, true>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_camera", (GameObjectShortcut<kClassCamera, true>)),
    NORVA_BINDING("NorvaEngine.Component::get_light", (ComponentShortcut<kClassLight, true>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_light", (GameObjectShortcut<kClassLight, true>)),
    NORVA_BINDING("NorvaEngine.Component::get_animation", (ComponentShortcut<kClassAnimation, true>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_animation", (GameObjectShortcut<kClassAnimation, true>)),
    NORVA_BINDING("NorvaEngine.Component::get_constantForce", (ComponentShortcut<kClassConstantForce, false>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_constantForce", (GameObjectShortcut<kClassConstantForce, false>)),
    NORVA_BINDING("NorvaEngine.Component::get_renderer", (ComponentShortcut<kClassRenderer, false>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_renderer", (GameObjectShortcut<kClassRenderer, false>)),
    NORVA_BINDING("NorvaEngine.Component::get_audio", (ComponentShortcut<kClassAudioSource, false>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_audio", (GameObjectShortcut<kClassAudioSource, false>)),
    NORVA_BINDING("NorvaEngine.Component::get_guiText", (ComponentShortcut<kClassGUIText, false>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_guiText", (GameObjectShortcut<kClassGUIText, false>)),
    NORVA_BINDING("NorvaEngine.Component::get_networkView", (ComponentShortcut<kClassNetworkView, false>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_networkView", (GameObjectShortcut<kClassNetworkView, false>)),
    NORVA_BINDING("NorvaEngine.Component::get_guiElement", (ComponentShortcut<kClassGUIElement, false>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_guiElement", (GameObjectShortcut<kClassGUIElement, false>)),
    NORVA_BINDING("NorvaEngine.Component::get_guiTexture", (ComponentShortcut<kClassGUITexture, false>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_guiTexture", (GameObjectShortcut<kClassGUITexture, false>)),
    NORVA_BINDING("NorvaEngine.Component::get_collider", (ComponentShortcut<kClassCollider, false>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_collider", (GameObjectShortcut<kClassCollider, false>)),
    NORVA_BINDING("NorvaEngine.Component::get_collider2D", (ComponentShortcut<kClassCollider2D, false>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_collider2D", (GameObjectShortcut<kClassCollider2D, false>)),
    NORVA_BINDING("NorvaEngine.Component::get_hingeJoint", (ComponentShortcut<kClassHingeJoint, false>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_hingeJoint", (GameObjectShortcut<kClassHingeJoint, false>)),
    NORVA_BINDING("NorvaEngine.Component::get_particleEmitter", (ComponentShortcut<kClassParticleEmitter, false>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_particleEmitter", (GameObjectShortcut<kClassParticleEmitter, false>)),
    NORVA_BINDING("NorvaEngine.Component::get_particleSystem", (ComponentShortcut<kClassParticleSystem, false>)),
    NORVA_BINDING("NorvaEngine.GameObject::get_particleSystem", (GameObjectShortcut<kClassParticleSystem, false>)),
};

// A new shortcut needs only its two entries in the table, since this description refers to the
// table as a whole.
const ModuleDescription kComponentShortcutBindingsModule = {
    .name = "componentshortcutbindings",
    .internalCalls = kComponentShortcutInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsComponentShortcuts, kComponentShortcutBindingsModule)
