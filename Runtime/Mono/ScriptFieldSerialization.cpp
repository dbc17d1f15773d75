// Script field serialization: command lists built by reflection once per class
// and visitor, then run over managed instances. Every managed offset and size
// comes from the runtime; the byte forms are the engine's own binary forms.
#include "Runtime/Mono/ScriptFieldSerialization.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/attrdefs.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache/MonoScriptCache.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// Lines the log reports of this file carry; logs and tests rely on them.
constexpr int kDepthLimitLine = 67;
constexpr int kUnsupportedEnumLine = 190;

// ---- Model ----

enum : uint32_t
{
    // Put on each field that IsFieldSerializable looks at, so a command's meta flags are non-zero
    // from the start and the remap commands do push them.
    kScriptFieldMetaFlag = 0x0800,
    // Added to the descriptor of a Bool field or Bool array. Bool and UInt8 give the same "UInt8"
    // node, so this flag is what tells them apart in a type tree.
    kBoolMetaFlag = 0x0100,
    // Joined to the nodes of vectors, quaternions and float colors, and to the two parts of a
    // bounds value.
    kTransferAsVectorMetaFlag = 0x200000,
    // The script class is walked at depth 0 and each nested class adds one. Depth 7 still takes
    // class, array and list fields; at depth 8 these are refused with a report, while numbers,
    // strings and structs pass.
    kDepthLimit = 8,
};

// What a field or array element holds.
enum class FieldKind : uint8_t
{
    // SelectKind's answer for a type without a direct stored form. The builder then tries the type
    // as a nested serializable class and otherwise gives the field no command. Commands of nested
    // classes keep this value.
    None,
    Bool,
    UInt8,
    SInt8,
    UInt16,
    SInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float,
    Double,
    String,
    Vector2,
    Vector3,
    Vector4,
    Rect,
    Quaternion,
    Matrix4x4,
    Bounds,
    Color,
    Color32,
    LayerMask,
    // An engine object, stored as an object ID pair and not by value.
    Reference,
    AnimationCurve,
    Gradient,
    RectOffset,
    GUIStyle, // thin managed wrappers of a native value
};

// The sizes here drive the copying of values, the alignment after them, the bound on element
// counts and the node sizes in type trees, so a change to one number changes the stored format.
struct KindLayout
{
    // Strings, references and the wrapper classes have 0 and take their own paths; the fixed-size
    // loops do nothing for a size of 0.
    uint8_t byteSize;   // of the value (0: variable)
    uint8_t memberSize; // each member is written and read at this size
    // Applies to a single field. Array elements are packed without gaps and aligned once after the
    // last one.
    bool alignAfter;
    // The least number of stream bytes one element can take; ReadElementsCommand uses it to refuse
    // counts that cannot fit. Wrapper classes use BuiltinMinimumBinarySize instead.
    uint32_t minimumBinarySize;
};

// Values of the same total size can differ in member size: Int64 is one unit of 8 bytes, Vector2
// is two units of 4. Writing in units of the wrong size would change what WriteValue is given.
KindLayout Layout(FieldKind kind)
{
    switch (kind)
    {
    case FieldKind::Bool:
    case FieldKind::UInt8:
    case FieldKind::SInt8:
        return {1, 1, true, 1};
    case FieldKind::UInt16:
    case FieldKind::SInt16:
        return {2, 2, true, 2};
    case FieldKind::Int32:
    case FieldKind::UInt32:
    case FieldKind::Float:
    case FieldKind::Color32:
    case FieldKind::LayerMask:
        return {4, 4, false, 4};
    case FieldKind::Int64:
    case FieldKind::UInt64:
    case FieldKind::Double:
        return {8, 8, false, 8};
    case FieldKind::Vector2:
        return {8, 4, false, 8};
    case FieldKind::Vector3:
        return {12, 4, false, 12};
    case FieldKind::Vector4:
    case FieldKind::Rect:
    case FieldKind::Quaternion:
    case FieldKind::Color:
        return {16, 4, false, 16};
    case FieldKind::Bounds:
        return {24, 4, false, 24};
    case FieldKind::Matrix4x4:
        return {64, 4, false, 64};
    case FieldKind::String:
        // An empty string still stores its 4-byte length.
        return {0, 0, true, 4};
    case FieldKind::Reference:
        // Two 4-byte IDs, matching the m_FileID and m_PathID nodes that DescribeKind gives a
        // reference.
        return {0, 0, false, 8};
    default:
        return {0, 0, false, 1};
    }
}

// Float index of the k-th matrix float in the stream (rows in the stream, columns in memory).
inline int MatrixStreamIndex(int k) { return (k % 4) * 4 + k / 4; }

// Names one command list of a class: which transfer runs it, and whether fields without references
// were left out while building.
struct TransferKey
{
    uint8_t backend;
    // Set to 1 for the remap backend alone. Such a list holds reference and style commands, the
    // nested heads that lead to them, and serialization callbacks.
    uint8_t referencesOnly;
};

struct SerializationCommand;
struct SerializationFrame;
// When a callback runs, frame.current already stands one past its command. Commands with nested
// ones rely on this to find their range.
typedef void (*CommandCallback)(const SerializationCommand& command, SerializationFrame& frame);

// Filled once by EmitFieldCommands from reflection data. The name pointers are borrowed from the
// runtime's metadata, and nothing here frees them.
struct SerializedFieldDescriptor
{
    MonoClassField* field;
    const char* name;
    const char* typeName;
    MonoClass* fieldClass;
    int typeCode;
    int offset; // from the object start, header included
    uint32_t metaFlags;
    // For a single field this equals fieldClass, so code that handles values can use it for both
    // cases.
    MonoClass* valueClass; // the element class for arrays and lists
    int valueTypeCode;
};

// One step of a flat list. The commands of a nested class follow directly after their head. The
// builder clears commands with memset and copies them between vectors, so the members must stay
// plain data without constructors or ownership.
struct SerializationCommand
{
    CommandCallback callback;
    SerializedFieldDescriptor descriptor;
    FieldKind kind;                  // value and element commands
    const char* elementTypeName;     // arrays of nested classes
    // The array wrapper calls this with the same command after it has found the array, so both
    // callbacks share one descriptor.
    CommandCallback elementCallback; // array fields
    // Counts the commands at all levels below the head. A nested class with one int and one struct
    // of three floats gives 1 + 1 + 3 = 5 when neither has callbacks.
    int nestedCount;                 // nested fields and nested elements
    // The stride inside the managed array: the size of a reference for classes, the size of the
    // value for structs.
    int elementSize;                 // array fields: bytes per element in a managed array
    int listItemsOffset;             // list fields: the items array and the size in the list object
    int listSizeOffset;
    MonoMethod* method; // callback commands; the style hook of GUIStyle commands
    // A callback command sets exactly one of these two, and CallbackCommand decides from them
    // whether its backend runs the method.
    uint8_t before;
    uint8_t after;
};

// The elements an array command works on. For a list the array is its items array, which can be
// longer than the length given here.
struct ArrayTarget
{
    MonoArray* array;
    // -1 means there is no array, which differs from an empty one with length 0. The write and
    // remap wrappers replace it by an empty array before elements are handled.
    int length; // -1: no array
};

// The state of one run over one container. Nested fields and elements run in copies of it, so
// changes in a copy do not reach the outer run unless they are copied back.
struct SerializationFrame
{
    // Decides whether FieldAddress takes the object header off the field offsets. A wrong value
    // shifts each access by the size of the header.
    bool isObject; // the base is a managed object, else raw value data
    void* base;    // may be null (type trees without an instance)
    MonoClass* klass;
    const SerializationCommand* first;
    // Moved on by the runner before each call, and by TakeSubRange past nested commands.
    const SerializationCommand* current;
    const SerializationCommand* end;
    // The type is erased. Each backend's callbacks cast it back to their own transfer class, so a
    // list may run only with the transfer type its key was built for.
    void* transfer;
    // Points at a local of the array wrapper, so it is valid only while the element callback runs.
    ArrayTarget* arrayTarget;
    // Also keeps the style hook from running in a read. The trial read into a scratch object sets
    // it, so managed methods run just for the real instance.
    bool quiet; // serialization callbacks are not run
};

struct SerializationCommandList
{
    std::vector<SerializationCommand> commands;
    // Becomes 1 at the first depth report and stops later ones. It is passed into nested builds
    // and from one cached list to the next, so one build of the cache reports once.
    uint8_t depthError = 0;
};
}

// The lists of one class for the different backends. It is filled completely before other threads
// can see it and not changed afterwards, so readers need no lock.
struct SerializationCommandCache
{
    enum
    {
        kEntries = 7
    };
    TransferKey keys[kEntries] = {};
    SerializationCommandList lists[kEntries];
    // The number of filled entries, which bounds the search in FindCommands.
    int count = 0;
};

