// The shared application stand-in.
#include "Platform/App/Application.h"

#include "Platform/App/NotificationCenter.h"

// Runs the life cycle of one application object, built on first use. FinishLaunching posts only
// after a delegate has accepted the launch, while Deliver calls the delegate's callback first and
// then posts through the default NotificationCenter, so observers run after the delegate and also
// when none is set. Both pass the application as the object, which lets an observer filter on it.
ShellApplication& ShellApplication::Shared()
{
    static ShellApplication application;
    return application;
}

// A device turn has no application notification, so it gives an empty name; Deliver returns before
// it could post that.
const char* ApplicationNotificationName(AppEvent event)
{
    switch (event)
    {
    case AppEvent::ResignActive:
        return "UIApplicationWillResignActiveNotification";
    case AppEvent::BecomeActive:
        return "UIApplicationDidBecomeActiveNotification";
    case AppEvent::EnterBackground:
        return "UIApplicationDidEnterBackgroundNotification";
    case AppEvent::EnterForeground:
        return "UIApplicationWillEnterForegroundNotification";
    case AppEvent::MemoryWarning:
        return "UIApplicationDidReceiveMemoryWarningNotification";
    case AppEvent::Terminate:
        return "UIApplicationWillTerminateNotification";
    case AppEvent::DeviceTurn:
        break;
    }
    return "";
}

bool ShellApplication::FinishLaunching(const LaunchOptions& options)
{
    // The null test must come first, since the second half calls through the pointer. A missing
    // delegate counts as a refused launch.
    if (m_Delegate == nullptr || !m_Delegate->applicationDidFinishLaunching(options))
        return false;
    NotificationCenter::Default().Post("UIApplicationDidFinishLaunchingNotification", this);
    return true;
}

void ShellApplication::Deliver(AppEvent event)
{
    // A device turn reaches the application through the device, not here.
    if (event == AppEvent::DeviceTurn)
        return;
    if (m_Delegate)
    {
        switch (event)
        {
        case AppEvent::ResignActive:
            m_Delegate->applicationWillResignActive();
            break;
        case AppEvent::BecomeActive:
            m_Delegate->applicationDidBecomeActive();
            break;
        case AppEvent::EnterBackground:
            m_Delegate->applicationDidEnterBackground();
            break;
        case AppEvent::EnterForeground:
            m_Delegate->applicationWillEnterForeground();
            break;
        case AppEvent::MemoryWarning:
            m_Delegate->applicationDidReceiveMemoryWarning();
            break;
        case AppEvent::Terminate:
            m_Delegate->applicationWillTerminate();
            break;
        // Not reached, because a turn returned above; it is listed so that the switch names each
        // AppEvent value.
        case AppEvent::DeviceTurn:
            break;
        }
    }
    NotificationCenter::Default().Post(ApplicationNotificationName(event), this);
}
