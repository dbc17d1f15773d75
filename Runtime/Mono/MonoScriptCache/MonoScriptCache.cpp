// Builds the method caches of script classes: script type, method map, and the
// validated methods of the fixed script messages and of the engine messages.
#include "Runtime/Mono/MonoScriptCache/MonoScriptCache.h"

#include <cstring>
#include "Runtime/Core/Files/MurmurHash.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptFieldSerialization.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"

namespace
{
// Lines the log reports of this file carry; logs and tests rely on them.
constexpr int kParameterCountLine = 133;
constexpr int kParameterTypeLine = 161;
constexpr int kMessageParameterCountLine = 202;
constexpr int kMessageNoParameterLine = 215;
constexpr int kMessageParameterTypeLine = 284;
constexpr int kScriptMessageParametersLine = 376;
constexpr int kScriptMessageCoroutineLine = 386;

// Entry order has to match ScriptMessageIndex, because the index of a name here is also the index
// of its method in the cache. "Start" and "Main" appear twice on purpose: entries 4 and 5 take the
// plain method only, entries 10 and 11 take it whether or not it is a coroutine. A new fixed
// message needs its name, its enum value and kScriptMessageCount changed together.
const char* const kScriptMessageNames[kScriptMessageCount] = {
    "Update",
    "LateUpdate",
    "FixedUpdate",
    "Awake",
    "Start",
    "Main",
    "OnRenderObject",
    "OnEnable",
    "OnDisable",
    "OnDisableINTERNAL",
    "Start",
    "Main",
    "OnRenderImage",
    "OnDrawGizmos",
    "OnGUI",
    "OnValidate",
    "OnSerializeNetworkView",
    "OnNetworkInstantiate",
    "OnDestroy",
    "OnAudioFilterRead",
    "OnDidApplyAnimationProperties",
};

const char kCacheFile[] = "Runtime/Mono/MonoScriptCache";
const uint32_t kKeyHashSeed = 0xd00dd00d;

// The two IDs only label log reports. BuildMonoScriptCache puts 0 in either one when there is no
// owner or no scripting manager.
struct ReportContext
{
    int owner;
    int identifier;
};

// Reporting neither throws nor stops the build, so the caller still has to drop the rejected
// method itself.
void Report(const ReportContext& context, const std::string& text, int line)
{
    LogReport(LogMode::ScriptCacheError, text,
              {.file = kCacheFile, .line = line, .context = context.owner, .identifier = context.identifier});
}

// The class decides the match and the name appears only in the report. With a null class, the
// subclass test is skipped and the parameter does not match through it.
struct ExpectedParameter
{
    ScriptingClassPtr klass;
    const char* name;
};

// The method's parameters against the expected classes; false (reported) when they differ.
bool ValidateMessageSignature(const ReportContext& context, ScriptingClassPtr scriptClass, ScriptingMethodPtr method,
                              const std::vector<ExpectedParameter>& expected, ScriptingClassPtr systemObject)
{
    const char* className = GetScriptingClassName(scriptClass);
    const char* methodName = GetScriptingMethodName(method);
    const int count = GetScriptingMethodParamCount(method);
    // The count is compared first, so the loop below can index the expected list with the method's
    // own parameter positions.
    if (count != (int)expected.size())
    {
        Report(context,
               FormatString("Script error (%s): %s.\n", className, methodName) +
                   FormatString("The function must have exactly %i parameters.\n", (int)expected.size()) +
                   "The function will be ignored.",
               kParameterCountLine);
        return false;
    }
    for (int k = 0; k < count; ++k)
    {
        ScriptingClassPtr parameter = GetScriptingClassFromType(GetScriptingMethodParamType(method, k));
        // A parameter declared as the base object class can receive whatever argument is passed,
        // so it matches at every position.
        if (parameter == systemObject)
            continue;
        // The test runs from the expected class to the declared one: a method may declare a base
        // class of the argument it will be given, but not a class derived from it.
        if (parameter != nullptr && expected[k].klass != nullptr && ScriptingClassIsSubclassOf(expected[k].klass, parameter))
            continue;
        // One mismatch lists the whole expected signature, not just the failing position, and
        // returns at once, so a method gets at most one report per check. For OnRenderImage the
        // text reads "RenderTexture and RenderTexture".
        std::string names;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            if (i != 0)
                names += " and ";
            names += expected[i].name;
        }
        Report(context,
               FormatString("Script error(%s): %s.\n", className, methodName) +
                   "The function parameters have to be of type: " + names + ".\n" + "The function will be ignored.",
               kParameterTypeLine);
        return false;
    }
    return true;
}

