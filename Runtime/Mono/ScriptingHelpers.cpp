// The engine's helpers over the script runtime's embedding interface.
#include "Runtime/Mono/ScriptingHelpers.h"

#include <cstring>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Utilities/RecentAnswers.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingThreads.h"

// Part of the runtime's embedding interface without a public header in this build.
extern "C"
{
    // Entering hands back a cookie that the matching exit must receive, together with the address
    // of the same stackData variable. GetScriptingArrayClass below shows the pairing.
    void* mono_threads_enter_gc_unsafe_region(void** stackData);
    void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackData);
    // The collector's allocation of memory it never scans, as the runtime uses for arrays
    // without references; the memory comes back uncleared.
    void* GC_malloc_atomic(size_t bytes);
}

namespace
{
// Lines the log reports of this file carry; logs and tests rely on them.
constexpr int kMethodSignatureLine = 243;

// Strings up to this many UTF-16 units that are plain ASCII skip the runtime's conversion.
const int kFastStringConversionLimit = 256;

// Takes ownership of the attribute info: it is freed here after the test, so callers pass the
// result of a mono_custom_attrs_from_ call straight in and must not keep it.
bool HasAttribute(MonoCustomAttrInfo* attributes, ScriptingClassPtr attributeClass)
{
    // The runtime hands back null for an item without custom attributes, which is an ordinary "no"
    // here.
    if (attributes == nullptr)
        return false;
    bool result = mono_custom_attrs_has_attr(attributes, attributeClass) != 0;
    mono_custom_attrs_free(attributes);
    return result;
}

// Reads a bool property of a reflection object (Type or MethodInfo) by getter name.
bool ReadReflectionFlag(MonoObject* reflectionObject, const char* getterName)
{
    // A null object, a missing getter, a getter that throws and a result that is not a bool all
    // read as false, so callers can't tell a failure from a flag that is off.
    if (reflectionObject == nullptr)
        return false;
    MonoClass* klass = mono_object_get_class(reflectionObject);
    MonoMethod* getter = nullptr;
    // The lookup covers one class at a time, and the getter may be declared on a base of the
    // concrete reflection class. Starting at the concrete class also finds the most derived
    // override first, which matters because the invoke below does no virtual dispatch.
    for (MonoClass* c = klass; c != nullptr && getter == nullptr; c = mono_class_get_parent(c))
        getter = mono_class_get_method_from_name(c, getterName, 0);
    if (getter == nullptr)
        return false;
    MonoObject* exception = nullptr;
    // Passing the address of an exception slot makes the runtime catch what the getter throws and
    // store it there, so nothing unwinds through this native frame.
    MonoObject* result = mono_runtime_invoke(getter, reflectionObject, nullptr, &exception);
    return exception == nullptr && ScriptingObjectToBool(result);
}

// An open generic method definition can not be called until it is instantiated.
bool IsOpenGenericMethod(ScriptingMethodPtr method)
{
    // Goes through a reflection object and a managed call, so it costs far more than comparing
    // names or counts; FindScriptingMethod leaves it until those have passed.
    MonoObject* info = reinterpret_cast<MonoObject*>(mono_method_get_object(mono_domain_get(), method, nullptr));
    return ReadReflectionFlag(info, "get_IsGenericMethodDefinition");
}

// The fallback of the string creators below: null text or a failed creation gives managed code an
// empty string, not a null reference.
ScriptingStringPtr EmptyScriptingString() { return mono_string_empty(mono_domain_get()); }
}

// Classes ------------------------------------------------------------------

const char* GetScriptingClassName(ScriptingClassPtr klass) { return mono_class_get_name(klass); }
const char* GetScriptingClassNamespace(ScriptingClassPtr klass) { return mono_class_get_namespace(klass); }
const char* GetScriptingClassAssemblyName(ScriptingClassPtr klass) { return mono_image_get_name(mono_class_get_image(klass)); }
ScriptingImagePtr GetScriptingClassImage(ScriptingClassPtr klass) { return mono_class_get_image(klass); }
ScriptingClassPtr GetScriptingClassParent(ScriptingClassPtr klass) { return mono_class_get_parent(klass); }
uint32_t GetScriptingClassFlags(ScriptingClassPtr klass) { return mono_class_get_flags(klass); }
ScriptingTypePtr GetScriptingClassType(ScriptingClassPtr klass) { return mono_class_get_type(klass); }
ScriptingTypePtr GetScriptingEnumBaseType(ScriptingClassPtr klass) { return mono_class_enum_basetype(klass); }
// The size includes the object header, also for value types, so it is not the size of an unboxed
// value or of an array element; GetScriptingClassArrayElementSize gives the latter.
int GetScriptingClassInstanceSize(ScriptingClassPtr klass) { return mono_class_instance_size(klass); }
bool IsScriptingClassValueType(ScriptingClassPtr klass) { return mono_class_is_valuetype(klass) != 0; }
bool IsScriptingClassEnum(ScriptingClassPtr klass) { return mono_class_is_enum(klass) != 0; }