namespace
{
// Null while there is no scripting manager. Callers then have no classes to compare fields with
// and give up without transferring.
const CommonScriptingClasses* Common()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// The runtime counts field offsets from the object start, but a struct inside an object or array
// has no header. With a 16-byte header, a struct's first field has offset 16 and lies at base + 16
// - 16 = base. The base must not be null.
inline uint8_t* FieldAddress(const SerializationFrame& frame, const SerializationCommand& command)
{
    return static_cast<uint8_t*>(frame.base) + command.descriptor.offset - (frame.isObject ? 0 : sizeof(MonoObject));
}

// For an array of classes this is the address of the slot that holds the reference, not of the
// object. The index must lie inside the managed array.
inline uint8_t* ElementAddress(MonoArray* array, int elementSize, int index)
{
    return reinterpret_cast<uint8_t*>(mono_array_addr_with_size(array, elementSize, static_cast<uintptr_t>(index)));
}

// Managed references go through the write barrier. A plain store could hide a reference from the
// garbage collector, which might then free an object still in use.
inline void StoreReference(void* slot, void* value) { mono_gc_wbarrier_generic_store(slot, static_cast<MonoObject*>(value)); }

// The default constructor runs, so fields that the stream does not carry start with the values the
// class gives them.
MonoObject* NewConstructedObject(MonoClass* klass)
{
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    RunScriptingDefaultConstructorLogged(object);
    return object;
}

// The end test reads frame.current anew each time, because a nested command moves it past its own
// range. An empty range runs nothing.
void RunCommandRange(const SerializationCommand* first, const SerializationCommand* end, SerializationFrame& frame)
{
    frame.first = first;
    frame.current = first;
    frame.end = end;
    while (frame.current != frame.end)
    {
        // The step forward comes before the call, since TakeSubRange reads current as the first
        // nested command.
        const SerializationCommand& command = *frame.current++;
        command.callback(command, frame);
    }
}

// The sub-range of a nested command: the n commands after it, which the outer run skips.
void TakeSubRange(const SerializationCommand& command, SerializationFrame& frame, const SerializationCommand*& first,
                  const SerializationCommand*& end)
{
    // After this the outer run resumes behind the nested commands. It must also happen when no
    // element follows, else the nested commands would run on the outer container. In an array
    // command the frame is the wrapper's copy, so the wrapper copies current back.
    first = frame.current;
    end = frame.current + command.nestedCount;
    frame.current = end;
}

// The transfer and the quiet setting carry over. The array target is cleared, because it belongs
// to the enclosing array and not to the fields of one element. RunCommandRange sets the command
// pointers anew.
SerializationFrame ChildFrame(const SerializationFrame& parent, bool isObject, void* base, MonoClass* klass)
{
    SerializationFrame frame = parent;
    frame.isObject = isObject;
    frame.base = base;
    frame.klass = klass;
    frame.arrayTarget = nullptr;
    return frame;
}

// The container of a nested field: structs in place, class fields get an object.
SerializationFrame ResolveNestedTarget(const SerializationCommand& command, SerializationFrame& frame)
{
    MonoClass* klass = command.descriptor.fieldClass;
    const bool valueType = mono_class_is_valuetype(klass) != 0;
    // A type tree without an instance: a struct stays without a base, and a class gets an object
    // whose constructor is not run.
    if (frame.base == nullptr)
        return ChildFrame(frame, true, valueType ? nullptr : mono_object_new(mono_domain_get(), klass), klass);
    uint8_t* address = FieldAddress(frame, command);
    if (valueType)
        return ChildFrame(frame, false, address, klass);
    MonoObject* object = *reinterpret_cast<MonoObject**>(address);
    // A null class field gets a constructed object that stays in the field, in writes and remaps
    // as well as in reads. Where classes contain each other, each level fills the next until the
    // depth limit ends the commands.
    if (object == nullptr)
    {
        object = NewConstructedObject(klass);
        StoreReference(address, object);
    }
    return ChildFrame(frame, true, object, klass);
}

// The element containers of an array of nested classes.
SerializationFrame ElementFrame(const SerializationFrame& frame, MonoClass* elementClass, int elementSize, int index)
{
    ArrayTarget& target = *frame.arrayTarget;
    void* address = ElementAddress(target.array, elementSize, index);
    if (mono_class_is_valuetype(elementClass))
        return ChildFrame(frame, false, address, elementClass);
    MonoObject* object = *static_cast<MonoObject**>(address);
    // Arrays made by a read start with null slots, which are filled here. A write or remap fills
    // the null elements of the live array too.
    if (object == nullptr)
    {
        object = NewConstructedObject(elementClass);
        StoreReference(address, object);
    }
    return ChildFrame(frame, true, object, elementClass);
}

// ---- Array and list fields ----

struct ArrayFieldAccess
{
    bool isArray = true;
    void* arraySlot = nullptr;   // where the managed array is held
    int32_t* sizeSlot = nullptr; // the list's size
    void* listSlot = nullptr;    // the list field in its container
    MonoObject* listObject = nullptr;

    // A null list gets a new list object that is held here only. SetArray puts it in the field, so
    // a caller that skips SetArray, such as a write, leaves the field null. Without a base the
    // slots stay null, and the later calls see no array.
    void Init(const SerializationFrame& frame, const SerializationCommand& command)
    {
        isArray = command.descriptor.typeCode == MONO_TYPE_SZARRAY;
        if (frame.base == nullptr)
            return;
        uint8_t* address = FieldAddress(frame, command);
        if (isArray)
        {
            arraySlot = address;
            return;
        }
        listSlot = address;
        listObject = *reinterpret_cast<MonoObject**>(address);
        if (listObject == nullptr)
            listObject = NewConstructedObject(command.descriptor.fieldClass);
        // The list is reached through the offsets of its fields, so no managed list method runs
        // here.
        arraySlot = reinterpret_cast<uint8_t*>(listObject) + command.listItemsOffset;
        sizeSlot = reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(listObject) + command.listSizeOffset);
    }

    // A list's length is its size field, not the capacity of its items array: three items in an
    // array of four slots give 3, and the unused slot is not transferred.
    ArrayTarget GetArray() const
    {
        if (arraySlot == nullptr)
            return {nullptr, -1};
        MonoArray* array = *static_cast<MonoArray**>(arraySlot);
        if (array == nullptr)
            return {nullptr, -1};
        return {array, isArray ? static_cast<int>(mono_array_length(array)) : *sizeSlot};
    }

    // Replaces the array, then a list's size, then stores the list object in its field. For a list
    // that was already there, the last store writes the same reference again; for a new one it is
    // what makes the list visible.
    void SetArray(const ArrayTarget& target) const
    {
        if (arraySlot == nullptr)
            return;
        StoreReference(arraySlot, target.array);
        if (!isArray)
        {
            *sizeSlot = target.length;
            StoreReference(listSlot, listObject);
        }
    }
};

MonoArray* NewArray(MonoClass* elementClass, int count)
{
    return mono_array_new(mono_domain_get(), elementClass, static_cast<uintptr_t>(count));
}

// A new array of n elements unless the target already holds n elements.
void ResizeTargetExact(ArrayTarget& target, MonoClass* elementClass, int count)
{
    // With an equal count the array stays, and so do the objects in it, which are then filled in
    // place. Any other count gives an array with empty slots and no old elements: a list of 3
    // items and capacity 4 keeps its array for count 3, but gets a new array of 5 for count 5.
    if (target.array != nullptr && target.length == count)
        return;
    target.array = NewArray(elementClass, count);
    target.length = count;
}

// ---- References ----

// The wrapper of the object with that ID, or null; an object of a class that
// the field's type does not accept gives null too (the field could not hold it).
// A read on the loading thread finds the object under the creation lock or reads
// it thread-safely: never through the main thread's load of a file.
MonoObject* ReferenceForField(InstanceID id, MonoClass* fieldClass, uint32_t transferFlags = 0)
{
    // ID 0 stands for no object.
    if (id == 0)
        return nullptr;
    MonoObject* wrapper = InstanceIDToScriptingObject(id, static_cast<int>(transferFlags));
    if (wrapper == nullptr || mono_object_isinst(wrapper, fieldClass) == nullptr)
        return nullptr;
    return wrapper;
}

// Runs one ID through the transfer's functor with the field's flags in force. The functor is
// called even when the transfer does not take results back, so code that only gathers references
// sees each ID; the new ID counts only when IsReadingPPtr is true.
InstanceID RemapInstanceID(PPtrRemapTransfer& transfer, InstanceID id, uint32_t metaFlags)
{
    // The push and the pop below test the same value, so the flag stack is balanced on return.
    if (metaFlags != 0)
        transfer.PushMetaFlag(metaFlags);
    InstanceID remapped = transfer.GetGenerateIDFunctor()->GenerateInstanceID(id, transfer.GetCurrentMetaFlags());
    if (transfer.IsReadingPPtr())
        id = remapped;
    if (metaFlags != 0)
        transfer.PopMetaFlag();
    return id;
}

// ---- Fixed-size values ----

// Calls unit(offset, size) for each member of a fixed-size value in stream order:
// member by member, a matrix row after row from its column-major memory.
template<class Unit>
void ForEachStreamUnit(FieldKind kind, Unit unit)
{
    if (kind == FieldKind::Matrix4x4)
    {
        // k = 1 is the second value of the first row. MatrixStreamIndex gives (1 % 4) * 4 + 1 / 4
        // = 4, so its byte offset is 16: the first float of the second column in memory.
        for (int k = 0; k < 16; ++k)
            unit(4 * MatrixStreamIndex(k), 4);
        return;
    }
    // Vector3 has 12 bytes in members of 4, which gives the offsets 0, 4 and 8. Kinds with a byte
    // size of 0 give no units.
    const KindLayout layout = Layout(kind);
    for (int at = 0; at < layout.byteSize; at += layout.memberSize)
        unit(at, static_cast<int>(layout.memberSize));
}

// The copy through a local puts no alignment demand on the source address.
template<class T>
void WriteUnit(CachedBlockWriter& writer, const uint8_t* source)
{
    T value;
    std::memcpy(&value, source, sizeof(T));
    writer.WriteValue(value);
}

template<class T>
void ReadUnit(CachedBlockReader& reader, uint8_t* destination)
{
    T value;
    reader.ReadValue(value);
    std::memcpy(destination, &value, sizeof(T));
}

// Values move as unsigned integers of the member's size, so the bits of a float pass unchanged.
// Only the sizes 1, 2, 4 and 8 occur in Layout, and 8 is the default case.
void WriteFixedValue(CachedBlockWriter& writer, FieldKind kind, const uint8_t* source)
{
    ForEachStreamUnit(kind, [&](int at, int size) {
        switch (size)
        {
        case 1:
            WriteUnit<uint8_t>(writer, source + at);
            break;
        case 2:
            WriteUnit<uint16_t>(writer, source + at);
            break;
        case 4:
            WriteUnit<uint32_t>(writer, source + at);
            break;
        default:
            WriteUnit<uint64_t>(writer, source + at);
            break;
        }
    });
}

// Must visit the units in the same order and sizes as WriteFixedValue; both take them from
// ForEachStreamUnit, which keeps them in step.
void ReadFixedValue(CachedBlockReader& reader, FieldKind kind, uint8_t* destination)
{
    ForEachStreamUnit(kind, [&](int at, int size) {
        switch (size)
        {
        case 1:
            ReadUnit<uint8_t>(reader, destination + at);
            break;
        case 2:
            ReadUnit<uint16_t>(reader, destination + at);
            break;
        case 4:
            ReadUnit<uint32_t>(reader, destination + at);
            break;
        default:
            ReadUnit<uint64_t>(reader, destination + at);
            break;
        }
    });
}

void WriteString(BinaryWriteTransfer& transfer, MonoString* string)
{
    std::string text = ScriptingStringToCpp(string);
    // The length counts the bytes of the converted text, which can differ from the number of
    // managed characters.
    int32_t length = static_cast<int32_t>(text.size());
    CachedBlockWriter& writer = transfer.GetCachedWriter();
    writer.WriteValue(length);
    if (length > 0)
        writer.Write(text.data(), text.size());
    // Strings align themselves, also in arrays, so WriteElementsCommand adds no alignment after
    // them.
    transfer.Align();
}

// Length (checked against the bytes left), the bytes, alignment; a managed string.
MonoString* ReadString(BinaryReadTransfer& transfer)
{
    std::string text;
    transfer.TransferSTLStyleArray(text);
    return CreateScriptingStringWithLength(text.data(), static_cast<int>(text.size()));
}

// ---- Builtin classes: thin wrappers around a native value ----

bool IsBuiltinClassKind(FieldKind kind)
{
    // These kinds keep their data in a native object behind the managed wrapper. Their field slot
    // holds a reference, so the bytes of the slot must not be written as a value.
    return kind == FieldKind::AnimationCurve || kind == FieldKind::Gradient || kind == FieldKind::RectOffset ||
           kind == FieldKind::GUIStyle;
}

