// Internal calls of the managed Resources, ResourceRequest and AsyncOperation:
// loading by path, unloading, and the handle of every background operation.
#include <string>
#include <vector>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Loading/AssetTypeMatch.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/PreloadLevelOperation.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Bindings/AsyncOperationHandle.h"
#include "Runtime/Loading/UnloadUnusedAssetsOperation.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
// Writes a reference into a managed field found by name. The offset is counted from the start of
// the object, so the address is the object's base plus the offset. The name must be that of a
// reference field of the object's class: the lookup result is used without a test, and renaming
// the managed field means changing the string passed here.
void SetObjectField(ScriptingObjectPtr object, const char* name, ScriptingObjectPtr value)
{
    ScriptingFieldPtr field = GetScriptingClassField(GetScriptingObjectClass(object), name);
    *reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(object) + GetScriptingFieldOffset(field)) = value;
}

// A null wrapper simply does not match, so callers can pass the result of a conversion without
// testing it first.
bool IsWrapperOfClass(ScriptingObjectPtr wrapper, ScriptingClassPtr klass)
{
    return wrapper != nullptr && ScriptingClassIsSubclassOf(GetScriptingObjectClass(wrapper), klass);
}

// Guards the static_cast to GameObject at its two uses. The object must not be null.
bool IsGameObject(Object* object) { return IsDerivedFromClassID(object->GetClassID(), kClassGameObject); }

// Returns the first object stored under the path that fits the type. Several objects can share one
// path, so the whole range is tried in order. A GameObject can also satisfy a request for a
// component type: asking for a Camera where a prefab is stored gives the prefab's Camera.
ScriptingObjectPtr Resources_Load(ICallString path, ScriptingObjectPtr systemType)
{
    // A null type raises before anything is looked up. Without a resource manager, by contrast,
    // the answer is just null.
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(CheckNotNullOrRaise(systemType));
    ResourceManager* resources = GetResourceManagerPtr();
    if (resources == nullptr)
        return nullptr;
    ScriptingObjectPtr result = nullptr;
    ResourceManager::range found = resources->GetPathRange(path.ToUTF8());
    for (ResourceManager::iterator it = found.first; it != found.second; ++it)
    {
        // Entries hold IDs, and one that does not resolve to an object is passed over so that a
        // later entry can still match.
        Object* object = DereferencePPtr(it->second.GetInstanceID());
        if (object == nullptr)
            continue;
        // Dependencies are brought in before the object is handed to scripts, so that what it
        // refers to is ready when they use it.
        resources->PreloadDependencies(object->GetInstanceID());
        result = ObjectToScriptingObject(object);
        if (result == nullptr)
            continue;
        if (IsWrapperOfClass(result, klass))
            return result;
        if (IsGameObject(object))
        {
            // The GameObject is not of the requested type, so its wrapper is dropped; otherwise it
            // would be returned at the end when no component matches.
            result = nullptr;
            if (Component* component = FindComponentOfScriptingClass(*static_cast<GameObject*>(object), klass))
                return ObjectToScriptingObject(component);
        }
    }
    return result;
}

// Builtin names are matched exactly, case included.
ScriptingObjectPtr Resources_GetBuiltinResource(ScriptingObjectPtr systemType, ICallString path)
{
    // The type is checked before the path, so with both missing the null type is what is reported.
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(CheckNotNullOrRaise(systemType));
    if (path.GetLength() == 0)
        RaiseArgumentException("Invalid path");
    ScriptingManager* manager = GetScriptingManagerPtr();
    // Builtins are stored per native class, so the managed type must map to a class ID. A type
    // that has none, such as a script class, gives -1 and the answer is null.
    const int classID = manager != nullptr ? ClassIDForScriptingClass(klass) : -1;
    if (classID == -1)
        return nullptr;
    ScriptingObjectPtr wrapper = ObjectToScriptingObject(GetBuiltinResourceManager().GetResource(classID, path.ToUTF8()));
    // The lookup went by native class, so the managed type is tested again before the object is
    // handed out.
    return IsWrapperOfClass(wrapper, klass) ? wrapper : nullptr;
}