// The abstract bit is also set on interfaces and on C# static classes, so true does not mean that
// there is an abstract class to derive from.
bool IsScriptingClassAbstract(ScriptingClassPtr klass) { return (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0; }

bool IsScriptingClassInterface(ScriptingClassPtr klass)
{
    if ((mono_class_get_flags(klass) & MONO_TYPE_ATTR_INTERFACE) != 0)
        return true;
    // A generic parameter such as the T of an open type counts as an interface here, although its
    // flags don't carry the interface bit.
    return mono_type_is_generic_parameter(mono_class_get_type(klass)) != 0;
}

// True for the open definition, such as List<>, and false for an instantiation such as List<int>.
// A null class gives a null type object and so false.
bool IsScriptingClassGeneric(ScriptingClassPtr klass)
{
    // The embedding interface has no direct test: ask the reflection type.
    return ReadReflectionFlag(GetScriptingTypeObject(klass), "get_IsGenericTypeDefinition");
}

bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    // The last argument makes implemented interfaces count as bases. A class also counts as a
    // subclass of itself, so callers that want strict descent must compare the two first.
    return mono_class_is_subclass_of(klass, base, true) != 0;
}

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return HasAttribute(mono_custom_attrs_from_class(klass), attributeClass);
}

// Every search by type starts here, and the runtime's answer (through its
// handle frames and its user-type checks) costs more than a search of a small
// game object. A runtime type object is the runtime's one object for its type
// and is held by the domain until the domain ends, so its address names the
// type for good: the last few answers are kept per thread. Any other kind of
// type object may die and leave its address to another, so it is always asked.
ScriptingClassPtr GetScriptingClassFromSystemType(ScriptingObjectPtr systemType)
{
    if (systemType == nullptr)
        return nullptr;
    // One cache per thread, so lookups and inserts need no lock.
    thread_local RecentAnswers<ScriptingObjectPtr, ScriptingClassPtr, 8> t_Classes;
    if (const ScriptingClassPtr* known = t_Classes.Find(systemType))
        return *known;
    MonoType* type = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(systemType));
    ScriptingClassPtr klass = mono_class_from_mono_type(type);
    MonoClass* typeClass = mono_object_get_class(systemType);
    // Only the core library's own System.RuntimeType qualifies; a class of the same name from
    // another image fails the image test. A type that resolved to no class is not remembered
    // either and is asked again next time.
    if (klass != nullptr && mono_class_get_image(typeClass) == mono_get_corlib() &&
        std::strcmp(mono_class_get_name(typeClass), "RuntimeType") == 0 &&
        std::strcmp(mono_class_get_namespace(typeClass), "System") == 0)
        t_Classes.Remember(systemType, klass);
    return klass;
}

ScriptingObjectPtr GetScriptingTypeObject(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    return reinterpret_cast<ScriptingObjectPtr>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
}

ScriptingClassPtr FindScriptingClassInImage(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return mono_class_from_name(image, nameSpace, name);
}

ScriptingImagePtr GetCoreLibraryImage() { return mono_get_corlib(); }

// The class name of a generic type is the same for the definition and its instantiations, so
// List<int> and List<string> both read "List`1" here. The image test keeps out a class of that
// name declared in another assembly.
bool IsCoreLibraryGenericList(ScriptingClassPtr klass)
{
    return std::strcmp(mono_class_get_name(klass), "List`1") == 0 && mono_class_get_image(klass) == mono_get_corlib();
}

// Relies on the order in which the list declares its fields: with statics and constants skipped,
// the items array counts as 1 and the size as 2. Another class library with a different order
// would silently yield the wrong field. Null for a class that is not the core library's list.
ScriptingFieldPtr GetListSizeField(ScriptingClassPtr klass)
{
    if (!IsCoreLibraryGenericList(klass))
        return nullptr;
    // The second instance field: this class library declares constants and statics
    // among the list's fields, before and after its items and size.
    int instanceFields = 0;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0 && ++instanceFields == 2)
            return field;
    }
    return nullptr;
}

// Appends to the vector without clearing it. The iteration covers the fields klass itself
// declares, statics included; inherited ones need a walk over GetScriptingClassParent.
void CollectScriptingClassFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out)
{
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        out.push_back(field);
}

