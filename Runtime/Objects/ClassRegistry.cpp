// The class registry: records by ID and by name, phase callbacks and the
// precomputed derivation matrix.
#include "Runtime/Objects/ClassRegistry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/InstanceIDMap.h"

namespace
{
// Lines the log reports of this file carry; logs and tests rely on them.
constexpr int kDuplicateClassIDLine = 1255;

// Orders names by their text. The default order for const char* compares addresses, so a name held
// in another buffer would not be found.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// The callback table is indexed by class ID; IDs without callbacks are entries of four nulls,
// which CallPhase steps over.
struct ClassCallbacks
{
    ClassCallback registration;
    ClassCallback initialization;
    ClassCallback postInitialization;
    ClassCallback cleanup;
};

typedef std::map<int, RTTI> RTTIMap;
// The keys point into the className strings of the records in gRTTI, so a record's name must not
// change while it is registered.
typedef std::map<const char*, int, CStringLess> NameToClassIDMap;
typedef std::vector<ClassCallbacks> ClassCallbackTable;

// gRTTI also tells whether the other tables exist, as they are made and freed with it. Only
// gClassCallbacks lives apart: the first RegisterClassCallbacks makes it, possibly before the
// rest, and CallCleanupClassCallbacks frees it.
RTTIMap* gRTTI = nullptr;
NameToClassIDMap* gNameToClassID = nullptr;
ClassCallbackTable* gClassCallbacks = nullptr;

// Bit (derived * kLargestClassIDPlusOne + base) is set when base is derived or one of its ancestors.
const size_t kClassCount = kLargestClassIDPlusOne;
// Rounded up to whole words: 236 * 236 = 55696 bits need 1741 words of 32 bits.
const size_t kMatrixWords = (kClassCount * kClassCount + 31) / 32;
const size_t kRegisteredWords = (kClassCount + 31) / 32;
uint32_t* gDerivationMatrix = nullptr;
uint32_t* gRegisteredClasses = nullptr;
// Records of the IDs below kClassCount by index, so that making an object
// needs no tree walk; map nodes never move, so the pointers stay valid.
RTTI** gRTTIByClassID = nullptr;

// ClassIDToString returns a reference, so its answer for unknown IDs must outlive the call.
const std::string& EmptyString()
{
    static const std::string empty;
    return empty;
}

void SetBit(uint32_t* bits, size_t index, bool value)
{
    if (value)
        bits[index >> 5] |= 1u << (index & 31);
    else
        bits[index >> 5] &= ~(1u << (index & 31));
}

bool TestBit(const uint32_t* bits, size_t index) { return (bits[index >> 5] >> (index & 31)) & 1u; }

void EnsureTables()
{
    if (gRTTI == nullptr)
        CreateClassRegistryTables();
}

template<class Member>
void CallPhase(Member member)
{
    if (gClassCallbacks == nullptr)
        return;
    // The size is re-read on every step: a callback may add records.
    for (size_t i = 0; i < gClassCallbacks->size(); ++i)
    {
        // Copied out before the call, because a callback that registers more callbacks can make
        // the vector reallocate.
        ClassCallback callback = (*gClassCallbacks)[i].*member;
        if (callback != nullptr)
            callback();
    }
}
}

void CreateClassRegistryTables()
{
    if (gRTTI != nullptr)
        return;
    gRTTI = new RTTIMap();
    gNameToClassID = new NameToClassIDMap();
    // The trailing parentheses zero the array, so until the matrix is built every derivation test
    // answers false.
    gDerivationMatrix = new uint32_t[kMatrixWords]();
    gRegisteredClasses = new uint32_t[kRegisteredWords]();
    gRTTIByClassID = new RTTI*[kClassCount]();
}

// Record pointers and name references handed out earlier dangle after this. The name map goes
// before the records whose strings its keys point into.
void DestroyClassRegistryTables()
{
    delete gNameToClassID;
    gNameToClassID = nullptr;
    delete gRTTI;
    gRTTI = nullptr;
    delete[] gDerivationMatrix;
    gDerivationMatrix = nullptr;
    delete[] gRegisteredClasses;
    gRegisteredClasses = nullptr;
    delete[] gRTTIByClassID;
    gRTTIByClassID = nullptr;
}