// Collects everything in a folder that fits the type, in two steps: matching instance IDs are
// listed first, then the managed array is created with the exact size. A GameObject that is not
// itself a match contributes at most one component. With no resource manager the result is an
// empty array, not null.
ScriptingArrayPtr Resources_LoadAll(ICallString path, ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(CheckNotNullOrRaise(systemType));
    // The folder is lowercased once, before the scan, so that "UI/Icons" and "ui/icons" list the
    // same resources.
    const std::string folder = ToLowerResourcePath(path.ToUTF8());
    std::vector<InstanceID> listed;
    if (ResourceManager* resources = GetResourceManagerPtr())
    {
        ResourceManager::range all = resources->GetAll();
        for (ResourceManager::iterator it = all.first; it != all.second; ++it)
        {
            // The name test comes first so that objects outside the folder are not dereferenced.
            // The scan still visits every entry, so the cost grows with the number of resources
            // and not with the size of the folder.
            if (!IsResourceInFolder(it->first, folder))
                continue;
            Object* object = DereferencePPtr(it->second.GetInstanceID());
            if (object == nullptr)
                continue;
            resources->PreloadDependencies(object->GetInstanceID());
            ScriptingObjectPtr wrapper = ObjectToScriptingObject(object);
            if (wrapper == nullptr)
                continue;
            if (IsWrapperOfClass(wrapper, klass))
                listed.push_back(object->GetInstanceID());
            else if (IsGameObject(object))
            {
                if (Component* component = FindComponentOfScriptingClass(*static_cast<GameObject*>(object), klass))
                    listed.push_back(component->GetInstanceID());
            }
        }
    }
    // The element class is the engine's base Object whatever type was asked for, so the managed
    // side has to convert the elements itself.
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().engineObject, sizeof(void*),
                                                   static_cast<int>(listed.size()));
    // The list holds IDs, not pointers, and each is resolved again here, so no raw pointer is kept
    // while further objects are being loaded.
    for (size_t i = 0; i < listed.size(); ++i)
        SetScriptingArrayElementObject(array, static_cast<int>(i), ObjectToScriptingObject(DereferencePPtr(listed[i])));
    return array;
}

// Creates the background load and returns a managed request that wraps it. The type plays no part
// in the native load: path and type are stored in the request for the managed side to use when it
// fetches the asset.
ScriptingObjectPtr Resources_LoadAsync(ICallString path, ScriptingObjectPtr systemType)
{
    AsyncOperation* operation = PreloadLevelOperation::LoadResourcesAsync(path.ToUTF8());
    ScriptingObjectPtr request = CreateOperationHandle(GetScriptingManager().GetCommonClasses().resourceRequest, operation);
    // The managed string itself is stored, not the UTF-8 copy made for the loader. The cast works
    // because a managed string is also a managed object.
    SetObjectField(request, "m_Path", reinterpret_cast<ScriptingObjectPtr>(path.str));
    SetObjectField(request, "m_Type", systemType);
    return request;
}

// Ignores both arguments and answers null, but stays bound so that managed calls to it resolve.
ScriptingObjectPtr Resources_LoadAssetAtPath(ICallString, ScriptingObjectPtr) { return nullptr; }

void Resources_UnloadAsset(ScriptingObjectPtr asset)
{
    // The base class ID accepts any engine object. Null, or a wrapper whose object is already
    // gone, makes the call do nothing, so unloading twice is harmless.
    Object* object = ScriptingObjectToObject(asset, kClassObject);
    if (object != nullptr)
        DeleteObjectUnderLock(object);
}

ScriptingObjectPtr Resources_UnloadUnusedAssets()
{
    // The operation is wrapped in a plain AsyncOperation handle, so scripts follow it through the
    // isDone and progress calls below.
    return CreateOperationHandle(GetScriptingManager().GetCommonClasses().asyncOperation, UnloadUnusedAssetsOperation::Create());
}

