// Local and remote notifications for scripts: the services' state, the frame's
// delivery, the conversions between user info and managed collections, and the
// internal calls of LocalNotification, RemoteNotification and NotificationServices.
#include "Classes/Notifications.h"

#include <cstring>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mutex>
#include "Classes/ScriptCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/MonoManager/ScriptingLookups.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// The position in this table is the number scripts see as repeatCalendar, and both conversions
// below depend on it, so reordering entries changes the meaning of stored numbers. "hebrew" is 3
// and "islamic-civil" is 5; new identifiers belong at the end.
const char* const kCalendarIdentifiers[] = {"gregorian", "buddhist", "chinese", "hebrew", "islamic", "islamic-civil",
                                            "japanese",  "roc",      "persian", "indian", "iso8601"};
const int kCalendarCount = int(sizeof(kCalendarIdentifiers) / sizeof(kCalendarIdentifiers[0]));

// WarnWhenTypesDiffer prints this; the registration itself still goes ahead with the newer types.
const char* const kTypesWarning =
    "Warning: NotificationServices.RegisterForLocalNotificationTypes() and "
    "NotificationServices.RegisterForRemoteNotificationTypes() were requested with different notification types. "
    "Registered types used in the last call will be used for both local and remote notifications.";
const char* const kInvalidType = "Invalid key/value type.";

// DateTime ticks of 2001-01-01 00:00:00 UTC.
const int64_t kReferenceDateTicks = 631139040000000000LL;

// What scripts can read between two deliveries. DeliverReceivedNotifications fills it and the
// NotificationServices calls read and clear it. The release mutex does not cover it, which is why
// a release on another thread must not touch liveWrappers directly.
struct ServicesState
{
    // Both lists grow by appending, in order of arrival, until a script clears them or the
    // services are reset; reading an entry does not remove it.
    std::vector<PlatformLocalNotification> receivedLocal;
    std::vector<RemoteNotificationData> receivedRemote;
    // The types asked for in the last registration of each kind. -1 means no registration, so 0
    // counts as a real request and takes part in the comparison.
    int localTypes = -1;
    int remoteTypes = -1;
    // Without a value until a token arrives; registering or unregistering for remote notifications
    // drops it again.
    std::optional<std::vector<uint8_t>> deviceToken;
    // Empty means no error, so a failure that arrives without a text has to be stored under a
    // substitute text.
    std::string registrationError;
    // Wrappers created and not yet deleted. Those waiting in the pending lists are still counted.
    int liveWrappers = 0;
};
ServicesState s_State;

// Finalizers run on the collector's thread; their releases wait for the main thread.
std::mutex s_ReleaseMutex;
// These lists own their wrappers from the moment the managed handle is given up until
// DrainReleases deletes them.
std::vector<PlatformLocalNotification*> s_PendingLocalReleases;
std::vector<RemoteNotificationData*> s_PendingRemoteReleases;

// Gives a managed object its own copy, so clearing the received list or changing the script's
// object does not affect the other. Each wrapper must end in ReleaseWrapper, or the count stays
// too high.
PlatformLocalNotification* NewLocalWrapper(const PlatformLocalNotification& notification)
{
    ++s_State.liveWrappers;
    return new PlatformLocalNotification(notification);
}

RemoteNotificationData* NewRemoteWrapper(const RemoteNotificationData& data)
{
    ++s_State.liveWrappers;
    return new RemoteNotificationData(data);
}

// Deletes a wrapper on the main thread or queues it from any other. The caller passes the pending
// list for the same record type, and the wrapper must not be used after the call. Null is
// accepted, which makes a second Destroy on the same object harmless.
template<class T>
void ReleaseWrapper(T* wrapper, std::vector<T*>& pending)
{
    if (wrapper == nullptr)
        return;
    // The live count is a plain int without a lock, so another thread may only queue the wrapper;
    // count and deletion are left to the drain.
    if (!CurrentThreadIsMainThread())
    {
        std::lock_guard<std::mutex> lock(s_ReleaseMutex);
        pending.push_back(wrapper);
        return;
    }
    --s_State.liveWrappers;
    delete wrapper;
}

// Deletes what finalizers have queued. It has to run on the main thread to have an effect:
// elsewhere ReleaseWrapper puts every entry back into the pending lists.
void DrainReleases()
{
    std::vector<PlatformLocalNotification*> local;
    std::vector<RemoteNotificationData*> remote;
    {
        // The lock is held only for the swap. ReleaseWrapper can take the same mutex and append to
        // the same lists, so looping over them under the lock could deadlock or upset the
        // iteration. Finalizers that queue during the loop are served by the next drain.
        std::lock_guard<std::mutex> lock(s_ReleaseMutex);
        local.swap(s_PendingLocalReleases);
        remote.swap(s_PendingRemoteReleases);
    }
    for (PlatformLocalNotification* wrapper : local)
        ReleaseWrapper(wrapper, s_PendingLocalReleases);
    for (RemoteNotificationData* wrapper : remote)
        ReleaseWrapper(wrapper, s_PendingRemoteReleases);
}

// The first argument is the last request of the other kind, local against remote. With 4
// registered there and 7 asked now the warning is printed; with -1 or an equal value nothing is.
void WarnWhenTypesDiffer(int registered, int types)
{
    if (registered != -1 && registered != types)
        WarningString(kTypesWarning);
}

// ---- user info to and from managed collections ----