// Appends the methods klass itself declares. One whose signature can't be loaded is left out, and
// MakeScriptingMethod logs it on the way.
void CollectScriptingClassMethods(ScriptingClassPtr klass, std::vector<ScriptingMethod>& out)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        ScriptingMethod record = MakeScriptingMethod(method);
        if (!record.IsNull())
            out.push_back(record);
    }
}

// Unlike the iteration in CollectScriptingClassFields, this lookup by name goes on into the base
// classes. Null when no class on the way has the field.
ScriptingFieldPtr GetScriptingClassField(ScriptingClassPtr klass, const char* name)
{
    return mono_class_get_field_from_name(klass, name);
}

// Takes the class of the element, not of the array: a reference type gives the size of a pointer,
// a value type the size of its unboxed data. GetScriptingArrayElementSize answers the same
// question from the array class.
int GetScriptingClassArrayElementSize(ScriptingClassPtr klass) { return mono_class_array_element_size(klass); }

// Native code runs in the runtime's collector-safe state, which this call does not leave
// by itself: when the loader lock it takes is contended, the runtime aborts. The runtime
// copies this frame's stack while switching, which the address sanitizer would take for
// an overflow.
__attribute__((noinline, no_sanitize("address"))) ScriptingClassPtr GetScriptingArrayClass(ScriptingClassPtr elementClass,
                                                                                           int rank)
{
    // Must live in this frame for the whole switch: its address marks the stack position to the
    // runtime, and enter and exit have to receive the same one.
    void* stackData = nullptr;
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackData);
    MonoClass* arrayClass = mono_array_class_get(elementClass, static_cast<uint32_t>(rank));
    mono_threads_exit_gc_unsafe_region(cookie, &stackData);
    return arrayClass;
}

// Types and fields -------------------------------------------------------------

int GetScriptingTypeCode(ScriptingTypePtr type) { return mono_type_get_type(type); }
// The thunk is called as a plain native function that takes one more argument at the end, the
// address of an exception pointer. The caller must check that exception after the call, as nothing
// is thrown through the thunk.
void* GetScriptingMethodThunk(ScriptingMethodPtr method) { return mono_method_get_unmanaged_thunk(method); }
// Reads the class stored in the type record itself, which is valid only for class and value types.
// GetScriptingClassFromType works for primitives, arrays and the rest too.
ScriptingClassPtr GetScriptingClassFromTypeData(ScriptingTypePtr type) { return mono_type_get_class(type); }
ScriptingClassPtr GetScriptingClassFromType(ScriptingTypePtr type) { return mono_class_from_mono_type(type); }
// The runtime allocates the name, and the caller owns it: release it with FreeScriptingTypeName,
// not with free or delete.
char* GetScriptingTypeName(ScriptingTypePtr type) { return mono_type_get_name(type); }
void FreeScriptingTypeName(char* name) { mono_free(name); }
const char* GetScriptingFieldName(ScriptingFieldPtr field) { return mono_field_get_name(field); }
ScriptingTypePtr GetScriptingFieldType(ScriptingFieldPtr field) { return mono_field_get_type(field); }
ScriptingClassPtr GetScriptingFieldParent(ScriptingFieldPtr field) { return mono_field_get_parent(field); }
// Counted from the start of the object, header included, even when the field belongs to a value
// type. For a pointer to unboxed data the header size has to be subtracted first.
int GetScriptingFieldOffset(ScriptingFieldPtr field) { return static_cast<int>(mono_field_get_offset(field)); }
uint32_t GetScriptingFieldFlags(ScriptingFieldPtr field) { return mono_field_get_flags(field); }

ScriptingClassPtr GetScriptingFieldTypeClass(ScriptingFieldPtr field)
{
    return mono_class_from_mono_type(mono_field_get_type(field));
}

// Access is a number in the low bits, not a set of flags, so it is masked and compared whole. A
// public static field has 0x16: masked it is 6, public. A protected one has 4, which shares a bit
// with 6 and would pass a plain bit test.
bool IsPublicFieldAccess(uint32_t fieldFlags) { return (fieldFlags & 0xF) == MONO_FIELD_ATTR_PUBLIC; }

bool ScriptingFieldHasAttribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return HasAttribute(mono_custom_attrs_from_field(klass, field), attributeClass);
}

void FormatUnsupportedEnumTypeMessage(std::string& out, ScriptingFieldPtr field)
{
    // The name is the caller's to free, and FormatString must have copied it into the message
    // before mono_free below.
    char* typeName = mono_type_get_name(mono_class_get_type(GetScriptingFieldTypeClass(field)));
    out = FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName, mono_field_get_name(field),
                       mono_class_get_name(mono_field_get_parent(field)));
    mono_free(typeName);
}

