// The device: its system version, interface idiom and orientation sensor. While
// orientation notifications are generated, a turn posts
// "UIDeviceOrientationDidChangeNotification" with the device as object.
#pragma once

#include <string>

// Device orientations: 0 unknown, 1 portrait, 2 upside down, 3 landscape left,
// 4 landscape right, 5 face up, 6 face down.
enum
{
    kDeviceOrientationUnknown = 0,
    kDeviceOrientationFaceDown = 6,
};

class ShellDevice
{
public:
    static ShellDevice& Current();

    const std::string& systemVersion() const { return m_SystemVersion; }
    void SetSystemVersion(const std::string& version) { m_SystemVersion = version; }
    // 0 phone, 1 pad.
    int userInterfaceIdiom() const { return m_Idiom; }
    void SetUserInterfaceIdiom(int idiom) { m_Idiom = idiom; }

    int orientation() const { return m_Orientation; }
    bool isGeneratingDeviceOrientationNotifications() const { return m_Generating > 0; }
    // Nested: notifications stop after as many ends as begins.
    void beginGeneratingDeviceOrientationNotifications() { ++m_Generating; }
    void endGeneratingDeviceOrientationNotifications();

    // The sensor: the device now lies in orientation (0-6). Posts the change
    // notification when the value changed and notifications are generated.
    void SetOrientation(int orientation);

    // Back to a portrait phone that generates nothing (tests).
    void Reset();

private:
    std::string m_SystemVersion = "8.2";
    int m_Idiom = 0;
    int m_Orientation = 1;
    int m_Generating = 0;
};