// The return class must be IEnumerator itself. A method returning some class that implements it is
// not counted as a coroutine.
bool ReturnsEnumerator(ScriptingMethodPtr method, const CommonScriptingClasses& common)
{
    ScriptingTypePtr type = GetScriptingMethodReturnType(method);
    return type != nullptr && common.iEnumerator != nullptr && GetScriptingClassFromType(type) == common.iEnumerator;
}

// The order of the tests decides the result. The null check comes first because the later ones
// query the class, and the abstract and generic tests precede the base class tests, so an abstract
// class derived from MonoBehaviour yields -4 and not 0. An interface also yields
// kScriptTypeAbstract.
int ComputeScriptType(ScriptingClassPtr klass, const CommonScriptingClasses& common)
{
    if (klass == nullptr)
        return kScriptTypeNoClass;
    if (IsScriptingClassAbstract(klass) || IsScriptingClassInterface(klass))
        return kScriptTypeAbstract;
    // The backtick test catches generic classes by name, since the runtime names them with their
    // arity, as in "List`1".
    if (IsScriptingClassGeneric(klass) || std::strchr(GetScriptingClassName(klass), '`') != nullptr)
        return kScriptTypeGeneric;
    if (common.monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, common.monoBehaviour))
        return kScriptTypeMonoBehaviourDerived;
    if (common.scriptableObject != nullptr && ScriptingClassIsSubclassOf(klass, common.scriptableObject))
        return kScriptTypeScriptableObjectDerived;
    return kScriptTypeNotDerived;
}

// Walks from the class up to its root. emplace keeps the entry that is already there, so when a
// derived class and its base both have Update, the derived one stays. Of several overloads in one
// class, the first one collected stays.
void FillMethodMap(MonoScriptCache& cache)
{
    std::vector<ScriptingMethod> methods;
    for (ScriptingClassPtr c = cache.klass; c != nullptr; c = GetScriptingClassParent(c))
    {
        methods.clear();
        CollectScriptingClassMethods(c, methods);
        for (const ScriptingMethod& method : methods)
        {
            // Static methods are left out before insertion, so a static method does not hide a
            // base class's instance method of the same name.
            if (!ScriptingMethodIsInstance(method))
                continue;
            cache.methodMap.emplace(GetScriptingMethodName(method.method), method);
        }
    }
}

// The result points into the map, so callers copy the method into their slot instead of keeping
// the pointer.
const ScriptingMethod* FindInMap(const MonoScriptCache& cache, const char* name)
{
    auto found = cache.methodMap.find(name);
    return found != cache.methodMap.end() ? &found->second : nullptr;
}

