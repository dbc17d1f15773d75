// Script components and script assets as the object rules see them.
#include "Runtime/Mono/ObjectRuleScriptServices.h"

#include <string>
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectModelServices.h"

namespace
{
MonoScript* AsScript(Object* object)
{
    return static_cast<MonoScript*>(CheckedObjectCast(object, kClassMonoScript));
}

MonoBehaviour* AsScriptComponent(Component* component)
{
    return static_cast<MonoBehaviour*>(CheckedObjectCast(component, kClassMonoBehaviour));
}

void* ScriptAssetClass(Object* script)
{
    MonoScript* asset = AsScript(script);
    return asset != nullptr ? asset->GetClass() : nullptr;
}

void* ComponentScriptClass(Component* component)
{
    MonoBehaviour* behaviour = AsScriptComponent(component);
    return behaviour != nullptr ? behaviour->GetScriptClass() : nullptr;
}

int ScriptType(Object* script)
{
    MonoScript* asset = AsScript(script);
    return asset != nullptr ? asset->GetScriptType() : -1;
}

bool IsEditorScript(Object* script)
{
    MonoScript* asset = AsScript(script);
    return asset != nullptr && asset->IsEditorScript();
}

const char* ScriptAssetClassName(Object* script)
{
    MonoScript* asset = AsScript(script);
    return asset != nullptr ? asset->GetScriptClassName().c_str() : "";
}

void AttachScript(Component* component, Object* script, void* klass)
{
    MonoBehaviour* behaviour = AsScriptComponent(component);
    if (behaviour == nullptr)
        return;
    if (MonoScript* asset = AsScript(script))
        behaviour->SetScript(PPtr<MonoScript>(asset));
    else if (klass != nullptr)
        behaviour->SetScriptClass(static_cast<ScriptingClassPtr>(klass));
}

void CopyScriptFrom(Component* clone, Component* source)
{
    MonoBehaviour* target = AsScriptComponent(clone);
    MonoBehaviour* original = AsScriptComponent(source);
    if (target != nullptr && original != nullptr)
        target->CopyScriptFrom(*original);
}

bool IsScriptComponentDestroying(Component* component)
{
    MonoBehaviour* behaviour = AsScriptComponent(component);
    return behaviour != nullptr && behaviour->IsDestroying();
}

std::string ScriptFullClassName(Component* component)
{
    MonoBehaviour* behaviour = AsScriptComponent(component);
    return behaviour != nullptr ? behaviour->GetScriptFullClassName() : std::string();
}

void* FindScriptClassByName(const char* name)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? ScriptAssetClass(manager->FindRuntimeScript(name)) : nullptr;
}

bool IsSubclassOf(void* klass, void* parent)
{
    return ScriptingClassIsSubclassOf(static_cast<ScriptingClassPtr>(klass), static_cast<ScriptingClassPtr>(parent));
}

const char* ClassNamespace(void* klass)
{
    return GetScriptingClassNamespace(static_cast<ScriptingClassPtr>(klass));
}

void* CommonClass(int classID)
{
    return GetScriptingClassForClassID(classID);
}

void CoroutineEnumerators(Component* component, std::vector<void*>& enumerators)
{
    MonoBehaviour* behaviour = AsScriptComponent(component);
    if (behaviour == nullptr)
        return;
    CoroutineListNode& head = behaviour->GetActiveCoroutines();
    for (CoroutineListNode* node = head.next; node != nullptr && node != &head; node = node->next)
        enumerators.push_back(static_cast<Coroutine*>(node)->m_CoroutineEnumerator);
}

InstanceID ScriptReference(Component* component)
{
    MonoBehaviour* behaviour = AsScriptComponent(component);
    return behaviour != nullptr ? behaviour->GetScript().GetInstanceID() : 0;
}
}

void AddObjectRuleScriptServices(ScriptingServices& services)
{
    services.getScriptAssetClass = &ScriptAssetClass;
    services.getComponentScriptClass = &ComponentScriptClass;
    services.getScriptType = &ScriptType;
    services.isEditorScript = &IsEditorScript;
    services.getScriptAssetClassName = &ScriptAssetClassName;
    services.attachScript = &AttachScript;
    services.copyScriptFrom = &CopyScriptFrom;
    services.isScriptComponentDestroying = &IsScriptComponentDestroying;
    services.getScriptFullClassName = &ScriptFullClassName;
    services.findScriptClassByName = &FindScriptClassByName;
    services.isSubclassOf = &IsSubclassOf;
    services.getScriptingClassNamespace = &ClassNamespace;
    services.getCommonClass = &CommonClass;
    services.getCoroutineEnumerators = &CoroutineEnumerators;
    services.getScriptReference = &ScriptReference;
}
