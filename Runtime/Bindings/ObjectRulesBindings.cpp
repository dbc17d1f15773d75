// Internal calls of the object rules: instantiation, destruction, object
// searches by type, primitives, adding components and finding by tag.
#include <algorithm>
#include <vector>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Bindings/ScriptingObjectHelpers.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/GameObjectQueries.h"
#include "Runtime/Scene/Instantiate.h"
#include "Runtime/Scene/Primitives.h"

namespace
{
// Which objects FindAllObjectsOfType keeps.
enum FindObjectsMode
{
    kFindIncludingAssets = 0, // everything without hide flag 4
    kFindSceneObjects = 1,    // live scene objects and run-time assets
    kFindAll = 2,             // hide flag 4 too
};

// Hide flag 4 (flags bit 17).
const int kDontSaveHideFlag = 4;

// Decides whether one object belongs in the search result. The hide flag is tested first; only
// kFindSceneObjects goes on to the tests for persistence and activity below.
bool KeepFound(Object& object, int mode)
{
    if (mode != kFindAll && (object.GetHideFlags() & kDontSaveHideFlag) != 0)
        return false;
    if (mode != kFindSceneObjects)
        return true;
    // Persistent objects are assets rather than scene content, so a scene search leaves them out
    // whatever their type.
    if (object.IsPersistent())
        return false;
    const int classID = object.GetClassID();
    // The class ID test is what makes the static_cast valid. The same pattern guards the casts to
    // MonoBehaviour and Component below.
    if (IsDerivedFromClassID(classID, kClassGameObject))
        return static_cast<GameObject&>(object).IsActive();
    if (IsDerivedFromClassID(classID, kClassComponent))
    {
        // A ScriptableObject instance is a MonoBehaviour natively, yet it does not live on a game
        // object. It has to be accepted before the owner test, which would drop it for having
        // none.
        if (IsDerivedFromClassID(classID, kClassMonoBehaviour))
        {
            MonoScript* script = static_cast<MonoBehaviour&>(object).GetScript().Resolve();
            if (script != nullptr && script->GetScriptType() == kScriptTypeScriptableObjectDerived)
                return true;
        }
        GameObject* gameObject = static_cast<Component&>(object).GetGameObjectPtr();
        // A component is judged by its game object's active state alone; whether the component
        // itself is enabled plays no part.
        return gameObject != nullptr && gameObject->IsActive();
    }
    // What is neither a game object nor a component has no active state, so every such object that
    // is not persistent is kept.
    return true;
}

ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr type, int mode)
{
    // A null type skips the lookup and joins the failed lookup below: both log an error and return
    // null, not an empty array.
    ScriptingClassPtr klass = type != nullptr ? GetScriptingClassFromSystemType(type) : nullptr;
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int classID = ClassIDForScriptingClass(klass);
    // The search runs over native classes, so a managed class without a registered one cannot be
    // searched for. This also returns null after logging.
    if (classID < 0 || GetClassRTTI(classID) == nullptr)
    {
        ErrorString(std::string("FindAllObjectsOfType: The type has to be derived from NorvaEngine.Object. Type is ") +
                    GetScriptingClassName(klass) + ".");
        return nullptr;
    }
    std::vector<InstanceID> ids;
    // Gathers candidates by native class. The IDs are resolved one by one below, and any that no
    // longer leads to an object is skipped.
    FindAllDerivedObjectIDs(classID, &ids, true);
    std::vector<ScriptingObjectPtr> kept;
    kept.reserve(ids.size());
    for (InstanceID id : ids)
    {
        Object* object = DereferencePPtr(id);
        if (object == nullptr || !KeepFound(*object, mode))
            continue;
        ScriptingObjectPtr wrapper = ObjectToScriptingObject(object);
        // The native class can be wider than the requested one: scripts share the class ID of
        // MonoBehaviour, so a search for one script class also meets the others. The wrapper's
        // managed class settles it.
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(GetScriptingObjectClass(wrapper), klass))
            kept.push_back(wrapper);
    }
    // A managed array cannot grow, so the matches are collected first and counted. Elements are
    // references, hence the pointer size. No matches give an array of length 0.
    ScriptingArrayPtr array = CreateScriptingArray(klass, sizeof(void*), static_cast<int>(kept.size()));
    for (size_t i = 0; i < kept.size(); i++)
        SetScriptingArrayElementObject(array, static_cast<int>(i), kept[i]);
    return array;
}

ScriptingObjectPtr Object_Internal_CloneSingle(ScriptingObjectPtr data)
{
    Object* source = ScriptingObjectToObjectOrRaise(data, kClassObject);
    // Copies without a placement; Object_INTERNAL_CALL_Internal_InstantiateSingle below is the
    // variant that passes a position and rotation. Both raise when the source wrapper has no
    // native object.
    return ObjectToScriptingObject(CloneObject(*source));
}