MonoClass* CorlibClass(const char* nameSpace, const char* name)
{
    return mono_class_from_name(mono_get_corlib(), nameSpace, name);
}

// Calls a managed method found by name and parameter count alone, so overloads with the same count
// cannot be told apart. A missing method or a managed exception sets failed. The flag is never
// cleared here, so a caller can make several calls and test it once, and the result counts only
// while it is false. A null result without failure is normal for a method that returns nothing.
MonoObject* Invoke(MonoObject* object, MonoClass* declaring, const char* name, int parameters, void** arguments, bool& failed)
{
    MonoMethod* method = mono_class_get_method_from_name(declaring, name, parameters);
    if (method == nullptr)
    {
        failed = true;
        return nullptr;
    }
    // The declaring class is often an interface such as IDictionary, whose method has no body of
    // its own; this finds the implementation in the object's actual class.
    MonoMethod* virtualMethod = object != nullptr ? mono_object_get_virtual_method(object, method) : method;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(virtualMethod ? virtualMethod : method, object, arguments, &exception);
    if (exception != nullptr)
        failed = true;
    return result;
}

// Takes the name of a System.Collections class with a parameterless constructor. mono_object_new
// only allocates, so the constructor must be run separately before Add can work.
MonoObject* NewCollection(const char* name)
{
    MonoObject* collection = mono_object_new(mono_domain_get(), CorlibClass("System.Collections", name));
    mono_runtime_object_init(collection);
    return collection;
}

// Copies as many bytes as klass needs from value, so the pointer must address exactly that native
// type, such as an int32_t for Int32.
MonoObject* Box(MonoClass* klass, const void* value)
{
    return mono_value_box(mono_domain_get(), klass, const_cast<void*>(value));
}

// Declared ahead because dictionaries and arrays nest: DictionaryToHashtable and ToManaged call
// each other.
bool ToManaged(const PlatformValue& value, MonoObject*& out);

// Entries stay added up to the first key that is not a string.
bool DictionaryToHashtable(const PlatformValue& dictionary, MonoObject*& out)
{
    // The table is handed out before any entry is converted, so on failure the caller still holds
    // the entries added so far.
    out = NewCollection("Hashtable");
    MonoClass* hashtable = mono_object_get_class(out);
    for (size_t i = 0; i < dictionary.keys.size(); ++i)
    {
        if (dictionary.keys[i].kind != PlatformValue::kString)
            return false;
        MonoObject* converted = nullptr;
        if (!ToManaged(dictionary.values[i], converted))
            return false;
        // A null value leaves its key out instead of failing: a dictionary with "a" null and "b" 1
        // becomes a Hashtable holding only "b".
        if (converted == nullptr)
            continue;
        void* arguments[] = {CreateScriptingStringFromStdString(dictionary.keys[i].text), converted};
        bool failed = false;
        // Hashtable.Add throws for a key that is already there, so a repeated key ends the
        // conversion with false.
        Invoke(out, hashtable, "Add", 2, arguments, failed);
        if (failed)
            return false;
    }
    return true;
}

// Converts one value and has three outcomes. True with an object is a conversion, true with null
// means there is nothing to store and the containers skip it, and false means some part could not
// be converted. After false, out may hold a partly filled collection.
bool ToManaged(const PlatformValue& value, MonoObject*& out)
{
    out = nullptr;
    switch (value.kind)
    {
    case PlatformValue::kNull:
        return true;
    case PlatformValue::kDictionary:
        return DictionaryToHashtable(value, out);
    case PlatformValue::kString:
        out = reinterpret_cast<MonoObject*>(CreateScriptingStringFromStdString(value.text));
        return true;
    case PlatformValue::kArray:
    // Raw data takes the same path as an array, each byte becoming a boxed Byte element.
    // ManagedListToPlatform recognises such a list by its first element and turns it back into
    // data.
    case PlatformValue::kData:
    {
        out = NewCollection("ArrayList");
        MonoClass* list = mono_object_get_class(out);
        const size_t count = value.kind == PlatformValue::kArray ? value.values.size() : value.bytes.size();
        for (size_t i = 0; i < count; ++i)
        {
            MonoObject* element = nullptr;
            if (value.kind == PlatformValue::kData)
                element = Box(mono_get_byte_class(), &value.bytes[i]);
            else if (!ToManaged(value.values[i], element))
                return false;
            // Elements without a managed value are dropped and later ones move up, so an array of
            // 1, null, 2 becomes a list of two.
            if (element == nullptr)
                continue;
            void* arguments[] = {element};
            bool failed = false;
            Invoke(out, list, "Add", 1, arguments, failed);
            if (failed)
                return false;
        }
        return true;
    }
    // The value holds seconds from the reference date and a tick is a ten-millionth of a second,
    // so 1.5 becomes 15000000 ticks on top of kReferenceDateTicks. Fractions below one tick are
    // cut off.
    case PlatformValue::kDate:
    {
        // A DateTime of unspecified kind is its tick count.
        const int64_t ticks = int64_t(value.real * 10000000.0) + kReferenceDateTicks;
        out = Box(CorlibClass("System", "DateTime"), &ticks);
        return true;
    }
    case PlatformValue::kNumber:
        // The letter chooses the managed type and the member to read: integer for 'c', 'i' and
        // 'q', real for 'f' and 'd'. FromManaged writes the same five letters, so both switches
        // must change together.
        switch (value.numberType)
        {
        // This letter stands for a Boolean here: any non-zero integer becomes true, and on the way
        // back true is stored as 1.
        case 'c':
        {
            const MonoBoolean flag = value.integer != 0;
            out = Box(mono_get_boolean_class(), &flag);
            return true;
        }
        case 'i':
        {
            const int32_t number = int32_t(value.integer);
            out = Box(mono_get_int32_class(), &number);
            return true;
        }
        case 'q':
            out = Box(mono_get_int64_class(), &value.integer);
            return true;
        case 'f':
        {
            const float number = float(value.real);
            out = Box(mono_get_single_class(), &number);
            return true;
        }
        case 'd':
            out = Box(mono_get_double_class(), &value.real);
            return true;
        // An unlisted number type succeeds with null, so the containers omit that entry and keep
        // the rest.
        default:
            return true;
        }
    }
    // Reached only when the kind matches none of the cases above, since every case returns.
    return false;
}

