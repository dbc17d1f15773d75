// PPtr<T>: a typed object reference held as an instance ID and resolved
// (loading the object when needed) on use.
#pragma once

#include <string>
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ClassRegistry.h"

template<class T>
class PPtr
{
public:
    PPtr()
        : m_InstanceID(0)
    {
    }
    PPtr(const T* object)
        : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0)
    {
    }
    explicit PPtr(InstanceID id)
        : m_InstanceID(id)
    {
    }

    InstanceID GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(InstanceID id) { m_InstanceID = id; }

    // The object, loaded when needed; null for 0, for unloadable IDs and for objects of another class.
    T* Resolve() const { return CheckedObjectCast<T>(DereferencePPtr(m_InstanceID)); }
    operator T*() const { return Resolve(); }
    T* operator->() const { return Resolve(); }
    T& operator*() const { return *Resolve(); }

    bool IsNull() const { return m_InstanceID == 0; }
    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

    // Type-tree name: "PPtr<" + class name + ">".
    static const char* GetTypeString()
    {
        static const std::string name = std::string("PPtr<") + T::GetClassStringStatic() + ">";
        return name.c_str();
    }

private:
    InstanceID m_InstanceID;
};