// Methods ------------------------------------------------------------------

ScriptingMethod MakeScriptingMethod(ScriptingMethodPtr method)
{
    if (method == nullptr)
        return ScriptingMethod();
    // The signature is loaded on demand and comes back null when that fails, for example when a
    // parameter's type can't be found. Stopping here means that a record which is not null has a
    // signature that loaded.
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr)
    {
        // This runtime keeps no last loader error to hand out: describe the failure
        // in a type-load exception of our own.
        std::string text = FormatString("Could not load signature of %s:%s", mono_class_get_name(mono_method_get_class(method)),
                                        mono_method_get_name(method));
        // The exception is built just to be logged, not thrown: the caller gets a null record and
        // goes on.
        MonoException* exception = mono_exception_from_name_msg(mono_get_corlib(), "System", "TypeLoadException", text.c_str());
        LogScriptingException(exception, 0, "");
        return ScriptingMethod();
    }
    return ScriptingMethod(method, mono_signature_is_instance(signature) ? 1 : 0);
}

// The flags only narrow the choice: 0 accepts everything, and static-only together with
// instance-only accepts nothing. With static-only and no-parameters set, a static method with one
// parameter passes the first two tests and fails the third.
bool MethodMatchesFlags(int flags, bool isInstance, int parameterCount)
{
    if ((flags & kScriptingMethodStaticOnly) && isInstance)
        return false;
    if ((flags & kScriptingMethodInstanceOnly) && !isInstance)
        return false;
    if ((flags & kScriptingMethodNoParameters) && parameterCount != 0)
        return false;
    return true;
}

// Looks at the methods klass itself declares and takes the first that fits; a parameterCount of -1
// accepts any count. With Foo() and Foo(int) declared, a count of 1 skips the first and returns
// the second, while -1 returns whichever the runtime lists first.
ScriptingMethod FindScriptingMethod(ScriptingClassPtr klass, const char* name, int parameterCount, int flags)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(mono_method_get_name(method), name) != 0)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        // A signature that can't be loaded counts as -1, so it can't satisfy a request for a
        // definite number of parameters.
        int count = signature != nullptr ? static_cast<int>(mono_signature_get_param_count(signature)) : -1;
        if (parameterCount != -1 && parameterCount != count)
            continue;
        if (IsOpenGenericMethod(method))
            continue;
        if (flags != 0 && signature != nullptr && !MethodMatchesFlags(flags, mono_signature_is_instance(signature) != 0, count))
            continue;
        return MakeScriptingMethod(method);
    }
    return ScriptingMethod();
}

// The nearest class wins. Any parameter count is accepted, so an overload in a derived class hides
// a method of the same name in a base class even when their parameters differ.
ScriptingMethod FindScriptingMethodInHierarchy(ScriptingClassPtr klass, const char* name, int flags)
{
    for (ScriptingClassPtr c = klass; c != nullptr; c = mono_class_get_parent(c))
    {
        ScriptingMethod method = FindScriptingMethod(c, name, -1, flags);
        // With the don't-search flag the loop ends after klass itself, and the record returned may
        // be null.
        if (!method.IsNull() || (flags & kScriptingMethodDontSearchBaseClasses))
            return method;
    }
    return ScriptingMethod();
}

// InvokeScriptingMethod runs exactly the method it is given. To reach an override, resolve the
// method against the object here first and invoke the result.
ScriptingMethod GetVirtualScriptingMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    return MakeScriptingMethod(mono_object_get_virtual_method(object, method));
}

const char* GetScriptingMethodName(ScriptingMethodPtr method) { return mono_method_get_name(method); }
ScriptingClassPtr GetScriptingMethodClass(ScriptingMethodPtr method) { return mono_method_get_class(method); }

// Needs a method whose signature loads, as there is no null test here; methods from a non-null
// ScriptingMethod record meet this.
int GetScriptingMethodParamCount(ScriptingMethodPtr method)
{
    return static_cast<int>(mono_signature_get_param_count(mono_method_signature(method)));
}

ScriptingTypePtr GetScriptingMethodReturnType(ScriptingMethodPtr method)
{
    return mono_signature_get_return_type(mono_method_signature(method));
}