// Declared ahead for the same reason as ToManaged: the dictionary and list readers below call it
// for their elements and are called by it.
bool FromManaged(MonoObject* object, std::optional<PlatformValue>& out);

// Reads any IDictionary through its interfaces, not only a Hashtable. Keys and values are appended
// in pairs, in enumeration order, so equal positions belong together. On false, out may be partly
// filled, and the callers discard it.
bool ManagedDictionaryToPlatform(MonoObject* dictionary, PlatformValue& out)
{
    out = PlatformValue::Dictionary();
    MonoClass* enumerable = CorlibClass("System.Collections", "IDictionary");
    MonoClass* enumeratorClass = CorlibClass("System.Collections", "IDictionaryEnumerator");
    MonoClass* iterator = CorlibClass("System.Collections", "IEnumerator");
    bool failed = false;
    MonoObject* enumerator = Invoke(dictionary, enumerable, "GetEnumerator", 0, nullptr, failed);
    if (failed || enumerator == nullptr)
        return false;
    for (;;)
    {
        // An enumerator starts before its first entry, so MoveNext must come before the first key
        // is read. Its boxed false is the only successful way out of the loop.
        MonoObject* more = Invoke(enumerator, iterator, "MoveNext", 0, nullptr, failed);
        if (failed || more == nullptr)
            return false;
        if (!*static_cast<MonoBoolean*>(mono_object_unbox(more)))
            return true;
        MonoObject* key = Invoke(enumerator, enumeratorClass, "get_Key", 0, nullptr, failed);
        MonoObject* value = Invoke(enumerator, enumeratorClass, "get_Value", 0, nullptr, failed);
        // One test covers both calls because failed stays set. A key of another class rejects the
        // whole dictionary, while a null value is acceptable and is skipped below.
        if (failed || key == nullptr || mono_object_get_class(key) != mono_get_string_class())
            return false;
        std::optional<PlatformValue> converted;
        if (!FromManaged(value, converted))
            return false;
        if (!converted)
            continue;
        out.keys.push_back(PlatformValue::String(ScriptingStringToStdString(reinterpret_cast<MonoString*>(key))));
        out.values.push_back(std::move(*converted));
    }
}

// Reads any IList, which includes managed arrays such as byte[]. All elements are fetched before
// any is converted, because the first one decides whether the result is data or an array.
bool ManagedListToPlatform(MonoObject* list, PlatformValue& out)
{
    MonoClass* ilist = CorlibClass("System.Collections", "IList");
    // get_Count is declared by ICollection, which IList extends, and the lookup by name needs the
    // declaring interface.
    MonoClass* icollection = CorlibClass("System.Collections", "ICollection");
    bool failed = false;
    MonoObject* countObject = Invoke(list, icollection, "get_Count", 0, nullptr, failed);
    if (failed || countObject == nullptr)
        return false;
    const int count = *static_cast<int32_t*>(mono_object_unbox(countObject));
    std::vector<MonoObject*> elements;
    for (int32_t i = 0; i < count; ++i)
    {
        // Mono takes value-type arguments as pointers to the value, hence the address of the
        // 32-bit index; reference arguments, as in the Add calls above, are passed as the object
        // itself.
        void* arguments[] = {&i};
        elements.push_back(Invoke(list, ilist, "get_Item", 1, arguments, failed));
        if (failed)
            return false;
    }
    // A Byte in first place commits the list to raw data, and then every element must be a Byte. A
    // Byte later in a list that starts with something else fails too, since FromManaged does not
    // accept single bytes. An empty list becomes an empty array.
    const bool bytes = !elements.empty() && elements[0] != nullptr && mono_object_get_class(elements[0]) == mono_get_byte_class();
    if (bytes)
    {
        std::vector<uint8_t> data;
        for (MonoObject* element : elements)
        {
            if (element == nullptr || mono_object_get_class(element) != mono_get_byte_class())
                return false;
            data.push_back(*static_cast<uint8_t*>(mono_object_unbox(element)));
        }
        out = PlatformValue::Data(std::move(data));
        return true;
    }
    out = PlatformValue::Array();
    for (MonoObject* element : elements)
    {
        std::optional<PlatformValue> converted;
        if (!FromManaged(element, converted))
            return false;
        if (converted)
            out.values.push_back(std::move(*converted));
    }
    return true;
}

