// The device stand-in and its orientation sensor.
#include "Platform/App/Device.h"

#include "Platform/App/NotificationCenter.h"

// Holds the state of one device, built on first use, and posts a change of orientation while at
// least one begin is open.
ShellDevice& ShellDevice::Current()
{
    static ShellDevice device;
    return device;
}

void ShellDevice::endGeneratingDeviceOrientationNotifications()
{
    // An unmatched end is ignored, so the next begin still counts.
    if (m_Generating > 0)
        --m_Generating;
}

void ShellDevice::SetOrientation(int orientation)
{
    if (orientation < kDeviceOrientationUnknown || orientation > kDeviceOrientationFaceDown || orientation == m_Orientation)
        return;
    // Stored before posting, so handlers read the new value.
    m_Orientation = orientation;
    if (isGeneratingDeviceOrientationNotifications())
        NotificationCenter::Default().Post("UIDeviceOrientationDidChangeNotification", this);
}

void ShellDevice::Reset() { *this = ShellDevice(); }
