// The per-thread allocator of the running Kinemo transfer walk.
#include "Runtime/Animation/Kinemo/KinemoTransfer.h"

namespace kinemo
{
namespace
{
thread_local memory::Allocator* t_TransferAllocator = nullptr;
}

memory::Allocator* GetTransferAllocator() { return t_TransferAllocator; }

TransferAllocatorScope::TransferAllocatorScope(memory::Allocator& allocator)
    : m_Previous(t_TransferAllocator)
{
    t_TransferAllocator = &allocator;
}

TransferAllocatorScope::~TransferAllocatorScope() { t_TransferAllocator = m_Previous; }
}