ScriptingTypePtr GetScriptingMethodParamType(ScriptingMethodPtr method, int index)
{
    // The runtime has no access by index, so the iterator is stepped index + 1 times: for index 1
    // the first step gives parameter 0 and the second gives parameter 1. An index past the last
    // parameter ends in null.
    void* iterator = nullptr;
    MonoType* type = nullptr;
    MonoMethodSignature* signature = mono_method_signature(method);
    for (int i = 0; i <= index; ++i)
        type = mono_signature_get_params(signature, &iterator);
    return type;
}

bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return HasAttribute(mono_custom_attrs_from_method(method), attributeClass);
}

// A null result is ambiguous: a void method, a method that returned null and one that threw all
// give it. Only the exception slot tells them apart, and a caller that passes no slot drops the
// exception. A value-type result arrives boxed.
ScriptingObjectPtr InvokeScriptingMethod(ScriptingMethodPtr method, ScriptingObjectPtr object, ScriptingArguments& arguments,
                                         ScriptingExceptionPtr* exception)
{
    MonoObject* raised = nullptr;
    MonoObject* result = mono_runtime_invoke(method, object, arguments.InParameterArray(), &raised);
    if (exception != nullptr)
        *exception = reinterpret_cast<ScriptingExceptionPtr>(raised);
    // The result is not used once something was raised, so callers never see an object next to an
    // exception.
    return raised != nullptr ? nullptr : result;
}

// Finds the parameterless constructor among the methods the object's own class declares and runs
// it. The exception slot is required and is cleared first; it stays null when the class has no
// such constructor.
void RunScriptingDefaultConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    MonoClass* klass = mono_object_get_class(object);
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        // One method that can't be loaded does not end the search: it is logged and the
        // constructor may still follow.
        if (signature == nullptr)
        {
            std::string text = FormatString("Error looking up signature for method %s.%s", mono_class_get_name(klass),
                                            mono_method_get_name(method));
            LogError(text, kMethodSignatureLine);
            continue;
        }
        // A static constructor has no parameters either, but its name is ".cctor", so the name
        // test keeps it out.
        if (mono_signature_get_param_count(signature) != 0 || std::strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        // Invoking managed code needs a thread the runtime knows. On any other thread the
        // constructor does not run, and the exception slot stays null.
        if (!CheckCurrentThreadAttachedToScriptRuntime())
            return;
        MonoObject* raised = nullptr;
        mono_runtime_invoke(method, object, nullptr, &raised);
        *exception = reinterpret_cast<ScriptingExceptionPtr>(raised);
        return;
    }
}

namespace
{
// Per thread, so a constructor running on one thread does not make another thread appear to be
// inside one.
thread_local int tManagedConstructorCounter = 0;
}

int GetManagedConstructorCounter() { return tManagedConstructorCounter; }

// Counts nested constructor calls for the current thread. Two nested scopes take the counter from
// 0 to 1 to 2, and their destructors bring it back to 1 and then 0.
ManagedConstructorScope::ManagedConstructorScope()
    : m_Previous(tManagedConstructorCounter)
{
    ++tManagedConstructorCounter;
}

// Puts back the saved value instead of counting down, so scopes must end in reverse order of their
// creation and on the thread that made them.
ManagedConstructorScope::~ManagedConstructorScope() { tManagedConstructorCounter = m_Previous; }

// For callers with nowhere to pass an exception: it goes to the log with no context object, and
// the object is kept although its constructor did not finish.
void RunScriptingDefaultConstructorLogged(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    RunScriptingDefaultConstructor(object, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}

void RunScriptingObjectInit(ScriptingObjectPtr object) { mono_runtime_object_init(object); }

// Objects ------------------------------------------------------------------

ScriptingObjectPtr ScriptingInstantiateObject(ScriptingClassPtr klass) { return mono_object_new(mono_domain_get(), klass); }
ScriptingClassPtr GetScriptingObjectClass(ScriptingObjectPtr object) { return mono_object_get_class(object); }
// Copies the data that value points to into a new object, so later changes to the original don't
// reach the box.
ScriptingObjectPtr BoxScriptingValue(ScriptingClassPtr klass, void* value)
{
    return mono_value_box(mono_domain_get(), klass, value);
}
// Gives an address inside the object, not a copy: it holds only as long as the object is alive,
// and writes through it change the boxed value.
void* UnboxScriptingObject(ScriptingObjectPtr object) { return mono_object_unbox(object); }

bool ScriptingObjectToBool(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return false;
    // The type is tested before unboxing because the byte read below means something only in a
    // boxed bool. A boxed int of 1 gives false.
    if (mono_type_get_type(mono_class_get_type(mono_object_get_class(object))) != MONO_TYPE_BOOLEAN)
        return false;
    return *static_cast<uint8_t*>(mono_object_unbox(object)) != 0;
}

// The handle is pinned: the object stays alive and at its address until FreeScriptingGCHandle is
// called, so a forgotten handle leaks the object. ScriptingGCHandleNew lets the caller choose.
ScriptingGCHandle NewScriptingGCHandle(ScriptingObjectPtr object) { return mono_gchandle_new(object, true); }
void FreeScriptingGCHandle(ScriptingGCHandle handle) { mono_gchandle_free(handle); }
ScriptingObjectPtr GetScriptingGCHandleTarget(ScriptingGCHandle handle) { return mono_gchandle_get_target(handle); }
ScriptingDomainPtr GetScriptingDomain() { return mono_domain_get(); }
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object, bool pinned) { return mono_gchandle_new(object, pinned); }

