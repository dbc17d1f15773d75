// Matching loaded assets to script types.
#include "Runtime/Loading/AssetTypeMatch.h"

#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
// Decides whether a loaded asset satisfies a request by script class. MatchAssetToScriptingClass
// tests the asset's own wrapper first; a game object that does not match is handed to
// FindComponentOfScriptingClass, which returns the first fit in component order, or null.
bool IsWrapperOfClass(ScriptingObjectPtr wrapper, ScriptingClassPtr klass)
{
    return wrapper != nullptr && ScriptingClassIsSubclassOf(GetScriptingObjectClass(wrapper), klass);
}
}

Component* FindComponentOfScriptingClass(GameObject& gameObject, ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    const int classID = manager != nullptr ? manager->ScriptingClassToClassID(klass) : -1;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr)
            continue;
        // A class with an ID of its own is matched by class ID, so the component needs no wrapper.
        // With -1 or kClassMonoBehaviour the ID cannot tell one script from another, so the cached
        // wrapper's class decides, and a MonoBehaviour without a wrapper is passed over.
        if (classID != -1 && classID != kClassMonoBehaviour)
        {
            if (IsDerivedFromClassID(component->GetClassID(), classID))
                return component;
        }
        else if (component->GetClassID() == kClassMonoBehaviour &&
                 IsWrapperOfClass(static_cast<ScriptingObjectPtr>(component->GetCachedScriptingObject()), klass))
        {
            return component;
        }
    }
    return nullptr;
}

Object* MatchAssetToScriptingClass(Object* asset, ScriptingClassPtr klass)
{
    if (asset == nullptr || klass == nullptr)
        return nullptr;
    if (IsWrapperOfClass(ObjectToScriptingObject(asset), klass))
        return asset;
    if (!IsDerivedFromClassID(asset->GetClassID(), kClassGameObject))
        return nullptr;
    return FindComponentOfScriptingClass(*static_cast<GameObject*>(asset), klass);
}
