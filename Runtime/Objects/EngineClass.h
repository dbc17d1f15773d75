// The one way to declare an engine class: DECLARE_ENGINE_CLASS in the class
// body, IMPLEMENT_ENGINE_CLASS in its .cpp. Together they give the base typedef,
// the class ID (kClass<ClassName>), the class queries, the factory and the
// registration with the base class registered first.
#pragma once

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineClassList.h"
#include "Runtime/Objects/Object.h"

// Flags of IMPLEMENT_ENGINE_CLASS.
enum EngineClassFlags : int
{
    kEngineClassNoFlags = 0,
    kEngineClassAbstract = 1 << 0,   // registered without a factory: never produced
};

// First thing in the class body. The class ID is kClass<ClassName>: from
// ClassIDs.h for engine classes, or a constant of that name beside a tool's class.
#define DECLARE_ENGINE_CLASS(ClassName, BaseName)                              \
public:                                                                        \
    typedef BaseName Super;                                                    \
    static int GetClassIDStatic() { return kClass##ClassName; }                \
    static const char* GetClassStringStatic() { return #ClassName; }           \
    int QueryClassID() const override { return kClass##ClassName; }            \
    /* Registers the base class when it is missing, then this class. */        \
    static void RegisterClassStatic();

// In the class's .cpp; flags is a set of EngineClassFlags.
#define IMPLEMENT_ENGINE_CLASS(ClassName, flags) \
    void ClassName::RegisterClassStatic() { RegisterEngineClassOf<ClassName, (flags)>(); }

template<class T, int Flags>
void RegisterEngineClassOf()
{
    const int baseClassID = T::Super::GetClassIDStatic();
    if (GetClassRTTI(baseClassID) == nullptr)
        RegisterEngineClassByID(baseClassID);
    constexpr bool isAbstract = (Flags & kEngineClassAbstract) != 0;
    ObjectFactory factory = nullptr;
    if constexpr (!isAbstract)
        factory = &NewObjectForFactory<T>;
    RegisterClass(T::GetClassIDStatic(), baseClassID, T::GetClassStringStatic(), static_cast<int>(sizeof(T)), factory,
                  isAbstract);
}