// Calls visit(static_cast<Native*>(nullptr)) with the native type of a builtin class kind.
template<class Visit>
void VisitBuiltinClass(FieldKind kind, Visit visit)
{
    // The null pointer carries a type only and must not be dereferenced by the visitor. For other
    // kinds the visitor is not called.
    switch (kind)
    {
    case FieldKind::AnimationCurve:
        visit(static_cast<AnimationCurve*>(nullptr));
        return;
    case FieldKind::Gradient:
        visit(static_cast<GradientNEW*>(nullptr));
        return;
    case FieldKind::RectOffset:
        visit(static_cast<RectOffset*>(nullptr));
        return;
    case FieldKind::GUIStyle:
        visit(static_cast<GUIStyle*>(nullptr));
        return;
    default:
        return;
    }
}

// The wrapper in the slot; a null slot first gets a new wrapper whose constructor creates its native value.
MonoObject* WrapperInSlot(MonoClass* klass, void* slot)
{
    // The slot can be a caller's local copy of the field. A wrapper made here then stays out of
    // the field unless the caller stores it.
    MonoObject* wrapper = *static_cast<MonoObject**>(slot);
    if (wrapper == nullptr)
    {
        wrapper = NewConstructedObject(klass);
        StoreReference(slot, wrapper);
    }
    return wrapper;
}

// When the wrapper has no native object, the output keeps the value it came with, which is a
// default one in the callers here.
template<class Native>
void CopyWrapperToNative(MonoClass* klass, void* slot, Native& native)
{
    if (const Native* source = static_cast<const Native*>(GetWrapperNativePointer(WrapperInSlot(klass, slot))))
        native = *source;
}

// Assigns into the native object of the existing wrapper, so managed code that holds the wrapper
// sees the new value. Without a native object the value is dropped.
template<class Native>
void CopyNativeToWrapper(MonoClass* klass, void* slot, const Native& native)
{
    if (Native* target = static_cast<Native*>(GetWrapperNativePointer(WrapperInSlot(klass, slot))))
        *target = native;
}

// Nulls stay null in the array and give default values.
template<class Native>
void WrapperArrayToVector(std::vector<Native>& values, const ArrayTarget& target, MonoClass* elementClass, int elementSize)
{
    // A length of -1 gives an empty vector, and the loop then does not run.
    values.assign(static_cast<size_t>(target.length > 0 ? target.length : 0), Native());
    for (int i = 0; i < target.length; ++i)
    {
        void* slot = ElementAddress(target.array, elementSize, i);
        // The test comes first because CopyWrapperToNative would put a new wrapper into a null
        // slot of the live array.
        if (*static_cast<MonoObject**>(slot) != nullptr)
            CopyWrapperToNative(elementClass, slot, values[i]);
    }
}

// A new array when the lengths differ; null slots get new wrappers.
template<class Native>
void VectorToWrapperArray(const std::vector<Native>& values, ArrayTarget& target, MonoClass* elementClass, int elementSize)
{
    // After this the target's length equals the number of values, so the index below fits both.
    ResizeTargetExact(target, elementClass, static_cast<int>(values.size()));
    for (int i = 0; i < target.length; ++i)
        CopyNativeToWrapper(elementClass, ElementAddress(target.array, elementSize, i), values[i]);
}

// The style's own hook after its values changed; the command holds the method (null: none).
void CallGUIStyleAfterDeserialize(const SerializationCommand& command, MonoObject* wrapper)
{
    if (command.method == nullptr || wrapper == nullptr)
        return;
    MonoObject* exception = nullptr;
    // An exception from the hook is logged and goes no further, so the remaining commands still
    // run and the stream position stays right.
    mono_runtime_invoke(command.method, wrapper, nullptr, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}

// Smallest stored form of one element, bounding element counts read from files.
uint32_t BuiltinMinimumBinarySize(FieldKind kind)
{
    switch (kind)
    {
    case FieldKind::AnimationCurve:
        // A 4-byte key count and two 4-byte wrap modes. With this bound, a count of 100 curves
        // needs at least 1200 bytes left.
        return 12; // no keys, two wrap modes
    case FieldKind::Gradient:
        // 8 * 4 bytes of keys, 16 * 2 bytes of times and 2 counts of one byte make 66, aligned to
        // 68.
        return 68; // 8 keys, 16 times, 2 counts, aligned
    case FieldKind::RectOffset:
        return 16;
    case FieldKind::GUIStyle:
        return 312; // empty name and fixed members
    default:
        return 1;
    }
}

// ---- Binary write ----

BinaryWriteTransfer& Writer(SerializationFrame& frame) { return *static_cast<BinaryWriteTransfer*>(frame.transfer); }

// A null field is written as a new wrapper's default value and stays null.
void WriteBuiltinField(const SerializationCommand& command, BinaryWriteTransfer& transfer, const uint8_t* address)
{
    VisitBuiltinClass(command.kind, [&]<class Native>(Native*) {
        // A copy of the reference: WrapperInSlot may replace the null in this local, which leaves
        // the field as it was.
        MonoObject* local = *reinterpret_cast<MonoObject* const*>(address);
        Native value;
        CopyWrapperToNative(command.descriptor.valueClass, &local, value);
        transfer.Transfer(value, command.descriptor.name);
    });
}

// Needs a frame with a base. The bytes and alignment must match what ReadFieldCommand takes and
// what TreeFieldCommand describes.
void WriteFieldCommand(const SerializationCommand& command, SerializationFrame& frame)
{
    BinaryWriteTransfer& transfer = Writer(frame);
    const uint8_t* address = FieldAddress(frame, command);
    if (IsBuiltinClassKind(command.kind))
    {
        WriteBuiltinField(command, transfer, address);
        return;
    }
    switch (command.kind)
    {
    case FieldKind::String:
        WriteString(transfer, *reinterpret_cast<MonoString* const*>(address));
        return;
    case FieldKind::Reference:
        TransferPPtrWrite(GetInstanceIDFromScriptingWrapper(*reinterpret_cast<MonoObject* const*>(address)), transfer);
        return;
    default:
        WriteFixedValue(transfer.GetCachedWriter(), command.kind, address);
        // Kinds of 1 and 2 bytes align after a single field, so the next field starts on a
        // boundary.
        if (Layout(command.kind).alignAfter)
            transfer.Align();
    }
}

void WriteArrayWrapper(const SerializationCommand& command, SerializationFrame& frame)
{
    ArrayFieldAccess access;
    access.Init(frame, command);
    ArrayTarget target = frame.base != nullptr ? access.GetArray() : ArrayTarget{nullptr, -1};
    // A missing array or list is written like an empty one, as count 0. The empty array stays in
    // this local target, so the field remains null, but a later read gives an empty array instead
    // of null.
    if (target.length == -1)
        target = {NewArray(command.descriptor.valueClass, 0), 0};
    SerializationFrame elementFrame = frame;
    elementFrame.arrayTarget = &target;
    command.elementCallback(command, elementFrame);
    // The element command of nested classes moved past its sub-range in the copied frame. Without
    // this line, the outer run would execute the nested commands on the array's owner.
    frame.current = elementFrame.current;
}

// Null elements are written as default values and stay null.
void WriteBuiltinElements(const SerializationCommand& command, BinaryWriteTransfer& transfer, const ArrayTarget& target)
{
    VisitBuiltinClass(command.kind, [&]<class Native>(Native*) {
        std::vector<Native> values;
        WrapperArrayToVector(values, target, command.descriptor.valueClass, command.elementSize);
        // The count equals the array's length, nulls included, so elements keep their positions.
        const int32_t count = static_cast<int32_t>(values.size());
        transfer.GetCachedWriter().WriteValue(count);
        for (Native& value : values)
            transfer.Transfer(value, "data");
    });
}

void WriteElementsCommand(const SerializationCommand& command, SerializationFrame& frame)
{
    BinaryWriteTransfer& transfer = Writer(frame);
    CachedBlockWriter& writer = transfer.GetCachedWriter();
    const ArrayTarget& target = *frame.arrayTarget;
    if (IsBuiltinClassKind(command.kind))
    {
        WriteBuiltinElements(command, transfer, target);
        return;
    }
    // The wrapper has replaced a missing array by an empty one, so the count is not -1 here.
    const int32_t count = target.length;
    writer.WriteValue(count);
    for (int i = 0; i < count; ++i)
    {
        const uint8_t* element = reinterpret_cast<const uint8_t*>(ElementAddress(target.array, command.elementSize, i));
        if (command.kind == FieldKind::String)
            WriteString(transfer, *reinterpret_cast<MonoString* const*>(element));
        else if (command.kind == FieldKind::Reference)
            TransferPPtrWrite(GetInstanceIDFromScriptingWrapper(*reinterpret_cast<MonoObject* const*>(element)), transfer);
        else
            WriteFixedValue(writer, command.kind, element);
    }
    // Elements of 1 and 2 bytes were written without gaps; this single alignment closes the array.
    // Kinds with a byte size of 0 are left out, as their elements handle their own layout.
    if (Layout(command.kind).byteSize != 0 && Layout(command.kind).byteSize <= 2)
        transfer.Align();
}

void WriteNestedElementsCommand(const SerializationCommand& command, SerializationFrame& frame)
{
    const SerializationCommand* first;
    const SerializationCommand* end;
    // Taken before the loop, so the nested commands are skipped even when the array is empty.
    TakeSubRange(command, frame, first, end);
    const ArrayTarget& target = *frame.arrayTarget;
    int32_t count = target.length;
    Writer(frame).GetCachedWriter().WriteValue(count);
    for (int i = 0; i < count; ++i)
    {
        // A null class element is given a constructed object in the array itself, so writing
        // replaces nulls in arrays of nested classes, unlike in arrays of builtin wrappers.
        SerializationFrame element = ElementFrame(frame, command.descriptor.valueClass, command.elementSize, i);
        RunCommandRange(first, end, element);
    }
}

// ---- Binary read ----

BinaryReadTransfer& Reader(SerializationFrame& frame) { return *static_cast<BinaryReadTransfer*>(frame.transfer); }

// A null field gets a new wrapper; a style then runs its hook.
void ReadBuiltinField(const SerializationCommand& command, const SerializationFrame& frame, BinaryReadTransfer& transfer,
                      uint8_t* address)
{
    VisitBuiltinClass(command.kind, [&]<class Native>(Native*) {
        // The value is complete before the managed side is touched. An existing wrapper is then
        // filled in place and keeps its identity.
        Native value;
        transfer.Transfer(value, command.descriptor.name);
        MonoObject* local = *reinterpret_cast<MonoObject**>(address);
        CopyNativeToWrapper(command.descriptor.valueClass, &local, value);
        // Needed when the field was null, since the new wrapper is so far in the local only.
        // Otherwise it stores the same reference.
        StoreReference(address, local);
        if (command.kind == FieldKind::GUIStyle && !frame.quiet)
            CallGUIStyleAfterDeserialize(command, local);
    });
}

void ReadFieldCommand(const SerializationCommand& command, SerializationFrame& frame)
{
    BinaryReadTransfer& transfer = Reader(frame);
    uint8_t* address = FieldAddress(frame, command);
    if (IsBuiltinClassKind(command.kind))
    {
        ReadBuiltinField(command, frame, transfer, address);
        return;
    }
    switch (command.kind)
    {
    case FieldKind::String:
        StoreReference(address, ReadString(transfer));
        return;
    case FieldKind::Reference:
    {
        // An ID that gives no object, or one the field's class does not accept, ends as null in
        // the field.
        int32_t id = 0;
        TransferPPtrRead(id, transfer);
        StoreReference(address, ReferenceForField(id, command.descriptor.valueClass, transfer.GetFlags()));
        return;
    }
    default:
        ReadFixedValue(transfer.GetCachedReader(), command.kind, address);
        if (Layout(command.kind).alignAfter)
            transfer.Align();
    }
}

void ReadArrayWrapper(const SerializationCommand& command, SerializationFrame& frame)
{
    ArrayFieldAccess access;
    access.Init(frame, command);
    // A missing array stays at length -1 here, unlike in a write: ResizeTargetExact makes the new
    // array once the count is known, even for count 0.
    ArrayTarget target = frame.base != nullptr ? access.GetArray() : ArrayTarget{nullptr, -1};
    SerializationFrame elementFrame = frame;
    elementFrame.arrayTarget = &target;
    command.elementCallback(command, elementFrame);
    frame.current = elementFrame.current;
    // The element commands leave the target with the count they read, so the field gets an array
    // also where it was null before.
    if (target.length != -1)
        access.SetArray(target);
}

// The element count, refused (as 0, with the corrupted-data report) when the
// elements cannot fit in the bytes left.
int32_t ReadElementCount(BinaryReadTransfer& transfer, uint32_t minimumSize)
{
    int32_t count = 0;
    transfer.GetCachedReader().ReadValue(count);
    // A refused count acts as 0, and the callers then resize the target to an empty array.
    return transfer.ReserveElements(count, minimumSize) ? count : 0;
}

// Count, exact resize, elements; then into the array (a new one when the length differs).
void ReadBuiltinElements(const SerializationCommand& command, const SerializationFrame& frame, BinaryReadTransfer& transfer)
{
    VisitBuiltinClass(command.kind, [&]<class Native>(Native*) {
        // The count is checked before the vector is sized, so a damaged count cannot ask for a
        // huge allocation.
        const int32_t count = ReadElementCount(transfer, BuiltinMinimumBinarySize(command.kind));
        std::vector<Native> values(static_cast<size_t>(count));
        for (Native& value : values)
            transfer.Transfer(value, "data");
        ArrayTarget& target = *frame.arrayTarget;
        VectorToWrapperArray(values, target, command.descriptor.valueClass, command.elementSize);
        // The hooks run after each element has its new value, so a hook does not see a half-read
        // array.
        if (command.kind == FieldKind::GUIStyle && !frame.quiet)
            for (int i = 0; i < target.length; ++i)
                CallGUIStyleAfterDeserialize(
                    command, *reinterpret_cast<MonoObject**>(ElementAddress(target.array, command.elementSize, i)));
    });
}

void ReadElementsCommand(const SerializationCommand& command, SerializationFrame& frame)
{
    BinaryReadTransfer& transfer = Reader(frame);
    CachedBlockReader& reader = transfer.GetCachedReader();
    if (IsBuiltinClassKind(command.kind))
    {
        ReadBuiltinElements(command, frame, transfer);
        return;
    }
    const KindLayout layout = Layout(command.kind);
    // For example, a count of 10 Vector3 values needs at least 120 bytes left.
    const int32_t count = ReadElementCount(transfer, layout.minimumBinarySize);
    ArrayTarget& target = *frame.arrayTarget;
    MonoClass* elementClass = command.descriptor.valueClass;

    // These two kinds hold managed references, so their bytes cannot be copied into the array. The
    // stream part is read completely into native memory first, and then each element is stored
    // through the write barrier.
    if (command.kind == FieldKind::String || command.kind == FieldKind::Reference)
    {
        std::vector<std::string> texts;
        std::vector<int32_t> ids;
        if (command.kind == FieldKind::String)
            texts.resize(static_cast<size_t>(count));
        else
            ids.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            if (command.kind == FieldKind::String)
                transfer.TransferSTLStyleArray(texts[i]);
            else
                TransferPPtrRead(ids[i], transfer);
        }
        // With an equal count the same managed array is refilled, so other references to it see
        // the new elements.
        ResizeTargetExact(target, elementClass, count);
        for (int i = 0; i < count; ++i)
        {
            void* slot = ElementAddress(target.array, command.elementSize, i);
            if (command.kind == FieldKind::String)
                StoreReference(slot, CreateScriptingStringWithLength(texts[i].data(), static_cast<int>(texts[i].size())));
            else
                StoreReference(slot, ReferenceForField(ids[i], elementClass, transfer.GetFlags()));
        }
        return;
    }

    // Three Vector3 values give a buffer of 36 bytes. The product is taken in size_t, so a large
    // count does not overflow an int.
    std::vector<uint8_t> values(static_cast<size_t>(count) * layout.byteSize);
    // A matrix is stored row by row but lies in memory column by column, so it needs the
    // reordering of ReadFixedValue. The other fixed kinds have the same order in both and are read
    // as one block.
    if (command.kind == FieldKind::Matrix4x4)
    {
        for (int i = 0; i < count; ++i)
            ReadFixedValue(reader, command.kind, values.data() + static_cast<size_t>(i) * layout.byteSize);
    }
    else if (!values.empty())
        transfer.ReadDirect(values.data(), values.size());
    // The byte size is not 0 here, because strings, references and wrappers have returned above.
    // This takes up the alignment that the write put after the last small element.
    if (layout.byteSize <= 2)
        transfer.Align();
    ResizeTargetExact(target, elementClass, count);
    // The target steps by the runtime's element size, the buffer by the stored size.
    for (int i = 0; i < count; ++i)
        std::memcpy(ElementAddress(target.array, command.elementSize, i),
                    values.data() + static_cast<size_t>(i) * layout.byteSize, layout.byteSize);
}

