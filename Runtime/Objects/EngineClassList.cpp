// The engine class list and RegisterAllEngineClasses.
#include "Runtime/Objects/EngineClassList.h"

#include <algorithm>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/TagManager.h"

namespace
{
// Turns the class table into a sorted array and chooses which callbacks each class records: those
// of linked code, or a name-only registration. The object model's fixed rows are searched before
// the rows modules add through LinkEngineClass, so modules must link before
// RegisterAllEngineClasses makes that choice. RegisterEngineClassByID registers at once instead,
// and it and RegisterNameOnly call each other up the base chain until a base is already registered
// or is kClassNone.
#define NORVA_CLASS_INFO_ROW(Name, ID, Base, Flags) \
    {.classID = ID, .name = #Name, .baseClassID = kClass##Base, .flags = kEngineClass##Flags},
constexpr EngineClassInfo kEngineClasses[] = {NORVA_ENGINE_CLASSES(NORVA_CLASS_INFO_ROW)};
#undef NORVA_CLASS_INFO_ROW

// Neighbours are compared with >=, so a duplicate ID fails the build as well as a misplaced one.
// The binary search in FindEngineClassInfo depends on this order.
constexpr bool IsAscendingAndBounded()
{
    for (size_t i = 0; i < std::size(kEngineClasses); i++)
        if (kEngineClasses[i].classID >= kLargestClassIDPlusOne ||
            (i > 0 && kEngineClasses[i - 1].classID >= kEngineClasses[i].classID))
            return false;
    return true;
}
static_assert(IsAscendingAndBounded(), "the class table is in ascending class ID order, below kLargestClassIDPlusOne");

// Classes whose code is linked into the object model itself. Modules built on top
// of it (scene, scripting, ...) link theirs with LinkEngineClass.
const ModuleClassEntry kObjectModelClasses[] = {
    {.classID = kClassObject, .registration = &RegisterClass_Object},
    EngineClassRow<GameObject>({.initialize = InitializeClass_GameObject, .cleanup = CleanupClass_GameObject}),
    EngineClassRow<Component>(),
    EngineClassRow<LevelGameManager>(),
    EngineClassRow<GlobalGameManager>(),
    EngineClassRow<GameManager>(),
    EngineClassRow<EditorExtension>(),
    EngineClassRow<TagManager>(),
    EngineClassRow<NamedObject>(),
};

std::vector<ModuleClassEntry>& ModuleLinkedClasses()
{
    // Constructed on first use, so a link made during static initialisation already finds a live
    // vector.
    static std::vector<ModuleClassEntry> s_Linked;
    return s_Linked;
}

// The object model's rows win over a module row with the same ID. A pointer into the module rows
// may dangle after the next LinkEngineClass, which can reallocate the vector.
const ModuleClassEntry* FindLinkedClass(int classID)
{
    for (const ModuleClassEntry& linked : kObjectModelClasses)
        if (linked.classID == classID)
            return &linked;
    for (const ModuleClassEntry& linked : ModuleLinkedClasses())
        if (linked.classID == classID)
            return &linked;
    return nullptr;
}

// Enters a class without code: its ID, name, base and abstract flag, no factory.
void RegisterNameOnly(int classID)
{
    const EngineClassInfo* info = FindEngineClassInfo(classID);
    // Unknown IDs and classes already registered are left alone, so repeated calls do no harm.
    if (info == nullptr || GetClassRTTI(classID) != nullptr)
        return;
    // The base goes through RegisterEngineClassByID because it may have linked code even when this
    // class has none; a name-only entry would lose its factory.
    if (info->baseClassID != kClassNone && GetClassRTTI(info->baseClassID) == nullptr)
        RegisterEngineClassByID(info->baseClassID);
    RegisterClass(info->classID, info->baseClassID, info->name, 0, nullptr, info->IsAbstract());
}

// The registration callbacks take no argument: one instance per class of the table.
template<int ClassID>
void RegisterNameOnlyCallback()
{
    RegisterNameOnly(ClassID);
}

#define NORVA_NAME_ONLY_CALLBACK(name, id, base, flags) &RegisterNameOnlyCallback<id>,
// Expanded from the same table as kEngineClasses, so one index names the same class in both
// arrays.
constexpr ClassCallback kNameOnlyCallbacks[] = {NORVA_ENGINE_CLASSES(NORVA_NAME_ONLY_CALLBACK)};
#undef NORVA_NAME_ONLY_CALLBACK

void RecordCallbacks(const ModuleClassEntry& entry)
{
    const EngineClassPhases& phases = entry.phases;
    RegisterClassCallbacks(entry.classID, entry.registration, phases.initialize, phases.postInitialize, phases.cleanup);
}
}

std::span<const ModuleClassEntry> GetObjectModelClasses() { return kObjectModelClasses; }

std::span<const EngineClassInfo> GetEngineClassList() { return kEngineClasses; }

const EngineClassInfo* FindEngineClassInfo(int classID)
{
    const EngineClassInfo* end = std::end(kEngineClasses);
    // Finds the first row whose ID is not below the one asked for, which need not be a match. If
    // the rows were 3, 6 and 9, a search for 7 would stop at 9 and the equality test would turn it
    // into null; a search for 10 would stop at the end.
    const EngineClassInfo* found = std::lower_bound(std::begin(kEngineClasses), end, classID,
                                                    [](const EngineClassInfo& info, int id) { return info.classID < id; });
    return (found != end && found->classID == classID) ? found : nullptr;
}

void RegisterEngineClassByID(int classID)
{
    // A linked registration runs without a test here for an already registered class; callers that
    // resolve a base look at GetClassRTTI first.
    if (const ModuleClassEntry* linked = FindLinkedClass(classID))
        linked->registration();
    else
        RegisterNameOnly(classID);
}

void LinkEngineClass(const ModuleClassEntry& entry)
{
    if (entry.classID < 0 || entry.classID >= kLargestClassIDPlusOne || entry.registration == nullptr)
    {
        ErrorString(FormatString("LinkEngineClass: class ID %d has no registration or is out of range", entry.classID));
        return;
    }
    for (ModuleClassEntry& linked : ModuleLinkedClasses())
    {
        if (linked.classID == entry.classID)
        {
            // The latest link replaces the earlier row. The rows outlive CleanupEngine, so a
            // second start overwrites them here instead of adding duplicates.
            linked = entry;
            return;
        }
    }
    ModuleLinkedClasses().push_back(entry);
}

void RegisterAllEngineClasses()
{
    for (size_t i = 0; i < std::size(kEngineClasses); i++)
    {
        const int classID = kEngineClasses[i].classID;
        if (const ModuleClassEntry* linked = FindLinkedClass(classID))
            RecordCallbacks(*linked);
        else
            RegisterClassCallbacks(classID, kNameOnlyCallbacks[i], nullptr, nullptr, nullptr);
    }
    // Classes of other tables (a tool's, a test's) that a module links.
    for (const ModuleClassEntry& linked : ModuleLinkedClasses())
        if (FindEngineClassInfo(linked.classID) == nullptr)
            RecordCallbacks(linked);
}
