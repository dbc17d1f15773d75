// The shell's views, windows and screens: a size in points, a scale, a
// transform, subviews, and for rendering views the layer behind them.
#pragma once

#include <memory>
#include <vector>

class GLESLayer;
class MetalLayer;

// A screen: its bounds in points, its scale and, windowed, the window it shows in.
struct NorvaScreen
{
    float width = 0.0f;
    float height = 0.0f;
    float scale = 1.0f;
    float nativeScale = 0.0f;       // 0: the screen does not answer it
    unsigned long nativeWindow = 0; // the window system's window ID; 0: headless
};

// The scale a screen renders at: its native scale when it has one, else its scale.
float GetScreenScale(const NorvaScreen& screen);

// A 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct ViewTransform
{
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;
};
ViewTransform MakeRotationTransform(float radians);
// first, then second.
ViewTransform ConcatTransform(const ViewTransform& first, const ViewTransform& second);
ViewTransform InvertTransform(const ViewTransform& t);

class ShellWindow;

class View
{
public:
    View(float width, float height)
        : m_Width(width)
        , m_Height(height)
    {
    }
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    float width() const { return m_Width; }
    float height() const { return m_Height; }
    virtual void setBounds(float width, float height)
    {
        m_Width = width;
        m_Height = height;
    }
    float contentScaleFactor() const { return m_Scale; }
    void setContentScaleFactor(float scale) { m_Scale = scale; }
    void setAutoresizingMask(int mask) { m_AutoresizingMask = mask; }
    int autoresizingMask() const { return m_AutoresizingMask; }
    void setAutoresizesSubviews(bool autoresizes) { m_AutoresizesSubviews = autoresizes; }
    bool autoresizesSubviews() const { return m_AutoresizesSubviews; }
    const ViewTransform& transform() const { return m_Transform; }
    void setTransform(const ViewTransform& transform) { m_Transform = transform; }
    // Position of the view's centre in its parent's points.
    void setCenter(float x, float y)
    {
        m_CenterX = x;
        m_CenterY = y;
    }
    float centerX() const { return m_CenterX; }
    float centerY() const { return m_CenterY; }
    // The frame in the parent's points, with the view untransformed: its bounds around its centre.
    void setFrame(float x, float y, float width, float height)
    {
        setBounds(width, height);
        setCenter(x + width / 2.0f, y + height / 2.0f);
    }
    float frameX() const { return m_CenterX - m_Width / 2.0f; }
    float frameY() const { return m_CenterY - m_Height / 2.0f; }
    bool hidden() const { return m_Hidden; }
    void setHidden(bool hidden) { m_Hidden = hidden; }
    // The frontmost shown subview whose frame holds the point (this view's points),
    // or this view itself.
    View* hitTest(float x, float y);
    virtual void layoutSubviews() {}
    // A view in front of the engine's that takes the touches landing on it: it
    // hears where each finger that went down on it comes up (points of its parent).
    virtual bool takesTouches() const { return false; }
    virtual void touchEnded(float x, float y) {}
    // The GL layer of a rendering view; null for a plain view.
    virtual GLESLayer* layer() { return nullptr; }
    // The Metal layer of a rendering view; null for a plain view or a GL one.
    virtual MetalLayer* metalLayer() { return nullptr; }

    // Subviews are not owned; a view leaves its parent when it is destroyed.
    void addSubview(View* view);
    void removeFromSuperview();
    View* superview() const { return m_Superview; }
    ShellWindow* window() const { return m_Window; }
    const std::vector<View*>& subviews() const { return m_Subviews; }

private:
    friend class ShellWindow;
    float m_Width, m_Height;
    float m_Scale = 1.0f;
    int m_AutoresizingMask = 0;
    bool m_AutoresizesSubviews = false;
    ViewTransform m_Transform;
    float m_CenterX = 0.0f, m_CenterY = 0.0f;
    bool m_Hidden = false;
    View* m_Superview = nullptr;
    ShellWindow* m_Window = nullptr; // set on a window's direct subviews
    std::vector<View*> m_Subviews;
};

class ViewController;

class ShellWindow
{
public:
    explicit ShellWindow(NorvaScreen* screen)
        : m_Screen(screen)
    {
    }
    ~ShellWindow();
    ShellWindow(const ShellWindow&) = delete;
    ShellWindow& operator=(const ShellWindow&) = delete;

    void setScreen(NorvaScreen* screen) { m_Screen = screen; }
    NorvaScreen* screen() const { return m_Screen; }
    void setHidden(bool hidden) { m_Hidden = hidden; }
    bool hidden() const { return m_Hidden; }
    void addSubview(View* view);
    void removeSubview(View* view);
    void bringSubviewToFront(View* view);
    // The frontmost shown subview that takes touches and whose frame holds the point, or null.
    View* touchTakerAt(float x, float y) const;
    const std::vector<View*>& subviews() const { return m_Subviews; }
    // A visible window tells the controllers that come and go (will and did
    // disappear for the old one, will and did appear for the new one).
    void setRootViewController(ViewController* controller);
    ViewController* rootViewController() const { return m_Root; }
    // Shows the window and makes it the one whose root controller follows the device's turns.
    void makeKeyAndVisible();
    bool isKey() const { return s_KeyWindow == this; }
    static ShellWindow* keyWindow() { return s_KeyWindow; }

private:
    friend class View;
    friend class ViewController;
    NorvaScreen* m_Screen;
    std::vector<View*> m_Subviews;
    ViewController* m_Root = nullptr;
    bool m_Hidden = true;
    static ShellWindow* s_KeyWindow;
};
