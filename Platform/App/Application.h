// The shared application: hands life-cycle events to its delegate and then
// posts the matching "UIApplication...Notification", keeps the status-bar
// orientation, and holds the launch options.
#pragma once

#include <map>
#include <string>
#include "Platform/App/LifeCycleScript.h"

struct LaunchOptions
{
    std::map<std::string, std::string> localNotification;
    std::map<std::string, std::string> remoteNotification;
};

class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() {}
    // False when the application cannot go on (the engine refused to start).
    virtual bool applicationDidFinishLaunching(const LaunchOptions& options) = 0;
    virtual void applicationDidBecomeActive() = 0;
    virtual void applicationWillResignActive() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationDidReceiveMemoryWarning() = 0;
    virtual void applicationWillTerminate() = 0;
    // Interface orientations the application's windows may take (mask bits 2-16).
    virtual int supportedInterfaceOrientationsForWindow() const { return 30; }
};

class ShellApplication
{
public:
    static ShellApplication& Shared();

    void SetDelegate(ApplicationDelegate* delegate) { m_Delegate = delegate; }
    ApplicationDelegate* delegate() const { return m_Delegate; }
    // Launches through the delegate; the launch notification follows a launch that went on.
    bool FinishLaunching(const LaunchOptions& options);
    // The delegate's callback for event, then its notification.
    void Deliver(AppEvent event);

    int statusBarOrientation() const { return m_StatusBarOrientation; }
    void setStatusBarOrientation(int orientation) { m_StatusBarOrientation = orientation; }
    bool statusBarHidden() const { return m_StatusBarHidden; }
    void setStatusBarHidden(bool hidden, bool /*animated*/ = false) { m_StatusBarHidden = hidden; }
    // The system idle timer dims and locks an idle screen unless it is disabled.
    bool idleTimerDisabled() const { return m_IdleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }

private:
    ApplicationDelegate* m_Delegate = nullptr;
    int m_StatusBarOrientation = 1;
    bool m_StatusBarHidden = true;
    bool m_IdleTimerDisabled = false;
};

// The notification posted after the delegate heard event.
const char* ApplicationNotificationName(AppEvent event);