// Converts one managed object. False means an unsupported type or a failed managed call, true
// without a value means the object was null, and true with a value is a conversion. The result is
// assigned only at the end, so out is empty after a failure.
bool FromManaged(MonoObject* object, std::optional<PlatformValue>& out)
{
    out.reset();
    if (object == nullptr)
        return true;
    MonoClass* klass = mono_object_get_class(object);
    PlatformValue value;
    // Collections are matched by interface, with IDictionary first, so a type that implements both
    // is read as a dictionary. The simple types below are matched by exact class, so an enum is
    // refused even though it is stored as an integer.
    if (mono_object_isinst(object, CorlibClass("System.Collections", "IDictionary")))
    {
        if (!ManagedDictionaryToPlatform(object, value))
            return false;
    }
    else if (mono_object_isinst(object, CorlibClass("System.Collections", "IList")))
    {
        if (!ManagedListToPlatform(object, value))
            return false;
    }
    else if (klass == mono_get_string_class())
        value = PlatformValue::String(ScriptingStringToStdString(reinterpret_cast<MonoString*>(object)));
    else if (klass == CorlibClass("System", "DateTime"))
    {
        // A value type's own method takes the unboxed value as its receiver.
        MonoMethod* toUniversal = mono_class_get_method_from_name(klass, "ToUniversalTime", 0);
        // A missing method, an exception and an empty result all reject the value. Converting to
        // universal time first matters because the reference date is in UTC.
        MonoObject* exception = nullptr;
        MonoObject* universal =
            toUniversal ? mono_runtime_invoke(toUniversal, mono_object_unbox(object), nullptr, &exception) : nullptr;
        if (exception != nullptr || universal == nullptr)
            return false;
        // The low 62 bits of a DateTime are its ticks and the top two hold its kind. Without the
        // mask, the UTC kind set by the conversion would be read as a huge tick count.
        const uint64_t data = *static_cast<uint64_t*>(mono_object_unbox(universal));
        const int64_t ticks = int64_t(data & 0x3FFFFFFFFFFFFFFFULL);
        // The reverse of the conversion in ToManaged: ticks 15000000 past the reference give 1.5
        // seconds, and earlier dates give negative seconds.
        value = PlatformValue::Date(double(ticks - kReferenceDateTicks) / 10000000.0);
    }
    else if (klass == mono_get_int32_class())
        value = PlatformValue::Integer('i', *static_cast<int32_t*>(mono_object_unbox(object)));
    else if (klass == mono_get_int64_class())
        value = PlatformValue::Integer('q', *static_cast<int64_t*>(mono_object_unbox(object)));
    else if (klass == mono_get_single_class())
        value = PlatformValue::Real('f', *static_cast<float*>(mono_object_unbox(object)));
    else if (klass == mono_get_double_class())
        value = PlatformValue::Real('d', *static_cast<double*>(mono_object_unbox(object)));
    else if (klass == mono_get_boolean_class())
        value = PlatformValue::Integer('c', *static_cast<MonoBoolean*>(mono_object_unbox(object)) ? 1 : 0);
    else
        return false;
    out = std::move(value);
    return true;
}

// Execution goes on after this call, so callers must still return a usable result or leave their
// state unchanged.
void SetInvalidTypePending() { SetPendingNorvaException("%s", kInvalidType); }

// Missing user info reads as an empty Hashtable, not null. When an entry cannot be converted, the
// partly filled table is returned along with the pending exception.
MonoObject* UserInfoToManaged(const std::optional<PlatformValue>& userInfo)
{
    MonoObject* table = nullptr;
    if (!userInfo)
        return NewCollection("Hashtable");
    if (!DictionaryToHashtable(*userInfo, table))
        SetInvalidTypePending();
    return table;
}

// ---- the managed objects' native records ----

template<class T>
T** HandleField(MonoObject* self)
{
    // Finalizers reach this from the collector's thread too.
    static MonoClassField* const field = mono_class_get_field_from_name(mono_object_get_class(self), "notificationHandle");
    // The offset counts from the start of the managed object, so adding it to the object's address
    // gives the field itself, which callers can read and overwrite. The field lookup above is done
    // once per record type; that works because each record type belongs to one managed class.
    return reinterpret_cast<T**>(reinterpret_cast<char*>(self) + mono_field_get_offset(field));
}

// Null once the object has been destroyed, so each caller tests the record before using it.
PlatformLocalNotification* Local(MonoObject* self) { return *HandleField<PlatformLocalNotification>(self); }
RemoteNotificationData* Remote(MonoObject* self) { return *HandleField<RemoteNotificationData>(self); }

// Wraps an existing record in a new managed object without running its constructor; only the
// handle is set. The object takes over the record, which comes back through its Destroy call.
MonoObject* NewManagedWithHandle(const char* className, void* handle)
{
    MonoClass* klass = GetScriptingClassInAssembly("NorvaEngine.dll", "NorvaEngine", className);
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    MonoClassField* field = mono_class_get_field_from_name(klass, "notificationHandle");
    // For a value-type field Mono expects the address of the value, here the address of the
    // pointer.
    mono_field_set_value(object, field, &handle);
    return object;
}

// The elements start as null, and the caller has to fill them.
MonoArray* NewManagedArray(const char* className, int count)
{
    return mono_array_new(mono_domain_get(), GetScriptingClassInAssembly("NorvaEngine.dll", "NorvaEngine", className), count);
}

// Keeps an absent text apart from an empty one: absent becomes null and "" stays "". TextOrNone
// does the same in the other direction.
ScriptingStringPtr OptionalText(const std::optional<std::string>& text)
{
    return text ? CreateScriptingStringFromStdString(*text) : nullptr;
}