void ReadNestedElementsCommand(const SerializationCommand& command, SerializationFrame& frame)
{
    const SerializationCommand* first;
    const SerializationCommand* end;
    TakeSubRange(command, frame, first, end);
    BinaryReadTransfer& transfer = Reader(frame);
    // The stored size of a nested element is not known here, so 1 byte each is the bound: a count
    // above the bytes left is refused.
    const int32_t count = ReadElementCount(transfer, 1);
    ArrayTarget& target = *frame.arrayTarget;
    // With an equal count the old element objects stay, and their fields that have no command keep
    // their values.
    ResizeTargetExact(target, command.descriptor.valueClass, count);
    for (int i = 0; i < count; ++i)
    {
        SerializationFrame element = ElementFrame(frame, command.descriptor.valueClass, command.elementSize, i);
        RunCommandRange(first, end, element);
    }
}

// ---- Reference remap ----

PPtrRemapTransfer& Remapper(SerializationFrame& frame) { return *static_cast<PPtrRemapTransfer*>(frame.transfer); }

// The eight backgrounds, then the font, under the field's meta flags.
void RemapStyleReferences(PPtrRemapTransfer& transfer, GUIStyle& style) { style.Transfer(transfer); }

// Through a native copy and back into the field's wrapper (created when null), then the style's hook.
void RemapStyleField(const SerializationCommand& command, PPtrRemapTransfer& transfer, uint8_t* address)
{
    // The references live in the native style, so they cannot be remapped in the managed object.
    // Copying back and calling the hook happen whether or not the transfer takes new IDs, so a
    // null style field is filled by either pass.
    MonoClass* klass = command.descriptor.valueClass;
    MonoObject* local = *reinterpret_cast<MonoObject**>(address);
    GUIStyle style;
    CopyWrapperToNative(klass, &local, style);
    const uint32_t metaFlags = command.descriptor.metaFlags;
    if (metaFlags != 0)
        transfer.PushMetaFlag(metaFlags);
    RemapStyleReferences(transfer, style);
    if (metaFlags != 0)
        transfer.PopMetaFlag();
    CopyNativeToWrapper(klass, &local, style);
    StoreReference(address, local);
    CallGUIStyleAfterDeserialize(command, local);
}

// The remap list is built for references only, so the kind here is either Reference or GUIStyle.
void RemapFieldCommand(const SerializationCommand& command, SerializationFrame& frame)
{
    PPtrRemapTransfer& transfer = Remapper(frame);
    uint8_t* address = FieldAddress(frame, command);
    if (command.kind == FieldKind::GUIStyle)
    {
        RemapStyleField(command, transfer, address);
        return;
    }
    InstanceID id = GetInstanceIDFromScriptingWrapper(*reinterpret_cast<MonoObject**>(address));
    id = RemapInstanceID(transfer, id, command.descriptor.metaFlags);
    // The reference is looked up anew from the ID and stored in both modes. It becomes null when
    // the ID yields no wrapper of the field's class.
    StoreReference(address, ReferenceForField(id, command.descriptor.valueClass));
}

void RemapArrayWrapper(const SerializationCommand& command, SerializationFrame& frame)
{
    ArrayFieldAccess access;
    access.Init(frame, command);
    ArrayTarget target = frame.base != nullptr ? access.GetArray() : ArrayTarget{nullptr, -1};
    // The element commands size vectors from the length and loop over it, so -1 must not reach
    // them.
    if (target.length == -1)
        target = {NewArray(command.descriptor.valueClass, 0), 0};
    SerializationFrame elementFrame = frame;
    elementFrame.arrayTarget = &target;
    command.elementCallback(command, elementFrame);
    frame.current = elementFrame.current;
    // The target's array goes into the field only when new IDs are taken. Thus a null array stays
    // null when references are merely gathered and becomes an empty one after a real remap.
    // Elements of an existing array were already stored in place.
    if (Remapper(frame).IsReadingPPtr() && target.length != -1)
        access.SetArray(target);
}

void RemapStyleElements(const SerializationCommand& command, PPtrRemapTransfer& transfer, ArrayTarget& target)
{
    MonoClass* klass = command.descriptor.valueClass;
    std::vector<GUIStyle> styles;
    // Null elements come out as default styles; VectorToWrapperArray below then puts new wrappers
    // in their slots. The length does not change, so the array itself stays.
    WrapperArrayToVector(styles, target, klass, command.elementSize);
    const uint32_t metaFlags = command.descriptor.metaFlags;
    if (metaFlags != 0)
        transfer.PushMetaFlag(metaFlags);
    for (GUIStyle& style : styles)
        RemapStyleReferences(transfer, style);
    if (metaFlags != 0)
        transfer.PopMetaFlag();
    VectorToWrapperArray(styles, target, klass, command.elementSize);
    for (int i = 0; i < target.length; ++i)
        CallGUIStyleAfterDeserialize(command,
                                     *reinterpret_cast<MonoObject**>(ElementAddress(target.array, command.elementSize, i)));
}