// Every loaded object of the type's engine class (hidden and inactive ones too), in
// instance-ID order, whose wrapper is of the type.
ScriptingArrayPtr Resources_FindObjectsOfTypeAll(ScriptingObjectPtr systemType)
{
    // A null type is logged and answered with null here, where Load and LoadAll raise.
    ScriptingClassPtr klass = systemType != nullptr ? GetScriptingClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
    {
        LogError("FindAllObjectsOfType: Invalid Type", __LINE__);
        return nullptr;
    }
    ScriptingClassPtr engineObject = GetScriptingManager().GetCommonClasses().engineObject;
    if (!ScriptingClassIsSubclassOf(klass, engineObject))
    {
        LogError(std::string("FindAllObjectsOfType: The type has to be derived from NorvaEngine.Object. Type is ") +
                     GetScriptingClassName(klass) + ".",
                 __LINE__);
        return nullptr;
    }
    // A script class has no native class ID of its own, so the search widens to every
    // MonoBehaviour and the wrapper test below narrows it again. If 200 behaviours are loaded and
    // 3 are of the script's type, 200 are visited and 3 returned.
    int classID = GetScriptingManager().ScriptingClassToClassID(klass);
    if (classID == -1)
        classID = kClassMonoBehaviour;
    std::vector<Object*> objects;
    FindAllDerivedObjects(classID, &objects, true);
    std::vector<ScriptingObjectPtr> found;
    for (Object* object : objects)
    {
        ScriptingObjectPtr wrapper = ObjectToScriptingObject(object);
        if (IsWrapperOfClass(wrapper, klass))
            found.push_back(wrapper);
    }
    // The array is typed with the requested class, unlike LoadAll's, which is safe for the
    // elements because each one passed the test against that class.
    ScriptingArrayPtr array = CreateScriptingArray(klass, sizeof(void*), static_cast<int>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        SetScriptingArrayElementObject(array, static_cast<int>(i), found[i]);
    return array;
}

// The handle's finalizer, on the runtime's finalizer thread.
void AsyncOperation_InternalDestroy(ScriptingObjectPtr self)
{
    AsyncOperation* operation = GetOperationOrRaise(self);
    // The operation may be released only if the scope was entered. If not, the call returns with
    // the handle's field and its reference untouched.
    FinalizerCallScope call;
    if (!call.IsEntered())
        return;
    // The field is cleared before the reference is given up, so the handle does not point at an
    // operation that Release may have destroyed.
    OperationField(self) = nullptr;
    operation->Release();
}

// This and the accessors below go through GetOperationOrRaise, so a handle without an operation
// raises instead of returning a default.
bool AsyncOperation_Get_Custom_PropIsDone(ScriptingObjectPtr self) { return GetOperationOrRaise(self)->IsDone(); }

float AsyncOperation_Get_Custom_PropProgress(ScriptingObjectPtr self) { return GetOperationOrRaise(self)->GetProgress(); }

int AsyncOperation_Get_Custom_PropPriority(ScriptingObjectPtr self) { return GetOperationOrRaise(self)->GetPriority(); }

// Negative priorities are logged and raised to 0: -5 is stored as 0, while 0 and above pass
// unchanged. The check runs before the handle is resolved, so the message appears even when the
// call then raises.
void AsyncOperation_Set_Custom_PropPriority(ScriptingObjectPtr self, int value)
{
    if (value < 0)
    {
        LogError("Priority can't be set to negative value", __LINE__);
        value = 0;
    }
    GetOperationOrRaise(self)->SetPriority(value);
}

bool AsyncOperation_Get_Custom_PropAllowSceneActivation(ScriptingObjectPtr self)
{
    return GetOperationOrRaise(self)->GetAllowSceneActivation();
}

// Passes the flag to the operation, which decides what it means for its progress; nothing is
// waited for here.
void AsyncOperation_Set_Custom_PropAllowSceneActivation(ScriptingObjectPtr self, bool value)
{
    GetOperationOrRaise(self)->SetAllowSceneActivation(value);
}

// The managed names use get_ and set_, while the native functions are called Get_Custom_Prop and
// Set_Custom_Prop, so search for the string here to find the code behind a property.
const InternalCallEntry kResourcesInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Resources::FindObjectsOfTypeAll", Resources_FindObjectsOfTypeAll),
    NORVA_BINDING("NorvaEngine.Resources::Load", Resources_Load),
    NORVA_BINDING("NorvaEngine.Resources::LoadAsync", Resources_LoadAsync),
    NORVA_BINDING("NorvaEngine.Resources::LoadAll", Resources_LoadAll),
    NORVA_BINDING("NorvaEngine.Resources::GetBuiltinResource", Resources_GetBuiltinResource),
    NORVA_BINDING("NorvaEngine.Resources::LoadAssetAtPath", Resources_LoadAssetAtPath),
    NORVA_BINDING("NorvaEngine.Resources::UnloadAsset", Resources_UnloadAsset),
    NORVA_BINDING("NorvaEngine.Resources::UnloadUnusedAssets", Resources_UnloadUnusedAssets),
    NORVA_BINDING("NorvaEngine.AsyncOperation::InternalDestroy", AsyncOperation_InternalDestroy),
    NORVA_BINDING("NorvaEngine.AsyncOperation::get_isDone", AsyncOperation_Get_Custom_PropIsDone),
    NORVA_BINDING("NorvaEngine.AsyncOperation::get_progress", AsyncOperation_Get_Custom_PropProgress),
    NORVA_BINDING("NorvaEngine.AsyncOperation::get_priority", AsyncOperation_Get_Custom_PropPriority),
    NORVA_BINDING("NorvaEngine.AsyncOperation::set_priority", AsyncOperation_Set_Custom_PropPriority),
    NORVA_BINDING("NorvaEngine.AsyncOperation::get_allowSceneActivation", AsyncOperation_Get_Custom_PropAllowSceneActivation),
    NORVA_BINDING("NorvaEngine.AsyncOperation::set_allowSceneActivation", AsyncOperation_Set_Custom_PropAllowSceneActivation),
};

const ModuleDescription kResourcesBindingsModule = {
    .name = "resourcesbindings",
    .internalCalls = kResourcesInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsResources, kResourcesBindingsModule)