std::optional<std::string> TextOrNone(ICallString text)
{
    if (text.str == nullptr)
        return std::nullopt;
    return text.ToUTF8();
}

// ---- LocalNotification ----

void LocalNotification_InitWrapper(MonoObject* self) { *HandleField<PlatformLocalNotification>(self) = NewLocalWrapper({}); }
// Gives up the record and clears the field, so later getters see no record and a second call does
// nothing. It may run on the finalizer thread, in which case the deletion is queued.
void LocalNotification_Destroy(MonoObject* self)
{
    PlatformLocalNotification** handle = HandleField<PlatformLocalNotification>(self);
    ReleaseWrapper(*handle, s_PendingLocalReleases);
    *handle = nullptr;
}
// 0.0 is returned when no date is set, but setting 0.0 stores a date, so the two cases look the
// same to a script.
double LocalNotification_GetFireDate(MonoObject* self)
{
    PlatformLocalNotification* n = Local(self);
    return n && n->fireDate ? *n->fireDate : 0.0;
}
void LocalNotification_SetFireDate(MonoObject* self, double seconds)
{
    if (PlatformLocalNotification* n = Local(self))
        n->fireDate = seconds;
}
ScriptingStringPtr LocalNotification_get_timeZone(MonoObject* self)
{
    PlatformLocalNotification* n = Local(self);
    return n ? OptionalText(n->timeZone) : nullptr;
}
void LocalNotification_set_timeZone(MonoObject* self, ICallString name)
{
    PlatformLocalNotification* n = Local(self);
    if (n == nullptr)
        return;
    // An unknown zone name is not reported; it clears the zone, just as null does. A previously
    // set zone is therefore lost either way.
    n->timeZone = TextOrNone(name);
    if (n->timeZone && !IsKnownTimeZoneName(*n->timeZone))
        n->timeZone.reset();
}
int LocalNotification_get_repeatInterval(MonoObject* self)
{
    PlatformLocalNotification* n = Local(self);
    return n ? n->repeatInterval : 0;
}
void LocalNotification_set_repeatInterval(MonoObject* self, int unit)
{
    if (PlatformLocalNotification* n = Local(self))
        n->repeatInterval = unit;
}
int LocalNotification_get_repeatCalendar(MonoObject* self)
{
    PlatformLocalNotification* n = Local(self);
    // Without a calendar of its own, the notification reports the index of the current one. An
    // identifier outside the table reads as 0.
    return CalendarIndexOfIdentifier(n && n->repeatCalendar ? *n->repeatCalendar : CurrentCalendarIdentifier());
}
void LocalNotification_set_repeatCalendar(MonoObject* self, int index)
{
    // An index outside the table yields no identifier, and the calendar set before is kept.
    PlatformLocalNotification* n = Local(self);
    if (const char* identifier = CalendarIdentifierAtIndex(index); n && identifier)
        n->repeatCalendar = identifier;
}

// The four texts of a notification, null clearing them.
template<std::optional<std::string> PlatformLocalNotification::*Field>
ScriptingStringPtr GetNotificationText(MonoObject* self)
{
    PlatformLocalNotification* n = Local(self);
    return n ? OptionalText(n->*Field) : nullptr;
}
// The member is a template argument, so each instantiation is an ordinary function that the call
// table can bind for one text.
template<std::optional<std::string> PlatformLocalNotification::*Field>
void SetNotificationText(MonoObject* self, ICallString text)
{
    if (PlatformLocalNotification* n = Local(self))
        n->*Field = TextOrNone(text);
}

bool LocalNotification_get_hasAction(MonoObject* self)
{
    PlatformLocalNotification* n = Local(self);
    return n && n->hasAction;
}
void LocalNotification_set_hasAction(MonoObject* self, bool value)
{
    if (PlatformLocalNotification* n = Local(self))
        n->hasAction = value;
}
int LocalNotification_get_applicationIconBadgeNumber(MonoObject* self)
{
    PlatformLocalNotification* n = Local(self);
    return n ? n->applicationIconBadgeNumber : 0;
}
void LocalNotification_set_applicationIconBadgeNumber(MonoObject* self, int value)
{
    if (PlatformLocalNotification* n = Local(self))
        n->applicationIconBadgeNumber = value;
}
ScriptingStringPtr LocalNotification_get_defaultSoundName() { return CreateScriptingString(DefaultNotificationSoundName()); }
MonoObject* LocalNotification_get_userInfo(MonoObject* self)
{
    PlatformLocalNotification* n = Local(self);
    // Null means the record is gone; a live notification without user info gives an empty table.
    return n ? UserInfoToManaged(n->userInfo) : nullptr;
}
void LocalNotification_set_userInfo(MonoObject* self, MonoObject* dictionary)
{
    PlatformLocalNotification* n = Local(self);
    if (n == nullptr)
        return;
    if (dictionary == nullptr)
    {
        n->userInfo.reset();
        return;
    }
    // Converted into a local first, so a dictionary with an unsupported key or value leaves the
    // notification's existing user info as it was.
    PlatformValue converted;
    if (!mono_object_isinst(dictionary, CorlibClass("System.Collections", "IDictionary")) ||
        !ManagedDictionaryToPlatform(dictionary, converted))
    {
        SetInvalidTypePending();
        return;
    }
    n->userInfo = std::move(converted);
}

// ---- RemoteNotification ----

