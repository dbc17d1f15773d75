// Reference-counted asynchronous operations: the base every background operation
// shares with scripts, and the base of everything the preload manager runs.
#pragma once

#include <atomic>
#include <cstdint>
#include "Runtime/Objects/Object.h"

class AsyncOperation
{
public:
    typedef void (*CoroutineCallback)(Object* owner, void* userData);
    typedef void (*CleanupCallback)(void* userData);

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    // Atomic +1 / -1 with a full barrier; the last release deletes the operation.
    void Retain();
    void Release();
    int GetReferenceCount() const { return m_RefCount.load(); }

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    // At most one coroutine waits on an operation; the owner is kept as its instance ID.
    void SetCoroutineCallback(CoroutineCallback callback, Object* owner, void* userData, CleanupCallback cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // Resumes the waiting coroutine when its owner still exists, then runs the cleanup.
    void InvokeCoroutine();
    // Runs the cleanup without resuming the coroutine.
    void CleanCoroutine();

protected:
    virtual ~AsyncOperation() = default;

private:
    std::atomic<int32_t> m_RefCount{1};
    CoroutineCallback m_CoroutineCallback = nullptr;
    CleanupCallback m_CleanupCallback = nullptr;
    void* m_UserData = nullptr;
    InstanceID m_Owner = 0;
};

// An operation of the preload manager: a background step on the loading thread
// and an optional main-thread step.
class PreloadManagerOperation : public AsyncOperation
{
public:
    bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() override { return m_Progress.value.load(std::memory_order_acquire); }
    int GetPriority() override { return m_Priority.load(); }
    void SetPriority(int priority) override { m_Priority.store(priority); }

    virtual void Perform() = 0;
    virtual void IntegrateMainThread() {}
    virtual bool NeedsMainThreadIntegration() { return false; }
    virtual bool GetMustCompleteNextFrame() { return false; }

    // Progress 1, a barrier, then the done flag: a reader that sees done sees 1.
    void MarkDone();
    void SetProgress(float progress) { m_Progress.value.store(progress, std::memory_order_release); }
    // The progress word that LoadProgress writes through.
    std::atomic<float>* GetProgressTarget() { return &m_Progress.value; }

private:
    std::atomic<int32_t> m_Priority{0};
    std::atomic<bool> m_Done{false};
    // A cache line of its own, wherever the operation sits (padded, not aligned,
    // so operations keep the engine's plain operator new): the loading thread
    // writes it per object read while the main thread polls the done flag and
    // the priority every frame.
    struct ProgressWord
    {
        char before[64 - sizeof(std::atomic<float>)];
        std::atomic<float> value{0.0f};
        char after[64 - sizeof(std::atomic<float>)];
    };
    ProgressWord m_Progress;
};
