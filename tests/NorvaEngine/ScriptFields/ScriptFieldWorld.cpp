// The field fixture world, started once per test process.
#include "tests/NorvaEngine/ScriptFields/ScriptFieldWorld.h"

#include <optional>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"

namespace
{
// Engaged by StartScriptFieldWorld and emptied by StopScriptFieldWorld. FieldLog dereferences it
// without a check, so it may be called only between the two.
std::optional<LogCapture> gLog;
// Serialized size of a script component whose class is "NoFields", measured once at start.
// FieldBytes drops this many bytes from the front.
size_t gOwnFieldsSize = 0;
}

bool StartScriptFieldWorld(const char* managedDir, std::string& error)
{
    // The capture exists before the host starts and is cleared as the last step, so tests begin
    // with an empty log.
    gLog.emplace();
    if (!StartObjectModelHost(managedDir, "FieldFixtures", error))
        return false;
    // Measures the baseline: if this component takes 40 bytes and a fixture script takes 52,
    // FieldBytes returns the last 12.
    MonoBehaviour* empty = NewLooseScript("NoFields");
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*empty, bytes, 0);
    gOwnFieldsSize = bytes.size();
    DestroyObject(empty);
    gLog->Clear();
    return true;
}

void StopScriptFieldWorld()
{
    // Reverse order of the start: the capture outlives the host's shutdown.
    StopObjectModelHost();
    gLog.reset();
}

LogCapture& FieldLog() { return *gLog; }

ScriptingClassPtr FieldClass(const char* name) { return ScenarioClass(name); }

GameObject* NewGameObject(const char* name, GameObject* parent) { return NewHostGameObject(name, parent); }

MonoBehaviour* NewLooseScript(const char* className)
{
    MonoBehaviour* behaviour =
        static_cast<MonoBehaviour*>(ProduceObject(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->Reset();
    behaviour->SetScriptClass(FieldClass(className));
    return behaviour;
}

MonoBehaviour* AddFieldScript(GameObject* gameObject, const char* className)
{
    // The class is already set when the component is attached.
    MonoBehaviour* behaviour = NewLooseScript(className);
    gameObject->AttachComponent(*behaviour);
    return behaviour;
}

// A cast from void* adjusts nothing, so the pointer passed in must be the address of the Object
// itself. The same holds for WrapperOf.
void DestroyNow(void* object) { DestroyObjectHighLevel(static_cast<Object*>(object), true); }

// The exception is looked at first and hides any result. A void method and one that returns a null
// string both give "".
static std::string ResultText(MonoObject* result, MonoObject* exception)
{
    if (exception != nullptr)
        return "raised: " + ScriptingStringToStdString(mono_object_to_string(exception, nullptr));
    if (result != nullptr && mono_object_get_class(result) == mono_get_string_class())
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(result));
    return result != nullptr ? "(not a string)" : "";
}

std::string CallText(ScriptingObjectPtr instance, const char* method, ScriptingObjectPtr a, ScriptingObjectPtr b)
{
    // The arguments given choose the parameter count. A null a with a non-null b still looks for
    // two parameters and passes null first; a null a alone looks for a method without parameters.
    const int count = b != nullptr ? 2 : a != nullptr ? 1 : 0;
    MonoMethod* call = nullptr;
    // The Mono lookup sees only methods declared by the class itself, so the loop climbs the base
    // classes. The most derived match wins.
    for (MonoClass* klass = mono_object_get_class(instance); klass != nullptr && call == nullptr;
         klass = mono_class_get_parent(klass))
        call = mono_class_get_method_from_name(klass, method, count);
    if (call == nullptr)
        return std::string("no method ") + method;
    void* args[2] = {a, b};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(call, instance, args, &exception);
    return ResultText(result, exception);
}

std::string CallStaticText(ScriptingClassPtr klass, const char* method)
{
    // No walk up the base classes here: the method must be declared by klass itself.
    MonoMethod* call = mono_class_get_method_from_name(klass, method, 0);
    if (call == nullptr)
        return std::string("no method ") + method;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(call, nullptr, nullptr, &exception);
    return ResultText(result, exception);
}

ScriptingObjectPtr GetObjectField(ScriptingObjectPtr instance, const char* field)
{
    // Mono copies the raw field value into this one pointer, so the field must be of a reference
    // type.
    MonoObject* value = nullptr;
    mono_field_get_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), field), &value);
    return value;
}

ScriptingObjectPtr WrapperOf(void* object) { return ObjectToScriptingObject(static_cast<Object*>(object)); }

std::vector<uint8_t> FieldBytes(MonoBehaviour& behaviour)
{
    // Serialized with the same flags as the baseline, since the cut is right only if the
    // component's own part has the same length in both.
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(behaviour, bytes, 0);
    return std::vector<uint8_t>(bytes.begin() + (long)gOwnFieldsSize, bytes.end());
}

size_t OwnFieldsSize() { return gOwnFieldsSize; }
