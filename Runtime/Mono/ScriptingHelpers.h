// The one thin layer through which the engine reaches the script runtime: classes,
// types, fields, methods, objects, strings and arrays by role. Threads are in
// ScriptingThreads.h, exceptions in ScriptingExceptions.h. Lookups by name and by
// assembly, which need the loaded assemblies, are in MonoManager/ScriptingLookups.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Scripting/ScriptingTypes.h"

struct ScriptingArguments;

// Classes (a null class is not accepted unless said).
const char* GetScriptingClassName(ScriptingClassPtr klass);
const char* GetScriptingClassNamespace(ScriptingClassPtr klass);
// Name of the assembly image the class lives in.
const char* GetScriptingClassAssemblyName(ScriptingClassPtr klass);
ScriptingImagePtr GetScriptingClassImage(ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingClassParent(ScriptingClassPtr klass);
uint32_t GetScriptingClassFlags(ScriptingClassPtr klass);
ScriptingTypePtr GetScriptingClassType(ScriptingClassPtr klass);
ScriptingTypePtr GetScriptingEnumBaseType(ScriptingClassPtr klass);
int GetScriptingClassInstanceSize(ScriptingClassPtr klass);
bool IsScriptingClassValueType(ScriptingClassPtr klass);
bool IsScriptingClassEnum(ScriptingClassPtr klass);
bool IsScriptingClassAbstract(ScriptingClassPtr klass);
// Interfaces, and classes that stand for a generic parameter.
bool IsScriptingClassInterface(ScriptingClassPtr klass);
// True for a generic type definition (List`1), false for its instances (List<int>).
bool IsScriptingClassGeneric(ScriptingClassPtr klass);
// Derivation, interfaces included.
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
// Class of a reflection type object; null for null.
ScriptingClassPtr GetScriptingClassFromSystemType(ScriptingObjectPtr systemType);
// Reflection type object of a class; null for null.
ScriptingObjectPtr GetScriptingTypeObject(ScriptingClassPtr klass);
ScriptingClassPtr FindScriptingClassInImage(ScriptingImagePtr image, const char* nameSpace, const char* name);
ScriptingImagePtr GetCoreLibraryImage();
bool IsCoreLibraryGenericList(ScriptingClassPtr klass);
// The list's size field (its second field) for a core-library List`1; null otherwise.
ScriptingFieldPtr GetListSizeField(ScriptingClassPtr klass);
void CollectScriptingClassFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out);
void CollectScriptingClassMethods(ScriptingClassPtr klass, std::vector<ScriptingMethod>& out);
ScriptingFieldPtr GetScriptingClassField(ScriptingClassPtr klass, const char* name);
int GetScriptingClassArrayElementSize(ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingArrayClass(ScriptingClassPtr elementClass, int rank);

// Types and fields.
int GetScriptingTypeCode(ScriptingTypePtr type);
// A native entry point into the method: self (for an instance method), the parameters, then
// where a raised exception goes.
void* GetScriptingMethodThunk(ScriptingMethodPtr method);
ScriptingClassPtr GetScriptingClassFromTypeData(ScriptingTypePtr type);
ScriptingClassPtr GetScriptingClassFromType(ScriptingTypePtr type);
// Freed by the caller with FreeScriptingTypeName.
char* GetScriptingTypeName(ScriptingTypePtr type);
void FreeScriptingTypeName(char* name);
const char* GetScriptingFieldName(ScriptingFieldPtr field);
ScriptingTypePtr GetScriptingFieldType(ScriptingFieldPtr field);
ScriptingClassPtr GetScriptingFieldParent(ScriptingFieldPtr field);
// Byte offset from the start of the object, header included (Mono's own layout).
int GetScriptingFieldOffset(ScriptingFieldPtr field);
uint32_t GetScriptingFieldFlags(ScriptingFieldPtr field);
ScriptingClassPtr GetScriptingFieldTypeClass(ScriptingFieldPtr field);
// Stores a reference into a field of a managed object (through the write barrier).
void SetScriptingObjectReference(ScriptingObjectPtr* slot, ScriptingObjectPtr value);
bool IsPublicFieldAccess(uint32_t fieldFlags);
bool ScriptingFieldHasAttribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
void FormatUnsupportedEnumTypeMessage(std::string& out, ScriptingFieldPtr field);

// Methods. Search flags: 1 rejects static methods, 2 rejects instance methods,
// 4 rejects methods with parameters, 8 keeps the hierarchy search to the class itself.
enum ScriptingMethodSearchFlags : int
{
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodNoParameters = 4,
    kScriptingMethodDontSearchBaseClasses = 8,
};

ScriptingMethod MakeScriptingMethod(ScriptingMethodPtr method);
bool MethodMatchesFlags(int flags, bool isInstance, int parameterCount);
// parameterCount -1 accepts any; only the class's own methods are searched.
ScriptingMethod FindScriptingMethod(ScriptingClassPtr klass, const char* name, int parameterCount, int flags);
ScriptingMethod FindScriptingMethodInHierarchy(ScriptingClassPtr klass, const char* name, int flags);
ScriptingMethod GetVirtualScriptingMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);
const char* GetScriptingMethodName(ScriptingMethodPtr method);
ScriptingClassPtr GetScriptingMethodClass(ScriptingMethodPtr method);
int GetScriptingMethodParamCount(ScriptingMethodPtr method);
ScriptingTypePtr GetScriptingMethodReturnType(ScriptingMethodPtr method);
ScriptingTypePtr GetScriptingMethodParamType(ScriptingMethodPtr method, int index);
inline bool ScriptingMethodIsInstance(const ScriptingMethod& method) { return method.isInstance != 0; }
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
ScriptingObjectPtr InvokeScriptingMethod(ScriptingMethodPtr method, ScriptingObjectPtr object, ScriptingArguments& arguments,
                                         ScriptingExceptionPtr* exception);
