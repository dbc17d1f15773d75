// Reference visitor, dependency collection and clone remapping.
#include "Runtime/Serialization/RemapPPtrTransfer.h"

#include <algorithm>

// The stack starts with a 0 at the bottom, so back() is valid for the first push and after the
// last pop, and the cached top agrees with it from the start.
PPtrRemapTransfer::PPtrRemapTransfer(uint32_t flags, bool readPPtrs)
    : TransferBase(flags)
    , m_GenerateIDFunctor(nullptr)
    , m_CachedMetaMaskStackTop(0)
    , m_ReadPPtrs(readPPtrs)
{
    m_MetaMaskStack.reserve(4);
    m_MetaMaskStack.push_back(0);
}

void PPtrRemapTransfer::PushMetaFlag(uint32_t flags)
{
    // Each entry holds the union of its own flags and all those below it: pushing 0x40 while 0x1
    // is in force stores 0x41. A pop then restores the outer flags with no recomputing.
    m_MetaMaskStack.push_back(m_MetaMaskStack.back() | flags);
    m_CachedMetaMaskStackTop = m_MetaMaskStack.back();
}

void PPtrRemapTransfer::PopMetaFlag()
{
    // Must pair with an earlier push. The bottom 0 has to stay, since back() is read right after
    // the pop.
    m_MetaMaskStack.pop_back();
    m_CachedMetaMaskStackTop = m_MetaMaskStack.back();
}

void PPtrRemapTransfer::TransferOnDemandReference(uintptr_t& storage, const char* name, uint32_t metaFlags)
{
    if (metaFlags != 0)
        PushMetaFlag(metaFlags);

    InstanceID id = 0;
    // A set low bit marks an unresolved reference, so ID 12 is stored as 13. This relies on IDs
    // being even and object addresses being aligned.
    if (storage & 1)
        id = static_cast<InstanceID>(storage & ~uintptr_t(1));
    else if (storage != 0)
        id = reinterpret_cast<Object*>(storage)->GetInstanceID();

    InstanceID remapped = m_GenerateIDFunctor->GenerateInstanceID(id, m_CachedMetaMaskStackTop);
    // Even an unchanged ID is written back in tagged form, so a resolved pointer becomes an ID
    // again. Sign extension lets a negative ID survive the cast back to 32 bits.
    if (m_ReadPPtrs)
        storage = remapped != 0 ? (static_cast<uintptr_t>(static_cast<intptr_t>(remapped)) | 1) : 0;

    if (metaFlags != 0)
        PopMetaFlag();
}

InstanceID IDCollectorFunctor::GenerateInstanceID(InstanceID oldInstanceID, uint32_t metaFlags)
{
    if ((metaFlags & kStrongReferenceMetaFlag) == 0)
        return oldInstanceID;

    // Done before the insert, so an ID with no object behind it stays out of the set.
    Object* object = DereferencePPtr(oldInstanceID);
    if (object == nullptr)
        return oldInstanceID;

    // Inserting before the visit ends cycles: with A -> B -> A, the second A is found here and not
    // followed again.
    if (!m_IDs.insert(oldInstanceID).second)
        return oldInstanceID;

    // A new transfer starts with no flags in force, so each reference in this object needs the
    // strong flag from its own fields. With readPPtrs false the object's references stay as they
    // are.
    PPtrRemapTransfer transfer(kNoTransferInstructionFlags, false);
    transfer.SetGenerateIDFunctor(this);
    object->TransferRemapPPtrs(transfer);
    return oldInstanceID;
}

RemapFunctorTempRemapTable::RemapTable::const_iterator RemapFunctorTempRemapTable::Find(const RemapTable& table,
                                                                                        InstanceID oldInstanceID)
{
    auto found = std::lower_bound(table.begin(), table.end(), oldInstanceID,
                                  [](const std::pair<InstanceID, InstanceID>& entry, InstanceID id) { return entry.first < id; });
    if (found != table.end() && found->first == oldInstanceID)
        return found;
    return table.end();
}

InstanceID RemapFunctorTempRemapTable::GenerateInstanceID(InstanceID oldInstanceID, uint32_t metaFlags)
{
    auto found = Find(m_RemapTable, oldInstanceID);
    return found != m_RemapTable.end() ? found->second : oldInstanceID;
}

void CollectReferencedObjectIDs(Object* object, std::set<InstanceID>& ids)
{
    if (object == nullptr)
        return;
    IDCollectorFunctor functor(ids);
    // Passing the strong flag gets the root past the functor's own test, so it is collected like
    // the objects it reaches.
    functor.GenerateInstanceID(object->GetInstanceID(), kStrongReferenceMetaFlag);
}
