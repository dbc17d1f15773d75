// The reference visitor: walks an object's references through its remap
// transfer and hands each instance ID to a functor that may replace it; plus the
// functors that collect dependencies and remap clones.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialization/TransferBase.h"

class GenerateIDFunctor
{
public:
    // metaFlags are the flags in force for the reference (its own and its enclosing fields').
    virtual InstanceID GenerateInstanceID(InstanceID oldInstanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() {}
};

class PPtrRemapTransfer : public TransferBase
{
public:
    // The functor is set by the caller before the visit.
    PPtrRemapTransfer(uint32_t flags, bool readPPtrs);

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_GenerateIDFunctor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_GenerateIDFunctor; }
    bool IsReadingPPtr() const { return m_ReadPPtrs; }

    // The flags of an enclosing field stay in force for the references inside it.
    void PushMetaFlag(uint32_t flags);
    void PopMetaFlag();
    uint32_t GetCurrentMetaFlags() const { return m_CachedMetaMaskStackTop; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        if (metaFlags != 0)
            PushMetaFlag(metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        if (metaFlags != 0)
            PopMetaFlag();
    }

    template<class T>
    void TransferBasicData(T&)
    {
    }
    void TransferSTLStyleArray(std::string&) {}
    template<class T, class A>
    void TransferSTLStyleArray(std::vector<T, A>& data)
    {
        for (T& element : data)
            Transfer(element, "data");
    }

    // A plain reference: the functor's result replaces the ID when writing back.
    void TransferPPtrInstanceID(int32_t& instanceID)
    {
        InstanceID remapped = m_GenerateIDFunctor->GenerateInstanceID(instanceID, m_CachedMetaMaskStackTop);
        if (m_ReadPPtrs)
            instanceID = remapped;
    }

    // A reference resolved on demand: storage holds an object address, an instance ID
    // with bit 0 set, or 0. Written back as the new ID with bit 0 set (unresolved again).
    void TransferOnDemandReference(uintptr_t& storage, const char* name, uint32_t metaFlags = kNoTransferMetaFlags);

    void TransferTypelessData(uint32_t, void*, uint32_t = kNoTransferMetaFlags) {}
    void TransferTypelessDataContents(uint32_t, void*) {}
    void Align() {}

private:
    GenerateIDFunctor* m_GenerateIDFunctor;
    std::vector<uint32_t> m_MetaMaskStack;
    uint32_t m_CachedMetaMaskStackTop;
    bool m_ReadPPtrs;
};

// Collects every object reached through references whose meta flags carry 0x40,
// loading what is not in memory. Main thread.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<InstanceID>& ids)
        : m_IDs(ids)
    {
    }
    InstanceID GenerateInstanceID(InstanceID oldInstanceID, uint32_t metaFlags) override;

private:
    std::set<InstanceID>& m_IDs;
};

// Maps old IDs to new ones through a table sorted by old ID; IDs not in it stay.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    typedef std::vector<std::pair<InstanceID, InstanceID>> RemapTable;

    explicit RemapFunctorTempRemapTable(const RemapTable& table)
        : m_RemapTable(table)
    {
    }
    InstanceID GenerateInstanceID(InstanceID oldInstanceID, uint32_t metaFlags) override;

    // Lower-bound search of the table for the old ID; table.end() when absent.
    static RemapTable::const_iterator Find(const RemapTable& table, InstanceID oldInstanceID);

private:
    const RemapTable& m_RemapTable;
};

// Adds the object and everything it reaches through followed references to ids.
void CollectReferencedObjectIDs(Object* object, std::set<InstanceID>& ids);
