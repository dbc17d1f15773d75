// Views, windows and screens of the shell.
#include "Classes/UI/View.h"

#include <algorithm>
#include <cmath>
#include "Classes/UI/ViewController.h"

ShellWindow* ShellWindow::s_KeyWindow = nullptr;

float GetScreenScale(const NorvaScreen& screen) { return screen.nativeScale > 0.0f ? screen.nativeScale : screen.scale; }

ViewTransform MakeRotationTransform(float radians)
{
    ViewTransform t;
    t.a = std::cos(radians);
    t.b = std::sin(radians);
    t.c = -t.b;
    t.d = t.a;
    return t;
}

// The first translation passes through the second's rotation and scale before the second's own
// translation is added. Swapping the arguments therefore generally gives a different result.
ViewTransform ConcatTransform(const ViewTransform& t1, const ViewTransform& t2)
{
    ViewTransform r;
    r.a = t1.a * t2.a + t1.b * t2.c;
    r.b = t1.a * t2.b + t1.b * t2.d;
    r.c = t1.c * t2.a + t1.d * t2.c;
    r.d = t1.c * t2.b + t1.d * t2.d;
    r.tx = t1.tx * t2.a + t1.ty * t2.c + t2.tx;
    r.ty = t1.tx * t2.b + t1.ty * t2.d + t2.ty;
    return r;
}

ViewTransform InvertTransform(const ViewTransform& t)
{
    const float det = t.a * t.d - t.b * t.c;
    // A transform that flattens the plane has no inverse; it comes back unchanged, which avoids
    // dividing by zero.
    if (det == 0.0f)
        return t;
    ViewTransform r;
    r.a = t.d / det;
    r.b = -t.b / det;
    r.c = -t.c / det;
    r.d = t.a / det;
    r.tx = (t.c * t.ty - t.d * t.tx) / det;
    r.ty = (t.b * t.tx - t.a * t.ty) / det;
    return r;
}

View::~View()
{
    // Leaves the parent's or window's list first, then clears the children's back pointers.
    // Children are not owned and may live on, so either link would otherwise dangle.
    removeFromSuperview();
    for (View* child : m_Subviews)
        child->m_Superview = nullptr;
}

void View::addSubview(View* view)
{
    // Detaching first keeps a view in at most one list, and adding it again to the same parent
    // moves it to the front.
    view->removeFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

View* View::hitTest(float x, float y)
{
    // Later subviews lie in front, so the search runs from the back of the list.
    for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it)
    {
        View* child = *it;
        const float left = child->frameX(), top = child->frameY();
        // Left and top edges count as inside, right and bottom as outside, so a point on the
        // border of two adjoining views belongs to just one. The point is then shifted into the
        // child's own points.
        if (!child->hidden() && x >= left && y >= top && x < left + child->width() && y < top + child->height())
            return child->hitTest(x - left, y - top);
    }
    return this;
}

void View::removeFromSuperview()
{
    // A parent view and a window are alternatives, so both links are checked and cleared.
    if (m_Superview)
        std::erase(m_Superview->m_Subviews, this);
    if (m_Window)
        std::erase(m_Window->m_Subviews, this);
    m_Superview = nullptr;
    m_Window = nullptr;
}

ShellWindow::~ShellWindow()
{
    // The root controller and the subviews are not owned, so their pointers back to this window
    // are cleared.
    if (m_Root)
        m_Root->m_RootOf = nullptr;
    for (View* view : m_Subviews)
        view->m_Window = nullptr;
    if (s_KeyWindow == this)
        s_KeyWindow = nullptr;
}

void ShellWindow::addSubview(View* view)
{
    view->removeFromSuperview();
    view->m_Window = this;
    m_Subviews.push_back(view);
}

void ShellWindow::removeSubview(View* view)
{
    if (view->m_Window == this)
        view->removeFromSuperview();
}

void ShellWindow::bringSubviewToFront(View* view)
{
    if (std::find(m_Subviews.begin(), m_Subviews.end(), view) != m_Subviews.end())
    {
        std::erase(m_Subviews, view);
        m_Subviews.push_back(view);
    }
}

void ShellWindow::setRootViewController(ViewController* controller)
{
    // Setting the same controller again sends no notices.
    if (controller == m_Root)
        return;
    ViewController* old = m_Root;
    const bool visible = !m_Hidden;
    if (old)
        old->m_RootOf = nullptr;
    if (controller)
        controller->m_RootOf = this;
    if (visible && old)
        old->viewWillDisappear(false);
    if (visible && controller)
        controller->viewWillAppear(false);
    // The root changes between the two rounds of calls: rootViewController() still returns the old
    // controller during the "will" calls and the new one during the "did" calls. Both m_RootOf
    // links are already updated before either round.
    m_Root = controller;
    if (visible && old)
        old->viewDidDisappear(false);
    if (visible && controller)
        controller->viewDidAppear(false);
}

void ShellWindow::makeKeyAndVisible()
{
    const bool appearing = m_Hidden;
    m_Hidden = false;
    s_KeyWindow = this;
    InstallDeviceOrientationFollower();
    // A root set while the window was hidden gets its appear calls here. Calling this on a window
    // already visible does not repeat them.
    if (appearing && m_Root)
    {
        m_Root->viewWillAppear(false);
        m_Root->viewDidAppear(false);
    }
}

// Unlike hitTest, this looks only at the window's direct subviews, skips those that do not take
// touches, and can find nothing.
View* ShellWindow::touchTakerAt(float x, float y) const
{
    for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it)
    {
        View* view = *it;
        if (!view->hidden() && view->takesTouches() && x >= view->frameX() && y >= view->frameY() &&
            x < view->frameX() + view->width() && y < view->frameY() + view->height())
            return view;
    }
    return nullptr;
}