// Strings ------------------------------------------------------------------

ScriptingStringPtr CreateScriptingString(const char* utf8)
{
    ScriptingStringPtr result = utf8 != nullptr ? mono_string_new_wrapper(utf8) : nullptr;
    return result != nullptr ? result : EmptyScriptingString();
}

ScriptingStringPtr CreateScriptingStringFromStdString(const std::string& text) { return CreateScriptingString(text.c_str()); }

// The length is in bytes, not characters, and the text needs no terminator. An "é" in UTF-8 takes
// 2, so a count of characters would cut the text short.
ScriptingStringPtr CreateScriptingStringWithLength(const char* utf8, int lengthInBytes)
{
    ScriptingStringPtr result =
        utf8 != nullptr ? mono_string_new_len(mono_domain_get(), utf8, static_cast<unsigned>(lengthInBytes)) : nullptr;
    return result != nullptr ? result : EmptyScriptingString();
}

ScriptingStringPtr CreateScriptingStringFromUTF16(const uint16_t* text)
{
    // The overload without a length reads up to a zero unit, so the text must be terminated.
    ScriptingStringPtr result = text != nullptr ? mono_string_from_utf16(const_cast<mono_unichar2*>(text)) : nullptr;
    return result != nullptr ? result : EmptyScriptingString();
}

// Copies and checks in one pass. On false the destination already holds the units before the first
// one outside ASCII, so the caller must discard it. No terminator is written, and a count of 0
// succeeds.
bool CopyScriptingStringASCII(char* destination, const uint16_t* units, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (units[i] >= 128)
            return false;
        destination[i] = static_cast<char>(units[i]);
    }
    return true;
}

// Avoids a heap allocation for short ASCII names. The pointer returned leads into either buffer or
// fallback, so both must outlive its use and stay unchanged until then.
const char* ScriptingStringToName(ScriptingStringPtr string, char (&buffer)[kScriptingNameBufferSize], std::string& fallback)
{
    const int length = string != nullptr ? mono_string_length(string) : 0;
    if (length == 0)
    {
        buffer[0] = '\0';
        return buffer;
    }
    // Strictly less, to leave room for the terminator: a string of exactly
    // kScriptingNameBufferSize units takes the fallback.
    if (length < kScriptingNameBufferSize && CopyScriptingStringASCII(buffer, mono_string_chars(string), length))
    {
        buffer[length] = '\0';
        return buffer;
    }
    fallback = ScriptingStringToStdString(string);
    return fallback.c_str();
}

std::string ScriptingStringToStdString(ScriptingStringPtr string)
{
    if (string == nullptr)
        return std::string();
    int length = mono_string_length(string);
    if (length <= kFastStringConversionLimit)
    {
        // No terminator is stored, as the length is passed on explicitly, so a string of exactly
        // 256 units still fits.
        char buffer[kFastStringConversionLimit];
        if (CopyScriptingStringASCII(buffer, mono_string_chars(string), length))
            return std::string(buffer, static_cast<size_t>(length));
    }
    // Reached by longer strings and by short ones with a unit outside ASCII. The runtime allocates
    // the UTF-8 text, which is copied into the result and then released with the runtime's own
    // mono_free.
    char* utf8 = mono_string_to_utf8(string);
    if (utf8 == nullptr)
        return std::string();
    std::string result(utf8);
    mono_free(utf8);
    return result;
}

int ICallString::GetLength() const { return str != nullptr ? mono_string_length(str) : 0; }

// Arrays -------------------------------------------------------------------

ScriptingArrayPtr CreateScriptingArray(ScriptingClassPtr elementClass, int elementSize, int count)
{
    return mono_array_new(mono_domain_get(), elementClass, static_cast<uintptr_t>(count));
}