// Runs the class's own parameterless constructor on the object, if it has one.
void RunScriptingDefaultConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
void RunScriptingDefaultConstructorLogged(ScriptingObjectPtr object);
// Above 0 while a script component's managed constructor runs on this thread.
int GetManagedConstructorCounter();
// Raises the counter for its lifetime and restores the previous value.
class ManagedConstructorScope
{
public:
    ManagedConstructorScope();
    ~ManagedConstructorScope();
    ManagedConstructorScope(const ManagedConstructorScope&) = delete;
    ManagedConstructorScope& operator=(const ManagedConstructorScope&) = delete;

private:
    int m_Previous;
};
void RunScriptingObjectInit(ScriptingObjectPtr object);

// Objects.
ScriptingObjectPtr ScriptingInstantiateObject(ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingObjectClass(ScriptingObjectPtr object);
ScriptingObjectPtr BoxScriptingValue(ScriptingClassPtr klass, void* value);
void* UnboxScriptingObject(ScriptingObjectPtr object);
bool ScriptingObjectToBool(ScriptingObjectPtr object);
inline ScriptingObjectPtr ScriptingNull() { return nullptr; }
ScriptingGCHandle NewScriptingGCHandle(ScriptingObjectPtr object);
void FreeScriptingGCHandle(ScriptingGCHandle handle);
ScriptingObjectPtr GetScriptingGCHandleTarget(ScriptingGCHandle handle);
ScriptingDomainPtr GetScriptingDomain();

// The object model's names for the handle helpers.
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object, bool pinned);
inline void ScriptingGCHandleFree(ScriptingGCHandle handle) { FreeScriptingGCHandle(handle); }

// Strings. None of the creators answers null.
ScriptingStringPtr CreateScriptingString(const char* utf8);
ScriptingStringPtr CreateScriptingStringFromStdString(const std::string& text);
ScriptingStringPtr CreateScriptingStringWithLength(const char* utf8, int lengthInBytes);
ScriptingStringPtr CreateScriptingStringFromUTF16(const uint16_t* text);
std::string ScriptingStringToStdString(ScriptingStringPtr string);
inline std::string ScriptingStringToCpp(ScriptingStringPtr string) { return ScriptingStringToStdString(string); }
// Copies each UTF-16 unit as one byte; false at the first unit of 128 or more
// (the destination then holds a partial copy).
bool CopyScriptingStringASCII(char* destination, const uint16_t* units, int count);
// The string as a NUL-terminated name: copied into the buffer when it is short
// and plain (method and message names are), else converted into the fallback.
const int kScriptingNameBufferSize = 128;
const char* ScriptingStringToName(ScriptingStringPtr string, char (&buffer)[kScriptingNameBufferSize], std::string& fallback);

// Arrays. Element addresses come from the runtime's own layout.
ScriptingArrayPtr CreateScriptingArray(ScriptingClassPtr elementClass, int elementSize, int count);
// A fresh one-dimensional array whose elements the caller must all write before a script
// can see it (their first contents are unspecified); for arrays filled from native data.
ScriptingArrayPtr CreateScriptingArrayForOverwrite(ScriptingClassPtr elementClass, int elementSize, int count);
// False when the runtime's arrays are not laid out as that path assumes: every array is
// then zeroed by the runtime.
bool ScriptingArraysForOverwriteSkipZeroing();
ScriptingArrayPtr CreateScriptingArray2D(ScriptingClassPtr elementClass, int length1, int length2);
ScriptingArrayPtr CreateScriptingArray3D(ScriptingClassPtr elementClass, int length1, int length2, int length3);
int GetScriptingArrayLength(ScriptingArrayPtr array);
int GetScriptingArrayLengthOrZero(ScriptingArrayPtr array);
// No bounds check.
void* GetScriptingArrayElementAddressSized(ScriptingArrayPtr array, int index, int elementSize);
// The pointer-size element forms: object references and native pointers.
void* GetScriptingArrayElementAddress(ScriptingArrayPtr array, int index);
void* GetScriptingArrayElementPtr(ScriptingArrayPtr array, int index);
ScriptingObjectPtr GetScriptingArrayElementObject(ScriptingArrayPtr array, int index);
void SetScriptingArrayElementPtr(ScriptingArrayPtr array, int index, void* value);
void SetScriptingArrayElementObject(ScriptingArrayPtr array, int index, ScriptingObjectPtr value);
int GetScriptingArrayElementSize(ScriptingClassPtr arrayClass);

// A managed string as an internal call receives it.
struct ICallString
{
    ScriptingStringPtr str;

    std::string ToStdString() const { return ScriptingStringToStdString(str); }
    std::string ToUTF8() const { return ScriptingStringToStdString(str); }
    // Length in UTF-16 units; 0 for null.
    int GetLength() const;
};

// A by-reference object argument of an internal call.
inline bool IsNullScriptingRef(ScriptingObjectPtr const* reference) { return reference == nullptr || *reference == nullptr; }
