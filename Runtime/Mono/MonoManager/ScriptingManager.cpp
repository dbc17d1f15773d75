// ScriptingManager: the engine-class tables, the script asset set and the
// method-cache registry.
#include "Runtime/Mono/MonoManager/ScriptingManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include "Runtime/Mono/MonoManager/ScriptingLookups.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ClassIDs.h"

namespace
{

// The managed class named like the engine class, when it derives from the managed "Object".
ScriptingClassPtr FindManagedClassForClassID(int classID, ScriptingClassPtr managedObject)
{
    // Null when the engine module has no "Object" class to offer, for instance because it is not
    // loaded; every class ID then stays without a managed class.
    if (managedObject == nullptr)
        return nullptr;
    const char* name = ClassIDToString(classID).c_str();
    ScriptingClassPtr klass = GetScriptingClassInAssembly("NorvaEngine.dll", "NorvaEngine", name);
    if (klass == nullptr)
        klass = GetScriptingClassInAssembly("NorvaEngine.dll", "NorvaEngine.Audio", name);
    // The Audio namespace is tried only when the first lookup finds nothing. A class found in the
    // first one that does not derive from the managed "Object" is refused here, with no second
    // try.
    if (klass == nullptr || !ScriptingClassIsSubclassOf(klass, managedObject))
        return nullptr;
    return klass;
}

// Negative IDs are turned away before the registry is asked, because -1 is the "no class" answer
// in this code.
bool IsRegisteredClassID(int classID) { return classID >= 0 && GetClassRTTI(classID) != nullptr; }

// Moves on whenever a manager's class table may change or a manager comes or
// goes, so an answer remembered under an older count is never used.
std::atomic<unsigned> g_ClassTableChanges{0};
}

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    SetManagerInContext(kScriptingManagerSlot, this);
    ++g_ClassTableChanges;
}

// A later manager may be allocated at this same address. Without a new count, an answer remembered
// for this one would match it.
ScriptingManager::~ScriptingManager() { ++g_ClassTableChanges; }

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    // Counted here and again at the end: an answer remembered from the half-built tables during
    // the rebuild is outdated by the second step.
    ++g_ClassTableChanges;
    std::vector<int> classIDs;
    FindAllDerivedClasses(kClassObject, classIDs, false);
    int largest = classIDs.empty() ? 0 : *std::max_element(classIDs.begin(), classIDs.end());
    // The table is indexed directly by class ID, so it reaches to the largest one: IDs 1, 4 and 20
    // give 21 entries, with null in the gaps. Without any IDs it still holds one null entry.
    m_ClassIDToScriptingClass.assign(static_cast<size_t>(largest) + 1, nullptr);
    m_ScriptingClassToClassID.clear();

    ScriptingClassPtr managedObject = GetScriptingClassInAssembly("NorvaEngine.dll", "NorvaEngine", "Object");
    for (int classID : classIDs)
    {
        // Classes without a managed counterpart take their nearest base's.
        for (int id = classID;; id = GetSuperClassID(id))
        {
            ScriptingClassPtr klass = FindManagedClassForClassID(id, managedObject);
            if (klass != nullptr)
            {
                m_ClassIDToScriptingClass[classID] = klass;
                // Only an exact match enters the reverse table. If ID 20 borrows the class of its
                // base 4, that class must still lead back to 4 and not to 20.
                if (id == classID)
                    m_ScriptingClassToClassID.emplace_back(klass, classID);
                break;
            }
            // ID 0 is the last one tried; when it has no managed class either, the entry stays
            // null.
            if (id == 0)
                break;
        }
    }

    // Sorted by class pointer for the binary search in ScriptingClassToClassID. The sort is
    // stable, so of several IDs for one class the one listed first in classIDs survives the
    // removal of duplicates: (P, 4), (P, 9) becomes (P, 4).
    std::stable_sort(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto last = std::unique(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; });
    m_ScriptingClassToClassID.erase(last, m_ScriptingClassToClassID.end());
    ++g_ClassTableChanges;
}

// Every component search by type asks this, mostly for the same class many
// times over: the last answer is kept per thread.
int ScriptingManager::ScriptingClassToClassID(ScriptingClassPtr klass) const
{
    struct Answer
    {
        const ScriptingManager* manager = nullptr;
        unsigned changes = 0;
        ScriptingClassPtr klass = nullptr;
        int classID = -1;
    };
    thread_local Answer t_Last;
    // Read before the search, so an answer found while the tables change is stored under the older
    // count and not used again.
    const unsigned changes = g_ClassTableChanges.load(std::memory_order_relaxed);
    if (t_Last.manager == this && t_Last.klass == klass && t_Last.changes == changes)
        return t_Last.classID;
    auto found = std::lower_bound(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(), klass,
                                  [](const auto& entry, ScriptingClassPtr key) { return entry.first < key; });
    // The search stops at the first entry not below the key, which may be another class: with keys
    // 0x10 and 0x30, a search for 0x20 lands on 0x30 and must answer -1. Such misses are
    // remembered too.
    const int classID = found == m_ScriptingClassToClassID.end() || found->first != klass ? -1 : found->second;
    t_Last = {this, changes, klass, classID};
    return classID;
}