namespace
{
// Below this many bytes the runtime's zeroing costs less than the checks that skip it.
constexpr size_t kOverwriteMinBytes = 16 * 1024;
// A one-dimensional array's header: vtable, lock word, bounds (null) and length.
constexpr size_t kArrayHeaderWords = 4;
// With 8-byte pointers this is 32 bytes, the distance from the array object to its first element.
constexpr size_t kArrayHeaderBytes = kArrayHeaderWords * sizeof(void*);

// True when values of this type hold no reference the collector must see.
bool IsPointerFreeType(MonoType* type, int depth)
{
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_BOOLEAN:
    case MONO_TYPE_CHAR:
    case MONO_TYPE_I1:
    case MONO_TYPE_U1:
    case MONO_TYPE_I2:
    case MONO_TYPE_U2:
    case MONO_TYPE_I4:
    case MONO_TYPE_U4:
    case MONO_TYPE_I8:
    case MONO_TYPE_U8:
    case MONO_TYPE_R4:
    case MONO_TYPE_R8:
        return true;
    // A struct is as free of references as its instance fields, so those are checked recursively.
    // Statics are skipped because they are not stored in the value.
    case MONO_TYPE_VALUETYPE:
    {
        MonoClass* klass = mono_type_get_class(type);
        // Giving up at a nesting depth above 4 is the cautious answer: false merely sends the
        // array down the runtime's ordinary path.
        if (klass == nullptr || depth > 4)
            return false;
        if (mono_class_is_enum(klass))
            return true;
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0 &&
                !IsPointerFreeType(mono_field_get_type(field), depth + 1))
                return false;
        }
        return true;
    }
    // References, native-sized integers, raw pointers and generic instantiations all end here. A
    // wrong true would let the collector free objects that are still in use, while a wrong false
    // costs no more than the zeroing.
    default:
        return false;
    }
}

// The header is written by hand only while the runtime's own arrays have the layout
// assumed here; checked once on a small array the runtime makes itself.
bool ArrayHeaderLayoutMatches()
{
    // The initializer of a function-local static runs once, even when several threads arrive
    // together. It allocates a managed array, so the first call needs a current domain.
    static const bool matches = [] {
        MonoDomain* domain = mono_domain_get();
        MonoArray* probe = mono_array_new(domain, mono_get_byte_class(), 3);
        if (probe == nullptr)
            return false;
        void* const* words = reinterpret_cast<void* const*>(probe);
        MonoObject* object = reinterpret_cast<MonoObject*>(probe);
        const char* base = reinterpret_cast<const char*>(probe);
        // The probe's length of 3 can't be mistaken for the null lock and bounds words, and the
        // length is compared as a full pointer-sized word because that is how it is written later.
        // Any difference turns the fast path off for the rest of the process.
        return static_cast<const char*>(mono_array_addr_with_size(probe, 1, 0)) == base + kArrayHeaderBytes &&
               mono_array_length(probe) == 3 && reinterpret_cast<uintptr_t>(words[3]) == 3 && words[1] == nullptr &&
               words[2] == nullptr && words[0] == mono_class_vtable(domain, mono_object_get_class(object)) &&
               mono_object_get_vtable(object) == words[0];
    }();
    return matches;
}
}

// True says only that the fast path is possible. Small arrays and arrays whose elements may hold
// references still come from the runtime zeroed.
bool ScriptingArraysForOverwriteSkipZeroing() { return ArrayHeaderLayoutMatches(); }

// Large arrays of pointer-free elements are allocated as the runtime allocates them
// (memory the collector does not scan) without the runtime's zeroing of the elements,
// which the caller overwrites anyway. Anything else takes the runtime's own path.
ScriptingArrayPtr CreateScriptingArrayForOverwrite(ScriptingClassPtr elementClass, int elementSize, int count)
{
    // Widened before multiplying, so that count times size is not computed in int. For 4-byte
    // elements, 4096 of them make 16384 bytes and qualify, while 4095 make 16380 and take the
    // runtime's path.
    const size_t bytes = size_t(count > 0 ? count : 0) * size_t(elementSize > 0 ? elementSize : 0);
    // The cheap size tests come first, so small arrays pay for neither the walk over the element's
    // fields nor the layout probe.
    if (count <= 0 || bytes < kOverwriteMinBytes || bytes > size_t(INT32_MAX) ||
        !IsPointerFreeType(mono_class_get_type(elementClass), 0) || !ArrayHeaderLayoutMatches())
        return CreateScriptingArray(elementClass, elementSize, count);
    MonoDomain* domain = mono_domain_get();
    MonoClass* arrayClass = mono_array_class_get(elementClass, 1);
    MonoVTable* vtable = arrayClass != nullptr ? mono_class_vtable(domain, arrayClass) : nullptr;
    // The block is sized from the caller's elementSize, but managed code steps through it by the
    // runtime's element size. If the two differed, the array could reach past its memory.
    if (vtable == nullptr || mono_array_element_size(arrayClass) != elementSize)
        return CreateScriptingArray(elementClass, elementSize, count);
    void** words = static_cast<void**>(GC_malloc_atomic(kArrayHeaderBytes + bytes));
    if (words == nullptr)
        return CreateScriptingArray(elementClass, elementSize, count);
    // The collector's heap comes in 4 KiB pages: two arrays of a few megabytes
    // used in turn hold more pages than the TLB maps, and copies into them ran
    // a quarter slower than between the engine's huge-page blocks.
    LowLevelAllocator::OfferHugePages(words, kArrayHeaderBytes + bytes);
    // The memory comes back uncleared, so all four header words have to be written before the
    // array is handed out. The elements stay undefined, and the caller must overwrite every one
    // before managed code reads them.
    words[0] = vtable;
    words[1] = nullptr;
    words[2] = nullptr;
    words[3] = reinterpret_cast<void*>(static_cast<uintptr_t>(count));
    return reinterpret_cast<MonoArray*>(words);
}