// Expects a filled method map and a methods vector that is already sized. A method that fails its
// check leaves its slot as the null entry set beforehand, so HasMethod answers false for it.
void FillFixedMessages(MonoScriptCache& cache, const ReportContext& context, const CommonScriptingClasses& common)
{
    const char* className = GetScriptingClassName(cache.klass);
    for (int i = 0; i < kScriptMessageCount; ++i)
    {
        const ScriptingMethod* found = FindInMap(cache, kScriptMessageNames[i]);
        if (found == nullptr)
            continue;
        ScriptingMethodPtr method = found->method;
        const int count = GetScriptingMethodParamCount(method);
        bool keep = true;
        switch (i)
        {
        case kScriptOnRenderImage:
            keep = ValidateMessageSignature(context, cache.klass, method,
                                            {{common.renderTexture, "RenderTexture"}, {common.renderTexture, "RenderTexture"}},
                                            common.systemObject);
            break;
        case kScriptOnSerializeNetworkView:
            // The message has two legal forms. Any count other than 1 is checked against the
            // two-parameter form, so a method with 0 or 3 parameters is reported as needing
            // exactly 2.
            if (count == 1)
                keep = ValidateMessageSignature(context, cache.klass, method, {{common.bitStream, "BitStream"}},
                                                common.systemObject);
            else
                keep = ValidateMessageSignature(
                    context, cache.klass, method,
                    {{common.bitStream, "BitStream"}, {common.networkMessageInfo, "NetworkMessageInfo"}}, common.systemObject);
            break;
        case kScriptOnNetworkInstantiate:
            keep = ValidateMessageSignature(context, cache.klass, method, {{common.networkMessageInfo, "NetworkMessageInfo"}},
                                            common.systemObject);
            break;
        case kScriptOnAudioFilterRead:
            keep =
                ValidateMessageSignature(context, cache.klass, method,
                                         {{common.floatSingleArray, "Single[]"}, {common.int32, "Int32"}}, common.systemObject);
            break;
        default:
            // The remaining messages take no parameters, and only Start and Main may be
            // coroutines. A Start returning IEnumerator is dropped from entry 4 without a report
            // and kept in entry 10, while a Start returning void fills both. An Update returning
            // IEnumerator is reported and dropped.
            if (count != 0)
            {
                Report(context,
                       std::string("Script error (") + className + "): " + kScriptMessageNames[i] + "() can not take parameters.",
                       kScriptMessageParametersLine);
                keep = false;
            }
            else if (i != kScriptStart && i != kScriptMain && ReturnsEnumerator(method, common))
            {
                // A Start or Main coroutine lives in entries 10 and 11 only.
                if (i != kScriptPlainStart && i != kScriptPlainMain)
                    Report(context,
                           std::string("Script error (") + className + "): " + kScriptMessageNames[i] +
                               "() can not be a coroutine.",
                           kScriptMessageCoroutineLine);
                keep = false;
            }
            break;
        }
        if (keep)
            cache.methods[i] = *found;
    }
}

// The parameter class a script method may declare for the message's argument.
bool AcceptsEngineMessageParameter(const MessageDescriptor& message, ScriptingClassPtr parameter,
                                   const CommonScriptingClasses& common)
{
    if (parameter == nullptr)
        return false;
    // The class named by the descriptor is searched in the engine's own image and must match
    // exactly. If it isn't found or differs, the tests by parameter type below still get their
    // chance.
    if (message.scriptParameterName != nullptr && common.engineObject != nullptr)
    {
        ScriptingClassPtr named =
            FindScriptingClassInImage(GetScriptingClassImage(common.engineObject), "NorvaEngine", message.scriptParameterName);
        if (named != nullptr && named == parameter)
            return true;
    }
    const int type = message.parameterType;
    if (parameter == common.systemObject)
        return true;
    if (type == kMessageParamCollision2D && parameter == common.collision2D)
        return true;
    if (type == kMessageParamCollision && parameter == common.collision)
        return true;
    // Types from 0 up to kMessageParamInt are tried as engine class IDs. As with the fixed
    // messages, the script may declare the message's class or one of its bases.
    if (type >= 0 && type < kMessageParamInt && GetClassRTTI(type) != nullptr)
    {
        const int parameterClassID = GetScriptingManager().ScriptingClassToClassID(parameter);
        if (parameterClassID >= 0 && IsDerivedFromClassID(type, parameterClassID))
            return true;
    }
    // A script object argument puts no limit on the declared class; null was already turned away
    // at the top.
    if (type == kMessageParamScriptObject)
        return true;
    // The simple values need an exact match: there is no conversion, so a float parameter does not
    // accept an int message.
    return (parameter == common.boolean && type == kMessageParamBool) ||
           (parameter == common.int32 && type == kMessageParamInt) ||
           (parameter == common.floatSingle && type == kMessageParamFloat);
}

