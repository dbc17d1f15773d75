// Reference counting and the coroutine hook of asynchronous operations.
#include "Runtime/Loading/AsyncOperation.h"

void AsyncOperation::Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }

void AsyncOperation::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback callback, Object* owner, void* userData, CleanupCallback cleanup)
{
    m_CoroutineCallback = callback;
    m_Owner = owner != nullptr ? owner->GetInstanceID() : 0;
    m_UserData = userData;
    m_CleanupCallback = cleanup;
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    Object* owner = FindObjectByInstanceID(m_Owner);
    if (owner != nullptr)
        m_CoroutineCallback(owner, m_UserData);
    if (m_CleanupCallback != nullptr)
        m_CleanupCallback(m_UserData);
    SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
}

void AsyncOperation::CleanCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    if (m_CleanupCallback != nullptr)
        m_CleanupCallback(m_UserData);
    SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
}

void PreloadManagerOperation::MarkDone()
{
    // The done flag's store is the barrier: a reader that sees done (an acquiring load)
    // sees progress 1. A separate fence adds nothing, and ThreadSanitizer cannot follow one.
    m_Progress.value.store(1.0f, std::memory_order_seq_cst);
    m_Done.store(true, std::memory_order_seq_cst);
}
