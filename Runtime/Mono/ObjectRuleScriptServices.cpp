// Script components and script assets as the object rules see them.
#include "Runtime/Mono/ObjectRuleScriptServices.h"

#include <string>
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectModelServices.h"

namespace
{
// The cast result is tested for null by the functions below before use, so an object that fails
// the class check falls into each one's fallback answer instead of being read as the wrong type.
MonoScript* AsScript(Object* object) { return static_cast<MonoScript*>(CheckedObjectCast(object, kClassMonoScript)); }

MonoBehaviour* AsScriptComponent(Component* component)
{
    return static_cast<MonoBehaviour*>(CheckedObjectCast(component, kClassMonoBehaviour));
}

// Also the last step of FindScriptClassByName, which passes its lookup result straight in and
// leaves the type check to the cast here.
ScriptingClassPtr ScriptAssetClass(Object* script)
{
    MonoScript* asset = AsScript(script);
    return asset != nullptr ? asset->GetClass() : nullptr;
}

ScriptingClassPtr ComponentScriptClass(Component* component)
{
    MonoBehaviour* behaviour = AsScriptComponent(component);
    return behaviour != nullptr ? behaviour->GetScriptClass() : nullptr;
}

// Answers -1 when there is no script asset to ask.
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

// Falls back to an empty literal, not null, so the result can be read as a C string without a
// test.
const char* ScriptAssetClassName(Object* script)
{
    MonoScript* asset = AsScript(script);
    return asset != nullptr ? asset->GetScriptClassName().c_str() : "";
}

void AttachScript(Component* component, Object* script, ScriptingClassPtr klass)
{
    MonoBehaviour* behaviour = AsScriptComponent(component);
    if (behaviour == nullptr)
        return;
    // The asset wins over klass: the bare class is used only when script does not cast to a script
    // asset. With neither, the component keeps what it had.
    if (MonoScript* asset = AsScript(script))
        behaviour->SetScript(PPtr<MonoScript>(asset));
    else if (klass != nullptr)
        behaviour->SetScriptClass(klass);
}

// Both sides have to be script components; if either is not, the clone is left as it is.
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

ScriptingClassPtr FindScriptClassByName(const char* name)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? ScriptAssetClass(manager->FindRuntimeScript(name)) : nullptr;
}

void CoroutineEnumerators(Component* component, std::vector<ScriptingObjectPtr>& enumerators)
{
    MonoBehaviour* behaviour = AsScriptComponent(component);
    if (behaviour == nullptr)
        return;
    // The list is circular and its head is a sentinel inside the behaviour, not a Coroutine, so
    // the loop must stop before casting it. With head, A, B, head it appends the enumerators of A
    // and B. The null test also ends the loop when a link is null. Existing entries of the output
    // vector are kept.
    CoroutineListNode& head = behaviour->GetActiveCoroutines();
    for (CoroutineListNode* node = head.next; node != nullptr && node != &head; node = node->next)
        enumerators.push_back(static_cast<Coroutine*>(node)->m_CoroutineEnumerator);
}

// Null passes through as null, which lets AttributesOf hand in array elements and invocation
// results unchecked.
ScriptingClassPtr ClassOfTypeObject(ScriptingObjectPtr type)
{
    return type != nullptr ? GetScriptingClassFromSystemType(type) : nullptr;
}

// The managed helper is asked once per class; the answers stay until the classes reload.
const ScriptClassAttributes* AttributesOf(ScriptingClassPtr scriptClass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || scriptClass == nullptr)
        return nullptr;
    // The returned pointer refers to an element of this map. Later insertions do not move map
    // elements, but erasing the entry or clearing the cache invalidates it, so callers copy what
    // they need and do not keep it.
    std::map<ScriptingClassPtr, ScriptClassAttributes>& cache = manager->GetClassAttributeCache();
    auto found = cache.find(scriptClass);
    if (found != cache.end())
        return &found->second;

    // Filled locally and stored only after the managed calls, so a cache entry is never half
    // built.
    ScriptClassAttributes attributes;
    ScriptingArrayPtr required = MonoBehaviour::GetRequiredComponentTypes(scriptClass);
    // An element without a type object still adds a null class, so the list keeps the array's
    // length: three elements with the second null give three entries, the middle one null.
    for (int i = 0; i < GetScriptingArrayLengthOrZero(required); i++)
        attributes.requiredClasses.push_back(ClassOfTypeObject(GetScriptingArrayElementObject(required, i)));
    const ScriptingMethod& disallowing = manager->GetCommonClasses().getParentTypeDisallowingMultipleInclusion;
    // Without the managed helper the field stays as constructed, and that answer is cached like
    // any other.
    if (!disallowing.IsNull())
    {
        ScriptingInvocation invocation(disallowing);
        invocation.arguments.AddObject(GetScriptingTypeObject(scriptClass));
        attributes.disallowingParent = ClassOfTypeObject(invocation.Invoke());
    }
    return &cache.emplace(scriptClass, std::move(attributes)).first->second;
}

