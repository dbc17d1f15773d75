// The per-script-class method cache: the script type of the class, its instance
// methods by name, and the method behind each fixed script message and each
// engine message sent to scripts, looked up and validated once per class.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/Core/Scripting/ScriptingTypes.h"

class Object;
struct SerializationCommandCache;

// Indices of the fixed script message table.
enum ScriptMessageIndex : int
{
    kScriptUpdate = 0,
    kScriptLateUpdate = 1,
    kScriptFixedUpdate = 2,
    kScriptAwake = 3,
    kScriptPlainStart = 4, // Start that is not a coroutine
    kScriptPlainMain = 5,
    kScriptOnRenderObject = 6,
    kScriptOnEnable = 7,
    kScriptOnDisable = 8,
    kScriptOnDisableINTERNAL = 9,
    kScriptStart = 10, // Start, coroutine or not
    kScriptMain = 11,
    kScriptOnRenderImage = 12,
    kScriptOnDrawGizmos = 13,
    kScriptOnGUI = 14,
    kScriptOnValidate = 15,
    kScriptOnSerializeNetworkView = 16,
    kScriptOnNetworkInstantiate = 17,
    kScriptOnDestroy = 18,
    kScriptOnAudioFilterRead = 19,
    kScriptOnDidApplyAnimationProperties = 20,
    kScriptMessageCount = 21, // engine messages follow, by message number
};

// The message name of a fixed index.
const char* GetScriptMessageName(int index);

// What a class may be used for.
enum ScriptType : int
{
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeValid = 2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeNotDerived = -2,
    kScriptTypeDoesNotExist = -3,
    kScriptTypeAbstract = -4,
    kScriptTypeInterface = -5,
    kScriptTypeGeneric = -6,
    kScriptTypeNoClass = -7,
};

inline bool IsValidScriptType(int type) { return type >= 0 && type <= 2; }
// The message for an unusable type ("Unknown" replaces an empty name); empty for 0, 1 and 2.
std::string FormatScriptTypeError(int type, const std::string& className);

// What a message by name reaches on one script class: the method a lookup
// through the class and its bases finds (null: no receiver), and for a method
// without parameters or result a direct entry point.
struct MessageReceiver
{
    ScriptingMethod method;
    void* thunk = nullptr; // void (*)(ScriptingObjectPtr self, ScriptingExceptionPtr* raised)
};

struct MessageNameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

class MonoScriptCache
{
public:
    typedef std::map<std::string, ScriptingMethod> MethodMap;

    MonoScriptCache(ScriptingClassPtr klass, uint32_t keyHash);
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;

    // Takes a reference and enters the cache in the scripting manager's table.
    void Retain();
    // Drops a reference; the last user also drops the table's, which destroys the cache.
    void Release();
    int GetReferenceCount() const { return m_ReferenceCount.load(); }

    ScriptingClassPtr klass;
    std::vector<ScriptingMethod> methods; // fixed messages, then engine messages by number
    MethodMap methodMap;                  // every instance method, derived classes first
    int scriptType = kScriptTypeNotInitialized;
    uint32_t keyHash;
    // The class's serialization command lists, built by the first transfer and
    // published once; freed with the cache.
    std::atomic<SerializationCommandCache*> serializationCommands{nullptr};

    // Receivers of messages by name, filled on first use; main thread only.
    std::unordered_map<std::string, MessageReceiver, MessageNameHash, std::equal_to<>> messageReceivers;
    // The last name looked up and its entry: a script sends one message many times.
    std::string lastMessageName;
    const MessageReceiver* lastMessageReceiver = nullptr;

    const ScriptingMethod& GetMethod(int index) const { return methods[index]; }
    bool HasMethod(int index) const { return index >= 0 && index < (int)methods.size() && !methods[index].IsNull(); }

private:
    ~MonoScriptCache();
    std::atomic<int> m_ReferenceCount{1};
};

// The cache of the class (null: the missing class), built when the scripting manager's
// table has none for its key. Not yet retained. The owner only gives messages a context.
MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, Object* owner);
// "ClassNotFound", or "assembly:namespace:name".
std::string MakeScriptClassKey(ScriptingClassPtr klass);

// Receives every method name carrying the managed RPC attribute when a cache is built.
typedef void (*ScriptRPCNameCallback)(const char* methodName);
HookSlot<ScriptRPCNameCallback>& ScriptRPCNameSlot(); // "networking"
