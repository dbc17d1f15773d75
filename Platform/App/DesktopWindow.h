// The shell's desktop window on SDL2: one window on the X11 display, with its
// events turned into the shell's life-cycle events, touches (the fingers of a
// touch screen, and the left mouse button as finger 0), the other mouse buttons
// and the pointer, keys, typed text and size changes. SDL2 stays inside the .cpp.
#pragma once

#include <functional>
#include <string>
#include <vector>
#include "Platform/App/LifeCycleScript.h"

struct WindowEvents
{
    std::function<void(AppEvent)> appEvent;
    // phase 0 began, 1 moved, 3 ended, 4 cancelled; position in pixels from the top left.
    std::function<void(int finger, int phase, float x, float y)> touch;
    // button 1 right, 2 middle (-1: the pointer moved); phase 0 down, 1 move, 2 up.
    std::function<void(int button, int phase, float x, float y)> mouse;
    std::function<void(int keyCode, bool down)> key;
    std::function<void(const std::string& utf8)> text;
    std::function<void(int width, int height)> resized;
};

class DesktopWindow
{
public:
    // Whether a window system can be reached (SDL2 video starts).
    static bool IsDisplayAvailable();

    DesktopWindow();
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Opens a shown window of the size; false with Error() when SDL2 cannot.
    bool Open(const std::string& title, int width, int height);
    const std::string& Error() const { return m_Error; }
    // The window system's display connection and the window's ID, as opaque
    // values for the EGL surface made on them (null and 0 without a window).
    void* GetNativeDisplay() const;
    unsigned long GetNativeWindow() const;
    void GetSize(int& width, int& height) const;
    // Delivers the waiting events; false once the window was asked to close.
    bool PumpEvents(const WindowEvents& events);
    // Asks the window to close as a user would (an SDL2 quit event).
    static void PostQuit();

private:
    void Finger(const void* event, const WindowEvents& events);

    void* m_Window;
    std::string m_Error;
    bool m_MouseDown;
    // SDL's finger IDs by the shell's finger numbers (1 and up).
    std::vector<long long> m_Fingers;
};