void RemapElementsCommand(const SerializationCommand& command, SerializationFrame& frame)
{
    PPtrRemapTransfer& transfer = Remapper(frame);
    if (command.kind == FieldKind::GUIStyle)
    {
        RemapStyleElements(command, transfer, *frame.arrayTarget);
        return;
    }
    const ArrayTarget& target = *frame.arrayTarget;
    // The length must not be negative here, since the cast would turn it into a huge size.
    // RemapArrayWrapper has replaced -1 by an empty array.
    std::vector<InstanceID> ids(static_cast<size_t>(target.length));
    for (int i = 0; i < target.length; ++i)
        ids[i] = GetInstanceIDFromScriptingWrapper(
            *reinterpret_cast<MonoObject**>(ElementAddress(target.array, command.elementSize, i)));
    // One push covers all IDs of the array, so each is generated under the same flags as a single
    // field would be.
    const uint32_t metaFlags = command.descriptor.metaFlags;
    if (metaFlags != 0)
        transfer.PushMetaFlag(metaFlags);
    for (InstanceID& id : ids)
    {
        // Called for each ID in both modes; the result is kept only when the transfer takes new
        // IDs.
        InstanceID remapped = transfer.GetGenerateIDFunctor()->GenerateInstanceID(id, transfer.GetCurrentMetaFlags());
        if (transfer.IsReadingPPtr())
            id = remapped;
    }
    if (metaFlags != 0)
        transfer.PopMetaFlag();
    for (int i = 0; i < target.length; ++i)
        StoreReference(ElementAddress(target.array, command.elementSize, i),
                       ReferenceForField(ids[i], command.descriptor.valueClass));
}

void RemapNestedElementsCommand(const SerializationCommand& command, SerializationFrame& frame)
{
    const SerializationCommand* first;
    const SerializationCommand* end;
    TakeSubRange(command, frame, first, end);
    PPtrRemapTransfer& transfer = Remapper(frame);
    // The array field's flags stay pushed while the elements run, and commands inside an element
    // push their own on top.
    const uint32_t metaFlags = command.descriptor.metaFlags;
    if (metaFlags != 0)
        transfer.PushMetaFlag(metaFlags);
    for (int i = 0; i < frame.arrayTarget->length; ++i)
    {
        SerializationFrame element = ElementFrame(frame, command.descriptor.valueClass, command.elementSize, i);
        RunCommandRange(first, end, element);
    }
    if (metaFlags != 0)
        transfer.PopMetaFlag();
}

// ---- Type trees ----

TypeTreeTransfer& TreeBuilder(SerializationFrame& frame) { return *static_cast<TypeTreeTransfer*>(frame.transfer); }

// A leaf of the tree. The size is set between begin and end because the active node is the new one
// only in that span.
void SizedNode(TypeTreeTransfer& transfer, const char* name, const char* type, int size, uint32_t metaFlags)
{
    transfer.BeginField(name, type, nullptr, metaFlags);
    transfer.GetActiveNode()->m_ByteSize = size;
    transfer.EndField();
}

// The children follow each other in the order of the names, which must be the stream order of the
// members.
void FloatChildren(TypeTreeTransfer& transfer, const char* const* names, int count, uint32_t metaFlags = 0)
{
    for (int i = 0; i < count; ++i)
        SizedNode(transfer, names[i], "float", 4, metaFlags);
}

const char* const kXYZW[] = {"x", "y", "z", "w"};

void DescribeString(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags)
{
    transfer.BeginField(name, "string", nullptr, metaFlags);
    // Stands in for a length; the tree describes the type and not a particular string.
    int32_t length = 0;
    transfer.BeginArrayField("Array", "Array", &length, 0x1);
    SizedNode(transfer, "data", "char", 1, 0);
    transfer.EndArrayField();
    // Mirrors the alignment that WriteString puts after the bytes.
    transfer.Align();
    transfer.EndField();
}

// A default native value of a builtin class, in its stored layout.
void DescribeBuiltin(TypeTreeTransfer& transfer, FieldKind kind, const char* name, uint32_t metaFlags)
{
    // The curve and gradient trees are spelled out node by node. They must follow the layout that
    // the native types write, else readers that go by the tree would misplace the data.
    switch (kind)
    {
    case FieldKind::AnimationCurve:
    {
        static const char* const keyNames[] = {"time", "value", "inSlope", "outSlope"};
        // No keys, two wrap modes of 4 bytes and the 4-byte count make up the 12 bytes in
        // BuiltinMinimumBinarySize.
        transfer.BeginField(name, "AnimationCurve", nullptr, metaFlags);
        transfer.SetVersion(2);
        transfer.BeginField("m_Curve", "vector", nullptr, 0x1);
        int32_t count = 0;
        transfer.BeginArrayField("Array", "Array", &count, 0);
        transfer.BeginField("data", "Keyframe", nullptr, 0);
        FloatChildren(transfer, keyNames, 4);
        transfer.EndField();
        transfer.EndArrayField();
        transfer.EndField();
        SizedNode(transfer, "m_PreInfinity", "int", 4, 0x1);
        SizedNode(transfer, "m_PostInfinity", "int", 4, 0x1);
        transfer.EndField();
        return;
    }
    case FieldKind::Gradient:
    {
        // Large enough for the longest child name built here, such as "ctime7" with its end mark.
        char child[16];
        transfer.BeginField(name, "GradientNEW", nullptr, metaFlags);
        for (int i = 0; i < GradientNEW::kGradientMaxNumKeys; ++i)
        {
            std::snprintf(child, sizeof(child), "key%d", i);
            transfer.BeginField(child, "ColorRGBA", nullptr, 0x1);
            transfer.SetVersion(2);
            SizedNode(transfer, "rgba", "unsigned int", 4, 0);
            transfer.EndField();
        }
        // The times of the color keys come first as one group, then those of the alpha keys.
        for (const char* prefix : {"ctime", "atime"})
            for (int i = 0; i < GradientNEW::kGradientMaxNumKeys; ++i)
            {
                std::snprintf(child, sizeof(child), "%s%d", prefix, i);
                SizedNode(transfer, child, "UInt16", 2, 0x1);
            }
        SizedNode(transfer, "m_NumColorKeys", "UInt8", 1, 0x1);
        SizedNode(transfer, "m_NumAlphaKeys", "UInt8", 1, 0x1);
        // Brings the 66 bytes before it to the aligned 68.
        transfer.Align();
        transfer.EndField();
        return;
    }
    case FieldKind::RectOffset:
    {
        // Offsets and styles describe themselves: a default value runs through its own transfer,
        // so no layout is repeated here.
        RectOffset offset;
        transfer.Transfer(offset, name, metaFlags);
        return;
    }
    case FieldKind::GUIStyle:
    {
        GUIStyle style;
        transfer.Transfer(style, name, metaFlags);
        return;
    }
    default:
        return;
    }
}

// One node for a value of the kind; element nodes of 1 and 2 bytes carry no alignment.
void DescribeKind(TypeTreeTransfer& transfer, FieldKind kind, MonoClass* valueClass, const char* name, uint32_t metaFlags,
                  bool element)
{
    // The node sizes come from the same table that the binary read and write use, so tree and data
    // agree.
    const KindLayout layout = Layout(kind);
    auto simple = [&](const char* type) {
        SizedNode(transfer, name, type, layout.byteSize, metaFlags);
        // The caller aligns once after an array of small elements, as the binary write does; an
        // alignment on the element node would describe gaps that are not there.
        if (layout.alignAfter && !element)
            transfer.Align();
    };
    switch (kind)
    {
    case FieldKind::Bool:
    case FieldKind::UInt8:
        simple("UInt8");
        return;
    case FieldKind::SInt8:
        simple("SInt8");
        return;
    case FieldKind::SInt16:
        simple("SInt16");
        return;
    case FieldKind::UInt16:
        simple("UInt16");
        return;
    case FieldKind::Int32:
        simple("int");
        return;
    case FieldKind::UInt32:
        simple("unsigned int");
        return;
    case FieldKind::Int64:
        simple("SInt64");
        return;
    case FieldKind::UInt64:
        simple("UInt64");
        return;
    case FieldKind::Float:
        simple("float");
        return;
    case FieldKind::Double:
        simple("double");
        return;
    case FieldKind::String:
        DescribeString(transfer, name, metaFlags);
        return;
    case FieldKind::Vector2:
    case FieldKind::Vector3:
    case FieldKind::Vector4:
    case FieldKind::Quaternion:
    {
        const char* type = kind == FieldKind::Vector2   ? "Vector2f"
                           : kind == FieldKind::Vector3 ? "Vector3f"
                           : kind == FieldKind::Vector4 ? "Vector4f"
                                                        : "Quaternionf";
        // 8, 12 or 16 bytes divided by 4 give the 2, 3 or 4 names taken from the start of kXYZW.
        transfer.BeginField(name, type, nullptr, metaFlags | kTransferAsVectorMetaFlag);
        FloatChildren(transfer, kXYZW, layout.byteSize / 4);
        transfer.EndField();
        return;
    }
    case FieldKind::Rect:
    {
        static const char* const names[] = {"x", "y", "width", "height"};
        transfer.BeginField(name, "Rectf", nullptr, metaFlags);
        transfer.SetVersion(2);
        FloatChildren(transfer, names, 4);
        transfer.EndField();
        return;
    }
    case FieldKind::Matrix4x4:
    {
        transfer.BeginField(name, "Matrix4x4f", nullptr, metaFlags);
        // The names run from "e00" to "e33", row before column, which is the order of the stream.
        // "e01" is the second stored float, taken from byte 16 of the matrix in memory.
        char child[4] = {'e', '0', '0', 0};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                child[1] = static_cast<char>('0' + row);
                child[2] = static_cast<char>('0' + column);
                SizedNode(transfer, child, "float", 4, 0);
            }
        transfer.EndField();
        return;
    }
    case FieldKind::Bounds:
        transfer.BeginField(name, "AABB", nullptr, metaFlags);
        // Two vectors of 12 bytes each, together the 24 bytes of the layout.
        for (const char* part : {"m_Center", "m_Extent"})
        {
            transfer.BeginField(part, "Vector3f", nullptr, kTransferAsVectorMetaFlag);
            FloatChildren(transfer, kXYZW, 3);
            transfer.EndField();
        }
        transfer.EndField();
        return;
    case FieldKind::Color:
    {
        static const char* const names[] = {"r", "g", "b", "a"};
        transfer.BeginField(name, "ColorRGBA", nullptr, metaFlags | kTransferAsVectorMetaFlag);
        FloatChildren(transfer, names, 4, 0x1);
        transfer.EndField();
        return;
    }
    // Shares its type name with the float color. The version and the single 4-byte child tell a
    // reader which of the two is stored.
    case FieldKind::Color32:
        transfer.BeginField(name, "ColorRGBA", nullptr, metaFlags);
        transfer.SetVersion(2);
        SizedNode(transfer, "rgba", "unsigned int", 4, 0x1);
        transfer.EndField();
        return;
    case FieldKind::LayerMask:
        transfer.BeginField(name, "BitField", nullptr, metaFlags);
        transfer.SetVersion(2);
        SizedNode(transfer, "m_Bits", "unsigned int", 4, 0x400001);
        transfer.EndField();
        return;
    case FieldKind::AnimationCurve:
    case FieldKind::Gradient:
    case FieldKind::RectOffset:
    case FieldKind::GUIStyle:
        DescribeBuiltin(transfer, kind, name, metaFlags);
        return;
    case FieldKind::Reference:
    {
        // A long class name is cut to fit; snprintf keeps the end mark.
        char type[128];
        std::snprintf(type, sizeof(type), "PPtr<$%s>", mono_class_get_name(valueClass));
        transfer.BeginField(name, type, nullptr, metaFlags);
        SizedNode(transfer, "m_FileID", "int", 4, 0x1);
        SizedNode(transfer, "m_PathID", "int", 4, 0x1);
        transfer.EndField();
        return;
    }
    default:
        return;
    }
}

