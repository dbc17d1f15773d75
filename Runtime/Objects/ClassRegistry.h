// The class registry: one record per engine class (ID, name, base, size,
// factory), the per-class phase callbacks and the derivation matrix.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Objects/Object.h"

// One registered class.
struct RTTI
{
    RTTI* base;            // null for Object, or when the base was not registered
    ObjectFactory factory; // null for abstract classes
    int classID;
    std::string className;
    int size; // object size in bytes
    bool isAbstract;
};

// One more than the largest class ID; every class ID stays below it.
enum
{
    kLargestClassIDPlusOne = 236
};

typedef void (*ClassCallback)();

// Ignored (no message) when the class ID is registered already. baseClassID -1: none.
void RegisterClass(int classID, int baseClassID, const char* name, int size, ObjectFactory factory, bool isAbstract);
RTTI* GetClassRTTI(int classID);
// "" for unknown IDs.
const std::string& ClassIDToString(int classID);
// -1 for unknown names.
int StringToClassID(const std::string& name);
int StringToClassIDCStr(const char* name);
// 0 when the class has no base.
int GetSuperClassID(int classID);

// Any callback may be null. A second set for one class ID reports an error and replaces the first.
void RegisterClassCallbacks(int classID, ClassCallback registration, ClassCallback initialization,
                            ClassCallback postInitialization, ClassCallback cleanup);
// Runs the registration callbacks in class ID order, then builds the derivation matrix.
void InitializeClassRegistry();
void CallInitializeClassCallbacks();
void CallPostInitializeClassCallbacks();
// Runs the clean-ups, then forgets the callback table.
void CallCleanupClassCallbacks();

// Whether classID is baseClassID or derives from it: one bit of the matrix.
bool IsDerivedFromClassID(int classID, int baseClassID);
// The object when it is of the class or derives from it, else null. References read
// from files name objects of any class: every loader casts them through this.
inline Object* CheckedObjectCast(Object* object, int classID)
{
    return object != nullptr && IsDerivedFromClassID(object->GetClassID(), classID) ? object : nullptr;
}
template<class T>
T* CheckedObjectCast(Object* object)
{
    return static_cast<T*>(CheckedObjectCast(object, T::GetClassIDStatic()));
}
// Rebuilds the matrix from the registered records (InitializeClassRegistry does this).
void BuildDerivationMatrix();

void FindAllDerivedClasses(int baseClassID, std::vector<int>& out, bool onlyNonAbstract);
// Main thread: reads the object map without the lock. Returns the number found.
size_t FindAllDerivedObjectIDs(int baseClassID, std::vector<InstanceID>* out, bool sort);
size_t FindAllDerivedObjects(int baseClassID, std::vector<Object*>* out, bool sort);

// Object-system start and end (called by InitializeObjectSystem / CleanupObjectSystem).
void CreateClassRegistryTables();
void DestroyClassRegistryTables();

// Registers Object itself (class 0, abstract, no factory).
void RegisterClass_Object();