void RegisterClass(int classID, int baseClassID, const char* name, int size, ObjectFactory factory, bool isAbstract)
{
    EnsureTables();
    if (gRTTI->count(classID) != 0)
        return;
    RTTI& record = (*gRTTI)[classID];
    // The base is looked up once and not filled in later, so it must be registered before the
    // classes derived from it. Class ID order alone does not ensure that: GameObject is 1, its
    // base EditorExtension 18.
    record.base = GetClassRTTI(baseClassID);
    record.factory = factory;
    record.classID = classID;
    record.className = name;
    record.size = size;
    record.isAbstract = isAbstract;
    (*gNameToClassID)[record.className.c_str()] = classID;
    if (classID >= 0 && size_t(classID) < kClassCount)
        gRTTIByClassID[classID] = &record;
}

RTTI* GetClassRTTI(int classID)
{
    if (gRTTI == nullptr)
        return nullptr;
    if (classID >= 0 && size_t(classID) < kClassCount)
        return gRTTIByClassID[classID];
    // IDs outside the array, negative or 236 and up, are found only through the map.
    RTTIMap::iterator it = gRTTI->find(classID);
    return it != gRTTI->end() ? &it->second : nullptr;
}

const std::string& ClassIDToString(int classID)
{
    RTTI* rtti = GetClassRTTI(classID);
    return rtti != nullptr ? rtti->className : EmptyString();
}

int StringToClassIDCStr(const char* name)
{
    if (gNameToClassID == nullptr || name == nullptr)
        return -1;
    NameToClassIDMap::iterator it = gNameToClassID->find(name);
    return it != gNameToClassID->end() ? it->second : -1;
}

int StringToClassID(const std::string& name) { return StringToClassIDCStr(name.c_str()); }

// An unknown class and one whose base was not registered also give 0, which is Object's own ID
// too, so 0 alone does not prove that the base is Object.
int GetSuperClassID(int classID)
{
    RTTI* rtti = GetClassRTTI(classID);
    if (rtti == nullptr || rtti->base == nullptr)
        return 0;
    return rtti->base->classID;
}

void RegisterClassCallbacks(int classID, ClassCallback registration, ClassCallback initialization,
                            ClassCallback postInitialization, ClassCallback cleanup)
{
    if (gClassCallbacks == nullptr)
        gClassCallbacks = new ClassCallbackTable();
    if (classID < 0)
        return;
    // Grows to reach the ID: a first call with 20 makes 21 entries, 0 to 19 all null.
    if (gClassCallbacks->size() < static_cast<size_t>(classID) + 1)
        gClassCallbacks->resize(static_cast<size_t>(classID) + 1, ClassCallbacks{nullptr, nullptr, nullptr, nullptr});

    ClassCallbacks& entry = (*gClassCallbacks)[classID];
    if (entry.registration != nullptr || entry.initialization != nullptr || entry.postInitialization != nullptr ||
        entry.cleanup != nullptr)
    {
        LogFailedCheck(FormatString("ClassID: %d is already registered. ClassID's have to be unique", classID),
                       kDuplicateClassIDLine);
    }
    entry = ClassCallbacks{registration, initialization, postInitialization, cleanup};
}

void InitializeClassRegistry()
{
    if (gClassCallbacks == nullptr)
        return;
    CallPhase(&ClassCallbacks::registration);
    // Must follow the registration phase, since the matrix is computed from the records that phase
    // adds.
    BuildDerivationMatrix();
}

void CallInitializeClassCallbacks() { CallPhase(&ClassCallbacks::initialization); }
void CallPostInitializeClassCallbacks() { CallPhase(&ClassCallbacks::postInitialization); }

void CallCleanupClassCallbacks()
{
    if (gClassCallbacks == nullptr)
        return;
    CallPhase(&ClassCallbacks::cleanup);
    delete gClassCallbacks;
    gClassCallbacks = nullptr;
}