ScriptingObjectPtr ScriptingManager::CreateInstanceOfClass(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingInstantiateObject(klass) : nullptr;
}

MonoScriptCache* ScriptingManager::FindScriptCache(uint32_t key) const
{
    // Uses find because the index operator would insert a null entry for each unknown key.
    auto found = m_ScriptCaches.find(key);
    return found != m_ScriptCaches.end() ? found->second : nullptr;
}

void ScriptingManager::RegisterScriptCache(uint32_t key, MonoScriptCache* cache)
{
    // The index operator creates a null entry for a new key, so null means the key is free. The
    // caller is not told when its cache was turned away; FindScriptCache shows which one is held.
    MonoScriptCache*& entry = m_ScriptCaches[key];
    if (entry == nullptr)
        entry = cache;
}

// Drops the pointer only; the cache itself is not deleted here. An unknown key changes nothing.
void ScriptingManager::UnregisterScriptCache(uint32_t key) { m_ScriptCaches.erase(key); }

Object* ScriptingManager::FindRuntimeScript(const char* className)
{
    for (auto it = m_Scripts.begin(); it != m_Scripts.end();)
    {
        Object* script = DereferencePPtr(*it);
        if (script == nullptr)
        {
            // erase returns the next element, which is why the loop header has no increment.
            it = m_Scripts.erase(it);
            continue;
        }
        // The class check must come before the cast. Namespaces are not compared, so of two
        // scripts with the same class name the one with the lower instance ID is returned.
        if (IsDerivedFromClassID(script->GetClassID(), TextAsset::GetClassIDStatic()) &&
            static_cast<TextAsset*>(script)->GetScriptClassName() == className)
            return script;
        ++it;
    }
    return nullptr;
}

// Keeps the ID and not the pointer, so a script may be destroyed without signing off; adding it
// twice has no effect.
void ScriptingManager::RegisterRuntimeScript(Object* script) { m_Scripts.insert(script->GetInstanceID()); }

ScriptingManager& GetScriptingManager() { return *static_cast<ScriptingManager*>(GetManagerFromContext(kScriptingManagerSlot)); }

ScriptingManager* GetScriptingManagerPtr()
{
    return static_cast<ScriptingManager*>(GetManagerFromContext(kScriptingManagerSlot));
}

// Reads the table without a range check, so the table must have been rebuilt first.
ScriptingClassPtr GetScriptingClassForClassID(int classID) { return GetScriptingManager().GetCommonClass(classID); }

int ClassIDForScriptingClass(ScriptingClassPtr klass)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    int classID = -1;
    while (klass != nullptr)
    {
        // Checked again for each parent: the walk ends as soon as it leaves the classes below the
        // managed engine object. It also ends at once while the common classes are not filled in.
        if (common.engineObject == nullptr || !ScriptingClassIsSubclassOf(klass, common.engineObject))
            return -1;

        const char* name = GetScriptingClassName(klass);
        // ScriptableObject classes share the engine class of MonoBehaviour. The namespace test
        // keeps a game's own class of that name from being treated the same way.
        if (std::strcmp(name, "ScriptableObject") == 0 && std::strcmp(GetScriptingClassNamespace(klass), "NorvaEngine") == 0)
            name = "MonoBehaviour";
        classID = StringToClassIDCStr(name);

        // A name shared by an engine class counts only when both sides agree on being a script.
        bool isScript = (common.monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, common.monoBehaviour)) ||
                        (common.scriptableObject != nullptr && ScriptingClassIsSubclassOf(klass, common.scriptableObject));
        // Suppose the engine has a Camera class and a game script of that name derives from
        // MonoBehaviour. The name gives the engine's ID, which is no script class, so it is
        // dropped and the walk goes on to the parent.
        if (IsRegisteredClassID(classID) && IsDerivedFromClassID(classID, kClassMonoBehaviour) != isScript)
            classID = -1;
        if (IsRegisteredClassID(classID))
            return classID;
        klass = GetScriptingClassParent(klass);
    }
    return classID;
}
