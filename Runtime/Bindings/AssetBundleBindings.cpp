// Internal calls of the managed AssetBundle, AssetBundleCreateRequest and
// AssetBundleRequest: bundles from memory and files, their assets by name and type,
// and unloading.
#include <string>
#include <vector>
#include "Runtime/Bindings/AsyncOperationHandle.h"
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Loading/AssetBundle.h"
#include "Runtime/Loading/PreloadLevelOperation.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Connects managed asset bundle calls to the native bundle and loading code. Calls on a bundle
// first turn the managed self into an AssetBundle reference, do the native work, and wrap the
// resulting objects for the script. The asynchronous calls instead start a native operation and
// return a managed handle that carries it, and the create request's own calls later read that
// operation back out of the handle. The table at the end binds these functions to their managed
// names, and the module entry publishes the table.
void SetObjectField(ScriptingObjectPtr object, const char* name, ScriptingObjectPtr value)
{
    // The field is found by name on the object's own class, and its offset is counted from the
    // start of the managed object, so the name must match the managed declaration exactly.
    ScriptingFieldPtr field = GetScriptingClassField(GetScriptingObjectClass(object), name);
    *reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(object) + GetScriptingFieldOffset(field)) = value;
}

const uint8_t* ByteArrayData(ScriptingArrayPtr bytes)
{
    // An empty array has no element 0 to take the address of, so it yields null, and callers pass
    // it on with length 0. The element size of 1 makes the address that of the first byte.
    return GetScriptingArrayLength(bytes) > 0 ? static_cast<const uint8_t*>(GetScriptingArrayElementAddressSized(bytes, 0, 1))
                                              : nullptr;
}

AssetBundle& BundleOrRaise(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<AssetBundle>(self); }

ScriptingObjectPtr AssetBundle_CreateFromMemory(ScriptingArrayPtr bytes)
{
    // A null array gives the script a null result instead of an exception. An empty one is not
    // null and still reaches the native call.
    if (bytes == nullptr)
        return nullptr;
    AssetBundleCreateRequest* request =
        AssetBundleCreateRequest::Create(ByteArrayData(bytes), static_cast<size_t>(GetScriptingArrayLength(bytes)));
    // The handle takes over the reference to the new request, so nothing is released here.
    return CreateOperationHandle(GetScriptingManager().GetCommonClasses().assetBundleCreateRequest, request);
}

ScriptingObjectPtr AssetBundle_CreateFromMemoryImmediate(ScriptingArrayPtr bytes)
{
    if (bytes == nullptr)
        return nullptr;
    // No handle is involved: the bundle itself is the result of the call.
    return ObjectToScriptingObject(
        CreateAssetBundleFromMemoryImmediate(ByteArrayData(bytes), static_cast<size_t>(GetScriptingArrayLength(bytes))));
}

ScriptingObjectPtr AssetBundle_CreateFromFile(ICallString path)
{
    return ObjectToScriptingObject(CreateAssetBundleFromFile(path.ToUTF8()));
}

ScriptingObjectPtr AssetBundle_Get_Custom_PropMainAsset(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(BundleOrRaise(self).GetMainAsset());
}

bool AssetBundle_Contains(ScriptingObjectPtr self, ICallString name) { return BundleOrRaise(self).Contains(name.ToUTF8()); }

ScriptingObjectPtr AssetBundle_Load(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr systemType)
{
    // The type is checked and resolved before the bundle, so a null type raises even when self is
    // unusable too.
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(CheckNotNullOrRaise(systemType));
    return ObjectToScriptingObject(BundleOrRaise(self).Load(name.ToUTF8(), klass));
}