ScriptingStringPtr RemoteNotification_get_alertBody(MonoObject* self)
{
    RemoteNotificationData* r = Remote(self);
    // The text is a plain string here, so a payload without one reads as whatever the parsed
    // record holds, never as null while the record exists.
    return r ? CreateScriptingStringFromStdString(r->alertBody) : nullptr;
}
bool RemoteNotification_get_hasAction(MonoObject* self)
{
    RemoteNotificationData* r = Remote(self);
    return r && r->hasAction;
}
int RemoteNotification_get_applicationIconBadgeNumber(MonoObject* self)
{
    RemoteNotificationData* r = Remote(self);
    return r ? r->badge : 0;
}
ScriptingStringPtr RemoteNotification_get_soundName(MonoObject* self)
{
    RemoteNotificationData* r = Remote(self);
    return r ? CreateScriptingStringFromStdString(r->soundName) : nullptr;
}
MonoObject* RemoteNotification_get_userInfo(MonoObject* self)
{
    RemoteNotificationData* r = Remote(self);
    return r ? UserInfoToManaged(r->userInfo) : nullptr;
}
// Works like the local version but queues into the remote list, which must match the record's
// type.
void RemoteNotification_Destroy(MonoObject* self)
{
    RemoteNotificationData** handle = HandleField<RemoteNotificationData>(self);
    ReleaseWrapper(*handle, s_PendingRemoteReleases);
    *handle = nullptr;
}

// ---- NotificationServices ----

int NotificationServices_get_localNotificationCount() { return int(s_State.receivedLocal.size()); }
int NotificationServices_get_remoteNotificationCount() { return int(s_State.receivedRemote.size()); }

// Every call makes a new managed object with its own copy, so asking twice for index 0 gives two
// independent objects, and both outlive a clearing of the list.
MonoObject* NotificationServices_GetLocalNotification(int index)
{
    // The negative test has to come first because the index is converted to size_t below. The code
    // after the raise relies on it not returning.
    if (index < 0 || index >= int(s_State.receivedLocal.size()))
        RaiseNorvaException("Index out of bounds.");
    return NewManagedWithHandle("LocalNotification", NewLocalWrapper(s_State.receivedLocal[size_t(index)]));
}
MonoObject* NotificationServices_GetRemoteNotification(int index)
{
    if (index < 0 || index >= int(s_State.receivedRemote.size()))
        RaiseNorvaException("Index out of bounds.");
    return NewManagedWithHandle("RemoteNotification", NewRemoteWrapper(s_State.receivedRemote[size_t(index)]));
}

// A null argument raises an exception, while an object whose record was already destroyed gives
// null, and the calls below then do nothing.
PlatformLocalNotification* CheckedLocal(MonoObject* notification) { return Local(CheckNotNullOrRaise(notification)); }

void NotificationServices_ScheduleLocalNotification(MonoObject* notification)
{
    if (PlatformLocalNotification* n = CheckedLocal(notification))
        NotificationApplication::Shared().Schedule(*n);
}
void NotificationServices_PresentLocalNotificationNow(MonoObject* notification)
{
    if (PlatformLocalNotification* n = CheckedLocal(notification))
        NotificationApplication::Shared().PresentNow(*n);
}
void NotificationServices_CancelLocalNotification(MonoObject* notification)
{
    if (PlatformLocalNotification* n = CheckedLocal(notification))
        NotificationApplication::Shared().Cancel(*n);
}
void NotificationServices_CancelAllLocalNotifications() { NotificationApplication::Shared().CancelAll(); }
// Returns a snapshot in scheduling-list order: each element wraps its own copy, so editing one
// does not change what is scheduled. To cancel, a script passes an object back to
// CancelLocalNotification.
MonoArray* NotificationServices_get_scheduledLocalNotifications()
{
    const std::vector<PlatformLocalNotification>& scheduled = NotificationApplication::Shared().Scheduled();
    MonoArray* array = NewManagedArray("LocalNotification", int(scheduled.size()));
    for (size_t i = 0; i < scheduled.size(); ++i)
        mono_array_setref(array, i, NewManagedWithHandle("LocalNotification", NewLocalWrapper(scheduled[i])));
    return array;
}
// Empties only the stored list; objects already handed to scripts keep their own records.
void NotificationServices_ClearLocalNotifications() { s_State.receivedLocal.clear(); }
void NotificationServices_ClearRemoteNotifications() { s_State.receivedRemote.clear(); }