// Gives the text for the report only and has no say in what is accepted. It is empty when the type
// has no name of its own and the descriptor supplies none.
std::string ExpectedParameterName(const MessageDescriptor& message)
{
    const int type = message.parameterType;
    if (type == kMessageParamCollision2D)
        return "Collision2D";
    if (type == kMessageParamCollision)
        return "Collision";
    if (type > 0 && type < kMessageParamInt && GetClassRTTI(type) != nullptr)
        return ClassIDToString(type);
    return message.scriptParameterName != nullptr ? message.scriptParameterName : "";
}

void FillEngineMessages(MonoScriptCache& cache, const ReportContext& context, const CommonScriptingClasses& common)
{
    MessageDispatchTable* table = GetMessageHandler();
    if (table == nullptr)
        return;
    // The message number j fixes the slot: message 3 lands in entry 21 + 3 = 24. Skipped and
    // rejected messages keep their null entry, so the later ones do not move.
    for (int j = 0; j < table->GetMessageCount(); ++j)
    {
        const MessageDescriptor message = table->GetDescriptor(j);
        if ((message.options & kSendToScripts) == 0)
            continue;
        const ScriptingMethod* found = FindInMap(cache, message.name);
        if (found == nullptr)
            continue;
        const std::string prefix = std::string("Script error: ") + message.name + "\n";
        const char* suffix = "The message will be ignored.";
        const int count = GetScriptingMethodParamCount(found->method);
        // A method without parameters passes all the checks below, even when the message carries
        // an argument.
        if (count >= 2)
        {
            Report(context, prefix + "The message must have 0 or 1 parameters.\n" + suffix, kMessageParameterCountLine);
            continue;
        }
        if (count == 1)
        {
            if (message.parameterType == kMessageParamNone)
            {
                Report(context, prefix + "The message may not have any parameters.\n" + suffix, kMessageNoParameterLine);
                continue;
            }
            ScriptingClassPtr parameter = GetScriptingClassFromType(GetScriptingMethodParamType(found->method, 0));
            if (!AcceptsEngineMessageParameter(message, parameter, common))
            {
                Report(context,
                       prefix + "This message parameter has to be of type: " + ExpectedParameterName(message) + "\n" + suffix,
                       kMessageParameterTypeLine);
                continue;
            }
        }
        cache.methods[kScriptMessageCount + j] = *found;
    }
}

// Has to give the same count that FillEngineMessages loops over, since the methods vector is sized
// from it and then written by index. Without a table both do nothing beyond the 21 fixed entries.
int EngineMessageCount()
{
    MessageDispatchTable* table = GetMessageHandler();
    return table != nullptr ? table->GetMessageCount() : 0;
}
}

const char* GetScriptMessageName(int index)
{
    return index >= 0 && index < kScriptMessageCount ? kScriptMessageNames[index] : "";
}