// The matrix is a snapshot: a class registered later derives from nothing, itself included, until
// this runs again. Every bit is written, set or cleared, so a rebuild leaves nothing of the
// previous one.
void BuildDerivationMatrix()
{
    EnsureTables();
    for (size_t k = 0; k < kClassCount; ++k)
    {
        RTTI* derived = GetClassRTTI(static_cast<int>(k));
        SetBit(gRegisteredClasses, k, derived != nullptr);
        for (size_t l = 0; l < kClassCount; ++l)
        {
            bool isBase = false;
            if (derived != nullptr)
            {
                if (RTTI* base = GetClassRTTI(static_cast<int>(l)))
                {
                    // The walk starts at the class itself, so each registered class counts as
                    // derived from itself. With its bases registered, Camera (20) passes Behaviour
                    // (8), Component (2), EditorExtension (18) and Object (0), which sets five
                    // bits in its row.
                    for (RTTI* walk = derived; walk != nullptr; walk = walk->base)
                    {
                        if (walk == base)
                        {
                            isBase = true;
                            break;
                        }
                    }
                }
            }
            SetBit(gDerivationMatrix, k * kClassCount + l, isBase);
        }
    }
}

bool IsDerivedFromClassID(int classID, int baseClassID)
{
    // Class IDs come from files too: anything outside the matrix derives from nothing.
    if (static_cast<unsigned>(classID) >= kClassCount || static_cast<unsigned>(baseClassID) >= kClassCount ||
        gDerivationMatrix == nullptr)
        return false;
    // For Camera (20) against Behaviour (8) the bit is 20 * 236 + 8 = 4728, which is bit 24 of
    // word 147.
    return TestBit(gDerivationMatrix, static_cast<size_t>(classID) * kClassCount + static_cast<size_t>(baseClassID));
}

// Appends to out without clearing it, in ascending ID order, and includes the base class itself
// unless the abstract filter drops it.
void FindAllDerivedClasses(int baseClassID, std::vector<int>& out, bool onlyNonAbstract)
{
    if (gRTTI == nullptr)
        return;
    for (RTTIMap::iterator it = gRTTI->begin(); it != gRTTI->end(); ++it)
    {
        if (!IsDerivedFromClassID(it->first, baseClassID))
            continue;
        if (onlyNonAbstract && it->second.isAbstract)
            continue;
        out.push_back(it->first);
    }
}

namespace
{
// Calls visit(instanceID, object) for every live object derived from the class;
// answers how many there were.
template<class Visit>
size_t ForEachDerivedObject(int baseClassID, Visit visit)
{
    InstanceIDMap* map = GetInstanceIDMap();
    if (map == nullptr)
        return 0;
    size_t found = 0;
    // The loop holds an iterator into the live map, so visit should only collect and leave the map
    // unchanged.
    for (InstanceIDMap::iterator it = map->begin(); it != map->end(); ++it)
    {
        Object* object = it->second;
        if (object == nullptr || !IsDerivedFromClassID(object->GetClassID(), baseClassID))
            continue;
        ++found;
        visit(it->first, object);
    }
    return found;
}
}

// A null out just counts. The result covers this call alone, while the sort runs over the whole
// vector, including entries it held before.
size_t FindAllDerivedObjectIDs(int baseClassID, std::vector<InstanceID>* out, bool sort)
{
    const size_t found = ForEachDerivedObject(baseClassID, [out](InstanceID id, Object*) {
        if (out != nullptr)
            out->push_back(id);
    });
    if (out != nullptr && sort && found > 0)
        std::sort(out->begin(), out->end());
    return found;
}

size_t FindAllDerivedObjects(int baseClassID, std::vector<Object*>* out, bool sort)
{
    const size_t found = ForEachDerivedObject(baseClassID, [out](InstanceID, Object* object) {
        if (out != nullptr)
            out->push_back(object);
    });
    // Compares instance IDs, not addresses, so the order matches that of FindAllDerivedObjectIDs.
    if (out != nullptr && sort && found > 0)
        std::sort(out->begin(), out->end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return found;
}

void RegisterClass_Object() { RegisterClass(0, -1, "Object", static_cast<int>(sizeof(Object)), nullptr, true); }