ScriptingObjectPtr AssetBundle_LoadAsync(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr systemType)
{
    AssetBundle& bundle = BundleOrRaise(self);
    // The operation is given only the bundle and the name; the requested type travels in the
    // managed request.
    AsyncOperation* operation = PreloadLevelOperation::LoadAssetBundleAsset(bundle, name.ToUTF8());
    ScriptingObjectPtr request = CreateOperationHandle(GetScriptingManager().GetCommonClasses().assetBundleRequest, operation);
    // The handle is made without running a constructor, so the fields the managed request needs
    // are filled in by hand.
    SetObjectField(request, "m_AssetBundle", self);
    SetObjectField(request, "m_Path", reinterpret_cast<ScriptingObjectPtr>(name.str));
    SetObjectField(request, "m_Type", systemType);
    return request;
}

ScriptingArrayPtr AssetBundle_LoadAll(ScriptingObjectPtr self, ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(CheckNotNullOrRaise(systemType));
    const std::vector<Object*> found = BundleOrRaise(self).LoadAll(klass);
    // The array's element type is the engine's base object class whatever type was asked for, and
    // its length is fixed by the search: three matches give a length of 3, none gives an empty
    // array rather than null.
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().engineObject, sizeof(void*),
                                                   static_cast<int>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        SetScriptingArrayElementObject(array, static_cast<int>(i), ObjectToScriptingObject(found[i]));
    return array;
}

void AssetBundle_Unload(ScriptingObjectPtr self, bool unloadAllLoadedObjects)
{
    UnloadAssetBundle(BundleOrRaise(self), unloadAllLoadedObjects);
}

AssetBundleCreateRequest& RequestOrRaise(ScriptingObjectPtr self)
{
    // The cast is unchecked. It relies on self being a handle of the create request class, which
    // CreateFromMemory pairs with an AssetBundleCreateRequest.
    return *static_cast<AssetBundleCreateRequest*>(GetOperationOrRaise(self));
}

ScriptingObjectPtr AssetBundleCreateRequest_Get_Custom_PropAssetBundle(ScriptingObjectPtr self)
{
    // The request names its bundle by instance ID, not by pointer, so the object is looked up anew
    // on each read. An ID of 0 means there is no bundle, and the script gets null.
    const int id = RequestOrRaise(self).GetAssetBundleInstanceID();
    return id != 0 ? ObjectToScriptingObject(DereferencePPtr(id)) : nullptr;
}

void AssetBundleCreateRequest_DisableCompatibilityChecks(ScriptingObjectPtr self)
{
    RequestOrRaise(self).DisableCompatibilityChecks();
}

// The functions above have internal linkage, so scripts reach them through these entries. A
// renamed managed method or property needs its string changed here as well.
const InternalCallEntry kAssetBundleInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.AssetBundleCreateRequest::get_assetBundle", AssetBundleCreateRequest_Get_Custom_PropAssetBundle),
    NORVA_BINDING("NorvaEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
                  AssetBundleCreateRequest_DisableCompatibilityChecks),
    NORVA_BINDING("NorvaEngine.AssetBundle::CreateFromMemory", AssetBundle_CreateFromMemory),
    NORVA_BINDING("NorvaEngine.AssetBundle::CreateFromMemoryImmediate", AssetBundle_CreateFromMemoryImmediate),
    NORVA_BINDING("NorvaEngine.AssetBundle::CreateFromFile", AssetBundle_CreateFromFile),
    NORVA_BINDING("NorvaEngine.AssetBundle::get_mainAsset", AssetBundle_Get_Custom_PropMainAsset),
    NORVA_BINDING("NorvaEngine.AssetBundle::Contains", AssetBundle_Contains),
    NORVA_BINDING("NorvaEngine.AssetBundle::Load", AssetBundle_Load),
    NORVA_BINDING("NorvaEngine.AssetBundle::LoadAsync", AssetBundle_LoadAsync),
    NORVA_BINDING("NorvaEngine.AssetBundle::LoadAll", AssetBundle_LoadAll),
    NORVA_BINDING("NorvaEngine.AssetBundle::Unload", AssetBundle_Unload),
};

const ModuleDescription kAssetBundleBindingsModule = {
    .name = "assetbundles",
    .internalCalls = kAssetBundleInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsAssetBundle, kAssetBundleBindingsModule)
