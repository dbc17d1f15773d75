// User-authorization state: camera and microphone are granted from start-up.
#include "Runtime/Core/Utilities/UserAuthorizationManager.h"

UserAuthorizationManager::UserAuthorizationManager()
    : m_AuthorizedModes(kUserAuthorizationWebCam | kUserAuthorizationMicrophone)
    , m_RequestedModes(0)
    , m_Pending{nullptr, nullptr, nullptr}
{
}

// A refusal only clears the request: modes granted earlier stay granted, since bits are added here
// and never removed.
void UserAuthorizationManager::ReplyToRequest(bool allow, bool /*remember*/)
{
    if (allow)
        m_AuthorizedModes |= m_RequestedModes;
    m_RequestedModes = 0;

    if (m_Pending.operation != nullptr)
    {
        // The slot is copied and emptied before the callbacks run, so a callback that records a
        // new request does not have it wiped afterwards. Completion comes before release because
        // the release may drop the last reference.
        const PendingOperation pending = m_Pending;
        m_Pending = PendingOperation{nullptr, nullptr, nullptr};
        if (pending.complete != nullptr)
            pending.complete(pending.operation);
        if (pending.release != nullptr)
            pending.release(pending.operation);
    }
}

// Overwrites the slot without completing or releasing what it held, so the caller must make sure
// that no operation is pending.
void UserAuthorizationManager::SetPendingRequest(int mode, const PendingOperation& operation)
{
    m_RequestedModes = mode;
    m_Pending = operation;
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    static UserAuthorizationManager s_Manager;
    return s_Manager;
}

bool HasUserAuthorization(int mode) { return GetUserAuthorizationManager().HasUserAuthorization(mode); }

NORVA_DEFINE_HOOK_SLOT(PlatformAuthorizationHooksSlot, PlatformAuthorizationHooks, "PlatformAuthorizationHooks", "appshell")