void NotificationServices_RegisterForLocalNotificationTypes(int types)
{
    // Compared with the remote types, because local and remote registrations share the
    // application's one set of notification types and the later call decides for both.
    WarnWhenTypesDiffer(s_State.remoteTypes, types);
    NotificationApplication::Shared().RegisterUserNotificationSettings(types);
    s_State.localTypes = types;
}
void NotificationServices_RegisterForRemoteNotificationTypes(int types)
{
    // The outcome of an earlier registration is dropped first, so a token or error seen afterwards
    // belongs to a delivery made after this point.
    s_State.registrationError.clear();
    s_State.deviceToken.reset();
    WarnWhenTypesDiffer(s_State.localTypes, types);
    NotificationApplication& application = NotificationApplication::Shared();
    application.RegisterUserNotificationSettings(types);
    s_State.remoteTypes = types;
    application.RegisterForRemoteNotifications();
}
void NotificationServices_UnregisterForRemoteNotifications()
{
    s_State.registrationError.clear();
    s_State.deviceToken.reset();
    NotificationApplication::Shared().UnregisterForRemoteNotifications();
    // Back to the unregistered mark, so a later local registration with other types gives no
    // warning.
    s_State.remoteTypes = -1;
}
int NotificationServices_get_enabledRemoteNotificationTypes()
{
    const NotificationApplication& application = NotificationApplication::Shared();
    // The answer comes from the application's current settings and not from remoteTypes, so a
    // later local registration can change it. Without a remote registration it is 0.
    return application.IsRegisteredForRemoteNotifications() ? application.CurrentSettingsTypes() : 0;
}
// Null until a token has arrived. Each call builds a new array, so a script that changes the bytes
// does not alter the stored token.
MonoArray* NotificationServices_get_deviceToken()
{
    if (!s_State.deviceToken)
        return nullptr;
    const std::vector<uint8_t>& token = *s_State.deviceToken;
    MonoArray* bytes = mono_array_new(mono_domain_get(), mono_get_byte_class(), token.size());
    if (!token.empty())
        std::memcpy(mono_array_addr(bytes, uint8_t, 0), token.data(), token.size());
    return bytes;
}
ScriptingStringPtr NotificationServices_get_registrationError()
{
    return s_State.registrationError.empty() ? nullptr : CreateScriptingStringFromStdString(s_State.registrationError);
}

// Connects the names the managed classes declare with the functions above. The names must match
// those declarations exactly, and each function's parameters must match as well, with the object
// first for instance methods. RemoteNotification has no InitWrapper entry: its records are created
// only by GetRemoteNotification.
const InternalCallEntry kNotificationInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.LocalNotification::InitWrapper", LocalNotification_InitWrapper),
    NORVA_BINDING("NorvaEngine.LocalNotification::Destroy", LocalNotification_Destroy),
    NORVA_BINDING("NorvaEngine.LocalNotification::GetFireDate", LocalNotification_GetFireDate),
    NORVA_BINDING("NorvaEngine.LocalNotification::SetFireDate", LocalNotification_SetFireDate),
    NORVA_BINDING("NorvaEngine.LocalNotification::get_timeZone", LocalNotification_get_timeZone),
    NORVA_BINDING("NorvaEngine.LocalNotification::set_timeZone", LocalNotification_set_timeZone),
    NORVA_BINDING("NorvaEngine.LocalNotification::get_repeatInterval", LocalNotification_get_repeatInterval),
    NORVA_BINDING("NorvaEngine.LocalNotification::set_repeatInterval", LocalNotification_set_repeatInterval),
    NORVA_BINDING("NorvaEngine.LocalNotification::get_repeatCalendar", LocalNotification_get_repeatCalendar),
    NORVA_BINDING("NorvaEngine.LocalNotification::set_repeatCalendar", LocalNotification_set_repeatCalendar),
    NORVA_BINDING("NorvaEngine.LocalNotification::get_alertBody", GetNotificationText<&PlatformLocalNotification::alertBody>),
    NORVA_BINDING("NorvaEngine.LocalNotification::set_alertBody", SetNotificationText<&PlatformLocalNotification::alertBody>),
    NORVA_BINDING("NorvaEngine.LocalNotification::get_alertAction", GetNotificationText<&PlatformLocalNotification::alertAction>),
    NORVA_BINDING("NorvaEngine.LocalNotification::set_alertAction", SetNotificationText<&PlatformLocalNotification::alertAction>),
    NORVA_BINDING("NorvaEngine.LocalNotification::get_hasAction", LocalNotification_get_hasAction),
    NORVA_BINDING("NorvaEngine.LocalNotification::set_hasAction", LocalNotification_set_hasAction),
    NORVA_BINDING("NorvaEngine.LocalNotification::get_alertLaunchImage",
                  GetNotificationText<&PlatformLocalNotification::alertLaunchImage>),
    NORVA_BINDING("NorvaEngine.LocalNotification::set_alertLaunchImage",
                  SetNotificationText<&PlatformLocalNotification::alertLaunchImage>),
    NORVA_BINDING("NorvaEngine.LocalNotification::get_applicationIconBadgeNumber",
                  LocalNotification_get_applicationIconBadgeNumber),
    NORVA_BINDING("NorvaEngine.LocalNotification::set_applicationIconBadgeNumber",
                  LocalNotification_set_applicationIconBadgeNumber),
    NORVA_BINDING("NorvaEngine.LocalNotification::get_soundName", GetNotificationText<&PlatformLocalNotification::soundName>),
    NORVA_BINDING("NorvaEngine.LocalNotification::set_soundName", SetNotificationText<&PlatformLocalNotification::soundName>),
    NORVA_BINDING("NorvaEngine.LocalNotification::get_defaultSoundName", LocalNotification_get_defaultSoundName),
    NORVA_BINDING("NorvaEngine.LocalNotification::get_userInfo", LocalNotification_get_userInfo),
    NORVA_BINDING("NorvaEngine.LocalNotification::set_userInfo", LocalNotification_set_userInfo),
    NORVA_BINDING("NorvaEngine.RemoteNotification::get_alertBody", RemoteNotification_get_alertBody),
    NORVA_BINDING("NorvaEngine.RemoteNotification::get_hasAction", RemoteNotification_get_hasAction),
    NORVA_BINDING("NorvaEngine.RemoteNotification::get_applicationIconBadgeNumber",
                  RemoteNotification_get_applicationIconBadgeNumber),
    NORVA_BINDING("NorvaEngine.RemoteNotification::get_soundName", RemoteNotification_get_soundName),
    NORVA_BINDING("NorvaEngine.RemoteNotification::get_userInfo", RemoteNotification_get_userInfo),
    NORVA_BINDING("NorvaEngine.RemoteNotification::Destroy", RemoteNotification_Destroy),
    NORVA_BINDING("NorvaEngine.NotificationServices::get_localNotificationCount",
                  NotificationServices_get_localNotificationCount),
    NORVA_BINDING("NorvaEngine.NotificationServices::GetLocalNotification", NotificationServices_GetLocalNotification),
    NORVA_BINDING("NorvaEngine.NotificationServices::ScheduleLocalNotification", NotificationServices_ScheduleLocalNotification),
    NORVA_BINDING("NorvaEngine.NotificationServices::PresentLocalNotificationNow",
                  NotificationServices_PresentLocalNotificationNow),
    NORVA_BINDING("NorvaEngine.NotificationServices::CancelLocalNotification", NotificationServices_CancelLocalNotification),
    NORVA_BINDING("NorvaEngine.NotificationServices::CancelAllLocalNotifications",
                  NotificationServices_CancelAllLocalNotifications),
    NORVA_BINDING("NorvaEngine.NotificationServices::get_scheduledLocalNotifications",
                  NotificationServices_get_scheduledLocalNotifications),
    NORVA_BINDING("NorvaEngine.NotificationServices::get_remoteNotificationCount",
                  NotificationServices_get_remoteNotificationCount),
    NORVA_BINDING("NorvaEngine.NotificationServices::GetRemoteNotification", NotificationServices_GetRemoteNotification),
    NORVA_BINDING("NorvaEngine.NotificationServices::ClearLocalNotifications", NotificationServices_ClearLocalNotifications),
    NORVA_BINDING("NorvaEngine.NotificationServices::ClearRemoteNotifications", NotificationServices_ClearRemoteNotifications),
    NORVA_BINDING("NorvaEngine.NotificationServices::RegisterForLocalNotificationTypes",
                  NotificationServices_RegisterForLocalNotificationTypes),
    NORVA_BINDING("NorvaEngine.NotificationServices::RegisterForRemoteNotificationTypes",
                  NotificationServices_RegisterForRemoteNotificationTypes),
    NORVA_BINDING("NorvaEngine.NotificationServices::UnregisterForRemoteNotifications",
                  NotificationServices_UnregisterForRemoteNotifications),
    NORVA_BINDING("NorvaEngine.NotificationServices::get_enabledRemoteNotificationTypes",
                  NotificationServices_get_enabledRemoteNotificationTypes),
    NORVA_BINDING("NorvaEngine.NotificationServices::get_deviceToken", NotificationServices_get_deviceToken),
    NORVA_BINDING("NorvaEngine.NotificationServices::get_registrationError", NotificationServices_get_registrationError),
};

