// The user-authorization state behind the script API's capture-permission calls:
// granted modes, the pending request's modes and its asynchronous operation.
#pragma once

#include "Runtime/Core/Modules/HookSlot.h"

class AsyncOperation;
class Object;

// Mode bits.
enum UserAuthorizationMode
{
    kUserAuthorizationWebCam = 1 << 0,
    kUserAuthorizationMicrophone = 1 << 1,
};

class UserAuthorizationManager
{
public:
    // The operation a request waits on, owned through the two callbacks of its module.
    struct PendingOperation
    {
        void* operation;
        void (*complete)(void* operation); // resumes whatever waits on the operation
        void (*release)(void* operation);  // drops the reference the pending slot holds
    };

    UserAuthorizationManager();

    bool HasUserAuthorization(int mode) const { return (m_AuthorizedModes & mode) == mode; }
    // allow grants the requested modes; the request is cleared and its operation completed and released.
    void ReplyToRequest(bool allow, bool remember);
    int GetRequestMode() const { return m_RequestedModes; }
    // No authorization dialog exists on this platform: the platform's own capture
    // authorization asks instead.
    Object* GetDialogBehaviour() const { return nullptr; }

    // Records a request in flight (the requesting module keeps one reference for this slot).
    void SetPendingRequest(int mode, const PendingOperation& operation);
    bool HasPendingOperation() const { return m_Pending.operation != nullptr; }

private:
    int m_AuthorizedModes;
    int m_RequestedModes;
    PendingOperation m_Pending;
};

UserAuthorizationManager& GetUserAuthorizationManager();
bool HasUserAuthorization(int mode);

// Provider "appshell": the platform's own request for the modes' kinds; a new
// operation with one reference for the caller, or null (a request is pending).
struct PlatformAuthorizationHooks
{
    AsyncOperation* (*requestAuthorization)(int mode) = nullptr;
};
HookSlot<PlatformAuthorizationHooks>& PlatformAuthorizationHooksSlot();