void TreeFieldCommand(const SerializationCommand& command, SerializationFrame& frame)
{
    TypeTreeTransfer& transfer = TreeBuilder(frame);
    DescribeKind(transfer, command.kind, command.descriptor.valueClass, command.descriptor.name, command.descriptor.metaFlags,
                 false);
    // With an instance, the field's node keeps its address: animation binds script fields by it.
    TypeTree* father = transfer.GetActiveNode();
    // The node just described is the last child of the active one. The stored address points into
    // the instance itself, or into the struct data of a nested field.
    if (frame.base != nullptr && father != nullptr && !father->m_Children.empty())
        father->m_Children.back().m_DirectPtr = FieldAddress(frame, command);
}

void TreeArrayWrapper(const SerializationCommand& command, SerializationFrame& frame)
{
    // The element commands describe the type alone and do not look at the array, so -1 needs no
    // replacement here. A list object made by Init for a null field is dropped.
    ArrayTarget target{nullptr, -1};
    if (frame.base != nullptr)
    {
        ArrayFieldAccess access;
        access.Init(frame, command);
        target = access.GetArray();
    }
    SerializationFrame elementFrame = frame;
    elementFrame.arrayTarget = &target;
    command.elementCallback(command, elementFrame);
    frame.current = elementFrame.current;
}

void TreeElementsCommand(const SerializationCommand& command, SerializationFrame& frame)
{
    TypeTreeTransfer& transfer = TreeBuilder(frame);
    transfer.BeginField(command.descriptor.name, "vector", nullptr, command.descriptor.metaFlags);
    int32_t count = 0;
    transfer.BeginArrayField("Array", "Array", &count, 0);
    // The field's flags sit on the outer vector node, so the element node gets none, and the last
    // argument keeps it free of alignment.
    DescribeKind(transfer, command.kind, command.descriptor.valueClass, "data", 0, true);
    transfer.EndArrayField();
    transfer.EndField();
    const int size = Layout(command.kind).byteSize;
    // Matches the single alignment that follows small elements in the binary form.
    if (size != 0 && size <= 2)
        transfer.Align();
}

void TreeNestedElementsCommand(const SerializationCommand& command, SerializationFrame& frame)
{
    const SerializationCommand* first;
    const SerializationCommand* end;
    TakeSubRange(command, frame, first, end);
    TypeTreeTransfer& transfer = TreeBuilder(frame);
    transfer.BeginField(command.descriptor.name, command.elementTypeName, nullptr, command.descriptor.metaFlags);
    int32_t count = 0;
    transfer.BeginArrayField("Array", "Array", &count, 0);
    transfer.BeginField("data", "Generic Mono", nullptr, 0);
    // One description serves for all elements. The base is null, so the element's direct fields
    // get no address, and nothing is read from the array.
    SerializationFrame element = ChildFrame(frame, true, nullptr, command.descriptor.valueClass);
    RunCommandRange(first, end, element);
    transfer.EndField();
    transfer.EndArrayField();
    transfer.EndField();
}

// ---- Nested fields and serialization callbacks ----

template<class TransferType>
void NestedFieldCommand(const SerializationCommand& command, SerializationFrame& frame)
{
    const SerializationCommand* first;
    const SerializationCommand* end;
    TakeSubRange(command, frame, first, end);
    // The result is a frame of its own, so running the nested commands leaves the outer frame's
    // position where TakeSubRange put it.
    SerializationFrame nested = ResolveNestedTarget(command, frame);
    const uint32_t metaFlags = command.descriptor.metaFlags;
    if constexpr (std::is_same_v<TransferType, TypeTreeTransfer>)
        TreeBuilder(frame).BeginField(command.descriptor.name, command.descriptor.typeName, nullptr, metaFlags);
    if constexpr (std::is_same_v<TransferType, PPtrRemapTransfer>)
        if (metaFlags != 0)
            Remapper(frame).PushMetaFlag(metaFlags);
    RunCommandRange(first, end, nested);
    if constexpr (std::is_same_v<TransferType, PPtrRemapTransfer>)
        if (metaFlags != 0)
            Remapper(frame).PopMetaFlag();
    if constexpr (std::is_same_v<TransferType, TypeTreeTransfer>)
        TreeBuilder(frame).EndField();
}

// On the object, or on a struct's data in place.
void InvokeCallback(const SerializationCommand& command, SerializationFrame& frame)
{
    // Type trees can run without an instance, and a quiet run must not let managed code act on the
    // scratch object.
    if (frame.base == nullptr || frame.quiet)
        return;
    MonoObject* exception = nullptr;
    // For a struct the base is the address of its data, which is what the runtime expects as the
    // target of a value type's method. An exception is logged and the transfer goes on.
    mono_runtime_invoke(command.method, frame.base, nullptr, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}

// A write runs only the method before serialization, a read only the one after. A remap always
// runs the first, and runs the second when it takes new IDs. For type trees neither runs, so the
// command does nothing there.
template<class TransferType>
void CallbackCommand(const SerializationCommand& command, SerializationFrame& frame)
{
    if constexpr (std::is_same_v<TransferType, BinaryWriteTransfer>)
    {
        if (command.before)
            InvokeCallback(command, frame);
    }
    else if constexpr (std::is_same_v<TransferType, BinaryReadTransfer>)
    {
        if (command.after)
            InvokeCallback(command, frame);
    }
    else if constexpr (std::is_same_v<TransferType, PPtrRemapTransfer>)
    {
        if (command.before || Remapper(frame).IsReadingPPtr())
            InvokeCallback(command, frame);
    }
}

// ---- Backends ----

struct BackendCallbacks
{
    CommandCallback field;
    CommandCallback arrayWrapper;
    CommandCallback elements;
    CommandCallback nestedElements;
    CommandCallback nestedField;
    CommandCallback callback;
};

// The tables are made on first use and live until the program ends. A value other than the three
// named ones gives the remap table.
const BackendCallbacks& CallbacksFor(uint8_t backend)
{
    static const BackendCallbacks read = {ReadFieldCommand,
                                          ReadArrayWrapper,
                                          ReadElementsCommand,
                                          ReadNestedElementsCommand,
                                          NestedFieldCommand<BinaryReadTransfer>,
                                          CallbackCommand<BinaryReadTransfer>};
    static const BackendCallbacks write = {WriteFieldCommand,
                                           WriteArrayWrapper,
                                           WriteElementsCommand,
                                           WriteNestedElementsCommand,
                                           NestedFieldCommand<BinaryWriteTransfer>,
                                           CallbackCommand<BinaryWriteTransfer>};
    static const BackendCallbacks tree = {TreeFieldCommand,
                                          TreeArrayWrapper,
                                          TreeElementsCommand,
                                          TreeNestedElementsCommand,
                                          NestedFieldCommand<TypeTreeTransfer>,
                                          CallbackCommand<TypeTreeTransfer>};
    static const BackendCallbacks remap = {RemapFieldCommand,
                                           RemapArrayWrapper,
                                           RemapElementsCommand,
                                           RemapNestedElementsCommand,
                                           NestedFieldCommand<PPtrRemapTransfer>,
                                           CallbackCommand<PPtrRemapTransfer>};
    switch (backend)
    {
    case kScriptTransferBinaryRead:
        return read;
    case kScriptTransferBinaryWrite:
        return write;
    case kScriptTransferTypeTree:
        return tree;
    default:
        return remap;
    }
}

// ---- Building ----

struct BuildContext
{
    // The class whose own fields are being gathered. It moves up to the parents during a base
    // walk, and attributes and self-references are checked against it.
    MonoClass* walked;
    MonoClass* scriptClass;
    const CommonScriptingClasses* common;
    // Counts nested classes only. Walking up to a base class keeps the depth.
    int depth;
    TransferKey key;
};

bool IsArrayOrListType(MonoClass* klass)
{
    if (klass == nullptr)
        return false;
    // This code stands for one-dimensional arrays that start at 0. Arrays with more dimensions
    // have another code and are not accepted here.
    if (mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_SZARRAY)
        return true;
    return IsCoreLibraryGenericList(klass);
}

// The type code picks a bit of the mask. For code 3 the shifted mask is 0x1D9, whose low bit is 1,
// so the type is skipped; for code 8 it is 0xE, whose low bit is 0, so it passes. The range test
// keeps the shift within the 32 bits.
bool IsSkippedNumberCode(int code) { return code >= 0 && code < 32 && ((0x0EC8u >> code) & 1u) != 0; }

int TypeCodeOfClass(MonoClass* klass) { return mono_type_get_type(mono_class_get_type(klass)); }

// Decides whether a class may be stored by value inside its owner. It must be marked serializable,
// be neither abstract nor an interface, lie outside the core library, and come from an image that
// the manager has an index for.
bool IsNestedSerializableClass(MonoClass* klass)
{
    const uint32_t flags = mono_class_get_flags(klass);
    if ((flags & MONO_TYPE_ATTR_SERIALIZABLE) == 0 || (flags & MONO_TYPE_ATTR_ABSTRACT) != 0 || IsScriptingClassInterface(klass))
        return false;
    MonoImage* image = mono_class_get_image(klass);
    if (image == mono_get_corlib())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr && manager->GetImageIndex(image) >= 0;
}

// The list's items array field and size field of a core-library list class.
bool ListFields(MonoClass* listClass, MonoClassField*& items, MonoClassField*& size)
{
    items = nullptr;
    size = GetListSizeField(listClass);
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(listClass, &iterator))
    {
        // Static fields are passed over because a static array would have the right type, but its
        // offset means nothing inside a list object.
        if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
            continue;
        if (mono_type_get_type(mono_field_get_type(field)) == MONO_TYPE_SZARRAY)
        {
            items = field;
            break;
        }
    }
    // Both are needed: without either one the list cannot be read or filled, and the field gets no
    // command.
    return items != nullptr && size != nullptr;
}

// Expects a class that IsArrayOrListType accepted. A list's element class is taken from the type
// of its items array; null means the list's fields were not found.
MonoClass* ElementClassOf(MonoClass* arrayOrList)
{
    if (mono_type_get_type(mono_class_get_type(arrayOrList)) == MONO_TYPE_SZARRAY)
        return mono_class_get_element_class(arrayOrList);
    MonoClassField* items;
    MonoClassField* size;
    if (!ListFields(arrayOrList, items, size))
        return nullptr;
    return mono_class_get_element_class(mono_class_from_mono_type(mono_field_get_type(items)));
}

