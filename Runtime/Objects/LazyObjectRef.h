// LazyObjectRef: a one-word object reference holding either the object's
// address or, until first use, its instance ID with bit 0 set.
#pragma once

#include <cstdint>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"

class LazyObjectRef
{
public:
    LazyObjectRef()
        : m_Word(0)
    {
    }
    explicit LazyObjectRef(Object* object)
        : m_Word(reinterpret_cast<uintptr_t>(object))
    {
    }

    // Looks an unresolved ID up (loading the object when needed) and keeps the address.
    // An ID read from a file may name an object of any class: one that is not of classID
    // (or derived from it) turns the reference into null.
    Object* ResolveAs(int classID)
    {
        while (m_Word & 1)
        {
            const uintptr_t word = m_Word;
            Object* object = CheckedObjectCast(DereferencePPtr(IDFromWord(word)), classID);
            // Loading may run repairs that change this very reference: their result stands.
            if (m_Word == word)
                m_Word = reinterpret_cast<uintptr_t>(object);
        }
        return reinterpret_cast<Object*>(m_Word);
    }
    template<class T>
    T* ResolveAs()
    {
        return static_cast<T*>(ResolveAs(T::GetClassIDStatic()));
    }

    // As ResolveAs, but loads nothing: the ID of an object that is not in memory stays
    // unresolved and answers null.
    Object* ResolveIfLoaded(int classID)
    {
        if ((m_Word & 1) == 0)
            return reinterpret_cast<Object*>(m_Word);
        Object* object = FindObjectByInstanceID(IDFromWord(m_Word));
        if (object == nullptr)
            return nullptr;
        m_Word = reinterpret_cast<uintptr_t>(CheckedObjectCast(object, classID));
        return reinterpret_cast<Object*>(m_Word);
    }
    template<class T>
    T* ResolveIfLoaded()
    {
        return static_cast<T*>(ResolveIfLoaded(T::GetClassIDStatic()));
    }

    InstanceID GetInstanceID() const
    {
        if (m_Word == 0 || (m_Word & 1))
            return IDFromWord(m_Word);
        return reinterpret_cast<Object*>(m_Word)->GetInstanceID();
    }

    void SetObject(Object* object) { m_Word = reinterpret_cast<uintptr_t>(object); }
    // Stored unresolved; 0 is null.
    void SetInstanceID(InstanceID id) { m_Word = id == 0 ? 0 : static_cast<uintptr_t>(static_cast<intptr_t>(id | 1)); }
    bool IsNull() const { return m_Word == 0; }
    bool IsResolved() const { return (m_Word & 1) == 0; }
    // The object when the reference is resolved, else null; loads nothing.
    Object* GetResolvedObject() const { return (m_Word & 1) == 0 ? reinterpret_cast<Object*>(m_Word) : nullptr; }
    // The raw word (address, ID | 1, or 0), as the reference remapper visits it.
    uintptr_t& GetStorage() { return m_Word; }

private:
    static InstanceID IDFromWord(uintptr_t word) { return static_cast<InstanceID>(static_cast<intptr_t>(word & ~uintptr_t(1))); }

    uintptr_t m_Word;
};
