// SDL2 window and event pump of the application shell.
#include "Platform/App/DesktopWindow.h"

#include <algorithm>
#include <cstring>

#include <SDL2/SDL.h>
// The window's handles are wanted as opaque values only: without the X11 video
// driver's macro, SDL's window-system record brings in no X11 header, and the
// X11 member of its union is read through a record of the same layout.
#undef SDL_VIDEO_DRIVER_X11
#include <SDL2/SDL_syswm.h>

namespace
{
// SDL2's X11 member of SDL_SysWMinfo's union: the display connection, then the
// window's ID (SDL's ABI keeps this layout).
struct X11WindowHandles
{
    // The two fields stand in the order and sizes of Xlib's connection pointer and window ID,
    // because GetX11Handles fills them by a raw byte copy.
    void* display;
    unsigned long window;
};
// Keeps that copy from reading past the end of SDL's union.
static_assert(sizeof(X11WindowHandles) <= sizeof(SDL_SysWMinfo::info), "SDL's window-system record holds the X11 handles");

bool GetX11Handles(void* window, X11WindowHandles& handles)
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks the version the caller filled in and fails without it, so this
    // has to come before the call.
    SDL_VERSION(&info.version);
    // The subsystem is tested last, once SDL has filled it in: the union holds X11 handles only
    // when it says X11. On false, handles is left unset and must not be read.
    if (window == nullptr || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    std::memcpy(&handles, &info.info, sizeof(handles));
    return true;
}
}

bool DesktopWindow::IsDisplayAvailable()
{
    // With video already running the answer is known, and no trial start is needed.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // Windows are X11 windows: another video driver SDL could start is no display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // SDL counts the starts of a subsystem, so this gives back only the trial start made above.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

DesktopWindow::DesktopWindow()
    : m_Window(nullptr)
    , m_MouseDown(false)
{
}

DesktopWindow::~DesktopWindow()
{
    // m_Window is set only by an Open that succeeded, and a failed Open leaves no start to give
    // back here. The window goes before the video subsystem it belongs to.
    if (m_Window)
    {
        SDL_DestroyWindow(static_cast<SDL_Window*>(m_Window));
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

bool DesktopWindow::Open(const std::string& title, int width, int height)
{
    // The EGL surface is ours: SDL2 only makes the X11 window.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        m_Error = SDL_GetError();
        return false;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr)
    {
        // Copied before the shutdown below, whose own SDL calls could replace the message.
        m_Error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    m_Window = window;
    return true;
}

void* DesktopWindow::GetNativeDisplay() const
{
    X11WindowHandles handles;
    return GetX11Handles(m_Window, handles) ? handles.display : nullptr;
}

unsigned long DesktopWindow::GetNativeWindow() const
{
    X11WindowHandles handles;
    return GetX11Handles(m_Window, handles) ? handles.window : 0;
}

void DesktopWindow::GetSize(int& width, int& height) const
{
    // Without a window both sizes come back as 0 rather than unset.
    width = height = 0;
    if (m_Window)
        SDL_GetWindowSize(static_cast<SDL_Window*>(m_Window), &width, &height);
}

// Empties SDL's queue and calls the handlers from inside the loop, so they run on the caller's
// thread before this returns. Each handler is optional and is tested before use.
bool DesktopWindow::PumpEvents(const WindowEvents& events)
{
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e))
    {
        switch (e.type)
        {
        case SDL_QUIT:
            // The loop goes on, so events queued behind the quit are still delivered. The flag is
            // local to this call: a later pump returns true again unless another quit arrives, so
            // the caller must act on the first false.
            open = false;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && events.appEvent)
                events.appEvent(AppEvent::ResignActive);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && events.appEvent)
                events.appEvent(AppEvent::BecomeActive);
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && events.resized)
                events.resized(e.window.data1, e.window.data2);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A touch screen's fingers come as finger events as well.
            if (e.button.which == SDL_TOUCH_MOUSEID)
                break;
            if (e.button.button == SDL_BUTTON_LEFT && events.touch)
            {
                // Remembered so that SDL_MOUSEMOTION can tell a drag from a plain pointer move. A
                // release is phase 3 for a touch but phase 2 for the other buttons.
                m_MouseDown = e.type == SDL_MOUSEBUTTONDOWN;
                events.touch(0, m_MouseDown ? 0 : 3, float(e.button.x), float(e.button.y));
            }
            else if ((e.button.button == SDL_BUTTON_RIGHT || e.button.button == SDL_BUTTON_MIDDLE) && events.mouse)
                events.mouse(e.button.button == SDL_BUTTON_RIGHT ? 1 : 2, e.type == SDL_MOUSEBUTTONDOWN ? 0 : 2,
                             float(e.button.x), float(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                break;
            // With the left button held, motion moves finger 0; otherwise it is a pointer move
            // with button -1.
            if (m_MouseDown && events.touch)
                events.touch(0, 1, float(e.motion.x), float(e.motion.y));
            else if (events.mouse)
                events.mouse(-1, 1, float(e.motion.x), float(e.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // Finger calls the handler without a test of its own.
            if (events.touch)
                Finger(&e, events);
            break;
        case SDL_TEXTINPUT:
            if (events.text)
                events.text(e.text.text);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (events.key)
                events.key(int(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        default:
            break;
        }
    }
    return open;
}

// Maps SDL's finger IDs to small numbers by their slot in m_Fingers, where -1 marks a free slot.
// Say IDs 7 and 9 go down and become fingers 1 and 2; when 7 lifts, its slot is freed, and a new
// ID 12 becomes finger 1 while 9 stays finger 2.
void DesktopWindow::Finger(const void* event, const WindowEvents& events)
{
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    const long long id = (long long)e.tfinger.fingerId;
    auto found = std::find(m_Fingers.begin(), m_Fingers.end(), id);
    if (found == m_Fingers.end())
    {
        // A move or lift of a finger whose press was not recorded has no number and is dropped.
        if (e.type != SDL_FINGERDOWN)
            return;
        // A free number, else a new one.
        found = std::find(m_Fingers.begin(), m_Fingers.end(), -1LL);
        if (found == m_Fingers.end())
            found = m_Fingers.insert(m_Fingers.end(), -1LL);
        *found = id;
    }
    // Counted from 1 because finger 0 is the left mouse button.
    const int finger = int(found - m_Fingers.begin()) + 1;
    int width = 0, height = 0;
    GetSize(width, height);
    const int phase = e.type == SDL_FINGERDOWN ? 0 : e.type == SDL_FINGERMOTION ? 1 : 3;
    // Freed only after the number was taken from the slot, so the handler still hears which finger
    // ended.
    if (e.type == SDL_FINGERUP)
        *found = -1LL;
    // SDL gives finger positions as fractions of the window: x 0.5 in a window 800 wide becomes
    // 400.
    events.touch(finger, phase, e.tfinger.x * float(width), e.tfinger.y * float(height));
}

void DesktopWindow::PostQuit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    // SDL copies the event into its queue, so the local may go out of scope; the next PumpEvents
    // then returns false.
    SDL_PushEvent(&e);
}

#if defined(_X11_XLIB_H_) || defined(_X11_X_H_)
#error "X11 headers reached the desktop window"
#endif