const ModuleDescription kNotificationsModule = {
    .name = "notifications",
    .internalCalls = kNotificationInternalCalls,
};
}

// Unknown identifiers fall back to 0, the same index as "gregorian", so a caller cannot tell the
// two apart.
int CalendarIndexOfIdentifier(const std::string& identifier)
{
    for (int i = 0; i < kCalendarCount; ++i)
        if (identifier == kCalendarIdentifiers[i])
            return i;
    return 0;
}

// The result points into the static table, so the caller must not free it; null means the index is
// out of range.
const char* CalendarIdentifierAtIndex(int index)
{
    return index >= 0 && index < kCalendarCount ? kCalendarIdentifiers[index] : nullptr;
}

// Moves what the application has collected into the state scripts read. The lists are extended,
// while a token or an error replaces the earlier one only when a new one has come. A token does
// not clear a stored error, and an error does not clear a stored token.
void DeliverReceivedNotifications()
{
    NotificationApplication& application = NotificationApplication::Shared();
    // Runs before Take, so that notifications coming due now are delivered by this same call.
    application.FireDue();
    NotificationApplication::Received received = application.Take();
    for (PlatformLocalNotification& notification : received.local)
        s_State.receivedLocal.push_back(std::move(notification));
    for (const PlatformValue& payload : received.remote)
        s_State.receivedRemote.push_back(ParseRemoteNotification(payload));
    if (received.deviceToken)
        s_State.deviceToken = std::move(received.deviceToken);
    // An empty error text would read as no error at all, so it is replaced.
    if (received.registrationError)
        s_State.registrationError = received.registrationError->empty() ? "unknown error" : *received.registrationError;
    // Wrappers queued by finalizers are freed here and in the reset; without these calls they
    // would pile up and stay counted as live.
    DrainReleases();
}

// Notifications are delivered first, so scripts run by the callbacks already find the new ones in
// the lists.
void DeliverNotificationsAndCallbacks()
{
    DeliverReceivedNotifications();
    DispatchPendingScriptCallbacks();
}

int LiveNotificationWrappers() { return s_State.liveWrappers; }

void ResetNotificationServices()
{
    // Draining first lowers the count for wrappers already given up. With three live and one of
    // them queued, two are carried over.
    DrainReleases();
    const int live = s_State.liveWrappers;
    s_State = ServicesState();
    // Managed objects may still hold these records and release them later. Starting again from 0
    // would then drive the count negative.
    s_State.liveWrappers = live;
    NotificationApplication::Shared().Reset();
}

NORVA_REGISTER_MODULE(NorvaClassesNotifications, kNotificationsModule)