// The usable types 0, 1 and 2 reach the default branch and give an empty string. The text for
// kScriptTypeNoClass ignores the name.
std::string FormatScriptTypeError(int type, const std::string& className)
{
    const char* name = className.empty() ? "Unknown" : className.c_str();
    switch (type)
    {
    case kScriptTypeNotInitialized:
        return FormatString("The class named '%s' is not yet initialized!", name);
    case kScriptTypeNotDerived:
        return FormatString("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name);
    case kScriptTypeDoesNotExist:
        return FormatString("The class named '%s' does not exist!", name);
    case kScriptTypeAbstract:
        return FormatString("The class named '%s' is abstract. The script class can't be abstract!", name);
    case kScriptTypeInterface:
        return FormatString("The class named '%s' is an interface. The script can't be an interface!", name);
    case kScriptTypeGeneric:
        return FormatString("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name);
    case kScriptTypeNoClass:
        return "The referenced script on this Behaviour is missing!";
    default:
        return std::string();
    }
}

// All null classes share the key "ClassNotFound" and so share one cache. The assembly is part of
// the key, which keeps apart classes of the same name and namespace in different assemblies.
std::string MakeScriptClassKey(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return "ClassNotFound";
    return FormatString("%s:%s:%s", GetScriptingClassAssemblyName(klass), GetScriptingClassNamespace(klass),
                        GetScriptingClassName(klass));
}

NORVA_DEFINE_HOOK_SLOT(ScriptRPCNameSlot, ScriptRPCNameCallback, "ScriptRPCName", "networking")

MonoScriptCache::MonoScriptCache(ScriptingClassPtr c, uint32_t hash)
    : klass(c)
    , keyHash(hash)
{
}

MonoScriptCache::~MonoScriptCache() { DestroySerializationCommandCache(serializationCommands.load()); }

// The count starts at 1, which stands for the table's reference, so the first user brings it to 2.
// Registration happens here and not in BuildMonoScriptCache, so a cache that was built but not
// retained is not found by the next build.
void MonoScriptCache::Retain()
{
    m_ReferenceCount.fetch_add(1);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->RegisterScriptCache(keyHash, this);
}

void MonoScriptCache::Release()
{
    // fetch_sub returns the count before the subtraction, hence the extra - 1.
    const int left = m_ReferenceCount.fetch_sub(1) - 1;
    if (left == 0)
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        // The entry is removed only if it is this very cache, as another one may be registered
        // under the same hash.
        if (manager != nullptr && manager->FindScriptCache(keyHash) == this)
            manager->UnregisterScriptCache(keyHash);
        delete this;
        return;
    }
    // Only the table's reference left: the table lets it go.
    ScriptingManager* manager = GetScriptingManagerPtr();
    // When the last user leaves, the count goes from 2 to 1 and the entry found is this cache. It
    // is unregistered and released once more, and that nested call reaches 0 and deletes it. From
    // then on only the pointer may be compared; no member may be touched.
    MonoScriptCache* entry = manager != nullptr ? manager->FindScriptCache(keyHash) : nullptr;
    if (entry != nullptr && entry->GetReferenceCount() <= 1)
    {
        manager->UnregisterScriptCache(keyHash);
        entry->Release();
    }
    // A cache outside every table (built while no scripting manager existed, as
    // in the data writer) holds the table's reference itself: nobody else drops it.
    if (entry != this && left == 1)
        Release();
}

MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, Object* owner)
{
    const std::string key = MakeScriptClassKey(klass);
    const uint32_t hash = ComputeMurmurHash2A(key.data(), (int)key.size(), kKeyHashSeed);
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager != nullptr)
    {
        // An existing cache comes back as it is: no new validation, no repeated reports, and no
        // reference added for the caller.
        if (MonoScriptCache* existing = manager->FindScriptCache(hash))
            return existing;
    }

    MonoScriptCache* cache = new MonoScriptCache(klass, hash);
    static const CommonScriptingClasses kNoClasses;
    const CommonScriptingClasses& common = manager != nullptr ? manager->GetCommonClasses() : kNoClasses;
    cache->scriptType = ComputeScriptType(klass, common);
    // An unusable class still gets a cache, which carries the type for the error text. Its methods
    // vector stays empty, so HasMethod is false for every index, while GetMethod does not check
    // its index and must not be called.
    if (!IsValidScriptType(cache->scriptType))
        return cache;

    const ReportContext context = {owner != nullptr ? owner->GetInstanceID() : 0,
                                   manager != nullptr ? manager->GetInstanceID() : 0};
    // The order matters: both fill steps look names up in the map and write into slots by index,
    // so the map and the vector's full size have to be there first.
    FillMethodMap(*cache);
    cache->methods.assign(kScriptMessageCount + EngineMessageCount(), ScriptingMethod());
    FillFixedMessages(*cache, context, common);
    FillEngineMessages(*cache, context, common);

    // Runs once per newly built cache. The map includes inherited methods and holds each name
    // once, so a name is passed on at most once per build; a base method hidden by a derived one
    // is not itself tested.
    const ScriptRPCNameCallback rpcNameCallback = ScriptRPCNameSlot().Table();
    if (rpcNameCallback != nullptr && common.rpc != nullptr)
    {
        for (const auto& entry : cache->methodMap)
            if (ScriptingMethodHasAttribute(entry.second.method, common.rpc))
                rpcNameCallback(entry.first.c_str());
    }
    return cache;
}
