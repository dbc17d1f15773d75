// The per-thread allocator and malformed mark of the running Kinemo transfer walk.
#include "Runtime/Animation/Kinemo/KinemoTransfer.h"

namespace kinemo
{
namespace
{
// Keeps, for each thread, the allocator and scope of the walk in progress; a scope saves what it
// replaces and puts it back, so nested scopes must end in reverse order.
thread_local memory::Allocator* t_TransferAllocator = nullptr;
thread_local TransferAllocatorScope* t_TransferScope = nullptr;
}

memory::Allocator* GetTransferAllocator() { return t_TransferAllocator; }

TransferAllocatorScope::TransferAllocatorScope(memory::Allocator& allocator)
    : m_PreviousAllocator(t_TransferAllocator)
    , m_Previous(t_TransferScope)
{
    t_TransferAllocator = &allocator;
    t_TransferScope = this;
}

TransferAllocatorScope::~TransferAllocatorScope()
{
    t_TransferAllocator = m_PreviousAllocator;
    t_TransferScope = m_Previous;
}

void MarkTransferMalformed()
{
    // Only the innermost scope is marked; outer ones keep their own flag.
    if (t_TransferScope != nullptr)
        t_TransferScope->m_Malformed = true;
}
}
