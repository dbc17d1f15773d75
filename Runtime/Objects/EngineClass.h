// The one way to declare an engine class: a row of the class table
// (ClassIDs.h, or a tool's or test's own table), DECLARE_ENGINE_CLASS in the
// class body and IMPLEMENT_ENGINE_CLASS in its .cpp. Together they give the
// base typedef, the class ID (kClass<ClassName>), the class queries, the
// factory and the registration with the base class registered first; the
// flags come from the table row, and the declared base is checked against it.
#pragma once

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineClassList.h"
#include "Runtime/Objects/Object.h"

// First thing in the class body.
#define DECLARE_ENGINE_CLASS(ClassName, BaseName)                              \
public:                                                                        \
    typedef BaseName Super;                                                    \
    static constexpr int GetClassIDStatic() { return kClass##ClassName; }      \
    static constexpr const char* GetClassStringStatic() { return #ClassName; } \
    int QueryClassID() const override { return kClass##ClassName; }            \
    /* Registers the base class when it is missing, then this class. */        \
    static void RegisterClassStatic();

// In the class's .cpp.
#define IMPLEMENT_ENGINE_CLASS(ClassName)                                                                 \
    static_assert(ClassName::Super::GetClassIDStatic() == ClassTableRow<kClass##ClassName>::kBaseClassID, \
                  #ClassName ": DECLARE_ENGINE_CLASS names another base than the class table");           \
    void ClassName::RegisterClassStatic() { RegisterEngineClassOf<ClassName>(); }

template<class T>
void RegisterEngineClassOf()
{
    const int baseClassID = T::Super::GetClassIDStatic();
    if (GetClassRTTI(baseClassID) == nullptr)
        RegisterEngineClassByID(baseClassID);
    constexpr bool isAbstract = (ClassTableRow<T::GetClassIDStatic()>::kFlags & kEngineClassAbstract) != 0;
    ObjectFactory factory = nullptr;
    if constexpr (!isAbstract)
        factory = &NewObjectForFactory<T>;
    RegisterClass(T::GetClassIDStatic(), baseClassID, T::GetClassStringStatic(), static_cast<int>(sizeof(T)), factory,
                  isAbstract);
}