std::string ClassDisplayName(MonoClass* klass)
{
    const char* nameSpace = mono_class_get_namespace(klass);
    if (nameSpace == nullptr || nameSpace[0] == 0)
        return mono_class_get_name(klass);
    return std::string(nameSpace) + "::" + mono_class_get_name(klass);
}

void ReportDepthLimit(SerializationCommandList& list, const BuildContext& context)
{
    // A class cycle meets the limit at many fields, but one report for the build is enough.
    if (list.depthError != 0)
        return;
    int contextID = 0;
    // The script is looked up on the main thread only; elsewhere the report carries the ID 0.
    if (CurrentThreadIsMainThread())
        if (ScriptingManager* manager = GetScriptingManagerPtr())
            if (Object* script = manager->FindRuntimeScript(mono_class_get_name(context.walked)))
                contextID = script->GetInstanceID();
    const std::string text = "Serialization depth limit exceeded at '" + ClassDisplayName(context.walked) +
                             "'. There may be an object composition cycle in one or more of your serialized classes.";
    LogError(text, kDepthLimitLine, contextID);
    list.depthError = 1;
}

// Decides from flags, type, depth, name and access, in that order. Only the depth test logs
// something; the other refusals are silent.
bool IsFieldSerializable(SerializationCommandList& list, const BuildContext& context, MonoClassField* field, uint32_t& metaFlags)
{
    metaFlags = kScriptFieldMetaFlag;
    const uint32_t flags = mono_field_get_flags(field);
    if ((flags & 0xB0) != 0)
        return false;
    MonoType* type = mono_field_get_type(field);
    const int code = mono_type_get_type(type);
    MonoClass* fieldClass = mono_class_from_mono_type(type);
    if (IsSkippedNumberCode(code))
        return false;
    // An array's own code says nothing about its contents, so the element's code is tested in the
    // same way.
    if (code == MONO_TYPE_SZARRAY && IsSkippedNumberCode(TypeCodeOfClass(mono_class_get_element_class(fieldClass))))
        return false;
    const CommonScriptingClasses& common = *context.common;
    if (code == MONO_TYPE_CLASS)
    {
        if (common.multicastDelegate != nullptr && mono_class_is_subclass_of(fieldClass, common.multicastDelegate, false))
            return false;
        // A class that holds itself by value would nest without end. A class derived from the
        // engine object is stored as a reference, so a field of its own type is fine. The
        // comparison uses the walked class, so a longer cycle is left to the depth limit.
        if (fieldClass == context.walked &&
            !(common.engineObject != nullptr && mono_class_is_subclass_of(fieldClass, common.engineObject, false)))
            return false;
    }
    // Structs still pass, because a struct can contain itself only through a class, array or list
    // field, which this test stops.
    if (context.depth >= static_cast<int>(kDepthLimit) && (code == MONO_TYPE_CLASS || IsArrayOrListType(fieldClass)))
    {
        ReportDepthLimit(list, context);
        return false;
    }
    if (std::strchr(mono_field_get_name(field), '.') != nullptr)
        return false;
    // A public field needs no mark. Others pass when the class that declares them asks for its
    // private fields, or when the field itself is marked.
    if (IsPublicFieldAccess(flags))
        return true;
    if (common.serializePrivateVariables != nullptr &&
        ScriptingClassHasAttribute(context.walked, common.serializePrivateVariables))
        return true;
    return common.serializeField != nullptr && ScriptingFieldHasAttribute(context.walked, field, common.serializeField);
}

// The kind of a value class (with its type code); unsupported enums are reported.
FieldKind SelectKind(const CommonScriptingClasses& common, MonoClass* valueClass, int code, MonoClassField* field,
                     bool& holdsReferences)
{
    holdsReferences = false;
    // Builtin types are settled by their code alone. An enum has the code of a value type, so it
    // falls through to the checks below.
    switch (code)
    {
    case MONO_TYPE_BOOLEAN:
        return FieldKind::Bool;
    case MONO_TYPE_U1:
        return FieldKind::UInt8;
    // A character is stored as its 16-bit code.
    case MONO_TYPE_CHAR:
    case MONO_TYPE_U2:
        return FieldKind::UInt16;
    case MONO_TYPE_I1:
        return FieldKind::SInt8;
    case MONO_TYPE_I2:
        return FieldKind::SInt16;
    case MONO_TYPE_I4:
        return FieldKind::Int32;
    case MONO_TYPE_U4:
        return FieldKind::UInt32;
    case MONO_TYPE_I8:
        return FieldKind::Int64;
    case MONO_TYPE_U8:
        return FieldKind::UInt64;
    case MONO_TYPE_R4:
        return FieldKind::Float;
    case MONO_TYPE_R8:
        return FieldKind::Double;
    case MONO_TYPE_STRING:
        return FieldKind::String;
    default:
        break;
    }
    const struct
    {
        MonoClass* klass;
        FieldKind kind;
    } builtins[] = {
        {common.vector3, FieldKind::Vector3},
        {common.vector2, FieldKind::Vector2},
        {common.vector4, FieldKind::Vector4},
        {common.rect, FieldKind::Rect},
        {common.quaternion, FieldKind::Quaternion},
        {common.matrix4x4, FieldKind::Matrix4x4},
        {common.bounds, FieldKind::Bounds},
        {common.color, FieldKind::Color},
        {common.color32, FieldKind::Color32},
        {common.layerMask, FieldKind::LayerMask},
        {common.animationCurve, FieldKind::AnimationCurve},
        {common.gradient, FieldKind::Gradient},
        {common.rectOffset, FieldKind::RectOffset},
    };
    // Classes are compared for identity, so a class derived from one of these does not match. The
    // null test keeps an entry whose class was not found from matching.
    for (const auto& builtin : builtins)
        if (builtin.klass != nullptr && builtin.klass == valueClass)
            return builtin.kind;
    if (common.guiStyle != nullptr && common.guiStyle == valueClass)
    {
        // A style counts as holding references, so it stays in a references-only build, where its
        // backgrounds and font are remapped.
        holdsReferences = true;
        return FieldKind::GUIStyle;
    }
    if (mono_class_is_enum(valueClass))
    {
        // Only enums based on a 32-bit signed or an 8-bit unsigned integer have a stored form. An
        // enum over a 16-bit integer, for example, is logged and gets no kind.
        const int base = mono_type_get_type(mono_class_enum_basetype(valueClass));
        if (base == MONO_TYPE_I4)
            return FieldKind::Int32;
        if (base == MONO_TYPE_U1)
            return FieldKind::UInt8;
        std::string text;
        FormatUnsupportedEnumTypeMessage(text, field);
        LogError(text, kUnsupportedEnumLine);
        return FieldKind::None;
    }
    if (code == MONO_TYPE_CLASS && common.engineObject != nullptr &&
        mono_class_is_subclass_of(valueClass, common.engineObject, false))
    {
        // Comes after the table, so a listed class keeps its own form. The real class stays in the
        // descriptor, where it names the type in trees and filters objects on reading.
        holdsReferences = true;
        return FieldKind::Reference;
    }
    return FieldKind::None;
}

// The instance method "InternalOnAfterDeserialize" of GUIStyle or a base; null when there is none.
MonoMethod* StyleAfterDeserializeMethod(const CommonScriptingClasses& common)
{
    if (common.guiStyle == nullptr)
        return nullptr;
    return FindScriptingMethodInHierarchy(common.guiStyle, "InternalOnAfterDeserialize", kScriptingMethodInstanceOnly).method;
}

// The returned reference points into the vector and is valid until the next command is added.
SerializationCommand& Append(SerializationCommandList& list)
{
    list.commands.emplace_back();
    SerializationCommand& command = list.commands.back();
    std::memset(&command, 0, sizeof(command));
    return command;
}

// Declared ahead because building recurses: fields lead to AppendNested, which builds the nested
// class with this function.
void BuildSerializationCommands(const BuildContext& context, SerializationCommandList& list, bool baseWalk);

void AddCallbackCommand(const BuildContext& context, SerializationCommandList& list, bool before)
{
    const CommonScriptingClasses& common = *context.common;
    if (common.iSerializationCallbackReceiver == nullptr ||
        !mono_class_is_subclass_of(context.walked, common.iSerializationCallbackReceiver, true))
        return;
    const ScriptingMethod& interfaceMethod = before ? common.onBeforeSerialize : common.onAfterDeserialize;
    if (interfaceMethod.IsNull())
        return;
    // The runtime resolves an interface method from an object, so a bare one is made. Its
    // constructor does not run, and it is not kept.
    MonoObject* probe = mono_object_new(mono_domain_get(), context.walked);
    // Finds the implementation once while building, so a run can invoke it directly.
    MonoMethod* method = mono_object_get_virtual_method(probe, interfaceMethod.method);
    if (method == nullptr)
        return;
    SerializationCommand& command = Append(list);
    command.callback = CallbacksFor(context.key.backend).callback;
    command.method = method;
    command.before = before ? 1 : 0;
    command.after = before ? 0 : 1;
}

// Builds the nested class's list and appends (head, its commands) unless a references-only build finds it empty.
void AppendNested(const BuildContext& context, SerializationCommandList& list, SerializationCommand head, MonoClass* nestedClass)
{
    // Built apart, because the head needs the number of nested commands before it is added.
    SerializationCommandList nested;
    nested.depthError = list.depthError;
    // The nested class starts its own walk, one level deeper and under the same key.
    BuildContext inner{nestedClass, nestedClass, context.common, context.depth + 1, context.key};
    BuildSerializationCommands(inner, nested, false);
    list.depthError |= nested.depthError;
    // A nested class with serialization callbacks is not empty, so it is kept even without
    // references. In the other builds an empty class keeps its head, since an array of it still
    // stores a count and a tree still shows its node.
    if (context.key.referencesOnly && nested.commands.empty())
        return;
    // Nested counts are relative lengths, so the commands can be copied behind the head without
    // changing them, also when they contain heads of their own.
    head.nestedCount = static_cast<int>(nested.commands.size());
    list.commands.push_back(head);
    list.commands.insert(list.commands.end(), nested.commands.begin(), nested.commands.end());
}