ScriptingArrayPtr CreateScriptingArray2D(ScriptingClassPtr elementClass, int length1, int length2)
{
    uintptr_t lengths[2] = {static_cast<uintptr_t>(length1), static_cast<uintptr_t>(length2)};
    // The class must have the same rank as the number of lengths. A null for the lower bounds
    // makes each dimension start at 0.
    return mono_array_new_full(mono_domain_get(), GetScriptingArrayClass(elementClass, 2), lengths, nullptr);
}

ScriptingArrayPtr CreateScriptingArray3D(ScriptingClassPtr elementClass, int length1, int length2, int length3)
{
    uintptr_t lengths[3] = {static_cast<uintptr_t>(length1), static_cast<uintptr_t>(length2), static_cast<uintptr_t>(length3)};
    return mono_array_new_full(mono_domain_get(), GetScriptingArrayClass(elementClass, 3), lengths, nullptr);
}

int GetScriptingArrayLength(ScriptingArrayPtr array) { return static_cast<int>(mono_array_length(array)); }
int GetScriptingArrayLengthOrZero(ScriptingArrayPtr array) { return array != nullptr ? GetScriptingArrayLength(array) : 0; }

// Does no bounds check: the index must be within the array's length, and elementSize must be the
// array's real element size. With size 4, index 3 lies 12 bytes after the first element.
void* GetScriptingArrayElementAddressSized(ScriptingArrayPtr array, int index, int elementSize)
{
    return mono_array_addr_with_size(array, elementSize, static_cast<uintptr_t>(index));
}

// Only for arrays whose elements are as wide as a pointer. With 8-byte pointers, index 1 of an int
// array would give byte 8, which is the element at index 2.
void* GetScriptingArrayElementAddress(ScriptingArrayPtr array, int index)
{
    return GetScriptingArrayElementAddressSized(array, index, sizeof(void*));
}

void* GetScriptingArrayElementPtr(ScriptingArrayPtr array, int index)
{
    return *static_cast<void**>(GetScriptingArrayElementAddress(array, index));
}

ScriptingObjectPtr GetScriptingArrayElementObject(ScriptingArrayPtr array, int index)
{
    return static_cast<ScriptingObjectPtr>(GetScriptingArrayElementPtr(array, index));
}

// A plain store the collector is not told about, meant for pointer-sized values that are not
// managed references. References go through SetScriptingArrayElementObject.
void SetScriptingArrayElementPtr(ScriptingArrayPtr array, int index, void* value)
{
    *static_cast<void**>(GetScriptingArrayElementAddress(array, index)) = value;
}

void SetScriptingArrayElementObject(ScriptingArrayPtr array, int index, ScriptingObjectPtr value)
{
    // Through the collector's write barrier: a reference stored into the heap.
    mono_gc_wbarrier_set_arrayref(array, GetScriptingArrayElementAddress(array, index), value);
}

// For a reference field inside a managed object: the store goes through the collector's write
// barrier, which a plain assignment to the slot would bypass.
void SetScriptingObjectReference(ScriptingObjectPtr* slot, ScriptingObjectPtr value)
{
    mono_gc_wbarrier_generic_store(slot, value);
}

// Takes the class of the array itself, whereas GetScriptingClassArrayElementSize takes the class
// of its elements.
int GetScriptingArrayElementSize(ScriptingClassPtr arrayClass) { return mono_array_element_size(arrayClass); }
