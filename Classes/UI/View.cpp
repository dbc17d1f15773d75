// Views, windows and screens of the shell.
#include "Classes/UI/View.h"

#include <algorithm>

float GetScreenScale(const NorvaScreen& screen)
{
    return screen.nativeScale > 0.0f ? screen.nativeScale : screen.scale;
}

void ShellWindow::addSubview(View* view)
{
    std::erase(m_Subviews, view);
    m_Subviews.push_back(view);
}

void ShellWindow::bringSubviewToFront(View* view)
{
    if (std::find(m_Subviews.begin(), m_Subviews.end(), view) != m_Subviews.end())
        addSubview(view);
}