// Each backend builds through this function. A field that gets no command is therefore absent from
// write, read and tree alike, which keeps the three in step.
void EmitFieldCommands(const BuildContext& context, SerializationCommandList& list, MonoClassField* field, uint32_t metaFlags)
{
    const BackendCallbacks& callbacks = CallbacksFor(context.key.backend);
    MonoType* type = mono_field_get_type(field);
    SerializationCommand command;
    // Cleared because the later steps fill only what applies; a kind of 0 is None, and a null
    // method means no hook.
    std::memset(&command, 0, sizeof(command));
    SerializedFieldDescriptor& d = command.descriptor;
    d.field = field;
    d.name = mono_field_get_name(field);
    d.fieldClass = mono_class_from_mono_type(type);
    d.typeName = mono_class_get_name(d.fieldClass);
    d.typeCode = mono_type_get_type(type);
    d.offset = static_cast<int>(mono_field_get_offset(field));
    d.metaFlags = metaFlags;

    if (IsArrayOrListType(d.fieldClass))
    {
        MonoClass* elementClass = ElementClassOf(d.fieldClass);
        // An array of arrays, a list of lists, or elements of a generic class get no command.
        if (elementClass == nullptr || IsArrayOrListType(elementClass) ||
            mono_type_get_type(mono_class_get_type(elementClass)) == MONO_TYPE_GENERICINST)
            return;
        // ElementClassOf has already found both fields of this list, so the call here succeeds.
        if (d.typeCode != MONO_TYPE_SZARRAY)
        {
            MonoClassField* items;
            MonoClassField* size;
            ListFields(d.fieldClass, items, size);
            command.listItemsOffset = static_cast<int>(mono_field_get_offset(items));
            command.listSizeOffset = static_cast<int>(mono_field_get_offset(size));
        }
        d.valueClass = elementClass;
        d.valueTypeCode = TypeCodeOfClass(elementClass);
        command.elementSize = mono_class_array_element_size(elementClass);
        command.callback = callbacks.arrayWrapper;
        bool holdsReferences = false;
        command.kind = SelectKind(*context.common, elementClass, d.valueTypeCode, field, holdsReferences);
        command.method = command.kind == FieldKind::GUIStyle ? StyleAfterDeserializeMethod(*context.common) : nullptr;
        // Set on the array field itself, since the element node is described without flags.
        if (command.kind == FieldKind::Bool)
            d.metaFlags |= kBoolMetaFlag;
        if (command.kind != FieldKind::None)
        {
            if (context.key.referencesOnly && !holdsReferences)
                return;
            // A list of floats ends here with kind Float and an element size of 4. Three items are
            // then written as a 4-byte count and 12 bytes of values.
            command.elementCallback = callbacks.elements;
            list.commands.push_back(command);
            return;
        }
        // Reached with kind None only. The array wrapper stays the command's callback, and the
        // nested commands run once for each element.
        if ((d.valueTypeCode == MONO_TYPE_VALUETYPE || d.valueTypeCode == MONO_TYPE_CLASS) &&
            IsNestedSerializableClass(elementClass))
        {
            command.elementCallback = callbacks.nestedElements;
            command.elementTypeName = mono_class_get_name(elementClass);
            AppendNested(context, list, command, elementClass);
        }
        return;
    }

    d.valueClass = d.fieldClass;
    d.valueTypeCode = d.typeCode;
    bool holdsReferences = false;
    command.kind = SelectKind(*context.common, d.fieldClass, d.typeCode, field, holdsReferences);
    command.method = command.kind == FieldKind::GUIStyle ? StyleAfterDeserializeMethod(*context.common) : nullptr;
    if (command.kind == FieldKind::Bool)
        d.metaFlags |= kBoolMetaFlag;
    if (command.kind != FieldKind::None)
    {
        if (context.key.referencesOnly && !holdsReferences)
            return;
        command.callback = callbacks.field;
        list.commands.push_back(command);
        return;
    }
    // A class or struct without a direct form is stored by value when it is serializable;
    // otherwise the field is left out.
    if ((d.typeCode == MONO_TYPE_VALUETYPE || d.typeCode == MONO_TYPE_CLASS) && IsNestedSerializableClass(d.fieldClass))
    {
        command.callback = callbacks.nestedField;
        AppendNested(context, list, command, d.fieldClass);
    }
}

// The order is the stream order: the callback before, the fields of the base classes starting at
// the topmost, the class's own fields, the callback after. Any change to it changes the stored
// format.
void BuildSerializationCommands(const BuildContext& context, SerializationCommandList& list, bool baseWalk)
{
    const CommonScriptingClasses& common = *context.common;
    // Base walks add no callbacks. The outermost class adds them once, and the virtual lookup
    // finds an override or an inherited method.
    if (!baseWalk)
        AddCallbackCommand(context, list, true);
    MonoClass* parent = mono_class_get_parent(context.walked);
    // The walk upwards ends at the script base classes and the system ones. Structs are not walked
    // upwards.
    if (parent != nullptr && parent != common.monoBehaviour && parent != common.scriptableObject &&
        parent != common.systemObject && parent != mono_get_object_class() && parent != mono_get_enum_class() &&
        !mono_class_is_valuetype(context.walked))
    {
        BuildContext base = context;
        // Only the walked class changes; depth, key and the list being filled stay the same.
        base.walked = parent;
        BuildSerializationCommands(base, list, true);
    }
    std::vector<MonoClassField*> fields;
    CollectScriptingClassFields(context.walked, fields);
    for (MonoClassField* field : fields)
    {
        uint32_t metaFlags = 0;
        if (IsFieldSerializable(list, context, field, metaFlags))
            EmitFieldCommands(context, list, field, metaFlags);
    }
    if (!baseWalk)
        AddCallbackCommand(context, list, false);
}

// The same pairs that RunScriptTransfer forms from a backend, so a lookup with one of these
// backends finds its list.
const TransferKey kCacheKeys[] = {
    {kScriptTransferBinaryRead, 0}, {kScriptTransferBinaryWrite, 0}, {kScriptTransferTypeTree, 0}, {kScriptTransferRemap, 1}};

const SerializationCommandList* FindCommands(const SerializationCommandCache& cache, TransferKey key)
{
    for (int i = 0; i < cache.count; ++i)
        if (cache.keys[i].backend == key.backend && cache.keys[i].referencesOnly == key.referencesOnly)
            return &cache.lists[i];
    return nullptr;
}

// Gives null without a cache entry or scripting classes, and the caller then builds a local list
// or gives up. The first caller for a class builds the lists of all four keys at once.
const SerializationCommandList* GetSerializationCommands(MonoScriptCache* scriptCache, TransferKey key, uint8_t& depthError)
{
    if (scriptCache == nullptr)
        return nullptr;
    const CommonScriptingClasses* common = Common();
    if (common == nullptr)
        return nullptr;
    for (;;)
    {
        // The acquire pairs with the release of the exchange below, so a thread that sees the
        // pointer also sees the finished lists.
        if (SerializationCommandCache* cache = scriptCache->serializationCommands.load(std::memory_order_acquire))
            return FindCommands(*cache, key);
        SerializationCommandCache* built = new SerializationCommandCache();
        for (const TransferKey& cacheKey : kCacheKeys)
        {
            SerializationCommandList& list = built->lists[built->count];
            // Carries the flag from list to list, so a cycle is reported once and not for each
            // backend.
            list.depthError = depthError;
            BuildContext context{scriptCache->klass, scriptCache->klass, common, 0, cacheKey};
            BuildSerializationCommands(context, list, false);
            built->keys[built->count++] = cacheKey;
            depthError |= list.depthError;
        }
        SerializationCommandCache* expected = nullptr;
        // When two threads build at the same time, one pointer wins and the other set is deleted.
        // Both then go round the loop and load the winner, so callers share one set.
        if (!scriptCache->serializationCommands.compare_exchange_strong(expected, built, std::memory_order_acq_rel))
            delete built;
    }
}

template<class TransferType>
void RunScriptTransfer(TransferType& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache, uint8_t backend,
                       bool quiet = false)
{
    const TransferKey key{backend, static_cast<uint8_t>(backend == kScriptTransferRemap ? 1 : 0)};
    uint8_t depthError = 0;
    // The cached lists belong to the exact class of the cache entry. For any other class a list is
    // built for this one run, as its offsets and fields can differ.
    const SerializationCommandList* list =
        cache != nullptr && cache->klass == klass ? GetSerializationCommands(cache, key, depthError) : nullptr;
    // Declared outside the branch because the list pointer may refer to it until the run ends.
    SerializationCommandList local;
    if (list == nullptr)
    {
        const CommonScriptingClasses* common = Common();
        if (common == nullptr || klass == nullptr)
            return;
        BuildContext context{klass, klass, common, 0, key};
        BuildSerializationCommands(context, local, false);
        list = &local;
    }
    SerializationFrame frame{};
    frame.isObject = true;
    frame.base = instance;
    frame.klass = klass;
    // The type is lost here, so the backend passed in must be the one for TransferType.
    frame.transfer = &transfer;
    frame.quiet = quiet;
    // An empty list gives equal pointers, and the run ends at once.
    const SerializationCommand* first = list->commands.data();
    RunCommandRange(first, first + list->commands.size(), frame);
}
}

// The struct is defined in this file, so others release a cache through this call. Null is
// accepted.
void DestroySerializationCommandCache(SerializationCommandCache* cache) { delete cache; }

// Counts nested and callback commands too, and builds the cached lists when they are missing.
// Returns -1 when no list can be had.
int CountSerializationCommands(MonoScriptCache* cache, ScriptTransferBackend backend)
{
    uint8_t depthError = 0;
    const SerializationCommandList* list = GetSerializationCommands(
        cache, TransferKey{backend, static_cast<uint8_t>(backend == kScriptTransferRemap ? 1 : 0)}, depthError);
    return list != nullptr ? static_cast<int>(list->commands.size()) : -1;
}

void TransferScriptingObject(BinaryWriteTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             MonoScriptCache* cache)
{
    if (instance != nullptr)
        RunScriptTransfer(transfer, instance, klass, cache, kScriptTransferBinaryWrite);
}

void TransferScriptingObject(BinaryReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             MonoScriptCache* cache)
{
    if (instance == nullptr)
        return;
    CachedBlockReader& reader = transfer.GetCachedReader();
    // The owner's fields already ran past the end: the fields keep their values.
    if (reader.IsOutOfRange())
        return;
    // Copies between live objects come from a block just written. Anything else
    // may end early: it is first read into a scratch object of the class, and the
    // instance is read only when the whole block is there.
    if ((transfer.GetFlags() & kCopyObjectStateInMemory) == 0)
    {
        // Both passes must start at the same byte, so the position is kept before the first.
        const size_t start = reader.GetPosition();
        // The constructor is not run: the object only takes the trial values and is dropped
        // afterwards.
        MonoObject* scratch = mono_object_new(mono_domain_get(), klass);
        RunScriptTransfer(transfer, scratch, klass, cache, kScriptTransferBinaryRead, true);
        // The block ended early, so the instance keeps its values and its callbacks do not run.
        if (reader.IsOutOfRange())
            return;
        reader.Seek(start);
    }
    // The real read runs with callbacks and style hooks, as quiet is left at its default.
    RunScriptTransfer(transfer, instance, klass, cache, kScriptTransferBinaryRead);
}

void TransferScriptingObject(PPtrRemapTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             MonoScriptCache* cache)
{
    if (instance != nullptr)
        RunScriptTransfer(transfer, instance, klass, cache, kScriptTransferRemap);
}

void TransferScriptingObject(TypeTreeTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             MonoScriptCache* cache)
{
    // A class is enough for a tree, so the instance may be null; the nodes then carry no addresses
    // for the script's direct fields.
    if (klass != nullptr)
        RunScriptTransfer(transfer, instance, klass, cache, kScriptTransferTypeTree);
}
