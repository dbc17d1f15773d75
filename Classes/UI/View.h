// The shell's views, windows and screens: a size in points, a scale, and for
// rendering views the GL layer behind them.
#pragma once

#include <memory>
#include <vector>

class GLESLayer;

// A screen: its bounds in points, its scale and, windowed, the window it shows in.
struct NorvaScreen
{
    float width = 0.0f;
    float height = 0.0f;
    float scale = 1.0f;
    float nativeScale = 0.0f;       // 0: the screen does not answer it
    unsigned long x11Window = 0;    // 0: headless
};

// The scale a screen renders at: its native scale when it has one, else its scale.
float GetScreenScale(const NorvaScreen& screen);

class View
{
public:
    View(float width, float height) : m_Width(width), m_Height(height) {}
    virtual ~View() {}
    float width() const { return m_Width; }
    float height() const { return m_Height; }
    virtual void setBounds(float width, float height) { m_Width = width; m_Height = height; }
    float contentScaleFactor() const { return m_Scale; }
    void setContentScaleFactor(float scale) { m_Scale = scale; }
    void setAutoresizingMask(int mask) { m_AutoresizingMask = mask; }
    int autoresizingMask() const { return m_AutoresizingMask; }
    virtual void layoutSubviews() {}
    // The GL layer of a rendering view; null for a plain view.
    virtual GLESLayer* layer() { return nullptr; }

private:
    float m_Width, m_Height;
    float m_Scale = 1.0f;
    int m_AutoresizingMask = 0;
};

class ViewController;

class ShellWindow
{
public:
    explicit ShellWindow(NorvaScreen* screen) : m_Screen(screen) {}
    void setScreen(NorvaScreen* screen) { m_Screen = screen; }
    NorvaScreen* screen() const { return m_Screen; }
    void setHidden(bool hidden) { m_Hidden = hidden; }
    bool hidden() const { return m_Hidden; }
    void addSubview(View* view);
    void bringSubviewToFront(View* view);
    const std::vector<View*>& subviews() const { return m_Subviews; }
    void setRootViewController(ViewController* controller) { m_Root = controller; }
    ViewController* rootViewController() const { return m_Root; }
    void makeKeyAndVisible() { m_Hidden = false; m_Key = true; }
    bool isKey() const { return m_Key; }

private:
    NorvaScreen* m_Screen;
    std::vector<View*> m_Subviews;
    ViewController* m_Root = nullptr;
    bool m_Hidden = true;
    bool m_Key = false;
};