// Replaces the contents of classes when attributes exist, even with an empty list; without a
// manager or a class it leaves the vector untouched.
void RequiredComponentClasses(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& classes)
{
    if (const ScriptClassAttributes* attributes = AttributesOf(klass))
        classes.assign(attributes->requiredClasses.begin(), attributes->requiredClasses.end());
}

// Null covers both cases: no attributes could be obtained, or no parent disallows a second copy.
ScriptingClassPtr DisallowingParentClass(ScriptingClassPtr klass)
{
    const ScriptClassAttributes* attributes = AttributesOf(klass);
    return attributes != nullptr ? attributes->disallowingParent : nullptr;
}

void CallDisableForUnload(Component* component)
{
    if (MonoBehaviour* behaviour = AsScriptComponent(component))
        behaviour->CallDisableForUnload();
}

// Reads the instance ID from the script reference; 0 stands for a component that is not a script
// component.
InstanceID ScriptReference(Component* component)
{
    MonoBehaviour* behaviour = AsScriptComponent(component);
    return behaviour != nullptr ? behaviour->GetScript().GetInstanceID() : 0;
}
}

Object* FindScriptAssetForClass(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || klass == nullptr)
        return nullptr;
    // The lookup goes by class name, and the result is accepted only if its class ID is exactly
    // that of a script asset.
    Object* script = manager->FindRuntimeScript(GetScriptingClassName(klass));
    return script != nullptr && script->GetClassID() == kClassMonoScript ? script : nullptr;
}

bool IsScriptComponentClass(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // Without a manager the base stays null, and the answer below is then false.
    ScriptingClassPtr base = manager != nullptr ? manager->GetCommonClasses().monoBehaviour : nullptr;
    return base != nullptr && klass != nullptr && ScriptingClassIsSubclassOf(klass, base);
}

// The functions above have internal linkage, so these pointers are how other code reaches them.
// Only the listed entries are written; the heap walk entries of the same heap table are filled by
// AddHeapWalkScriptServices.
void AddObjectRuleScriptServices(ScriptClassServices& classes, ScriptComponentServices& components, ScriptHeapServices& heap)
{
    // These first three entries point directly at shared helpers, with no null handling added in
    // between; the rest go through the wrappers above.
    classes.getClassNamespace = &GetScriptingClassNamespace;
    classes.isSubclassOf = &ScriptingClassIsSubclassOf;
    classes.getCommonClass = &GetScriptingClassForClassID;
    classes.findScriptClassByName = &FindScriptClassByName;
    classes.getRequiredComponentClasses = &RequiredComponentClasses;
    classes.getDisallowingParentClass = &DisallowingParentClass;
    components.getScriptAssetClass = &ScriptAssetClass;
    components.getComponentScriptClass = &ComponentScriptClass;
    components.getScriptType = &ScriptType;
    components.isEditorScript = &IsEditorScript;
    components.getScriptAssetClassName = &ScriptAssetClassName;
    components.attachScript = &AttachScript;
    components.copyScriptFrom = &CopyScriptFrom;
    components.isScriptComponentDestroying = &IsScriptComponentDestroying;
    components.getScriptFullClassName = &ScriptFullClassName;
    heap.getCoroutineEnumerators = &CoroutineEnumerators;
    heap.getScriptReference = &ScriptReference;
    heap.callDisableForUnload = &CallDisableForUnload;
}