ScriptingObjectPtr Object_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr data, const Vector3f* position,
                                                                   const Quaternionf* rotation)
{
    Object* source = ScriptingObjectToObjectOrRaise(data, kClassObject);
    return ObjectToScriptingObject(InstantiateObject(*source, *position, *rotation));
}

// Passes on the instance ID and the delay, without resolving the object here.
// Object_DestroyImmediate resolves it at once and takes no delay.
void Object_Destroy(ScriptingObjectPtr object, float time) { DestroyFromScript(GetInstanceIDFromScriptingWrapper(object), time); }

void Object_DestroyImmediate(ScriptingObjectPtr object, bool)
{
    DestroyObjectHighLevel(ScriptingObjectToObject(object, kClassObject), false);
}

ScriptingArrayPtr Object_FindObjectsOfType(ScriptingObjectPtr type) { return FindAllObjectsOfType(type, kFindSceneObjects); }
ScriptingArrayPtr Object_FindObjectsOfTypeIncludingAssets(ScriptingObjectPtr type)
{
    // Unlike the scene search, this mode keeps persistent assets, inactive game objects and
    // components of inactive ones; only hide flag 4 excludes an object.
    return FindAllObjectsOfType(type, kFindIncludingAssets);
}

ScriptingObjectPtr GameObject_CreatePrimitive(int type) { return ObjectToScriptingObject(CreatePrimitive(type)); }

ScriptingObjectPtr GameObject_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    // The game object is resolved first, so a wrapper without one raises before the component type
    // is looked at.
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    return static_cast<ScriptingObjectPtr>(AddComponentByScriptType(gameObject, type));
}

ScriptingObjectPtr GameObject_AddComponent(ScriptingObjectPtr self, ICallString className)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    // The class name is a temporary that lasts until AddComponentByName returns; the pointer must
    // not be kept beyond that.
    return static_cast<ScriptingObjectPtr>(AddComponentByName(gameObject, className.ToUTF8().c_str()));
}

ScriptingObjectPtr GameObject_FindGameObjectWithTag(ICallString tag)
{
    // The tag name is turned into its number before the search. An unknown name raises, so it is
    // told apart from a known tag that no object carries.
    return ObjectToScriptingObject(FindGameObjectWithTag(static_cast<unsigned>(TagFromNameOrRaise(tag))));
}

ScriptingArrayPtr GameObject_FindGameObjectsWithTag(ICallString tag)
{
    // An empty result still produces an array of length 0, so scripts can loop over it without a
    // null check.
    std::vector<GameObject*> found;
    FindGameObjectsWithTag(static_cast<unsigned>(TagFromNameOrRaise(tag)), found);
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingClassForClassID(kClassGameObject), sizeof(void*), static_cast<int>(found.size()));
    // The search yields native pointers; each gets its managed wrapper only as it is stored.
    for (size_t i = 0; i < found.size(); i++)
        SetScriptingArrayElementObject(array, static_cast<int>(i), ObjectToScriptingObject(found[i]));
    return array;
}

// Two managed names may share one function: Destroy and DestroyObject do, as do FindObjectsOfType
// and FindSceneObjectsOfType, so a change to either function reaches both names. All entries use
// NORVA_BINDING, since these calls create managed objects, raise or log.
const InternalCallEntry kObjectRulesInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Object::Internal_CloneSingle", Object_Internal_CloneSingle),
    NORVA_BINDING("NorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                  Object_INTERNAL_CALL_Internal_InstantiateSingle),
    NORVA_BINDING("NorvaEngine.Object::Destroy", Object_Destroy),
    NORVA_BINDING("NorvaEngine.Object::DestroyObject", Object_Destroy),
    NORVA_BINDING("NorvaEngine.Object::DestroyImmediate", Object_DestroyImmediate),
    NORVA_BINDING("NorvaEngine.Object::FindObjectsOfType", Object_FindObjectsOfType),
    NORVA_BINDING("NorvaEngine.Object::FindSceneObjectsOfType", Object_FindObjectsOfType),
    NORVA_BINDING("NorvaEngine.Object::FindObjectsOfTypeIncludingAssets", Object_FindObjectsOfTypeIncludingAssets),
    NORVA_BINDING("NorvaEngine.GameObject::CreatePrimitive", GameObject_CreatePrimitive),
    NORVA_BINDING("NorvaEngine.GameObject::Internal_AddComponentWithType", GameObject_Internal_AddComponentWithType),
    NORVA_BINDING("NorvaEngine.GameObject::AddComponent", GameObject_AddComponent),
    NORVA_BINDING("NorvaEngine.GameObject::FindGameObjectWithTag", GameObject_FindGameObjectWithTag),
    NORVA_BINDING("NorvaEngine.GameObject::FindGameObjectsWithTag", GameObject_FindGameObjectsWithTag),
};

const ModuleDescription kObjectRulesBindingsModule = {
    .name = "objectrulesbindings",
    .internalCalls = kObjectRulesInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsObjectRules, kObjectRulesBindingsModule)
