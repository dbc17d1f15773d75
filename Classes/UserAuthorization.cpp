// Camera and microphone authorization requests.
#include "Classes/UserAuthorization.h"

#include <atomic>
#include "Classes/Norva/CameraCapture.h"
#include "Classes/ScriptCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/AsyncOperation.h"

namespace
{
// Every requested kind was answered before: nothing to wait for.
class AVCaptureAuthDoneOperation : public AsyncOperation
{
public:
    bool IsDone() override { return true; }
    float GetProgress() override { return 0.0f; }
};

// Waits for the system's answers; the main thread marks it done.
class AVCaptureAuthOperation : public AsyncOperation
{
public:
    explicit AVCaptureAuthOperation(int outstanding)
        : m_Outstanding(outstanding)
    {
    }
    bool IsDone() override { return m_Done.load(); }
    float GetProgress() override { return 0.0f; }
    // True for the last answer.
    bool CountAnswer() { return m_Outstanding.fetch_sub(1) == 1; }
    void MarkDone() { m_Done.store(true); }

private:
    std::atomic<int32_t> m_Outstanding;
    std::atomic<bool> m_Done{false};
};

// Set and cleared on the main thread; the answers' threads only count down.
std::atomic<AVCaptureAuthOperation*> s_Pending{nullptr};

int KindStatus(int kind) { return GetAVCapturePermission(kind == kAuthorizationCamera ? 1 : 2); }
}

int UserAuthorizationStatus(int mode)
{
    bool allGranted = true;
    for (int kind : {kAuthorizationCamera, kAuthorizationMicrophone})
    {
        if ((mode & kind) == 0)
            continue;
        const int status = KindStatus(kind);
        if (status == 2)
            return 2;
        allGranted = allGranted && status == 1;
    }
    return allGranted ? 1 : 0;
}

AsyncOperation* RequestUserAuthorizationOperation(int mode)
{
    if (s_Pending.load() != nullptr)
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return nullptr;
    }
    if (UserAuthorizationStatus(mode) != 0)
        return new AVCaptureAuthDoneOperation();
    const int kinds = ((mode & kAuthorizationCamera) != 0 ? 1 : 0) + ((mode & kAuthorizationMicrophone) != 0 ? 1 : 0);
    AVCaptureAuthOperation* operation = new AVCaptureAuthOperation(kinds);
    // One reference for the pending slot, one for the caller.
    operation->Retain();
    s_Pending.store(operation);
    if ((mode & kAuthorizationCamera) != 0)
        RequestAVCapturePermission(1);
    if ((mode & kAuthorizationMicrophone) != 0)
        RequestAVCapturePermission(2);
    return operation;
}

void OnUserAuthorizationAnswered()
{
    // The pending slot holds its reference until the main thread completes it.
    AVCaptureAuthOperation* operation = s_Pending.load();
    if (operation != nullptr && operation->CountAnswer())
        MarkAuthorizationFinished();
}

void CompleteUserAuthorizationRequest()
{
    AVCaptureAuthOperation* operation = s_Pending.load();
    if (operation == nullptr)
        return;
    operation->MarkDone();
    operation->InvokeCoroutine();
    s_Pending.store(nullptr);
    operation->Release();
}
